// The arena's display hooks: the info box's dock tab beside the box, and
// the HUD hidden with "/hud" coming back when a match ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { freshPageEachTest } from '../memoryStorage.mjs';
import { SocialState } from '../../../../../web/src/app/client/socialState.js';
import { hudOver } from './fakeParts.mjs';
import { matchOver } from './match/fakeMatch.mjs';
import { initDisplayHooks } from '../../../../../web/src/app/arena/displayHooks.js';
import { hudHidden } from '../../../../../web/src/app/display/displayPrefs.js';
import { infoDocked, saveInfoDocked } from '../../../../../web/src/app/arena/hud/infoBox.js';

const local = freshPageEachTest();

const ME = 11;
const row = (id, team) => ({ id, team, class: 0, level: 7, flags: 0, kills: 0, deaths: 0, raises: 0, score: 0, exp: 0 });
const stats = (over = {}) => ({
  type: 'matchStats', state: 0, winner: 0, countdown: 0, flags: 0, timeLimit: 900, remaining: 600, killLimit: 0, nextMatch: 0, match: 3,
  godLevel: 0, shrines: [{ team: 1, bias: 100, kind: 0 }, { team: 2, bias: 100, kind: 0 }], players: [row(ME, 1)], ...over,
});
const end = { type: 'matchEnd', winner: 1, reason: 1, team: 1, flags: 0, nextMatch: 30, match: 3, secondsPlayed: 600, timeLimit: 900, total: 200 };

// The controller as far as the match and the display hooks use it.
function arena() {
  const s = new SocialState();
  s.clock = () => 100_000;
  s.arenaId = 5;
  s.arenaPlayerId = ME;
  const c = Object.assign(Object.create({}), {
    running: true, compact: false, cleanups: [], keys: new Set(), touchKeys: new Set(), lines: [],
    logLine(text) { this.lines.push(text); },
    casting: { castFreeForAll: () => false },
  });
  c.root = document.createElement('div');
  c.topBar = document.createElement('div');
  c.topBar.id = 'hud-top-text';
  c.root.append(c.topBar);
  document.body.append(c.root);
  c.o = { client: s, team: 1, listing: { id: 5, name: 'Ring', mode: 0 }, character: { name: 'Mira', level: 7 }, arena: { gridId: 7 } };
  c.hud = hudOver(c);
  c.match = matchOver(c);
  c.cleanups.push(() => c.match.dispose());
  initDisplayHooks(c);
  return c;
}
const close = (c) => c.cleanups.splice(0).reverse().forEach((f) => f());

test('the dock tab sits beside the info box, docks it, and leaves with the arena', () => {
  local.storage.items.set('vq.hud.infoDock', '1');
  const c = arena();
  const tab = c.root.querySelector('.hud-dock');
  assert.ok(tab, 'the tab is in the arena');
  assert.equal(c.topBar.classList.contains('docked'), true, 'a stored dock is followed from the start');
  assert.equal(tab.textContent, '>');
  tab.click();
  assert.equal(infoDocked(), false);
  assert.equal(c.topBar.classList.contains('docked'), false);
  assert.equal(tab.textContent, '<');
  // The Config panel's row changes it too.
  saveInfoDocked(true);
  assert.equal(c.topBar.classList.contains('docked'), true);
  close(c);
  assert.equal(c.root.querySelector('.hud-dock'), null);
  saveInfoDocked(false);
  assert.equal(c.topBar.classList.contains('docked'), true, 'no longer followed once the arena is gone');
});

test('"/hud" hides the HUD until the match ends; results shown again later leave it as it is', () => {
  const c = arena();
  const s = c.o.client;
  s.track(stats());
  assert.equal(c.hudCommand('/hud'), true);
  assert.equal(hudHidden(), true);
  s.track(stats({ state: 1, winner: 1, nextMatch: 30 }));
  s.track(end);
  assert.equal(hudHidden(), false, 'the end of the match shows the HUD');
  c.hudCommand('/hud');
  c.match.showResults(s.matchResult, false);
  assert.equal(hudHidden(), true, 'results re-shown (not a live end) keep the HUD hidden');
  close(c);
  assert.equal(hudHidden(), false);
});
