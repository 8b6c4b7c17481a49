import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { crescendoHelp } from '../../../../../web/engine/src/game/classes/bardTable.js';
import { monsterByCode } from '../../../../../web/engine/src/game/matches/monsters.js';
import {
  companionCommand, companionFormLine, companionForms, companionName, displayTypeName, expLine, hitLine, nextCompanionForm,
  nextFreeSlot, placeSpellKey, spellEffectText, spellTipLines, spellTypeDisplayName, spellTypeName,
} from '../../../../../web/engine/src/spells/spellText.js';
import { spellFile } from '../spellFileFixture.mjs';

// Effect records the spells below point at.
const effects = {
  30: { type: 4, effect: 11, level: 30, duration: 2000 }, // slows by 30% for 2 s
  31: { type: 4, effect: 17, level: 50, duration: 3000 }, // cuts healing by 50% for 3 s
  32: { type: 4, effect: 15, level: 40 }, // heals 32-40
  33: { type: 4, effect: 14, level: 25 }, // raises with 25%
  34: { type: 4, effect: 16, level: 20, duration: 5000 }, // speeds up by 20% for 5 s
  36: { type: 4, effect: 4, level: 25, duration: 8000, element: 1 }, // resists fire
  37: { type: 4, effect: 1 }, // no phrase
  38: { type: 4, effect: 5, level: 3, duration: 4000 }, // bleeds 3 a second
  60: { type: 4, effect: 15, level: 10 },
  61: { type: 4, effect: 15, level: 20 },
};

const book = new SpellBook(spellFile({
  spells: {
    ...effects,
    // Projectiles.
    1: { type: 1, num_projectiles: 3, damage_base: 1, damage_num_dice: 1, damage_dice: 5, element: 1, effect_radius: 64 },
    2: { type: 1, num_projectiles: 0, damage_base: 5, element: 2 },
    3: { type: 1, num_projectiles: 1, min_power_drain: 2, max_power_drain: 4, death_spell_effect: 30 },
    4: { type: 1 },
    259: { type: 1, damage_base: 4, element: 3, death_spell_effect: 30, gravity: 1, velocity: -300 },
    385: { type: 1, damage_base: 4, element: 3, effect_radius: 96, death_spell_effect: 30, gravity: 2 },
    386: { type: 4, target_spell_effect: 30 },
    428: { type: 1, damage_base: 6, effect_radius: 32 },
    429: { type: 4, target_spell_effect: 31 },
    308: { type: 4, target_spell_effect: 31 },
    307: { type: 1, effect_radius: 128 },
    309: { type: 4, target_spell_effect: 32 },
    295: { type: 1 },
    287: { type: 4, target_spell_effect: 33 },
    296: { type: 1 },
    266: { type: 4, target_spell_effect: 34 },
    318: { type: 1 },
    319: { type: 4 },
    417: { type: 1 },
    418: { type: 4, effect: 15, level: 20 },
    425: { type: 1 },
    426: { type: 4, effect: 15, level: 82 },
    // Bolts.
    5: { type: 6, range: 800, damage_base: 3, damage_num_dice: 2, damage_dice: 4, element: 9, min_power_drain: 2, max_power_drain: 4 },
    6: { type: 6, range: 500 },
    // Targeted spells.
    515: { type: 7, friendly: 2, range: 512 },
    40: { type: 7, friendly: 2, range: 300, target_spell_effect: 33 },
    41: { type: 7, friendly: 2, range: 300, target_spell_effect: 34 },
    42: { type: 7, friendly: 1, range: 400, target_spell_effect: 32 },
    43: { type: 7, friendly: 1, range: 400, target_spell_effect: 30, caster_spell_effect: 34 },
    39: { type: 7, friendly: 1, range: 400, target_spell_effect: 30 },
    44: { type: 7, friendly: 1, range: 400, target_spell_effect: 36, caster_spell_effect: 34 },
    45: { type: 7, friendly: 1, range: 400, target_spell_effect: 37, caster_spell_effect: 37 },
    46: { type: 7, range: 600, damage_base: 4, damage_num_dice: 2, damage_dice: 6, element: 1, target_spell_effect: 30 },
    47: { type: 7, range: 600, damage_base: 9, target_spell_effect: 38 },
    48: { type: 7, range: 600 },
    // Self spells.
    50: { type: 3, min: 5, max: 9 },
    51: { type: 4, effect: 16, level: 20, duration: 5000 },
    52: { type: 4, effect: 1 },
    // Walls.
    53: { type: 2, duration_timer: 10000, hit_points: 50, collision_velocity: 0 },
    54: { type: 2, duration_timer: 8000, collision_velocity: 20, min_damage: 2, max_damage: 4, element: 1, min_power_drain: 1, max_power_drain: 3 },
    316: { type: 2, duration_timer: 12000, min_damage: 5, max_damage: 5 },
    // Runes.
    322: { type: 10, duration_timer: 30000, effect_radius: 128 },
    326: { type: 4, target_spell_effect: 61 },
    327: { type: 4, target_spell_effect: 60 },
    323: { type: 10, duration_timer: 20000 },
    324: { type: 4, target_spell_effect: 34 },
    55: { type: 10, duration_timer: 60000, death_spell_effect: 38, damage_base: 4, effect_radius: 64 },
    56: { type: 10, duration_timer: 5000, no_team: 1, effect_radius: 64 },
    57: { type: 10, duration_timer: 5000, death_spell_effect: 30, damage_base: 7, element: 6 },
    // The rest.
    58: { type: 8, level: 40, range: 256 },
    59: { type: 9, teleport_type: 2 },
    62: { type: 9 },
    63: { type: 5 },
  },
}));

