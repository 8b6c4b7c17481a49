import { test, describe, beforeEach, afterEach, mock } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../../memoryStorage.mjs';
import {
  FrameBillboards, bodyArt, bodyState, readViewColours, statusMark, titleLine,
} from '../../../../../../web/src/app/arena/view/frameBillboards.js';
import { EffectDrawers } from '../../../../../../web/src/app/arena/view/effectDrawers.js';
import { setGuildNamesMode } from '../../../../../../web/src/app/display/guildNames.js';
import { makeLineup } from '../../../../../../web/src/app/arena/view/debugLineups.js';
import { RemotePlayers } from '../../../../../../web/src/app/arena/remotePlayers.js';
import { poseOf } from '../../../../../../web/src/app/arena/input/ownMovement.js';
import { applyTeamColours, saveTeamLook } from '../../../../../../web/src/app/display/hudSettings.js';
import { RemoteMotion } from '../../../../../../web/engine/src/rules/remoteMotion.js';
import { bodyFrameSet } from '../../../../../../web/engine/src/game/bodies.js';
import { monsterByCode } from '../../../../../../web/engine/src/game/matches/monsters.js';
import { ControlKind } from '../../../../../../web/engine/src/spells/ultimateFxTable.js';
import { buildArena } from '../../../../engine/src/fixtures/arena.js';

const WALL = 1_800_000_000_000;
const NOW = 50_000;
const FFA_ENEMY = '#ffa94d';

let savedFetch;
beforeEach(() => {
  installMemoryStorage();
  mock.timers.enable({ apis: ['Date'], now: WALL });
  savedFetch = globalThis.fetch;
  globalThis.fetch = async () => new Response('', { status: 404 });
});
afterEach(() => {
  mock.timers.reset();
  globalThis.fetch = savedFetch;
  delete globalThis.localStorage;
});

function fakeClient(changes = {}) {
  return {
    arenaPlayerId: 11,
    players: new Map(),
    motion: new RemoteMotion(),
    motionNow: () => NOW,
    now: () => WALL,
    arenaEvents: { bountyId: 0, goblin: undefined },
    monsters: new Map(),
    monsterOf(id) {
      const m = this.monsters.get(id);
      return m ? monsterByCode(m.kind) : undefined;
    },
    statuses: new Map(),
    status(id, kind) { return this.statuses.get(id)?.includes(kind) ? { kind } : undefined; },
    teamHealth: new Map(),
    seasonTitleOf: () => ({ title: '', rank: 0, honour: 0 }),
    laurelOf: () => 0,
    guildOf: () => undefined,
    pools: [],
    shrines: [],
    ...changes,
  };
}

// A stand-in controller with the frame's billboards made on it, beside the
// effect drawers they ask for the effects; the objectives' billboards
// (`orbBillboards`, `waystoneBillboards`) are the stand-in's fields, set by a
// test.
function controllerWith({
  client = fakeClient(), team = 1, character = { class: 0 }, arena = buildArena(), body = { x: 100, y: 100, z: 0 }, book = null, ...options
} = {}) {
  const c = { o: { client, arena, team, character }, running: true, body, yaw: 0, crouching: false };
  c.orbBillboards = () => [];
  c.waystoneBillboards = () => [];
  c.remotePlayers = new RemotePlayers({ client, running: () => c.running, clientConfigAnswered: () => {} }, { now: NOW, load: async () => 'off' });
  c.effectDrawers = new EffectDrawers({
    client, arena, book: null, sounds: null, character, team: () => team, pose: c, shownAt: (id) => c.remotePlayers.shownAt(id),
  });
  c.frameBillboards = new FrameBillboards({
    client, arena, book, character, team, pose: poseOf(c), eye: () => c.body,
    clientConfigTick: (now) => c.remotePlayers.clientConfigTick(now), placeRemotes: (now, dt) => c.remotePlayers.placeRemotes(now, dt),
    shownAt: (id) => c.remotePlayers.shownAt(id), monsterOf: (id) => client.monsterOf(id),
    bodyBillboards: (now, placed, mask) => c.effectDrawers.bodyBillboards(now, placed, mask),
    spellBillboards: (now, blending) => c.effectDrawers.spellBillboards(now, blending), drawsMark: (ultimate, key) => c.effectDrawers.drawsMark(ultimate, key),
    orbBillboards: (now, positionOf) => c.orbBillboards(now, positionOf), waystoneBillboards: (now) => c.waystoneBillboards(now),
  }, options);
  return c;
}

