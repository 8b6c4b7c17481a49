// The settings screen's categories over the real stores, with an in-memory
// local storage and a scripted audio engine.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';

let storage;
let fresh = 0;
beforeEach(() => {
  storage = installMemoryStorage();
});

// Fresh copies of the modules that keep state read once from storage.
async function categories(options = {}) {
  const n = ++fresh;
  const { settingsContext, settingsHooks } = await import(`../../../../../web/src/app/settings/settingsContext.js?f=${n}`);
  const { InterfaceSettings } = await import(`../../../../../web/src/app/settings/interfaceSettings.js?f=${n}`);
  const rows = await import('../../../../../web/src/app/settings/settingRows.js');
  const audio = scriptedAudio();
  Object.assign(settingsHooks, options.hooks ?? {});
  const ctx = { ...settingsContext(audio), ...(options.ctx ?? {}) };
  const cats = InterfaceSettings(ctx);
  const find = (id) => cats.flatMap((c) => c.rows).flatMap((r) => [r, ...(r.parts ?? [])]).find((r) => r.id === id);
  return { cats, find, audio, rows, ctx };
}

function scriptedAudio() {
  const audio = {
    settings: { master: 0.8, effects: 0.8, music: 0.7, muted: false, screams: 'all', screamLimit: 'auto', featSounds: true },
    changes: [],
    set(changes) {
      audio.changes.push(changes);
      audio.settings = { ...audio.settings, ...changes };
    },
  };
  return audio;
}

test('each category shows its eight rows in order', async () => {
  const { cats, rows } = await categories();
  assert.deepEqual(cats.map((c) => [c.id, c.label]), [['display', 'Display'], ['audio', 'Audio'], ['controls', 'Controls'], ['access', 'Access']]);
  const shown = Object.fromEntries(cats.map((c) => [c.id, rows.shownRows(c).map((r) => r.id)]));
  assert.deepEqual(shown, {
    display: ['interface', 'hud-size', 'hud-style', 'crosshair', 'fullscreen', 'match-info', 'body-detail', 'renderer'],
    audio: ['master', 'effects', 'music', 'mute', 'screams', 'scream-limit', 'feat-sounds', 'hit-sound'],
    controls: ['sensitivity', 'mouse-y', 'key-layout', 'touch', 'keys', 'guide', 'confirm-leave', 'autocast'],
    // The tips row waits for the tips' state; the team rows move up.
    access: ['skins', 'feat-popups', 'dm-banner', 'combat-feedback', 'ult-callouts', 'team-colours', 'ally-bars'],
  });
  const withTips = await categories({ hooks: { tips: { known: () => true, serverOn: () => false, on: () => true, set() {} } } });
  const access = withTips.rows.shownRows(withTips.cats[3]);
  assert.equal(access[5].id, 'tips');
  assert.equal(withTips.rows.settingText(access[5]), 'Off');
  assert.equal(withTips.rows.cycleSetting(access[5], 1), null, 'disabled while the server has tips off');
});

test('Interface goes Classic, Modern, Hybrid and round, and back the other way', async () => {
  const { find, rows } = await categories();
  const ui = find('interface');
  const seen = [];
  for (let i = 0; i < 3; i++) {
    await rows.cycleSetting(ui, +1);
    seen.push(rows.settingText(ui));
  }
  await rows.cycleSetting(ui, -1);
  seen.push(rows.settingText(ui));
  assert.deepEqual(seen, ['Modern', 'Hybrid', 'Classic', 'Hybrid']);
  assert.equal(storage.items.get('vq.ui'), 'hybrid');
});

test('a stored sensitivity of 1.1 shows x1.00 and the next click stores 1.25', async () => {
  storage.items.set('vq.mouse.sensitivity', '1.1');
  const { find, rows } = await categories();
  const row = find('sensitivity');
  assert.equal(rows.settingText(row), 'x1.00');
  await rows.cycleSetting(row, +1);
  assert.equal(storage.items.get('vq.mouse.sensitivity'), '1.25');
  const { nearestSensitivity } = await import('../../../../../web/src/app/settings/interfaceSettings.js');
  assert.equal(nearestSensitivity(1.125), 1, 'a tie takes the earlier option');
  assert.equal(nearestSensitivity(3.5), 3);
});

test('Mouse up/down: no steep values at an arena limit of 30, "keys" only locks the pitch, and its reset', async () => {
  const mouse = await import('../../../../../web/src/app/input/mouseLook.js');
  const { find, rows } = await categories();
  const row = find('mouse-y');
  assert.deepEqual(row.options.map((o) => o.id), ['normal', 'normal-steep', 'inverted', 'inverted-steep', 'keys']);
  mouse.setArenaLookLimit(30);
  try {
    assert.deepEqual(row.options.map((o) => o.id), ['normal', 'inverted', 'keys']);
    mouse.saveMouseSettings({ invertY: true, steepLook: true });
    assert.equal(rows.settingText(row), 'Inverted', 'steep does not show where the arena forbids it');
    await rows.chooseSetting(row, 'keys');
    assert.equal(row.get(), 'keys');
    assert.deepEqual(mouse.mouseSettings(), { sensitivity: 1, invertY: true, steepLook: true });
    await rows.chooseSetting(row, 'normal');
    assert.deepEqual(mouse.mouseSettings(), { sensitivity: 1, invertY: false, steepLook: true }, 'steep look kept where it cannot change');
    assert.equal(storage.items.get('vq.keys.pitchLock'), undefined);
    mouse.setArenaLookLimit(undefined);
    await rows.chooseSetting(row, 'inverted-steep');
    await rows.chooseSetting(row, 'keys');
    row.reset();
    assert.deepEqual(mouse.mouseSettings(), { sensitivity: 1, invertY: false, steepLook: false });
    assert.equal(row.get(), 'normal');
  } finally {
    mouse.setArenaLookLimit(undefined);
  }
});

