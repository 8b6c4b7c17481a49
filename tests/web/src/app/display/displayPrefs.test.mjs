// The small display preferences: HUD panels, others' spell skins, private-
// message banners, the capture flags and the address, "/hud", and the
// settings controls' ids.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../memoryStorage.mjs';

const local = freshPageEachTest();
let fresh = 0;
const load = () => import(`../../../../../web/src/app/display/displayPrefs.js?fresh=${++fresh}`);
const bodyClasses = () => [...document.body.classList].sort();

test('HUD panels: an unknown stored style reads as glass; setting one stores it, puts its class on and tells the listeners', async () => {
  const p = await load();
  local.storage.items.set('vq.hudStyle', 'blue');
  assert.equal(p.hudStyle(), 'glass');
  const heard = [];
  const off = p.onHudStyleChange((s) => heard.push(s));
  p.setHudStyle('parchment');
  assert.equal(local.storage.items.get('vq.hudStyle'), 'parchment');
  assert.deepEqual(bodyClasses(), ['hud-parchment']);
  p.setHudStyle('nonsense');
  assert.deepEqual(bodyClasses(), ['hud-glass']);
  off();
  p.setHudStyle('parchment');
  assert.deepEqual(heard, ['parchment', 'glass']);
});

test("others' spell skins: only 'hide' hides, and the page's own choice outlives an unwritable storage", async () => {
  const p = await load();
  assert.equal(p.showOthersSkins(), true);
  local.storage.items.set('vq.skins.others', 'hide');
  assert.equal(p.showOthersSkins(), false);
  local.storage.broken = true;
  assert.equal(p.setShowOthersSkins(true), true);
  assert.equal(p.showOthersSkins(), true);
});

test('DM banners are on unless "0" is stored', async () => {
  const p = await load();
  const heard = [];
  p.onDmBannersChange((on) => heard.push(on));
  assert.equal(p.dmBannersOn(), true);
  p.setDmBanners(false);
  assert.equal(local.storage.items.get('vq.dm.banner'), '0');
  assert.equal(p.dmBannersOn(), false);
  assert.deepEqual(heard, [false]);
});

test('capture flags from the address: fixed words only, the body classes follow', async () => {
  const cases = [
    ['?capture=Yes', true], ['?capture', true], ['?capture=%20on%20', true], ['?capture=0', false], ['?capture=maybe', 'unchanged'],
    ['', 'unchanged'],
  ];
  for (const [search, expected] of cases) {
    local.storage.items.clear();
    local.storage.items.set('vq.capture.hidePromo', '1');
    const p = await load();
    const flags = p.captureFromAddress(search);
    if (expected === 'unchanged') {
      assert.deepEqual(flags, { hideTestBanner: false, hidePrivatePill: false, hidePromo: true, hideSoundHint: false }, search);
      assert.equal(local.storage.items.get('vq.capture.hideTestBanner'), undefined, search);
      assert.ok(document.body.classList.contains('cap-no-promo'));
    } else {
      assert.equal(p.captureModeOn(flags), expected, search);
      for (const key of ['hideTestBanner', 'hidePrivatePill', 'hidePromo', 'hideSoundHint']) {
        assert.equal(local.storage.items.get(`vq.capture.${key}`), expected ? '1' : '0', `${search} ${key}`);
      }
      assert.equal(document.body.classList.contains('cap-no-soundhint'), expected);
    }
  }
});

test('saving capture flags merges, writes all four keys and tells the listeners', async () => {
  const p = await load();
  const heard = [];
  p.onCaptureChange((f) => heard.push(f));
  p.saveCaptureFlags({ hidePrivatePill: true });
  assert.deepEqual(bodyClasses(), ['cap-no-privatepill']);
  assert.equal(local.storage.items.get('vq.capture.hideSoundHint'), '0');
  p.setCaptureMode(true);
  assert.equal(p.captureModeOn(), true);
  assert.equal(heard.length, 2);
});

test('"/hud" is the command only alone, in any case, with space around it; hiding adds the hint once', async () => {
  const p = await load();
  const table = [['/hud', true], ['  /HUD  ', true], ['/Hud\t', true], ['/hud off', false], ['/huds', false], ['hud', false], ['', false]];
  for (const [text, expected] of table) assert.equal(p.isHudCommand(text), expected, JSON.stringify(text));
  p.setHudHidden(true);
  p.setHudHidden(true);
  assert.equal(p.hudHidden(), true);
  assert.equal(document.body.querySelectorAll('.cap-hud-hint').length, 1);
  p.setHudHidden(false);
  assert.equal(p.hudHidden(), false);
  assert.equal(document.body.querySelectorAll('.cap-hud-hint').length, 0);
});

test('control ids: folded labels, accents decomposed, clashes numbered, nothing left gives "control"', async () => {
  const p = await load();
  const taken = new Set(['cfg-taken']);
  const table = [
    ['Mouse sensitivity', 'cfg-mouse-sensitivity'],
    ['Mouse sensitivity', 'cfg-mouse-sensitivity-2'],
    ['Écho', 'cfg-e-cho'],
    ['  --Death screams!! ', 'cfg-death-screams'],
    ['taken', 'cfg-taken-2'],
    ['???', 'cfg-control'],
    ['x'.repeat(60), `cfg-${'x'.repeat(48)}`],
  ];
  for (const [label, id] of table) assert.equal(p.controlIdFor(label, taken), id, label);
});
