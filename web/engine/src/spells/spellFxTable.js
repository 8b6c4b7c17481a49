// The spell-effect manager's numbers and tables: its limits, the spells the
// world casts, which impact sounds are gated and how loud they play, and the
// Druid's own sounds in place of a spell's legacy ones.

import { DruidSpell as D, DruidSpell2 as D2, DruidExtra as DX } from '../game/classes/druidTable.js';

// Limits that keep a storm of effects bounded.
export const SECONDARY_CAP = 400;
export const CHAIN_DEPTH = 8;
export const BOLT_SEGMENTS = 48;
export const BOLT_LIFE_MS = 10000;
// A bolt whose end never got placed lands this long after it should have.
export const BOLT_LATE_MS = 400;
// `ended`, `pending` and `early` records are forgotten after this.
export const FORGET_MS = 3000;
// A page-stopped flight and the server's impact for it are one event within this.
export const AGREE_MS = 1500;

// Eye heights of the player's own predicted casts.
export const EYE_STANDING = 54;
export const EYE_CROUCHING = 28;

// How tall a flight counts when it passes the player (for its miss sound).
export const PASS_FLIGHT_HEIGHT = 16;

// Ground velocity smoothing: a jump longer than this many units a second
// (over at least the minimum time) resets it; the weight reaches 1 at `fullS`.
export const VELOCITY_JUMP = 400;
export const VELOCITY_MIN_S = 0.05;
export const VELOCITY_FULL_S = 0.1;

// Burst placement: pulled back from at most `reach` in steps of `step`; the
// depth bias is at most `bias`.
export const BURST_PULL = Object.freeze({ reach: 64, step: 4, bias: 16 });
// Glow of bursts, and the default glow of overlays.
export const BURST_GLOW = 12;
export const OVERLAY_GLOW = 10;
export const FALLBACK_COLOUR = 15;

// Overlays whose duration the spell does not give.
export const OVERLAY_DEFAULT_MS = 1000;
export const OVERLAY_SPAN_MS = Object.freeze({ min: 700, max: 2500 });

// The Bard's eight-way flight arts: 8 facings of 4 frames each.
export const EIGHT_WAY = Object.freeze({ facings: 8, frames: 4 });

// Spells cast by the world (caster 0): their skin art and sounds.
export const worldSkins = Object.freeze({ 2: 'meteor' });
export const worldSounds = Object.freeze({ 2: Object.freeze({ cast: 6, death: 7 }) });

// The part a field draws from a skin when the art lists do not say.
export const fieldParts = Object.freeze({
  imagenum: 'flight',
  leading_edge_imagenum: 'flight',
  death_imagenum: 'impact',
  effect_imagenum: 'impact',
});
// A chained flight drawn in its caster's skin takes this part; a burst of one, `sparks`.
export const CHAIN_FLIGHT_PART = 'particles';
export const CHAIN_BURST_PART = 'sparks';

// Impact sounds of these spells from one caster are let through at most
// once per window.
export const IMPACT_GATE_MS = 150;
export const IMPACT_GATE_KEYS = 256;
export const impactGateSpells = Object.freeze([
  D.thornShot, D.stampede, D.thornstorm, D.thornstormThorn, D2.thornVolley, D2.briarstorm, D2.briarstormThorn,
]);

// Impact sounds of these spells play quieter.
export const impactVolumes = Object.freeze({
  [D.thornShot]: 0.7,
  [DX.briarDart]: 0.7,
  [DX.briarDart2]: 0.7,
  [D2.thornVolley]: 0.5,
  [D2.briarstorm]: 0.5,
  [D2.briarstormThorn]: 0.5,
});

// A Druid sound played for this spell plays at this rate.
export const druidSoundRate = Object.freeze({ spell: DX.briarDart2, rate: 0.89 });

// The Druid's sounds in place of a spell's `cast_sound`, `death_sound` or
// `effect_sound`, by name in the Druid sound table; "none" plays nothing.
const cast = (name) => ({ cast_sound: name });
export const druidSpellSounds = Object.freeze(Object.fromEntries(Object.entries({
  [D.thornShot]: { cast_sound: 'thorn-shot-cast', death_sound: 'thorn-shot-crunch', effect_sound: 'thorn-shot-crunch' },
  [D2.thornVolley]: { cast_sound: 'druid-cast-small', death_sound: 'thorn-shot-impact', effect_sound: 'thorn-shot-impact' },
  [D.snaringRoots]: { cast_sound: 'druid-cast-small', death_sound: 'snaring-roots-burst' },
  [D.snaringRootsArea]: { effect_sound: 'root-grab' },
  [D.entanglingEarth]: cast('druid-cast-big'),
  [D.entanglingArea]: { effect_sound: 'root-grab' },
  [D2.worldroot]: cast('druid-cast-big'),
  [D2.worldrootArea]: { effect_sound: 'root-grab' },
  [D2.bindingRoots]: { cast_sound: 'druid-cast-small', effect_sound: 'root-grab' },
  [D.briarWall]: cast('none'),
  [D.livingWall]: cast('none'),
  [D.grove]: cast('druid-cast-small'),
  [D.overgrowth]: cast('druid-cast-big'),
  [D2.sacredGrove]: cast('druid-cast-big'),
  [D.regrowthPulse]: { effect_sound: 'none' },
  [D.regrowth]: cast('none'),
  [D.thornstorm]: cast('druid-cast-big'),
  [D.thornstormThorn]: { death_sound: 'none', effect_sound: 'thorn-shot-impact' },
  [D2.quagmire]: { cast_sound: 'druid-cast-big', death_sound: 'quagmire-land' },
  [D2.sporeCloud]: { cast_sound: 'druid-cast-big', death_sound: 'spore-cloud-burst' },
  [D2.sporeTick]: { death_sound: 'none' },
  [D2.briarstorm]: cast('druid-cast-big'),
  [D2.upheaval]: cast('druid-cast-big'),
  [D.barkskin]: { cast_sound: 'druid-cast-small', effect_sound: 'barkskin-cast' },
  [DX.thornskin]: { cast_sound: 'druid-cast-small', effect_sound: 'thornskin-cast' },
  [D.swarm]: { cast_sound: 'druid-cast-small', effect_sound: 'none' },
  [D.strangVines]: cast('druid-cast-small'),
  [D.summonWolf]: cast('none'),
}).map(([id, row]) => [id, Object.freeze(row)])));

// Spells whose thorns fall straight down when the server's impact has no
// flight to take a direction from.
export const fallingThorns = Object.freeze([D.thornstormThorn, D2.briarstormThorn]);