test('the voice part has two values before the mark is known and four after, storing only what changed', async () => {
  let markKnown = false;
  let markShown = true;
  const marks = [];
  let hidden = false;
  const voice = {
    buttonHidden: () => hidden,
    setButtonHidden: (h) => { hidden = h; },
    markKnown: () => markKnown,
    markShown: () => markShown,
    setMarkShown: (s) => { markShown = s; marks.push(s); },
  };
  const { find, rows } = await categories({ ctx: { voice } });
  // The rows were built over the context given, so rebuild with the voice.
  const part = find('voice-button');
  assert.equal(part.label, 'Voice button');
  assert.deepEqual(part.options.map((o) => o.label), ['Shown', 'Hidden']);
  await rows.cycleSetting(part, +1);
  assert.equal(hidden, true);
  markKnown = true;
  assert.equal(part.label, 'Voice button, my mark');
  assert.deepEqual(part.options.map((o) => [o.id, o.label]), [
    ['on', 'Shown'], ['no-mark', 'My mark hidden'], ['off', 'Button hidden'], ['none', 'Both hidden'],
  ]);
  assert.equal(part.get(), 'off');
  await rows.chooseSetting(part, 'none');
  assert.deepEqual([hidden, markShown, marks], [true, false, [false]]);
  await rows.chooseSetting(part, 'no-mark');
  assert.deepEqual([hidden, markShown, marks], [false, false, [false]]);
  part.reset();
  assert.deepEqual([hidden, markShown], [false, true]);
});

test('restore on Audio puts the volumes, screams, feat sounds, hit sound and voice button back', async () => {
  storage.items.set('vq.hud.hitSound', '1');
  storage.items.set('vq.voice.hidden', '1');
  const { cats, audio, rows } = await categories();
  audio.settings = { master: 0.1, effects: 0.26, music: 1, muted: true, screams: 'off', screamLimit: 'on', featSounds: false };
  const texts = () => rows.shownRows(cats[1]).map((r) => rows.settingText(r));
  assert.deepEqual(texts().slice(0, 3), ['10%', '30%', '100%']);
  rows.resetCategory(cats[1]);
  assert.deepEqual(audio.settings, { master: 0.8, effects: 0.8, music: 0.7, muted: false, screams: 'all', screamLimit: 'auto', featSounds: true });
  assert.equal(storage.items.get('vq.hud.hitSound'), '0');
  assert.equal(storage.items.get('vq.voice.hidden'), undefined);
  assert.deepEqual(texts(), ['80%', '80%', '70%', 'Off', 'All', 'Auto', 'On', 'Off, Shown']);
});

test('match info and arena feed: two parts, and their reset removes the stored layout', async () => {
  const { find, rows } = await categories();
  const row = find('match-info');
  await rows.chooseSetting(row.parts[0], 'compact:left');
  await rows.chooseSetting(row.parts[1], 'all');
  assert.equal(rows.settingText(row), 'Compact, top left, Everything');
  assert.deepEqual([storage.items.get('vq.hud.matchInfo'), storage.items.get('vq.hud.matchInfoPos')], ['compact', 'left']);
  row.reset();
  assert.deepEqual([storage.items.get('vq.hud.matchInfo'), storage.items.get('vq.hud.matchInfoPos')], [undefined, undefined]);
  assert.equal(rows.settingText(row), 'Full, No feed');
});

test('a storage that cannot write leaves each row showing what its owner reads', async () => {
  const { find, rows } = await categories();
  storage.broken = true;
  const cases = ['hud-style', 'feat-popups', 'touch', 'crosshair-colour', 'body-detail'];
  for (const id of cases) {
    const row = find(id);
    const before = rows.settingText(row);
    await rows.cycleSetting(row, +1);
    assert.equal(rows.settingText(row), before, id);
  }
});

test('the Tips row follows the page tips account and switches it through the server', async () => {
  const { pageTipsAccount } = await import('../../../../../web/src/app/display/tipsAccount.js');
  const account = pageTipsAccount();
  const sent = [];
  let push;
  account.bind({ tipAction: (action, ids) => sent.push([action, ids]), onTips: (fn) => { push = fn; return () => {}; } });
  try {
    const { cats, find, rows } = await categories();
    const row = find('tips');
    assert.ok(!rows.shownRows(cats[3]).includes(row), 'hidden until the server answers');
    push({ rules: { enabled: true }, off: false, seen: [] });
    assert.equal(rows.shownRows(cats[3])[5], row);
    assert.equal(rows.settingText(row), 'On');
    await rows.cycleSetting(row, 1);
    assert.equal(account.off, true);
    assert.equal(rows.settingText(row), 'Off');
    assert.deepEqual(sent, [[2, []]], 'switching off is asked of the server');
    await rows.cycleSetting(row, 1);
    assert.deepEqual(sent.at(-1), [3, []]);
    // A server with tips off shows Off and refuses the switch.
    push({ rules: { enabled: false }, off: false, seen: [] });
    assert.equal(rows.settingText(row), 'Off');
    assert.equal(rows.cycleSetting(row, 1), null);
    assert.equal(sent.length, 2);
  } finally {
    account.unbindClient();
  }
});
