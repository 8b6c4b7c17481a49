// The stat screens' words: one explanation per stat with the character's
// own numbers and its next milestone (`describeStats`), and the question
// asked before chosen stat points are spent.

import { defaultCastDelayMs, defaultStatRules, readiedSlotCount } from './progressionRules.js';
import { classById } from '../game/classes/classes.js';
import { withArticle } from '../game/character.js';
import { baseHealth, baseSpellPoints, maxHealth, maxSpellPoints, statValue, STAT_NAMES } from './vitals.js';
import { spellPointStats } from './vitalsTable.js';
import {
  areaDamageFactor, castDelayFor, exceptionalHealthBonus, harmfulEffectFactor, healthWithPerks, jumpHeight, jumpSpeed,
  perkHeld, perkValue, runFatigueFactor, runSpeed, sidestepSpeed, statEffectsOn,
} from './statEffects.js';
import { RUN_SPEED, TAKE_OFF_SPEED, WALK_SPEED } from '../world/walker.js';
import {
  boltlessClasses, effectDivisor, exampleSlowSeconds, fullFatigueSeconds, speedRatePct, spellPointUsers, statLabels,
  statMilestones,
} from './statEffectsTable.js';
import { statBase, statCap } from '../game/characterConstants.js';

// A number rounded to `places` decimals, without trailing zeros.
export function fixed(value, places = 2) {
  const f = 10 ** places;
  const rounded = Math.round(value * f) / f;
  return String(rounded === 0 ? 0 : rounded);
}

// A fraction as a percentage: 0.015 → "1.5%".
export function percent(fraction, places = 1) {
  return `${fixed(fraction * 100, places)}%`;
}

// A count with its noun, plural unless the count is 1.
export function counted(n, noun) {
  return `${n} ${noun}${n === 1 ? '' : 's'}`;
}

const signed = (n) => (n < 0 ? `-${fixed(-n)}` : `+${fixed(n)}`);
const capital = (text) => text.charAt(0).toUpperCase() + text.slice(1);
const capSentence = (v) => (v >= statCap ? ' It is at the 200 cap: more does nothing.' : ' Counts up to 200.');
const offTip = (label) => `The stat effects are turned off on this server, so ${label} does nothing here.`;

// The milestones of a stat that count under the rules, with their texts.
function milestonesOf(stat, rules, effectText) {
  if (!statEffectsOn(rules)) return [];
  return statMilestones
    .filter((m) => m.stat === stat && perkValue(m, rules) > 0)
    .map((m) => ({ at: m.at, name: m.name, effect: effectText(m.key, perkValue(m, rules)) }));
}

const nextMilestone = (items, v) => items.find((m) => v < m.at);

// "{label} {v}: {what}", the next milestone, and a full stop.
function tipHead(label, v, what, items) {
  const next = nextMilestone(items, v);
  return `${label} ${v}: ${what}${next ? `; at ${next.at} ${next.name}: ${next.effect}` : ''}.`;
}

function milestoneList(items, v) {
  if (!items.length) return '';
  const next = nextMilestone(items, v);
  const parts = items.map((m) => {
    let mark = '';
    if (v >= m.at) mark = ' (yours)';
    else if (m === next) mark = ` (next: ${m.at - v} more)`;
    return `at ${m.at} ${m.name}${mark}: ${m.effect}`;
  });
  return ` Milestones: ${parts.join('; ')}.`;
}

