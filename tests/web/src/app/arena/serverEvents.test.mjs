// The arena's server events over stand-ins of the other parts: one death
// voice and one toast for a death told twice, the shrine's raise of the own
// ghost, the kill feed's " again", and the world's and the ultimates' news.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { EventWords, ServerEvents, bindMechanics } from '../../../../../web/src/app/arena/serverEvents.js';
import { CombatEvents } from '../../../../../web/src/app/arena/combatEvents.js';
import { UltimateEvents } from '../../../../../web/src/app/arena/ultimateEvents.js';
import { WorldEvents } from '../../../../../web/src/app/arena/worldEvents.js';
import { VitalsHud } from '../../../../../web/src/app/arena/hud/vitals/vitalsHud.js';
import { vitalsPieces } from './fakeParts.mjs';
import { ClientState } from '../../../../../web/src/app/client/clientState.js';
import { buildArena } from '../../../engine/src/fixtures/arena.js';
import { UltCallout } from '../../../../../web/src/app/arena/combat/ultimateMeter.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { EffectKind } from '../../../../../web/engine/src/game/spells/spellBookTable.js';
import { SpellObjectKind, SpellObjectState } from '../../../../../web/engine/src/spells/spellObjectsTable.js';
import { spellFile } from '../../../engine/src/spellFileFixture.mjs';
import { ArenaFeed } from '../../../../../web/src/app/arena/combat/feed.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const ME = 1;

// Every port of `Part` a stand-in that does nothing, under `given`.
const stand = (Part, given) => ({ ...Object.fromEntries(Part.PORTS.map((name) => [name, () => {}])), ...given });

// The ports the three kinds of events share, over two players of the other
// order: what the HUD, tips and sheet are told lands in `said`.
function host({ killBanners = false, book = null } = {}) {
  const players = new Map([[2, { id: 2, name: 'Oren', team: 2 }], [3, { id: 3, name: 'Mira', team: 2 }]]);
  const said = { toasts: [], deaths: [], lines: [], tips: [], sheetRedraws: 0 };
  const client = Object.assign(new ClientState(), { arenaPlayerId: ME, players, vitals: { dead: true } });
  const who = (id, cap) => {
    const name = id === ME ? (cap ? 'You' : 'you') : players.get(id)?.name ?? `#${id}`;
    return { textContent: name };
  };
  const logParts = (parts, cls, category) => {
    said.lines.push([parts.map((p) => (typeof p === 'string' ? p : p.textContent)).join(''), cls, category]);
    return false;
  };
  const ports = {
    team: 1,
    character: {},
    client,
    book,
    sounds: { playDeath: (id, whose) => said.deaths.push(whose) },
    body: () => ({ x: 0, y: 0, z: 0 }),
    shownAt: (id) => new Map([[2, { x: 100, y: 0, z: 0 }]]).get(id),
    running: () => true,
    compact: () => false,
    feedback: () => ({ killBanners }),
    killBanner: { show: (b) => said.toasts.push(`banner:${b.text}`) },
    trigger: (id) => said.tips.push(id),
    refreshSheet: () => { said.sheetRedraws += 1; },
    hudNow: () => 0,
    toast: (text, tone) => said.toasts.push(`${tone}:${text}`),
    who,
    orderOf: (id) => (id === ME ? 1 : players.get(id)?.team ?? 0),
    chatFreeForAll: () => false,
    logParts,
    logLine: (text, cls, category) => said.lines.push([text, cls, category]),
  };
  Object.assign(ports, new EventWords({ ...ports, listing: null }).ports());
  return { ports, said, client };
}

const combatOf = (ports, given = {}) => new CombatEvents(stand(CombatEvents, { ...ports, ...given }));
const worldOf = (ports, given = {}) => new WorldEvents(stand(WorldEvents, { ...ports, ...given }));
// The whole part over the page, its other parts stand-ins, the HUD's pieces
// those of a vitals layer.
function serverEventsOf(ports, given = {}) {
  const pieces = vitalsPieces();
  return new ServerEvents(stand(ServerEvents, {
    ...ports, listing: null, arena: {}, slot: 0, root: document.createElement('div'), topBar: document.createElement('div'), pieces: () => pieces,
    leaving: () => false, arenaFeed: new ArenaFeed(), ...given,
  }), { loadIcons: () => {} });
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
    const { ports, client } = host();
    const hurts = [];
    const h = combatOf(ports, {
      feedback: () => ({ damageFlash: true }), hurt: (amount, maximum) => hurts.push([amount, maximum]), refreshHud: () => {},
    });
    client.vitals = { dead: false, maxHp: 200, maxMana: 80 };
    h.onCombat({ type: 'hurt', ...ev });
    assert.deepEqual(hurts, flashes, JSON.stringify(ev));
  }
});

