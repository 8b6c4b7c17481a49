// The phrases every spell description is built from: a spell's costs and
// the cost line, number formats, damage, drain and heal ranges, the effect
// phrases with their person forms, the Bard's damage sentences, whom a spell
// reaches (the scope phrase), and a spell list's colour and rune. Records
// come from the spell book, where a missing number reads 0.

import { SpellType, EffectKind, Friendliness } from '../game/spells/spellBookTable.js';
import { spellProp } from '../game/spells/spellBook.js';
import { flowerCostPosition, isFlowerLaunch } from '../game/spells/spellRanks.js';
import { bardDamageRolls, bardTuning } from '../game/classes/bardTable.js';
import {
  costMultiplier, fatigueCost, hundredthsText, spellPointCost, COST_SCALE,
} from '../rules/vitals.js';
import {
  DAMAGE_CAP, FLIGHT_END_MS, FULL_HEAL_LEVEL, HALF_RESISTED, PLAIN_LIST_COLOUR, PLAIN_RUNE, PLURAL_PERSONS,
  elementNames, listColours, listRunes, scopeTexts,
} from './phrasesTable.js';

const spellOf = (book, spell) => (typeof spell === 'object' && spell !== null ? spell : book.get(spell));

// ---- Costs ----

// {sp, fatigue} in hundredths of `spell` for a caster: `spellLevel` (the
// level a Wild Hotbar gave it) or else its level in `lists` (and `class`);
// a higher rank of a ranked spell costs as its rank's position; `costs` the
// server's tuning; `level` the caster's level. Undefined for no spell.
export function spellCostsFor(book, spell, { spellLevel, lists, class: cls, costs, level } = {}) {
  const s = spellOf(book, spell);
  if (!s) return undefined;
  if (!Number.isFinite(level)) throw new TypeError('spellCostsFor needs the caster\'s level');
  const at = Number.isFinite(spellLevel) ? spellLevel : book.spellLevel(s.id, { lists: lists ?? [], class: cls });
  const costLevel = flowerCostPosition(s.id, at);
  return {
    sp: spellPointCost(costLevel, costMultiplier(costs, s.id, costLevel)),
    fatigue: fatigueCost(s, costLevel, level, costs),
  };
}

export function spellCostLine({ sp, fatigue }) {
  const points = hundredthsText(sp / COST_SCALE);
  return `Cost: ${points} spell point${points === '1' ? '' : 's'}, ${Math.round(fatigue / COST_SCALE)}% fatigue.`;
}

// ---- Formats ----

export function secondsText(ms) {
  return `${Math.round(ms / 10) / 100} s`;
}

// "fire " for element 1; empty without a named element.
export function elementWord(element) {
  const name = elementNames[element];
  return name ? `${name} ` : '';
}

export function rangeText(low, high) {
  return low === high ? String(low) : `${low}-${high}`;
}

export function capitalise(text) {
  const s = String(text ?? '');
  if (!s) return s;
  const first = String.fromCodePoint(s.codePointAt(0));
  return first.toUpperCase() + s.slice(first.length);
}

// ---- Ranges ----

function damageBounds(record) {
  const base = spellProp(record, 'damage_base');
  const n = spellProp(record, 'damage_num_dice');
  const d = spellProp(record, 'damage_dice');
  const dice = n > 0 && d > 0;
  return {
    low: Math.min(DAMAGE_CAP, dice ? base + n : base),
    high: Math.min(DAMAGE_CAP, dice ? base + n * d : base),
  };
}

export function damageRange(record) {
  const { low, high } = damageBounds(record);
  return high > 0 ? rangeText(low, high) : '';
}

export function drainRange(record) {
  const high = spellProp(record, 'max_power_drain');
  return high > 0 ? rangeText(spellProp(record, 'min_power_drain'), high) : '';
}

export function healAmount(record) {
  const level = spellProp(record, 'level');
  return level >= FULL_HEAL_LEVEL ? '255 (a full heal)' : rangeText(Math.floor(level * 0.8), level);
}

// ---- Effect phrases ----

function person(who) {
  return {
    object: who,
    subject: who === 'them' ? 'they' : who,
    possessive: who === 'you' ? 'your' : who === 'them' ? 'their' : `${who}'s`,
    s: PLURAL_PERSONS.includes(who) ? '' : 's',
  };
}

function resistPhrase(record, p, level, duration) {
  const element = spellProp(record, 'element');
  const take = `${p.subject} take${p.s}`;
  if (HALF_RESISTED.includes(element)) return `cuts the hollow and ley damage ${take} by ${level / 2}%${duration}`;
  const name = elementNames[element];
  if (name) return `cuts the ${name} damage ${take} by ${level}%${duration} (hollow and ley by ${level / 2}%)`;
  return `cuts the damage ${take} by ${level}%${duration} (nature is never resisted)`;
}

const launchSpeed = (level) => Math.trunc(150 + 1.5 * level);

