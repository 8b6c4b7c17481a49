import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  easternText, godArenaRefusalText, godEventAbout, godEventActive, godEventKey, godEventLine, godEventRunning, soonText, startText,
} from '../../../../../../web/src/app/client/records/godEvent.js';
import { emptyGodEvent } from '../../../../../../web/src/app/client/records/lobbyRecords.js';
import { SocialState } from '../../../../../../web/src/app/client/socialState.js';

// Monday 14 December 2026, 17:00 UTC = 12:00 PM Eastern.
const NOW = Date.UTC(2026, 11, 14, 17, 0);
const S = (ms) => Math.floor(ms / 1000);
const H = 3_600_000;
const DAY = 24 * H;

const upcoming = (startIn, title = '') => ({ ...emptyGodEvent(), next: { title, startsAt: S(NOW + startIn), endsAt: S(NOW + startIn + DAY) } });
const phase = (p, extra = {}) => ({ ...emptyGodEvent(), phase: p, endsAt: S(NOW + 3 * H), ...extra });

test('active and running', () => {
  assert.deepEqual([0, 1, 2].map((p) => [godEventActive(phase(p)), godEventRunning(phase(p))]), [[false, false], [true, true], [true, false]]);
});

test('who may enter which arena during the event', () => {
  const cases = [
    [{ godArena: true, god: false }, 'Only Arch Magus characters can enter the Arch Magus Arena.'],
    [{ godArena: true, god: true, closing: true }, 'The Arch Magus Arena event is over: its last match is finishing and no one new can join.'],
    [{ godArena: true, god: true, closing: true, rejoin: true }, undefined],
    [{ godArena: true, god: true }, undefined],
    [{ godArena: false, god: true, admin: false }, 'Arch Magus characters can only enter Arch Magus arenas.'],
    [{ godArena: false, god: true, admin: true }, undefined],
    [{ godArena: false, god: false }, undefined],
  ];
  for (const [args, text] of cases) assert.equal(godArenaRefusalText(args), text, JSON.stringify(args));
});

test('the client\'s refusal for an arena uses the same texts', () => {
  const s = new SocialState();
  assert.equal(s.godArenaRefusal({ godArena: true }, 0), 'Only Arch Magus characters can enter the Arch Magus Arena.');
  assert.equal(s.godArenaRefusal({ godArena: false }, 4), 'Arch Magus characters can only enter Arch Magus arenas.');
});

test('how soon', () => {
  const cases = [[30_000, 'in under a minute'], [61_000, 'in 2 min'], [20 * 60_000, 'in 20 min'], [H, 'in 1 h'], [47 * H, 'in 47 h'], [48 * H, 'in 2 days'], [6 * DAY, 'in 6 days']];
  for (const [ms, text] of cases) assert.equal(soonText(ms), text, text);
});

test('Eastern times: today, within six days, further', () => {
  assert.equal(easternText(NOW + 3 * H, NOW), '3:00 PM ET');
  assert.equal(easternText(NOW + 2 * DAY, NOW), 'Wed 12:00 PM ET');
  assert.equal(easternText(NOW + 8 * DAY, NOW), 'Tue 22 Dec, 12:00 PM ET');
});

test('a start: Eastern alone where the player\'s clock agrees, else the player\'s first', () => {
  const start = Date.UTC(2026, 11, 19, 20, 0); // Sat 3:00 PM Eastern
  assert.equal(startText(start, 'America/New_York'), 'Sat Dec 19, 3:00 PM ET');
  assert.equal(startText(start, 'UTC'), 'Sat Dec 19, 8:00 PM UTC, 3:00 PM ET');
  const late = Date.UTC(2026, 11, 20, 4, 0); // Sat 11:00 PM Eastern, Sunday in UTC
  assert.equal(startText(late, 'UTC'), 'Sun Dec 20, 4:00 AM UTC, Sat 11:00 PM ET');
});

test('the line: 8 days ahead nothing, 6 days ahead counting 6 days, then closing and running', () => {
  assert.equal(godEventLine(upcoming(8 * DAY), NOW, 'UTC'), undefined);
  assert.equal(godEventLine(upcoming(6 * DAY), NOW, 'UTC'), '⚡ Arch Magus Arena: Sun Dec 20, 5:00 PM UTC, 12:00 PM ET (in 6 days)');
  assert.equal(godEventLine(upcoming(-60_000), NOW, 'America/New_York'), '⚡ Arch Magus Arena: Mon Dec 14, 11:59 AM ET (starting now)');
  assert.equal(godEventLine(upcoming(-180_000), NOW, 'UTC'), undefined, 'more than two minutes past the start');
  assert.equal(godEventLine(phase(2), NOW), '⚡ Arch Magus Arena: the last match is finishing');
  assert.equal(godEventLine(phase(1), NOW), '⚡ Arch Magus Arena active, until 3:00 PM ET');
  assert.equal(godEventLine(emptyGodEvent(), NOW), undefined);
});

test('the explanation names a real title only; the key follows the event', () => {
  assert.match(godEventAbout(phase(1, { title: 'Winter Gods' }), NOW), /^Winter Gods: every account may create one Arch Magus character/);
  for (const title of ['', 'Arch Magus Arena', 'God Arena']) assert.match(godEventAbout(phase(1, { title }), NOW), /^every account/, title);
  assert.match(godEventAbout(phase(2), NOW), /^the Arch Magus Arena event is over\. Its last match is finishing/);
  assert.match(godEventAbout(upcoming(DAY, 'Spring'), NOW), /^Spring: the next Arch Magus Arena event, until Wed 12:00 PM ET\. While it runs/);
  assert.equal(godEventAbout(emptyGodEvent(), NOW), '');
  assert.equal(godEventKey(phase(1), NOW), `a:${S(NOW + 3 * H)}`);
  assert.equal(godEventKey(upcoming(DAY), NOW), `u:${S(NOW + DAY)}`);
  assert.equal(godEventKey(upcoming(8 * DAY), NOW), undefined);
});
