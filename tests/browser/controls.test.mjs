// The Controls panel in a real page, built from the front end's own modules,
// with a scripted gamepad (navigator.getGamepads from an init script) and
// the page's clock under the test's hand: keys and mouse buttons on the
// Keyboard tab, the Gamepad tab's boxes, calibration and dead zones, and a
// pad moving about the panels.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, loadStyles, EVIL } from './kitPage.mjs';

const suite = kitSuite();

const XBOX = 'Xbox Wireless Controller (STANDARD GAMEPAD Vendor: 045e Product: 02fd)';
const DUALSENSE = 'DualSense Wireless Controller (STANDARD GAMEPAD Vendor: 054c Product: 0ce6)';
const ODD = 'Generic USB Joystick (Vendor: 0079 Product: 0006)';
const A = 0;
const B = 1;
const LB = 4;
const RB = 5;
const RT = 7;
const DOWN = 13;

// The page's pads: window.__setPad({id, mapping, axes, buttons: {n: value}})
// puts one pad in, or none.
function scriptedPads() {
  window.__pads = [];
  window.__setPad = (spec) => {
    if (!spec) {
      window.__pads = [];
      return;
    }
    const down = spec.buttons ?? {};
    window.__pads = [{
      id: spec.id,
      index: 0,
      connected: true,
      mapping: spec.mapping ?? 'standard',
      axes: spec.axes ?? [0, 0, 0, 0],
      buttons: Array.from({ length: spec.count ?? 17 }, (_, i) => ({ pressed: (down[i] ?? 0) > 0.5, touched: false, value: down[i] ?? 0 })),
      timestamp: 0,
    }];
  };
  navigator.getGamepads = () => window.__pads;
}

// A kit page with the scripted pads, the stylesheets, a paused clock and
// the stored items given.
async function controlsPage(t, { storage = {}, pad } = {}) {
  const page = await suite.open(t);
  await page.addInitScript(scriptedPads);
  await page.clock.install();
  await page.reload();
  // Past the round trip that makes the pause, however slow: a pause in the
  // page's past fails.
  await page.clock.pauseAt(Date.now() + 5000);
  await page.evaluate(({ items, spec }) => {
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
    window.__setPad(spec);
  }, { items: storage, spec: pad });
  await loadStyles(page, ['tokens', 'main', 'screens/controls']);
  return page;
}

const frames = (page, ms = 50) => page.clock.runFor(ms);

async function openPanel(page, options = {}) {
  await page.evaluate(async (o) => {
    const m = await import('/__kit/src/app/controls/controlsPanel.js');
    window.__closed = 0;
    m.openControls({ ...o, onClose: () => { window.__closed += 1; } });
  }, options);
  await page.waitForSelector('.controls-panel');
}

// The pad as it is now, then a few frames.
async function setPad(page, spec) {
  await page.evaluate((s) => window.__setPad(s), spec);
  await frames(page);
}

// Presses and lets go of buttons of a pad with that id.
async function tap(page, id, ...buttons) {
  await setPad(page, { id, buttons: Object.fromEntries(buttons.map((b) => [b, 1])) });
  await setPad(page, { id });
}

const statusOf = (page) => page.evaluate(() => {
  const s = document.querySelector('.ctl-status');
  return { text: s.textContent, bad: s.classList.contains('bad') };
});
const texts = (page, selector) => page.$$eval(selector, (els) => els.map((e) => e.textContent));
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

