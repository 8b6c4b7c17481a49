// The info box's docking, its dock button and the HUD option rows of the
// arena's Config panel.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../../memoryStorage.mjs';
import { FakeEvent } from '../../fakeDom.mjs';

const local = freshPageEachTest();

const I = () => import('../../../../../../web/src/app/arena/hud/infoBox.js');
const feedback = async () => (await import('../../../../../../web/src/app/display/arenaHudSettings.js')).feedbackSettings;
const callouts = async () => (await import('../../../../../../web/src/app/display/arenaHudSettings.js')).ultCalloutSetting;

function change(select, value) {
  select.value = value;
  select.dispatchEvent(new FakeEvent('change'));
}

test('only a stored "1" docks the info box; saving stores "1" or "0" and tells the listeners', async () => {
  const { infoDocked, onInfoDocked, saveInfoDocked } = await I();
  for (const [stored, docked] of [[undefined, false], ['1', true], ['0', false], ['yes', false], ['true', false]]) {
    if (stored === undefined) local.storage.items.delete('vq.hud.infoDock');
    else local.storage.items.set('vq.hud.infoDock', stored);
    assert.equal(infoDocked(), docked, String(stored));
  }
  const heard = [];
  const off = onInfoDocked((d) => heard.push(d));
  saveInfoDocked(true);
  assert.equal(local.storage.items.get('vq.hud.infoDock'), '1');
  saveInfoDocked(false);
  assert.equal(local.storage.items.get('vq.hud.infoDock'), '0');
  off();
  saveInfoDocked(true);
  assert.deepEqual(heard, [true, false]);
  // With touch controls on and no choice stored it starts docked: the top
  // buttons need the top edge; a stored choice still holds.
  local.storage.items.set('vq.touch', 'on');
  local.storage.items.delete('vq.hud.infoDock');
  assert.equal(infoDocked(), true);
  local.storage.items.set('vq.hud.infoDock', '0');
  assert.equal(infoDocked(), false);
});

test('the dock button reads the state, flips and saves it on a click, and keeps its presses from the arena', async () => {
  const { dockButton, infoDocked, onInfoDocked } = await I();
  const arena = document.createElement('div');
  const pressed = [];
  arena.addEventListener('mousedown', () => pressed.push('mousedown'));
  arena.addEventListener('click', () => pressed.push('click'));
  const dock = dockButton();
  arena.append(dock.el);
  const off = onInfoDocked(dock.set);
  assert.equal(dock.el.getAttribute('aria-controls'), 'hud-top-text');
  const shown = { text: '<', label: 'Dock the info box to the left edge', expanded: 'true' };
  const docked = { text: '>', label: 'Show the info box (arena, position, time left, frame rate)', expanded: 'false' };
  const look = () => ({ text: dock.el.textContent, label: dock.el.getAttribute('aria-label'), expanded: dock.el.getAttribute('aria-expanded') });
  assert.deepEqual(look(), shown);
  assert.equal(dock.el.title, shown.label);
  dock.el.dispatchEvent(new FakeEvent('mousedown', { bubbles: true }));
  dock.el.click();
  assert.equal(infoDocked(), true);
  assert.equal(local.storage.items.get('vq.hud.infoDock'), '1');
  assert.deepEqual(look(), docked);
  dock.el.click();
  assert.equal(infoDocked(), false);
  assert.deepEqual(look(), shown);
  assert.deepEqual(pressed, []);
  off();
});

test('the nine rows in order, each select labelled by its row, with its description as the title', async () => {
  const { hudOptionRows } = await I();
  const group = hudOptionRows();
  const rows = group.el.querySelectorAll('.hud-opt-row');
  const expected = [
    ['Damage flash', ['On', 'Off'], "A red tint at the screen's edges when someone hurts you"],
    ['Event banners', ['On', 'Off'], 'A short line under these buttons when a shrine falls or is restored, or an orb is captured'],
    ['Hit marker', ['On', 'Off'], 'The crosshair flashes when your spell hits (ember for a kill)'],
    ['Kill banners', ['On', 'Off'], '"You slew Bob" (and Double kill, Triple kill...) at the top when you kill; "Slain by Bob" when you die'],
    ['Hit sound', ['On', 'Off'], 'A short, quiet tick when your spell hits (off by default)'],
    ['Hit text', ['On', 'Off'], '"You hit Bob" / "Bob hit you" / "You healed Bob" briefly under the crosshair (off by default)'],
    ['Hit text size', ['Small', 'Medium', 'Large'], 'How big the hit text under the crosshair is'],
    ['Ultimate call-outs', ['All', 'My team only', 'Only mine'], "Who you see an ultimate's call-out and feed line for: All (your team's, and an enemy's threat in sight), My team only, or Only mine. The ground marks and glows always show."],
    ['Info box', ['Shown', 'Docked at the left edge'], 'The box at the top left (arena, position, time left, frame rate): shown, or docked as a tab at the left edge'],
  ];
  assert.equal(rows.length, expected.length);
  rows.forEach((row, i) => {
    const [label, options, title] = expected[i];
    const select = row.querySelector('select');
    assert.equal(row.querySelector('.hud-opt-label').textContent, label);
    assert.equal(select.getAttribute('aria-label'), label);
    assert.deepEqual(select.querySelectorAll('option').map((o) => o.textContent), options, label);
    assert.equal(row.getAttribute('title'), title);
  });
  // The defaults: the flash, banners, marker and kill banners on; the
  // sound and text off; medium text; every call-out; the box shown.
  assert.deepEqual(rows.map((r) => r.querySelector('select').value), ['on', 'on', 'on', 'on', 'off', 'off', 'medium', 'all', 'shown']);
  group.dispose();
});

