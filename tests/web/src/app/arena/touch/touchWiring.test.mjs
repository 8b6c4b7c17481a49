// The arena's side of the touch controls: a panel that takes the input lets
// go of the touch, and the chat settings box moves to the arena's root in
// touch play and back out of it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../../memoryStorage.mjs';
import { FakeEvent } from '../../fakeDom.mjs';
import { initTouch } from '../../../../../../web/src/app/arena/touch/touchWiring.js';
import { partRecorders } from '../fakeParts.mjs';
import { setTouchSetting } from '../../../../../../web/src/app/input/touchSetting.js';
import { UltimateEffect } from '../../../../../../web/engine/src/game/spells/ultimatesTable.js';

const local = freshPageEachTest();

// The controller as far as the touch wiring reaches: its root holding the
// chat box with its settings box between the head and the lines.
function arena() {
  const root = document.createElement('div');
  const chat = document.createElement('div');
  const head = document.createElement('div');
  const settingsBox = document.createElement('div');
  const lines = document.createElement('div');
  chat.append(head, settingsBox, lines);
  root.append(chat);
  document.body.append(root);
  const c = { root, chat, lines, settingsBox, cleanups: [], touchKeys: new Set(), o: { client: {} }, folds: [], ...partRecorders(['match']) };
  c.hud = { chatSettings: () => settingsBox, toggleChatFolded: (folded) => c.folds.push(folded), openChat: () => {} };
  initTouch(c);
  return c;
}
const close = (c) => c.cleanups.splice(0).forEach((f) => f());

test('releasing the touch for a panel keeps the held codes from coming back on the next frame', () => {
  local.storage.items.set('vq.touch', 'on');
  const c = arena();
  const jump = c.touch.root.querySelector('.tc-jump');
  jump.dispatchEvent(new FakeEvent('pointerdown', { bubbles: true }));
  c.applyTouchKeys();
  assert.deepEqual([...c.touchKeys], ['Space']);
  // What a panel opening does: the held keys cleared, the touch let go.
  c.touchKeys.clear();
  c.releaseTouch();
  c.applyTouchKeys();
  assert.deepEqual([...c.touchKeys], []);
  assert.equal(jump.classList.contains('down'), false);
  close(c);
});

test('the chat settings box lives in the root during touch play and returns to its place after; touch play folds the chat', () => {
  local.storage.items.set('vq.touch', 'off');
  const c = arena();
  const box = c.settingsBox;
  assert.equal(box.parentNode, c.chat, 'without touch it stays in the chat box');
  setTouchSetting('on');
  assert.equal(box.parentNode, c.root);
  assert.equal(document.body.classList.contains('touch-play'), true);
  setTouchSetting('off');
  assert.equal(box.parentNode, c.chat);
  assert.equal(box.nextSibling, c.lines, 'back before the lines');
  assert.deepEqual(c.folds, [true, false], 'folded for touch play, open again after');
  close(c);
  setTouchSetting('on');
  assert.equal(box.parentNode, c.chat, 'no longer moved once the arena is gone');
});

test('the touch menu opens the character sheet', () => {
  local.storage.items.set('vq.touch', 'on');
  const c = arena();
  let toggled = 0;
  c.sheet = { toggleSheet: () => { toggled += 1; } };
  c.touch.root.querySelector('.tc-menu').click();
  const entry = [...c.touch.menuPanel.querySelectorAll('button')].find((b) => b.textContent === 'Character and spells');
  assert.ok(entry, 'the menu lists "Character and spells"');
  entry.click();
  assert.equal(toggled, 1);
  assert.equal(c.touch.menuPanel.hidden, true, 'the menu closes');
  close(c);
});

test('the touch menu holds its four entries, each naming what it does now', async () => {
  local.storage.items.set('vq.touch', 'on');
  local.storage.items.set('vq.hud.matchInfo', 'minimal');
  local.storage.items.set('mw.view.look', 'retail');
  const c = arena();
  const calls = [];
  c.sheet = { toggleSheet: () => calls.push('sheet') };
  c.controls = { toggleLookProjection: () => calls.push('look') };
  const open = () => {
    c.touch.root.querySelector('.tc-menu').click();
    return [...c.touch.menuPanel.querySelectorAll('button')].filter((b) => b.getAttribute('role') === 'menuitem');
  };
  const labels = () => open().map((b) => b.textContent);
  assert.deepEqual(labels(), [
    'Character and spells', 'Look projection: retail', 'Match info: Minimal (tap for Full)', 'Hide touch controls',
  ]);
  c.touch.closeMenu();
  // Match info steps on and the entry follows; the projection's label reads
  // the stored choice.
  open()[2].click();
  assert.equal(local.storage.items.get('vq.hud.matchInfo'), 'full');
  local.storage.items.set('mw.view.look', 'shift');
  const entries = open();
  assert.deepEqual(entries.slice(1, 3).map((b) => b.textContent), ['Look projection: horizon shift', 'Match info: Full (tap for Compact)']);
  entries[1].click();
  assert.deepEqual(calls, ['look']);
  // Hiding the controls stores the setting and hides them at once.
  open()[3].click();
  assert.equal(local.storage.items.get('vq.touch'), 'off');
  assert.equal(c.touch.root.hidden, true);
  assert.equal(document.body.classList.contains('touch-play'), false);
  close(c);
});

test('a look drag turns at half speed only over a living enemy under aim assist, and the other way while confused', () => {
  local.storage.items.set('vq.touch', 'on');
  const players = new Map([[2, { id: 2, team: 2 }], [3, { id: 3, team: 1 }], [4, { id: 4, team: 2, dead: true }]]);
  const cases = [
    // aim assist, the body under the crosshair, confused, free for all → yaw of a 100-pixel drag
    [true, 2, false, false, 0.1625],
    [true, 3, false, false, 0.325],
    [true, 3, false, true, 0.1625],
    [true, 4, false, false, 0.325],
    [true, undefined, false, false, 0.325],
    [false, 2, false, false, 0.325],
    [false, undefined, true, false, -0.325],
    [true, 2, true, false, -0.1625],
  ];
  for (const [aimAssist, aimTarget, confused, ffa, yaw] of cases) {
    const c = Object.assign(arena(), { yaw: 0, aimTarget, casting: { castFreeForAll: () => ffa }, controls: { lookBy: () => {} } });
    c.o = {
      team: 1,
      client: { rules: { aimAssist }, players, ultEffect: (effect) => confused && effect === UltimateEffect.Confused },
    };
    const look = c.touch.root.querySelector('.tc-look');
    const at = (type, clientX) => Object.assign(new FakeEvent(type, { bubbles: true }), { pointerId: 7, clientX, clientY: 0 });
    look.dispatchEvent(at('pointerdown', 0));
    look.dispatchEvent(at('pointermove', 100));
    look.dispatchEvent(at('pointerup', 100));
    assert.ok(Math.abs(c.yaw - yaw) < 1e-9, `${JSON.stringify([aimAssist, aimTarget, confused, ffa])}: ${c.yaw}`);
    close(c);
  }
});