test('the panel opens once, on the tab last shown, with a markup pad id as text', async (t) => {
  const page = await controlsPage(t, { pad: { id: EVIL } });
  await openPanel(page);
  await openPanel(page);
  assert.equal(await page.locator('.controls-panel').count(), 1, 'a second opening does nothing');
  const shape = await page.evaluate(() => {
    const panel = document.querySelector('.controls-panel');
    return {
      overlay: panel.parentElement.className,
      role: [panel.getAttribute('role'), panel.getAttribute('aria-modal'), panel.getAttribute('aria-label')],
      tabs: [...panel.querySelectorAll('.tabs .tab')].map((b) => [b.dataset.tab, b.textContent, b.classList.contains('on')]),
      focused: document.activeElement.className,
    };
  });
  assert.equal(shape.overlay, 'whats-new-overlay');
  assert.deepEqual(shape.role, ['dialog', 'true', 'Controls']);
  assert.deepEqual(shape.tabs, [['keyboard', 'Keyboard', true], ['gamepad', 'Gamepad', false], ['touch', 'Touch', false]]);
  assert.equal(shape.focused, 'link wn-close');
  await page.click('.tabs .tab[data-tab="gamepad"]');
  assert.equal(await stored(page, 'vq.controls.tab'), 'gamepad');
  assert.equal(await page.textContent('.ctl-pad-status'), `Connected: ${EVIL}`);
  assert.equal(await page.evaluate(() => window.__pwned), undefined, 'the pad id was never markup');
  await page.click('.wn-close');
  assert.equal(await page.locator('.controls-panel').count(), 0);
  assert.equal(await page.evaluate(() => window.__closed), 1);
  await openPanel(page);
  assert.deepEqual(await texts(page, '.tabs .tab.on'), ['Gamepad'], 'the last tab comes back');
});

test('a key box: a right click binds "Mouse2" with no context menu, Escape cancels then closes, Backspace clears', async (t) => {
  const page = await controlsPage(t);
  await openPanel(page);
  const box = (action, index) => `.ctl-key[data-action="${action}"][data-index="${index}"]`;
  await page.click(box('jump', 1));
  assert.deepEqual(await statusOf(page), { text: 'Press a key for "Jump / fly up", or click a mouse button on its box - Escape cancels, Backspace clears.', bad: false });
  assert.equal(await page.textContent(box('jump', 1)), 'Press a key or click...');
  assert.equal(await page.locator('.controls-panel.listening').count(), 1);
  await page.evaluate(() => {
    addEventListener('contextmenu', (e) => { window.__menu = e; }, true);
  });
  await page.click(box('jump', 1), { button: 'right' });
  assert.equal(await page.evaluate(() => window.__menu?.defaultPrevented), true, 'the context menu was kept shut');
  assert.equal(await page.textContent(box('jump', 1)), 'Right click');
  assert.equal(await page.locator('.controls-panel.listening').count(), 0, 'the press did not start listening again');
  assert.deepEqual(await statusOf(page), { text: 'Right click now does "Jump / fly up".', bad: false });
  assert.deepEqual(JSON.parse(await stored(page, 'vq.keys')), { jump: ['Space', 'Mouse2'], v: 2 });
  await page.click(box('use', 0));
  assert.equal(await page.locator('.controls-panel.listening').count(), 0, 'clicks are swallowed just after a mouse button was bound');
  await frames(page, 800);

  await page.click(box('use', 0));
  await page.keyboard.press('Escape');
  assert.deepEqual(await statusOf(page), { text: 'Cancelled.', bad: false });
  assert.equal(await page.locator('.controls-panel').count(), 1, 'the first Escape only cancels');
  assert.equal(await page.textContent(box('use', 0)), 'E');

  await page.click(box('cast', 1));
  await page.keyboard.press('Backspace');
  assert.deepEqual(await statusOf(page), { text: '"Cast the readied spell" key 2 cleared.', bad: false });
  assert.deepEqual([await page.textContent(box('cast', 0)), await page.textContent(box('cast', 1))], ['Left click', '+']);

  await page.click(box('strafeLeft', 0));
  await page.keyboard.press('KeyE');
  assert.deepEqual(await statusOf(page), { text: 'E now does "Step left" - it was on "Use (doors, lifts; rise as a ghost)", which lost it.', bad: true });
  assert.equal(await page.getAttribute('tr[data-action="use"]', 'class'), 'unbound');
  assert.match(await page.textContent('.ctl-preset-state'), /^with your changes$/);

  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.controls-panel').count(), 0, 'the second Escape closes');
});

