// The held scoreboard: rows, hidden bots, totals, name marks, levels, bot
// skills, the player's experience and the status texts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../../memoryStorage.mjs';
import { matchExp, renderScoreboard, showBotsSetting, timeLeftText } from '../../../../../../web/src/app/arena/match/scoreboard.js';
import { MatchMode } from '../../../../../../web/engine/src/game/matches/matchModes.js';

const local = freshPageEachTest();

const AT = 500_000;
const pl = (id, team, over = {}) => ({ id, team, class: 0, level: 10, score: 0, kills: 0, deaths: 0, raises: 0, exp: 0, damage: 0, healing: 0, shrine: 0, shrinesDestroyed: 0, pools: 0, ultimates: 0, ping: 40, flags: 0, ...over });
const table = (players, over = {}) => ({ match: 3, state: 0, at: AT, remaining: 3725, countdown: 0, nextMatch: 0, timeLimit: 1200, killLimit: 0, winner: 0, flags: 0, shrines: [{ team: 1, kind: 0, bias: 100 }, { team: 2, kind: 0, bias: 55 }], players, ...over });
const names = { 1: 'Ann', 2: 'Bo', 3: 'Cy', 4: 'Di' };
const ctx = (over = {}) => ({ now: AT, mode: MatchMode.Conquest, me: 1, label: (id) => (names[id] ? { name: names[id], level: id === 2 ? 25 : undefined } : undefined), arenaName: 'Bog', pools: [0, 0, 0, 0], showBots: false, ...over });
const render = (t, c) => {
  const root = document.createElement('div');
  renderScoreboard(root, t, c);
  return root;
};
const cells = (tr) => tr.querySelectorAll('td').map((td) => td.textContent);

test('without a table the board waits', () => {
  assert.equal(render(undefined, ctx()).textContent, 'Waiting for the scoreboard...');
});

test('bots hidden: four rows, one hidden row for three bots, totals over seven', () => {
  const humans = [1, 2, 3, 4].map((id) => pl(id, 1, { kills: 1, score: id }));
  const bots = [11, 12, 13].map((id) => pl(id, 1, { flags: 1 | (2 << 2), kills: 2, score: 10 }));
  const root = render(table([...humans, ...bots]), ctx());
  const team = root.querySelector('div.team-1');
  const rows = team.querySelectorAll('tbody tr');
  assert.equal(rows.length, 6);
  assert.equal(team.querySelector('tr.mw-hidden').textContent, '3 bots hidden (Options: Show bots on the scoreboard)');
  const total = cells(rows[5]);
  assert.equal(total[1], 'Cinder Vow (7)');
  assert.equal(total[4], String(1 + 2 + 3 + 4 + 30));
  assert.equal(total[5], '10');
  // rank counts the bots ahead: the best human is fourth
  assert.equal(cells(rows[0])[0], '4');
  assert.match(root.querySelector('div.mw-note').textContent, /Players only: Options -> Show bots on the scoreboard\.$/);
  const shown = render(table([...humans, ...bots]), ctx({ showBots: true })).querySelector('div.team-1');
  assert.equal(shown.querySelectorAll('tbody tr').length, 8);
  assert.equal(shown.querySelector('tr.mw-hidden'), null);
});

test('player cells: dead, synced level, bot skill, names as text', () => {
  const players = [
    pl(1, 1, { flags: 2 }),
    pl(2, 1, { flags: 128, level: 10 }),
    pl(3, 1, { flags: 128, level: 10 }),
    pl(9, 1, { flags: 1 | (4 << 2) }),
    pl(4, 2, { ping: 0 }),
  ];
  names[4] = '<b>x</b>';
  const root = render(table(players), ctx({ showBots: true }));
  const rowOf = (text) => root.querySelectorAll('tbody tr').find((tr) => tr.textContent.includes(text));
  assert.equal(cells(rowOf('Ann'))[1], '*Ann (you) (dead)');
  const synced = rowOf('Bo').querySelectorAll('td')[3];
  assert.equal(synced.textContent, '10 (25)');
  assert.equal(synced.getAttribute('title'), 'Level-synced: playing as level 10 (real level 25)');
  assert.equal(cells(rowOf('Cy'))[3], '10*');
  const bot = rowOf('#9').querySelectorAll('td');
  assert.equal(bot[14].textContent, 'Veteran');
  assert.equal(bot[14].getAttribute('title'), 'Bot, skill 4 of 5');
  assert.equal(bot[8].textContent, '-');
  assert.equal(cells(rowOf('<b>x</b>'))[14], '-');
  assert.equal(root.querySelectorAll('b').filter((b) => b.textContent === 'x').length, 0);
  assert.equal(cells(rowOf('Bo'))[14], '40 ms');
});