const remote = (id, changes = {}) => ({
  id, name: `p${id}`, team: 1, class: 0, model: 0, mage: 0, tone: 0, x: 200, y: 200, z: 0, direction: 1024, status: 0, speed: 0,
  seenAt: WALL, placed: true, dead: false, deadSince: 0, npc: false, art: undefined, ...changes,
});

function bodiesOf(c, now = NOW) {
  return c.frameBillboards.billboards(now, 0.016).filter((b) => b.bodyId !== undefined);
}

describe('dying and ghosts', () => {
  test('one second after a death the dying animation is at step 7; after 1.6 s a translucent ghost with its plate', () => {
    const client = fakeClient();
    const p = remote(5, { name: 'Ash', dead: true, deadSince: WALL - 1000, status: 0x70 });
    client.players.set(5, p);
    const arena = buildArena();
    arena.translucency = { has: (t) => t === 0 };
    const c = controllerWith({ client, arena });
    let [b] = bodiesOf(c);
    assert.equal(b.dying, true);
    assert.equal(b.step, 7);
    assert.equal(b.height, 0);
    assert.equal(b.imagenum, bodyFrameSet(0, 0, 'dying'));
    assert.equal(b.translucencyTable, undefined);

    mock.timers.tick(700);
    [b] = bodiesOf(c);
    assert.equal(b.dying, false);
    assert.equal(b.imagenum, bodyFrameSet(0, 0, 'float'));
    assert.equal(b.translucencyTable, 0);
    assert.equal(b.dither, undefined);
    assert.deepEqual(b.nameplate, { text: 'Ash (ghost)', color: '#999', minor: true });
  });

  test('without a translucency table the ghost is dithered', () => {
    const client = fakeClient();
    client.players.set(5, remote(5, { dead: true, deadSince: WALL - 5000 }));
    const [b] = bodiesOf(controllerWith({ client }));
    assert.equal(b.dither, true);
    assert.equal(b.translucencyTable, undefined);
  });
});

