// What a spell does, in words written from its properties (the legacy spell
// data has no descriptions for most spells), its tooltip lines, the Druid's
// companion forms, the spell-slot list operations, and the combat-log lines
// for hits and experience.

import { EffectKind, Friendliness, SpellType } from '../game/spells/spellBookTable.js';
import { spellProp } from '../game/spells/spellBook.js';
import {
  bloomSettings, bloomSettingsForSpell, breathDescription, flowerDescription, flowerEffectOf, flowerRank, isFlowerLaunch,
  isGrandRebirth, rebirthCostText, spellDescription,
} from '../game/spells/spellRanks.js';
import { bardDescriptions, crescendoHelp } from '../game/classes/bardTable.js';
import { isBardSong } from '../game/classes/bard.js';
import { monsterHitText, monsterTheName } from '../game/matches/monsters.js';
import {
  bardDamageSentence, capitalise, damageAndDrain, damageRange, drainRange, effectPhrase, elementWord, healAmount,
  rangeText, secondsText, spellCostLine, targetLine,
} from './phrases.js';
import {
  COMPANION_COMMAND, ExpKind, HitFlag, HitKind, LEVEL_GAP_MINUS, STRONGEST_FORM, companionFormTable, expKindNames,
  hitTexts, legacyNewerSpellRanges, namedExpKinds, spellTypeDisplayNames, spellTypeNames,
} from './spellTextTable.js';

const spellOf = (book, spell) => (typeof spell === 'object' && spell !== null ? spell : book.get(spell));
const effectOf = (record) => spellProp(record, 'effect');
const levelOf = (record) => spellProp(record, 'level');
const withinRadius = (record) => {
  const radius = spellProp(record, 'effect_radius');
  return radius > 0 ? ` within ${radius}` : '';
};
// "6-16 fire damage and drains 3-5 spell points" for a spell's own roll.
const damagePhrase = (spell, damage = damageRange(spell)) => damageAndDrain(damage, spellProp(spell, 'element'), drainRange(spell));

// ---- What a spell does ----

function flowerText(book, spell) {
  const row = flowerRank(spell.id);
  // The brightest flower heals by its own level rather than its effect's.
  const heal = row?.healLevel ?? levelOf(book.get(flowerEffectOf(spell.id)));
  return flowerDescription(heal, bloomSettingsForSpell(bloomSettings(), spell.id));
}

function friendlyProjectileText(book, spell) {
  const area = book.effectSpell(spell, 'area');
  const within = withinRadius(spell) || ' in its blast';
  switch (effectOf(area)) {
    case EffectKind.Healing:
      return `Bursts where it lands, healing teammates${within} for ${healAmount(area)}.`;
    case EffectKind.Resurrect:
      return `Bursts where it lands, raising fallen teammates${within} with ${levelOf(area)}% of their health.`;
    default: {
      const phrase = effectPhrase(area, 'teammates');
      return `Bursts where it lands; ${phrase ? `it ${phrase}` : 'it helps teammates'}${within}.`;
    }
  }
}

function hostileProjectileText(book, spell) {
  const count = Math.max(1, spellProp(spell, 'num_projectiles'));
  const death = effectPhrase(book.effectSpell(spell, 'death'));
  const first = `${count > 1 ? `Fires ${count} projectiles, each ` : 'A projectile: '}${damagePhrase(spell) || 'no damage'} on a hit`
    + `${death ? `, and ${death}` : ''}.`;

  const clauses = [];
  const radius = spellProp(spell, 'effect_radius');
  if (radius > 0) clauses.push(`Its blast also hurts others within ${radius} (up to 60%)`);
  const area = effectPhrase(book.effectSpell(spell, 'area'));
  if (area && area !== death) clauses.push(clauses.length ? `and ${area}` : `Its blast ${area}`);
  if (spellProp(spell, 'gravity') !== 0) clauses.push(`${clauses.length ? 'it' : 'It'} is lobbed and falls in an arc`);
  if (spellProp(spell, 'velocity') < 0) clauses.push(`${clauses.length ? 'it' : 'It'} flies back past you`);
  return clauses.length ? `${first} ${clauses.join('; ')}.` : first;
}

function projectileText(book, spell) {
  if (isFlowerLaunch(spell.id)) return flowerText(book, spell);
  return spell.friendly !== Friendliness.NonFriendly ? friendlyProjectileText(book, spell) : hostileProjectileText(book, spell);
}

