// The controller's input on a stand-in controller: held actions from keys,
// touch and the pad, the movement input under always-run, confusion, fear
// and the frozen start, stepping through the spell slots, the look limit,
// the help text, the pad line, and reading the pad each frame.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../../memoryStorage.mjs';
import { installFakeDom } from '../../fakeDom.mjs';
import { helpParts, padConnectedText } from '../../../../../../web/src/app/arena/input/input.js';
import { layoutDefaultKeys } from '../../../../../../web/src/app/input/keyBindings.js';
import { defaultPadBinds } from '../../../../../../web/src/app/input/gamepadTable.js';
import { controlsOf, startingInput } from './fakeInput.mjs';
import { partRecorders } from '../fakeParts.mjs';
import { KEY_LOOK } from '../../../../../../web/src/app/arena/input/keyLook.js';
import { setArenaLookLimit } from '../../../../../../web/src/app/input/mouseLook.js';
import { UltimateEffect } from '../../../../../../web/engine/src/game/spells/ultimatesTable.js';
import { BASE_SLOT_COUNT } from '../../../../../../web/src/app/arena/input/inputTable.js';

const FEAR = 3;

// A game client as far as the input reads it: `confused`, `feared` (a
// heading) and `frozen` switch the states.
function fakeClient(state = {}) {
  return {
    arenaPlayerId: 11,
    rules: { lookPitchDeg: 30 },
    startFrozen: () => Boolean(state.frozen),
    ultEffect: (kind) => (kind === UltimateEffect.Confused && state.confused ? { remainingMs: 1000 } : undefined),
    status: (id, kind) => (id === 11 && kind === FEAR && state.feared !== undefined ? { heading: state.feared } : undefined),
  };
}

// A stand-in controller with its input (`controls`); `autoRun` and `mouse`
// of `changes` are the input's own, the rest the controller's.
function controller({ autoRun = false, mouse, ...changes } = {}) {
  const c = Object.assign(partRecorders(['controller', 'hud', 'match', 'casting', 'sheet']), {
    o: { client: fakeClient(changes.state) },
    ...startingInput(),
    selected: 0,
    spellKeys: new Array(14).fill(0),
    admin: { open: false, panelOpen() { return this.open; } },
    toasts: [],
  }, changes);
  controlsOf(c, { padBinds: structuredClone(defaultPadBinds), autoRun, ...(mouse ? { mouse } : {}) });
  // The slot count and the spell bar as casting answers them.
  Object.assign(c.casting, { castSlotCount: () => c.slotCount ?? BASE_SLOT_COUNT, syncBar: () => c.spellKeys });
  c.hud.toast = (text) => c.toasts.push(text);
  return c;
}

beforeEach(() => {
  installMemoryStorage();
});
afterEach(() => {
  setArenaLookLimit(undefined);
});

test('the movement input: always-run, confusion, fear and the frozen start', () => {
  const cases = [
    { name: 'walking', held: ['KeyW'], expect: { forward: true, fast: false } },
    { name: 'Shift runs', held: ['KeyW', 'ShiftLeft'], expect: { forward: true, fast: true } },
    { name: 'always-run runs', held: ['KeyW'], autoRun: true, expect: { forward: true, fast: true } },
    { name: 'with always-run Shift walks', held: ['KeyW', 'ShiftRight'], autoRun: true, expect: { forward: true, fast: false } },
    { name: 'step left', held: ['KeyA', 'KeyC'], expect: { left: true, crouch: true } },
    { name: 'confused: left steps right', held: ['KeyA'], state: { confused: true }, expect: { right: true } },
    { name: 'confused: right steps left', held: ['KeyD', 'KeyS'], state: { confused: true }, expect: { left: true, back: true } },
    { name: 'feared: forward and fast only', held: ['KeyS', 'KeyA', 'KeyC'], state: { feared: 0 }, expect: { forward: true, fast: true } },
    { name: 'frozen at the start', held: ['KeyW', 'ShiftLeft'], autoRun: true, state: { frozen: true, feared: 0 }, expect: {} },
  ];
  const none = { forward: false, back: false, left: false, right: false, fast: false, crouch: false };
  for (const c of cases) {
    const ctl = controller({ state: c.state, autoRun: Boolean(c.autoRun) });
    for (const code of c.held) ctl.controls.keys.add(code);
    assert.deepEqual(ctl.controls.input(), { ...none, ...c.expect }, c.name);
  }
});

test('a fear without a finite heading to flee along leaves the keys their own movement', () => {
  const none = { forward: false, back: false, left: false, right: false, fast: false, crouch: false };
  const cases = [
    [0, { forward: true, fast: true }],
    [2048, { forward: true, fast: true }],
    [NaN, { back: true, left: true }],
    [Infinity, { back: true, left: true }],
    [null, { back: true, left: true }],
    ['1024', { back: true, left: true }],
  ];
  for (const [heading, expect] of cases) {
    const ctl = controller({ state: { feared: heading } });
    for (const code of ['KeyS', 'KeyA']) ctl.controls.keys.add(code);
    assert.deepEqual(ctl.controls.input(), { ...none, ...expect }, String(heading));
  }
});