describe('plates and marks', () => {
  test('in a free for all every plate is in the ffa-enemy colour and no team marks or bars show', () => {
    saveTeamLook({ marks: true, allyBars: 'always' });
    const client = fakeClient();
    for (const [id, team] of [[5, 1], [6, 2], [7, 0]]) {
      client.players.set(id, remote(id, { team }));
      client.teamHealth.set(id, 50);
    }
    const bodies = bodiesOf(controllerWith({ client, team: 0 }));
    assert.equal(bodies.length, 3);
    for (const b of bodies) {
      assert.equal(b.nameplate.color, FFA_ENEMY);
      assert.equal(b.nameplate.mark, undefined);
      assert.equal(b.nameplate.bar, undefined);
      assert.equal(b.body.team, 0, 'bodies wear no order in a free for all');
    }
  });

  test('between orders: marks on everyone, the health bar over living teammates only', () => {
    saveTeamLook({ marks: true, allyBars: 'always' });
    const client = fakeClient();
    client.players.set(5, remote(5, { team: 1 }));
    client.players.set(6, remote(6, { team: 2 }));
    client.teamHealth.set(5, 40);
    client.teamHealth.set(6, 70);
    const [mate, enemy] = bodiesOf(controllerWith({ client, team: 1 }));
    assert.equal(mate.nameplate.mark, 'C');
    assert.equal(mate.nameplate.bar, 0.4);
    assert.equal(enemy.nameplate.mark, 'V');
    assert.equal(enemy.nameplate.bar, undefined);
    assert.equal(enemy.body.team, 2);
  });

  test('a bounty glows with its starred plate; a Warden sees a hurt body outlined', () => {
    const client = fakeClient();
    client.arenaEvents.bountyId = 5;
    client.players.set(5, remote(5, { name: 'Rook', status: 64 }));
    const [b] = bodiesOf(controllerWith({ client, character: { class: 3 } }));
    assert.equal(b.glow, 31);
    assert.equal(b.nameplate.text, '★ Rook ★');
    assert.equal(b.nameplate.color, '#ffd54f');
    assert.equal(b.nameplate.outline, '#fff');
  });

  test('a floating monster bobs, is tinted and dithered while its art is missing, and shows its health', () => {
    const client = fakeClient();
    client.players.set(9, remote(9, { name: 'x', npc: true, art: 'banshee', z: 0 }));
    client.monsters.set(9, { id: 9, kind: 2, hpPct: 50, winding: true });
    const [b] = bodiesOf(controllerWith({ client }));
    const bob = 10 + 4 * Math.sin(NOW / 420);
    assert.ok(Math.abs(b.z - bob) < 1e-9);
    assert.equal(b.tint, 'banshee');
    assert.equal(b.dither, true);
    assert.equal(b.imagenum, bodyFrameSet(0, 0, 'float'), 'a floating monster alive flies');
    assert.deepEqual(b.nameplate, { text: 'Banshee 50% !', color: FFA_ENEMY });
  });

  test('the goblin shows its health in its colour; an orb carrier says what it carries', () => {
    const client = fakeClient({ orbs: [{ team: 3, carrier: 6 }] });
    client.arenaEvents.goblin = { id: 5, hp: 30, maxHp: 120 };
    client.players.set(5, remote(5, { name: 'Gob', npc: true }));
    client.players.set(6, remote(6, { name: 'Carrier', team: 2 }));
    const [goblin, carrier] = bodiesOf(controllerWith({ client }));
    assert.equal(goblin.tint, 'goblin');
    assert.deepEqual([goblin.nameplate.text, goblin.nameplate.color], ['Gob 25%', '#b8ff5a']);
    assert.equal(carrier.nameplate.text, 'Carrier ● Reed Vigil orb');
  });
});

describe('standing and walking', () => {
  const cases = [
    ['standing', {}, { pose: 'walk', step: 0, height: 64 }],
    ['walking', { walking: true }, { pose: 'walk', step: Math.floor(NOW / 110), height: 64 }],
    ['crouching', { status: 16 }, { pose: 'crouch', step: 0, height: 32 }],
    ['flying', { status: 32 }, { pose: 'float', step: 0, height: 64 }],
    ['a dead body does not crouch', { dead: true, status: 16, since: 5000 }, { pose: 'float', step: 0, height: 64 }],
  ];
  for (const [name, { walking = false, status = 0, dead = false, since = Infinity }, expected] of cases) {
    test(name, () => {
      const s = bodyState({ status, dead }, { now: NOW, sinceDeath: since, walking, floats: false });
      assert.deepEqual({ pose: s.pose, step: s.step, height: s.height }, expected);
    });
  }

  test('a body walks for a while after a report with speed, then stands', () => {
    const client = fakeClient();
    client.players.set(5, remote(5, { speed: 3, seenAt: WALL }));
    const c = controllerWith({ client });
    assert.equal(bodiesOf(c)[0].step, Math.floor(NOW / 110));
    mock.timers.tick(500);
    client.now = () => WALL + 500;
    assert.equal(bodiesOf(c, NOW + 500)[0].step, 0, 'past 450 ms without a report');
  });
});

test('the status mark is the first status held; Steadfast yields to a hard control', () => {
  const cases = [
    [[], undefined],
    [[ControlKind.Root, ControlKind.Fear], { text: 'Fear', color: '#e6b3ff' }],
    [[ControlKind.Steadfast], { text: 'Steadfast', color: '#cfe7ff' }],
    [[ControlKind.Steadfast, ControlKind.Swap, ControlKind.SureFooting], { text: 'Sure Footing', color: '#cfe7ff' }],
  ];
  for (const [held, expected] of cases) assert.deepEqual(statusMark((kind) => held.includes(kind)), expected, JSON.stringify(held));
});

