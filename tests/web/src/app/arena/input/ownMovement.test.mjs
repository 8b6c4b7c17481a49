// The own body on a stand-in controller in the shared test arena, frame by
// frame on a fake clock: walking with its reports, what is and is not
// reported, forced reports, corrections, resuming after a reconnect, the
// rune launch prediction, ladders and levitation.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../../memoryStorage.mjs';
import { controlsOf, fakeMoveLink, movementOf, startingInput } from './fakeInput.mjs';
import { SpellBook } from '../../../../../../web/engine/src/game/spells/spellBook.js';
import { EffectKind } from '../../../../../../web/engine/src/game/spells/spellBookTable.js';
import { UltimateEffect } from '../../../../../../web/engine/src/game/spells/ultimatesTable.js';
import { launchSpeed, yawToDirection } from '../../../../../../web/engine/src/world/walker.js';
import { LaunchRunes } from '../../../../../../web/engine/src/spells/spellObjects.js';
import { spellFile } from '../../../../engine/src/spellFileFixture.mjs';
import { ARENA_LAYOUT, buildArena } from '../../../../engine/src/fixtures/arena.js';

const FRAME_MS = 1000 / 60;
const NORTH = -Math.PI / 2;
// Room B's southern row: open floor from x 384 to 703 at y 384..447.
const START = Object.freeze({ x: 420, y: 416, z: 0 });

// Spells: 30 an expulse effect of level 40 lasting 1.5 s, 31 a rune that
// sets it off, 32 a levitate effect.
const book = new SpellBook(spellFile({
  spells: {
    30: { type: 4, effect: EffectKind.Expulse, level: 40, duration: 1500 },
    31: { type: 10, death_spell_effect: 30, width: 32, tall: 16 },
    32: { type: 4, effect: EffectKind.Levitate, level: 40 },
  },
}));

function fakeClient(changes = {}) {
  const link = fakeMoveLink();
  return {
    arenaPlayerId: 11,
    rules: { lookPitchDeg: 30 },
    vitals: { dead: false, fatigue: 10000, maxFatigue: 10000 },
    effects: [],
    spellObjects: new Map(),
    escort: undefined,
    used: [],
    link,
    moveLink: () => link,
    startFrozen: () => false,
    ultEffect: () => undefined,
    status: () => undefined,
    useEffect(kind, ids, predicted) {
      this.used.push({ kind, ids, predicted });
      this.effects = this.effects.filter((e) => !ids.includes(e.spellId));
    },
    ...changes,
  };
}

function controller({ at = START, yaw = 0, client = fakeClient(), arena = buildArena() } = {}) {
  const c = {
    o: { client, arena, book, character: {}, spawn: { ...at }, team: 1 },
    running: true,
    admin: { panelOpen: () => false },
    ...startingInput(yaw),
    toasts: [],
    toast(text) {
      this.toasts.push(text);
    },
  };
  controlsOf(c);
  // The spell objects' rune launcher, which the arena's effect drawers keep.
  c.launchRunes = new LaunchRunes(book);
  movementOf(c, () => c.now);
  c.link = client.link;
  c.now = 1000;
  return c;
}

// Frames as the loop runs them: the outbox flushed, then the movement step.
function frames(c, count, each = () => {}) {
  for (let i = 0; i < count; i++) {
    c.now += FRAME_MS;
    each(c, i);
    c.movement.moveOut.flush(c.now);
    c.movement.move(FRAME_MS / 1000, c.now);
  }
}

beforeEach(() => {
  installMemoryStorage();
});

test('holding W for a second sends about 15 reports with a rising position; after the stop nothing more', () => {
  const c = controller();
  c.controls.keys.add('KeyW');
  frames(c, 60);
  const sent = c.link.sent;
  assert.ok(sent.length >= 14 && sent.length <= 16, `${sent.length} reports`);
  for (let i = 1; i < sent.length; i++) assert.ok(sent[i].x > sent[i - 1].x, `report ${i} moved on`);
  assert.ok(sent.at(-1).speed > 0);
  assert.ok(sent.every((m) => m.y === START.y && m.direction === yawToDirection(0) && Number.isInteger(m.x)));
  assert.ok(sent.slice(1).every((m, i) => m.status === 0 && m.x - sent[i].x < 20));

  c.controls.keys.delete('KeyW');
  frames(c, 60);
  const stopped = c.link.sent.length;
  assert.equal(c.link.sent.at(-1).speed, 0, 'the body came to rest and said so');
  frames(c, 120);
  assert.equal(c.link.sent.length, stopped, 'a body at rest is not reported again');
});

