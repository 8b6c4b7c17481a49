// Casting on a stand-in controller in the shared test arena, on a fake clock
// and with a fake client, HUD, spell effects and sounds: what each press
// sends (always right after a forced move report), what is refused and how
// the refusal shows, the server's refusals, repeat casting, the ultimate,
// using, shrines and pools, the carried light, the spell bar's feed and the
// readied spells.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../../memoryStorage.mjs';
import { ArenaCasting, poolSites, CooldownClock } from '../../../../../../web/src/app/arena/combat/casting.js';
import { ArenaSheet } from '../../../../../../web/src/app/arena/sheet/characterSheet.js';
import { installFakeDom } from '../../fakeDom.mjs';
import { poolStateSentence } from '../../../../../../web/src/app/arena/hud/poolMeter.js';
import { readiedSlots } from '../../../../../../web/src/app/arena/controller.js';
import { setCastWarnings } from '../../../../../../web/src/app/display/displayPrefs.js';
import { controlsOf, movementOf, startingInput } from '../input/fakeInput.mjs';
import { poseOf } from '../../../../../../web/src/app/arena/input/ownMovement.js';
import { defaultSpellCosts } from '../../../../../../web/src/app/client/arena/arenaStart.js';
import { SpellBook } from '../../../../../../web/engine/src/game/spells/spellBook.js';
import { EffectKind } from '../../../../../../web/engine/src/game/spells/spellBookTable.js';
import { UltimateEffect } from '../../../../../../web/engine/src/game/spells/ultimatesTable.js';
import { GRAND_REBIRTH } from '../../../../../../web/engine/src/game/spells/spellRanksTable.js';
import { spellFile, at } from '../../../../engine/src/spellFileFixture.mjs';
import { arenaCells, buildArena } from '../../../../engine/src/fixtures/arena.js';
import { hudOver } from '../fakeParts.mjs';

const ME = 11;
const FOE = 12;
const MATE = 13;
const EAST = 0;
// The game's direction of that heading, in 4,096 units to a turn.
const EAST_DIR = 3072;
const NO_CAST_SOUND = 23;
// Room B's southern row, open from x 384 to 703 at y 384..447.
const START = Object.freeze({ x: 420, y: 416, z: 0 });

// List 1 holds the spells at the positions given; the character knows it.
const SPELLS = {
  10: { type: 1, range: 800, velocity: 300 },
  11: { type: 6, range: 800 },
  12: { type: 7, range: 600 },
  13: { type: 7, friendly: 1, range: 600, target_spell_effect: 14 },
  14: { type: 4, effect: EffectKind.Healing },
  15: { type: 2, cast_distance: 64, thick: 8, length: 96, wallheight: 16, max_wallheight: 96 },
  16: { type: 10 },
  17: { type: 8, range: 400 },
  18: { type: 9, range: 600, friendly: 2 },
  19: { type: 5 },
  20: { type: 4, effect: EffectKind.Light },
  21: { type: 3 },
  22: { type: 7, friendly: 1, range: 600, target_spell_effect: 20 },
  23: { type: 1, range: 800, fatigue: 20, min_fatigue: 5 },
  [GRAND_REBIRTH]: { type: 7, friendly: 2, range: 600 },
};
const LIST = at(35, 23, [10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, GRAND_REBIRTH]);
const book = new SpellBook(spellFile({ spells: SPELLS, lists: { 1: { levels: LIST } }, classLists: { thaumaturge: [1] } }));

let clockNow = 1000;

function fakeClient(changes = {}) {
  const sent = [];
  const record = (type) => (body) => sent.push({ type, ...body });
  const link = {
    open: () => true,
    buffered: () => 0,
    send: (move) => sent.push({ type: 'moveState', ...move }),
  };
  return {
    sent,
    arenaPlayerId: ME,
    rules: { lookPitchDeg: 30, bits: 0 },
    vitals: { mana: 5000, maxMana: 8000, fatigue: 10000, maxFatigue: 10000, dead: false, god: false },
    progress: { level: 10 },
    effects: [],
    spellObjects: new Map(),
    players: new Map(),
    pools: [],
    biasPace: undefined,
    arenaFx: { pauseUntil: 0 },
    ultimate: { id: 0, flags: 0, charge: 0 },
    castDelayMs: 500,
    statRules: { enabled: false },
    spellCosts: defaultSpellCosts(),
    wildHotbar: undefined,
    escort: undefined,
    moveLink: () => link,
    now: () => clockNow,
    startFrozen: () => false,
    ultEffect: () => undefined,
    status: () => undefined,
    castProjectile: record('castProjectile'),
    castBolt: record('castBolt'),
    castTargeted: record('castTargeted'),
    castEffect: (spellId) => sent.push({ type: 'castEffect', spellId }),
    castWall: record('castWall'),
    castSign: record('castSign'),
    castDispell: (spellId, objectId) => sent.push({ type: 'castDispell', spellId, objectId }),
    castTeleport: (spellId, targetId) => sent.push({ type: 'castTeleport', spellId, targetId }),
    castUltimate: record('castUltimate'),
    useTrigger: (triggerId) => sent.push({ type: 'useTrigger', triggerId }),
    tapShrine: () => sent.push({ type: 'tapShrine' }),
    biasShrine: (shrine) => sent.push({ type: 'biasShrine', shrine }),
    chat: (text) => sent.push({ type: 'chat', text }),
    saveCharacter: async (character, slot, changes) => sent.push({ type: 'saveCharacter', slot, ...changes }),
    ...changes,
  };
}

