// The controller's handlers of deaths and raises over a small stand-in of
// the controller: one death voice and one toast for a death told twice,
// the shrine's raise of the own ghost, and the kill feed's " again".
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { KillMemory } from '../../../../../web/engine/src/rules/aim.js';
import { bindMechanics, serverEventMethods } from '../../../../../web/src/app/arena/serverEvents.js';
import { VitalsHud } from '../../../../../web/src/app/arena/hud/vitals/vitalsHud.js';
import { ClientState } from '../../../../../web/src/app/client/clientState.js';
import { buildArena } from '../../../engine/src/fixtures/arena.js';
import { CombatLog } from '../../../../../web/src/app/arena/combat/hitFeedback.js';
import { CalloutMerger, StingerGate, UltCallout } from '../../../../../web/src/app/arena/combat/ultimateMeter.js';
import { ExpReductionNotice } from '../../../../../web/src/app/arena/hud/hudNotes.js';
import { GoblinPoofWatch, MonsterSounds } from '../../../../../web/src/app/audio/soundRules.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { EffectKind } from '../../../../../web/engine/src/game/spells/spellBookTable.js';
import { SpellObjectKind, SpellObjectState } from '../../../../../web/engine/src/spells/spellObjectsTable.js';
import { spellFile } from '../../../engine/src/spellFileFixture.mjs';
import { partRecorders, withHudOps } from './fakeParts.mjs';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const ME = 1;

// The remote players' part over the bodies shown at `shown` (id → place).
const shownBodies = (shown) => ({ shownAt: (id) => shown.get(id), forget: (id) => shown.delete(id) });

