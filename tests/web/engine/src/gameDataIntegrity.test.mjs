import test from 'node:test';
import assert from 'node:assert/strict';
import { mages, tones } from '../../../../web/engine/src/game/classes/magesTable.js';
import { looks } from '../../../../web/engine/src/game/looksTable.js';
import { spellSkins } from '../../../../web/engine/src/game/spells/spellSkinsTable.js';
import { monsters, monsterSpawn, reservedMonsterSkinWires } from '../../../../web/engine/src/game/matches/monstersTable.js';
import * as ultimateTables from '../../../../web/engine/src/game/spells/ultimatesTable.js';
import { ultimateArt } from '../../../../web/engine/src/game/matches/matchModesTable.js';
import * as characterConstants from '../../../../web/engine/src/game/characterConstants.js';
import { GameConfig } from '../../../../web/engine/src/game/config.js';
import { ordersHint } from '../../../../web/engine/src/game/matches/orders.js';
import { tagline, orders } from '../../../../web/engine/src/game/matches/ordersTable.js';
import { classes } from '../../../../web/engine/src/game/classes/classesTable.js';

const { ultimates, UltimateRefusal, ultimateRefusalTexts } = ultimateTables;

const assertUnique = (values, what) => {
  const seen = new Set();
  for (const v of values) {
    assert.ok(!seen.has(v), `${what}: ${v} appears twice`);
    seen.add(v);
  }
};

test('ids and wire numbers are unique in each number space', () => {
  assertUnique(mages.map((m) => m.id), 'mage id');
  assertUnique(mages.map((m) => m.wire), 'mage wire');
  assertUnique(looks.map((l) => l.id), 'look id');
  // Monster bodies are sent as looks, so their look wires share the look space.
  assertUnique([...looks.map((l) => l.wire), ...monsters.map((m) => m.lookWire)], 'look wire');
  assertUnique(spellSkins.map((s) => s.id), 'skin id');
  assertUnique([...spellSkins.map((s) => s.wire), ...monsters.map((m) => m.skinWire), monsterSpawn.skinWire], 'skin wire');
  assertUnique(monsters.map((m) => m.kind), 'monster kind');
  assertUnique(monsters.map((m) => m.code), 'monster code');
  assertUnique(ultimates.map((u) => u.id), 'ultimate id');
  assertUnique(tones, 'tone');
  assertUnique(classes.map((c) => c.id), 'class id');
  assertUnique(orders.map((o) => o.team), 'team');
});

test('the reserved skin wires are the monsters\' and never a spell skin\'s', () => {
  assert.deepEqual([...monsters.map((m) => m.skinWire)].sort((a, b) => a - b), [...reservedMonsterSkinWires]);
  for (const s of spellSkins) {
    assert.ok(s.wire >= 1 && s.wire <= 246, `${s.id} wire ${s.wire}`);
    assert.ok(!reservedMonsterSkinWires.includes(s.wire) && s.wire !== monsterSpawn.skinWire);
  }
});

test('ultimates come in pairs by class: index 0 from level 1, index 1 from level 5', () => {
  const byClass = new Map();
  for (const u of ultimates) byClass.set(u.class, [...(byClass.get(u.class) ?? []), u]);
  assert.deepEqual([...byClass.keys()].sort(), [0, 1, 2, 3, 5, 6]);
  for (const [cls, pair] of byClass) {
    assert.deepEqual(pair.map((u) => [u.index, u.level]).sort(), [[0, 1], [1, 5]], `class ${cls}`);
  }
  assert.deepEqual(Object.keys(ultimateArt).map(Number), ultimates.map((u) => u.id));
  assert.deepEqual(Object.keys(ultimateRefusalTexts).map(Number), Object.values(UltimateRefusal));
  for (const u of ultimates) for (const field of ['short', 'text', 'tip', 'verb', 'youVerb']) assert.ok(u[field], `${u.name} ${field}`);
});

// Every string held by the tables (and the configuration), for counting.
function strings(value, out = []) {
  if (typeof value === 'string') out.push(value);
  else if (value && typeof value === 'object') for (const inner of Object.values(value)) strings(inner, out);
  return out;
}