describe('pool labels', () => {
  // The fixture's pool 0 is marked at (608, 352).
  const cases = [
    ['standing in the pool: no label', { x: 650, y: 340 }, undefined],
    ['1,500 units away: no label', { x: 608 - 1500, y: 352 }, undefined],
    ['1,000 units away: the neutral label', { x: 608, y: 352 + 1000 }, { text: '◇ Neutral pool', color: '#999' }],
  ];
  for (const [name, eye, expected] of cases) {
    test(name, () => {
      const c = controllerWith({ body: { ...eye, z: 0 } });
      const labels = c.frameBillboards.billboards(NOW, 0.016).filter((b) => b.labelOnly);
      assert.deepEqual(labels.map((b) => b.nameplate)[0], expected);
      if (expected) assert.deepEqual([labels[0].x, labels[0].y, labels[0].z], [608, 352, 40]);
    });
  }

  test("a biased pool is labelled in its order's colour", () => {
    const client = fakeClient({ pools: [{ id: 0, team: 2, bias: 40, power: 1 }] });
    const c = controllerWith({ client, body: { x: 100, y: 352, z: 0 } });
    const [label] = c.frameBillboards.billboards(NOW, 0.016).filter((b) => b.labelOnly);
    assert.deepEqual(label.nameplate, { text: '◆ Moon Veil pool 40%', color: '#fff' });
  });
});

test("the shrine pedestal carries its Keystone look from the client's shrine state", () => {
  const client = fakeClient({ shrines: [{ id: 1, team: 2, bias: 0, power: 3 }, { id: 255, team: 0, bias: 0 }] });
  const c = controllerWith({ client });
  const shrine = c.frameBillboards.billboards(NOW, 0.016).find((b) => b.keystone);
  assert.deepEqual(shrine.keystone, { state: 'broken', frame: shrine.keystone.frame, team: 2 });
  assert.equal(shrine.colorTable, 4, 'no bias: the neutral table');
});

test('view colours come from the page properties, with their defaults', () => {
  const colours = readViewColours((name) => ({ '--vq-view-team-sable': ' #c33 ', '--vq-goblin': '' })[name]);
  assert.equal(colours.team1, '#c33');
  assert.equal(colours.goblin, '#b8ff5a');
  assert.equal(colours.nameShadow, '#0b1017');
  assert.equal(readViewColours(() => { throw new Error('no style'); }).muted, '#999');
});

test('the effects get the bodies where they are drawn; roots the Druid effects draw are skipped', () => {
  const client = fakeClient({ vitals: { dead: false } });
  client.players.set(5, remote(5, { team: 2, x: 300, y: 320 }));
  client.statuses.set(5, [ControlKind.Stun]);
  const c = controllerWith({ client });
  const calls = {};
  c.effectDrawers.controlFx = {
    billboards(now, posOf, me, held, skip) {
      calls.control = { me, at: posOf(5), own: posOf(11), held: held(5), free: held(11), skipRoot: skip(ControlKind.Root, 5), skipStun: skip(ControlKind.Stun, 5) };
      return [{ x: 1, y: 2, z: 3, control: true }];
    },
  };
  c.effectDrawers.druidFx = {
    drawsRoot: (id) => id === 5,
    billboards(now, ctx) {
      calls.druid = ctx.bodies.map((b) => [b.id, b.x, b.y, b.team]);
      return [{ x: 4, y: 5, z: 6, druid: true }];
    },
  };
  const list = c.frameBillboards.billboards(NOW, 0.016);
  assert.deepEqual(calls.control, {
    me: 11, at: { x: 300, y: 320, z: 0 }, own: { x: 100, y: 100, z: 0 }, held: true, free: false, skipRoot: true, skipStun: false,
  });
  assert.deepEqual(calls.druid, [[5, 300, 320, 2], [11, 100, 100, 1]]);
  const at = (pred) => list.findIndex(pred);
  assert.ok(at((b) => b.bodyId === 5) < at((b) => b.control) && at((b) => b.control) < at((b) => b.druid), 'bodies, then effects');
});

