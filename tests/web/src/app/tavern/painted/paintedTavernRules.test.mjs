import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  TavernEntering, botsToggleRect, levelSyncWords, listBox, offeredTabs, previewPlace, rowGeometry, scrollForSelected, spendButton, tabLabelSize, tabRects, tavernKey, teamRow,
} from '../../../../../../web/src/app/tavern/painted/paintedTavernRules.js';
import { SPEND_BUTTON } from '../../../../../../web/src/app/tavern/painted/paintedTavernTable.js';

const EVERY_ACTION = { spells() {}, privateMatch() {}, guild() {}, tourney() {}, calendar() {}, settings() {} };

test('all twelve tabs share the row between the Matches and Hall places, 5 apart', () => {
  const tabs = offeredTabs(EVERY_ACTION);
  assert.deepEqual(tabs.map((t) => t.label),
    ['Matches', 'Spells', 'Create', 'Guild', 'Tourney', 'Leaderboard', 'Feedback', 'Quests', 'Feats', 'Hall', 'Calendar', 'Settings']);
  const rects = tabRects([16, 56, 46, 22], [578, 56, 46, 22], tabs.length);
  assert.equal(rects.length, 12);
  assert.equal(rects[0][0], 16);
  assert.ok(Math.abs(rects[11][0] + rects[11][2] - 624) < 1e-9, 'the last tab ends where the Hall place ends');
  for (let i = 1; i < rects.length; i++) {
    assert.ok(Math.abs(rects[i][0] - (rects[i - 1][0] + rects[i - 1][2]) - 5) < 1e-9, `gap before tab ${i}`);
    assert.equal(rects[i][2], rects[0][2]);
    assert.deepEqual([rects[i][1], rects[i][3]], [56, 22]);
  }
  assert.ok(Math.abs(rects[0][2] - (608 - 55) / 12) < 1e-9);
});

test('a tab the page gives no action for is not offered; the fixed ones always are', () => {
  assert.deepEqual(offeredTabs({}).map((t) => t.id), ['matches', 'leaderboard', 'feedback', 'quests', 'feats', 'hall']);
  assert.deepEqual(offeredTabs({ guild() {}, calendar: 'not an action' }).map((t) => t.id),
    ['matches', 'guild', 'leaderboard', 'feedback', 'quests', 'feats', 'hall']);
  assert.deepEqual(tabRects([0, 0, 10, 10], [90, 0, 10, 10], 0), []);
});

test('tab labels shrink together in quarter steps while one is too wide, never below 7.5', () => {
  // The fake measurer: 5 units a character at size 10, in proportion.
  const measure = (text, size) => text.length * size / 2;
  const cases = [
    [['Feats', 'Hall'], 40, 10],
    [['Leaderboard', 'Hall'], 50, 9], // 11 chars: fits at 9.0 (49.5), not at 9.25 (50.875)
    [['Leaderboard'], 45, 8.0], // 44 at 8
    [['Leaderboard'], 10, 7.5],
  ];
  for (const [labels, width, size] of cases) assert.equal(tabLabelSize(labels, width, measure), size, `${labels} in ${width}`);
  const asked = [];
  tabLabelSize(['Leaderboard'], 10, (text, size) => { asked.push(size); return 999; });
  assert.deepEqual(asked.slice(0, 3), [10, 9.75, 9.5]);
  assert.equal(asked.at(-1), 7.75, 'the smallest size is not measured: nothing smaller is tried');
});

test('fine pointers get the dense rows, coarse ones the art\'s join controls', () => {
  const dense = rowGeometry(false, [[404, 143, 46, 22], [404, 171, 46, 22]]);
  assert.deepEqual({ headY: dense.headY, headSize: dense.headSize, rowTop: dense.rowTop, rowStep: dense.rowStep, cellSize: dense.cellSize },
    { headY: 121, headSize: 8.5, rowTop: 128, rowStep: 13, cellSize: 8.5 });
  assert.deepEqual([dense.join.width, dense.join.height, dense.join.size, dense.join.art], [36, 11, 7, false]);

  const coarse = rowGeometry(true, [[404, 143, 46, 22], [404, 171, 46, 22], [404, 199, 46, 22]]);
  assert.deepEqual({ headY: coarse.headY, cellSize: coarse.cellSize, rowTop: coarse.rowTop, rowStep: coarse.rowStep },
    { headY: 128, cellSize: 10, rowTop: 137, rowStep: 28 });
  assert.equal(coarse.join.art, true);

  const bare = rowGeometry(true, []);
  assert.deepEqual([bare.rowTop, bare.rowStep], [137, 32]);
  assert.equal(rowGeometry(true, [[400, 150, 40, 20]]).rowStep, 32, 'one join control gives no step');
  assert.equal(rowGeometry(true, [[400, 150, 40, 20]]).rowTop, 144);
});