test('held: keys, touch keys and the pad; nothing while an admin panel is open', () => {
  const ctl = controller();
  assert.equal(ctl.controls.held('jump'), false);
  ctl.touchKeys.add('Space');
  assert.equal(ctl.controls.held('jump'), true);
  ctl.touchKeys.add('TouchCast');
  assert.equal(ctl.controls.held('cast'), true);
  ctl.controls.pad = { left: true, castHeld: false };
  assert.equal(ctl.controls.held('strafeLeft'), true);
  assert.equal(ctl.controls.held('strafeRight'), false);
  ctl.controls.keys.add('ArrowUp');
  assert.equal(ctl.controls.held('forward'), true);
  ctl.admin.open = true;
  assert.equal(ctl.controls.held('forward'), false);
});

test('stepping through the slots skips empty ones and wraps', () => {
  const cases = [
    { keys: { 1: 5, 4: 9 }, from: 1, dir: 1, to: 4 },
    { keys: { 1: 5, 4: 9 }, from: 4, dir: 1, to: 1 },
    { keys: { 1: 5, 4: 9 }, from: 1, dir: -1, to: 4 },
    { keys: { 1: 5 }, from: 1, dir: 1, to: 1, note: 'the only spell stays selected' },
    { keys: {}, from: 3, dir: -1, to: 2, note: 'no spell: one step anyway' },
    { keys: {}, from: 0, dir: -1, to: 11, note: 'one step wraps' },
    { keys: { 13: 7, 2: 4 }, from: 13, dir: 1, to: 2, slotCount: 12, note: 'a slot past the count is read as the last' },
    { keys: { 13: 7, 2: 4 }, from: 2, dir: -1, to: 13, slotCount: 14 },
  ];
  for (const c of cases) {
    const spellKeys = new Array(14).fill(0);
    for (const [i, id] of Object.entries(c.keys)) spellKeys[i] = id;
    const ctl = controller({ spellKeys, selected: c.from, slotCount: c.slotCount });
    ctl.controls.stepSlot(c.dir);
    assert.equal(ctl.selected, c.to, c.note ?? JSON.stringify(c));
  }
});

test('the look limit: the arena gives 50 degrees, the steep look unlocks it', () => {
  const deg = (r) => Math.round((r * 180) / Math.PI * 1e6) / 1e6;
  const cases = [
    { limit: 50, steep: false, max: 30 },
    { limit: 50, steep: true, max: 50 },
    { limit: 80, steep: true, max: 65 },
    { limit: 0, steep: true, max: 30, note: 'no limit from the rules reads as 30' },
    { limit: 0.5, steep: true, max: 1, note: 'never below a degree' },
  ];
  for (const c of cases) {
    const ctl = controller({ mouse: { sensitivity: 1, steepLook: c.steep } });
    ctl.o.client.rules = { lookPitchDeg: c.limit };
    ctl.controls.lookBy(Math.PI);
    assert.equal(deg(ctl.pitch), c.max, c.note ?? JSON.stringify(c));
    ctl.controls.lookBy(-2 * Math.PI);
    assert.equal(deg(ctl.pitch), -c.max);
  }
  // A lowered limit takes effect on the next lookBy(0).
  const ctl = controller({ mouse: { sensitivity: 1, steepLook: true } });
  ctl.o.client.rules = { lookPitchDeg: 60 };
  ctl.controls.lookBy(1);
  ctl.o.client.rules = { lookPitchDeg: 20 };
  ctl.controls.lookBy(0);
  assert.equal(deg(ctl.pitch), 20);
});

test('a press of a slot key selects it when the slot is usable; pitch lock and look keys', () => {
  const ctl = controller({ slotCount: 12 });
  ctl.controls.press('slot3', 'Digit4', false);
  assert.equal(ctl.selected, 3);
  ctl.controls.press('slot12', 'BracketLeft', false);
  assert.equal(ctl.selected, 3, 'slot 13 needs the memory stat');
  assert.deepEqual([...ctl.controls.keys], ['Digit4', 'BracketLeft']);
  ctl.controls.pitchLock = false;
  ctl.controls.press('pitchLock', 'KeyY', false);
  assert.equal(ctl.controls.pitchLock, true);
  assert.deepEqual(ctl.toasts, ['Mouse up/down locked']);
  ctl.controls.press(undefined, 'KeyL', false);
  assert.equal(ctl.controls.keys.has('KeyL'), true, 'a code bound to nothing is held all the same');
});