test('spell effects are told whether the arena blends, and come after the bodies with the spell objects last', () => {
  const arena = buildArena();
  arena.translucency = { has: () => true };
  const client = fakeClient();
  client.players.set(5, remote(5));
  const c = controllerWith({ client, arena });
  c.effectDrawers.fx = { blending: false, billboards() { return [{ x: 0, y: 0, z: 0, spell: this.blending }]; } };
  c.effectDrawers.objects.billboards = (now, blending) => [{ x: 0, y: 0, z: 0, sign: blending }];
  const list = c.frameBillboards.billboards(NOW, 0.016);
  const kinds = list.map((b) => (b.bodyId !== undefined ? 'body' : b.spell !== undefined ? `spell ${b.spell}` : b.sign !== undefined ? `sign ${b.sign}` : 'other'));
  assert.deepEqual(kinds.filter((k) => k !== 'other'), ['body', 'spell true', 'sign true']);
});

test('the view colours are read at most every 2 s, and at once after a team-colour change', (t) => {
  const props = { '--vq-view-team-sable': '#111' };
  const root = { setAttribute() {}, removeAttribute() {} };
  globalThis.document = { documentElement: root };
  globalThis.getComputedStyle = () => ({ getPropertyValue: (name) => props[name] ?? '' });
  t.after(() => {
    delete globalThis.document;
    delete globalThis.getComputedStyle;
  });
  const c = controllerWith();
  assert.equal(c.frameBillboards.colours(NOW).team1, '#111');
  props['--vq-view-team-sable'] = '#222';
  assert.equal(c.frameBillboards.colours(NOW + 1999).team1, '#111', 'not again within 2 s');
  assert.equal(c.frameBillboards.colours(NOW + 2000).team1, '#222');
  props['--vq-view-team-sable'] = '#333';
  applyTeamColours({ ffa: false, team: 1 }, { mode: 'allies' });
  assert.equal(c.frameBillboards.colours(NOW + 2100).team1, '#333', 'a team-colour change is read at once');
  c.frameBillboards.dispose();
  applyTeamColours(undefined, { mode: 'normal' });
});

describe('the title line under a name', () => {
  const colours = { dev: '#ff8a1f' };
  const cases = [
    ['a developer, in the developer colour', [{ dev: true, title: 'Hero' }, '', false], { sub: 'Dev', subColor: '#ff8a1f' }],
    ["a developer who is the bounty keeps the bounty's colour", [{ dev: true }, '', true], { sub: 'Dev' }],
    ['a community manager', [{ cm: true }, '', false], { sub: 'CM' }],
    ['a community manager with a title', [{ cm: true, title: 'Warden of Tales' }, '<Iron Wolves>', false], { sub: 'CM · Warden of Tales' }],
    ["the guild's line before the season title", [{ title: 'Hero', season: 2 }, '<Iron Wolves>', false], { sub: '<Iron Wolves>' }],
    ['the season title with its season', [{ title: 'Hero', season: 0 }, '', false], { sub: 'Hero' }],
    ['nothing to say', [{ title: '' }, '', false], {}],
  ];
  for (const [name, [info, guild, bounty], expected] of cases) {
    test(name, () => assert.deepEqual(titleLine(info, guild, bounty, colours), expected));
  }

  test('plates carry the guild display and the Arch Magus mark; ghosts carry no title', () => {
    const client = fakeClient({
      seasonTitleOf: (name) => ({ Ash: { dev: true }, Bea: { title: 'Hero' } })[name] ?? { title: '' },
      guildOf: (name) => (name === 'Bea' || name === 'Cid' ? { tag: 'IRW', name: 'Iron Wolves' } : undefined),
    });
    client.players.set(5, remote(5, { name: 'Ash', class: 4 }));
    client.players.set(6, remote(6, { name: 'Bea' }));
    client.players.set(7, remote(7, { name: 'Cid', dead: true, deadSince: WALL - 5000 }));
    let [ash, bea, cid] = bodiesOf(controllerWith({ client }));
    assert.deepEqual([ash.nameplate.text, ash.nameplate.sub, ash.nameplate.subColor], ['[ARCH] Ash', 'Dev', '#ff8a1f']);
    assert.deepEqual([bea.nameplate.text, bea.nameplate.sub], ['Bea [IRW]', 'Hero']);
    assert.deepEqual([cid.nameplate.text, cid.nameplate.sub], ['Cid (ghost)', undefined]);

    setGuildNamesMode('full');
    [, bea] = bodiesOf(controllerWith({ client }));
    assert.deepEqual([bea.nameplate.text, bea.nameplate.sub], ['Bea', '<Iron Wolves>']);
    setGuildNamesMode('none');
    [, bea] = bodiesOf(controllerWith({ client }));
    assert.deepEqual([bea.nameplate.text, bea.nameplate.sub], ['Bea', 'Hero']);
    setGuildNamesMode('tag');
  });
});