test('the list box holds whole rows of the text area, one at least', () => {
  const area = [22, 118, 428, 108]; // bottom 226
  assert.deepEqual(listBox(area, rowGeometry(false)), { rect: [22, 128, 428, 91], rows: 7 });
  assert.deepEqual(listBox(area, rowGeometry(true, [[404, 143, 46, 22], [404, 171, 46, 22]])), { rect: [22, 137, 428, 84], rows: 3 });
  assert.equal(listBox([0, 0, 100, 5], rowGeometry(false)).rows, 1);
});

test('the bots toggle sits between the spend button and the first row, its right edge at the join buttons\'', () => {
  const overlap = (a, b) => a[0] < b[0] + b[2] && b[0] < a[0] + a[2] && a[1] < b[1] + b[3] && b[1] < a[1] + a[3];
  const area = [22, 118, 428, 108];
  const joins = [[404, 143, 46, 22], [404, 171, 46, 22]];
  const cases = [
    ['dense', rowGeometry(false, joins), 450],
    ['coarse, the art\'s joins', rowGeometry(true, joins), 450],
    ['coarse, no art joins', rowGeometry(true, []), undefined],
  ];
  for (const [label, geometry, joinRight] of cases) {
    const rect = botsToggleRect(geometry, joinRight);
    assert.deepEqual([rect[0] + rect[2], rect[2], rect[3]], [joinRight ?? 446, 74, 14], label);
    assert.equal(overlap(rect, SPEND_BUTTON), false, `${label}: clear of the spend button`);
    assert.ok(rect[1] + rect[3] <= listBox(area, geometry).rect[1], `${label}: above the first row`);
  }
});

test('from the fourth row on the row before the selected one scrolls to the top', () => {
  assert.deepEqual([-1, 0, 1, 2, 3, 7].map((i) => scrollForSelected(i, 13)), [0, 0, 0, 0, 26, 78]);
});

test('a preview goes right of the list, else left, else below or above the row, 8 inside the window', () => {
  const size = { width: 480, height: 270 };
  const row = { x: 100, y: 200, width: 400, height: 20 };
  const cases = [
    ['right', { x: 100, y: 100, width: 400, height: 300 }, { width: 1200, height: 900 }, { x: 508, y: 200 }],
    ['left', { x: 600, y: 100, width: 400, height: 300 }, { width: 1200, height: 900 }, { x: 112, y: 200 }],
    ['below', { x: 100, y: 100, width: 400, height: 300 }, { width: 800, height: 900 }, { x: 100, y: 228 }],
    ['above', { x: 100, y: 100, width: 400, height: 300 }, { width: 800, height: 480 }, { x: 100, y: 8 }],
  ];
  for (const [side, list, win, at] of cases) {
    assert.deepEqual(previewPlace(row, list, size, win), { ...at, side }, side);
  }
  // Beside the list a low row is lifted to stay 8 inside the bottom.
  assert.deepEqual(previewPlace({ x: 100, y: 850, width: 400, height: 20 }, { x: 100, y: 100, width: 400, height: 780 }, size, { width: 1200, height: 900 }),
    { x: 508, y: 622, side: 'right' });
  // Below a row at the far right: pulled back inside.
  assert.equal(previewPlace({ x: 700, y: 10, width: 90, height: 20 }, { x: 100, y: 0, width: 700, height: 40 }, size, { width: 800, height: 900 }).x, 312);
});

const ROW = { name: 'Ring', open: [true, true, false], counts: [3, 1, 0], bots: [2, 0, 0], max: 12, ffa: false };

test('the team row: plates by order, auto-balance naming the order it joins', () => {
  const t = teamRow({ ...ROW, name: 'Ring of Stones' }, 'auto', false);
  assert.deepEqual(t.plates.map((p) => [p.label, p.disabled, p.selected]),
    [['Cinder  3/6', false, false], ['Veil  1/6', false, false], ['Reed  closed', true, false]]);
  assert.deepEqual(t.plates.map((p) => p.title), ['Cinder Vow: 3 here (2 bots)', 'Moon Veil: 1 here', 'Reed Vigil has no place in this match']);
  assert.deepEqual(t.auto, {
    label: 'Auto-balance', sub: '→ Veil', title: 'Auto-balance: joins Veil, the open order with the fewest players', disabled: false, selected: true,
  });
  assert.equal(t.team, 2);
  assert.deepEqual(t.enter, { disabled: false, title: 'Enter Ring of Stones as Veil (auto-balance)' });
});