test('rows rank by score, then more kills, then fewer deaths', () => {
  const players = [
    pl(1, 1, { score: 5, kills: 2, deaths: 3 }),
    pl(2, 1, { score: 5, kills: 2, deaths: 1 }),
    pl(3, 1, { score: 5, kills: 3, deaths: 9 }),
    pl(4, 1, { score: 6, kills: 0, deaths: 9 }),
  ];
  for (const order of [players, [...players].reverse()]) {
    const rows = render(table(order), ctx({ me: 0, label: (id) => ({ name: `P${id}` }) })).querySelector('div.team-1').querySelectorAll('tbody tr');
    assert.deepEqual(rows.slice(0, 4).map((tr) => cells(tr).slice(0, 2)), [['1', 'P4'], ['2', 'P3'], ['3', 'P2'], ['4', 'P1']]);
  }
});

test('the own experience counts objective only up to combat', () => {
  assert.equal(matchExp({ combat: 100, objective: 250, bonus: 20 }), 220);
  assert.equal(matchExp({ combat: -5, objective: 10, bonus: -1 }), 0);
  const root = render(table([pl(1, 1, { exp: 999 })]), ctx({ myExp: { combat: 100, objective: 250, bonus: 20 } }));
  const exp = root.querySelector('div.mw-exp');
  assert.equal(exp.textContent, 'Your experience this match: +220');
  assert.match(exp.getAttribute('title'), /: 100 combat, 100 of 250 objective \(objective counts up to your combat experience\), 20 bonus\. The victory bonus/);
  assert.equal(cells(root.querySelector('tr.me'))[8], '220');
});

test('status texts and the header', () => {
  const cases = [
    [table([pl(1, 1)]), {}, 'Time left 01:02:05'],
    [table([pl(1, 1)], { flags: 2 }), {}, 'Matches do not end in this arena'],
    [table([pl(1, 1)], { state: 1, winner: 2, nextMatch: 20 }), {}, 'Moon Veil won - next match in 20 s'],
    [table([pl(1, 1)], { state: 1, nextMatch: 20 }), {}, 'A draw - next match in 20s'],
    [table([pl(1, 0), pl(2, 0, { score: 5 })], { state: 1, nextMatch: 9 }), { mode: MatchMode.FreeForAll }, 'Bo tops it - next match in 9 s'],
    [table([pl(1, 0, { score: 5 })], { state: 1, nextMatch: 9 }), { mode: MatchMode.FreeForAll }, 'You top it - next match in 9 s'],
    [table([], { state: 1, nextMatch: 9 }), { mode: MatchMode.FreeForAll }, 'Over - next match in 9s'],
    [table([pl(1, 1)], { state: 5, countdown: 15 }), { mode: MatchMode.Deathmatch }, 'Moon Veil is the last team standing - the match ends in 15 s'],
    [table([pl(1, 1)], { state: 3, countdown: 15 }), {}, 'Cinder Vow has conquered all shrines - the match ends in 15 s'],
  ];
  for (const [t, c, want] of cases) assert.equal(render(t, ctx(c)).querySelector('span.mw-status').textContent, want);
  const root = render(table([pl(1, 1)], { killLimit: 30, flags: 5 }), ctx({ pools: [1, 2, 0, 0] }));
  assert.equal(root.querySelector('span.mw-limits').textContent, 'Time limit 20 min - kill limit 30 - no bots this match (/bots on) - too few in match: no experience');
  assert.equal(root.querySelector('div.mw-shrines').textContent, 'Cinder Vow shrine: UndamagedMoon Veil shrine: Damaged (55%)Pools: Cinder Vow 2 Moon Veil 0 Neutral 1');
});

test('a free for all is one group with the player place', () => {
  const root = render(table([pl(1, 0, { score: 1 }), pl(2, 0, { score: 3 })], { shrines: [] }), ctx({ mode: MatchMode.FreeForAll }));
  assert.equal(root.querySelectorAll('div.mw-team').length, 1);
  assert.equal(root.querySelector('div.mw-ffa').textContent, 'Free for all: no teams, everyone is an enemy. You are 2nd of 2.');
});

test('timeLeftText', () => {
  assert.equal(timeLeftText(table([]), AT + 5000), '01:02:00');
  assert.equal(timeLeftText(table([], { state: 1 }), AT), 'Match over');
  assert.equal(timeLeftText(table([], { flags: 2 }), AT), undefined);
});

test('show-bots setting persists and tells subscribers, even without storage', () => {
  const heard = [];
  const off = showBotsSetting.subscribe((v) => heard.push(v));
  assert.equal(showBotsSetting.read(), false);
  showBotsSetting.save(true);
  assert.equal(local.storage.items.get('vq.mw.bots'), '1');
  local.storage.broken = true;
  showBotsSetting.save(false);
  assert.equal(showBotsSetting.read(), false);
  off();
  assert.deepEqual(heard, [true, false]);
});
