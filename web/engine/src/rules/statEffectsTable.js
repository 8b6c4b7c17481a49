// What the ten stats are called and the milestone perks some of them grant.

export const statLabels = Object.freeze({
  agility: 'Agility',
  constitution: 'Constitution',
  memory: 'Memory',
  reasoning: 'Reasoning',
  discipline: 'Discipline',
  empathy: 'Empathy',
  intuition: 'Intuition',
  presence: 'Presence',
  quickness: 'Quickness',
  strength: 'Strength',
});

// A perk is held when stat effects are on, the stat reaches `at` and the
// perk's value from the stat rules (`value`) is above 0.
const perk = (key, stat, at, name, value) => Object.freeze({ key, stat, at, name, value });

export const statMilestones = Object.freeze([
  perk('bleedResistance1', 'constitution', 105, 'Bleed Resistance I', (r) => r.bleedResistance1Pct),
  perk('bleedResistance2', 'constitution', 115, 'Bleed Resistance II', (r) => r.bleedResistance2Pct),
  perk('exceptionalHealth', 'constitution', 120, 'Exceptional Health', (r) => r.exceptionalHealthPct),
  perk('mentalBarrier', 'reasoning', 115, 'Mental Barrier', (r) => r.mentalBarrierPct),
  perk('penetrateMind', 'reasoning', 125, 'Penetrate Mind', (r) => r.penetrateMindPct),
  perk('stunningForce', 'strength', 120, 'Stunning Force', (r) => (r.stunningForceChance > 0 ? r.stunningForceMs : 0)),
  perk('energizedBolts', 'strength', 126, 'Energized Bolts', (r) => r.energizedBoltsPct),
]);

// Who draws spell points from each of the three spell-point stats, as the
// explanation for a class that does not names them.
export const spellPointUsers = Object.freeze({
  empathy: 'Elementalists, Druids',
  intuition: 'Wardens, Druids',
  presence: 'Mindweavers, Bards',
});

// Classes that cast no bolts, and how a tip names them.
export const boltlessClasses = Object.freeze({ 3: 'Wardens', 5: 'Druids', 6: 'Bards' });

// A rate per point of a walking speed: +0.2 % of the base per point over 50.
export const speedRatePct = 10;

// Effect stats that work on a share of 5000 per point over 50.
export const effectNeutral = 50;
export const effectDivisor = 5000;

// Running drains a full fatigue bar in this many seconds without discipline.
export const fullFatigueSeconds = 30;

// The slow a discipline tip uses as its example, in seconds.
export const exampleSlowSeconds = 6;
