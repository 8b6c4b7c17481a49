import {
  derivedSpells, upgradeDescriptions, fixedRoots, breathRanks, GRAND_REBIRTH, GRAND_REBIRTH_EFFECT, rebirthDefaults,
  holyFlowers, bloomDefaults, stormOrbs, rankFamilies,
} from './spellRanksTable.js';
import { druidDescriptions } from '../classes/druidTable.js';
import { bardDescriptions } from '../classes/bardTable.js';

const derivedById = new Map(derivedSpells.map((d) => [d.id, d]));

// ---- Derived spells ----

export function isDerivedSpell(id) {
  return derivedById.has(id);
}

const ROOT_LINKS = 4;

// The legacy spell whose art and visual triggers a derived spell borrows.
export function rootSpell(id) {
  if (fixedRoots[id] !== undefined) return fixedRoots[id];
  let at = id;
  for (let link = 0; link < ROOT_LINKS && derivedById.has(at); link += 1) at = derivedById.get(at).base;
  return at;
}

export function spellTier(id) {
  return derivedById.get(id)?.tier;
}

export function spellDescription(id) {
  return upgradeDescriptions[id] ?? druidDescriptions[id] ?? bardDescriptions[id];
}

// ---- Rank families ----

// A spell listed in two families would draw by whichever is found first; the
// data tests call this over the built-in families.
export function rankFamilyProblems(families = rankFamilies) {
  const seen = new Set();
  const problems = [];
  for (const family of families) {
    for (const key of Object.keys(family.ranks)) {
      const id = Number(key);
      if (seen.has(id)) problems.push(`spell ${id} is in two rank families`);
      seen.add(id);
    }
  }
  return problems;
}

// ---- Breaths and the grand rebirth ----

const rankPercents = (row) => ({ healthPct: row.healthPct, spellPointsPct: row.spellPointsPct, fatiguePct: row.fatiguePct });

export const defaultRebirthSettings = Object.freeze({
  ranks: Object.freeze(breathRanks.filter((r) => r.rank >= 2).map((r) => Object.freeze(rankPercents(r)))),
  ...rebirthDefaults,
});

let currentRebirth = structuredClone(defaultRebirthSettings);

export function setRebirthSettings(settings) {
  currentRebirth = structuredClone(settings);
}

export function rebirthSettings() {
  return currentRebirth;
}

export function breathRank(id) {
  return breathRanks.find((r) => r.id === id || r.effectId === id);
}

export function isGrandRebirth(id) {
  return id === GRAND_REBIRTH || id === GRAND_REBIRTH_EFFECT;
}

export function rankSettings(settings, id) {
  const row = breathRank(id);
  if (!row || row.rank < 2) return undefined;
  return settings?.ranks?.[row.rank - 2] ?? rankPercents(row);
}

// The level gate of the spell book: Lantern Rebirth is known from the grand
// level, read from `levelSource` at each call; other spells have no gate.
export function grandLevelGate(levelSource) {
  return (spell) => {
    const id = typeof spell === 'object' && spell !== null ? spell.id : spell;
    if (id !== GRAND_REBIRTH) return 0;
    const level = levelSource();
    return Number.isFinite(level) ? Math.max(0, level) : rebirthDefaults.grandLevel;
  };
}

const numberOr = (value, fallback) => (typeof value === 'number' && Number.isFinite(value) ? value : fallback);

export function rebirthSettingsFromMessage(message) {
  const m = message ?? {};
  return {
    ranks: defaultRebirthSettings.ranks.map((defaults, i) => ({
      healthPct: numberOr(m[`health${i + 2}`], defaults.healthPct),
      spellPointsPct: numberOr(m[`spellPoints${i + 2}`], defaults.spellPointsPct),
      fatiguePct: numberOr(m[`fatigue${i + 2}`], defaults.fatiguePct),
    })),
    immunityMs: numberOr(m.immunityMs, rebirthDefaults.immunityMs),
    costSpellPointsPct: numberOr(m.costSpellPointsPct, rebirthDefaults.costSpellPointsPct),
    costFatiguePct: numberOr(m.costFatiguePct, rebirthDefaults.costFatiguePct),
    grandLevel: numberOr(m.grandLevel, rebirthDefaults.grandLevel),
  };
}

const secondsText = (ms) => `${Math.round(ms / 100) / 10} s`;

export function breathDescription(id, range, settings = currentRebirth) {
  const row = breathRank(id);
  const p = rankSettings(settings, id);
  if (!p) return undefined;
  let text = `Raises a fallen ally with ${p.healthPct}% of their health, ${p.spellPointsPct}% of their spell points and ${p.fatiguePct}% fatigue (range ${range}).`;
  if (row.rank === 7) {
    if (settings.immunityMs > 0) text += ` Nothing can hurt them for ${secondsText(settings.immunityMs)} - until they cast.`;
    text += ` Known from level ${settings.grandLevel}.`;
  }
  return text;
}

export function rebirthCostText(settings = currentRebirth) {
  if (settings.costSpellPointsPct >= 100 && settings.costFatiguePct >= 100) {
    return 'Cost: all your spell points and all your fatigue (a full bar of each).';
  }
  return `Cost: ${settings.costSpellPointsPct}% of your spell points and ${settings.costFatiguePct}% fatigue.`;
}