function fakeFx() {
  const fx = { calls: [] };
  for (const name of ['predict', 'predictBolt', 'refused', 'castSounds']) fx[name] = (...args) => fx.calls.push([name, ...args]);
  return fx;
}

function controller({ pos = START, yaw = EAST, client = fakeClient(), arena = buildArena(), character = {}, team = 1, keys, view = null } = {}) {
  const c = {};
  const played = [];
  Object.assign(c, {
    o: {
      client, arena, book, team, slot: 2,
      character: { class: 0, level: 10, lists: [1], listLevels: [50], ...character },
      spawn: { ...pos },
      sounds: { play: (id) => played.push(id) },
    },
    admin: { panelOpen: () => false },
    // No body drawn apart from its report: each is aimed at where it is.
    remotePlayers: { shownAt: () => undefined },
    running: true,
    ...startingInput(yaw),
    spellKeys: keys ?? [10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21, 22, 0, 0],
    played,
    toasts: [],
    logs: [],
    fx: fakeFx(),
    // No spell object in the arena to dispel.
    objects: { dispellTarget: () => undefined },
    toast(text, tone) {
      this.toasts.push({ text, tone });
    },
    logLine(text, how) {
      this.logs.push({ text, ...how });
    },
  });
  c.hud = hudOver(c);
  c.sheet = new ArenaSheet({
    client, slot: 2, character: c.o.character, book, spellKeys: () => c.spellKeys, assign: (k) => c.casting.assign(k), toast: (text, tone) => c.toast(text, tone),
  });
  controlsOf(c);
  movementOf(c);
  // The casting part with the ports the controller gives it, each reading
  // the stand-in controller when called, so that a test may change it.
  c.casting = new ArenaCasting({
    client, arena, book, team, character: c.o.character, slot: 2, sounds: c.o.sounds, pose: poseOf(c), autoRun: () => c.controls.alwaysRun(), shownAt: (id) => c.shown?.get(id), movement: c.movement,
    renderer: null, view, clock: () => clockNow, spellKeys: () => c.spellKeys, setSpellKeys: (k) => { c.spellKeys = k; },
    selected: () => c.selected, setSelected: (index) => { c.selected = index; }, held: (action) => c.controls.held(action),
    panelOpen: () => c.admin.panelOpen(), menuOpen: () => false, trigger: (id, now) => c.tips.trigger(id, now),
    toast: (text, tone) => c.toast(text, tone), logLine: (text, cls, category) => c.logLine(text, cls, category), refreshHud: () => {},
    spellBar: (...args) => c.hud?.spellBar(...args), castBlock: (text) => c.hud?.castBlock(text), refreshSheet: () => c.sheet.refreshSheet(),
    fx: () => c.fx, spellObjects: () => c.objects,
  });
  return c;
}

const sentOf = (c, type) => c.o.client.sent.filter((m) => m.type === type);
const casts = (c) => c.o.client.sent.filter((m) => m.type !== 'moveState');
const select = (c, spellId) => {
  c.selected = c.casting.syncBar().indexOf(spellId);
  assert.ok(c.selected >= 0, `spell ${spellId} is on the bar`);
};
function placePlayer(c, id, x, y, changes = {}) {
  c.o.client.players.set(id, { id, x, y, z: 0, team: 2, placed: true, dead: false, status: 0, ...changes });
}

beforeEach(() => {
  installMemoryStorage();
  clockNow = 1000;
});
afterEach(() => {
  delete globalThis.document;
});

test('two presses within the cast delay send one cast and show nothing for the second', () => {
  const c = controller();
  select(c, 10);
  assert.equal(c.casting.cast(false), true);
  clockNow += 200;
  assert.equal(c.casting.cast(false), false);
  assert.equal(sentOf(c, 'castProjectile').length, 1);
  assert.deepEqual(c.toasts, []);
  assert.deepEqual(c.played, []);
  clockNow += 301;
  assert.equal(c.casting.cast(false), true, 'once the delay has passed it casts again');
  assert.equal(sentOf(c, 'castProjectile').length, 2);
});

test('each kind sends its own request right after a forced move report', () => {
  const cases = [
    { spell: 10, type: 'castProjectile', check: (m) => m.x === START.x && m.y === START.y && m.direction === EAST_DIR },
    { spell: 11, type: 'castBolt', check: (m) => m.direction === EAST_DIR && m.pitch === 0 },
    { spell: 12, type: 'castTargeted', foe: true, check: (m) => m.targetId === FOE && m.aim.direction === EAST_DIR },
    { spell: 13, type: 'castTargeted', mate: true, check: (m) => m.targetId === MATE },
    { spell: 20, type: 'castEffect', check: (m) => m.spellId === 20 },
    { spell: 21, type: 'castEffect', check: (m) => m.spellId === 21 },
    { spell: 15, type: 'castWall', check: (m) => m.x === START.x && m.direction === EAST_DIR },
    { spell: 16, type: 'castSign', check: (m) => m.team === 1 && m.x === START.x },
    { spell: 17, type: 'castDispell', objects: true, check: (m) => m.objectId === 77 },
    { spell: 18, type: 'castTeleport', check: (m) => m.targetId === 0 },
  ];
  for (const k of cases) {
    const c = controller();
    if (k.foe) placePlayer(c, FOE, 640, 416);
    if (k.mate) placePlayer(c, MATE, 640, 416, { team: 1 });
    if (k.objects) c.objects = { dispellTarget: (x, y, eye, direction, range) => (range === 400 && direction === EAST_DIR ? { id: 77 } : undefined) };
    select(c, k.spell);
    // Something else was reported before, so the forced report is a fresh one.
    c.movement.report(clockNow - 500, true);
    const before = c.o.client.sent.length;
    assert.equal(c.casting.cast(false), true, `spell ${k.spell} casts`);
    const out = c.o.client.sent.slice(before);
    assert.deepEqual(out.map((m) => m.type), ['moveState', k.type], `spell ${k.spell}`);
    assert.ok(k.check(out[1]), `${k.type}: ${JSON.stringify(out[1])}`);
    assert.equal(c.casting.castSoundsPlayed, 1);
    assert.deepEqual(c.toasts, []);
  }
});

