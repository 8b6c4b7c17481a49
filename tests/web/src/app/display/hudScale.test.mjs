import { describe, test, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { freshPageEachTest } from '../memoryStorage.mjs';
import {
  applyHudScale, capHudScale, hudScale, hudScaleChoice, hudSizeHintShown, hudSizeWouldHelp, markHudSizeHintShown,
  onHudScale, onHudScaleChoice, saveHudScaleChoice, toHudPixels,
} from '../../../../../web/src/app/display/hudScale.js';

// The scale goes back to 1 while the page is still there.
afterEach(() => applyHudScale(false));
const local = freshPageEachTest();

describe('the cap a window puts on the chosen size', () => {
  const cases = [
    // [choice, width, height, scale]
    [3, 1920, 1080, 1.9],
    [3, 1280, 720, 1.25],
    [3, 1600, 900, 1.6],
    [1.25, 1000, 560, 1],
    [2, 2000, 1120, 2],
    [1.5, 999, 2000, 1],
    [2, 1700, 2000, 1.7],
    [3, 0, 0, 1],
    [3, NaN, 720, 1],
  ];
  for (const [choice, width, height, scale] of cases) {
    test(`${choice} in ${width} x ${height} gives ${scale}`, () => {
      assert.equal(capHudScale(choice, width, height), scale);
    });
  }
});

describe('the stored choice', () => {
  const cases = [
    // [stored, read]
    [undefined, 1],
    ['1.25', 1.25],
    ['2', 2],
    ['3', 3],
    ['1.75', 1],
    ['4', 1],
    ['big', 1],
    ['', 1],
  ];
  for (const [stored, read] of cases) {
    test(`stored ${JSON.stringify(stored)} reads ${read}`, () => {
      if (stored !== undefined) local.storage.items.set('vq.hud.scale', stored);
      assert.equal(hudScaleChoice(), read);
    });
  }

  test('saving stores the text and tells the listeners; an unknown size is kept as 1', () => {
    const heard = [];
    const off = onHudScaleChoice((v) => heard.push(v));
    saveHudScaleChoice(1.5);
    saveHudScaleChoice('1.75');
    off();
    saveHudScaleChoice(2);
    assert.deepEqual(heard, [1.5, 1]);
    assert.equal(local.storage.items.get('vq.hud.scale'), '2');
  });

  test('unreadable storage reads as 1', () => {
    local.storage.broken = true;
    assert.equal(hudScaleChoice(), 1);
  });
});

describe('the applied scale', () => {
  const body = () => local.page.document.body;

  test('choosing 3 in a 1920 x 1080 window applies 1.9; outside the arena it is 1', () => {
    local.page.resize(1920, 1080);
    saveHudScaleChoice(3);
    assert.equal(applyHudScale(true), 1.9);
    assert.equal(hudScale(), 1.9);
    assert.equal(body().style.getPropertyValue('--hud-scale'), '1.9');
    assert.ok(body().classList.contains('hud-scaled'));
    assert.equal(toHudPixels(190), 100);
    assert.equal(applyHudScale(false), 1);
    assert.equal(body().style.getPropertyValue('--hud-scale'), '');
    assert.ok(!body().classList.contains('hud-scaled'));
  });

  test('1.25 in a 1000 x 560 window applies 1 and removes --hud-scale', () => {
    local.page.resize(1920, 1080);
    applyHudScale(true, 2);
    local.page.resize(1000, 560);
    assert.equal(applyHudScale(true, 1.25), 1);
    assert.equal(body().style.getPropertyValue('--hud-scale'), '');
    assert.ok(!body().classList.contains('hud-scaled'));
  });

  const narrow = [
    // [width, height, choice, narrow]
    [1920, 1080, 1.25, false],
    [1920, 1080, 1.5, true],
    [1280, 720, 1, false],
  ];
  for (const [width, height, choice, isNarrow] of narrow) {
    test(`${width} x ${height} at ${choice} is ${isNarrow ? '' : 'not '}narrow`, () => {
      local.page.resize(width, height);
      applyHudScale(true, choice);
      assert.equal(body().classList.contains('hud-narrow'), isNarrow);
    });
  }

  test('the listeners hear only changes', () => {
    local.page.resize(1920, 1080);
    const heard = [];
    const off = onHudScale((s) => heard.push(s));
    applyHudScale(true, 1.5);
    applyHudScale(true, 1.5);
    applyHudScale(true, 3);
    applyHudScale(false);
    off();
    assert.deepEqual(heard, [1.5, 1.9, 1]);
  });
});

describe('the HUD-size hint', () => {
  const cases = [
    // [scale, width, height, helps]
    [1, 2250, 840, true],
    [1, 2249, 840, false],
    [1, 2250, 839, false],
    [1, 3840, 2160, true],
    [1.25, 3840, 2160, false],
    [1, 1920, 1080, false],
  ];
  for (const [scale, width, height, helps] of cases) {
    test(`at ${scale} in ${width} x ${height}: ${helps}`, () => {
      assert.equal(hudSizeWouldHelp(scale, width, height), helps);
    });
  }

  test('shown once it is marked', () => {
    assert.equal(hudSizeHintShown(), false);
    markHudSizeHintShown();
    assert.equal(hudSizeHintShown(), true);
    assert.equal(local.storage.items.get('vq.tip.hudsize'), '1');
  });
});
