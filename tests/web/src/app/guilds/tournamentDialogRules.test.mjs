// The tournaments dialog's rules: what the guild box offers (enabled or not,
// what a click sends and asks first), the members' lines, the live line,
// and the tab a key or a switch leads to.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  guildBox, liveLine, memberAnswer, memberLines, resultCount, tabForKey, targetForTab,
} from '../../../../../web/src/app/guilds/tournamentDialogRules.js';
import { TOURNEY_TIMES, TourneyOp, tourneyViewTexts as T } from '../../../../../web/src/app/guilds/tournamentTable.js';

const rules = { roundCount: 3, minConfirmed: 5, maxRoster: 8, matchCapMin: 20 };
const tournament = (status, over = {}) => ({ id: 2, title: 'Night', status, startsAt: 1_700_000_000, rules, rounds: [], ...over });
const record = (over = {}) => ({
  tournamentId: 2, guild: { id: 7, name: 'Oaks', tag: 'OAK' }, entry: { status: 'playing', confirmed: 6, checkedIn: 3 },
  me: { answer: 'playing', checkedIn: false }, can: {}, members: [], ...over,
});
const stateWith = (r) => ({ my: r ? [r] : [] });
const buttons = (parts) => parts.flatMap((p) => (p.part === 'buttons' ? p.buttons : p.part === 'button' ? [p] : []))
  .map((b) => [b.cls, b.disabled, b.op, b.question !== undefined]);

test('no guild: the box says to join one and offers nothing', () => {
  const parts = guildBox(tournament('signups_open'), stateWith());
  assert.deepEqual(parts.map((p) => p.part), ['h4', 'p']);
  assert.equal(parts[1].text, T.joinGuild);
});

test('not entered: the leader enters after a question; a member told to ask sees only that; else a disabled button says why', () => {
  const t = tournament('signups_open');
  const leader = guildBox(t, stateWith(record({ entry: undefined, can: { enter: true }, eligibleCount: 9 })));
  assert.deepEqual(buttons(leader), [['tn-enter', false, TourneyOp.Enter, true]]);
  assert.equal(leader.at(-1).arg, 1);
  const asks = guildBox(t, stateWith(record({ entry: undefined, can: { enterWhy: 'Ask your leader to enter.' } })));
  assert.deepEqual(asks.map((p) => p.text), [T.guildHead('Oaks', 'OAK'), 'Ask your leader to enter.']);
  assert.deepEqual(buttons(asks), []);
  const closed = guildBox(t, stateWith(record({ entry: undefined, can: { enterWhy: 'Sign-ups are closed.' } })));
  assert.deepEqual(buttons(closed), [['tn-enter', true, undefined, false]]);
  assert.equal(closed.at(-1).title, 'Sign-ups are closed.');
});

test('entered and playing: the check-in button follows the server\'s say, then shows checked in without a click', () => {
  const t = tournament('checkin');
  const can = guildBox(t, stateWith(record({ can: { checkin: true } })));
  assert.deepEqual(buttons(can), [['tn-checkin', false, TourneyOp.CheckIn, false], ['tn-withdraw-me', false, TourneyOp.WithdrawSelf, true]]);
  const bar = can.find((p) => p.part === 'bar');
  assert.deepEqual([bar.fill, bar.text], [3 / 5, T.checkedInBar(3, 5)]);
  const cannot = guildBox(t, stateWith(record({ can: { checkinWhy: 'Too early.' } })));
  assert.deepEqual(cannot.find((p) => p.cls === 'tn-checkin').title, 'Too early.');
  assert.equal(cannot.find((p) => p.cls === 'tn-checkin').disabled, true);
  const done = guildBox(t, stateWith(record({ me: { answer: 'playing', checkedIn: true } })));
  assert.deepEqual(buttons(done)[0], ['tn-checkin', true, undefined, false]);
});

test('not answered: "playing" enabled or with its reason shown, "not this time" while sign-ups are open; the leader may remind and withdraw', () => {
  const t = tournament('signups_open');
  const r = record({ me: { answer: 'none', why: 'Level 10 needed.' }, can: { confirmWhy: 'Level 10 needed.', remind: true, withdraw: true } });
  const parts = guildBox(t, stateWith(r));
  assert.deepEqual(buttons(parts), [
    ['tn-confirm', true, TourneyOp.Confirm, false], ['tn-decline', false, TourneyOp.Decline, false],
    ['tn-remind', false, TourneyOp.Remind, false], ['tn-withdraw.danger', false, TourneyOp.Withdraw, true],
  ]);
  assert.deepEqual(parts.filter((p) => p.cls === 'tn-reason' || p.cls === 'tn-why').map((p) => p.text), ['Level 10 needed.', 'Level 10 needed.']);
  assert.equal(parts.at(-1).part, 'members');
  const declined = guildBox(t, stateWith({ ...r, me: { answer: 'declined' } }));
  assert.equal(buttons(declined).some(([cls]) => cls === 'tn-decline'), false);
});