test('a projectile and a bolt are predicted at once; a refused cast takes its prediction back', () => {
  const c = controller();
  c.pitch = Math.PI / 12;
  select(c, 10);
  c.casting.cast(false);
  const [name, cast] = c.fx.calls.find((x) => x[0] === 'predict');
  assert.equal(name, 'predict');
  assert.deepEqual({ ...cast }, { casterId: ME, spellId: 10, x: START.x, y: START.y, z: 0, direction: EAST_DIR, pitch: 15, crouching: false });
  assert.equal(Math.round(sentOf(c, 'castProjectile')[0].pitch), 15);

  c.casting.castFailed({ spellId: 10, reason: 7, waitMs: 0 });
  assert.ok(c.fx.calls.some((x) => x[0] === 'refused' && x[1] === 10));

  // A bolt with bolt lead off locks onto the foe ahead and stops there.
  const d = controller({ client: fakeClient({ rules: { lookPitchDeg: 30, bits: 0, boltLead: false, boltPierce: false } }) });
  placePlayer(d, FOE, 640, 416);
  select(d, 11);
  d.casting.cast(false);
  const bolt = d.fx.calls.find((x) => x[0] === 'predictBolt')[1];
  assert.equal(d.casting.lockedBody, FOE);
  assert.ok(Math.abs(bolt.maxDist - 220) < 25, `stops at the foe: ${bolt.maxDist}`);
  assert.equal(bolt.direction, EAST_DIR);
});

test('targeted spells: whom they go to, or why they refuse', () => {
  const cases = [
    { name: 'a hostile spell at nobody', spell: 12, toast: 'Nobody on your aim line - aim straight at them.' },
    { name: 'with aim assist at nobody', spell: 12, rules: { aimAssist: true }, toast: 'No target in range.' },
    { name: 'a body beyond range', spell: 12, foe: [480, 416], range: 20, toast: 'Out of range.' },
    { name: 'a friendly spell at nobody goes to self', spell: 22, sent: { targetId: ME } },
    { name: 'a heal at nobody goes to no target', spell: 13, sent: { targetId: 0 } },
    { name: 'a heal on the teammate', spell: 13, mate: [640, 416], sent: { targetId: MATE } },
    { name: 'a heal just beside the teammate, cone to the box', spell: 13, mate: [640, 444], rules: { healAim1: 4 }, sent: { targetId: MATE } },
    { name: 'a heal just beside the teammate, cone to its centre', spell: 13, mate: [640, 444], sent: { targetId: 0 } },
    { name: 'a friendly spell near the aim', spell: 22, mate: [640, 444], sent: { targetId: MATE } },
    { name: 'a heal at the foe goes to no target', spell: 13, foe: [640, 416], sent: { targetId: 0 } },
  ];
  for (const k of cases) {
    const client = fakeClient({ rules: { lookPitchDeg: 30, bits: 0, ...k.rules } });
    const c = controller({ client });
    if (k.range !== undefined) book.get(k.spell).rec.range = k.range;
    try {
      if (k.foe) placePlayer(c, FOE, k.foe[0], k.foe[1]);
      if (k.mate) placePlayer(c, MATE, k.mate[0], k.mate[1], { team: 1 });
      select(c, k.spell);
      c.casting.cast(false);
      if (k.toast) {
        assert.deepEqual(c.toasts.map((t) => t.text), [k.toast], k.name);
        assert.equal(sentOf(c, 'castTargeted').length, 0, k.name);
      } else {
        const [m] = sentOf(c, 'castTargeted');
        assert.equal(m?.targetId, k.sent.targetId, k.name);
        assert.deepEqual(c.toasts, [], k.name);
      }
    } finally {
      if (k.range !== undefined) book.get(k.spell).rec.range = SPELLS[k.spell].range;
    }
  }
});