test('what a report carries and when it is made', () => {
  const cases = [
    { name: 'standing still: only the first report', hold: [], expect: (sent) => sent.length === 1 },
    {
      name: 'turning on the spot changes only the direction',
      hold: ['ArrowRight'],
      expect: (sent) => sent.length > 5 && sent.every((m) => m.x === START.x && m.y === START.y) && new Set(sent.map((m) => m.direction)).size === sent.length,
    },
    {
      name: 'a crouch is reported without moving',
      hold: ['KeyC'],
      expect: (sent) => sent.length === 2 && sent[1].status === 16 && sent[1].x === START.x,
    },
    {
      name: 'walking backwards sets the bit 8',
      hold: ['KeyS'],
      expect: (sent) => sent.at(-1).status === 8 && sent.at(-1).x < START.x,
    },
  ];
  for (const k of cases) {
    const c = controller();
    frames(c, 1);
    for (const code of k.hold) c.controls.keys.add(code);
    frames(c, 40);
    assert.ok(k.expect(c.link.sent), `${k.name}: ${JSON.stringify(c.link.sent)}`);
  }
});

test('reports keep 66 ms apart unless forced; a cast 10 ms after one still sends a fresh move', () => {
  const c = controller();
  const first = 2000;
  assert.ok(c.movement.report(first, false), 'the first report');
  const moved = (dx) => {
    c.body = { ...c.body, x: c.body.x + dx };
  };
  moved(3);
  assert.equal(c.movement.report(first + 30, false), undefined, 'too soon');
  assert.equal(c.movement.report(first + 65, false), undefined, 'still too soon');
  assert.deepEqual(c.movement.report(first + 66, false), { x: START.x + 3, y: START.y, z: 0, direction: yawToDirection(0), status: 0, speed: 0 });
  assert.equal(c.link.sent.length, 2);
  moved(3);
  assert.ok(c.movement.report(first + 76, true));
  assert.equal(c.link.sent.length, 3, 'forced past the outbox spacing too');
  assert.ok(c.movement.report(first + 80, true), 'forced even with the body unchanged');
  assert.equal(c.link.sent.length, 4);
});

test('a body with no floor under any point near it is not reported, and the next frame tries again', () => {
  const c = controller({ at: { x: 20.4, y: 20.4, z: 0 } });
  frames(c, 5);
  assert.deepEqual(c.link.sent, []);
  assert.equal(c.movement.resumePlace(), undefined);
  c.body = { x: START.x + 0.3, y: START.y, z: 0, vz: 0, grounded: true };
  frames(c, 1);
  assert.deepEqual(c.link.sent.map((m) => [m.x, m.y]), [[START.x, START.y]]);
});

test('a correction drops the waiting move, places the body and is not answered', () => {
  const c = controller();
  frames(c, 1);
  c.link.waiting = 2000;
  c.body = { ...c.body, x: c.body.x + 40 };
  frames(c, 5);
  assert.equal(c.movement.moveOut.waiting, true, 'a full socket keeps the move waiting');
  const sent = c.link.sent.length;
  c.movement.yanked(600, 420, 0);
  c.link.waiting = 0;
  frames(c, 60);
  assert.equal(c.link.sent.length, sent, 'the waiting move never went, and nothing went back');
  assert.deepEqual([c.body.x, c.body.y, c.body.z, c.movement.corrections], [600, 420, 0, 1]);
  c.controls.keys.add('KeyW');
  frames(c, 5);
  assert.ok(c.link.sent.at(-1).x > 600, 'walking on from the corrected place');
});

test('a correction while walking stops the body: the next report says so from the corrected place', () => {
  const c = controller();
  c.controls.keys.add('KeyW');
  frames(c, 20);
  c.controls.keys.clear();
  c.movement.yanked(600, 420, 0);
  frames(c, 60);
  const after = c.link.sent.slice(-1);
  assert.deepEqual(after.map((m) => [m.x, m.y, m.speed]), [[600, 420, 0]]);
  assert.equal(c.movement.gait.forward, 0);
});