test('the own match: Enter match once checked in and the arena is open, else when it opens', () => {
  const t = tournament('running');
  const match = { round: 1, startsAt: 1_700_000_000, mapTitle: 'Fen', team: 2, vs: [{ house: true, team: 1 }], arenaId: 40 };
  const ready = guildBox(t, stateWith(record({ match, me: { answer: 'playing', checkedIn: true } })));
  assert.deepEqual(buttons(ready), [['tn-enter-match', false, TourneyOp.EnterMatch, false]]);
  const missed = guildBox(t, stateWith(record({ match })));
  assert.equal(missed.some((p) => p.text === T.noCheckIn), true);
  assert.deepEqual(buttons(missed), []);
});

test('an entry out or a tournament over offers nothing but the roster', () => {
  const out = guildBox(tournament('signups_open'), stateWith(record({ entry: { status: 'withdrawn', reason: 'Too few.' } })));
  assert.deepEqual(out.map((p) => p.part), ['h4', 'p', 'members']);
  assert.equal(out[1].cls, 'tn-warn');
  const over = guildBox(tournament('finished'), stateWith(record({ entry: undefined })));
  assert.deepEqual(over.map((p) => p.part), ['h4', 'p', 'members']);
  assert.equal(over[1].text, T.didNotPlay('OAK'));
});

test('members: the first few, their answers and marks; the leader may remove only those playing', () => {
  const members = Array.from({ length: TOURNEY_TIMES.membersShown + 2 }, (_, i) => ({ id: i + 1, name: `M${i}`, rank: 0, answer: i === 0 ? 'playing' : i === 1 ? 'declined' : 'none' }));
  const few = memberLines({ members, can: { removeSignup: true } }, false);
  assert.equal(few.rows.length, TOURNEY_TIMES.membersShown);
  assert.equal(few.more, 2);
  assert.deepEqual(few.rows.slice(0, 3).map((r) => [r.mark, r.answer, r.remove]), [
    ['✓', T.answers.playing, true], ['✗', T.answers.declined, false], ['–', T.answers.none, false],
  ]);
  assert.equal(memberLines({ members, can: {} }, true).rows.length, members.length);
  assert.equal(memberLines({ members, can: {} }, true).rows[0].remove, false);
  const table = [
    [{ answer: 'playing', checkedIn: true }, T.answers.playingIn], [{ answer: 'none', eligible: false }, T.answers.notEligible],
    [{ answer: 'maybe' }, 'maybe'], [{}, T.answers.none],
  ];
  for (const [m, text] of table) assert.equal(memberAnswer(m), text, JSON.stringify(m));
});

test('the live line: the round live with its minutes left, then the next; a finished one names its champion', () => {
  const t = tournament('running', {
    rounds: [{ n: 1, status: 'live', startsAt: 1_700_000_000 }, { n: 2, status: 'waiting', startsAt: 1_700_003_600 }],
    matches: [{ round: 1, startedAt: 1_700_000_000 }, { round: 1, startedAt: 1_700_000_120 }],
  });
  const line = liveLine(t, 1_700_000_600);
  assert.ok(line.startsWith(T.liveRound(1, 10)), line);
  assert.ok(line.includes(`${T.nextRound(2, '', '').slice(0, 6)}`), line);
  assert.equal(liveLine(tournament('finished', { champion: { name: 'Oaks', tag: 'OAK' } }), 0), T.finishedLive('Oaks', 'OAK'));
  assert.ok(liveLine(tournament('drawn', { paused: true }), 0).endsWith('(paused)'));
});

test('a result counts its guilds, or those entered when fewer played', () => {
  assert.equal(resultCount({ guilds: { count: 4, entered: 6, word: 'played' } }), `${T.guildCount(4)} (6 entered)`);
  assert.equal(resultCount({ guilds: { count: 4, entered: 6, word: 'entered' } }), T.guildCount(4));
  assert.equal(resultCount({ entries: [{ status: 'playing' }, { status: 'withdrawn' }] }), T.guildCount(1));
});

test('tabs: 1 2 3 and the side arrows; Results and Upcoming move off a tournament of the other kind', () => {
  const table = [['1', 'bracket', 'upcoming'], ['3', 'upcoming', 'results'], ['ArrowRight', 'results', 'upcoming'], ['ArrowLeft', 'upcoming', 'results'], ['x', 'upcoming', undefined]];
  for (const [key, from, to] of table) assert.equal(tabForKey(key, from), to, `${key} from ${from}`);
  const list = [tournament('running', { id: 1 }), tournament('finished', { id: 3 })];
  assert.deepEqual(targetForTab('results', list[0], list, { id: 1 }), { id: 3 });
  assert.deepEqual(targetForTab('upcoming', list[1], list, { id: 3 }), { id: 1 });
  assert.deepEqual(targetForTab('bracket', list[1], list, { id: 3 }), { id: 3 });
});
