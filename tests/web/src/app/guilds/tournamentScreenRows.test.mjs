// The painted tournaments screen's rows: Upcoming's entries with the
// player's guild marked, Your guild's lines and members, the bracket one
// round a page with the House last, Results with the champions.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { screenPages } from '../../../../../web/src/app/guilds/tournamentScreenRows.js';

const rules = { roundCount: 2, minConfirmed: 3, maxRoster: 6, matchCapMin: 20 };
const night = (over = {}) => ({
  id: 4, title: 'Night 4', status: 'signups_open', startsAt: 1_900_000_000, opensAt: 1_899_000_000, closesAt: 1_899_500_000, rules,
  entries: [{ guildId: 7, tag: 'OAK', name: 'Oaks', status: 'entered', confirmed: 1 }, { guildId: 8, tag: 'IRW', name: 'Wolves', status: 'entered', confirmed: 3 }],
  rounds: [], ...over,
});
const my = [{ tournamentId: 4, guild: { id: 7, name: 'Oaks', tag: 'OAK' }, entry: { tag: 'OAK', status: 'entered', confirmed: 1 }, me: { answer: 'none' }, can: { confirm: true },
  members: [{ name: 'Mira', rank: 4, answer: 'playing' }, { name: 'Bo', rank: 1, answer: 'none' }] }];

test('Upcoming: the entries with their needs, the player\'s guild marked', () => {
  const [rows] = screenPages({ at: 1_899_000_100, list: [night()], my }, 'upcoming', night());
  const entries = rows.filter((r) => r.kind === 'row');
  assert.deepEqual(entries.map((r) => [r.cells, r.cls]), [
    [['[OAK] Oaks', '1 / 3', 'needs 2 more'], ['mine']],
    [['[IRW] Wolves', '3 / 3', 'ready'], []],
  ]);
  assert.equal(rows.find((r) => r.kind === 'head').cells[0], 'Guilds entered (2)');
});

test('Your guild: the heading, the player\'s line, the bar and the members', () => {
  const [rows] = screenPages({ list: [night()], my }, 'guild', night());
  assert.deepEqual(rows.map((r) => r.cells[0]), ['Your guild: Oaks [OAK]', 'You: not answered', 'Confirmed 1 / 3 needed (roster max 6)', 'Mira', 'Bo']);
  assert.deepEqual(rows.slice(-2).map((r) => r.cells[2]), ['playing', 'no answer']);
  assert.deepEqual(screenPages({ list: [night()], my: [] }, 'guild', night())[0].map((r) => r.cells[0]), ['Your guild', 'Join a guild to play in guild tournaments.']);
});

test('the bracket: a round a page, the House last, the winner crowned', () => {
  const t = night({
    status: 'running', rounds: [{ n: 1, status: 'done', startsAt: 1_900_000_000 }, { n: 2, status: 'drawn', startsAt: 1_900_001_800 }],
    matches: [{ round: 1, pod: 1, status: 'done', endReason: 'conquest', startedAt: 1000, endedAt: 1754, mapTitle: 'Fen',
      seats: [{ house: true, team: 3 }, { guildId: 7, tag: 'OAK', name: 'Oaks', team: 1 }], result: [{ guildId: 7, place: 1, points: 3 }] }],
  });
  const pages = screenPages({ list: [t], my, detail: t }, 'bracket', t);
  assert.equal(pages.length, 2);
  assert.deepEqual(pages[0].map((r) => [r.cells[0], r.cells[2] ?? '']), [
    ['ROUND 1 · 1:46 PM · Fen', ''], ['Top pod · conquest at 12:34', ''], ['[OAK] Oaks', '1st 3 ♛'], ['House the House', '-'],
  ]);
  assert.deepEqual(pages[0][1].cls, ['mine']);
  assert.equal(pages[1][1].cells[0], 'drawn after round 1');
});

test('Results: the champions and the table; none finished says so', () => {
  const done = night({ status: 'finished', champion: { name: 'Oaks', tag: 'OAK', roster: ['Mira', 'Bo'] }, standings: [{ place: 1, tag: 'OAK', name: 'Oaks', points: 9 }] });
  const [rows] = screenPages({ list: [done], my: [], records: [{ tag: 'OAK', titles: 1, played: 2 }] }, 'results', done);
  assert.deepEqual(rows.map((r) => r.cells.join(' | ')), [
    rows[0].cells[0], '♛ Champions: Oaks [OAK] - Mira, Bo', '1st | [OAK] Oaks | 9 pts', 'Guild records (all tournaments)', '[OAK] 1 title, 2 played',
  ]);
  assert.equal(screenPages({ list: [night()] }, 'results', night())[0][0].cells[0], 'No tournament has finished yet.');
});