describe('what a spell does', () => {
  const cases = [
    ['three projectiles with a blast', 1, 'Fires 3 projectiles, each 2-6 fire damage on a hit. Its blast also hurts others within 64 (up to 60%).'],
    ['no projectile count', 2, 'A projectile: 5 frost damage on a hit.'],
    ['a draining projectile with a death effect', 3, 'A projectile: drains 2-4 spell points on a hit, and slows them by 30% for 2 s.'],
    ['a projectile that does nothing', 4, 'A projectile: no damage on a hit.'],
    ['a lobbed projectile that flies back, with an area effect',
      259, 'A projectile: 4 storm damage on a hit, and slows them by 30% for 2 s. Its blast cuts the healing they get by 50% for 3 s; it is lobbed and falls in an arc; it flies back past you.'],
    ['a blast whose area effect is the death effect',
      385, 'A projectile: 4 storm damage on a hit, and slows them by 30% for 2 s. Its blast also hurts others within 96 (up to 60%); it is lobbed and falls in an arc.'],
    ['a blast that hurts and carries an effect', 428, 'A projectile: 6 damage on a hit. Its blast also hurts others within 32 (up to 60%); and cuts the healing they get by 50% for 3 s.'],
    ['a friendly projectile that heals', 307, 'Bursts where it lands, healing teammates within 128 for 32-40.'],
    ['a friendly projectile that raises', 295, 'Bursts where it lands, raising fallen teammates in its blast with 25% of their health.'],
    ['a friendly projectile with another effect', 296, 'Bursts where it lands; it speeds teammates up by 20% for 5 s in its blast.'],
    ['a friendly projectile without an effect', 318, 'Bursts where it lands; it helps teammates in its blast.'],
    ['a holy flower', 417, 'Hurls a holy flower (range 1024): an ally it hits is healed for 16-20, then it blooms where it lands - on a body, a wall or at the end of its range - healing up to 4 other hurt allies within 128 for 12-15, 6-8 at the edge. An enemy in its way blocks it, unharmed. Never you or an enemy.'],
    ['the brightest flower heals by its own level', 425, 'Hurls a holy flower (range 3072): an ally it hits is healed for 81-102, then it blooms where it lands - on a body, a wall or at the end of its range - healing up to 4 other hurt allies within 256 for 61-77, 30-38 at the edge. An enemy in its way blocks it, unharmed. Never you or an enemy.'],
    ['a bolt', 5, 'A bolt reaching 800: 5-11 ley damage and drains 2-4 spell points to the enemies along it.'],
    ['a bolt without damage', 6, 'A bolt reaching 500: no damage to the enemies along it.'],
    ['a breath', 515, 'Raises a fallen ally with 30% of their health, 5% of their spell points and 15% fatigue (range 512).'],
    ['a raise', 40, 'Raises a fallen teammate with 25% of their health (range 300).'],
    ['another fallen-teammate spell', 41, 'Works on a fallen teammate (range 300).'],
    ['a heal of a teammate', 42, 'Heals a teammate for 32-40 (range 400).'],
    ['a cure of slows, with a caster effect', 43, "Cures a slow: replaces the teammate's and yours with a 30% one for 2 s (range 400)."],
    ['a cure of slows', 39, "Cures a slow: replaces the teammate's with a 30% one for 2 s (range 400)."],
    ['a blessing with a caster effect', 44, 'On the teammate you aim at (range 400): cuts the fire damage the teammate takes by 25% for 8 s (hollow and ley by 12.5%); also speeds you up by 20% for 5 s.'],
    ['a blessing without words, on caster and target alike', 45, 'On the teammate you aim at (range 400): a blessing.'],
    ['a hostile targeted spell', 46, 'Strikes the enemy you aim at (range 600): 6-16 fire damage, slows them by 30% for 2 s.'],
    ['a bleed bites for its level', 47, 'Strikes the enemy you aim at (range 600): 3 damage, then bleeds them 3 a second for 4 s, tiring them too.'],
    ['a hostile targeted spell that does nothing', 48, 'Strikes the enemy you aim at (range 600): no damage.'],
    ['a heal of oneself', 50, 'Heals you for 5-9.'],
    ['an effect on oneself', 51, 'Speeds you up by 20% for 5 s.'],
    ['an effect without words', 52, 'A visible effect on you.'],
    ['a plain wall', 53, 'Raises a wall for 10 s (50 hit points); it blocks the way.'],
    ['a hurting wall', 54, 'Raises a wall for 8 s; you can wade through it slowly. Touching it: 2-4 fire damage a second and drains 1-3 spell points a second.'],
    ['a healing wall', 316, 'Raises a wall for 12 s; it blocks the way. Touching it: heals 5 a second.'],
    ['a healing symbol', 322, 'Places a symbol for 30 s that heals teammates within 128 for 8-10 (you for 16-20) every 1.75 s.'],
    ['a symbol with another effect', 323, 'Places a symbol for 20 s; every 0.7 s it speeds teammates up by 20% for 5 s.'],
    ['a bleeding rune with a blast', 55, 'Places a rune on the floor for 60 s; it goes off under the first enemy who walks over it: 3+4 damage, bleeds them 3 a second for 4 s, tiring them too. Its blast reaches 64.'],
    ['a rune of no team without damage', 56, 'Places a rune on the floor for 5 s; it goes off under anyone (you too, once you have stepped off it) who walks over it: no effect.'],
    ['a rune that slows', 57, 'Places a rune on the floor for 5 s; it goes off under the first enemy who walks over it: 7 stone damage, slows them by 30% for 2 s.'],
    ['an unbinding', 58, 'Weakens the spell wall in front of you by 40 hit points (range 256).'],
    ['a call of a ghost', 59, "Calls a fallen teammate's ghost to you (the one you aim at, else the nearest)."],
    ['a teleport', 62, "Takes you to a teammate's ghost."],
    ['another type', 63, ''],
    ['an unknown spell', 999, ''],
  ];
  for (const [what, spell, text] of cases) test(what, () => assert.equal(spellEffectText(book, spell), text));
});