// What an effect record does to `who` ("them", "you", "teammates", "the
// teammate" or another noun); empty for no record or an effect kind without
// a phrase.
export function effectPhrase(record, who = 'them') {
  if (!record) return '';
  const p = person(who);
  const s = spellProp(record, 'level');
  const ms = spellProp(record, 'duration');
  const d = ms > 0 ? ` for ${secondsText(ms)}` : '';
  switch (spellProp(record, 'effect')) {
    case EffectKind.Light:
      return `carries a light with ${p.object}${d}`;
    case EffectKind.Bless:
    case EffectKind.Prayer:
    case EffectKind.Resist:
      return resistPhrase(record, p, s, d);
    case EffectKind.TargetResist:
      return `gives ${p.object} a ${s}% chance to shrug off enemies' targeted spells${d}`;
    case EffectKind.Bleed:
      return `bleeds ${p.object} ${s} a second${d}, tiring ${who === 'you' ? 'you' : 'them'} too`;
    case EffectKind.Leaping:
      return `${p.possessive} next jump is a great leap (launch speed ${launchSpeed(s)})`;
    case EffectKind.Levitate:
      return `lets ${p.object} hover${d}`;
    case EffectKind.Fly:
      return ms > 0 && ms < FLIGHT_END_MS ? `ends ${p.possessive} flight` : `lets ${p.object} fly at speed ${s}${d}`;
    case EffectKind.Hinder:
      return `slows ${p.object} by ${Math.min(100, s)}%${d}`;
    case EffectKind.Speed:
      return `speeds ${p.object} up by ${s}%${d}`;
    case EffectKind.Healing:
      return `heals ${p.object} for ${healAmount(record)}`;
    case EffectKind.Resurrect:
      return `raises ${p.object} with ${s}% of ${p.possessive} health`;
    case EffectKind.HealingReduction:
      return `cuts the healing ${p.subject} get${p.s} by ${s}%${d}`;
    case EffectKind.Expulse:
      return `launches ${p.object} into the air (speed ${Math.trunc(150 + (s * 150) / 100)})`;
    default:
      return '';
  }
}

// "6-16 fire damage and drains 3-5 spell points", either part alone, or empty.
export function damageAndDrain(damage, element, drain) {
  const parts = [];
  if (damage) parts.push(`${damage} ${elementWord(element)}damage`);
  if (drain) parts.push(`drains ${drain} spell points`);
  return parts.join(' and ');
}

// The damage sentence of a Bard spell, or empty.
export function bardDamageSentence(book, spell) {
  const s = spellOf(book, spell);
  const entry = s ? bardDamageRolls[s.id] : undefined;
  const roll = entry ? book.get(entry.roll) : undefined;
  if (!roll) return '';
  const range = damageRange(roll);
  if (!range) return '';
  const x = `${range} ${elementWord(spellProp(roll, 'element'))}damage`;
  switch (entry.kind) {
    case 'cone':
      return `Deals ${x} to each enemy in the cone.`;
    case 'drum':
      return `Deals ${x} to each enemy near the drum, every second.`;
    case 'field':
      return `Deals ${x} to each enemy in the field, every second.`;
    case 'stacks': {
      const { low, high } = damageBounds(roll);
      const most = bardTuning.resonantPerStack * bardTuning.crescendoMax;
      return `Deals ${x} on a hit, +${bardTuning.resonantPerStack} for each Crescendo stack of your song (${rangeText(low + most, high + most)} at ${bardTuning.crescendoMax} stacks).`;
    }
    default: {
      const radius = spellProp(roll, 'effect_radius');
      return `Deals ${x} on a hit${radius > 0 ? `; its blast also hurts others within ${radius} (up to 60%)` : ''}.`;
    }
  }
}

// ---- Scope ----

const effectOf = (spell) => spellProp(spell, 'effect');

// Whom a spell reaches ("Self only", "Targets a fallen teammate", ...), or
// undefined for a spell whose reach needs no words.
export function targetLine(book, spell) {
  const s = spellOf(book, spell);
  if (!s) return undefined;
  switch (s.type) {
    case SpellType.Healing:
      return scopeTexts.self;
    case SpellType.Effect:
      return effectOf(s) === EffectKind.Healing ? scopeTexts.self : undefined;
    case SpellType.Target: {
      const effect = effectOf(book.effectSpell(s, 'target'));
      if (s.friendly === Friendliness.FriendlyDead && effect === EffectKind.Resurrect) return scopeTexts.fallen;
      if (s.friendly === Friendliness.Friendly && effect === EffectKind.Healing) return scopeTexts.ally;
      return undefined;
    }
    case SpellType.Projectile: {
      if (isFlowerLaunch(s.id)) return scopeTexts.bloom;
      if (!(s.areaEffectSpell > 0)) return undefined;
      const effect = effectOf(book.effectSpell(s, 'area'));
      if (effect === EffectKind.Healing) return scopeTexts.blastHeal;
      if (effect === EffectKind.Resurrect) return scopeTexts.blastRaise;
      return undefined;
    }
    case SpellType.Wall:
      return s.friendly !== Friendliness.NonFriendly ? scopeTexts.wall : undefined;
    default:
      return undefined;
  }
}

// The short kind of a scope phrase: "self", "fallen ally", "ally", "blast"
// or "wall".
export function scopeKind(line) {
  const text = String(line ?? '');
  if (text === scopeTexts.self) return 'self';
  if (text.startsWith('Targets a fallen')) return 'fallen ally';
  if (text.startsWith('Targets')) return 'ally';
  if (text.includes('blast')) return 'blast';
  return 'wall';
}

// ---- Schools ----

export function listColour(list) {
  return listColours[list] ?? PLAIN_LIST_COLOUR;
}

// The rune key of a list: that of the class owning it, or the plain rune
// for the staff lists (`gm`) and lists of no class.
export function listRune(list, gm = false) {
  if (gm) return PLAIN_RUNE;
  return listRunes.find((r) => r.lists.includes(list))?.rune ?? PLAIN_RUNE;
}