test('the same death told twice: one death voice and one toast', () => {
  const { ports, said } = host();
  const h = combatOf(ports);
  h.onCombat({ type: 'death', victimId: ME, killerId: 2 });
  h.onCombat({ type: 'death', victimId: ME, killerId: 2 });
  assert.deepEqual(said.deaths, [{ mine: true }]);
  assert.deepEqual(said.toasts, ['bad:Oren killed you']);
  assert.deepEqual(said.tips, ['death'], 'the tips hear of the own death once');
  h.onCombat({ type: 'death', victimId: 2, killerId: ME });
  h.onCombat({ type: 'death', victimId: 2, killerId: ME });
  assert.deepEqual(said.deaths[1], { byMe: true, dx: 100, dy: 0 });
  assert.equal(said.deaths.length, 2);
});

test('with kill banners on the own death shows "Slain by <name>"', () => {
  const { ports, said } = host({ killBanners: true });
  const h = combatOf(ports);
  h.onCombat({ type: 'death', victimId: ME, killerId: 3 });
  assert.deepEqual(said.toasts, ['banner:Slain by Mira']);
});

test('a raise by 254 of the own ghost toasts the order\'s power and tells of Elysium; another raise is a new death', () => {
  const { ports, said } = host();
  const h = combatOf(ports);
  h.onCombat({ type: 'death', victimId: ME, killerId: 2 });
  h.onCombat({ type: 'raised', targetId: ME, sourceId: 254, flag: 0 });
  assert.equal(said.toasts.at(-1), 'good:You tap the power of Cinder Vow and resurrect!');
  assert.match(said.lines.at(-1)[0], /^You are in Elysium/);
  h.onCombat({ type: 'death', victimId: ME, killerId: 2 });
  assert.equal(said.deaths.length, 2);
  h.onCombat({ type: 'raised', targetId: 2, sourceId: 3, flag: 0 });
  assert.deepEqual(said.lines.at(-1), ['Mira raises Oren.', 'kill', 'kills']);
  h.onCombat({ type: 'kill', victimId: 2, killerId: ME });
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
    const { ports, said, client } = host();
    client.monsters.set(40, { id: 40, kind: 1 }).set(41, { id: 41, kind: 7 });
    // The musketeer has left the arena by the time its death is told.
    client.npcLeft(41);
    client.monsters.delete(41);
    const parts = [];
    const h = combatOf(ports, { logParts: (p, cls, category) => { parts.push(...p); return ports.logParts(p, cls, category); } });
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
    const { ports, said } = host();
    const h = combatOf(ports);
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
    const { ports, said, client } = host({ book });
    const events = serverEventsOf(ports);
    client.news.tell('spellObjects', [{ id: 5, kind: SpellObjectKind.Sign, state: SpellObjectState.Triggered, spellId, owner, by: ME }]);
    events.dispose();
    assert.deepEqual(said.lines, [line], `sign ${spellId} of ${owner}`);
  }
});

test('a level gap is told as a quiet toast at most once a minute, and marks the match experience', (t) => {
  t.mock.timers.enable({ apis: ['Date'], now: 1_000_000 });
  const { ports, said } = host();
  const h = combatOf(ports);
  h.onCombat({ type: 'exp', kind: 0, amount: 40, gapPct: 50, otherId: 2 });
  h.onCombat({ type: 'exp', kind: 0, amount: 40, gapPct: 50, otherId: 2 });
  const quiet = said.toasts.filter((x) => x.startsWith('quiet:'));
  assert.deepEqual(quiet, ['quiet:Reduced experience: these foes are far below your level (−50%)']);
  assert.equal(h.matchExpGap(), 50);
  assert.equal(said.lines.at(-1)[0], '+40 exp (hit Oren; level gap −50%)');
  // The match experience on the vitals layer carries the note while marked.
  const hud = new VitalsHud();
  hud.matchExp(80);
  hud.matchExpReduced(h.matchExpGap());
  const [plain, note] = hud.matchXp.title.split('\n');
  assert.ok(plain.length > 0);
  assert.equal(note, 'Reduced experience: foes far below your level give less (−50% on the last one)');
  assert.equal(hud.matchXp.dataset.gap, '50');
  t.mock.timers.tick(60_000);
  h.onCombat({ type: 'exp', kind: 0, amount: 10, gapPct: 0 });
  assert.equal(h.matchExpGap(), 0, 'the mark fades with time');
  hud.matchExpReduced(h.matchExpGap());
  assert.equal(hud.matchXp.title, plain);
  h.onCombat({ type: 'exp', kind: 0, amount: 10, gapPct: 25 });
  assert.equal(said.toasts.filter((x) => x.startsWith('quiet:')).length, 2);
});