test('resuming in place: the waiting move goes, a forced report is captured; nothing once stopped', () => {
  const c = controller({ at: { x: 430.6, y: 416.2, z: 0 }, yaw: Math.PI });
  c.controls.keys.add('KeyC');
  c.link.waiting = 5000;
  frames(c, 1);
  frames(c, 6);
  assert.equal(c.link.sent.length, 0);
  assert.equal(c.movement.moveOut.waiting, true);
  const place = c.movement.resumePlace();
  assert.deepEqual(place, { x: 431, y: 416, z: 0, direction: yawToDirection(Math.PI), status: 16, speed: 0 });
  assert.equal(c.movement.moveOut.waiting, false);
  assert.deepEqual([c.body.x, c.body.y], [431, 416], 'settled onto the point reported');
  c.link.waiting = 0;
  frames(c, 3);
  assert.equal(c.link.sent.length, 0, 'the captured report counts as the last one sent');
  c.running = false;
  assert.equal(c.movement.resumePlace(), undefined);
});

// The spell objects' rune launcher, with the runes it was asked about and
// the levels it was given kept for the test.
function launcher() {
  const runes = new LaunchRunes(book);
  const calls = { hit: [], reported: 0 };
  const hit = runes.hit.bind(runes);
  const reported = runes.reported.bind(runes);
  runes.hit = (rows, ...rest) => {
    calls.hit.push({ ids: rows.map((r) => r.id), level: rest[4] });
    return hit(rows, ...rest);
  };
  runes.reported = (...args) => {
    calls.reported += 1;
    return reported(...args);
  };
  runes.calls = calls;
  return runes;
}

const rune = (id, changes = {}) => ({ id, kind: 2, state: 0, spellId: 31, ownerId: 40, team: 2, x: 520, y: 416, z: 0, ...changes });

test('walking onto a launching rune throws the body before the server does', () => {
  const c = controller();
  c.launchRunes = launcher();
  c.o.client.spellObjects.set(77, rune(77));
  c.o.client.spellObjects.set(78, { id: 78, kind: 1, x: 520, y: 416 });
  c.controls.keys.add('KeyW');
  let thrown;
  frames(c, 90, (k) => {
    if (!thrown && k.launchRunes.taken.size) thrown = { sent: k.link.sent.length, at: k.link.sent.at(-1) };
  });
  const { calls } = c.launchRunes;
  assert.deepEqual([...c.launchRunes.taken], [77]);
  assert.ok(calls.hit.every((h) => h.ids.join() === '77'), 'walls are no runes');
  assert.ok(Math.abs(thrown.at.x - 520) < 22 + 16 - 1, 'a forced report where the rune went off');
  assert.deepEqual(c.o.client.used, [{ kind: EffectKind.Expulse, ids: [30], predicted: true }]);
  assert.ok(calls.reported > 0, 'the launcher hears of reports');
  const peak = Math.max(...c.link.sent.map((m) => m.z));
  const speed = launchSpeed(40);
  assert.ok(peak > 30 && peak <= Math.ceil((speed * speed) / (2 * 300)), `peak ${peak}`);
});

test('an own rune laid underfoot does not throw its caster; one that appears elsewhere does once walked into', () => {
  const c = controller();
  frames(c, 2);
  c.o.client.spellObjects.set(90, rune(90, { ownerId: 11, x: START.x, y: START.y }));
  frames(c, 20);
  assert.deepEqual([...c.launchRunes.taken], [], 'standing on the own fresh rune');
  assert.equal(c.launchRunes.isUnarmed(90), true);
  c.o.client.spellObjects.delete(90);
  frames(c, 1);
  assert.equal(c.launchRunes.isUnarmed(90), false, 'a rune gone is forgotten');
  c.o.client.spellObjects.set(91, rune(91, { ownerId: 11, x: 520 }));
  c.controls.keys.add('KeyW');
  frames(c, 90);
  assert.deepEqual([...c.launchRunes.taken], [91], 'an own rune laid away from the body is armed');
});

