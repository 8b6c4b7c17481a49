// The settings screen over fixture art and the Config menu in a real page:
// plates, labels, clicks, right clicks and keys, the key-layout question,
// restoring a category, no art, and the menu's rows, ids and listeners.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite } from './kitPage.mjs';

const suite = kitSuite();
const SCREEN = '/__kit/src/app/settings/settingsScreen.js';
const MENU = '/__kit/src/app/settings/configMenu.js';
const AUDIO = '/__kit/src/app/audio/audioEngine.js';

// Opens the screen with a real audio engine (no sounds) on `tab`.
async function openScreen(page, tab) {
  const shown = await page.evaluate(async ({ screen, audio, tab }) => {
    const { openSettings } = await import(screen);
    const { AudioEngine } = await import(audio);
    window.audio = new AudioEngine(null, async () => ({ sounds: {} }));
    window.openSettings = openSettings;
    window.closedScreens = 0;
    return openSettings(window.audio, { tab, onClose: () => { window.closedScreens += 1; } });
  }, { screen: SCREEN, audio: AUDIO, tab });
  assert.equal(shown, true);
  await page.locator('.mw-settings [data-control="value-1"]').waitFor();
}

const labels = (page) => page.locator('.mw-setting-label').evaluateAll((all) => all.map((el) => el.textContent));
const plate = (page, slot) => page.locator(`.mw-settings [data-control="value-${slot}"]`);
const plateText = (page, slot) => plate(page, slot).locator('.mw-plate-label').textContent();

test('the Display category: labels, value plates, two-part plates and a click round the interface styles', async (t) => {
  const page = await suite.open(t);
  await openScreen(page);
  assert.equal(await page.locator('.mw-settings-heading').textContent(), 'Make the chamber yours');
  assert.deepEqual(await labels(page), [
    'Interface', 'Arena HUD size', 'Arena HUD panels', 'Crosshair', 'Fullscreen', 'Match info, arena feed', 'Character detail',
    'Renderer, graphics',
  ]);
  assert.equal(await plateText(page, 1), 'Classic');
  assert.match(await plate(page, 1).getAttribute('title'), /^Interface: Classic - Classic\. The painted screens.*\(click or Right: next, Left: back\)$/);
  // Slot 4 is two parts side by side with the crosshair sample beside them.
  assert.equal(await plate(page, 4).isHidden(), true);
  assert.deepEqual(await page.locator('[data-control^="value-4-"] .mw-plate-label').allTextContents(), ['My order', '1x']);
  assert.equal(await page.locator('.mw-setting-preview').first().isVisible(), true);
  // Slots 7 and 8 sit below the layout's last plate, 30 units apart.
  const tops = await page.evaluate(() => [6, 7, 8].map((n) => parseFloat(document.querySelector(`[data-control="value-${n}"]`).style.top)));
  assert.deepEqual(tops, [299, 329, 359]);

  const seen = [];
  for (let i = 0; i < 3; i++) {
    await plate(page, 1).click();
    seen.push(await plateText(page, 1));
  }
  assert.deepEqual(seen, ['Modern', 'Hybrid', 'Classic']);
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.ui')), 'classic');

  // A right click goes back, and no context menu reaches the page.
  await page.evaluate(() => {
    window.menus = 0;
    document.addEventListener('contextmenu', (e) => { if (!e.defaultPrevented) window.menus += 1; });
  });
  await plate(page, 1).click({ button: 'right' });
  assert.equal(await plateText(page, 1), 'Hybrid');
  await page.locator('[data-control="value-4-1"]').click({ button: 'right' });
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.crosshair.size')), '0.5');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.crosshair.colour')), null);
  assert.equal(await page.evaluate(() => window.menus), 0);
});