export function rebirthCost(settings, maxSpellPoints, maxFatigue) {
  return {
    mana: Math.round(maxSpellPoints * Math.max(0, settings.costSpellPointsPct) / 100),
    fatigue: Math.round(maxFatigue * Math.max(0, settings.costFatiguePct) / 100),
  };
}

// ---- Holy flowers ----

export function flowerRank(id) {
  return holyFlowers.find((f) => f.id === id || f.effectId === id);
}

export function isFlowerLaunch(id) {
  return holyFlowers.some((f) => f.id === id);
}

export function flowerEffectOf(id) {
  return holyFlowers.find((f) => f.id === id)?.effectId;
}

export function flowerCostPosition(id, fallback) {
  const row = holyFlowers.find((f) => f.id === id);
  return row && row.rank >= 2 ? row.costPosition : fallback;
}

export function flowerSpriteScale(id, field) {
  const row = holyFlowers.find((f) => f.id === id);
  if (!row) return 1;
  return field === 'imagenum' ? row.flightScale : row.burstScale;
}

export function flowerLifeMs(range, speed) {
  return range > 0 && speed > 0 ? Math.max(1, Math.round(range / speed * 1000)) : 1;
}

const higherDefaults = holyFlowers.filter((f) => f.rank >= 2).map((f) => Object.freeze({ range: f.range, radius: f.radius }));

export const defaultBloomSettings = Object.freeze({ ...bloomDefaults, higher: Object.freeze(higherDefaults) });

let currentBloom = structuredClone(defaultBloomSettings);

export function setBloomSettings(settings) {
  currentBloom = structuredClone(settings);
}

export function bloomSettings() {
  return currentBloom;
}

export function bloomSettingsFor(settings, rank) {
  const copy = structuredClone(settings);
  if (!(rank > 1)) return copy;
  const table = holyFlowers.find((f) => f.rank === rank);
  const entry = settings.higher?.[rank - 2];
  copy.range = entry?.range || table?.range || copy.range;
  copy.radius = entry?.radius ?? table?.radius ?? copy.radius;
  return copy;
}

export function bloomSettingsForSpell(settings, id) {
  return bloomSettingsFor(settings, flowerRank(id)?.rank ?? 1);
}

export function bloomSettingsFromMessage(message) {
  const m = message ?? {};
  return {
    radius: m.radius,
    primaryPct: m.primaryPct,
    burstPct: m.burstPct,
    edgePct: m.edgePct,
    maxTargets: m.maxTargets,
    fatigue: m.fatiguePct / 100,
    range: m.range || bloomDefaults.range,
    higher: holyFlowers.filter((f) => f.rank >= 2).map((f) => (m[`range${f.rank}`]
      ? { range: m[`range${f.rank}`], radius: m[`radius${f.rank}`] || f.radius }
      : { range: f.range, radius: f.radius })),
  };
}

// The share of the burst heal for a body at `distance` from where the flower lands.
export function bloomShare(distance, settings = currentBloom) {
  const { radius, maxTargets } = settings;
  if (radius <= 0 || distance > radius || maxTargets <= 0) return 0;
  const edge = Math.min(100, Math.max(0, settings.edgePct)) / 100;
  const d = Math.max(0, distance);
  return settings.burstPct / 100 * (1 - (1 - edge) * d / radius);
}

export function scaledHeal(value, factor) {
  if (factor <= 0) return 0;
  if (value <= 0 || value >= 255) return value;
  return Math.max(1, Math.round(value * factor));
}

function healText(heal, factor) {
  const low = scaledHeal(Math.floor(heal * 0.8), factor);
  const high = scaledHeal(heal, factor);
  return low === high ? `${low}` : `${low}-${high}`;
}

export function flowerDescription(heal, settings = currentBloom) {
  let text = `Hurls a holy flower (range ${Math.round(settings.range)}): an ally it hits is healed for ${healText(heal, settings.primaryPct / 100)}`;
  const blooms = settings.radius > 0 && settings.maxTargets > 0 && settings.burstPct > 0;
  if (blooms) {
    const n = Math.floor(settings.maxTargets);
    const centre = bloomShare(0, settings);
    const edge = bloomShare(settings.radius, settings);
    text += `, then it blooms where it lands - on a body, a wall or at the end of its range - healing up to ${n} other hurt ${n === 1 ? 'ally' : 'allies'} within ${Math.round(settings.radius)} for ${healText(heal, centre)}`;
    if (edge < centre) text += `, ${healText(heal, edge)} at the edge`;
  }
  return text + '. An enemy in its way blocks it, unharmed. Never you or an enemy.';
}

// ---- Storm orbs ----

export function stormOrb(id) {
  return stormOrbs.find((o) => o.id === id);
}

export function isStormOrb(id) {
  return stormOrb(id) !== undefined;
}

export function stormOrbScale(id, field) {
  const orb = stormOrb(id);
  if (!orb) return 1;
  return field === 'imagenum' ? orb.flightScale : orb.burstScale;
}

export const stormOrbArt = Object.freeze(Object.fromEntries(stormOrbs.map((o) => [o.id, o.art])));