test('a row writes its setting, follows a change made elsewhere, and stops following once disposed', async () => {
  const { hudOptionRows, saveInfoDocked } = await I();
  const fb = await feedback();
  const ult = await callouts();
  const group = hudOptionRows();
  const select = (label) => group.el.querySelectorAll('select').find((s) => s.getAttribute('aria-label') === label);

  change(select('Hit sound'), 'on');
  assert.equal(local.storage.items.get('vq.hud.hitSound'), '1');
  change(select('Damage flash'), 'off');
  assert.equal(local.storage.items.get('vq.hud.damageFlash'), '0');
  assert.equal(fb.read().damageFlash, false);
  change(select('Hit text size'), 'large');
  assert.equal(local.storage.items.get('vq.hud.hitTextSize'), 'large');
  change(select('Ultimate call-outs'), 'team');
  assert.equal(local.storage.items.get('vq.hud.ultCallouts'), 'team');
  change(select('Info box'), 'docked');
  assert.equal(local.storage.items.get('vq.hud.infoDock'), '1');

  // Changes made by another screen reach the rows.
  fb.set('killBanners', false);
  fb.set('hitTextSize', 'small');
  ult.save('mine');
  saveInfoDocked(false);
  assert.equal(select('Kill banners').value, 'off');
  assert.equal(select('Hit text size').value, 'small');
  assert.equal(select('Ultimate call-outs').value, 'mine');
  assert.equal(select('Info box').value, 'shown');

  group.dispose();
  fb.set('killBanners', true);
  ult.save('all');
  saveInfoDocked(true);
  assert.equal(select('Kill banners').value, 'off');
  assert.equal(select('Ultimate call-outs').value, 'mine');
  assert.equal(select('Info box').value, 'shown');
});

test('an unknown call-out value saves as "all" and the listeners hear what was kept', async () => {
  const ult = await callouts();
  const heard = [];
  const off = ult.subscribe((v) => heard.push(v));
  ult.save('team');
  ult.save('everyone');
  off();
  ult.save('mine');
  assert.deepEqual(heard, ['team', 'all']);
  assert.equal(local.storage.items.get('vq.hud.ultCallouts'), 'mine');
});

test('the match rows: status on or off, the layout with its key, the place; each writes its key and follows the others', async () => {
  const { matchOptionRows } = await I();
  const { cycleMatchInfo, matchStatusOn } = await import('../../../../../../web/src/app/display/arenaHudSettings.js');
  const group = matchOptionRows('I');
  const rows = group.el.querySelectorAll('.hud-opt-row');
  assert.deepEqual(rows.map((r) => [r.querySelector('.hud-opt-label').textContent, r.querySelector('select').querySelectorAll('option').map((o) => o.textContent)]), [
    ['Match status', ['On', 'Off']],
    ['Match infoI', ['Full', 'Compact', 'Minimal']],
    ['Match info position', ['Top centre', 'Top left']],
  ]);
  assert.equal(rows[1].querySelector('kbd').textContent, 'I');
  assert.equal(rows[0].getAttribute('title'), "The match's state, time left and score at the top of the screen");
  assert.equal(rows[2].getAttribute('title'), 'Where the match status, the objective bar and the clock sit');
  const select = (label) => group.el.querySelectorAll('select').find((s) => s.getAttribute('aria-label') === label);
  assert.deepEqual(['Match status', 'Match info', 'Match info position'].map((l) => select(l).value), ['1', 'full', 'top']);
  change(select('Match status'), '0');
  assert.equal(local.storage.items.get('vq.hud.matchStatus'), '0');
  assert.equal(matchStatusOn(), false);
  change(select('Match info position'), 'left');
  assert.equal(local.storage.items.get('vq.hud.matchInfoPos'), 'left');
  change(select('Match info'), 'compact');
  assert.equal(local.storage.items.get('vq.hud.matchInfo'), 'compact');
  // The cycling key moves the row along.
  cycleMatchInfo();
  assert.equal(select('Match info').value, 'minimal');
  group.dispose();
  cycleMatchInfo();
  assert.equal(select('Match info').value, 'minimal', 'a disposed row follows nothing');
});