function constitution(ctx) {
  const { cls, level, stats, rules, v, label } = ctx;
  const base = baseHealth(cls, level);
  const rate = (base * 25) / effectDivisor;
  const health = maxHealth(cls, level, v);
  const total = healthWithPerks(cls, level, stats, rules);
  const bonus = exceptionalHealthBonus(base, rules);
  const items = milestonesOf('constitution', rules, (key, p) => {
    if (key === 'bleedResistance1') return `${fixed(p)}% less damage from bleeding`;
    if (key === 'bleedResistance2') return `${fixed(p)}% less damage from bleeding (instead of I)`;
    return `+${bonus} maximum health (${fixed(p)}% of your base)`;
  });
  const reached = items.some((m) => v >= m.at);
  const held = perkHeld('exceptionalHealth', stats, rules);
  return {
    active: true,
    short: items.length ? 'health, bleeding' : 'health',
    effect: `Health: +${fixed(rate)} per point${reached ? ' + milestones' : ''}`,
    tip: `${tipHead(label, v, `health ${total} (+${fixed(rate)} per point)`, items)}`
      + ` Constitution raises your maximum health by 0.5% of your base health for each point over 50. At level ${level} your base is ${base}, so +1 Constitution = +${fixed(rate)} health`
      + (rate > 0 && rate < 1 ? ` (about 1 health per ${fixed(1 / rate, 1)} points)` : '')
      + `. Now ${signed(health - base)} health from Constitution`
      + (held ? `, +${bonus} from Exceptional Health` : '')
      + ` (${total} in all).${milestoneList(items, v)}${capSentence(v)}`,
  };
}

function agility(ctx) {
  const { stats, v, label } = ctx;
  const runRate = (RUN_SPEED * speedRatePct) / effectDivisor;
  const sideRate = ((WALK_SPEED * 2) / 3 * speedRatePct) / effectDivisor;
  const run = fixed(runSpeed(stats), 1);
  const side = fixed(sidestepSpeed(stats), 1);
  return {
    active: true,
    short: 'running',
    effect: `Run speed: +${fixed(runRate)} per point`,
    tip: `${tipHead(label, v, `run ${run}, sidestep ${side} (+${fixed(runRate)} per point)`, [])}`
      + ` Agility makes you run and sidestep faster: +0.2% for each point over 50. +1 Agility = +${fixed(runRate)} running speed and +${fixed(sideRate)} sidestep speed. Now you run at ${run} (walking is ${WALK_SPEED}) and sidestep at ${side}.`
      + capSentence(v),
  };
}

function strength(ctx) {
  const { cls, stats, rules, v, label } = ctx;
  const rate = (TAKE_OFF_SPEED * speedRatePct) / effectDivisor;
  const speed = jumpSpeed(stats);
  const items = milestonesOf('strength', rules, (key, p) => (key === 'stunningForce'
    ? `each bolt that hits has a ${fixed(rules.stunningForceChance)}% chance to stagger its target (its next cast waits ${fixed(p / 1000, 2)} s longer)`
    : `your bolts do ${fixed(p)}% more damage`));
  const boltless = boltlessClasses[cls];
  const reached = items.some((m) => v >= m.at);
  return {
    active: true,
    short: items.length && !boltless ? 'jumping, bolts' : 'jumping',
    effect: `Jump: +${fixed(rate)} per point${reached ? ' + milestones' : ''}`,
    tip: `${tipHead(label, v, `jump ${fixed(speed, 1)} (+${fixed(rate)} per point)`, items)}`
      + ` Strength makes you jump higher: +0.2% jump speed for each point over 50. +1 Strength = +${fixed(rate)} jump speed. Now ${fixed(speed, 1)} (${fixed(jumpHeight(speed), 1)} units high).`
      + milestoneList(items, v)
      + (items.length && boltless ? ` (${boltless} have no bolts.)` : '')
      + capSentence(v),
  };
}

function spellPointStat(ctx) {
  const { cls, level, stats, v, label, name, aClass } = ctx;
  const pct = spellPointStats[cls]?.stats.find((s) => s.name === name)?.pct;
  if (!pct) {
    return {
      active: false,
      short: 'no effect',
      effect: `No effect for ${aClass}`,
      tip: `${label} ${v}: no effect for ${aClass}. ${label} gives spell points to ${spellPointUsers[name]} and Runewrights only. ${capital(aClass)} gets nothing from it.`,
    };
  }
  const base = baseSpellPoints(level);
  const rate = (base * pct) / effectDivisor;
  const total = maxSpellPoints(cls, level, stats);
  let together = '';
  if (cls === 1) together = ' (a Runewright draws on presence, intuition and empathy together)';
  else if (cls === 5) together = " (a Druid's intuition and empathy count together: a point in either gives the same, up to 150 points over 50 between them)";
  return {
    active: true,
    short: 'spell points',
    effect: `Spell points: +${fixed(rate, 3)} per point`,
    tip: `${tipHead(label, v, `spell points ${fixed(total)} (+${fixed(rate, 3)} per point)`, [])}`
      + ` ${label} raises ${aClass}'s maximum spell points by ${fixed(pct / 50, 2)}% of the base for each point over 50${together}`
      + `. At level ${level} the base is ${base}, so +1 ${label} = +${fixed(rate, 3)} spell points`
      + (rate > 0 && rate < 1 ? ` (about 1 spell point per ${fixed(1 / rate, 1)} points)` : '')
      + `. Now ${signed(total - base)} from your stats (${fixed(total)} in all).${capSentence(v)}`,
  };
}

