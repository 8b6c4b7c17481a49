// The dispatcher's rows for the own body and the arena's rules: vitals,
// progress and experience, the arena's rules and the stat and spell rules.
import { isDefaultPhysics, physicsFromRules } from '../../../../engine/src/rules/physics.js';
import { statRulesFromServer } from '../../../../engine/src/rules/progressionRules.js';
import { defaultFeatTiming } from '../../../../engine/src/feats/featsTable.js';
import {
  bloomSettingsFromMessage, rebirthSettingsFromMessage, setBloomSettings, setRebirthSettings,
} from '../../../../engine/src/game/spells/spellRanks.js';
import { fatigueTable } from './arenaStart.js';


function rulesFromMessage(m) {
  const f = m.flags;
  const rules = {
    ghostSpeed: m.ghostSpeed,
    solidThins: (f & 1) !== 0,
    ctf: (f & 2) !== 0,
    retailSteps: (f & 8) !== 0,
    aimAssist: (f & 16) !== 0,
    boltLead: (f & 32) !== 0,
    boltPierce: (f & 64) !== 0,
    waterStepOut: (f & 128) !== 0,
    shrineRange: m.shrineRange,
    bits: m.rules,
    callDeadS: m.callDeadS,
    callAgainS: m.callAgainS,
    lookPitchDeg: m.lookPitchDeg || 30,
    healAim1: m.healAim1,
    mindWalls1: m.mindWalls1,
    ffaRefillS: m.ffaRefillS,
  };
  // Default physics leaves `physics` absent.
  const physics = physicsFromRules(m);
  if (!isDefaultPhysics(physics)) rules.physics = physics;
  if (m.hitRadius) rules.hitRadius = m.hitRadius;
  if (m.hitRadiusCrouch) rules.hitRadiusCrouch = m.hitRadiusCrouch;
  rules.feel = {
    poolBrake: m.poolBrakePm / 1000,
    airKeep: (m.feelFlags & 1) !== 0,
    airControl: m.airControlPm / 1000,
    supportRadius: m.supportRadius1 ? m.supportRadius1 - 1 : 28,
    strafeRun: (m.feelFlags & 8) !== 0,
  };
  rules.propCollision = (m.feelFlags & 2) !== 0;
  rules.propBlocksProjectiles = (m.feelFlags & 4) !== 0;
  return rules;
}

function vitalsFromMessage(m) {
  const f = m.flags;
  return {
    hp: m.hp, maxHp: m.maxHp, mana: m.mana, maxMana: m.maxMana, fatigue: m.fatigue, maxFatigue: m.maxFatigue,
    respawnMs: m.respawnMs, ley: m.ley,
    dead: (f & 1) !== 0, inCombat: (f & 2) !== 0, inPool: (f & 4) !== 0, protectedNow: (f & 8) !== 0,
    running: (f & 16) !== 0, invulnerable: (f & 32) !== 0, biasing: (f & 64) !== 0, god: (f & 128) !== 0,
  };
}

function keepStatRules(client, m) {
  const { maxLevel, castDelayMs, rules } = statRulesFromServer(m);
  client.statRules = rules;
  client.castDelayMs = castDelayMs;
  client.maxLevel = maxLevel;
  client.respecRules = { enabled: (m.flags & 2) !== 0, free: (m.flags & 4) !== 0 };
  client.spellCosts = {
    all: m.manaCostPct / 100,
    spells: new Map(m.spellCosts.map((c) => [c.spellId, c.pct / 100])),
    late: { from: m.lateCostFrom, mult: m.lateCostPct / 100 },
    fatigue: client.spellCosts.fatigue,
  };
  client.featTiming = {
    toastSec: m.featToastSec || defaultFeatTiming.toastSec,
    levelUpSec: m.featLevelUpSec || defaultFeatTiming.levelUpSec,
    maxStacked: m.featMaxStacked || defaultFeatTiming.maxStacked,
  };
}

// The dispatcher's rows for these messages, keyed by message type.
export const vitalsRows = Object.freeze({
  vitals(client, m) {
    client.vitals = vitalsFromMessage(m);
    client.news.tell('vitals', client.vitals);
  },
  updateHealth(client, m) {
    client.vitals.hp = m.hp;
    return client.news.tell('combat', { type: 'hurt', attackerId: m.attackerId, damage: m.damage, power: m.power, hp: m.hp });
  },
  progress(client, m) {
    const progress = {
      level: m.level, spellLevel: m.spellLevel || m.level, spellPicks: m.spellPicks, statPoints: m.statPoints,
      experience: m.experience, levelStart: m.levelStart, nextLevel: m.nextLevel, maxHp: m.maxHp, maxMana: m.maxMana,
    };
    if (m.sync?.realLevel) progress.realLevel = m.sync.realLevel;
    client.progress = progress;
    client.news.tell('progress', progress);
  },
  updateExperience(client, m) {
    client.arenaExp = { combat: m.combat, bonus: m.bonus, objective: m.objective };
  },
  arenaRules(client, m) {
    client.rules = rulesFromMessage(m);
  },
  statRules(client, m) {
    keepStatRules(client, m);
    client.news.tell('statRules');
  },
  mendingBloomRules(client, m) {
    const settings = bloomSettingsFromMessage(m);
    setBloomSettings(settings);
    client.spellCosts = { ...client.spellCosts, fatigue: fatigueTable(settings.fatigue) };
    client.news.tell('statRules');
  },
  lifegivingRules(client, m) {
    setRebirthSettings(rebirthSettingsFromMessage(m));
    client.news.tell('statRules');
  },
});