test('keys 1 to 4 pick a category, Left and Right move a focused plate, Escape closes and gives the focus back', async (t) => {
  const page = await suite.open(t);
  await page.evaluate(() => {
    const b = document.createElement('button');
    b.id = 'opener';
    b.textContent = 'open';
    document.body.append(b);
    b.focus();
  });
  await openScreen(page);
  await page.keyboard.press('3');
  assert.deepEqual(await labels(page), [
    'Mouse sensitivity', 'Mouse up/down', 'Key layout', 'Touch controls', 'Keys and gamepad', 'How to play',
    'Confirm leaving an arena', 'Hold to keep casting',
  ]);
  assert.equal(await page.locator('[data-control="tab-controls"]').getAttribute('aria-pressed'), 'true');
  await page.evaluate(() => localStorage.setItem('vq.mouse.sensitivity', '1.1'));
  await page.keyboard.press('2');
  await page.keyboard.press('3');
  assert.equal(await plateText(page, 1), 'x1.00');
  await plate(page, 1).focus();
  await page.keyboard.press('ArrowRight');
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.mouse.sensitivity')), '1.25');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowLeft');
  assert.equal(await plateText(page, 1), 'x0.80');

  await page.keyboard.press('Escape');
  await page.locator('.mw-settings').waitFor({ state: 'detached' });
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'opener');
  assert.equal(await page.evaluate(() => window.closedScreens), 1);
  // Closed, a second call opens a new screen; open, it only answers true.
  assert.equal(await page.evaluate(() => window.openSettings(window.audio)), true);
  assert.equal(await page.evaluate(() => window.openSettings(window.audio)), true);
  assert.equal(await page.locator('.mw-settings').count(), 1);
});

test('choosing Classic with own key changes asks first; no keeps Standard, and the keys wait while the question is open', async (t) => {
  const page = await suite.open(t);
  await page.evaluate(() => localStorage.setItem('vq.keys', JSON.stringify({ v: 2, cast: ['KeyF'] })));
  await openScreen(page, 'controls');
  const classic = page.locator('[data-control="value-3-choice-classic"]');
  const standard = page.locator('[data-control="value-3-choice-standard"]');
  assert.equal(await standard.getAttribute('aria-label'), 'Key layout: Standard (WASD), in use');
  assert.match(await classic.getAttribute('title'), /^Key layout: Classic - The old arena layout.* \(click to switch\)$/);
  await classic.click();
  const dialog = page.locator('.mw-dialog-stage');
  await dialog.waitFor();
  // The screen's own keys do nothing while the question is open.
  await page.keyboard.press('1');
  assert.equal(await page.locator('[data-control="tab-controls"]').getAttribute('aria-pressed'), 'true');
  await dialog.locator('[data-control="cancel"]').click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await standard.getAttribute('aria-pressed'), 'true');
  assert.equal(await classic.getAttribute('aria-pressed'), 'false');
  assert.equal(await page.evaluate(async () => (await import('/__kit/src/app/input/keyBindings.js')).keyLayout()), 'standard');
});

test('restore on Audio puts every audio row back, the voice button included', async (t) => {
  const page = await suite.open(t);
  await page.evaluate(() => {
    localStorage.setItem('vq.audio', JSON.stringify({ master: 0.2, effects: 0.33, music: 0.04, muted: true, screams: 'off', screamLimit: 'on', featSounds: false }));
    localStorage.setItem('vq.hud.hitSound', '1');
    localStorage.setItem('vq.voice.hidden', '1');
  });
  await openScreen(page, 'audio');
  assert.deepEqual(await page.locator('.mw-settings .mw-plate-label').evaluateAll((all) => all.filter((el) => !el.closest('[hidden]') && el.closest('[data-control^="value-"]')).map((el) => el.textContent)),
    ['20%', '30%', '0%', 'On', 'Off', 'On', 'Off', 'On', 'Hidden']);
  await page.locator('[data-control="restore"]').click();
  assert.deepEqual(await page.evaluate(() => ({
    audio: JSON.parse(localStorage.getItem('vq.audio')),
    hit: localStorage.getItem('vq.hud.hitSound'),
    voice: localStorage.getItem('vq.voice.hidden'),
  })), {
    audio: { master: 0.8, effects: 0.8, music: 0.7, muted: false, screams: 'all', screamLimit: 'auto', featSounds: true },
    hit: '0',
    voice: null,
  });
  assert.equal(await plateText(page, 1), '80%');
});

