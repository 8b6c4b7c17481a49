import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  xpBadge, xpBest, xpEventName, xpIn, xpLine, xpMultiplierText, xpNextLine,
} from '../../../../../web/src/app/banners/xpEvents.js';
import { durationText } from '../../../../../web/src/app/client/records/eventTimes.js';
import { expEventFrom, neutralExpEvent } from '../../../../../web/src/app/client/records/lobbyRecords.js';

// Monday 14 December 2026, 17:00 UTC.
const NOW = Date.UTC(2026, 11, 14, 17, 0);
const S = (ms) => Math.floor(ms / 1000);
const H = 3_600_000;

function event(extra = {}, also = {}, next = {}) {
  const base = neutralExpEvent();
  return { ...base, ...extra, also: { ...base.also, ...also }, next: { ...base.next, ...next } };
}

test('multiplier texts: whole ones as "2x", the rest as a percentage, shown between 1 and 5', () => {
  const cases = [[2, '2x'], [1.5, '+50%'], [1.15, '+15%'], [1.004, '1x'], [1.006, '+1%'], [7, '5x'], [0.5, '1x'], [3, '3x']];
  for (const [m, text] of cases) assert.equal(xpMultiplierText(m), text, String(m));
  assert.equal(xpEventName(1.25), 'Experience event: +25%');
});

test('the client reads pct as the multiplier from 100 up, else the multiplier field', () => {
  const message = (pct, multiplier) => ({
    pct, multiplier, arenaId: 0, endsAt: 0, arenaName: '', label: '', alsoPct: 0, alsoMultiplier: 1, alsoArenaId: 0, alsoEndsAt: 0,
    alsoArenaName: '', nextPct: 0, nextMultiplier: 1, nextArenaId: 0, nextStartsAt: 0, nextEndsAt: 0, nextArenaName: '', nextLabel: '',
  });
  assert.equal(expEventFrom(message(150, 3)).multiplier, 1.5);
  assert.equal(expEventFrom(message(50, 3)).multiplier, 3);
});

test('xpIn: the event\'s arena, every arena, after the end, no event', () => {
  const inThree = event({ multiplier: 2, arenaId: 3, endsAt: S(NOW + H) });
  const cases = [
    [inThree, 3, NOW, 2],
    [inThree, 4, NOW, 1],
    [inThree, 3, NOW + 2 * H, 1],
    [event({ multiplier: 2, arenaId: 0, endsAt: 0 }), 9, NOW, 2],
    [event({ multiplier: 1 }), 3, NOW, 1],
    [undefined, 3, NOW, 1],
  ];
  for (const [e, arena, now, m] of cases) assert.equal(xpIn(e, arena, now), m, `${JSON.stringify(e)} in ${arena}`);
  const both = event({ multiplier: 2, arenaId: 3 }, { multiplier: 1.15, arenaId: 0 });
  assert.deepEqual([xpBest(both, 3, NOW), xpBest(both, 4, NOW)], [2, 1.15]);
});

test('the badge: the larger event decides; an also event for every arena gives Bonus XP there', () => {
  const e = event({ multiplier: 2, arenaId: 3, endsAt: S(NOW + 90 * 60_000), label: 'Double Moor' }, { multiplier: 1.15, arenaId: 0, endsAt: S(NOW + 26 * H) });
  assert.deepEqual(xpBadge(e, 3, NOW, 'UTC'), {
    multiplier: 2, endsAt: S(NOW + 90 * 60_000), label: 'Double Moor', text: 'XP ×2',
    title: 'Double Moor: 2x experience in this arena - ends in 1 h 30 min',
  });
  assert.deepEqual(xpBadge(e, 4, NOW, 'UTC'), {
    multiplier: 1.15, endsAt: S(NOW + 26 * H), label: '', text: 'Bonus XP +15%',
    title: 'Bonus XP +15% in this arena (ends Tue 7:00 PM UTC)',
  });
  assert.equal(xpBadge(event({ multiplier: 3 }), 1, NOW).title, '3x experience in this arena - until an administrator ends it');
  assert.equal(xpBadge(event(), 1, NOW), undefined);
});

test('durations', () => {
  const cases = [[30_000, 'under a minute'], [60_000, '1 min'], [H, '1 h'], [H + 5 * 60_000, '1 h 5 min'], [24 * H, '1 day'], [50 * H, '2 days 2 h']];
  for (const [ms, text] of cases) assert.equal(durationText(ms), text, text);
});

test('the event line: arena, end, a running also event and the label', () => {
  const cases = [
    [event({ multiplier: 2, arenaId: 0, endsAt: 0 }), 'Bonus XP 2x'],
    [event({ multiplier: 1.5, arenaId: 3, arenaName: 'Moor', endsAt: S(NOW + H), label: 'Weekend' }), 'Bonus XP +50% in Moor (ends 6:00 PM UTC) - Weekend'],
    [event({ multiplier: 2, arenaId: 7, arenaName: '' }, { multiplier: 1.1, arenaId: 0 }), 'Bonus XP 2x in arena 7, +10% in every arena'],
    [event({ multiplier: 2, endsAt: S(NOW - 1000) }, { multiplier: 1.2, arenaId: 4, arenaName: 'Fen' }), 'Bonus XP +20% in Fen'],
    [event(), undefined],
  ];
  for (const [e, line] of cases) assert.equal(xpLine(e, NOW, 'UTC'), line, line);
});

test('the next line: whole multipliers count down within the hour, others give the local time', () => {
  const cases = [
    [{ multiplier: 2, startsAt: S(NOW + 30 * 60_000), endsAt: S(NOW + 150 * 60_000), label: 'Rush' },
      'Next: Rush - 2x experience event - starts in 30 min for 2 h'],
    [{ multiplier: 3, arenaId: 4, arenaName: 'Fen', startsAt: S(NOW + 3 * H), endsAt: S(NOW + 4 * H) },
      'Next: 3x experience event in Fen - Mon 8:00 PM (your time) for 1 h'],
    [{ multiplier: 2, startsAt: S(NOW + 7 * 24 * H), endsAt: S(NOW + 8 * 24 * H) },
      'Next: 2x experience event - Mon Dec 21 5:00 PM (your time) for 1 day'],
    [{ multiplier: 1.25, startsAt: S(NOW + 2 * H), label: 'Quarter' }, 'Next: Quarter +25% XP, Mon 7:00 PM UTC'],
    [{ multiplier: 1.25, startsAt: S(NOW + 6 * 24 * H) }, 'Next: +25% XP, Sun Dec 20 5:00 PM UTC'],
    [{ multiplier: 2, startsAt: S(NOW - 1000) }, undefined],
    [{ multiplier: 1, startsAt: S(NOW + H) }, undefined],
  ];
  for (const [next, line] of cases) assert.equal(xpNextLine(event({}, {}, next), NOW, 'UTC'), line, line);
});
