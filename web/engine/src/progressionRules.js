// The server's stat rules as the character screens and casting read them,
// and the experience a match counts.

import { defaultMaxLevel, levelCap } from './characterConstants.js';

export const defaultCastDelayMs = 500;

export const defaultStatRules = Object.freeze({
  enabled: true,
  quicknessCastPct: 3,
  quicknessAreaPct: 2.5,
  disciplineEffectPct: 3,
  disciplineFatiguePct: 3,
  memorySlotAt1: 120,
  memorySlotAt2: 160,
  mentalBarrierPct: 10,
  penetrateMindPct: 50,
  stunningForceChance: 10,
  stunningForceMs: 300,
  energizedBoltsPct: 5,
  bleedResistance1Pct: 10,
  bleedResistance2Pct: 20,
  exceptionalHealthPct: 5,
});

// The level cap held until the server sends its rules.
export const defaultLevelCap = levelCap;

export function statRulesFromServer(message) {
  const rules = {
    enabled: (message.flags & 1) !== 0,
    quicknessCastPct: message.quicknessCast / 100,
    quicknessAreaPct: message.quicknessArea / 100,
    disciplineEffectPct: message.disciplineEffect / 100,
    disciplineFatiguePct: message.disciplineFatigue / 100,
    memorySlotAt1: message.memorySlotAt1,
    memorySlotAt2: message.memorySlotAt2,
    mentalBarrierPct: message.mentalBarrierPct,
    penetrateMindPct: message.penetrateMindPct,
    stunningForceChance: message.stunningForceChance,
    stunningForceMs: message.stunningForceMs,
    energizedBoltsPct: message.energizedBoltsPct,
    bleedResistance1Pct: message.bleedResistance1Pct,
    bleedResistance2Pct: message.bleedResistance2Pct,
    exceptionalHealthPct: message.exceptionalHealthPct,
  };
  return { maxLevel: message.maxLevel || defaultMaxLevel, castDelayMs: message.castDelayMs, rules };
}

// Objective experience counts only up to the combat experience.
export function matchExperience({ combat, objective, bonus }) {
  const c = Math.max(0, combat);
  return c + Math.min(Math.max(0, objective), c) + Math.max(0, bonus);
}