const inactive = (label) => ({ active: false, short: 'no effect', effect: 'No effect', tip: offTip(label) });

function quickness(ctx) {
  const { stats, rules, castDelayMs, v, label } = ctx;
  const cast = statEffectsOn(rules) ? rules.quicknessCastPct || 0 : 0;
  const area = statEffectsOn(rules) ? rules.quicknessAreaPct || 0 : 0;
  if (!cast && !area) return inactive(label);
  const msPerPoint = fixed((castDelayMs * cast) / effectDivisor);
  const less = percent(1 - areaDamageFactor(stats, rules));
  const head = [];
  const short = [];
  const effect = [];
  let body = ' Quickness is speed and defence: ';
  if (cast) {
    head.push(`cast delay ${castDelayFor(castDelayMs, stats, rules)} ms (retail ${castDelayMs}; -${msPerPoint} ms per point)`);
    short.push('casting speed');
    effect.push(`Cast delay: -${msPerPoint} ms per point`);
    body += `you wait less between casts, ${percent(cast / effectDivisor, 2)} of the delay for each point over 50 (+1 Quickness = -${msPerPoint} ms). `;
  }
  if (area) {
    head.push(`${less} less damage from blasts`);
    short.push('blasts');
    effect.push('less blast damage');
    body += `You dodge part of a blast: area-effect damage taken is ${percent(area / effectDivisor, 2)} smaller for each point over 50; now ${less} less. `;
  }
  return {
    active: true,
    short: short.join(', '),
    effect: effect.join(', '),
    tip: `${tipHead(label, v, head.join('; '), [])}${body}Direct hits are not affected.${capSentence(v)}`,
  };
}

function discipline(ctx) {
  const { stats, rules, v, label } = ctx;
  const effectRate = statEffectsOn(rules) ? rules.disciplineEffectPct || 0 : 0;
  const fatigueRate = statEffectsOn(rules) ? rules.disciplineFatiguePct || 0 : 0;
  if (!effectRate && !fatigueRate) return inactive(label);
  const head = [];
  const short = [];
  const effect = [];
  let body = ' Self-Discipline is resistance and concentration: ';
  if (effectRate) {
    const factor = harmfulEffectFactor(stats, rules);
    head.push(`harmful effects ${percent(1 - factor)} shorter`);
    short.push('slows');
    effect.push('Shorter slows and hesitation');
    body += `harmful effects an enemy puts on you - slows, hesitation, pushes and any other - wear off sooner, ${percent(effectRate / effectDivisor, 2)} for each point over 50; a ${exampleSlowSeconds} s slow lasts ${fixed(exampleSlowSeconds * factor, 2)} s. Bleeding is Constitution's (Bleed Resistance). `;
  }
  if (fatigueRate) {
    const factor = runFatigueFactor(stats, rules);
    head.push(`running tires you ${percent(1 - factor)} slower`);
    short.push('fatigue');
    effect.push('slower fatigue');
    body += `Running drains your fatigue ${percent(1 - factor)} slower: a full bar lasts ${fixed(fullFatigueSeconds / Math.max(0.01, factor), 1)} s (retail ${fullFatigueSeconds} s). `;
  }
  return {
    active: true,
    short: short.join(', '),
    effect: effect.join(', '),
    tip: `${tipHead(label, v, head.join('; '), [])}${body}${capSentence(v).slice(1)}`,
  };
}