describe('the art a body wears', () => {
  // A look library that has loaded the arts given and records what is asked.
  function looks(loaded = []) {
    const asked = [];
    const prefetched = [];
    return {
      asked, prefetched,
      loaded: (art) => loaded.includes(art),
      wantsRgba: () => false,
      want: (art) => asked.push(art),
      prefetch: (art) => prefetched.push(art),
    };
  }

  test('a Druid without art of its own wears the Druid look once it has loaded, and asks for it meanwhile', () => {
    const lib = looks();
    assert.equal(bodyArt({ class: 5 }, { looks: lib }), undefined);
    assert.deepEqual(lib.asked, ['druid']);
    assert.equal(bodyArt({ class: 5 }, { looks: looks(['druid']) }), 'druid');
    assert.equal(bodyArt({ class: 5, art: 'wild-turkey' }, { looks: looks(['druid']) }), 'wild-turkey', 'its own look first');
    assert.equal(bodyArt({ class: 0 }, { looks: looks(['druid']) }), undefined);
  });

  test("a monster shows its fallback art until its own has loaded", () => {
    const gobbler = monsterByCode(6);
    const lib = looks();
    assert.equal(bodyArt({}, { monster: gobbler, looks: lib }), 'scarecrow');
    assert.deepEqual(lib.asked, ['gobbler']);
    assert.equal(bodyArt({}, { monster: gobbler, looks: looks(['gobbler']) }), 'gobbler');
    assert.equal(bodyArt({}, { monster: monsterByCode(4), looks: looks() }), 'scarecrow', 'no fallback: its own art');
  });

  test('a tinted character draws no art until its art has loaded; a player look is prefetched', () => {
    const lib = looks();
    assert.equal(bodyArt({ art: 'spirit-wolf', npc: true }, { tinted: true, looks: lib }), undefined);
    assert.deepEqual(lib.asked, ['spirit-wolf']);
    assert.equal(bodyArt({ art: 'spirit-wolf' }, { tinted: true, looks: looks(['spirit-wolf']) }), 'spirit-wolf');
    assert.equal(bodyArt({ art: 'wild-turkey' }, { looks: lib }), 'wild-turkey');
    assert.deepEqual(lib.prefetched, ['wild-turkey']);
  });

  test('a drawn look carries its own draw scale; a tinted wolf without art is tinted and dithered', () => {
    const client = fakeClient();
    client.players.set(5, remote(5, { class: 5 }));
    client.players.set(6, remote(6, { npc: true, art: 'spirit-wolf' }));
    const c = controllerWith({ client, looks: looks(['druid']) });
    const [druid, wolf] = bodiesOf(c);
    assert.deepEqual([druid.art, druid.drawScale], ['druid', 0.84]);
    assert.equal(wolf.art, undefined);
    assert.deepEqual([wolf.tint, wolf.dither, wolf.body.team], ['spirit-wolf', true, 0]);
  });
});

