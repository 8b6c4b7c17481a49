// The match status model: the view by case, its one-line forms, the layout
// rules, the announcer and the objective alerts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  MatchAnnouncer, ObjectiveAlerts, compactLine, effectTag, layoutFor, matchBannerLine, matchView, minimalLine, scorePips,
} from '../../../../../../web/src/app/arena/match/matchStatus.js';
import { MatchMode } from '../../../../../../web/engine/src/game/matches/matchModes.js';

const AT = 1_000_000;
const p = (id, team, kills = 0, deaths = 0, raises = 0, flags = 0) => ({ id, team, kills, deaths, raises, flags });
const base = (over = {}) => ({ match: 7, state: 0, at: AT, remaining: 600, countdown: 0, nextMatch: 0, timeLimit: 900, killLimit: 0, winner: 0, flags: 0, players: [p(1, 1), p(2, 2)], shrines: [{ team: 1, kind: 0, bias: 100 }, { team: 2, kind: 0, bias: 40 }], ...over });
const view = (match, over = {}) => matchView({ match, now: AT, myTeam: 1, mode: MatchMode.Conquest, myId: 1, nameOf: (id) => `P${id}`, ...over });

test('no match gives no view', () => assert.equal(matchView({ now: 0 }), undefined));

test('matchView cases', () => {
  const cases = [
    ['75 s seen 20 s later', base({ remaining: 75 }), { now: AT + 20000 }, { phase: 'lastMinute', clock: '0:55 left', urgent: true }],
    ['playing', base(), {}, { phase: 'playing', headline: 'Match 7 in progress', clock: '10:00 left' }],
    ['over with a winner', base({ state: 1, winner: 2, nextMatch: 30 }), {}, { phase: 'over', team: 2, headline: 'Match over - Moon Veil wins', clock: 'next match in 30 s' }],
    ['over, draw, next now', base({ state: 1, winner: 0, nextMatch: 0 }), {}, { headline: 'Match over - a draw', clock: 'next match starting', detail: 'Match 7 is over - a draw. The next match starts in this arena now.' }],
    ['conquest by own', base({ state: 3, countdown: 20 }), {}, { phase: 'conquest', team: 1, urgent: true, headline: 'Your team conquered all shrines', clock: 'ends in 20 s' }],
    ['deathmatch last standing', base({ state: 5, countdown: 9 }), { mode: MatchMode.Deathmatch }, { team: 2, headline: 'Moon Veil is the last team standing' }],
    ['endless', base({ flags: 2 }), {}, { phase: 'endless', clock: undefined, detail: 'Matches do not end in this arena.' }],
    ['waiting', base(), { pre: { phase: 1, goAt: AT + 65000 }, clockAt: () => '21:30' }, { phase: 'waiting', headline: 'Starts at 21:30', clock: 'in 1:05' }],
  ];
  for (const [name, match, ctx, want] of cases) {
    const v = view(match, ctx);
    for (const [k, val] of Object.entries(want)) assert.deepEqual(v[k], val, `${name}: ${k}`);
  }
});

test('the limits sentence names the time and kill limits', () => {
  assert.match(view(base({ remaining: 120 })).detail, / Time limit 15 min\.$/);
  assert.match(view(base({ remaining: 120, killLimit: 30 })).detail, / Time limit 15 min, kill limit 30\.$/);
  assert.match(view(base({ remaining: 30 })).detail, /under one minute left - then a draw unless a team conquers all shrines\. Time limit 15 min\.$/);
});

test('a free for all with the player sixth of nine', () => {
  const players = [9, 8, 7, 6, 5, 4, 3, 2, 1].map((k, i) => p(i + 1, 0, k));
  const v = view(base({ players }), { mode: MatchMode.FreeForAll, myId: 6 });
  assert.equal(v.scoreLabel, 'Leaders');
  assert.deepEqual(v.score.map((s) => s.text), ['P1 9', 'P2 8', 'P3 7', 'You: 6th of 9']);
});

test('shrine pips: holds, closed, down and live states first', () => {
  const shrines = [{ team: 1, kind: 2, bias: 0 }, { team: 2, kind: 1, bias: 100 }, { team: 3, kind: 0, bias: 50 }];
  const v = view(base({ shrines, players: [p(1, 1)] }), { shrines: [{ id: 3, team: 3, bias: 0 }] });
  assert.deepEqual(v.score, [{ team: 1, text: 'Cinder Vow holds', down: false }, { team: 3, text: 'Reed Vigil down', down: true }]);
});

