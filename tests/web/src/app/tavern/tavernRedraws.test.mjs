// The plain tavern's redraws that do not come from the player's hand (the
// one-second timer and the server's news) wait while a button is held on
// the page, so the card pressed is still the one released.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { handTimers } from '../handTimers.mjs';
import { tavernPage } from '../../../../../web/src/app/tavern/tavernPage.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

// A stand-in client: every `on…` keeps its listener so the test can call it;
// the arena state news comes through `conn.on`.
function standIn() {
  const heard = {};
  const on = (kind) => (fn) => {
    (heard[kind] ??= new Set()).add(fn);
    return () => heard[kind].delete(fn);
  };
  const client = {
    heard,
    username: 'alice', online: [], tavernChat: [], arenaSummaries: new Map(), summaryIds: [], voiceOn: false, botFill: true, maxLevel: 60,
    voicePresence: { known: false, off: true, scope: 0, marks: new Map(), hide: false },
    privateInfo: null,
    conn: { open: false, send() {}, on: on('conn') },
    now: () => 0,
    watchArenas() {},
    seasonTitleOf: () => ({ title: '', rank: 0, honour: 0 }),
    laurelOf: () => 0,
    // Every arena is open to the character played.
    godArenaRefusal: () => undefined,
    rotationOf: () => undefined,
  };
  return new Proxy(client, {
    get(target, key) {
      if (key in target) return target[key];
      if (typeof key === 'string' && /^on[A-Z]/.test(key)) return on(key.slice(2));
      return undefined;
    },
  });
}

const LISTING = { id: 5, title: 'Ring of Stones', shortName: 'Ring', mode: 0, players: 1, maxPlayers: 12, teams: { sable: 1, argent: 1, vert: 1 } };

test('the timer\'s and the news\' redraws wait under a held card and are drawn once after the release', async () => {
  const client = standIn();
  const timers = handTimers();
  const tavern = tavernPage({
    client, character: { name: 'Mira', class: 0, level: 7 }, slot: 2, listings: [{ ...LISTING }], enter: async () => {}, back() {}, logOut() {}, prefetch() {}, arenaChosen() {},
    openers: { modeTag: (mode, { into }) => into }, timers,
  });
  document.body.append(tavern.el);
  tavern.start();
  const card = tavern.el.querySelector('.panel.arena');
  const counts = () => card.querySelector('.counts').textContent;
  assert.match(counts(), / 1 \/ 12 players/);

  card.querySelector('.arena-pick').dispatchEvent(Object.assign(new Event('pointerdown'), { bubbles: true }));
  for (const fn of client.heard.conn) fn({ type: 'arenaState', arenaId: 5, playerCount: 9, sable: 1, argent: 1, vert: 1, botsOff: 0 });
  timers.advance(4_000);
  assert.match(counts(), / 1 \/ 12 players/, 'not redrawn under the press');

  window.dispatchEvent(new Event('pointerup'));
  await new Promise((r) => setTimeout(r, 0));
  assert.match(counts(), / 9 \/ 12 players/, 'drawn after the release');
  tavern.dispose();
});