test('switching to Classic with own changes asks "Switch" and names "Mouse turns only"', async (t) => {
  const page = await controlsPage(t, { storage: { 'vq.keys': '{"jump":["KeyJ"],"v":2}' } });
  await openPanel(page);
  await page.click('.ctl-preset[data-preset="classic"]');
  await page.waitForSelector('.mw-dialog-stage .mw-dialog-primary');
  const asked = await page.evaluate(() => ({
    words: `${document.querySelector('.mw-dialog-title').textContent} ${document.querySelector('.mw-dialog-body').textContent}`,
    plates: [...document.querySelectorAll('.mw-dialog-stage .mw-plate-label')].map((l) => l.textContent),
  }));
  assert.equal(asked.words, 'Switch to the Classic layout? Your own key changes are dropped. "Mouse turns only" goes on (its default there).');
  assert.deepEqual(asked.plates, ['Switch', 'Cancel']);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.controls-panel').count(), 1, 'the dialog took the Escape, not the panel');
  assert.deepEqual(await texts(page, '.ctl-preset.on'), ['Standard (WASD)']);

  await page.click('.ctl-preset[data-preset="classic"]');
  await page.click('.mw-dialog-stage .mw-dialog-primary');
  await page.waitForSelector('.ctl-classic-note');
  assert.deepEqual(await statusOf(page), {
    text: 'Keys set to the Classic layout (mouse up/down locked). Change any key below; Reset goes back to this layout.', bad: false,
  });
  assert.deepEqual(await texts(page, '.ctl-preset.on'), ['Classic']);
  assert.equal(await page.isChecked('.ctl-pitch-lock'), true);
  assert.equal(await page.textContent('.ctl-key[data-action="jump"][data-index="0"]'), 'A');
  await page.click('.ctl-preset[data-preset="classic"]');
  assert.deepEqual(await statusOf(page), { text: 'Already the Classic layout.', bad: false });
});

test('pad boxes: a held button is not taken, B binds, a third button replaces a box, the menu keeps its last', async (t) => {
  const page = await controlsPage(t, { pad: { id: XBOX, buttons: { [B]: 1 } }, storage: { 'vq.controls.tab': 'gamepad' } });
  await openPanel(page);
  await frames(page);
  const box = (action, index) => `.ctl-pad[data-pad-action="${action}"][data-index="${index}"]`;
  await page.click(box('torch', 0));
  assert.deepEqual(await statusOf(page), { text: 'Press a gamepad button for "Carry a light (on / off)" - Escape cancels, Backspace clears.', bad: false });
  await frames(page, 200);
  assert.equal(await page.textContent(box('torch', 0)), 'Press a button...', 'B held from before is not taken');
  await setPad(page, { id: XBOX });
  await setPad(page, { id: XBOX, buttons: { [B]: 1 } });
  assert.equal(await page.locator('.controls-panel').count(), 1, 'B bound instead of closing');
  assert.deepEqual(await statusOf(page), { text: 'B now does "Carry a light (on / off)" - it was on "Crouch / fly down (hold)", which lost it.', bad: true });
  assert.equal(await page.textContent(box('torch', 0)), 'B');
  assert.equal(await page.getAttribute('tr[data-pad-action="crouch"]', 'class'), 'unbound');
  await setPad(page, { id: XBOX });

  await page.click(box('cast', 0));
  await tap(page, XBOX, DOWN);
  assert.deepEqual([await page.textContent(box('cast', 0)), await page.textContent(box('cast', 1))], ['D-pad down', 'LT']);
  assert.deepEqual(JSON.parse(await stored(page, 'vq.pad')), { cast: [DOWN, 6], crouch: [], torch: [B], autoRun: [] });

  await page.click(box('menu', 0));
  await page.keyboard.press('Backspace');
  assert.deepEqual(await statusOf(page), { text: 'Not cleared: the menu needs a button (a pad alone could not reach the settings otherwise).', bad: true });
  assert.equal(await page.textContent(box('menu', 0)), 'Menu');

  await page.click(box('jump', 0));
  await frames(page, 8100);
  assert.deepEqual(await statusOf(page), { text: 'No button pressed - cancelled.', bad: false });
  assert.equal(await page.locator('.controls-panel.listening').count(), 0);
});

