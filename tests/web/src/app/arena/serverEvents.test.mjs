// The controller's handlers of deaths and raises over a small stand-in of
// the controller: one death voice and one toast for a death told twice,
// the shrine's raise of the own ghost, and the kill feed's " again".
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { KillMemory } from '../../../../../web/engine/src/rules/aim.js';
import { serverEventMethods } from '../../../../../web/src/app/arena/serverEvents.js';
import { CombatLog } from '../../../../../web/src/app/arena/hitFeedback.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const ME = 1;

function host({ killBanners = false } = {}) {
  const players = new Map([[2, { id: 2, name: 'Oren', team: 2 }], [3, { id: 3, name: 'Mira', team: 2 }]]);
  const said = { toasts: [], deaths: [], lines: [] };
  const h = Object.assign(Object.create(serverEventMethods), {
    o: {
      team: 1,
      character: {},
      client: { arenaPlayerId: ME, players, monsters: new Map(), vitals: { dead: true } },
      sounds: { playDeath: (id, who) => said.deaths.push(who) },
    },
    body: { x: 0, y: 0, z: 0 },
    shown: new Map([[2, { x: 100, y: 0, z: 0 }]]),
    running: true,
    feedback: { killBanners },
    killMemory: new KillMemory(),
    deaths: new Map(),
    killBanner: { show: (b) => said.toasts.push(`banner:${b.text}`) },
    toast: (text, tone) => said.toasts.push(`${tone}:${text}`),
    who: (id, cap) => {
      const name = id === ME ? (cap ? 'You' : 'you') : players.get(id)?.name ?? `#${id}`;
      return { textContent: name };
    },
    orderOf: (id) => (id === ME ? 1 : players.get(id)?.team ?? 0),
    chatFreeForAll: () => false,
    logParts: (parts, cls, category) => {
      said.lines.push([parts.map((p) => (typeof p === 'string' ? p : p.textContent)).join(''), cls, category]);
      return false;
    },
    logLine: (text, cls, category) => said.lines.push([text, cls, category]),
  });
  h.combatLog = new CombatLog({
    me: ME, known: () => true, teamKill: () => false, monsterArticle: () => undefined, nameOf: (id) => players.get(id)?.name,
  });
  return { h, said };
}

test('the same death told twice: one death voice and one toast', () => {
  const { h, said } = host();
  h.onDeath({ victimId: ME, killerId: 2 });
  h.onDeath({ victimId: ME, killerId: 2 });
  assert.deepEqual(said.deaths, [{ mine: true }]);
  assert.deepEqual(said.toasts, ['bad:Oren killed you']);
  h.onDeath({ victimId: 2, killerId: ME });
  h.onDeath({ victimId: 2, killerId: ME });
  assert.deepEqual(said.deaths[1], { byMe: true, dx: 100, dy: 0 });
  assert.equal(said.deaths.length, 2);
});

test('with kill banners on the own death shows "Slain by <name>"', () => {
  const { h, said } = host({ killBanners: true });
  h.onDeath({ victimId: ME, killerId: 3 });
  assert.deepEqual(said.toasts, ['banner:Slain by Mira']);
});

test('a raise by 254 of the own ghost toasts the order\'s power and tells of Elysium; another raise is a new death', () => {
  const { h, said } = host();
  h.onDeath({ victimId: ME, killerId: 2 });
  h.onRaised({ targetId: ME, sourceId: 254, flag: 0 });
  assert.equal(said.toasts.at(-1), 'good:You tap the power of Cinder Vow and resurrect!');
  assert.match(said.lines.at(-1)[0], /^You are in Elysium/);
  h.onDeath({ victimId: ME, killerId: 2 });
  assert.equal(said.deaths.length, 2);
  h.onRaised({ targetId: 2, sourceId: 3, flag: 0 });
  assert.deepEqual(said.lines.at(-1), ['Mira raises Oren.', 'kill', 'kills']);
  h.onKill({ victimId: 2, killerId: ME });
  assert.deepEqual(said.lines.at(-1), ['You killed Oren again!', 'hit', 'kills']);
  assert.equal(said.toasts.at(-1), 'good:You killed Oren again', 'banners off and the feed did not show it');
});