describe('tooltip lines', () => {
  const tipBook = new SpellBook(spellFile({
    spells: {
      1: { type: 1, damage_base: 5, element: 1 },
      50: { type: 3, min: 5, max: 9 },
      355: { type: 6, range: 900, damage_base: 20, element: 1 },
      363: { type: 7, friendly: 2, range: 256, target_spell_effect: 364 },
      364: { type: 4, effect: 14, level: 75 },
      521: { type: 7, friendly: 2, range: 512, target_spell_effect: 522 },
      522: { type: 4, effect: 14, level: 100 },
      535: { type: 1, damage_base: 2, damage_num_dice: 1, damage_dice: 4, element: 8 },
      531: { type: 4, effect: 16, level: 10 },
      433: { type: 4, effect: 1 },
    },
  }));
  const costs = { sp: 150, fatigue: 1049 };
  const cases = [
    ['a spell with no text of its own', 1, costs, ['A projectile: 5 fire damage on a hit.', 'Cost: 1.5 spell points, 10% fatigue.']],
    ['a heal of oneself, without costs', 50, undefined, ['Heals you for 5-9.', 'Self only.']],
    ['a newer bolt keeps its numbers', 355, undefined, ['A white-hot lance that outreaches the Torrent.', 'A bolt reaching 900: 20 fire damage to the enemies along it.']],
    ['a newer targeted spell lets its own text speak', 363, costs, ['A stronger call back to the fight.', 'Targets a fallen teammate.', 'Cost: 1.5 spell points, 10% fatigue.']],
    ['the grand rebirth has its own cost', 521, costs, [
      'Your lantern, poured out whole: they rise unhurt and untouchable for a moment.',
      'Targets a fallen teammate.',
      'Cost: all your spell points and all your fatigue (a full bar of each).',
    ]],
    ['a Bard bolt tells its damage', 535, undefined, [
      'A ringing bolt that hits harder for every Crescendo stack of your song.',
      'Deals 3-6 air damage on a hit, +1 for each Crescendo stack of your song (8-11 at 5 stacks).',
    ]],
    ['a Bard song tells its Crescendo', 531, undefined, [
      'A song: you and allies near you move 10% faster (14% at full Crescendo). Get your team to a shrine together.',
      crescendoHelp,
    ]],
    ['a Druid spell with a text still tells its effect', 433, undefined, [
      'Your one spirit companion fights beside you for a while: a wolf, a bear from level 16, the Ancient Guardian from 22, the Heartwood Colossus at 30. Cast again to call it anew.',
      'A visible effect on you.',
    ]],
    ['an unknown spell', 999, costs, []],
  ];
  for (const [what, spell, given, lines] of cases) test(what, () => assert.deepEqual(spellTipLines(tipBook, spell, given), lines));
});