function host({ killBanners = false } = {}) {
  const players = new Map([[2, { id: 2, name: 'Oren', team: 2 }], [3, { id: 3, name: 'Mira', team: 2 }]]);
  const said = { toasts: [], deaths: [], lines: [], tips: [], sheetRedraws: 0 };
  const h = Object.assign(Object.create(withHudOps(serverEventMethods)), {
    o: {
      team: 1,
      character: {},
      client: Object.assign(new ClientState(), { arenaPlayerId: ME, players, vitals: { dead: true } }),
      sounds: { playDeath: (id, who) => said.deaths.push(who) },
    },
    body: { x: 0, y: 0, z: 0 },
    remotePlayers: shownBodies(new Map([[2, { x: 100, y: 0, z: 0 }]])),
    effectDrawers: partRecorders(['effectDrawers']).effectDrawers,
    running: true,
    feedback: { killBanners },
    killMemory: new KillMemory(),
    deaths: new Map(),
    killBanner: { show: (b) => said.toasts.push(`banner:${b.text}`) },
    tips: { trigger: (id) => said.tips.push(id) },
    sheet: { refreshSheet: () => { said.sheetRedraws += 1; } },
    hudNow: () => 0,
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

test('the damage vignette flashes for damage or drain from someone else, never for the player\'s own', () => {
  const cases = [
    [{ attackerId: 2, damage: 30 }, [[30, 200]]],
    [{ attackerId: 2, damage: 0, power: 12 }, [[12, 80]]],
    [{ attackerId: ME, damage: 30 }, []],
    [{ attackerId: ME, damage: 0, power: 12 }, []],
    [{ attackerId: 0, damage: 30 }, []],
    [{ damage: 30 }, []],
  ];
  for (const [ev, flashes] of cases) {
    const { h } = host();
    const hurts = [];
    Object.assign(h, {
      feedback: { damageFlash: true },
      hud: { hurt: (amount, maximum) => hurts.push([amount, maximum]) },
      lavaKeeper: { swallowsHurt: () => false },
      refreshHud: () => {},
    });
    h.o.client.vitals = { dead: false, maxHp: 200, maxMana: 80 };
    h.onCombat({ type: 'hurt', ...ev });
    assert.deepEqual(hurts, flashes, JSON.stringify(ev));
  }
});

test('the same death told twice: one death voice and one toast', () => {
  const { h, said } = host();
  h.onDeath({ victimId: ME, killerId: 2 });
  h.onDeath({ victimId: ME, killerId: 2 });
  assert.deepEqual(said.deaths, [{ mine: true }]);
  assert.deepEqual(said.toasts, ['bad:Oren killed you']);
  assert.deepEqual(said.tips, ['death'], 'the tips hear of the own death once');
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

test('a kill by or of a monster, even one that has just left, reaches the kill feed as the monster lines, with the name kept as its own element', () => {
  const cases = [
    [{ victimId: ME, killerId: 40 }, ['You were slain by a Ghoul.', 'hurt', 'kills']],
    [{ victimId: 2, killerId: 40 }, ['Oren was slain by a Ghoul.', 'kill', 'kills'], 'Oren'],
    [{ victimId: 41, killerId: ME }, ['You slew a Pilgrim Musketeer!', 'hit', 'kills']],
    [{ victimId: 41, killerId: 3 }, ['Mira slew a Pilgrim Musketeer.', 'kill', 'kills'], 'Mira'],
  ];
  for (const [ev, line, nameElement] of cases) {
    const { h, said } = host();
    h.o.client.monsters.set(40, { id: 40, kind: 1 }).set(41, { id: 41, kind: 7 });
    // The musketeer has left the arena by the time its death is told.
    h.o.client.npcLeft(41);
    h.o.client.monsters.delete(41);
    const parts = [];
    const logParts = h.logParts;
    h.logParts = (p, cls, category) => { parts.push(...p); return logParts(p, cls, category); };
    h.onCombat({ type: 'kill', ...ev });
    assert.deepEqual(said.lines, [line], JSON.stringify(ev));
    if (nameElement) assert.equal(parts[0].textContent, nameElement, 'the name is an element, not text in the line');
  }
});

test('a kill by an ultimate names the ultimate in the feed after its icon (a glyph here); an unknown ultimate is left unnamed', () => {
  const cases = [
    [32512 + 6, '▣You killed Oren with Bastion!'],
    [32512 + 200, '✦You killed Oren!'],
  ];
  for (const [spellId, text] of cases) {
    const { h, said } = host();
    h.onCombat({ type: 'kill', victimId: 2, killerId: ME, spellId });
    assert.deepEqual(said.lines, [[text, 'hit', 'kills']], `spell ${spellId}`);
  }
});

test("setting off another's sign is good news when the sign helps everyone, and harm when it hurts", () => {
  // 1001 throws whoever steps on it (an Expulse effect); 1003 burns them.
  const book = new SpellBook(spellFile({
    spells: {
      1001: { name: 'Heave Stone', type: 10, death_spell_effect: 1002 },
      1002: { name: 'Heave Stone effect', type: 4, effect: EffectKind.Expulse },
      1003: { name: 'Burn Stone', type: 10, damage_base: 12 },
    },
  }));
  const cases = [
    [1001, 2, ["You set off Oren's Heave Stone.", 'good', 'combat']],
    [1003, 2, ["You set off Oren's Burn Stone!", 'hurt', 'combat']],
    [1001, 0, ['You set off a Heave Stone.', 'good', 'combat']],
  ];
  for (const [spellId, owner, line] of cases) {
    const { h, said } = host();
    h.o.book = book;
    h.onSpellObjects([{ id: 5, kind: SpellObjectKind.Sign, state: SpellObjectState.Triggered, spellId, owner, by: ME }]);
    assert.deepEqual(said.lines, [line], `sign ${spellId} of ${owner}`);
  }
});

test('a level gap is told as a quiet toast at most once a minute, and marks the match experience', (t) => {
  t.mock.timers.enable({ apis: ['Date'], now: 1_000_000 });
  const { h, said } = host();
  h.expNotice = new ExpReductionNotice();
  h.compact = false;
  h.onExp({ kind: 0, amount: 40, gapPct: 50, otherId: 2 });
  h.onExp({ kind: 0, amount: 40, gapPct: 50, otherId: 2 });
  const quiet = said.toasts.filter((x) => x.startsWith('quiet:'));
  assert.deepEqual(quiet, ['quiet:Reduced experience: these foes are far below your level (−50%)']);
  assert.equal(h.matchExpGap, 50);
  assert.equal(said.lines.at(-1)[0], '+40 exp (hit Oren; level gap −50%)');
  // The match experience on the vitals layer carries the note while marked.
  const hud = new VitalsHud();
  hud.matchExp(80);
  hud.matchExpReduced(h.matchExpGap);
  const [plain, note] = hud.matchXp.title.split('\n');
  assert.ok(plain.length > 0);
  assert.equal(note, 'Reduced experience: foes far below your level give less (−50% on the last one)');
  assert.equal(hud.matchXp.dataset.gap, '50');
  t.mock.timers.tick(60_000);
  h.onExp({ kind: 0, amount: 10, gapPct: 0 });
  assert.equal(h.matchExpGap, 0, 'the mark fades with time');
  hud.matchExpReduced(h.matchExpGap);
  assert.equal(hud.matchXp.title, plain);
  h.onExp({ kind: 0, amount: 10, gapPct: 25 });
  assert.equal(said.toasts.filter((x) => x.startsWith('quiet:')).length, 2);
});

test('the wild hot bar: a re-roll flashes the bar and toasts; a deal flashes only the first time', () => {
  const { h, said } = host();
  const bar = [];
  h.hud = { spellBarWild: (wild, flash) => bar.push([wild, flash]) };
  h.o.client.wildHotbar = { keys: [], deaths: 0, every: 3 };
  h.refreshHud = () => {};
  h.onWildHotbar('dealt', 5000);
  assert.deepEqual(bar.at(-1), [true, true]);
  h.wildBar(5000 + 1600);
  assert.deepEqual(bar.at(-1), [true, false], 'the flash lasts 1.6 s');
  h.onWildHotbar('dealt', 7000);
  assert.deepEqual(bar.at(-1), [true, false], 'a later deal does not flash again');
  assert.deepEqual(said.toasts, []);
  h.onWildHotbar('rerolled', 8000);
  assert.deepEqual(bar.at(-1), [true, true]);
  assert.deepEqual(said.toasts, ['warn:Your spells have been re-rolled!']);
  assert.equal(said.sheetRedraws, 3, 'an open character sheet shows each new hand');
});

test('the own character\'s update redraws an open character sheet; another slot\'s does not', () => {
  const { h, said } = host();
  h.o.slot = 1;
  h.refreshHud = () => {};
  h.onCharacterUpdate({ slot: 2, character: { level: 9 } });
  assert.equal(said.sheetRedraws, 0);
  h.onCharacterUpdate({ slot: 1, character: { level: 9 } });
  assert.equal(said.sheetRedraws, 1);
});

test('the goblin poofs where it died; monsters rise and wind up where they stand', () => {
  const { h } = host();
  const played = [];
  h.o.sounds = { play: (id, at) => played.push([id, at?.x, at?.y, at?.range]) };
  h.goblinPoof = new GoblinPoofWatch();
  h.monsterSounds = new MonsterSounds();
  const { client } = h.o;
  client.players.set(9, { id: 9, x: 500, y: 600, z: 0, dead: false, placed: true });
  client.players.set(20, { id: 20, x: 50, y: 60, z: 0, dead: false, placed: true });
  client.arenaEvents = { goblin: { id: 9, hp: 10, maxHp: 10 } };
  client.monsters.set(20, { id: 20, kind: 4, winding: false });
  h.creatureSounds();
  assert.deepEqual(played, [], 'the first frame only learns who is there');
  client.players.set(21, { id: 21, x: 70, y: 80, z: 0, dead: false, placed: true });
  client.monsters.set(21, { id: 21, kind: 4, winding: false });
  client.monsters.get(20).winding = true;
  client.players.get(9).dead = true;
  h.creatureSounds();
  assert.deepEqual(played, [[62, 500, 600, 1664], [55, 50, 60, 1664], [68, 70, 80, 1664]]);
  h.creatureSounds();
  assert.equal(played.length, 3, 'each told once');
});

test("the song bars show the player's own songs with Crescendo up to five", () => {
  const { h } = host();
  const shown = [];
  h.songBars = [{ update: (s) => shown.push(['first', s]) }, { update: (s) => shown.push(['second', s]) }];
  h.o.client.songs = new Map([[ME, { songId: 1501, stacks: 7 }], [2, { songId: 1502, stacks: 1 }]]);
  h.o.client.songs2 = new Map();
  h.spellName = () => 'A song';
  h.onBardSong({ kind: 1 });
  assert.deepEqual(shown, [], 'a pulse changes no bar');
  h.onBardSong({ kind: 0 });
  assert.deepEqual(shown.map(([bar, s]) => [bar, s && { ...s, name: typeof s.name }]), [
    ['first', { songId: 1501, name: 'string', stacks: 5, max: 5 }],
    ['second', undefined],
  ]);
});

test('Warfront events name the stone by its place in the list; an enemy stone under attack says nothing', () => {
  const { h, said } = host();
  h.epicToasts = [];
  h.match = { matchAlert: (text) => said.toasts.push(`alert:${text}`) };
  const view = { stones: [{ id: 'ford', name: 'The Ford' }, { id: 'mill', name: 'The Mill' }] };
  const cases = [
    [[2, 1, 1], ['good:Waystone taken: The Mill'], ['[Warfront] Waystone taken: The Mill', 'good', 'objectives']],
    [[3, 1, 0], ['alert:We\'ve lost a waystone: The Ford', 'bad:We\'ve lost a waystone: The Ford'], ['[Warfront] We\'ve lost a waystone: The Ford', 'bad', 'objectives']],
    [[4, 2, 0], [], undefined],
    [[2, 2, 7], [':Moon Veil took a waystone'], ['[Warfront] Moon Veil took a waystone', 'exp', 'objectives']],
  ];
  for (const [[kind, order, stone], toasts, line] of cases) {
    said.toasts.length = 0;
    said.lines.length = 0;
    h.onEpic(view, kind, order, stone);
    assert.deepEqual(said.toasts, toasts, `event ${kind}`);
    assert.deepEqual(said.lines[0], line, `event ${kind}`);
  }
});

test("the server's moving floors: known states at start, then each message moves the lift, carries the body and sounds", () => {
  const arena = buildArena();
  const client = new ClientState();
  client.arenaId = 4;
  const played = [];
  const h = Object.assign(Object.create(withHudOps(serverEventMethods)), {
    o: { client, arena, sounds: { play: (id, at) => played.push([id, at]) } },
    body: { x: 460, y: 200, z: 0 },
    running: true,
    cleanups: [],
  });
  // Held by the client before the arena started: the door is open.
  client.track({ type: 'mechanics', triggers: [{ id: 2, flags: 1, height: 0, position: 10000, hold: 0 }] });
  bindMechanics(h);
  assert.equal(arena.mechanics.triggers.get(2).on, true);
  assert.deepEqual(played, [[13, { x: 544, y: 480, range: 640 }]]);

  played.length = 0;
  client.track({ type: 'mechanics', triggers: [{ id: 1, flags: 1 | 2, height: 64, position: 10000, hold: 0 }] });
  assert.equal(arena.grid.cell(7, 3).floorH, 64);
  assert.equal(h.body.z, 64, 'the body on the lift rides up with it');
  assert.deepEqual(played, [[11, { x: 700, y: 224, range: 640 }]]);

  for (const off of h.cleanups) off();
  client.track({ type: 'mechanics', triggers: [{ id: 1, flags: 2, height: 0, position: 0, hold: 0 }] });
  assert.equal(arena.grid.cell(7, 3).floorH, 64, 'a stopped arena no longer follows');
  assert.equal(arena.mechanics.onSound, undefined);
});

test("another player's dispell sounds its spell's effect sound where it happened, at the spell's widest sound range; the player's own is not sounded again", () => {
  const client = new ClientState();
  client.arenaId = 4;
  client.arenaPlayerId = ME;
  const played = [];
  const spell = { id: 30, type: 8, rec: { cast_sound: 41, effect_sound: 42, sound_range: 300, death_sound_range: 900, effect_sound_range: 500 } };
  const quiet = { id: 31, type: 8, rec: { cast_sound: 41, sound_range: 300 } };
  const book = new Map([[30, spell], [31, quiet]]);
  const h = Object.assign(Object.create(withHudOps(serverEventMethods)), {
    o: { client, book, sounds: { play: (id, at) => played.push([id, at]) } },
    running: true,
  });
  client.news.on('combat', (ev) => h.onCombat(ev));
  const cases = [
    [{ id: 2, spellId: 30 }, [[42, { x: 640, y: 320, range: 900 }]]],
    [{ id: 2, spellId: 31 }, []],
    [{ id: ME, spellId: 30 }, []],
    [{ id: 2, spellId: 99 }, []],
  ];
  for (const [m, sounds] of cases) {
    played.length = 0;
    client.track({ type: 'castDispell', objectId: 7, x: 640, y: 320, z: 0, ...m });
    assert.deepEqual(played, sounds, JSON.stringify(m));
  }
});

test('a kill by an ultimate names the ultimate in the kill feed; an unknown ultimate number reads as a spell', () => {
  const cases = [[32518, 'Oren killed you with Bastion!'], [32767, 'Oren killed you!']];
  for (const [spellId, line] of cases) {
    const { h, said } = host();
    h.onCombat({ type: 'kill', victimId: ME, killerId: 2, spellId, cause: 0 });
    // The line opens with the ultimate's icon.
    assert.ok(said.lines.at(-1)[0].endsWith(line), `${spellId}: ${said.lines.at(-1)[0]}`);
  }
});

test("an enemy's threatening ultimate calls out when its caster is in sight, and not from behind a wall", () => {
  // Room A, the solid column x = 5 and room B, on row 3 of the small arena.
  const cell = (cx, cy) => ({ x: cx * 64 + 32, y: cy * 64 + 32, z: 0 });
  const cases = [[cell(4, 3), 'CATACLYSM'], [cell(6, 3), '']];
  for (const [casterAt, calledOut] of cases) {
    const { h } = host();
    const callout = new UltCallout();
    Object.assign(h, {
      o: { ...h.o, arena: buildArena(), sounds: { play: () => undefined } },
      camera: { ...cell(1, 3), z: 40 },
      remotePlayers: shownBodies(new Map([[7, casterAt]])),
      warfrontOn: () => false,
      logWorded: () => {},
      ultFiredBy: new Map(),
      ultWindups: new Map(),
      calloutMerger: new CalloutMerger(),
      stingers: new StingerGate(),
      ultCallout: callout,
    });
    h.onUltimateCast({ ultimate: 2, casterId: 7, team: 2, phase: 0 });
    assert.equal(callout.nameEl.textContent, calledOut, `caster at ${casterAt.x}, ${casterAt.y}`);
    callout.dispose();
  }
});
