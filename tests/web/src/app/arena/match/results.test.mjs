// The results panel, the personal best lines and the wrap-up overlay.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { bestLines, expSplitLine, renderResults, showWrapUp, stayDuration, victorySplit } from '../../../../../../web/src/app/arena/match/results.js';
import { classById } from '../../../../../../web/engine/src/game/classes/classes.js';
import { MatchMode } from '../../../../../../web/engine/src/game/matches/matchModes.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const AT = 90_000;
const pl = (id, team, over = {}) => ({ id, team, class: 0, score: 0, kills: 0, deaths: 0, raises: 0, exp: 10, damage: 0, healing: 0, ultimates: 0, flags: 0, ...over });
const result = (players, over = {}) => ({ table: { players, shrines: [] }, winner: 1, reason: 1, team: 1, flags: 0, total: 1234, combat: 400, objective: 300, bonus: 0, victory: 0, experience: 5000, nextLevel: 6000, level: 12, secondsPlayed: 600, timeLimit: 900, nextMatch: 30, at: AT, ...over });
const names = { 1: 'Ann', 2: 'Bo' };
const ctx = (over = {}) => ({ now: AT, label: (id) => (names[id] ? { name: names[id] } : undefined), me: 1, mode: MatchMode.Conquest, arenaName: 'Bog', ...over });
const draw = (r, c = ctx(), actions = {}, ...rest) => {
  const root = document.createElement('div');
  renderResults(root, r, c, actions, ...rest);
  return root;
};

test('victory counts up to the bonus; the rest are rewards', () => {
  assert.deepEqual(victorySplit({ bonus: 300, victory: 500 }), { victory: 300, rewards: 0 });
  assert.deepEqual(victorySplit({ bonus: 300, victory: 100 }), { victory: 100, rewards: 200 });
  assert.equal(expSplitLine({ combat: 5, objective: 6, bonus: 300, victory: 100, flags: 6 }),
    '5 combat, 6 objective, 200 bounties and rewards, 100 victory - capped at the per-level maximum - too few players for experience');
});

test('titles, sub-lines and places', () => {
  const players = Array.from({ length: 12 }, (_, i) => pl(i + 1, 0, { score: 20 - i }));
  names[3] = 'Cy';
  const cases = [
    [result([pl(1, 1), pl(2, 2)]), ctx(), 'CINDER VOW HAS TRIUMPHED!', 'time limit - your team won'],
    [result([pl(1, 1)], { winner: 2, reason: 4 }), ctx(), 'MOON VEIL HAS TRIUMPHED!', 'the last team standing - your team lost'],
    [result([pl(1, 1)], { winner: 0, reason: 4 }), ctx({ mode: MatchMode.Deathmatch }), 'The Match was a Draw!', 'Deathmatch - nobody left standing'],
    [result([pl(1, 1)], { reason: 99 }), ctx(), 'CINDER VOW HAS TRIUMPHED!', 'ended by an administrator - your team won'],
    [result(players, { winner: 0 }), ctx({ me: 11, mode: MatchMode.FreeForAll }), 'ANN TOPS THE FREE FOR ALL!', 'FFA - time limit - you placed 11th of 12'],
    [result(players, { winner: 0 }), ctx({ mode: MatchMode.FreeForAll }), 'YOU TOP THE FREE FOR ALL!', 'FFA - time limit - you placed 1st of 12'],
    [result([], { winner: 0 }), ctx({ mode: MatchMode.FreeForAll }), 'The Free for All is Over!', 'FFA - time limit'],
  ];
  for (const [r, c, title, sub] of cases) {
    const root = draw(r, c);
    assert.equal(root.querySelector('h2.res-title').textContent, title);
    assert.match(root.querySelector('div.res-sub').textContent, new RegExp(`${sub.replace(/^FFA/, '.+')}$`), sub);
  }
});

test('experience lines, flags and the next match', () => {
  const root = draw(result([pl(1, 1)], { flags: 5, bonus: 300, victory: 500 }));
  const exp = root.querySelector('div.res-exp').textContent;
  assert.match(exp, /Exp Gained: 1,234 \(Adjusted -- More than 1\/2 from Shrines\) \(300 for victory\)/);
  assert.match(exp, /400 combat, 300 objective, 300 victory - too few players for experience/);
  assert.doesNotMatch(exp, /bounties/);
  assert.match(exp, /Exp to level 13: 1,000/);
  assert.equal(root.querySelector('span.res-next').textContent, 'Next match in 30 s');
  assert.equal(draw(result([pl(1, 1)], { nextMatch: 0 })).querySelector('span.res-next').textContent, 'Next match starting...');
});

test('the actions run and the table marks the player; names go in as text', () => {
  names[2] = '<img src=x>';
  const ran = [];
  const root = draw(result([pl(1, 1, { score: 1 }), pl(2, 2, { score: 2, flags: 1 })]), ctx(), { tavern: () => ran.push('tavern'), stay: () => ran.push('stay') });
  const rows = root.querySelectorAll('table.res-table tbody tr');
  assert.equal(rows[0].querySelectorAll('td')[1].textContent, '<img src=x>');
  assert.equal(rows[0].querySelectorAll('td')[8].textContent, '-');
  assert.equal(rows[1].className, 'me');
  assert.equal(rows[1].querySelectorAll('td')[8].textContent, '1,234');
  assert.equal(root.querySelector('button.res-share'), null);
  root.querySelector('button.res-tavern').click();
  root.querySelector('button.res-stay').click();
  assert.deepEqual(ran, ['tavern', 'stay']);
  assert.equal(root.querySelector('button.res-stay').textContent, 'Stay for the next match');
});