test('without a pad: "no gamepad" pictures, no calibration, and a slider at 20 is the default', async (t) => {
  const page = await controlsPage(t, { storage: { 'vq.pad.deadzones': '{"left":60,"right":"20","trigger":30}' } });
  await openPanel(page, { tab: 'gamepad' });
  await frames(page);
  assert.equal(await page.textContent('.ctl-pad-status'), 'No gamepad found. Connect one (USB or Bluetooth) and press any button on it.');
  assert.equal(await page.isDisabled('.ctl-pad-calibrate'), true);
  assert.equal(await page.isDisabled('.ctl-pad-calreset'), true);
  assert.deepEqual(await texts(page, '.ctl-dz-text'), ['no gamepad', 'no gamepad', 'no gamepad']);
  assert.deepEqual(await page.$$eval('.ctl-dz-range', (els) => els.map((e) => [e.dataset.dz, e.value])), [['left', '20'], ['right', '20'], ['trigger', '30']],
    'a stored 60 and "20" are ignored');
  assert.equal(await page.isDisabled('.ctl-dz-reset'), false);
  await page.fill('.ctl-dz-range[data-dz="left"]', '35');
  assert.deepEqual(await statusOf(page), { text: 'Left stick dead zone: 35%.', bad: false });
  await page.fill('.ctl-dz-range[data-dz="left"]', '20');
  assert.deepEqual(await statusOf(page), { text: 'Left stick dead zone: 20% (the default).', bad: false });
  assert.equal(await page.textContent('.ctl-dz-row output'), '20%');
  await page.click('.ctl-dz-reset');
  assert.deepEqual(await statusOf(page), { text: 'Dead zones back to the defaults: 20% on the sticks, 35% on the triggers.', bad: false });
  assert.equal(await stored(page, 'vq.pad.deadzones'), null);
  assert.equal(await page.isDisabled('.ctl-dz-reset'), true);
});

test('the pictures and the readout follow the pad live', async (t) => {
  const page = await controlsPage(t, { pad: { id: XBOX, axes: [0.1, 0, 1, 0.5], buttons: { 6: 0.5 } } });
  await openPanel(page, { tab: 'gamepad' });
  await frames(page);
  assert.equal(await page.textContent('.ctl-pad-layout'), 'Standard layout · 4 axes · right stick on axes 2 and 3 (standard)');
  assert.equal(await page.textContent('.ctl-pad-stick'), 'Right stick now: x 1.00, y 0.50 (right and down positive)');
  assert.deepEqual(await texts(page, '.ctl-dz-text'), [
    'x 0.10, y 0.00 -> nothing (in the dead zone)', 'x 1.00, y 0.50 -> x 0.89, y 0.45', 'LT 0.50 pressed · RT 0.00 -',
  ]);
  const drawn = await page.$$eval('.ctl-dz-canvas', (els) => els.map((c) => {
    const pixels = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let ink = 0;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] > 0) ink += 1;
    return [c.width, ink > 100];
  }));
  assert.deepEqual(drawn, [[96, true], [96, true], [96, true]]);
});