test('every quoted text of the game data is present exactly once', () => {
  const all = strings([GameConfig, ultimateTables, characterConstants, tagline]);
  const quoted = [
    'Three orders. Three shrines. Guard yours, break theirs.',
    "your characters' screen",
    'Arch Magus character',
    'You are not in a guild: /g talks to your guild. Found or join one in the tavern (Guild).',
    'Delete account forever',
    '3-11 letters or digits, starting with a letter, with at most one underscore',
    'an Arch Magus character needs the Arch Magus tester permission or an Arch Magus Arena event: it is kept, locked, until the next Arch Magus Arena event (or until an administrator grants the permission)',
    '[ARCH]',
    'mw.whatsNew.seen',
    'menhir.whatsNew.seen',
    'mw.adminTz',
    'menhirAdminTz',
    'Your ultimate is still charging.',
    'Ghosts cannot fire an ultimate.',
    'Ultimates are off in this arena.',
    'Not now - the match is not running.',
    'You are silenced.',
    'Not from here.',
    'Your team just used that ultimate - wait a moment.',
    'Nothing to use it on here.',
    "This arena's rules forbid it.",
    'Your ultimate is already under way.',
    '6 s: +25% spell damage, spells cost 25% fewer spell points.',
    'A 1.5 s wind-up, then a great blast where you aim that throws enemies back.',
    'Heals allies around you by 30% and shields them for 25% more health (8 s).',
    'Brings back up to 3 allies who fell near you in the last 5 s, at half health.',
    'A large glowing circle (7 s): enemies inside are slowed and cannot cast.',
    'Raises a ring of six stone walls around you for 10 s.',
    'Lightning leaps between up to 5 enemies, weaker with each leap.',
    'Confuses every enemy in a cone ahead of you for 4 s.',
    "Great spirit beasts thunder along your aim: 30% of each enemy's health, thrown back.",
    'A world tree erupts where you aim (8 s): enemies rooted and hurt, then slowed; allies inside slowly mend.',
    '8 s for you and allies near you: 20% faster, 15% more damage, spell points refill twice as fast.',
    "A 1 s wind-up, then a shockwave round you: up to 30% of each enemy's health, pushed out; allies inside healed 15%.",
    'Your spells burn hotter for 6 seconds: they deal 25% more damage and cost a quarter fewer spell points. A glow marks you for everyone to see.',
    "Mark a spot up to 10 cells ahead: after a 1.5 second wind-up everyone sees, it erupts - up to 45% of each enemy's health at the centre, less toward the edge, and it throws them back. Being killed, silenced or stunned during the wind-up ends it (the charge is spent).",
    'Light breaks around you: every ally within 6 cells, you too, is healed by 30% of their health and shielded for 8 seconds - the shield takes the next 25% of their health in damage. Two Dawn Wards never stack: the stronger shield is kept.',
    'Up to three allies who died within 7 cells of you in the last 5 seconds rise where they fell, with half their health. An ally brought back by Mercy cannot be brought back by it again for a minute, and your team must wait 30 seconds before another Mercy.',
    'Inscribe a circle 9 cells across where you aim (up to 8 cells away). For 7 seconds every enemy inside it is slowed and silenced - no spells while they stand in it. The circle is drawn for everyone: walking out of it is the answer.',
    'Six stone walls rise around you at once, three cells out, with gaps a body can pass. They last 10 seconds and can be broken. Bastion never raises a wall on the Keystone Cradle or its path, in a spawn or on a body.',
    "A storm of thought strikes the enemy nearest your aim (up to 8 cells) and leaps to the next enemy within 4.5 cells, up to five in all: 30% of the first one's health, a quarter less with each leap.",
    'A wave of will washes over the enemies in front of you (a cone 8 cells long): for 4 seconds their turning and side-stepping are reversed. Bodies can still cast - but aiming is hard.',
    'Great spirit beasts burst from you and stampede ten cells along your aim, a lane two and a half cells wide. Every enemy they pass takes 30% of their health and is thrown back.',
    'A world tree erupts where you aim (up to 8 cells away) and stands 8 seconds. As it rises every enemy within 4 cells of it is rooted for 2 seconds and takes 15% of their health; while it stands, enemies inside are slowed and allies inside regain 2% of their health a second.',
    'A war-song rings out: for 8 seconds every ally within 6 cells in your sight, you too, moves 20% faster, deals 15% more damage and refills spell points twice as fast. A gold ring and rising notes mark each one. Two Battle Hymns never stack: the strongest holds.',
    "A gold ring grows under you for 1 second, for everyone to see; then a shockwave bursts round you 4.5 cells out: up to 30% of each enemy's health at the centre, 15% at the edge, and they are pushed out. Allies inside are healed by 15% of their health. Being killed or stunned during the wind-up ends it (the charge is spent).",
    'Fire it as a fight starts, not as it ends: six seconds of your best spells is the whole value.',
    'Aim where they must stand - a shrine, a pool, the Cradle - and fire it from cover: the wind-up is your weakest moment.',
    'Wait for the first volley to land, then answer it: the heal and the shield together turn a lost fight.',
    'Stay alive and close: Mercy is only as good as the Warden still standing after the wipe.',
    "Seal the ground they need: a shrine room, a pool, the Cradle's path. It denies, it does not kill - follow it up.",
    'Raise it to hold a shrine or a pool against a push - or to cut a fight in two.',
    'Fire it into a crowd: the more enemies stand together, the further it leaps.',
    "Pair it with your team's volley: confused enemies cannot dodge or flee the way they mean to.",
    "Fire it down a corridor or across a shrine room's door: the more of them stand in a line, the more it tramples.",
    'Plant it on the ground they must hold - a shrine, a pool, the Cradle - and fight inside its circle.',
    'Sing it as your team commits - a push on a shrine, a fight for a pool - not after the fight is lost.',
    'Step into the middle of the fight first: the closer they stand, the harder it lands - and your team is mended where it stands.',
  ];
  for (const text of quoted) assert.equal(all.filter((s) => s === text).length, 1, text);
  assert.equal(ordersHint, 'Cinder (Cinder Vow, 1), Veil (Moon Veil, 2), Reed (Reed Vigil, 3); nothing for a draw');
});
