// The ultimates' numbers: how long, how far, how dear. The classes' tables
// and the spells' effects read them alike.
export const ultimateTuning = Object.freeze({
  empower: Object.freeze({ durationMs: 6000, manaCost: 0.75 }),
  dawnWard: Object.freeze({ shieldMs: 8000 }),
  sealingCircle: Object.freeze({ radius: 288, durationMs: 7000 }),
  bastion: Object.freeze({ wallSpell: 53 }),
  dominion: Object.freeze({ durationMs: 4000 }),
  callOfTheWild: Object.freeze({ length: 640 }),
  wildwood: Object.freeze({ radius: 256, lifeMs: 8000 }),
  battleHymn: Object.freeze({ radius: 384, durationMs: 8000 }),
  thunderousFinale: Object.freeze({ radius: 288, windupMs: 1000 }),
});
