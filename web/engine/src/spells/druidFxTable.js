// What the Druid effects draw and sound: the art keys of the spell-effect
// pack, their parts, the zones, chains, signs and summon flashes, the floor
// mask kinds and the timings.

import { DruidSpell as D, DruidSpell2 as D2, DruidExtra as DX, druidTuning, druidTuning2 } from '../game/classes/druidTable.js';

// Every Druid key of the spell-effect pack; `warm` asks for all of them.
export const druidArtSet = Object.freeze([
  'snaring-roots-area', 'snaring-roots-rooted-body', 'briar-wall-touch', 'grove-ring', 'grove-motes',
  'summon-wolf-summon', 'barkskin-overlay', 'barkskin-cast', 'strangling-vines-overlay', 'strangling-vines-break',
  'living-wall-regrow', 'ancient-guardian-summon', 'ancient-guardian-slam', 'thornstorm-rain', 'thornstorm-warning',
  'regrowth-pulse', 'regrowth-overlay', 'entangling-earth-area', 'entangling-earth-speed', 'swarm-cloud',
  'overgrowth-grow', 'overgrowth-loop', 'overgrowth-wither', 'quagmire-mud', 'quagmire-sink', 'summon-bear-flash',
  'spore-cloud-cloud', 'spore-cloud-drain', 'binding-roots-cast', 'binding-roots-bind', 'sacred-grove-ring',
  'sacred-grove-motes', 'sacred-grove-cleanse', 'vine-lash-yank', 'earthen-rampart-rise', 'wolf-pack-flash',
  'nettle-hex-cast', 'nettle-hex-mark', 'nettle-hex-sting', 'upheaval-eruption', 'stag-spirit-flash',
  'stag-spirit-speed', 'briarstorm-rain', 'briarstorm-ring', 'worldroot-eruption', 'worldroot-rooted',
  'heartwood-colossus-flash', 'heartwood-colossus-slam', 'heartwood-colossus-aura', 'ult-call-of-the-wild-wave',
  'ult-call-of-the-wild-impact', 'ult-call-of-the-wild-lane', 'ult-wildwood-tree', 'ult-wildwood-ring',
  'ult-wildwood-roots', 'ult-wildwood-mend', 'thornskin-overlay', 'thornskin-cast',
]);

// The keys of the Druid ultimates.
export const druidUltArt = Object.freeze(druidArtSet.filter((key) => key.startsWith('ult-')));

// One-shots drawn from their "impact" part; every other key loops its
// "flight" part, except the two with parts of their own.
export const impactKeys = Object.freeze(new Set([
  'snaring-roots-area', 'briar-wall-touch', 'summon-wolf-summon', 'barkskin-cast', 'strangling-vines-break',
  'living-wall-regrow', 'ancient-guardian-summon', 'ancient-guardian-slam', 'regrowth-pulse', 'entangling-earth-area',
  'overgrowth-grow', 'overgrowth-wither', 'summon-bear-flash', 'spore-cloud-drain', 'binding-roots-cast',
  'sacred-grove-cleanse', 'vine-lash-yank', 'earthen-rampart-rise', 'wolf-pack-flash', 'nettle-hex-cast',
  'nettle-hex-sting', 'upheaval-eruption', 'stag-spirit-flash', 'worldroot-eruption', 'heartwood-colossus-flash',
  'heartwood-colossus-slam', 'ult-call-of-the-wild-impact', 'ult-call-of-the-wild-lane', 'ult-wildwood-roots',
  'thornskin-cast',
]));
export const ownParts = Object.freeze({
  'quagmire-mud': Object.freeze(['grow', 'loop', 'dry']),
  'ult-wildwood-tree': Object.freeze(['rise', 'loop', 'wither']),
});
// Parts that loop; any other part plays once.
export const loopParts = Object.freeze(new Set(['flight', 'loop']));

// Floor decals drawn see-through.
export const faintDecals = Object.freeze(new Set([
  'grove-ring', 'overgrowth-grow', 'overgrowth-loop', 'overgrowth-wither', 'sacred-grove-ring', 'regrowth-pulse',
]));
export const FAINT_ALPHA = 0.6;