describe('type names', () => {
  test('by number, as shown, and from a legacy name', () => {
    assert.deepEqual([1, 2, 3, 4, 6, 7, 8, 9, 10, 5].map(spellTypeName),
      ['projectile', 'wall', 'healing', 'effect', 'bolt', 'target', 'dispell', 'teleport', 'rune', undefined]);
    assert.deepEqual([1, 6, 8, 10].map(spellTypeDisplayName), ['projectile', 'lance', 'unbinding', 'rune']);
    assert.deepEqual(['bolt', 'dispell', 'wall', 'song'].map(displayTypeName), ['lance', 'unbinding', 'wall', 'song']);
  });
});

describe('companion forms', () => {
  const hint = 'Cast it again to change';
  const cases = [
    // [byte, forms, name, line, next]
    [0x32, { chosen: 'bear', open: ['wolf', 'bear', 'guardian'], called: 'bear' }, 'Spirit Companion: Bear', `Form: Spirit Bear (your choice). ${hint}`, 'guardian'],
    [0x30, { chosen: undefined, open: ['wolf', 'bear', 'guardian'], called: 'guardian' }, 'Spirit Companion', `Form: Strongest (Ancient Guardian). ${hint}`, 'wolf'],
    [0x33, { chosen: 'guardian', open: ['wolf', 'bear', 'guardian'], called: 'guardian' }, 'Spirit Companion: Guardian', `Form: Ancient Guardian (your choice). ${hint}`, null],
    [0x35, { chosen: undefined, open: ['wolf', 'bear', 'guardian'], called: 'guardian' }, 'Spirit Companion', `Form: Strongest (Ancient Guardian). ${hint}`, 'wolf'],
    [0x44, { chosen: 'colossus', open: ['wolf', 'bear', 'guardian', 'colossus'], called: 'colossus' }, 'Spirit Companion: Colossus', `Form: Heartwood Colossus (your choice). ${hint}`, null],
    [0x10, { chosen: undefined, open: ['wolf'], called: 'wolf' }, 'Spirit Companion', 'Form: Strongest (Spirit Wolf)', 'wolf'],
    [0x00, undefined, 'Spirit Companion', '', undefined],
    [0x51, undefined, 'Spirit Companion', '', undefined],
  ];
  for (const [byte, forms, name, line, next] of cases) {
    test(`byte 0x${byte.toString(16)}`, () => {
      assert.deepEqual(companionForms(byte), forms);
      assert.equal(companionName('Spirit Companion', byte), name);
      assert.equal(companionFormLine(byte, hint), line);
      assert.equal(nextCompanionForm(byte), next);
    });
  }

  test('the command to call a form', () => {
    assert.equal(companionCommand('bear'), '/companion bear');
    assert.equal(companionCommand(nextCompanionForm(0x33)), '/companion best');
    assert.equal(companionCommand('guardian', 'quiet'), '/companion guardian quiet');
  });
});