test('without its art the screen is not made, and a later call may try again', async (t) => {
  const page = await suite.open(t, { hide: ['/mw-art/settings/'] });
  const first = await page.evaluate(async ({ screen, audio }) => {
    const { openSettings } = await import(screen);
    const { AudioEngine } = await import(audio);
    window.audio = new AudioEngine(null, async () => ({ sounds: {} }));
    window.openSettings = openSettings;
    return [await openSettings(window.audio), await openSettings(window.audio)];
  }, { screen: SCREEN, audio: AUDIO });
  assert.deepEqual(first, [false, false]);
  assert.equal(await page.locator('.mw-settings').count(), 0);
});

// ---- The Config menu ----

async function openMenu(page, extra = false) {
  await page.evaluate(async ({ menu, audio, extra }) => {
    const { configMenu } = await import(menu);
    const { AudioEngine } = await import(audio);
    window.audio = new AudioEngine(null, async () => ({ sounds: {} }));
    const rows = extra ? [Object.assign(document.createElement('label'), { className: 'audio-row extra-row', textContent: 'Extra' })] : [];
    window.menu = configMenu(window.audio, 'button.link', rows);
    document.body.append(window.menu);
  }, { menu: MENU, audio: AUDIO, extra });
}

test('the Config menu opens and hides, Escape inside hides it, and its rows come in order with their ids', async (t) => {
  const page = await suite.open(t);
  await openMenu(page, true);
  const button = page.locator('span.audio-menu > button');
  const panel = page.locator('.audio-panel');
  assert.equal(await button.textContent(), 'Config');
  assert.equal(await panel.isHidden(), true);
  await button.click();
  assert.equal(await panel.isVisible(), true);
  assert.equal(await button.getAttribute('aria-expanded'), 'true');
  await page.mouse.click(5, 900);
  assert.equal(await panel.isHidden(), true);
  await button.click();
  await page.locator('select.death-screams').focus();
  await page.keyboard.press('Escape');
  assert.equal(await panel.isHidden(), true);

  const rows = await page.locator('.audio-panel > .audio-row').evaluateAll((all) => all.map((el) => el.querySelector('span')?.textContent ?? el.textContent));
  assert.deepEqual(rows, [
    'Interface', 'Master', 'Effects', 'Music', 'Mute all M', 'Death screams', 'Scream limit', 'Feat sounds', 'Feat pop-ups', 'DM banners',
    'Show cast-blocked messages', 'Tips', 'Extra',
    'Mouse', 'Invert mouse Y', 'Mouse turns only (keys aim up/down)', 'Key look step', 'Key look speed',
    'Steep look (experimental): look up and down up to 65°', 'Hold to keep casting',
    "Show other players' spell skins", ' Confirm before closing the tab while playing', 'Screen', 'HUD size', 'HUD panels', 'Crosshair',
    'Character detail', 'Spell effect art', 'HD arena art', 'Touch controls', 'Key layout', 'Recording / capture', 'Capture mode',
    'Show the test-character banner (Arch Magus / God testing)', 'Show private-match timer pill', 'Hide cross-promotion',
    'Hide sound prompt toast', 'Help',
  ]);
  assert.equal(await page.locator('input.mouse-sensitivity').getAttribute('id'), 'cfg-mouse-sensitivity');
  // The art rows store their settings and follow them.
  await button.click();
  await page.locator('input.spell-art').uncheck();
  assert.equal(await page.evaluate(() => localStorage.getItem('vq.art.spells')), '0');
  await page.evaluate(async () => (await import('/__kit/src/app/display/displayPrefs.js')).hdArt.set(false));
  assert.equal(await page.locator('input.hd-art').isChecked(), false);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('select.capture-setting').first().getAttribute('id'), 'cfg-capture-mode');
  // The mute cue follows the engine.
  assert.equal(await page.locator('.muted-cue').isHidden(), true);
  await page.evaluate(() => window.audio.set({ muted: true }));
  assert.equal(await page.locator('.muted-cue').isVisible(), true);
});