// Zones: the spell that opens one, the spell whose relays keep it, its
// radius and its arts ([key, part]).
export const druidZones = Object.freeze([
  Object.freeze({ kind: 'quagmire', cast: D2.quagmire, relay: D2.quagmire, radius: druidTuning2.quagmireRadius,
    arts: Object.freeze([['quagmire-mud', 'grow'], ['quagmire-mud', 'loop'], ['quagmire-mud', 'dry']]) }),
  Object.freeze({ kind: 'spores', cast: D2.sporeCloud, relay: D2.sporeTick, radius: druidTuning2.sporeRadius,
    arts: Object.freeze([['spore-cloud-cloud', 'flight']]) }),
  Object.freeze({ kind: 'briarstorm', cast: D2.briarstorm, relay: D2.briarstormThorn, radius: druidTuning2.briarstormRadius,
    arts: Object.freeze([['briarstorm-ring', 'flight'], ['briarstorm-rain', 'flight']]) }),
  Object.freeze({ kind: 'thornstorm', cast: D.thornstorm, relay: D.thornstormThorn, radius: druidTuning.thornstormRadius,
    arts: Object.freeze([['thornstorm-warning', 'flight'], ['thornstorm-rain', 'flight']]) }),
]);

// A zone lives this long after its cast or its last relay; a relay counts
// for a zone within its radius and this margin.
export const ZONE_LINGER_MS = 1500;
export const ZONE_MARGIN = 8;

// The Thornstorm's rain: offsets in radii, each sprite this much further
// into its animation than the one before.
export const thornRain = Object.freeze({
  height: 96,
  offsets: Object.freeze([[0, 0], [0.55, 0.2], [-0.5, 0.35], [0.15, -0.6], [-0.35, -0.45]]),
  stagger: 170,
});

// The projectile spells whose chain the Druid effects draw themselves.
export const chainArts = Object.freeze({
  [D.snaringRoots]: 'snaring-roots-area',
  [D.entanglingEarth]: 'entangling-earth-area',
  [D2.upheaval]: 'upheaval-eruption',
  [D2.worldroot]: 'worldroot-eruption',
});

export const signArts = Object.freeze({
  [D.grove]: Object.freeze({ key: 'grove-ring', size: 2 * druidTuning.groveRadius }),
  [D.overgrowth]: Object.freeze({ key: 'overgrowth-loop', size: 512, grow: 'overgrowth-grow', wither: 'overgrowth-wither' }),
  [D2.sacredGrove]: Object.freeze({ key: 'sacred-grove-ring', size: 384 }),
});

export const summonFlashes = Object.freeze({
  [D.summonWolf]: 'summon-wolf-summon',
  [D.ancientGuardian]: 'ancient-guardian-summon',
  [D2.summonBear]: 'summon-bear-flash',
  [D2.wolfPack]: 'wolf-pack-flash',
  [D2.stagSpirit]: 'stag-spirit-flash',
  [D2.heartwoodColossus]: 'heartwood-colossus-flash',
});

// The arts the companions are drawn with (the body looks of the forms).
export const companionArts = Object.freeze({
  wolf: 'spirit-wolf', guardian: 'ancient-guardian', bear: 'spirit-bear', stag: 'spirit-stag', colossus: 'heartwood-colossus',
});

// Floor mask kinds.
export const MaskKind = Object.freeze({
  snaringRoots: 201, entanglingEarth: 202, guardianSlam: 203, colossusSlam: 204, upheaval: 205, worldroot: 206,
  regrowth: 207, callLane: 208, wildwoodRing: 209, signBase: 210, overgrowthWither: 211, quagmireDry: 212,
  zoneBase: 213, colossusAura: 217,
});

// Control statuses: the kind of a root and the flag of an ending.
export const ControlStatus = Object.freeze({ Root: 2 });
export const StatusFlag = Object.freeze({ End: 1 });

// The fire spell the world casts when fire burns vines away.
export const WORLD_FIRE_SPELL = 13;
// The spell a companion casts when it arrives.
export const COMPANION_ARRIVAL_SPELL = 32;

// Timings in milliseconds and sizes in world units.
export const druidFxTiming = Object.freeze({
  loopMs: 1000,
  oneShotExtraMs: 50,
  rootAreaMs: 1500,
  rootSwitchMs: 600,
  rootCauseMs: 800,
  cleanseMs: 500,
  hexRelayMs: 600,
  muteMs: 1500,
  callHits: 4,
  waveLinger: 200,
  waveMinMs: 200,
  waveDefaultMs: 500,
  wildwoodGrowMs: 2000,
  mendTreeMs: 1100,
  mendOverlayMs: 1150,
  moteExtraMs: 200,
  regrowEveryMs: 900,
  sinkMs: 650,
  drainEveryMs: 1000,
  stagSpeedMs: 600,
  touchEveryMs: 1000,
});

export const druidFxSizes = Object.freeze({
  overlayHeight: 80,
  smallOverlayHeight: 48,
  footLine: 248 / 256,
  ultFootLine: 240 / 256,
  depthBias: 4,
  waveHeight: 64,
  flashHeight: 80,
  nearHeight: 128,
  moteMargin: 16,
  wallTouch: 24,
  wallBelow: 32,
  wallAbove: 96,
  touchLift: 40,
  touchHeight: 96,
  regrowLift: 48,
  regrowHeight: 96,
  treeHeight: 512,
  rampartHeight: 128,
  entangleAllies: 192,
});

