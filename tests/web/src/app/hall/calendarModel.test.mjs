// The calendar's items and texts in a fixed time zone: which event is soon,
// an event ending now left out, tournaments' sign-up texts, the timeline,
// a season not yet running, windows, the sort, the spans and the bonus line.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bonusLine, calendarItems, readCalendar, seasonLine, span, viewRows, whenSides } from '../../../../../web/src/app/hall/calendarModel.js';

const Z = 'America/New_York';
const NOW = Date.parse('2025-03-09T12:00:00-04:00');
const at = (text) => new Date(Date.parse(text)).toISOString();

const data = () => ({
  ok: true,
  events: [
    { label: 'Ended', bonus: '2x', startsAt: at('2025-03-09T10:00:00-04:00'), endsAt: at('2025-03-09T12:00:00-04:00') },
    { label: 'Running', bonus: '1.5x', startsAt: at('2025-03-09T11:00:00-04:00'), endsAt: at('2025-03-09T14:00:00-04:00'), arena: 'Fen' },
    { label: 'Weekend', bonus: '2x', startsAt: at('2025-03-15T20:00:00-04:00'), endsAt: at('2025-03-15T22:00:00-04:00'), recurring: 'every Saturday' },
    { label: 'Later', bonus: '3x', startsAt: at('2025-03-12T20:00:00-04:00'), endsAt: at('2025-03-13T02:00:00-04:00') },
  ],
  tournaments: [
    { title: 'Spring', status: 'signups_closed', phase: 'Sign-ups closed', guilds: 1, startsAt: at('2025-03-10T20:00:00-04:00'), endsAt: at('2025-03-10T23:00:00-04:00'),
      closesAt: at('2025-03-09T10:00:00-04:00'), checkInAt: at('2025-03-10T19:00:00-04:00'), checkInEndsAt: at('2025-03-10T19:45:00-04:00') },
    { title: 'Summer', status: 'scheduled', guilds: 0, startsAt: at('2025-06-01T20:00:00-04:00'), endsAt: at('2025-06-01T23:00:00-04:00'), opensAt: at('2025-05-20T12:00:00-04:00') },
  ],
  timeline: [
    { at: at('2025-03-10T00:00:00Z'), kind: 'daily', label: 'Dailies' },
    { at: at('2025-03-08T00:00:00Z'), kind: 'daily', label: 'Past' },
    { at: at('2025-03-31T00:00:00Z'), kind: 'season-end', label: 'Season ends' },
  ],
  season: { name: 'Season 4', start: at('2025-04-01T00:00:00Z'), end: at('2025-06-30T00:00:00Z'), running: false },
  windows: [{ name: 'Spring Fair', start: at('2025-03-01T12:00:00Z'), end: at('2025-03-20T12:00:00Z'), running: true, banner: '' }],
  recurring: [{ label: 'Weekend', bonus: '2x', text: 'Saturdays' }],
});

test('items: running first, then by start; the first future event soon, the later ones later; an event ending now left out', () => {
  const items = calendarItems(data(), NOW, Z);
  assert.deepEqual(items.map((i) => [i.state, i.kind, i.what]), [
    ['now', 'window', 'Spring Fair'],
    ['now', 'event', 'Running · Bonus XP 1.5x'],
    ['later', 'daily', 'Dailies'],
    ['later', 'tournament', 'Guild tournament: Spring'],
    ['later', 'event', 'Later · Bonus XP 3x'],
    ['soon', 'event', 'Weekend · Bonus XP 2x'],
    ['later', 'season-end', 'Season ends'],
    ['later', 'season', 'Season 4 begins'],
    ['later', 'tournament', 'Guild tournament: Summer'],
  ]);
  // The answer's order decides "soon": Weekend comes before Later in it.
  assert.equal(items.find((i) => i.what.startsWith('Weekend')).state, 'soon');
  assert.equal(items.find((i) => i.what.startsWith('Later')).state, 'later');
  assert.equal(items.some((i) => i.what.startsWith('Ended')), false);
  assert.equal(items.some((i) => i.what === 'Past'), false);
  const running = items.find((i) => i.what.startsWith('Running'));
  assert.equal(running.detail, 'Running now in Fen');
  assert.equal(items.find((i) => i.what.startsWith('Weekend')).detail, 'Experience event in every arena · every Saturday');
  assert.deepEqual(items.map((i) => i.state).slice(0, 2), ['now', 'now']);
  const starts = items.slice(2).map((i) => i.at);
  assert.deepEqual(starts, [...starts].sort((a, b) => a - b));
});