test('protection adds the guard line and sentence', () => {
  const v = view(base(), { guardMs: 45000 });
  assert.equal(v.guard, 'Shrines protected 0:45');
  assert.match(v.detail, /Shrines are protected for 0:45 more/);
  assert.equal(view(base({ state: 1 }), { guardMs: 45000 }).guard, undefined);
  assert.deepEqual(minimalLine(v, 1), { clock: '10:00', status: 'Protected 0:45', team: 0, urgent: false });
});

test('a rotation between maps when the match is over', () => {
  const rotation = { name: 'Tour', size: '3v3', map: 'Bog', next: 'Fen', nextSize: '4v4', betweenMaps: true, remaining: 25, at: AT };
  const v = view(base({ state: 1, winner: 1, nextMatch: 40 }), { rotation });
  assert.equal(v.rotation, 'Tour 3v3 · Bog · next: Fen (4v4)');
  assert.equal(v.clock, 'next map in 25 s');
  assert.equal(v.detail, 'Match 7 is over - your team won. Tour 3v3 · Bog · next: Fen (4v4) - everyone here goes along.');
  const skirmish = view(base({ state: 1 }), { rotation: { ...rotation, skirmish: true, modeLong: 'Deathmatch', nextSize: '3v3' } });
  assert.equal(skirmish.rotation, 'Tour 3v3 · Deathmatch on Bog · next: Fen');
  assert.equal(skirmish.clock, 'next round in 25 s');
});

test('compactLine and minimalLine', () => {
  const playing = view(base());
  assert.deepEqual(compactLine(playing), { head: '', clock: '10:00', pips: [{ team: 1, text: '100', down: false }, { team: 2, text: '40', down: false }] });
  assert.deepEqual(minimalLine(playing, 1), { clock: '10:00', status: 'Cinder 100%', team: 1, urgent: false });
  const over = view(base({ state: 1, winner: 2, nextMatch: 12 }));
  assert.equal(compactLine(over).head, 'Veil wins');
  assert.equal(compactLine(over).clock, 'next 12 s');
  assert.equal(compactLine(view(base({ state: 1, nextMatch: 5 }))).head, 'Draw');
  assert.equal(compactLine(view(base({ state: 4, countdown: 8 }))).head, 'Reed conquers');
  assert.equal(compactLine(view(base({ state: 4, countdown: 8 }))).clock, '8 s');
  assert.equal(compactLine(view(base(), { pre: { phase: 2, goAt: AT + 5000 }, clockAt: () => '9:05' })).head, 'Starts 9:05');
  assert.equal(compactLine(view(base({ flags: 2 }))).head, 'Match 7');
});

test('layoutFor', () => {
  const cases = [
    [['minimal', false, true, true], { pill: 'minimal', score: false, objective: 'hidden', panel: 'hidden' }],
    [['compact', false, true, true], { pill: 'line', score: false, objective: 'hidden', panel: 'slim' }],
    [['compact', false, true, false], { pill: 'line', score: true, objective: 'hidden', panel: 'slim' }],
    [['compact', true, false, false], { pill: 'folded', score: false, objective: 'compact', panel: 'slim' }],
    [['full', false, false, true], { pill: 'full', score: true, objective: 'hidden', panel: 'as is' }],
    [['full', true, true, true], { pill: 'folded', score: false, objective: 'full', panel: 'as is' }],
  ];
  for (const [args, want] of cases) assert.deepEqual(layoutFor(...args), want, args.join(','));
});

test('effect tags', () => {
  const cases = [['Meteor on you – move!', '!', 'warn'], ['Bounty: on you – run', '◎', 'warn'], ['Bounty: Ann', '◎', ''], ['Arena: night – 1:00', '☾', ''],
    ['Arena: everyone can fly – 0:30', '↑', ''], ['Arena: spells paused – 0:10', '‖', 'warn'], ['Wild Hotbar: re-roll', 'W', ''], ['Frog rain', '✦', 'event']];
  for (const [line, glyph, cls] of cases) assert.deepEqual(effectTag(line), { glyph, cls, title: line }, line);
});

test('announcer: entry with 8 s left says nothing, ten seconds never repeats', () => {
  const a = new MatchAnnouncer(1, { mode: MatchMode.Conquest, myId: 1 });
  assert.deepEqual(a.update(base({ remaining: 8 }), AT), []);
  assert.deepEqual(a.tick(AT + 1000), []);
  const b = new MatchAnnouncer(1, { mode: MatchMode.Conquest, myId: 1 });
  b.update(base({ remaining: 30 }), AT);
  assert.deepEqual(b.tick(AT + 21000).map((n) => n.text), ['9 seconds left']);
  assert.deepEqual(b.tick(AT + 22000), []);
});