test('runes that may not launch the body are not offered', () => {
  const cases = [
    { name: "another player's rune while spared", spared: true, row: rune(5), offered: [] },
    { name: 'the own rune while spared', spared: true, row: rune(6, { ownerId: 11 }), offered: [6] },
    { name: 'another order in the Escort setup', escort: { on: true, setupS: 20 }, row: rune(7, { team: 2 }), offered: [] },
    { name: 'the own order in the Escort setup', escort: { on: true, setupS: 20 }, row: rune(8, { team: 1 }), offered: [8] },
    { name: 'another order after the setup', escort: { on: true, setupS: 0 }, row: rune(9, { team: 2 }), offered: [9] },
  ];
  for (const k of cases) {
    const c = controller();
    c.launchRunes = launcher();
    c.o.client.escort = k.escort;
    c.o.client.spellObjects.set(k.row.id, { ...k.row, x: 650 });
    frames(c, 2);
    if (k.spared) c.movement.runeSparedUntil = c.now + 10000;
    c.launchRunes.calls.hit = [];
    frames(c, 1);
    assert.deepEqual(c.launchRunes.calls.hit.at(-1)?.ids ?? [], k.offered, k.name);
  }
});

test('a launch already acting keeps weaker runes from counting; a dead body is spared runes a while', () => {
  const c = controller();
  c.launchRunes = launcher();
  c.o.client.spellObjects.set(3, rune(3, { x: 650 }));
  frames(c, 2);
  assert.equal(c.launchRunes.calls.hit.at(-1).level, 0);
  c.o.client.effects = [{ spellId: 30 }];
  c.movement.predictLaunch(c.now);
  assert.equal(c.launchRunes.calls.hit.at(-1).level, 40);
  c.o.client.effects = [];
  c.o.client.vitals = { ...c.o.client.vitals, dead: true };
  frames(c, 1);
  assert.equal(c.movement.runeSparedUntil, c.now + 5500);
});

test('confusion turns the view the other way for each turn key', () => {
  const turned = (key, confused) => {
    const client = fakeClient({ ultEffect: (kind) => (confused && kind === UltimateEffect.Confused ? { remainingMs: 5000 } : undefined) });
    const c = controller({ client });
    c.controls.keys.add(key);
    frames(c, 12);
    return c.yaw;
  };
  const right = turned('ArrowRight', false);
  const left = turned('ArrowLeft', false);
  assert.ok(right > 0.1 && left < -0.1, `right ${right}, left ${left}`);
  const cases = [
    ['ArrowRight', left],
    ['ArrowLeft', right],
  ];
  for (const [key, yaw] of cases) assert.ok(Math.abs(turned(key, true) - yaw) < 1e-9, `confused ${key}`);
});

test('walking into the ladder takes it; jump climbs; use lets go', () => {
  const { ladder } = ARENA_LAYOUT.thins;
  // At the wall (the walker keeps the body a step short of it when it walks
  // there at 60 frames a second).
  const c = controller({ at: { x: 416, y: 92, z: 0 }, yaw: NORTH });
  c.controls.keys.add('KeyW');
  frames(c, 2);
  assert.equal(c.body.ladder, ladder);
  assert.deepEqual(c.toasts, ['On Ladder: Space climbs, C climbs down, E (or Forward away from it) lets go']);
  c.controls.keys.clear();
  c.controls.keys.add('Space');
  frames(c, 30);
  assert.ok(c.body.z > 30, `climbed to ${c.body.z}`);
  assert.ok(c.link.sent.at(-1).z > 30, 'the climb is reported');
  c.controls.keys.clear();
  c.movement.ladderUse = true;
  frames(c, 1);
  assert.equal(c.body.ladder, undefined);
  c.controls.keys.add('KeyW');
  frames(c, 30);
  assert.equal(c.body.ladder, undefined, 'not taken again within a second of letting go');
});

test('levitating: each fresh push forward uses up the levitate effect', () => {
  const c = controller();
  c.o.client.effects = [{ spellId: 32 }];
  frames(c, 2);
  c.controls.keys.add('KeyW');
  frames(c, 2);
  assert.deepEqual(c.o.client.used, [{ kind: EffectKind.Levitate, ids: [32], predicted: false }]);
  assert.deepEqual(c.movement.spent, [32]);
});
