// What the arena's state starts from: the default rules, empty vitals, light
// and events, no ultimate, and the spell costs before the server's.

export const MENDING_BLOOM = 417;

export function defaultRules() {
  return { ghostSpeed: 72, shrineRange: 56, aimAssist: false, boltLead: true, boltPierce: true };
}

export function emptyVitals() {
  return {
    hp: 0, maxHp: 0, mana: 0, maxMana: 0, fatigue: 0, maxFatigue: 0, respawnMs: 0, ley: 0,
    dead: false, inCombat: false, inPool: false, protectedNow: false, running: false,
    invulnerable: false, biasing: false, god: false,
  };
}

export function emptyArenaFx() {
  return { flyUntil: 0, pauseUntil: 0, light: 'normal', baseLight: 'normal', lightUntil: 0, lightEvent: false };
}

export function emptyArenaEvents() {
  return { events: [], goblin: undefined, bountyId: 0, finale: undefined, theme: undefined };
}

export function emptyUltimate() {
  return { id: 0, flags: 0, charge: 0, teamWaitDs: 0, used: 0, choice: 0, at: 0 };
}

export function fatigueTable(factor) {
  return new Map([[MENDING_BLOOM, factor]]);
}

export function defaultSpellCosts() {
  return { all: 1, spells: new Map(), fatigue: fatigueTable(1.15) };
}