test('refusals decided here: the code, the toast and log line, the sound', () => {
  const frozen = { startFrozen: () => true };
  const cases = [
    { name: 'an empty slot', keys: [0], toast: 'No spell in that slot (K: your spells).' },
    { name: 'dead', client: { vitals: { dead: true, mana: 5000, fatigue: 10000 } }, toast: 'The dead cannot cast.' },
    { name: 'silenced by the Sealing Circle', client: { ultEffect: (k) => (k === UltimateEffect.Silenced ? { remainingMs: 1 } : undefined) }, toast: 'You are silenced - step out of the Sealing Circle.' },
    { name: 'stunned', client: { status: (id, kind) => (id === ME && kind === 1 ? {} : undefined) }, toast: 'You are stunned - you can\'t cast.' },
    { name: 'feared', client: { status: (id, kind) => (kind === 3 ? {} : undefined) }, toast: 'You are feared - you can\'t cast while you flee.' },
    { name: 'hushed', client: { status: (id, kind) => (kind === 10 ? {} : undefined) }, toast: 'You are hushed - no spells for a moment (your ultimate still fires).' },
    { name: 'before the start', client: frozen, toast: 'The match has not started yet - wait for NOW!' },
    { name: 'paused by an admin', client: { arenaFx: { pauseUntil: clockNow + 5000 } }, toast: 'Spells are paused by an admin.' },
    { name: 'out of spell points', client: { vitals: { mana: 50, fatigue: 10000 } }, toast: 'Not enough spell points.', hint: true },
    { name: 'too tired', client: { vitals: { mana: 5000, fatigue: 500 } }, toast: 'Too tired to cast - rest a moment', log: 'Too tired - rest a moment.' },
    { name: 'crouching', crouch: true, toast: 'You cannot cast while crouching.' },
    { name: 'a kind this version does not have', spell: 19, toast: 'That kind of spell is not in this version yet.' },
    { name: 'nothing to dispell', spell: 17, toast: 'There is no wall in front of you to dispell.' },
  ];
  for (const k of cases) {
    const client = fakeClient(k.client);
    const c = controller({ client, keys: k.keys });
    const hints = [];
    c.tips = { trigger: (id) => hints.push(id) };
    c.crouching = Boolean(k.crouch);
    if (k.spell) select(c, k.spell);
    c.casting.cast(false);
    assert.deepEqual(c.toasts, [{ text: k.toast, tone: 'warn' }], k.name);
    assert.deepEqual(c.logs, [{ text: k.log ?? k.toast, tone: 'warn', category: 'system' }], k.name);
    assert.deepEqual(c.played, [NO_CAST_SOUND], k.name);
    assert.deepEqual(hints, k.hint ? ['nopower'] : [], k.name);
    assert.ok(casts(c).length === 0 || k.spell === 17 || k.spell === 19, k.name);
  }
});

test('running: silent with cast warnings off; with them on one toast per 2.5 s in the running words', () => {
  const cases = [
    { name: 'holding Shift', toast: 'Can\'t cast while running - release Shift', log: 'You cannot cast while running.' },
    { name: 'always-run on', autoRun: true, toast: 'Can\'t cast while running - press R to walk', log: 'You cannot cast while running.' },
    { name: 'flying', flying: true, toast: 'Can\'t cast while flying forward fast - strafe, back up or slow down', log: 'You cannot cast while flying forward fast.' },
  ];
  for (const k of cases) {
    const c = controller();
    c.movement.gait = { forward: 400 };
    c.controls.autoRun = Boolean(k.autoRun);
    c.movement.flyingNow = Boolean(k.flying);
    select(c, 10);
    c.casting.cast(false);
    clockNow += 1000;
    c.casting.cast(false);
    assert.deepEqual(c.toasts.map((t) => t.text), [k.toast], k.name);
    assert.deepEqual(c.logs.map((l) => l.text), [k.log], k.name);
    assert.equal(c.played.length, 2, 'the sound plays at most every half second, not every 2.5 s');
    clockNow += 1600;
    c.casting.cast(false);
    assert.equal(c.toasts.length, 2, 'after 2.5 s it shows again');
    assert.equal(casts(c).length, 0);
  }

  setCastWarnings(false);
  const quiet = controller();
  quiet.movement.gait = { forward: 400 };
  select(quiet, 10);
  quiet.casting.cast(false);
  assert.deepEqual([quiet.toasts, quiet.logs, quiet.played, casts(quiet)], [[], [], [], []]);
  assert.equal(quiet.casting.castBlockLine(), '', 'no cast-block line either');
  setCastWarnings(true);
  assert.equal(quiet.casting.castBlockLine(), 'Running - no casting', 'the setting is followed while playing');
});

test('a god casts with no spell points, no delay and no cooldown', () => {
  const client = fakeClient({ vitals: { mana: 0, fatigue: 0, god: true } });
  const c = controller({ client });
  select(c, 10);
  c.casting.cooldowns.set(10, 10000, clockNow);
  assert.equal(c.casting.cast(false), true);
  assert.equal(c.casting.cast(false), true);
  assert.equal(c.casting.cast(false), true);
  assert.equal(sentOf(c, 'castProjectile').length, 3);
  assert.deepEqual(c.toasts, []);
});