test('calibrating the right stick: right then up, the same axis twice, a short push, and no push at all', async (t) => {
  const page = await controlsPage(t, { pad: { id: ODD, mapping: '', axes: [0, 0, 0, 0, 0, 0] } });
  await openPanel(page, { tab: 'gamepad' });
  await frames(page);
  const stick = (axes) => setPad(page, { id: ODD, mapping: '', axes });
  const at = (axis, value) => [0, 0, 0, 0, 0, 0].map((v, i) => (i === axis ? value : v));
  assert.match(await page.textContent('.ctl-pad-layout'), /^Non-standard layout \(the browser does not know this pad\) · 6 axes · right stick on axes 2 and 5 \(default: /);

  await page.click('.ctl-pad-calibrate');
  assert.deepEqual(await statusOf(page), { text: 'Calibrating: push the right stick fully RIGHT and hold it.', bad: false });
  assert.equal(await page.textContent('.ctl-pad-calibrate'), 'Push the right stick RIGHT...');
  await stick(at(3, 0.95));
  await frames(page, 300);
  assert.equal(await page.textContent('.ctl-pad-calibrate'), 'Push the right stick RIGHT...', 'a push under 400 ms is not taken');
  await stick(at(3, 0));
  await stick(at(3, 0.95));
  await frames(page, 450);
  assert.deepEqual(await statusOf(page), { text: 'Right: axis 3. Let go, then push the right stick fully UP and hold it.', bad: false });
  assert.equal(await page.textContent('.ctl-pad-calibrate'), 'Now push it UP...');
  await stick(at(3, 0));
  await stick(at(4, -0.9));
  await frames(page, 450);
  assert.deepEqual(await statusOf(page), { text: 'Saved for this pad in this browser: right stick on axes 3 and 4.', bad: false });
  assert.deepEqual(JSON.parse(await stored(page, 'vq.pad.axes')), { [ODD]: { x: 3, y: 4, flipX: false, flipY: false } });
  await stick(at(4, 0));
  assert.match(await page.textContent('.ctl-pad-layout'), /right stick on axes 3 and 4 \(calibrated\)$/);
  assert.equal(await page.isDisabled('.ctl-pad-calreset'), false);

  await page.click('.ctl-pad-calibrate');
  await stick(at(3, 0.95));
  await frames(page, 450);
  await stick(at(3, 0));
  await stick(at(3, 0.95));
  await frames(page, 450);
  assert.deepEqual(await statusOf(page), { text: 'The same axis moved both times - try again, pushing straight right, then straight up.', bad: true });
  await stick(at(3, 0));

  await page.click('.ctl-pad-calibrate');
  await frames(page, 10_100);
  assert.deepEqual(await statusOf(page), { text: 'No push on the right stick - calibration cancelled.', bad: true });
  assert.equal(await page.textContent('.ctl-pad-calibrate'), 'Calibrate right stick');

  await page.click('.ctl-pad-calibrate');
  await tap(page, ODD, B);
  assert.deepEqual(await statusOf(page), { text: 'Calibration cancelled.', bad: true });
  assert.equal(await page.locator('.controls-panel').count(), 1, 'B ended the calibration, not the panel');

  await page.click('.ctl-pad-calreset');
  assert.deepEqual(await statusOf(page), { text: 'Calibration reset: the right stick is found by itself again.', bad: false });
  assert.equal(await stored(page, 'vq.pad.axes'), null);
});

test('a PlayStation pad coming while the tab shows renames the buttons', async (t) => {
  const page = await controlsPage(t, { pad: { id: XBOX } });
  await openPanel(page, { tab: 'gamepad' });
  const jump = '.ctl-pad[data-pad-action="jump"][data-index="0"]';
  assert.equal(await page.textContent(jump), 'A');
  await setPad(page, { id: DUALSENSE });
  await frames(page, 600);
  assert.equal(await page.textContent(jump), 'Cross');
  assert.equal(await page.textContent('.ctl-pad[data-pad-action="crouch"][data-index="0"]'), 'Circle');
  assert.match(await page.textContent('.ctl-pad-fixed'), /Cross presses, Circle goes back, L1 \/ R1 switch tabs, Triangle opens Quests/);
  assert.equal(await page.textContent('.ctl-pad-status'), `Connected: ${DUALSENSE}`);
});

test('the pad alone drives the panel: tabs, focus, a box, a slider, and back', async (t) => {
  const page = await controlsPage(t, { pad: { id: XBOX } });
  await openPanel(page);
  await frames(page);
  await tap(page, XBOX, RB);
  assert.deepEqual(await texts(page, '.tabs .tab.on'), ['Gamepad']);
  await tap(page, XBOX, LB);
  await tap(page, XBOX, LB);
  assert.deepEqual(await texts(page, '.tabs .tab.on'), ['Touch'], 'LB wraps round');
  await tap(page, XBOX, RB);
  await tap(page, XBOX, RB);
  const focused = () => page.evaluate(() => {
    const el = document.activeElement;
    return el.dataset.tab ?? el.dataset.padAction ?? el.dataset.dz ?? el.className;
  });
  // From Close, the d-pad goes round the panel's controls in order.
  await page.evaluate(() => document.querySelector('.wn-close').focus());
  await tap(page, XBOX, DOWN);
  assert.equal(await focused(), 'keyboard');
  await setPad(page, { id: XBOX, axes: [0, -1, 0, 0] });
  await setPad(page, { id: XBOX });
  assert.equal(await focused(), 'link wn-close', 'the stick up goes back');

  await page.focus('.ctl-dz-range[data-dz="trigger"]');
  await setPad(page, { id: XBOX, buttons: { 15: 1 } });
  await setPad(page, { id: XBOX });
  assert.equal(await page.inputValue('.ctl-dz-range[data-dz="trigger"]'), '36', 'right steps a slider up');
  assert.deepEqual(await statusOf(page), { text: 'Triggers dead zone: 36%.', bad: false });

  await page.focus('.ctl-pad[data-pad-action="view"][data-index="0"]');
  await tap(page, XBOX, A);
  assert.equal(await page.textContent('.ctl-pad[data-pad-action="view"][data-index="0"]'), 'Press a button...', 'A presses the focused box');
  assert.equal(await focused(), 'view', 'the box keeps the focus through the render');
  await tap(page, XBOX, RT);
  assert.equal(await page.textContent('.ctl-pad[data-pad-action="view"][data-index="0"]'), 'RT');
  await tap(page, XBOX, B);
  assert.equal(await page.locator('.controls-panel').count(), 0, 'B with nothing waiting closes');
});

test('a select takes left and right from the pad', async (t) => {
  const page = await controlsPage(t, { pad: { id: XBOX } });
  await openPanel(page);
  await frames(page);
  await page.focus('.ctl-look-rate');
  assert.equal(await page.inputValue('.ctl-look-rate'), '60');
  await tap(page, XBOX, 14);
  assert.equal(await page.inputValue('.ctl-look-rate'), '45');
  assert.deepEqual(await statusOf(page), { text: 'Look up / Look down: 45° a second.', bad: false });
  assert.equal(await stored(page, 'vq.keys.lookRate'), '45');
  await page.selectOption('.ctl-look-rate', '120');
  await tap(page, XBOX, 15);
  assert.equal(await page.inputValue('.ctl-look-rate'), '120', 'kept at the end');
});

test('the pad moves the focus in the quests panel and presses', async (t) => {
  const page = await controlsPage(t, { pad: { id: XBOX } });
  await page.evaluate(async () => {
    const { QuestsPanel } = await import('/__kit/src/app/quests/questsPanel.js');
    const client = { quests: null, questState: () => new Promise(() => {}), onQuests: () => () => {} };
    window.__quests = QuestsPanel(client, { onClose: () => { window.__questsClosed = true; } });
  });
  await frames(page);
  const focused = () => page.evaluate(() => document.activeElement.dataset.tab ?? document.activeElement.className);
  assert.equal(await focused(), 'q-close');
  await tap(page, XBOX, DOWN);
  assert.equal(await focused(), 'quests', 'down from the last control wraps to the first');
  await tap(page, XBOX, 15);
  await tap(page, XBOX, A);
  assert.equal(await focused(), 'ranks');
  assert.equal(await page.getAttribute('.q-tab[data-tab="ranks"]', 'aria-selected'), 'true', 'A pressed the focused tab');
  await tap(page, XBOX, RB);
  assert.equal(await page.getAttribute('.q-tab[data-tab="board"]', 'aria-selected'), 'true');
  await tap(page, XBOX, RB);
  assert.equal(await page.getAttribute('.q-tab[data-tab="quests"]', 'aria-selected'), 'true', 'RB wraps round');
  await tap(page, XBOX, B);
  assert.equal(await page.evaluate(() => window.__questsClosed), true);
  assert.equal(await page.locator('.quests-panel').count(), 0);
});

test('the spell-skin panel: the pad first focuses the selected card, moves and presses, and stops once the panel is gone', async (t) => {
  const page = await controlsPage(t, { pad: { id: XBOX } });
  await page.evaluate(async () => {
    const { spellSkinPanel } = await import('/__kit/src/app/character/spells/spellSkinPanel.js');
    const rows = [
      { id: 'ember', name: 'Ember', wire: 1, flags: 1, rank: 0, season: 0 },
      { id: 'frost', name: 'Frost', wire: 2, flags: 1, rank: 0, season: 0 },
    ];
    const client = {
      characters: new Map([[0, { name: 'Mira' }]]),
      spellSkins: async () => ({ slot: 0, flags: 0, current: 'ember', note: '', rows }),
    };
    window.__skins = spellSkinPanel({ client, slot: 0, wide: false });
    document.body.append(window.__skins.el);
    const read = navigator.getGamepads;
    window.__reads = 0;
    navigator.getGamepads = () => {
      window.__reads += 1;
      return read();
    };
  });
  await page.waitForSelector('.mw-skin-card[data-skin="ember"][aria-selected="true"]');
  const focused = () => page.evaluate(() => document.activeElement.dataset.skin ?? document.activeElement.tagName);
  await frames(page);
  assert.equal(await focused(), 'BODY');
  await tap(page, XBOX, DOWN);
  assert.equal(await focused(), 'ember', 'the first move focuses the selected card');
  await tap(page, XBOX, DOWN);
  assert.equal(await focused(), 'frost');
  await tap(page, XBOX, A);
  assert.equal(await page.getAttribute('.mw-skin-card[data-skin="frost"]', 'aria-selected'), 'true', 'A selected the focused card');
  assert.equal(await page.textContent('.mw-skin-equip'), 'Equip this skin');
  await page.evaluate(() => window.__skins.el.remove());
  await frames(page, 600);
  const reads = await page.evaluate(() => window.__reads);
  await frames(page, 600);
  assert.equal(await page.evaluate(() => window.__reads), reads, 'the pad is no longer read once the panel left the page');
});

test('broken stored items never stop the panel, and a pad that comes enables the calibration', async (t) => {
  const page = await controlsPage(t, {
    storage: {
      'vq.controls.tab': 'bogus', 'vq.keys': '{"jump":"Space","cast":[7,"KeyG","Mouse9"]}', 'vq.pad': '{"menu":"x","jump":[99,3]}',
      'vq.pad.axes': 'not json', 'vq.pad.deadzones': '[1,2]', 'vq.keys.lookRate': 'fast',
    },
  });
  await openPanel(page);
  assert.deepEqual(await texts(page, '.tabs .tab.on'), ['Keyboard'], 'an unknown stored tab reads as the keyboard');
  assert.equal(await page.textContent('.ctl-key[data-action="cast"][data-index="0"]'), 'Left click', 'an older format keeps the left click on cast');
  assert.equal(await page.textContent('.ctl-key[data-action="cast"][data-index="1"]'), 'G');
  assert.equal(await page.inputValue('.ctl-look-rate'), '60');
  await page.click('.tabs .tab[data-tab="gamepad"]');
  assert.equal(await page.textContent('.ctl-pad[data-pad-action="jump"][data-index="0"]'), 'Y / Triangle');
  assert.equal(await page.textContent('.ctl-pad[data-pad-action="scoreboard"][data-index="0"]'), 'Select / Back', 'Y stayed with the action stored');
  assert.equal(await page.textContent('.ctl-pad[data-pad-action="menu"][data-index="0"]'), 'Start / Menu');
  assert.equal(await page.isDisabled('.ctl-pad-calibrate'), true);
  await setPad(page, { id: ODD, mapping: '', axes: [0, 0, 0, 0, 0, 0] });
  await frames(page, 600);
  assert.equal(await page.isDisabled('.ctl-pad-calibrate'), false);
  assert.equal(await page.textContent('.ctl-pad-status'), `Connected: ${ODD}`);
  await setPad(page);
  await frames(page, 600);
  assert.equal(await page.isDisabled('.ctl-pad-calibrate'), true, 'and it goes again with the pad');
});
