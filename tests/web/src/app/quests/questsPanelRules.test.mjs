import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  AUTO, NONE, failure, focusLeavesQuestion, questsKey, questsPad, stepTab, titleRequest, titleValue,
} from '../../../../../web/src/app/quests/questsPanelRules.js';
import { titleRows } from '../../../../../web/src/app/character/seasonTexts.js';
import { rerollTiming } from '../../../../../web/src/app/character/questsTable.js';

test('keys: the armed reroll\'s question takes the arrows and Escape; Enter, space and Tab work its buttons', () => {
  const armed = { index: 1 };
  const table = [
    // key, armed, in the title list → act, prevented
    ['q', armed, false, 'close', true],
    ['Q', null, false, 'close', true],
    ['Escape', armed, false, 'disarm', true],
    ['ArrowDown', armed, false, 'disarm', true],
    ['ArrowLeft', armed, false, 'swap', true],
    ['Enter', armed, false, null],
    [' ', armed, false, null],
    ['Tab', armed, false, null],
    ['x', armed, false, 'disarm', false],
    ['Escape', null, false, 'close', true],
    ['ArrowRight', null, false, 'next', true],
    ['ArrowLeft', null, false, 'previous', true],
    ['ArrowLeft', null, true, null],
    ['ArrowDown', null, false, null],
  ];
  for (const [key, isArmed, inList, act, prevent] of table) {
    const what = questsKey(key, { armed: isArmed, inList });
    assert.deepEqual(what, act ? { act, prevent } : null, `${key} ${isArmed ? 'armed' : ''} ${inList ? 'in the list' : ''}`);
  }
});

test('a pad\'s moves act as the keys', () => {
  const table = [
    [{ back: true }, true, false, 'disarm'],
    [{ back: true }, false, false, 'close'],
    [{ nextTab: true }, true, false, 'next'],
    [{ prevTab: true }, false, false, 'previous'],
    [{ down: true }, false, false, 'navigate'],
    [{ down: true }, true, false, 'disarm'],
    [{ right: true }, true, false, 'swap'],
    [{ press: true }, true, true, 'click'],
    [{ press: true }, true, false, 'disarm'],
    [{}, true, false, null],
  ];
  for (const [edges, armed, onQuestion, act] of table) assert.equal(questsPad(edges, { armed, onQuestion }), act, JSON.stringify(edges));
});

test('the tabs go round both ways', () => {
  assert.deepEqual([stepTab('quests', 1), stepTab('board', 1), stepTab('quests', -1), stepTab('ranks', -1)], ['ranks', 'quests', 'board', 'quests']);
});

test('the focus leaving the question takes it away, but not to its other button nor just after a press', () => {
  const late = rerollTiming.focusGraceMs + 1;
  const base = { armed: { index: 0 }, fromQuestion: true, toQuestion: false, sincePress: late };
  assert.equal(focusLeavesQuestion(base), true);
  assert.equal(focusLeavesQuestion({ ...base, toQuestion: true }), false);
  assert.equal(focusLeavesQuestion({ ...base, sincePress: rerollTiming.focusGraceMs }), false);
  assert.equal(focusLeavesQuestion({ ...base, fromQuestion: false }), false);
  assert.equal(focusLeavesQuestion({ ...base, armed: null }), false);
});

test('a title choice sends automatic, none, or the title with its season; a title gone sends nothing', () => {
  const state = {
    flags: 1 | 2, rank: 2, ranks: 3, season: 'Frost', title: '',
    titles: [{ rank: 1, flags: 1, season: 3, mage: 0, points: 100, title: 'Novice' }, { rank: 1, flags: 1, season: 2, mage: 0, points: 0, title: 'Novice' }],
  };
  const older = titleRows(state).find((r) => r.kind === 'title' && r.season === 2);
  assert.deepEqual(titleRequest(state, AUTO), []);
  assert.deepEqual(titleRequest(state, NONE), ['']);
  assert.deepEqual(titleRequest(state, titleValue(older)), ['Novice', 2], 'the same title of another season is told apart');
  assert.equal(titleRequest(state, titleValue({ season: 3, title: 'Adept' })), null);
});

test('a refusal says why itself; any other failure says the service is unavailable', () => {
  const refused = Object.assign(new Error('Not yet.'), { name: 'Refused' });
  assert.equal(failure(refused), 'Not yet.');
  assert.match(failure(new Error('timed out')), /timed out/);
  assert.notEqual(failure(new Error('timed out')), 'timed out');
});
