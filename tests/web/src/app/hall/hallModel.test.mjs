// The Hall of Honours' data: the answer's checks, the countdown, the week's
// cards and their feet, the week headings in UTC, and the list views' pages.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cardPlaces, countdownText, hallDate, honourCards, listPage, pageLabel, readHall, viewPages } from '../../../../../web/src/app/hall/hallModel.js';

const honour = (id, name) => ({ id, name, what: `${name} the most`, mark: '10 or more' });
const data = (over = {}) => ({
  ok: true, week: '2025-03-09', enabled: true, resetsAt: '2025-03-16T00:00:00Z',
  honours: [honour('slayer', 'Slayer'), honour('healer', 'Healer'), honour('warden', 'Warden')],
  current: [
    { honour: 'slayer', rows: [{ name: 'Mira', detail: '14 kills', reaches: true }, { name: 'Bo', detail: '9 kills', reaches: false }] },
    { honour: 'healer', rows: [{ name: 'Ann', detail: '900 healing', reaches: false }] },
  ],
  weeks: [
    { week: '2025-03-02', label: 'Week 10', awards: [{ honour: 'warden', title: 'Warden', name: 'Kai', detail: '12 raises' }] },
    { week: '2025-02-23', label: 'Week 9', awards: [] },
  ],
  seasons: [{ id: 3, name: 'Frost', start: '2025-01-01', end: '2025-03-31', running: true, rows: [{ place: 1, name: 'Mira', rank: 7, title: 'Adept', points: 12345 }, { place: 4, name: 'Zed', rank: 0, points: 10 }] }],
  ...over,
});

test('answers: refused unless ok with the three lists; 503 is the server not answering', () => {
  assert.deepEqual(readHall(503), { ok: false, message: 'the game server is not answering' });
  assert.deepEqual(readHall(500), { ok: false, message: 'HTTP 500' });
  assert.deepEqual(readHall(200, { ok: true, honours: [], weeks: [] }), { ok: false, message: 'an unexpected answer' });
  assert.deepEqual(readHall(200, { ok: false, honours: [], weeks: [], seasons: [] }).ok, false);
  assert.equal(readHall(200, data()).ok, true);
});

test('the countdown', () => {
  const table = [[90_061, '1d 1h 01m'], [59, '0m 59s'], [3 * 3600 + 300, '3h 05m'], [61, '1m 01s'], [0, 'now'], [-5, 'now']];
  for (const [s, text] of table) assert.equal(countdownText(s), text, String(s));
});

test('week headings are read and written in UTC', () => {
  assert.equal(hallDate('2025-03-09'), 'Mar 9, 2025');
  assert.equal(hallDate('2025-03-09T23:30:00-05:00'), 'Mar 10, 2025');
});

test('this week\'s cards: the leader and the foot, runners-up and last week\'s holder in the title, the player\'s own marked', () => {
  const cards = honourCards(data(), (n) => n === 'Mira');
  assert.deepEqual(cards.map((c) => [c.who, c.detail, c.foot, c.mine]), [
    ['Mira', '14 kills', 'Leads · mark reached', true],
    ['Ann', '900 healing', 'Leads · short of the mark', false],
    ['Unclaimed', '10 or more', 'Last week: Kai', false],
  ]);
  assert.equal(cards[0].title, 'Slayer: Slayer the most (10 or more)\nRunners-up: Bo (9 kills)');
  assert.equal(cards[2].title, 'Warden: Warden the most (10 or more)\nLast week: Kai (12 raises)');
  const fresh = honourCards(data({ weeks: [] }));
  assert.equal(fresh[2].foot, 'Be the first');
});

test('cards: four in the first row, the rest centred in the second', () => {
  const places = cardPlaces(7);
  assert.deepEqual(places[0], [centred(4), 146, 134, 122]);
  assert.deepEqual(places[4], [centred(3), 276, 134, 122]);
  function centred(n) {
    return (640 - (n * 134 + (n - 1) * 8)) / 2;
  }
});

test('past weeks: one a page; the first worn this week; an empty week says so', () => {
  const d = data();
  assert.equal(viewPages(d, 'past'), 2);
  assert.equal(pageLabel(d, 'past', 1), 'Page 1 of 2');
  const first = listPage(d, 'past', 1);
  assert.equal(first.heading, 'Week 10 · the laurels worn this week');
  assert.deepEqual(first.rows[0].cells, ['Warden', 'Kai', '12 raises']);
  assert.equal(listPage(d, 'past', 2).note, 'No Honours were won that week: nobody reached a mark.');
  assert.equal(listPage(data({ weeks: [] }), 'past', 1).heading, 'No week has been awarded yet');
});

test('seasons: the heading with its dates, ranks with titles, points grouped, laurels for the top three', () => {
  const p = listPage(data(), 'seasons', 1, (n) => n === 'Zed');
  assert.equal(p.heading, 'Season 3: Frost · in progress · Jan 1, 2025 - Mar 31, 2025');
  assert.deepEqual(p.rows.map((r) => [r.cells, r.laurel, r.mine]), [
    [['1. Mira', 'Rank 7 · S3 · Adept', '12,345 season points'], true, false],
    [['4. Zed', '-', '10 season points'], false, true],
  ]);
  assert.equal(pageLabel(data(), 'honours', 1), '3 Honours');
  assert.equal(pageLabel(data(), 'week', 1), 'This week');
});