function targetText(book, spell) {
  const range = spellProp(spell, 'range');
  const target = book.effectSpell(spell, 'target');
  const caster = book.effectSpell(spell, 'caster');
  const effect = effectOf(target);

  if (spell.friendly === Friendliness.FriendlyDead) {
    const breath = breathDescription(spell.id, range);
    if (breath) return breath;
    if (effect === EffectKind.Resurrect) return `Raises a fallen teammate with ${levelOf(target)}% of their health (range ${range}).`;
    return `Works on a fallen teammate (range ${range}).`;
  }
  if (spell.friendly === Friendliness.Friendly) {
    if (effect === EffectKind.Healing) return `Heals a teammate for ${healAmount(target)} (range ${range}).`;
    if (effect === EffectKind.Hinder) {
      return `Cures a slow: replaces the teammate's${caster ? ' and yours' : ''} with a ${levelOf(target)}% one`
        + ` for ${secondsText(spellProp(target, 'duration'))} (range ${range}).`;
    }
    const also = caster && caster !== target ? effectPhrase(caster, 'you') : '';
    return `On the teammate you aim at (range ${range}): ${effectPhrase(target, 'the teammate') || 'a blessing'}`
      + `${also ? `; also ${also}` : ''}.`;
  }
  // A bleed's first bite is its own level.
  const bleed = effect === EffectKind.Bleed;
  const bite = levelOf(target);
  const then = effectPhrase(target);
  const parts = [
    damagePhrase(spell, bleed ? (bite > 0 ? String(bite) : '') : damageRange(spell)),
    bleed && then ? `then ${then}` : then,
  ].filter(Boolean);
  return `Strikes the enemy you aim at (range ${range}): ${parts.join(', ') || 'no damage'}.`;
}

function wallText(spell) {
  const hitPoints = spellProp(spell, 'hit_points');
  const wade = spellProp(spell, 'collision_velocity') > 0;
  const text = `Raises a wall for ${secondsText(spellProp(spell, 'duration_timer'))}${hitPoints > 0 ? ` (${hitPoints} hit points)` : ''}; `
    + `${wade ? 'you can wade through it slowly' : 'it blocks the way'}.`;
  const most = spellProp(spell, 'max_damage');
  const range = rangeText(spellProp(spell, 'min_damage'), most);
  const touch = [];
  if (spell.friendly !== Friendliness.NonFriendly) {
    if (most > 0) touch.push(`heals ${range} a second`);
  } else {
    if (most > 0) touch.push(`${range} ${elementWord(spellProp(spell, 'element'))}damage a second`);
    const drain = drainRange(spell);
    if (drain) touch.push(`drains ${drain} spell points a second`);
  }
  return touch.length ? `${text} Touching it: ${touch.join(' and ')}.` : text;
}

function auraText(book, spell) {
  const duration = secondsText(spellProp(spell, 'duration_timer'));
  const pulse = secondsText(spell.aura.pulseMs);
  const within = withinRadius(spell);
  const given = (effectId) => book.get(spellProp(book.get(effectId), 'target_spell_effect'));
  const teammates = given(spell.aura.targetEffect);
  const caster = given(spell.aura.casterEffect);
  if (effectOf(teammates) === EffectKind.Healing) {
    const heal = healAmount(teammates);
    const own = effectOf(caster) === EffectKind.Healing ? healAmount(caster) : '';
    return `Places a symbol for ${duration} that heals teammates${within} for ${heal}${own && own !== heal ? ` (you for ${own})` : ''}`
      + ` every ${pulse}.`;
  }
  return `Places a symbol for ${duration}; every ${pulse} it ${effectPhrase(teammates, 'teammates') || 'helps teammates'}${within}.`;
}

function runeText(book, spell) {
  if (spell.aura) return auraText(book, spell);
  const death = book.effectSpell(spell, 'death');
  const range = damageRange(spell);
  // A bleeding rune bites for its bleed's level on top of its roll.
  const bite = effectOf(death) === EffectKind.Bleed ? levelOf(death) : 0;
  const damage = [bite > 0 ? String(bite) : '', range].filter(Boolean).join('+');
  const parts = [damagePhrase(spell, damage), effectPhrase(death)].filter(Boolean);
  const under = spellProp(spell, 'no_team') ? 'anyone (you too, once you have stepped off it)' : 'the first enemy';
  const text = `Places a rune on the floor for ${secondsText(spellProp(spell, 'duration_timer'))}; it goes off under ${under}`
    + ` who walks over it: ${parts.join(', ') || 'no effect'}.`;
  const radius = spellProp(spell, 'effect_radius');
  return radius > 0 && damage ? `${text} Its blast reaches ${radius}.` : text;
}