test('no-cast places and pools: an Arch Magus casts on a shrine cell and in an unbiased pool', () => {
  const shrineCell = { x: 620, y: 300 };
  const poolCell = { x: 620, y: 350 };
  const cases = [
    { name: 'shrine, base class', pos: shrineCell, pace: { siteCastRule: true }, toast: 'You cannot cast on a shrine.', line: 'On a shrine - no casting' },
    { name: 'shrine, Arch Magus', pos: shrineCell, pace: { siteCastRule: true }, cls: 4 },
    { name: 'shrine, rule off', pos: shrineCell, pace: { siteCastRule: false } },
    { name: 'pool, base class', pos: poolCell, pace: { poolCastRule: true }, toast: 'You cannot cast in a pool your team has not fully biased.', line: 'In a pool not fully yours - no casting' },
    { name: 'pool, Arch Magus', pos: poolCell, pace: { poolCastRule: true }, cls: 4 },
    { name: 'pool, Runewright', pos: poolCell, pace: { poolCastRule: true }, cls: 1 },
    { name: 'pool fully ours', pos: poolCell, pace: { poolCastRule: true }, pools: [{ id: 0, team: 1, bias: 100 }] },
    { name: 'pool, neutral player', pos: poolCell, pace: { poolCastRule: true }, team: 0 },
    { name: 'pool biasing forbidden', pos: poolCell, pace: { poolCastRule: true }, bits: 8 },
  ];
  for (const k of cases) {
    const client = fakeClient({ biasPace: k.pace, pools: k.pools ?? [{ id: 0, team: 0, bias: 0 }], rules: { lookPitchDeg: 30, bits: k.bits ?? 0 } });
    const c = controller({ client, pos: { ...k.pos, z: 0 }, character: { class: k.cls ?? 0 }, team: k.team ?? 1 });
    select(c, 20);
    c.casting.cast(false);
    if (k.toast) {
      assert.deepEqual(c.toasts.map((t) => t.text), [k.toast], k.name);
      assert.equal(c.casting.castBlockLine(), k.line, k.name);
      assert.equal(casts(c).length, 0, k.name);
    } else {
      assert.deepEqual(casts(c).map((m) => m.type), ['castEffect'], k.name);
    }
  }
});

test('a wall with no room in front is refused before anything is sent', () => {
  // Facing the solid cell west of room B from its first column.
  const c = controller({ pos: { x: 390, y: 416, z: 0 }, yaw: Math.PI });
  select(c, 15);
  c.casting.cast(false);
  assert.deepEqual(c.toasts.map((t) => t.text), ['No room for the wall here.']);
  assert.deepEqual(c.o.client.sent.filter((m) => m.type === 'castWall'), []);
});

test('server refusals: reason 7 frees the next cast at once, reason 2 does not', () => {
  // An effect spell: no repeat casting to keep quiet about "still recovering".
  for (const [reason, again, toast] of [[7, true, 'No line of sight.'], [2, false, 'Still recovering.'], [99, true, 'Cast refused (99).']]) {
    const c = controller();
    select(c, 20);
    c.casting.cast(false);
    clockNow += 50;
    c.casting.castFailed({ spellId: 20, reason, waitMs: 0 });
    assert.deepEqual(c.toasts.map((t) => t.text), [toast], `reason ${reason}`);
    assert.equal(c.casting.cast(false), again, `reason ${reason}`);
    assert.equal(c.casting.castSent?.spellId, again ? 20 : undefined);
  }

  // A refusal of an older cast leaves the newer cast's time alone.
  const c = controller();
  select(c, 10);
  c.casting.cast(false);
  clockNow += 600;
  select(c, 20);
  c.casting.cast(false);
  const newer = c.casting.lastCastAt();
  c.casting.castFailed({ spellId: 10, reason: 7, waitMs: 0 });
  assert.equal(c.casting.lastCastAt(), newer);
});

test('a cooldown: the server says how long, the next press says what is left', () => {
  const c = controller();
  select(c, 10);
  c.casting.cast(false);
  c.casting.castFailed({ spellId: 10, reason: 40, waitMs: 5000 });
  const name = book.get(10).name;
  assert.equal(c.toasts.at(-1).text, `${name} is not ready yet (5 s).`);
  clockNow += 2600;
  c.casting.cast(false);
  assert.equal(c.toasts.at(-1).text, `${name} is not ready yet (3 s).`);
  assert.equal(c.casting.castBlockLine(), `${name} not ready (3 s)`);
  clockNow += 2500;
  assert.equal(c.casting.cast(false), true);

  const ghost = controller({ client: fakeClient({ rules: { lookPitchDeg: 30, callDeadS: 8, callAgainS: 30 } }) });
  ghost.casting.castFailed({ spellId: 18, reason: 26, waitMs: 0 });
  assert.equal(ghost.toasts[0].text, 'There is no ghost of your team to call (dead 8 s, not called in the last 30 s).');

  const clock = new CooldownClock();
  clock.set(5, 1000, 0);
  assert.equal(clock.left(5, 400), 600);
  clock.set(5, 0, 400);
  assert.equal(clock.left(5, 400), 0);
});

test('holding the cast button repeats a projectile every delay + 40 ms and stops when the pointer lock goes', () => {
  const view = {};
  globalThis.document = { pointerLockElement: view, activeElement: null, querySelector: () => null };
  const c = controller({ view });
  select(c, 10);
  c.controls.press('cast', 'Mouse0');
  const at = [];
  const count = () => sentOf(c, 'castProjectile').length;
  for (let i = 0; i < 120; i++) {
    clockNow += 10;
    const before = count();
    c.casting.autocastTick(clockNow);
    if (count() > before) at.push(clockNow);
  }
  assert.deepEqual(at, [1540, 2080], 'one press, then a repeat every 540 ms');
  assert.equal(c.casting.autoCasts, 2);
  globalThis.document.pointerLockElement = null;
  clockNow += 600;
  c.casting.autocastTick(clockNow);
  assert.equal(count(), 3);
  assert.equal(c.casting.autocast.stopped, 'pointer');

  // Out of spell points it waits; a server refusal stops it, "still
  // recovering" does not.
  globalThis.document.pointerLockElement = view;
  const d = controller({ client: fakeClient({ vitals: { mana: 150, fatigue: 10000 } }) });
  d.view = view;
  select(d, 10);
  d.controls.press('cast', 'Mouse0');
  d.casting.castFailed({ spellId: 10, reason: 2, waitMs: 0 });
  assert.equal(d.casting.autocast.active, true);
  assert.deepEqual(d.toasts, []);
  d.o.client.vitals.mana = 50;
  clockNow += 600;
  d.casting.autocastTick(clockNow);
  assert.equal(sentOf(d, 'castProjectile').length, 1, 'not affordable: no repeat and no refusal shown');
  d.casting.castFailed({ spellId: 10, reason: 7, waitMs: 0 });
  assert.equal(d.casting.autocast.stopped, 'refused');
});