test('personal bests and stay', () => {
  assert.deepEqual(bestLines([{ stat: 1, value: 12, previous: 9 }, { stat: 10, value: 95, previous: 130 }, { stat: 77, value: 1, previous: 0 }, { stat: 3, value: 12345, previous: 999 }]),
    ['Kills 12 (was 9)', 'Fastest win 1:35 (was 2:10)', 'Damage 12,345 (was 999)']);
  const root = draw(result([pl(1, 1)]), ctx(), { yourStay: () => {} }, { seconds: 3900, matches: 3, damage: 1500, experience: 800, level: 13, levelFrom: 12 }, [{ stat: 1, value: 4, previous: 2 }]);
  assert.equal(root.querySelector('div.res-best').textContent, 'New personal best! Kills 4 (was 2)');
  assert.match(root.querySelector('div.res-stay').textContent, /^Your stay \(1h 05m, 3 matches\): Damage dealt 1,500 Level 12 -> 13 Exp 800$/);
  assert.notEqual(root.querySelector('button.res-your-stay'), null);
  assert.equal(stayDuration(65), '1m 05s');
});

const wrap = { team: 2, level: 14, class: 0, arenaName: 'Bog', seconds: 754, matches: 2, wins: 1, flags: 2, experience: 9000, combat: 100, objective: 50, bonus: 10, total: 160, levelFrom: 13, nextLevel: 8000,
  score: 5, kills: 6, botKills: 2, deaths: 1, botDeaths: 0, raises: 0, damage: 1200, damageTaken: 300, healing: 0, shrineBias: 40, shrinesDestroyed: 1, pools: 2, orbs: 0,
  players: [{ name: 'Zed [bot]', team: 1, flags: 1, score: 9, kills: 9, deaths: 0, raises: 0, exp: 0, seconds: 60 }, { name: '<i>Me</i>', team: 2, flags: 4, score: 5, kills: 6, raises: 0, seconds: 754 }, { name: 'Gone', team: 2, flags: 2, score: 50 }] };

test('the wrap-up body and its order', () => {
  showWrapUp(wrap, { buttons: [{ label: 'Continue', run: () => {} }] });
  const panel = document.querySelector('div.wrapup-panel');
  assert.equal(panel.getAttribute('aria-label'), 'Wrap-up');
  assert.equal(panel.querySelector('h2').textContent, 'Arena wrap-up');
  assert.equal(panel.querySelector('p.wrapup-who').textContent, `<i>Me</i> the 14th level ${classById(0).name} of Moon Veil`);
  assert.equal(panel.querySelector('p.wrapup-where').textContent, 'Bog · time in the arena: 12m 34s · 2 matches ended while you were there (1 won)');
  assert.match(panel.textContent, /Level13 -> 14 \(1 level-up\)/);
  assert.match(panel.textContent, /Next levelYou can make 15th level!/);
  assert.match(panel.textContent, /Kills6 \(2 bots\)/);
  assert.notEqual(panel.querySelector('p.wrapup-god'), null);
  const names = panel.querySelectorAll('table.wrapup-table tbody tr').map((tr) => tr.querySelectorAll('td')[0].textContent);
  assert.deepEqual(names, ['Zedbot', '<i>Me</i> (you)', 'Goneleft']);
  assert.equal(panel.querySelector('p.wrapup-teams').textContent, 'Cinder Vow: 9 kills, 0 raises · Moon Veil: 6 kills, 0 raises');
});

test('the wrap-up ranks an order\'s players as the scoreboard does: score, more kills, fewer deaths, then the name', () => {
  const players = [
    { name: 'Ash', team: 1, score: 5, kills: 2, deaths: 3 },
    { name: 'Bram', team: 1, score: 5, kills: 2, deaths: 1 },
    { name: 'Cole', team: 1, score: 5, kills: 3, deaths: 9 },
    { name: 'Dara', team: 1, score: 6, kills: 0, deaths: 9 },
    { name: 'Abel', team: 1, score: 5, kills: 2, deaths: 3 },
  ];
  for (const given of [players, [...players].reverse()]) {
    showWrapUp({ ...wrap, players: given }, { buttons: [{ label: 'Continue', run: () => {} }] });
    const names = document.querySelectorAll('div.wrapup-panel table.wrapup-table tbody tr').map((tr) => tr.querySelectorAll('td')[0].textContent);
    assert.deepEqual(names, ['Dara', 'Cole', 'Bram', 'Abel', 'Ash']);
  }
});

test('the wrap-up: Enter runs the last button, one open at a time', () => {
  const ran = [];
  showWrapUp(wrap, { buttons: [{ label: 'A', run: () => ran.push('a') }, { label: 'B', primary: true, run: () => ran.push('b') }] });
  showWrapUp(wrap, { title: 'Second', buttons: [{ label: 'A', run: () => ran.push('a') }, { label: 'Continue', run: () => ran.push('continue') }] });
  assert.equal(document.querySelectorAll('div.wrapup-overlay').length, 1);
  const overlay = document.querySelector('div.wrapup-overlay');
  const key = new Event('keydown');
  key.key = 'Enter';
  overlay.dispatchEvent(key);
  assert.deepEqual(ran, ['continue']);
  assert.equal(document.querySelectorAll('div.wrapup-overlay').length, 0);
  showWrapUp({ ...wrap, players: [] }, { buttons: [{ label: 'A', run: () => ran.push('a') }] });
  assert.match(document.querySelector('div.wrapup-panel').textContent, /Nobody else was here\./);
  document.querySelector('div.wrapup-buttons').querySelector('button').click();
  assert.deepEqual(ran, ['continue', 'a']);
});