describe('marks, lineups, the Cradle and the order of the list', () => {
  test('meteor marks come after the bodies and before the effects, masked through the mark masks', () => {
    const client = fakeClient({ eventMarks: [{ kind: 1, x: 500, y: 500, z: 0, radius: 100, at: WALL + 3000, targetId: 11 }], ultMarks: new Map() });
    client.players.set(5, remote(5));
    const covered = new Uint8Array(24 * 24);
    for (let j = 0; j < 24; j++) for (let i = 12; i < 24; i++) covered[j * 24 + i] = 1;
    const calls = [];
    const markMasks = {
      get(arena, m, eye) {
        calls.push(['get', m.kind, eye]);
        return { x0: m.x - m.radius, y0: m.y - m.radius, cell: (2 * m.radius) / 24, covered };
      },
      endFrame() { calls.push(['end']); },
    };
    const c = controllerWith({ client, book: { get: (id) => (id === 2 ? { rec: { imagenum: 9 } } : undefined) }, markMasks });
    c.effectDrawers.controlFx = { billboards: () => [{ x: 0, y: 0, z: 0, control: true }] };
    const list = c.frameBillboards.billboards(NOW, 0.016);
    const flames = list.filter((b) => b.fx?.spell === 2);
    assert.ok(flames.length > 0 && flames.length < 14, 'the half the mask leaves out is not drawn');
    assert.ok(flames.every((b) => b.x >= 500));
    assert.deepEqual(calls, [['get', 1, 16], ['end']]);
    const at = (pred) => list.findIndex(pred);
    assert.ok(at((b) => b.bodyId === 5) < at((b) => b.fx?.spell === 2) && at((b) => b.fx?.spell === 2) < at((b) => b.control));
  });

  test('a decal mark gets the mask in the form the renderers clip with', () => {
    const client = fakeClient({ eventMarks: [{ kind: 1, x: 500, y: 500, z: 0, radius: 100, at: WALL + 3000, targetId: 0 }], ultMarks: new Map() });
    const arena = buildArena();
    arena.sprites = { skinArtSet: { ready: () => true } };
    const covered = new Uint8Array(24 * 24).fill(1);
    const mask = { x0: 400, y0: 400, cell: 200 / 24, covered };
    const c = controllerWith({ client, arena, markMasks: { get: () => mask, endFrame() {} } });
    const decals = c.frameBillboards.billboards(NOW, 0.016).filter((b) => b.decal);
    const again = c.frameBillboards.billboards(NOW + 16, 0.016).filter((b) => b.decal);
    assert.equal(decals.length, 1);
    assert.deepEqual([decals[0].decal.mask.n, decals[0].decal.mask.bits, decals[0].decal.mask.x0], [24, covered, 400]);
    assert.equal(again[0].decal.mask, decals[0].decal.mask, 'one record per mask');
  });

  test('the debug lineups stand in a row in front of the eye until cleared', () => {
    const c = controllerWith({ body: { x: 1000, y: 1000, z: 0 } });
    assert.equal(c.frameBillboards.setLineup('bodies', [{ model: 0, label: 'a' }, { model: 1, art: 'wild-turkey', pose: 'crouch' }]), 2);
    assert.equal(c.frameBillboards.setLineup('objects', [{ kind: 'cradle', state: 'moving', team: 2 }, { kind: 'keystone', state: 'broken', team: 1 }]), 2);
    const list = c.frameBillboards.billboards(NOW, 0.016);
    const bodies = list.filter((b) => b.body && b.bodyId === undefined && b.nameplate?.minor);
    assert.equal(bodies.length, 2);
    assert.ok(bodies.every((b) => Math.abs(b.x - 1192) < 1e-9), 'one row, 192 ahead along the facing (+x)');
    assert.ok(Math.abs(bodies[1].y - bodies[0].y - 96) < 1e-9);
    assert.deepEqual([bodies[1].art, bodies[1].height], ['wild-turkey', 32]);
    const cradle = list.find((b) => b.escort);
    const keystone = list.filter((b) => b.keystone).at(-1);
    assert.deepEqual([cradle.escort.state, cradle.escort.team], ['moving', 2]);
    assert.deepEqual([keystone.keystone.state, keystone.keystone.team], ['broken', 1]);
    c.frameBillboards.setLineup('bodies', undefined);
    c.frameBillboards.setLineup('objects', []);
    assert.equal(c.frameBillboards.billboards(NOW, 0.016).filter((b) => b.escort || (b.body && b.bodyId === undefined)).length, 0);
  });

  test('the Cradle stands where it has rolled since its report, blocks bodies while the escort runs, then is gone', () => {
    const client = fakeClient();
    client.escort = { on: true, attackers: 1, defenders: 2, phase: 1, x: 1000, y: 1000, z: 0, direction: 1024, velocity: 55, at: WALL - 200, reached: 0 };
    const arena = buildArena();
    const c = controllerWith({ client, arena });
    c.effectDrawers.fx = { billboards: () => [{ x: 0, y: 0, z: 0, spell: true }] };
    c.waystoneBillboards = () => [{ x: 0, y: 0, z: 0, waystone: { set: 'owned-idle' } }];
    const list = c.frameBillboards.billboards(NOW, 0.016);
    const cradle = list.find((b) => b.escort);
    // Heading a quarter turn: along -x at 55 units a second for 0.2 s.
    assert.ok(Math.abs(cradle.x - (1000 - 11)) < 1e-9 && Math.abs(cradle.y - 1000) < 1e-9);
    assert.deepEqual([cradle.escort.state, cradle.escort.team, cradle.facing], ['moving', 1, 1024]);
    assert.deepEqual(arena.obstacles, [{ x: cradle.x, y: 1000, z: 0, r: 40, h: 110 }]);
    const kinds = list.map((b) => (b.spell ? 'spell' : b.escort ? 'cradle' : b.waystone ? 'waystone' : '')).filter(Boolean);
    assert.deepEqual(kinds, ['spell', 'cradle', 'waystone']);

    client.escort = undefined;
    assert.equal(c.frameBillboards.billboards(NOW + 16, 0.016).some((b) => b.escort), false);
    assert.equal(arena.obstacles, undefined);
  });

  test('orbs come from the shrine tracker with the bodies where they are drawn', () => {
    const client = fakeClient();
    client.players.set(5, remote(5, { x: 300, y: 320 }));
    const c = controllerWith({ client });
    c.orbBillboards = (now, posOf) => [{ x: 0, y: 0, z: 0, orbAt: [posOf(5), posOf(11), posOf(99)] }];
    const orb = c.frameBillboards.billboards(NOW, 0.016).find((b) => b.orbAt);
    assert.deepEqual(orb.orbAt, [{ x: 300, y: 320, z: 0, height: 64 }, { x: 100, y: 100, z: 0, height: 64 }, undefined]);
  });
});

test('a lineup crosses the view ahead of the eye whichever way it faces, and is cut at 32', () => {
  const close = (a, b) => Math.abs(a - b) < 1e-9;
  const north = makeLineup([{}, {}], { x: 0, y: 0, z: 5 }, Math.PI / 2);
  assert.ok(north.every((s) => close(s.y, 192) && s.z === 5));
  assert.deepEqual(north.map((s) => Math.round(s.x)), [48, -48]);
  const west = makeLineup([{}], { x: 100, y: 100, z: 0 }, Math.PI);
  assert.ok(close(west[0].x, 100 - 192) && close(west[0].y, 100));
  assert.equal(makeLineup(Array.from({ length: 40 }, () => ({})), { x: 0, y: 0, z: 0 }, 0).length, 32);
  assert.equal(makeLineup([], { x: 0, y: 0, z: 0 }, 0), undefined);
  assert.equal(makeLineup('not a list', { x: 0, y: 0, z: 0 }, 0), undefined);
});