test('the team row: a chosen order, a closed choice, a free for all, no arena, entering', () => {
  const chosen = teamRow(ROW, 1, false);
  assert.equal(chosen.plates[0].selected, true);
  assert.deepEqual([chosen.auto.selected, chosen.auto.sub, chosen.auto.title], [false, '', 'Auto-balance: the open order with the fewest players']);
  assert.equal(chosen.enter.title, 'Enter Ring as Cinder');

  const closed = teamRow(ROW, 3, false);
  assert.equal(closed.auto.selected, true, 'a closed order chosen falls to auto-balance');
  assert.equal(closed.team, 2);

  const ffa = teamRow({ ...ROW, name: 'Pit', ffa: true, open: [true, true, true] }, 2, false);
  assert.ok(ffa.plates.every((p) => p.disabled && !p.selected && p.title === 'A free for all: no orders'));
  assert.deepEqual([ffa.auto.label, ffa.auto.selected, ffa.auto.sub], ['Free for all', true, '']);
  assert.deepEqual([ffa.team, ffa.enter.title], [0, 'Enter Pit']);

  const none = teamRow(undefined, 'auto', false);
  assert.ok(none.plates.every((p) => p.disabled));
  assert.deepEqual(none.enter, { disabled: true, title: 'Choose an arena' });

  const busy = teamRow(ROW, 'auto', true);
  assert.ok(busy.plates.every((p) => p.disabled) && busy.auto.disabled && busy.enter.disabled);
});

test('the spend button names picks and points and opens Research while picks wait', () => {
  assert.equal(spendButton({ picks: 0, points: 0 }), undefined);
  assert.equal(spendButton(undefined), undefined);
  assert.deepEqual(spendButton({ picks: 2, points: 1 }), {
    text: '2 spell picks and 1 stat point to spend',
    title: "2 spell picks and 1 stat point ready to spend in the Grimoire: open the Grimoire's Research",
    where: 'research',
  });
  assert.deepEqual(spendButton({ picks: 0, points: 3 }), {
    text: '3 stat points to spend', title: "3 stat points ready to spend in the Grimoire: open the Grimoire's Stats", where: 'stats',
  });
});

test('the level-sync label splits at its first colon', () => {
  assert.deepEqual(levelSyncWords('Play as: 12 (30)'), { words: 'Play as:', level: '12 (30)' });
  assert.deepEqual(levelSyncWords('Level sync'), { words: 'Level sync', level: '' });
  assert.deepEqual(levelSyncWords('a: b: c'), { words: 'a:', level: 'b: c' });
});

test('entering: a blocked row says why and enters nothing; a join shows its arena until it fails; choices wait while entering', () => {
  const state = new TavernEntering({ text: 'Welcome back', error: false });
  const spend = { picks: 1, points: 0 };
  assert.deepEqual(state.status(spend), { text: 'Welcome back', error: false, spend: undefined, button: spendButton(spend) }, 'a message hides the spend button');
  state.message = { text: '', error: true };
  assert.deepEqual(state.status(spend).spend, spendButton(spend), 'an empty line shows it');
  assert.equal(state.status(undefined).spend, undefined);
  assert.equal(state.begin(undefined), undefined, 'nothing selected, nothing entered');
  assert.equal(state.begin({ row: { id: 3, name: 'Moor', blocked: 'Your level is too low' } }), 'blocked');
  assert.equal(state.entering, false);
  assert.deepEqual([state.status().text, state.status().error], ['Your level is too low', true]);
  assert.equal(state.choose(), true, 'another row may be chosen');
  assert.equal(state.status().text, '', 'and the failure goes with the choice');
  assert.equal(state.begin({ title: 'Moor (night)', row: { id: 4, name: 'Moor' } }), 'join');
  assert.deepEqual([state.status().text, state.status().error], ['Entering Moor (night)…', false]);
  assert.equal(state.begin({ row: { id: 5, name: 'Fen' } }), undefined, 'a second Enter while entering does nothing');
  assert.equal(state.choose(), false, 'nor may a row be chosen');
  state.failed('The arena is full');
  assert.deepEqual([state.entering, state.status().text, state.status().error], [false, 'The arena is full', true]);
  assert.equal(state.begin({ row: { id: 5, name: 'Fen' } }), 'join', 'after a failure Enter tries again');
  assert.equal(state.status().text, 'Entering Fen…', 'the name when the entry has no title');
});

test('tavern keys: / to the chat field, Q to the quests, G to the guild; none from a field, held or with a modifier', () => {
  const page = { chat: true, inChat: false, questsOpen: false, guild: true };
  const cases = [
    [{ key: '/' }, page, 'chat'],
    [{ key: '/' }, { ...page, inChat: true }, undefined],
    [{ key: '/' }, { ...page, chat: false }, undefined],
    [{ key: '/', typing: true }, page, undefined],
    [{ key: '/', ctrlKey: true }, page, 'chat'],
    [{ key: 'q' }, page, 'quests'],
    [{ key: 'Q' }, page, 'quests'],
    [{ key: 'q' }, { ...page, questsOpen: true }, undefined],
    [{ key: 'q', repeat: true }, page, undefined],
    [{ key: 'q', altKey: true }, page, undefined],
    [{ key: 'q', typing: true }, page, undefined],
    [{ key: 'g' }, page, 'guild'],
    [{ key: 'g' }, { ...page, guild: false }, undefined],
    [{ key: 'g', metaKey: true }, page, undefined],
    [{ key: 'x' }, page, undefined],
  ];
  for (const [key, on, wanted] of cases) assert.equal(tavernKey(key, on), wanted, `${JSON.stringify(key)} with ${JSON.stringify(on)}`);
});
