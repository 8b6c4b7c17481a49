// The touch ULT button fed from the ultimate's state: hidden without an
// ultimate, the charge as `--ult`, the ready look, and the icon before the
// word.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../../memoryStorage.mjs';
import { installFakeDom } from '../../fakeDom.mjs';
import { TouchControls } from '../../../../../../web/src/app/arena/touch/touchControls.js';
import { UltimateEvents } from '../../../../../../web/src/app/arena/ultimateEvents.js';
import { UltMeter } from '../../../../../../web/src/app/arena/combat/ultimateMeter.js';
import { UltimateState } from '../../../../../../web/engine/src/game/spells/ultimatesTable.js';

// Every hook of the controls, each a stand-in.
const hooks = () => ({ ...Object.fromEntries(TouchControls.PORTS.map((name) => [name, () => {}])), menu: () => [], sensitivity: () => 1 });

let page;
let controls;
beforeEach(() => {
  installMemoryStorage();
  page = installFakeDom();
  controls = new TouchControls(hooks());
  document.body.append(controls.root);
});
afterEach(() => {
  controls.dispose();
  page.remove();
});

const ult = () => controls.buttons['tc-ult'];

test('touch controls made without one of their hooks fail as they are made, naming it', () => {
  for (const name of TouchControls.PORTS) {
    const given = hooks();
    delete given[name];
    assert.throws(() => new TouchControls(given), new RegExp(` made without ${name}$`), name);
  }
});

test('the charge shows as a clamped, rounded percentage; no ultimate hides the button', () => {
  for (const [fraction, percent] of [[0.456, '46'], [1.7, '100'], [-2, '0'], [Number.NaN, '0']]) {
    controls.ultState(true, fraction, false);
    assert.equal(ult().hidden, false);
    assert.equal(ult().style.getPropertyValue('--ult'), percent, String(fraction));
  }
  assert.equal(ult().textContent, 'ULT');
  controls.ultState(false, 1, true);
  assert.equal(ult().hidden, true);
});

test('with an ultimate\'s number the button shows its icon before the word, rebuilt only when the look changes', () => {
  controls.ultState(true, 0.3, false, 'ULT', 4);
  const icon = ult().querySelector('.tc-ult-icon');
  assert.ok(icon, 'the icon is drawn');
  assert.equal(ult().querySelector('.tc-ult-word').textContent, 'ULT');
  assert.equal(ult().classList.contains('ready'), false);
  // The same look on the next frame keeps the elements.
  controls.ultState(true, 0.4, false, 'ULT', 4);
  assert.equal(ult().querySelector('.tc-ult-icon'), icon);
  assert.equal(ult().style.getPropertyValue('--ult'), '40');
  // Ready: the class and a fresh icon in the other look.
  controls.ultState(true, 1, true, 'ULT', 4);
  assert.equal(ult().classList.contains('ready'), true);
  assert.notEqual(ult().querySelector('.tc-ult-icon'), icon);
  // Without a number the word alone.
  controls.ultState(true, 1, true, 'ULT', 0);
  assert.equal(ult().querySelector('.tc-ult-icon'), null);
  assert.equal(ult().textContent, 'ULT');
});

test('the arena\'s ultimate meter feeds the button: charge, icon, and ready only when no team wait holds it', () => {
  const client = { ultimate: { id: 2, charge: 250, flags: 0 }, vitals: { dead: false }, now: () => 50_000 };
  const arena = new UltimateEvents({
    ...Object.fromEntries(UltimateEvents.PORTS.map((name) => [name, () => {}])), client, team: 1, arena: null, sounds: { play() {} },
    touchUltState: (...state) => controls.ultState(...state), ultMeter: new UltMeter(), ultCallout: null,
  });
  arena.updateUltMeter(0);
  assert.equal(ult().hidden, false);
  assert.equal(ult().style.getPropertyValue('--ult'), '25');
  assert.ok(ult().querySelector('.tc-ult-icon'), "the ultimate's icon");
  assert.equal(ult().classList.contains('ready'), false);
  client.ultimate = { id: 2, charge: 1000, flags: UltimateState.Ready };
  arena.updateUltMeter(0);
  assert.equal(ult().classList.contains('ready'), true);
  client.ultimate = { id: 2, charge: 1000, flags: UltimateState.Ready | UltimateState.TeamWait, teamWaitDs: 50, at: 50_000 };
  arena.updateUltMeter(0);
  assert.equal(ult().classList.contains('ready'), false, 'held by the team wait');
  client.ultimate = { id: 2, charge: 0, flags: UltimateState.Off };
  arena.updateUltMeter(0);
  assert.equal(ult().hidden, true, 'an ultimate turned off hides the button');
});
