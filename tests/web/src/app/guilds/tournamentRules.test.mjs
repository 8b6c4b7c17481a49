// Guild tournaments as the views read them: the merge of the state, the
// tournament chosen, entries' needs, pods, feet, standings, the withdrawal
// questions, times, the guild dialog's summary and links.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeTourney } from '../../../../../web/src/app/client/records/lobbyRecords.js';
import {
  chooseTournament, easternTime, entryNeed, guildTournamentSummary, matchFoot, podRows, relativeTime, standingsLine, statusLine,
  tournamentSlugFromLink, withdrawQuestion, yourTime,
} from '../../../../../web/src/app/guilds/tournamentRules.js';

test('the merge: a detail replaces its summary without matches or standings; a list without records keeps them; the guild records under my', () => {
  let s = mergeTourney(undefined, 2 | 8, { at: 10, list: [{ id: 1, title: 'Spring', status: 'scheduled' }, { id: 2, title: 'Autumn' }], records: [{ tag: 'OAK', titles: 1 }], my: [{ tournamentId: 1 }] });
  assert.deepEqual(s.my, [{ tournamentId: 1 }]);
  assert.equal(s.mine, undefined);
  s = mergeTourney(s, 4, { at: 11, detail: { id: 1, title: 'Spring', status: 'running', matches: [{ id: 9 }], standings: [{ place: 1 }] } });
  assert.deepEqual(s.list[0], { id: 1, title: 'Spring', status: 'running' });
  assert.equal(s.detail.matches.length, 1, 'the detail itself keeps them');
  s = mergeTourney(s, 2, { at: 12, list: [{ id: 1, title: 'Spring', status: 'scheduled' }] });
  assert.deepEqual(s.records, [{ tag: 'OAK', titles: 1 }], 'kept when the list omits them');
  assert.equal(s.list[0].status, 'running', 'the watched detail is laid over the new list too');
  assert.equal(s.at, 12);
  s = mergeTourney(s, 8, { at: 13 });
  assert.deepEqual(s.my, [], 'My without records empties them');
});

test('choosing the tournament: the target, else running or drawn, else the first not over, else the first', () => {
  const list = [{ id: 1, slug: 'a', status: 'finished' }, { id: 2, slug: 'b', status: 'scheduled' }, { id: 3, slug: 'c', status: 'running' }];
  const table = [
    [{}, 3], [{ id: 2 }, 2], [{ slug: 'b' }, 2], [{ slug: 'nope' }, 3], [{ id: 99 }, 3],
  ];
  for (const [target, id] of table) assert.equal(chooseTournament(list, target).id, id, JSON.stringify(target));
  assert.equal(chooseTournament([list[0], list[1]]).id, 2);
  assert.equal(chooseTournament([list[0]]).id, 1);
  assert.equal(chooseTournament([]), undefined);
});

test('entries: what each still needs', () => {
  const t = (status) => ({ status, rules: { minConfirmed: 5 } });
  const table = [
    [{ status: 'entered', confirmed: 3 }, t('signups_open'), '3 / 5', 'needs 2 more'],
    [{ status: 'entered', confirmed: 5 }, t('signups_open'), '5 / 5', 'ready'],
    [{ status: 'qualified', confirmed: 6, checkedIn: 5 }, t('checkin'), '5 / 5 in', 'checked in'],
    [{ status: 'qualified', confirmed: 6, checkedIn: 2 }, t('checkin'), '2 / 5 in', '2 of 5 checked in'],
    [{ status: 'short', confirmed: 2, reason: 'too few', test: true }, t('signups_closed'), '2 / 5', 'short (too few) (test)'],
  ];
  for (const [entry, tour, count, need] of table) assert.deepEqual(entryNeed(entry, tour), { count, need }, JSON.stringify(entry));
});

test('status lines', () => {
  const table = [
    [{ status: 'running', rounds: [{ n: 1, status: 'done' }, { n: 2, status: 'live' }] }, 'Round 2 live'],
    [{ status: 'running', paused: true, rounds: [{ n: 1, status: 'done' }, { n: 2, status: 'drawn' }] }, 'Round 2 next (paused)'],
    [{ status: 'finished', champion: { tag: 'OAK' } }, 'Champions: [OAK]'],
    [{ status: 'cancelled', cancelReason: 'storm' }, 'Cancelled: storm'],
    [{ status: 'checkin' }, 'Check-in open'],
  ];
  for (const [t, line] of table) assert.equal(statusLine(t), line);
});

test('a pod: the House last, a forfeit without crown, the winner crowned', () => {
  const rows = podRows({
    status: 'done',
    seats: [{ house: true, team: 3 }, { guildId: 1, tag: 'OAK', name: 'Oaks', team: 1 }, { guildId: 2, tag: 'IRW', name: 'Wolves', team: 2 }],
    result: [{ guildId: 2, place: 1, points: 3 }, { guildId: 1, place: 2, points: 0, forfeit: true }],
  });
  assert.deepEqual(rows.map((r) => [r.tag, r.place, r.crown]), [['[IRW]', '1st', true], ['[OAK]', 'forfeit', false], ['House', '-', false]]);
});