test('tournaments: check-in while sign-ups are closed, sign-ups opening while scheduled', () => {
  const items = calendarItems(data(), NOW, Z);
  assert.equal(items.find((i) => i.what === 'Guild tournament: Spring').detail, 'Sign-ups closed · 1 guild · Check-in 7:00 PM - 7:45 PM EDT');
  assert.equal(items.find((i) => i.what === 'Guild tournament: Summer').detail, '0 guilds · Sign-ups open Tue, 20 May, 12:00 PM EDT');
});

test('timeline details and a season not yet running', () => {
  const items = calendarItems(data(), NOW, Z);
  assert.equal(items.find((i) => i.kind === 'daily').detail, 'New daily quests (00:00 UTC every day)');
  assert.equal(items.find((i) => i.kind === 'season').detail, 'Season points count from here');
  assert.equal(items.find((i) => i.kind === 'window').detail, 'A seasonal window');
  assert.equal(seasonLine(data(), Z), 'Season 4 (starts soon) · Mon, Mar 31, 2025 - Sun, Jun 29, 2025');
  assert.equal(seasonLine({}, Z), 'No season is set');
});

test('spans: one day with one zone at the end; across midnight two moments', () => {
  const t = (s) => Date.parse(s);
  assert.equal(span(t('2025-03-15T20:00:00-04:00'), t('2025-03-15T22:00:00-04:00'), Z), 'Sat, 15 Mar, 8:00 PM - 10:00 PM EDT');
  assert.equal(span(t('2025-03-15T22:00:00-04:00'), t('2025-03-16T02:00:00-04:00'), Z), 'Sat, 15 Mar, 10:00 PM EDT - Sun, 16 Mar, 2:00 AM EDT');
  assert.equal(span(t('2025-03-15T20:00:00-04:00'), t('2025-03-16T00:00:00-04:00'), Z), 'Sat, 15 Mar, 8:00 PM - 12:00 AM EDT', 'ending at midnight is still one day');
});

test('the bonus line: now with its end, next with its weekday; nothing without an event', () => {
  assert.equal(bonusLine(data(), NOW, Z), 'Now: Running - Bonus XP 1.5x (ends 2:00 PM EDT)');
  assert.equal(bonusLine(data(), Date.parse('2025-03-09T15:00:00-04:00'), Z), 'Next: Weekend 2x XP, Sat 8:00 PM EDT');
  assert.equal(bonusLine({ events: [] }, NOW, Z), '');
});

test('answers and the painted views\' rows', () => {
  assert.deepEqual(readCalendar(502), { ok: false, message: 'the calendar is unavailable (502)' });
  assert.deepEqual(readCalendar(200, { ok: true, events: [] }), { ok: false, message: 'the calendar is unavailable' });
  const d = data();
  const items = calendarItems(d, NOW, Z);
  assert.deepEqual(viewRows(d, items, 'recurring'), [{ cells: ['Weekend', 'Bonus XP 2x', 'Saturdays'], state: 'later' }]);
  assert.equal(viewRows(d, items, 'xp').length, 3);
  assert.deepEqual(viewRows(d, items, 'season').map((r) => r.cells[1]), ['Dailies', 'Season ends', 'Season 4 begins']);
});

test('a time cut into whole sides keeps its separators between them, never after the last', () => {
  const cases = [
    ['Sun 9 Mar 15:00 - Sun 9 Mar 18:00', ['Sun 9 Mar 15:00 -', 'Sun 9 Mar 18:00']],
    ['Mon 10 Mar 09:00', ['Mon 10 Mar 09:00']],
    ['a - b - c', ['a -', 'b -', 'c']],
    ['', ['']],
    [undefined, ['']],
  ];
  for (const [text, want] of cases) {
    assert.deepEqual(whenSides(text), want, String(text));
    assert.equal(whenSides(text).join(' '), String(text ?? ''), 'the sides read as the text');
  }
});