test('letting go of everything ends a look glide where it stood', () => {
  const ctl = controller();
  ctl.controls.keys.add('KeyX');
  ctl.controls.press('lookUp', 'KeyS', false);
  assert.equal(ctl.controls.keyLook.busy, true);
  ctl.controls.releaseAll('blur');
  assert.deepEqual([...ctl.controls.keys], []);
  // The press was stamped on the page's clock: the frame comes a whole glide
  // after it, however long the process had run before the test.
  ctl.controls.keyLook.frame({}, globalThis.performance.now() + KEY_LOOK.glideMs, 60, 3, 0.016);
  assert.equal(ctl.controls.keyLook.busy, false);
});

test('the help text names the bound keys and the fixed ones', () => {
  const flat = (parts) => parts.map((p) => (p.key !== undefined ? `[${p.key}]` : p.text)).join('');
  const standard = flat(helpParts(layoutDefaultKeys('standard'), 12));
  assert.ok(standard.startsWith('Click the view to look. [W / ↑][A][S / ↓][D] move, [←][→] turn, [Y] mouse up/down lock, '));
  assert.ok(standard.includes('[Shift / Right Shift] run ([R] toggles), '));
  assert.ok(standard.includes('[1]-[=] spells, [E] use'));
  assert.ok(standard.endsWith('[H] hides this help. Keys and gamepad: Config -> Controls. '));
  assert.equal(standard.includes('look up/down'), false, 'no look keys bound in the standard layout');
  const classic = flat(helpParts(layoutDefaultKeys('classic'), 14));
  assert.ok(classic.includes('[S][X] look up/down, [D] look ahead, '));
  assert.ok(classic.includes('[1]-[=] spells ([[][]] with Memory), '));
  const thirteen = flat(helpParts({ ...layoutDefaultKeys('standard'), slot0: [], slot12: ['KeyO'] }, 13));
  assert.ok(thirteen.includes('[-]-[=] spells ([O] with Memory), '));
});

test('the gamepad line names the pad and its cast buttons', () => {
  const id = 'Xbox Wireless Controller (STANDARD GAMEPAD Vendor: 045e Product: 02fd)';
  assert.equal(
    padConnectedText(id, defaultPadBinds),
    'Gamepad connected (Xbox Wireless Controller): left stick moves, right stick looks, RT, LT casts. Controls in the Config menu.',
  );
  assert.equal(
    padConnectedText('(054c)', { ...defaultPadBinds, cast: [] }),
    'Gamepad connected: left stick moves, right stick looks, no button casts (Controls). Controls in the Config menu.',
  );
});

test('the pad: nothing until it is once active, gated by the controls panel, new presses act once', (t) => {
  const page = installFakeDom();
  t.after(() => {
    page.remove();
    delete globalThis.navigator;
  });
  const pad = { id: 'Pad', mapping: 'standard', connected: true, axes: [0, 0, 0.15, 0.1], buttons: [] };
  const buttons = (down = []) => Array.from({ length: 17 }, (_, i) => ({ pressed: down.includes(i), value: down.includes(i) ? 1 : 0 }));
  pad.buttons = buttons();
  globalThis.navigator = { getGamepads: () => [pad] };
  const ctl = controller();
  const toggles = [];
  ctl.casting.use = () => toggles.push('use');

  ctl.controls.pollPad(0.1);
  assert.equal(ctl.yaw, 0, 'a drifting stick inside its dead zone moves nothing');
  assert.equal(ctl.controls.padSeen, false);
  assert.equal(ctl.controls.held('forward'), false);

  pad.axes = [0, -1, 1, 0];
  pad.buttons = buttons([2]);
  ctl.controls.pollPad(0.1);
  assert.equal(ctl.controls.padSeen, true);
  assert.ok(Math.abs(ctl.yaw - 0.3) < 1e-12, 'full right turns 3 radians a second');
  assert.equal(ctl.controls.held('forward'), true);
  assert.equal(ctl.controls.held('run'), true, 'the stick at its edge runs');
  ctl.controls.pollPad(0.1);
  assert.deepEqual(toggles, ['use'], 'a button still down is not pressed again');

  const panel = page.document.createElement('div');
  panel.className = 'controls-panel';
  page.document.body.appendChild(panel);
  pad.buttons = buttons();
  ctl.controls.pollPad(0.1);
  pad.buttons = buttons([2]);
  ctl.controls.pollPad(0.1);
  assert.equal(ctl.controls.pad, undefined);
  assert.equal(ctl.controls.held('forward'), false);
  panel.remove();
  ctl.controls.pollPad(0.1);
  assert.deepEqual(toggles, ['use'], 'a press made while gated does not act afterwards');

  globalThis.navigator = { getGamepads: () => [] };
  ctl.controls.pollPad(0.1);
  assert.equal(ctl.controls.pad, undefined);
  assert.equal(ctl.controls.padPrev, undefined);
});