// The sentence of what a spell does; "" for an unknown spell or a type
// without one.
export function spellEffectText(book, spell) {
  const s = spellOf(book, spell);
  if (!s) return '';
  switch (s.type) {
    case SpellType.Projectile:
      return projectileText(book, s);
    case SpellType.Bolt:
      return `A bolt reaching ${spellProp(s, 'range')}: ${damagePhrase(s) || 'no damage'} to the enemies along it.`;
    case SpellType.Target:
      return targetText(book, s);
    case SpellType.Healing:
      return `Heals you for ${rangeText(spellProp(s, 'min'), spellProp(s, 'max'))}.`;
    case SpellType.Effect: {
      const phrase = effectPhrase(s, 'you');
      return phrase ? `${capitalise(phrase)}.` : 'A visible effect on you.';
    }
    case SpellType.Wall:
      return wallText(s);
    case SpellType.Rune:
      return runeText(book, s);
    case SpellType.Dispell:
      return `Weakens the spell wall in front of you by ${levelOf(s)} hit points (range ${spellProp(s, 'range')}).`;
    case SpellType.Teleport:
      return spellProp(s, 'teleport_type') === 2
        ? "Calls a fallen teammate's ghost to you (the one you aim at, else the nearest)."
        : "Takes you to a teammate's ghost.";
    default:
      return '';
  }
}

// ---- Tooltip lines ----

const isLegacyNewer = (id) => legacyNewerSpellRanges.some(([low, high]) => id >= low && id <= high);
// Types whose numbers a flavour text never gives.
const numberedTypes = new Set([SpellType.Projectile, SpellType.Bolt, SpellType.Wall]);

// `costs`: {sp, fatigue} in hundredths, or nothing for no cost line.
export function spellTipLines(book, spell, costs) {
  const s = spellOf(book, spell);
  if (!s) return [];
  const lines = [];
  const own = spellDescription(s.id);
  if (own) lines.push(/[.!?]$/.test(own) ? own : `${own}.`);
  if (bardDescriptions[s.id] !== undefined) {
    lines.push([bardDamageSentence(book, s), isBardSong(s.id) ? crescendoHelp : ''].filter(Boolean).join(' '));
  } else if (!(own && isLegacyNewer(s.id) && !numberedTypes.has(s.type))) {
    lines.push(spellEffectText(book, s));
  }
  const reach = targetLine(book, s);
  if (reach) lines.push(`${reach}.`);
  if (costs) lines.push(isGrandRebirth(s.id) ? rebirthCostText() : spellCostLine(costs));
  return lines.filter(Boolean);
}

// ---- Type names ----

export function spellTypeName(type) {
  return spellTypeNames[type];
}

export function spellTypeDisplayName(type) {
  return spellTypeDisplayNames[type];
}

// A legacy type name ("bolt") as the screens show it ("lance").
export function displayTypeName(name) {
  const type = Object.keys(spellTypeNames).find((t) => spellTypeNames[t] === name);
  return type === undefined ? name : spellTypeDisplayNames[type];
}

// ---- Companion forms ----

const formRow = (key) => companionFormTable.find((f) => f.key === key);

// A companion byte: the high four bits how many forms are open (1 to 4), the
// low four the chosen one (1-based; anything else: none). Undefined when the
// byte opens no choice; `chosen` is undefined when none is chosen, and
// `called` is the form that comes: the chosen one, else the strongest open.
export function companionForms(byte) {
  const count = (Number(byte) >>> 4) & 15;
  if (count < 1 || count > companionFormTable.length) return undefined;
  const open = companionFormTable.slice(0, count).map((f) => f.key);
  const pick = Number(byte) & 15;
  const chosen = pick >= 1 && pick <= count ? open[pick - 1] : undefined;
  return { chosen, open, called: chosen ?? open[count - 1] };
}

export function companionName(name, byte) {
  const chosen = companionForms(byte)?.chosen;
  return chosen ? `${name}: ${formRow(chosen).short}` : name;
}

// `hint`: how to change the form, added when there is a choice to make.
export function companionFormLine(byte, hint) {
  const forms = companionForms(byte);
  if (!forms) return '';
  const line = forms.chosen
    ? `Form: ${formRow(forms.chosen).name} (your choice)`
    : `Form: Strongest (${formRow(forms.called).name})`;
  return forms.open.length > 1 && hint ? `${line}. ${hint}` : line;
}

// The form after the chosen one, cycling through "none" (null) and the open
// forms; undefined when the byte opens no choice.
export function nextCompanionForm(byte) {
  const forms = companionForms(byte);
  if (!forms) return undefined;
  const cycle = [null, ...forms.open];
  const at = cycle.indexOf(forms.chosen ?? null);
  return cycle[(at + 1) % cycle.length];
}

