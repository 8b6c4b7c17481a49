// Autocast: its stored switch and when a held button casts again.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { SpellType } from '../../../../../web/engine/src/game/spells/spellBookTable.js';

let storage;
let fresh = 0;
beforeEach(() => {
  storage = installMemoryStorage();
});
// Each test gets modules that have not yet read the storage.
const load = (name) => import(`../../../../../web/src/app/input/${name}?fresh=${++fresh}`);

test('autocast is on unless the item says "0", and setting the default removes the item', async () => {
  storage.items.set('vq.autocast', '0');
  const a = await load('autocast.js');
  assert.equal(a.autocastEnabled(), false);
  const heard = [];
  const off = a.onAutocast((on) => heard.push(on));
  a.setAutocast(true);
  assert.equal(storage.items.has('vq.autocast'), false);
  assert.equal(a.autocastEnabled(), true);
  a.setAutocast(false);
  assert.equal(storage.items.get('vq.autocast'), '0');
  off();
  a.setAutocast(true);
  assert.deepEqual(heard, [true, false]);

  for (const stored of [undefined, '1', 'yes']) {
    storage = installMemoryStorage();
    if (stored !== undefined) storage.items.set('vq.autocast', stored);
    assert.equal((await load('autocast.js')).autocastEnabled(), true, `item ${stored}`);
  }
});

test('autocast repeats bolts, projectiles, targeted spells and heals only', async () => {
  const { Autocast } = await load('autocast.js');
  const repeat = new Autocast();
  for (const kind of [SpellType.Bolt, SpellType.Projectile, SpellType.Target, SpellType.Healing]) {
    repeat.start(5, kind, false);
    assert.equal(repeat.active, true);
    assert.equal(repeat.stopped, '');
  }
  for (const kind of [SpellType.Wall, SpellType.Effect, SpellType.Rune, SpellType.Dispell]) {
    repeat.start(5, kind, false);
    assert.equal(repeat.active, false);
    assert.equal(repeat.stopped, 'once');
  }
  repeat.start(0, SpellType.Bolt, false);
  assert.equal(repeat.stopped, 'once');
});

test('autocast due stops for each reason and waits the delay plus 40 ms', async () => {
  const { Autocast } = await load('autocast.js');
  const base = { enabled: true, held: true, dead: false, chatOpen: false, menuOpen: false, pointerLocked: true, spellId: 9, now: 1000, lastCastAt: 0, delayMs: 500, affordable: true };
  const stops = [
    [{ enabled: false }, 'off'],
    [{ held: false }, 'release'],
    [{ dead: true }, 'dead'],
    [{ chatOpen: true }, 'chat'],
    [{ menuOpen: true }, 'menu'],
    [{ pointerLocked: false }, 'pointer'],
    [{ spellId: 10 }, 'switch'],
  ];
  for (const [change, reason] of stops) {
    const repeat = new Autocast();
    repeat.start(9, SpellType.Bolt, true);
    assert.equal(repeat.due({ ...base, ...change }), false);
    assert.equal(repeat.stopped, reason);
    assert.equal(repeat.due(base), false, 'a stopped repeat stays stopped');
  }
  const repeat = new Autocast();
  repeat.start(9, SpellType.Bolt, false);
  assert.equal(repeat.due({ ...base, pointerLocked: false, now: 539 }), false);
  assert.equal(repeat.due({ ...base, pointerLocked: false, now: 540 }), true);
  assert.equal(repeat.due({ ...base, now: 540, affordable: false }), false);
  assert.equal(repeat.active, true, 'an unaffordable spell waits without stopping');
});