export const smallOverlays = Object.freeze(new Set(['grove-motes', 'sacred-grove-motes', 'regrowth-overlay']));

// Root areas by spell: radius and the rooted art of bodies held in it.
export const rootAreas = Object.freeze({
  [D.snaringRoots]: Object.freeze({ radius: 128, key: 'snaring-roots-rooted-body' }),
  [D.entanglingEarth]: Object.freeze({ radius: 224, key: 'snaring-roots-rooted-body' }),
  [D.guardianSlam]: Object.freeze({ radius: druidTuning.guardianRadius + 32, key: 'snaring-roots-rooted-body' }),
  [D2.colossusSlam]: Object.freeze({ radius: druidTuning2.colossusRadius + 32, key: 'snaring-roots-rooted-body' }),
  [D2.worldroot]: Object.freeze({ radius: 320, key: 'worldroot-rooted' }),
});

// Floor marks of impacts: key, size, mask kind, and whether a drawn mark
// counts as the impact drawn.
export const impactMarks = Object.freeze({
  [D.snaringRoots]: Object.freeze({ key: 'snaring-roots-area', size: 192, mask: MaskKind.snaringRoots, drawn: false }),
  [D.entanglingEarth]: Object.freeze({ key: 'entangling-earth-area', size: 384, mask: MaskKind.entanglingEarth, drawn: false }),
  [D.guardianSlam]: Object.freeze({ key: 'ancient-guardian-slam', size: 256, mask: MaskKind.guardianSlam, drawn: true }),
  [D2.colossusSlam]: Object.freeze({ key: 'heartwood-colossus-slam', size: 320, mask: MaskKind.colossusSlam, drawn: true }),
  [D2.upheaval]: Object.freeze({ key: 'upheaval-eruption', size: 384, mask: MaskKind.upheaval, drawn: false }),
  [D2.worldroot]: Object.freeze({ key: 'worldroot-eruption', size: 576, mask: MaskKind.worldroot, drawn: false }),
});

// Targeted casts that put a cast flash and an overlay on the target.
export const targetedOverlays = Object.freeze({
  [D.barkskin]: Object.freeze({ cast: 'barkskin-cast', overlay: 'barkskin-overlay', ms: druidTuning.barkskinMs }),
  [D.barkskinEffect]: Object.freeze({ cast: 'barkskin-cast', overlay: 'barkskin-overlay', ms: druidTuning.barkskinMs }),
  [DX.thornskin]: Object.freeze({ cast: 'thornskin-cast', overlay: 'thornskin-overlay', ms: druidTuning.thornskinMs }),
  [DX.thornskinEffect]: Object.freeze({ cast: 'thornskin-cast', overlay: 'thornskin-overlay', ms: druidTuning.thornskinMs }),
  [D.swarm]: Object.freeze({ overlay: 'swarm-cloud', ms: druidTuning.swarmMs }),
});

// ------------------------------------------------------------ sounds

// One-off sounds are heard this far; loops by their kind.
export const SOUND_RANGE = 1000;
export const ZONE_LOOP_RANGE = 900;
export const BODY_LOOP_RANGE = 600;
export const MAX_LOOPS = 4;
export const MAX_LOOPS_OF_ONE = 3;
export const LOOP_VOLUME = 0.5;
export const LOOP_FADE_IN_S = 0.15;
export const LOOP_FADE_OUT_S = 0.25;
// Loops play this region of their files, in frames at this rate.
export const LOOP_START_FRAME = 1024;
export const SOUND_RATE_HZ = 44100;

// Zone loops by zone kind (the briarstorm has none).
export const zoneLoops = Object.freeze({ quagmire: 'quagmire-loop', spores: 'spore-cloud-loop', thornstorm: 'thornstorm-loop' });

export const druidSoundTiming = Object.freeze({
  summonNearMs: 2000,
  summonNear: 256,
  grabDelayMs: 50,
  quietAfterClearMs: 1500,
  vinesMs: druidTuning.vinesMs,
  swarmMs: druidTuning.swarmMs,
  healMotesMs: 2200,
});

// Root relays and how long their roots hold (heard only with `rootsFromRelays`).
export const rootRelayMs = Object.freeze({
  [D.snaringRootsRoot]: druidTuning.snareRootMs,
  [D.entanglingRoot]: druidTuning.entangleRootMs,
  [D2.bindingRoot]: druidTuning2.bindRootMs,
  [D2.worldrootRoot]: druidTuning2.worldrootRootMs,
});

export const wallRiseSounds = Object.freeze({ [D.briarWall]: 'briar-wall-rise', [D.livingWall]: 'living-wall-rise' });