test('the ultimate: its refusals and the fired request', () => {
  const cases = [
    { name: 'none chosen', ult: { id: 0, flags: 1 }, toast: 'Ultimates are off in this arena.' },
    { name: 'off', ult: { id: 3, flags: 2 | 1 }, toast: 'Ultimates are off in this arena.' },
    { name: 'charging at 57 %', ult: { id: 3, flags: 0, charge: 575 }, toast: 'Your ultimate is still charging. (57%)' },
    { name: 'a ghost', ult: { id: 3, flags: 1 }, vitals: { dead: true }, toast: 'Ghosts cannot fire an ultimate.' },
    { name: 'silenced', ult: { id: 3, flags: 1 }, silenced: true, toast: 'You are silenced.' },
    { name: 'ready', ult: { id: 3, flags: 1 }, fires: true },
  ];
  for (const k of cases) {
    const client = fakeClient({
      ultimate: k.ult,
      ...(k.vitals ? { vitals: k.vitals } : {}),
      ...(k.silenced ? { ultEffect: (kind) => (kind === UltimateEffect.Silenced ? {} : undefined) } : {}),
    });
    const c = controller({ client });
    c.pitch = Math.PI / 6;
    c.casting.fireUltimate();
    if (k.fires) {
      assert.deepEqual(client.sent.map((m) => m.type), ['moveState', 'castUltimate'], k.name);
      assert.equal(Math.round(client.sent[1].pitch), 30);
    } else {
      assert.deepEqual(c.toasts.map((t) => t.text), [k.toast], k.name);
    }
  }

  // The server's refusal: the team's wait is in tenths of a second; ultimate
  // refusals keep their own throttle apart from the spell codes.
  const c = controller();
  c.casting.castFailed({ spellId: 10, reason: 7, waitMs: 0 });
  c.casting.ultimateFailed(7, 35);
  c.casting.ultimateFailed(42, 0);
  assert.deepEqual(c.toasts.map((t) => t.text), [
    'No line of sight.', 'Your team just used that ultimate - wait a moment. (4 s)', 'Your ultimate was refused.',
  ]);
});

test('E: a ghost asks to rise at most every half second; alive it works a lever, else a door', () => {
  const client = fakeClient({ vitals: { dead: true } });
  const c = controller({ client });
  c.casting.use();
  clockNow += 300;
  c.casting.use();
  assert.equal(sentOf(c, 'tapShrine').length, 1);
  assert.deepEqual(c.logs, [{ text: 'You attempt to resurrect...', tone: 'warn', category: 'system' }]);
  clockNow += 250;
  c.casting.use();
  assert.equal(sentOf(c, 'tapShrine').length, 2);

  // By the switch on room B's east wall (x 700, y 200..248).
  const lever = controller({ pos: { x: 680, y: 224, z: 0 } });
  lever.casting.use();
  assert.deepEqual(sentOf(lever, 'useTrigger'), [{ type: 'useTrigger', triggerId: 1 }]);

  // By the hand door between room A and room B.
  const door = controller({ pos: { x: 400, y: 160, z: 0 } });
  door.casting.use();
  assert.equal(door.o.arena.doors.door(0)?.state, 'opening');

  const ladder = controller();
  ladder.body = { ...ladder.body, ladder: 3 };
  ladder.casting.use();
  assert.equal(ladder.movement.ladderUse, true);
});

test('B: a shrine ahead is biased; a pool only tells how it stands', () => {
  const inertCells = { ...arenaCells(), '6,6': { ...arenaCells()['6,6'], special: 121 } };
  const cases = [
    { name: 'facing a shrine two cells away', pos: { x: 500, y: 288 }, sends: { type: 'biasShrine', shrine: 1 } },
    { name: 'facing a pool', pos: { x: 520, y: 352 }, pools: [{ id: 0, team: 2, bias: 40 }], log: 'The pool is partially biased to Moon Veil. Step into the pool to bias it.' },
    { name: 'standing in a full pool', pos: { x: 620, y: 350 }, pools: [{ id: 0, team: 1, bias: 100 }], log: 'The pool is fully biased to Cinder Vow. Pools bias on their own while you stand in them.' },
    { name: 'a Runewright in an unknown pool', pos: { x: 620, y: 350 }, cls: 1, log: 'Runewrights cannot bias pools.' },
    { name: 'facing away from everything', pos: { x: 500, y: 288 }, yaw: Math.PI, log: 'B tells how a shrine or pool stands: face one nearby. Shrines bias on their own while you stand near them, pools while you stand in them.' },
    { name: 'on an inert pool', pos: { x: 416, y: 416 }, cells: inertCells, log: 'Inert pool: no order can bias it - a Runewright\'s ley fills here.' },
  ];
  for (const k of cases) {
    const arena = buildArena(k.cells ? { cells: k.cells } : undefined);
    const c = controller({ arena, pos: { ...k.pos, z: 0 }, yaw: k.yaw ?? EAST, client: fakeClient({ pools: k.pools ?? [] }), character: { class: k.cls ?? 0 } });
    c.casting.bias();
    if (k.sends) {
      assert.deepEqual(casts(c), [k.sends], k.name);
      assert.deepEqual(c.logs, [], k.name);
    } else {
      assert.deepEqual(casts(c), [], k.name);
      assert.deepEqual(c.logs, [{ text: k.log, tone: 'warn', category: 'objectives' }], k.name);
    }
  }
});