test('announcer: begun, over, conquest, broken and one minute', () => {
  const a = new MatchAnnouncer(1, { mode: MatchMode.Conquest, myId: 1 });
  a.update(base(), AT);
  assert.deepEqual(a.update(base({ state: 4, countdown: 20 }), AT).map((n) => [n.kind, n.text, n.mine]), [['conquest', 'Reed Vigil conquered all shrines - the match ends in 20 s', true]]);
  assert.deepEqual(a.update(base({ state: 2 }), AT).map((n) => [n.kind, n.text]), [['broken', "Reed Vigil's conquest is broken"]]);
  a.update(base(), AT);
  assert.deepEqual(a.update(base({ state: 2 }), AT).map((n) => n.text), ['One minute left']);
  assert.deepEqual(a.update(base({ state: 1, winner: 1 }), AT).map((n) => [n.text, n.team, n.mine]), [['Match over - your team (Cinder Vow) wins!', 1, false]]);
  assert.deepEqual(a.update(base({ match: 8 }), AT).map((n) => n.text), ['Match 8 has begun']);
  a.update(base({ match: 8, state: 1 }), AT);
  assert.deepEqual(a.update(base({ match: 9 }), AT, true), []);
});

test('shrine alerts 5 s apart show once, and expire', () => {
  const alerts = new ObjectiveAlerts();
  alerts.shrine(100, AT);
  alerts.shrine(80, AT + 1000);
  assert.equal(alerts.now(AT + 1000), 'Your shrine is under attack! 80%');
  alerts.shrine(0, AT + 6000);
  assert.equal(alerts.now(AT + 4499), 'Your shrine is under attack! 80%');
  assert.equal(alerts.now(AT + 4500), undefined);
  alerts.shrine(-5, AT + 12000);
  assert.equal(alerts.now(AT + 12000), 'Your shrine has fallen!');
});

test('stone alerts only for own stones losing meter to another order', () => {
  const alerts = new ObjectiveAlerts();
  const stone = (meter, capturing = 2, team = 1) => [{ id: 1, name: 'North stone', team, capturing, meter }];
  alerts.stones(stone(100), 1, AT);
  alerts.stones(stone(90, 1), 1, AT + 100);
  assert.equal(alerts.now(AT + 100), undefined);
  alerts.stones(stone(80), 1, AT + 200);
  assert.equal(alerts.now(AT + 200), 'North stone is being captured!');
});

test('the match banner line by state', () => {
  for (const [name, record, mode, now, want] of [
    ['nothing while a match runs normally', base(), MatchMode.Conquest, AT, ''],
    ['no record', undefined, MatchMode.Conquest, AT, ''],
    ['a conquest counts its countdown down', base({ state: 3, countdown: 30 }), MatchMode.Conquest, AT + 4500, 'Cinder Vow has Conquered all Shrines! (26)'],
    ['a deathmatch victory is the last team standing', base({ state: 5, countdown: 10 }), MatchMode.Deathmatch, AT, 'Moon Veil is the Last Team Standing! (10)'],
    ['the countdown stops at 0', base({ state: 4, countdown: 2 }), MatchMode.Conquest, AT + 9000, 'Reed Vigil has Conquered all Shrines! (0)'],
    ['the last minute', base({ state: 2, remaining: 50 }), MatchMode.Conquest, AT, 'Under One Minute Remaining'],
    ['over, with the next match', base({ state: 1, nextMatch: 30 }), MatchMode.Conquest, AT + 10_000, 'Match over - next match in 20 s'],
  ]) assert.equal(matchBannerLine(record, mode, now), want, name);
});

test('a free for all ranks a row that lacks a count as if the count were 0: the top scorer leads, not the player who left with more kills', () => {
  // 4, then 2 (no deaths sent), then 1 (more kills, but more deaths); one
  // with no kills sent at all scores -1.
  const rows = [
    { id: 3, kills: 6, deaths: 5, raises: 0 },
    { id: 4, deaths: 1, raises: 0 },
    { id: 2, kills: 2, raises: 0 },
    { id: 1, kills: 4, deaths: 0, raises: 0 },
  ];
  const pips = scorePips({ match: { players: rows }, mode: MatchMode.FreeForAll, myId: 9, nameOf: (id) => `P${id}` });
  assert.deepEqual(pips.items.map((i) => i.text), ['P1 4', 'P2 2', 'P3 1']);
  const over = view(base({ state: 1, players: rows }), { mode: MatchMode.FreeForAll, myId: 9 });
  assert.match(over.headline, /P1/);
});