test('pod feet: a conquest of 754 s at 12:34, a time cap with the fielded counts, void, a correction', () => {
  assert.equal(matchFoot({ status: 'done', endReason: 'conquest', startedAt: 1000, endedAt: 1754 }), 'conquest at 12:34');
  assert.equal(matchFoot({ status: 'done', endReason: 'cap', result: [{ fielded: 5 }, { fielded: 4 }], corrected: 'rescored' }), 'time cap (shrine power) · 5 v 4 · rescored');
  assert.equal(matchFoot({ status: 'void' }), 'void (nobody showed)');
});

test('ordinals and standings', () => {
  assert.equal(standingsLine([{ place: 1, tag: 'A', points: 9 }, { place: 11, tag: 'B', points: 3, status: 'withdrawn' }, { place: 21, tag: 'C', points: 0, status: 'disqualified' }]),
    '1st [A] 9 pts   11th [B] 3 (withdrew)   21st [C] 0 (DQ)');
});

test('withdrawing asks by the tournament\'s stage, counting the confirmed in the singular for one', () => {
  const e = { tag: 'OAK', confirmed: 1 };
  assert.equal(withdrawQuestion({ status: 'checkin' }, e), 'Withdraw [OAK]? It will show on the bracket as a late withdrawal.');
  assert.equal(withdrawQuestion({ status: 'running' }, e), 'Withdraw [OAK]? Its remaining matches are forfeited (the House plays its seat).');
  assert.equal(withdrawQuestion({ status: 'signups_open' }, e), 'Withdraw [OAK]? 1 member confirmed.');
  assert.equal(withdrawQuestion({ status: 'signups_open' }, { tag: 'OAK', confirmed: 3 }), 'Withdraw [OAK]? 3 members confirmed.');
});

test('relative times', () => {
  const table = [[3 * 86400, 'in 3 days'], [-2 * 86400, '2 days ago'], [7200, 'in 2 h'], [5399, 'in 90 min'], [90, 'in 2 min'], [30, 'now'], [-600, '10 min ago']];
  for (const [d, text] of table) assert.equal(relativeTime(1000 + d, 1000), text, String(d));
});

test('Eastern times, with the player\'s own time only where the clock differs', () => {
  // 2023-11-14 22:13:20 UTC is 5:13 PM in New York.
  const at = 1_700_000_000;
  assert.equal(easternTime(at), 'Tue, Nov 14, 5:13 PM ET');
  assert.equal(easternTime(at, { weekday: false }), 'Nov 14, 5:13 PM ET');
  assert.equal(easternTime(at, { date: false }), '5:13 PM ET');
  assert.equal(yourTime(at, 'Europe/Berlin'), '11:13 PM');
  assert.equal(yourTime(at, 'America/New_York'), undefined);
  assert.equal(yourTime(at, 'America/Toronto'), undefined, 'another zone on the same clock');
});

test('the guild dialog\'s summary', () => {
  const list = [{ id: 4, title: 'Spring Night', startsAt: 1_700_000_000, status: 'checkin', rules: { minConfirmed: 5 } }];
  assert.deepEqual(guildTournamentSummary({ list, my: [] }).lines, ['No guild tournament is coming up.']);
  assert.deepEqual(guildTournamentSummary({ list, my: [{ tournamentId: 4, guild: { tag: 'OAK' }, can: { enter: true } }] }).lines,
    ['Spring Night · Tue, Nov 14, 5:13 PM ET', 'Not entered - you can enter [OAK].']);
  const entered = guildTournamentSummary({
    list, my: [{ tournamentId: 4, guild: { tag: 'OAK' }, entry: { tag: 'OAK', status: 'qualified', confirmed: 6, checkedIn: 3 }, me: { answer: 'playing', checkedIn: true } }],
  });
  assert.deepEqual(entered.lines.slice(1), ['[OAK] Qualified · 6 confirmed (5 needed) · 3 checked in', 'You: playing, checked in']);
  assert.equal(entered.tournament.id, 4);
});

test('links to the tournaments', () => {
  const origin = 'http://127.0.0.1:4000';
  const table = [
    ['/tournaments', ''], ['/tournaments/', ''], ['/league/spring-night', 'spring-night'], ['/tournaments/a%20b/', 'a b'],
    ['https://play.example.test/tournaments/x', 'x'], ['/tournaments/a/b', undefined], ['https://elsewhere.test/tournaments/x', undefined],
    ['/hall', undefined], ['/tournaments/%E0%A4%A', undefined],
  ];
  for (const [link, slug] of table) assert.equal(tournamentSlugFromLink(link, origin, 'play.example.test'), slug, link);
});