// "/companion bear", "/companion best" for none, then the extra when given.
export function companionCommand(form, extra) {
  const command = `${COMPANION_COMMAND} ${form || STRONGEST_FORM}`;
  return extra ? `${command} ${extra}` : command;
}

// ---- Spell slots ----

const EMPTY_SLOT = 0;

// A copy of the slot list with `key` at `slot` and off every other slot.
export function placeSpellKey(keys, slot, key) {
  const out = keys.map((k) => (k === key ? EMPTY_SLOT : k));
  while (out.length <= slot) out.push(EMPTY_SLOT);
  out[slot] = key;
  return out;
}

// The first empty slot after `from` and before `count`, or -1.
export function nextFreeSlot(keys, from, count = keys.length) {
  for (let slot = Math.max(0, from + 1); slot < count; slot += 1) {
    if (!(keys[slot] > 0)) return slot;
  }
  return -1;
}

// ---- Combat log ----

const pointsText = (n) => `${n} spell point${n === 1 ? '' : 's'}`;

// A hit entry of the combat log ({kind, otherId, amount, power, flags}) as
// line parts and a class. A part is a text or a name reference {who, cap,
// text (a monster's shown name)} that the log turns into a name element, so
// a player's name never passes through markup. `monsterOf` (id) gives the
// monster of a body, or nothing. Undefined for other kinds.
export function hitLine(hit, spellName, monsterOf) {
  const amount = Math.round(hit?.amount ?? 0);
  const power = Math.round(hit?.power ?? 0);
  const flags = hit?.flags ?? 0;
  const other = hit?.otherId ?? 0;
  const monster = other ? monsterOf?.(other) : undefined;
  const party = (cap) => (monster ? { who: other, cap, text: monsterTheName(monster, cap) } : { who: other, cap });

  const drain = power > 0 ? ` and drain ${pointsText(power)}` : '';
  const withSpell = spellName ? ` with ${spellName}` : '';
  const blast = flags & HitFlag.Area ? hitTexts.blast : '';
  const shielded = flags & HitFlag.Invulnerable ? hitTexts.invulnerable : flags & HitFlag.Protected ? hitTexts.protected : '';
  const tail = `${withSpell}${blast}${shielded}.`;

  if (hit?.kind === HitKind.YouHit) {
    let parts;
    if (amount > 0) parts = ['You hit ', party(false), ` for ${amount}${drain}${tail}`];
    else if (power > 0) parts = ['You drain ', party(false), ` of ${pointsText(power)}${tail}`];
    else parts = [party(true), ` resists your ${spellName || hitTexts.spell}.`];
    return { parts, cls: 'hit' };
  }
  if (hit?.kind === HitKind.HitYou) {
    let parts;
    if (monster && (amount > 0 || power <= 0)) {
      const { subject, rest } = monsterHitText(monster, amount, `${drain}${shielded}`);
      // The subject is the monster's name, possibly with "'s": the name
      // becomes the name part and what follows it stays text.
      parts = [party(true), subject.slice(monster.name.length) + rest];
    } else {
      const attacker = other ? party(true) : hitTexts.someone;
      parts = amount > 0 || power <= 0
        ? [attacker, ` hits you for ${amount}${drain}${tail}`]
        : [attacker, ` drains you of ${pointsText(power)}${tail}`];
    }
    return { parts, cls: 'hurt' };
  }
  return undefined;
}

// An experience award ({amount, kind, otherId, gapPct, reward}) as its log
// line. `isNpc` (id) tells a computer-driven body; `nameOf` (id) its name.
export function expLine(award, isNpc, nameOf) {
  const amount = Math.round(award?.amount ?? 0);
  const kind = award?.kind;
  const other = award?.otherId ?? 0;
  const name = other ? nameOf?.(other) : undefined;
  const npc = other > 0 && (typeof isNpc === 'function' ? Boolean(isNpc(other)) : Boolean(isNpc));
  const kindName = expKindNames[kind] ?? 'exp';

  let reason;
  if (kind === ExpKind.Bonus && npc && name) reason = `${name} slain`;
  else if (kind === ExpKind.Bounty || (kind === ExpKind.Bonus && other > 0 && !npc)) reason = name ? `bounty on ${name}` : 'bounty';
  else if ((kind === ExpKind.Quest || kind === ExpKind.Feat) && award?.reward) reason = `${kindName}: ${award.reward}`;
  else reason = kindName;

  const who = namedExpKinds.includes(kind) && name ? ` ${name}` : '';
  const gap = award?.gapPct > 0 ? `; level gap ${LEVEL_GAP_MINUS}${award.gapPct}%` : '';
  return `${amount >= 0 ? '+' : ''}${amount} exp (${reason}${who}${gap})`;
}