test('the wild hot bar: a re-roll flashes the bar and toasts; a deal flashes only the first time', () => {
  const { ports, said, client } = host();
  const bar = [];
  const h = worldOf(ports, { spellBarWild: (wild, flash) => bar.push([wild, flash]), refreshHud: () => {} });
  client.wildHotbar = { keys: [], deaths: 0, every: 3 };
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
  const { ports, said, client } = host();
  const events = serverEventsOf(ports, { slot: 1, refreshHud: () => {} });
  client.news.tell('characterUpdate', { slot: 2, character: { level: 9 } });
  assert.equal(said.sheetRedraws, 0);
  client.news.tell('characterUpdate', { slot: 1, character: { level: 9 } });
  assert.equal(said.sheetRedraws, 1);
  events.dispose();
});

test('the goblin poofs where it died; monsters rise and wind up where they stand', () => {
  const { ports, client } = host();
  const played = [];
  const h = worldOf(ports, { sounds: { play: (id, at) => played.push([id, at?.x, at?.y, at?.range]) } });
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
  const { ports, client } = host();
  const shown = [];
  const h = worldOf(ports, {
    songBars: [{ update: (s) => shown.push(['first', s]) }, { update: (s) => shown.push(['second', s]) }], spellName: () => 'A song',
  });
  client.songs = new Map([[ME, { songId: 1501, stacks: 7 }], [2, { songId: 1502, stacks: 1 }]]);
  client.songs2 = new Map();
  h.onBardSong({ kind: 1 });
  assert.deepEqual(shown, [], 'a pulse changes no bar');
  h.onBardSong({ kind: 0 });
  assert.deepEqual(shown.map(([bar, s]) => [bar, s && { ...s, name: typeof s.name }]), [
    ['first', { songId: 1501, name: 'string', stacks: 5, max: 5 }],
    ['second', undefined],
  ]);
});

test('Warfront events name the stone by its place in the list; an enemy stone under attack says nothing', () => {
  const { ports, said } = host();
  const h = worldOf(ports, { matchAlert: (text) => said.toasts.push(`alert:${text}`) });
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
  const sounds = { play: (id, at) => played.push([id, at]) };
  const body = { x: 460, y: 200, z: 0 };
  const world = new WorldEvents(stand(WorldEvents, { client, arena, sounds, body: () => body }));
  // Held by the client before the arena started: the door is open.
  client.track({ type: 'mechanics', triggers: [{ id: 2, flags: 1, height: 0, position: 10000, hold: 0 }] });
  const off = bindMechanics({ client, arena, sounds }, () => true, world);
  assert.equal(arena.mechanics.triggers.get(2).on, true);
  assert.deepEqual(played, [[13, { x: 544, y: 480, range: 640 }]]);

  played.length = 0;
  client.track({ type: 'mechanics', triggers: [{ id: 1, flags: 1 | 2, height: 64, position: 10000, hold: 0 }] });
  assert.equal(arena.grid.cell(7, 3).floorH, 64);
  assert.equal(body.z, 64, 'the body on the lift rides up with it');
  assert.deepEqual(played, [[11, { x: 700, y: 224, range: 640 }]]);

  off();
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
  const h = new CombatEvents(stand(CombatEvents, { client, book, sounds: { play: (id, at) => played.push([id, at]) }, running: () => true }));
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
    const { ports, said } = host();
    const h = combatOf(ports);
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
    const { ports } = host();
    const callout = new UltCallout();
    const h = new UltimateEvents(stand(UltimateEvents, {
      ...ports, arena: buildArena(), sounds: { play: () => undefined }, camera: () => ({ ...cell(1, 3), z: 40 }),
      shownAt: (id) => new Map([[7, casterAt]]).get(id), warfrontOn: () => false, logWorded: () => {}, ultCallout: callout,
    }));
    h.onUltimateCast({ ultimate: 2, casterId: 7, team: 2, phase: 0 });
    assert.equal(callout.nameEl.textContent, calledOut, `caster at ${casterAt.x}, ${casterAt.y}`);
    callout.dispose();
  }
});