test('steep look follows the arena limit, and the menu lets go of its stores once it leaves the page', async (t) => {
  const page = await suite.open(t);
  await openMenu(page);
  await page.locator('span.audio-menu > button').click();
  const steep = page.locator('input.steep-look');
  assert.equal(await steep.isDisabled(), false);
  assert.equal(await page.locator('.steep-look-row span').textContent(), 'Steep look (experimental): look up and down up to 65°');
  await page.evaluate(async () => (await import('/__kit/src/app/input/mouseLook.js')).setArenaLookLimit(30));
  assert.equal(await steep.isDisabled(), true);
  assert.equal(await page.locator('.steep-look-row').getAttribute('class'), 'audio-row steep-look-row disabled');
  assert.match(await page.locator('.steep-look-row').getAttribute('title'), /^This arena's look limit is the original's 30°/);

  await page.evaluate(async () => {
    window.menu.remove();
    // The page watcher hears of the removal in a microtask.
    await new Promise((resolve) => queueMicrotask(resolve));
    const m = await import('/__kit/src/app/input/mouseLook.js');
    m.setArenaLookLimit(50);
    m.saveMouseSettings({ sensitivity: 2 });
  });
  // Removed, the menu no longer follows the stores.
  assert.equal(await page.evaluate(() => window.menu.querySelector('input.steep-look').disabled), true);
  assert.equal(await page.evaluate(() => window.menu.querySelector('input.mouse-sensitivity').value), '1');
});

test('a third private message while two banners show removes the oldest at once, and names stay text', async (t) => {
  const page = await suite.open(t);
  const shown = await page.evaluate(async () => {
    const { DmBanners } = await import('/__kit/src/app/banners/dmBanners.js');
    const banners = new DmBanners();
    banners.show('Ann', 'first');
    banners.show('Bob', 'second');
    banners.show('<img src=x onerror="window.__pwned=1">', 'third');
    return [...document.querySelectorAll('.dm-banner-from')].map((el) => el.textContent);
  });
  assert.deepEqual(shown, ['DM from Bob', 'DM from <img src=x onerror="window.__pwned=1">']);
  assert.equal(await page.evaluate(() => document.querySelectorAll('.dm-banner img').length), 0);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
});

test('the capture mode row turns all four capture switches on or off at once and reads on only while all four are', async (t) => {
  const page = await suite.open(t);
  await openMenu(page);
  await page.locator('span.audio-menu > button').click();
  const values = () => page.locator('select.capture-setting').evaluateAll((all) => all.map((s) => `${s.id}=${s.value}`));
  const stored = () => page.evaluate(() => ['hideTestBanner', 'hidePrivatePill', 'hidePromo', 'hideSoundHint'].map((k) => localStorage.getItem(`vq.capture.${k}`)));
  await page.selectOption('#cfg-capture-mode', 'on');
  assert.deepEqual(await stored(), ['1', '1', '1', '1']);
  assert.deepEqual(await values(), ['cfg-capture-mode=on', 'cfg-god-banner=off', 'cfg-private-pill=off', 'cfg-hide-promo=on', 'cfg-hide-sound-hint=on']);
  assert.equal(await page.evaluate(() => document.body.classList.contains('cap-no-soundhint')), true);
  await page.selectOption('#cfg-hide-promo', 'off');
  assert.deepEqual(await values(), ['cfg-capture-mode=off', 'cfg-god-banner=off', 'cfg-private-pill=off', 'cfg-hide-promo=off', 'cfg-hide-sound-hint=on']);
  await page.selectOption('#cfg-capture-mode', 'off');
  assert.deepEqual(await stored(), ['0', '0', '0', '0']);
});