test('pool sites: declared pools are sites with a marker, the others inert; the pool sentence', () => {
  const cells = { ...arenaCells(), '6,6': { ...arenaCells()['6,6'], special: 121 } };
  const { sites, inert } = poolSites(buildArena({ cells }));
  assert.deepEqual([...sites.keys()], [0]);
  assert.deepEqual([...inert], [1]);
  assert.deepEqual(sites.get(0).marker, { x: 608, y: 352, z: 40 });
  assert.equal(poolStateSentence({ team: 3, bias: 0 }), 'The pool is neutrally biased.');
  assert.equal(poolStateSentence({ team: 0, bias: 50 }), 'The pool is neutrally biased.');
  assert.equal(poolStateSentence({ team: 3, bias: 120 }), 'The pool is fully biased to Reed Vigil.');
});

test('costs: list position, a wild hotbar level, Lantern Rebirth and Empowered', () => {
  const c = controller();
  assert.deepEqual(c.casting.costs(book.get(10)), { sp: 100, fatigue: 1000 });
  assert.deepEqual(c.casting.costs(book.get(23)), { sp: 2625, fatigue: 10000 }, 'position 35 costs 0.75 of 35 points and tires fully');
  c.o.client.spellCosts = { all: 2, spells: new Map([[10, 1.5]]), fatigue: new Map() };
  assert.equal(c.casting.costs(book.get(10)).sp, 300);

  const wild = controller({ client: fakeClient({ wildHotbar: { keys: [23], levels: new Map([[23, 4]]) } }) });
  assert.deepEqual(wild.casting.costs(book.get(23)), { sp: 400, fatigue: 1000 });
  assert.deepEqual(wild.casting.syncBar(), [23], 'the bar is the dealt hand');

  const rebirth = controller();
  assert.deepEqual(rebirth.casting.costs(book.get(GRAND_REBIRTH)), { sp: 8000, fatigue: 10000 }, 'a full bar of each');
  rebirth.o.client.vitals = { ...rebirth.o.client.vitals, maxFatigue: 0 };
  assert.equal(rebirth.casting.costs(book.get(GRAND_REBIRTH)).fatigue, 10000, 'no maximum known counts as the full 100 %');
  const dealt = controller({ client: fakeClient({ wildHotbar: { keys: [GRAND_REBIRTH], levels: new Map([[GRAND_REBIRTH, 3]]) } }) });
  assert.equal(dealt.casting.costs(book.get(GRAND_REBIRTH)).sp, 300, 'dealt in a wild hotbar it costs by its level');

  const empowered = controller({ client: fakeClient({ ultEffect: (k) => (k === UltimateEffect.Empowered ? {} : undefined) }) });
  assert.equal(empowered.casting.costs(book.get(23)).sp, 1969);
});

test('the spell bar feed: slots with costs, kinds, text tips and the recovery share', () => {
  const c = controller({ keys: [10, 0, 13, 433] });
  const fed = [];
  c.hud = { spellBar: (...args) => fed.push(args), castBlock: (text) => fed.push(['block', text]) };
  c.o.character.companion = (2 << 4) | 0;
  book.spells[433] = { id: 433, name: '<b>Spirit Wolf</b>', type: 4, friendly: 0, rec: {} };
  try {
    c.selected = 0;
    c.casting.cast(false);
    clockNow += 125;
    c.casting.feedCasting(clockNow);
    const [slots, selected, recovery, delay] = fed[0];
    assert.equal(slots.length, 12);
    assert.equal(selected, 0);
    assert.equal(delay, 500);
    assert.equal(recovery, 0.75);
    assert.deepEqual({ ...slots[0], tip: undefined }, {
      spellId: 10, name: book.get(10).name, sp: 100, fatigue: 1000, kind: 'projectile', scope: undefined, tip: undefined, school: 1, usable: true,
    });
    assert.equal(slots[1], undefined);
    assert.ok(slots[0].tip.endsWith('Cost: 1 spell point, 10% fatigue.'), slots[0].tip);
    assert.equal(slots[2].scope, 'Targets a teammate under your crosshair (a miss if nobody is)');
    assert.equal(slots[3].name, '<b>Spirit Wolf</b>', 'names stay text');
    assert.ok(slots[3].tip.split('\n').includes('Right-click (or long-press) to change it, or /companion.'));
    assert.deepEqual(fed[1], ['block', '']);

    c.o.client.vitals.mana = 50;
    c.casting.feedCasting(clockNow);
    assert.equal(fed[2][0][0].usable, false, 'unaffordable');

    assert.equal(c.casting.openSlotMenu(3), true);
    assert.deepEqual(sentOf(c, 'chat'), [{ type: 'chat', text: '/companion wolf' }]);
    assert.equal(c.casting.openSlotMenu(0), false);

    c.selected = 13;
    c.casting.feedCasting(clockNow);
    assert.equal(c.selected, 0, 'a selection past the slot count goes back to the first slot');
  } finally {
    delete book.spells[433];
  }
});