describe('spell slots', () => {
  test('a key placed on a slot leaves every other slot', () => {
    const keys = [10, 0, 10, 12];
    assert.deepEqual(placeSpellKey(keys, 1, 10), [0, 10, 0, 12]);
    assert.deepEqual(placeSpellKey(keys, 3, 11), [10, 0, 10, 11]);
    assert.deepEqual(placeSpellKey([5], 2, 7), [5, 0, 7]);
    assert.deepEqual(keys, [10, 0, 10, 12]);
  });

  const free = [
    [[1, 0, 2, 0], -1, undefined, 1],
    [[1, 0, 2, 0], 1, undefined, 3],
    [[1, 0, 2, 0], 3, undefined, -1],
    [[1, 0, 2, 0], 1, 3, -1],
    [[1, 2], 0, 4, 2],
  ];
  for (const [keys, from, count, slot] of free) {
    test(`the free slot after ${from} in ${JSON.stringify(keys)}${count ? ` of ${count}` : ''} is ${slot}`, () => {
      assert.equal(nextFreeSlot(keys, from, count), slot);
    });
  }
});

describe('combat lines', () => {
  const ghoul = monsterByCode(1);
  const banshee = monsterByCode(2);
  const monsters = { 9: ghoul, 10: banshee };
  const monsterOf = (id) => monsters[id];
  const ana = (cap) => ({ who: 3, cap });
  const hit = (fields) => ({ kind: 0, otherId: 3, amount: 0, power: 0, flags: 0, ...fields });

  const cases = [
    ['a hit dealt', hit({ amount: 12 }), 'Ember Dart I', { parts: ['You hit ', ana(false), ' for 12 with Ember Dart I.'], cls: 'hit' }],
    ['a hit dealt that drains, by a blast, on the invulnerable', hit({ amount: 12, power: 1, flags: 1 | 4 }), 'Ember Squall',
      { parts: ['You hit ', ana(false), ' for 12 and drain 1 spell point with Ember Squall (blast) (invulnerable).'], cls: 'hit' }],
    ['a drain dealt on a protected god', hit({ power: 3, flags: 8 }), 'Hollow Dart I',
      { parts: ['You drain ', ana(false), ' of 3 spell points with Hollow Dart I (protected: Arch Magus testing).'], cls: 'hit' }],
    ['a hit resisted', hit({}), 'Moonthorn I', { parts: [ana(true), ' resists your Moonthorn I.'], cls: 'hit' }],
    ['a hit of an unnamed spell resisted', hit({}), '', { parts: [ana(true), ' resists your spell.'], cls: 'hit' }],
    ['a monster hit', hit({ otherId: 9, amount: 7 }), '', { parts: ['You hit ', { who: 9, cap: false, text: 'the Ghoul' }, ' for 7.'], cls: 'hit' }],
    ['a hit taken', hit({ kind: 1, amount: 8, flags: 1 }), 'Ember Squall', { parts: [ana(true), ' hits you for 8 with Ember Squall (blast).'], cls: 'hurt' }],
    ['a drain taken', hit({ kind: 1, power: 2 }), 'Hollow Dart I', { parts: [ana(true), ' drains you of 2 spell points with Hollow Dart I.'], cls: 'hurt' }],
    ['a hit taken from nobody known', hit({ kind: 1, otherId: 0, amount: 4 }), '', { parts: ['Something', ' hits you for 4.'], cls: 'hurt' }],
    ['a monster that claws, draining, while invulnerable', hit({ kind: 1, otherId: 9, amount: 7, power: 2, flags: 4 }), '',
      { parts: [{ who: 9, cap: true, text: 'The Ghoul' }, ' claws you for 7 and drain 2 spell points (invulnerable).'], cls: 'hurt' }],
    ['a monster whose attack has a name', hit({ kind: 1, otherId: 10, amount: 5 }), '',
      { parts: [{ who: 10, cap: true, text: 'The Banshee' }, "'s wail hits you for 5."], cls: 'hurt' }],
    ['a monster that only drains', hit({ kind: 1, otherId: 10, power: 3 }), '',
      { parts: [{ who: 10, cap: true, text: 'The Banshee' }, ' drains you of 3 spell points.'], cls: 'hurt' }],
    ['another kind', hit({ kind: 2, amount: 5 }), '', undefined],
  ];
  for (const [what, entry, spell, line] of cases) test(what, () => assert.deepEqual(hitLine(entry, spell, monsterOf), line));

  const names = { 3: 'Ana', 9: 'Chaos Goblin' };
  const isNpc = (id) => id === 9;
  const nameOf = (id) => names[id];
  const awards = [
    [{ amount: -5, kind: 7 }, '-5 exp (death)'],
    [{ amount: 12, kind: 1, otherId: 3, gapPct: 20 }, '+12 exp (kill Ana; level gap −20%)'],
    [{ amount: 2, kind: 0, otherId: 3 }, '+2 exp (hit Ana)'],
    [{ amount: 0, kind: 3 }, '+0 exp (shrine)'],
    [{ amount: 30, kind: 6, otherId: 9 }, '+30 exp (Chaos Goblin slain)'],
    [{ amount: 25, kind: 6, otherId: 3 }, '+25 exp (bounty on Ana)'],
    [{ amount: 25, kind: 10 }, '+25 exp (bounty)'],
    [{ amount: 40, kind: 6 }, '+40 exp (match bonus)'],
    [{ amount: 100, kind: 13, reward: 'Shrine Keeper' }, '+100 exp (quest: Shrine Keeper)'],
    [{ amount: 50, kind: 14 }, '+50 exp (feat)'],
    [{ amount: 10, kind: 9, otherId: 3 }, '+10 exp (orb)'],
  ];
  for (const [award, line] of awards) test(line, () => assert.equal(expLine(award, isNpc, nameOf), line));
});