function memory(ctx) {
  const { stats, rules, v, label } = ctx;
  const thresholds = statEffectsOn(rules)
    ? [rules.memorySlotAt1, rules.memorySlotAt2].filter((t) => t > 0).sort((a, b) => a - b)
    : [];
  if (!thresholds.length) return inactive(label);
  const items = thresholds.map((at, k) => ({
    at,
    name: `${13 + k}th readied slot`,
    effect: `a ${13 + k}th readied spell (key ${k === 0 ? '[' : ']'})`,
  }));
  const slots = readiedSlotCount(stats, rules);
  const ahead = thresholds.find((t) => v < t);
  return {
    active: true,
    short: 'more readied spells',
    effect: `Readied spells: ${slots}${ahead !== undefined ? ` (${ahead} for more)` : ''}`,
    tip: `${tipHead(label, v, `${slots} readied spell slots`, items)}`
      + ' Memory is how many spells a caster holds ready: everyone has 12 readied spells (keys 1-9, 0, -, =); Memory adds more.'
      + `${milestoneList(items, v)} Points between the thresholds do nothing more.${capSentence(v)}`,
  };
}

function reasoning(ctx) {
  const { cls, rules, v, label } = ctx;
  const items = milestonesOf('reasoning', rules, (key, p) => {
    if (key === 'mentalBarrier') return `Mindweavers' spells do ${fixed(p)}% less damage and power drain to you, and their harmful effects on you are ${fixed(p)}% shorter`;
    return cls === 2
      ? `your spells ignore ${fixed(p)}% of a target's Mental Barrier`
      : `a Mindweaver's spells ignore ${fixed(p)}% of a target's Mental Barrier (Mindweavers only)`;
  });
  if (!items.length) return inactive(label);
  const reached = items.filter((m) => v >= m.at).map((m) => m.name);
  return {
    active: true,
    short: cls === 2 ? 'mind milestones' : 'Mental Barrier',
    effect: reached.length ? reached.join(', ') : `Milestones at ${items.map((m) => m.at).join(' and ')}`,
    tip: `${tipHead(label, v, reached.length ? reached.join(' and ') : 'no milestone yet', items)}`
      + ` Reasoning (mental power) works at milestones only.${milestoneList(items, v)}${capSentence(v)}`,
  };
}

const describers = {
  agility,
  constitution,
  memory,
  reasoning,
  discipline,
  empathy: spellPointStat,
  intuition: spellPointStat,
  presence: spellPointStat,
  quickness,
  strength,
};

// Stats that work at milestones only, so a low value costs nothing.
const noPenaltyBelow50 = new Set(['memory', 'reasoning']);

// One explanation per stat, in the stat order: {name, label, active, short,
// effect, tip}.
export function describeStats(cls, level, stats, rules = defaultStatRules, castDelayMs = defaultCastDelayMs) {
  const aClass = withArticle(classById(cls)?.name ?? 'character');
  return STAT_NAMES.map((name) => {
    const v = statValue(stats, name);
    const label = statLabels[name];
    const entry = describers[name]({ cls, level, stats, rules, castDelayMs, v, label, name, aClass });
    if (entry.active && v < 50 && !noPenaltyBelow50.has(name)) entry.tip += ' Below 50 it counts against you.';
    return { name, label, ...entry };
  });
}

// The stats raised in `pending` above `stored` (a missing stored value
// counts as 80), each {name, by}.
function raisedStats(stored, pending) {
  const raised = [];
  STAT_NAMES.forEach((name, i) => {
    const was = Number.isFinite(stored?.[i]) ? stored[i] : statBase;
    const now = Number.isFinite(pending?.[i]) ? pending[i] : was;
    if (now > was) raised.push({ name, by: now - was });
  });
  return raised;
}

// The points chosen: the sum of the pending values above the stored ones.
export function pointsChosen(stored, pending) {
  return raisedStats(stored, pending).reduce((sum, r) => sum + r.by, 0);
}

export function spendQuestion(stored, pending) {
  const raised = raisedStats(stored, pending);
  const n = raised.reduce((sum, r) => sum + r.by, 0);
  const changes = raised.map((r) => `${capital(r.name)} +${r.by}`).join(', ');
  return `Spend ${counted(n, 'stat point')}: ${changes}? Only Reset stats gives them back.`;
}