test('readied spells: saved at once; a failed save brings the old keys back', async () => {
  const c = controller({ keys: [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0] });
  assert.equal(await c.casting.assign([12, 13]), true);
  assert.deepEqual(c.spellKeys.slice(0, 3), [12, 13, 0]);
  assert.deepEqual(sentOf(c, 'saveCharacter')[0].spellKeys.slice(0, 3), [12, 13, 0]);
  assert.equal(sentOf(c, 'saveCharacter')[0].slot, 2);

  c.o.client.saveCharacter = async () => {
    throw new Error('The server would not save the character.');
  };
  const saving = c.casting.assign([{ spell: 20 }]);
  assert.deepEqual(c.spellKeys.slice(0, 2), [20, 0], 'shown before the answer');
  assert.equal(await saving, false);
  assert.deepEqual(c.spellKeys.slice(0, 3), [12, 13, 0]);
  assert.deepEqual(c.toasts, [{ text: 'The server would not save the character.', tone: 'bad' }]);
});

test('a slot cleared on the open character sheet comes back on the sheet when the save fails', async () => {
  const page = installFakeDom();
  const c = controller({ keys: [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0] });
  let refuse;
  c.o.client.saveCharacter = () => new Promise((resolve, reject) => {
    refuse = () => reject(new Error('The server would not save the character.'));
  });
  const panel = c.sheet.openSheet();
  try {
    const shownSpells = () => panel.box.querySelectorAll('.mw-readied-slot .mw-slot-spell').slice(0, 2).map((el) => el.textContent);
    const before = shownSpells();
    assert.notEqual(before[0], 'empty');
    panel.box.querySelector('button.mw-slot-clear').click();
    assert.deepEqual(c.spellKeys.slice(0, 2), [0, 11]);
    assert.notDeepEqual(shownSpells(), before, 'the cleared slot shows at once');
    refuse();
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(c.spellKeys.slice(0, 2), [10, 11]);
    assert.deepEqual(shownSpells(), before, 'the sheet shows the spell again');
  } finally {
    panel.close();
    page.remove();
  }
});

test('the carried light: toggled at most once a second, flickering; a light effect burns brighter', () => {
  const carried = [];
  const arena = buildArena();
  arena.lighting = { setCarried: (x) => carried.push(x) };
  const c = controller({ arena });
  c.casting.toggleTorch();
  clockNow += 500;
  c.casting.toggleTorch();
  assert.deepEqual(c.toasts.map((t) => t.text), ['You carry a light']);
  const rolls = [0.9, 0.1, 0.9];
  const flickers = [];
  for (let i = 0; i < 3; i++) {
    clockNow += 100;
    flickers.push(c.casting.carryLight(clockNow, () => rolls[i]).flicker);
    clockNow += 50;
    flickers.push(c.casting.carryLight(clockNow, () => 0.5).flicker);
  }
  assert.deepEqual(flickers, [1, 1, 0, 0, 1, 1], 'a new value every 100 ms');
  assert.equal(carried.at(-1).level, 24);
  c.o.client.effects = [{ spellId: 20 }];
  assert.deepEqual(c.casting.carryLight(clockNow), { x: START.x, y: START.y, yaw: EAST, level: 40, flicker: 0 });
  clockNow += 1000;
  c.casting.toggleTorch();
  c.o.client.effects = [];
  assert.equal(c.casting.carryLight(clockNow), undefined);
  assert.equal(carried.at(-1), null);
  assert.equal(c.toasts.at(-1).text, 'Light put away');
});

test('the cast-block line, in its order', () => {
  const cases = [
    { name: 'ready', line: '' },
    { name: 'dead', client: { vitals: { dead: true } }, line: '' },
    { name: 'always-run', gait: 400, autoRun: true, line: 'Running - no casting (R: walk)' },
    { name: 'flying fast', gait: 400, flying: true, line: 'Flying fast - no casting' },
    { name: 'crouching', crouch: true, line: 'Crouching - no casting' },
    { name: 'in Elysium', pos: { x: 416, y: 416 }, special: 210, line: 'In Elysium - no casting' },
    { name: 'another place', pos: { x: 416, y: 416 }, special: 215, line: 'No casting here' },
    { name: 'too tired', client: { vitals: { mana: 5000, fatigue: 100 } }, line: 'Too tired to cast' },
  ];
  for (const k of cases) {
    const cells = k.special ? { ...arenaCells(), '6,6': { ...arenaCells()['6,6'], special: k.special } } : undefined;
    const client = fakeClient({ biasPace: { siteCastRule: true }, ...k.client });
    const c = controller({ client, arena: buildArena(cells ? { cells } : undefined), pos: { ...(k.pos ?? START), z: 0 } });
    if (k.gait) c.movement.gait = { forward: k.gait };
    c.controls.autoRun = Boolean(k.autoRun);
    c.movement.flyingNow = Boolean(k.flying);
    c.crouching = Boolean(k.crouch);
    c.selected = 0;
    assert.equal(c.casting.castBlockLine(), k.line, k.name);
  }
});

test('the readied slots read the character record as the server sends it', () => {
  const slots = readiedSlots([{ spell: 10 }, 11, { spell: 0 }, { spell: 70000 }, null, 2.5]);
  assert.deepEqual(slots, [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]);
});
