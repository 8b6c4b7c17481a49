// The spell file's vocabulary and the per-spell facts the file does not
// carry: behaviour overrides, the auras of the healing runes, and the one
// secondary list place.

export const SpellType = Object.freeze({
  Projectile: 1,
  Wall: 2,
  Healing: 3,
  Effect: 4,
  Bolt: 6,
  Target: 7,
  Dispell: 8,
  Teleport: 9,
  Rune: 10,
});

// The `effect` property of effect spells. 18, unnamed here, is the Druid's
// Thornskin.
export const EffectKind = Object.freeze({
  Presence: 1,
  Light: 2,
  Bless: 3,
  Resist: 4,
  Bleed: 5,
  Prayer: 6,
  Leaping: 7,
  Levitate: 8,
  Fly: 10,
  Hinder: 11,
  Resurrect: 14,
  Healing: 15,
  Speed: 16,
  HealingReduction: 17,
  TargetResist: 19,
  Expulse: 20,
});

export const SpellElement = Object.freeze({ Void: 4, Mana: 9 });

export const Friendliness = Object.freeze({ NonFriendly: 0, Friendly: 1, FriendlyDead: 2 });

// The numeric properties the page reads, by their names in the file.
export const spellPropertyNames = Object.freeze([
  'alignment_translucent', 'bolt_death_effect', 'bolt_death_effect_chance', 'cast_angle',
  'cast_distance', 'caster_spell_effect', 'collision_velocity', 'creation_effect', 'damage_base',
  'damage_dice', 'damage_num_dice', 'death_effect', 'death_effect_chance', 'death_image_timer_max',
  'death_imagenum', 'death_imagenum_chance', 'death_spell_effect', 'duration', 'duration_timer',
  'effect', 'effect_image_timer_max', 'effect_imagenum', 'effect_radius', 'effect_sound_range',
  'element', 'elevation', 'fatigue', 'friendly', 'gravity', 'hit_points', 'horizontal_spread',
  'hug_floor', 'image_timer', 'image_timer_max', 'imagenum', 'leading_edge_imagenum', 'length',
  'level', 'light_glow', 'max', 'max_damage', 'max_power_drain', 'max_step', 'max_timer',
  'max_wallheight', 'min', 'min_damage', 'min_fatigue', 'min_power_drain', 'miss_sound', 'no_team',
  'num_projectiles', 'object_spacing', 'overlay_dur_type', 'overlay_duration', 'overlay_glow',
  'overlay_height', 'overlay_image_timer', 'overlay_imagenum', 'overlay_trans_color',
  'projectile_spacing', 'random_death_position', 'range', 'side_by_side', 'tall',
  'target_spell_effect', 'teleport_type', 'texturenum', 'thick', 'trans_color', 'translucent',
  'transparent', 'velocity', 'vertical_spread', 'wallheight', 'width', 'z_velocity',]);

// Applied to the record before anything reads it.
export const effectOverrides = Object.freeze({
  329: Object.freeze({ effect: EffectKind.Healing }),
});

const ethereal = Object.freeze({ ethereal: true });
const friendly = Object.freeze({ friendly: Friendliness.Friendly });
const area = (spell, friendliness) => Object.freeze(friendliness === undefined ? { areaEffectSpell: spell } : { areaEffectSpell: spell, friendly: friendliness });

// Behaviour flags of legacy spells.
export const spellOverrides = Object.freeze({
  198: Object.freeze({ damageByDistance: true }),
  259: area(308),
  273: ethereal, 274: ethereal, 275: ethereal, 276: ethereal, 284: ethereal,
  335: ethereal, 336: ethereal, 337: ethereal, 338: ethereal, 339: ethereal, 340: ethereal,
  295: area(287, Friendliness.FriendlyDead),
  296: area(266, Friendliness.Friendly),
  307: area(309, Friendliness.Friendly),
  318: area(319, Friendliness.Friendly),
  316: friendly, 322: friendly, 323: friendly,
});

// Behaviour flags of derived spells, consulted when spellOverrides has none.
export const derivedSpellOverrides = Object.freeze({
  // The holy flowers.
  417: friendly, 419: friendly, 421: friendly, 423: friendly, 425: friendly,
  366: area(367, Friendliness.Friendly),
  385: area(386),
  428: area(429),
  447: area(448),
  507: area(508),
  432: friendly, 453: friendly, 491: friendly,
});

// The healing runes that pulse while they stand.
export const runeAuras = Object.freeze({
  322: Object.freeze({ casterEffect: 326, targetEffect: 327, pulseMs: 1750, health: 65, stackable: false }),
  323: Object.freeze({ casterEffect: 324, targetEffect: 324, pulseMs: 700, health: 70, stackable: true }),
  // Grove, Overgrowth and Sacred Grove.
  432: Object.freeze({ casterEffect: 445, targetEffect: 445, pulseMs: 1250, health: 65, stackable: false }),
  453: Object.freeze({ casterEffect: 445, targetEffect: 445, pulseMs: 1000, health: 120, stackable: false }),
  491: Object.freeze({ casterEffect: 445, targetEffect: 445, pulseMs: 1500, health: 120, stackable: false }),
});

// Places that come last among a spell's places: {spell, list, position}
// with the position 1-based.
export const secondaryPlaces = Object.freeze([
  Object.freeze({ spell: 51, list: 3, position: 11 }),
]);
