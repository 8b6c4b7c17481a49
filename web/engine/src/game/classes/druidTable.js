import { ultimateTuning } from '../ultimateTuningTable.js';

// The Druid's spells (class 5): lists, spell ids by name, the learnable
// spells, the names of the effect sub-spells, descriptions, the tuning the
// page's effect code draws with, summons, art keys and a few per-spell
// factors. The server's rules are its own; these numbers only draw.

export const druidLists = Object.freeze({
  thorn: Object.freeze({ id: 51, name: 'Thorn Law' }),
  root: Object.freeze({ id: 52, name: 'Root Law' }),
  grove: Object.freeze({ id: 53, name: 'Grove Law' }),
});

export const druidBlurb = 'Roots, groves and beasts. Holds the ground; weak to fire.';

// The Druid's spells are of element 7 (nature).
export const druidElement = 7;

export const DruidSpell = Object.freeze({
  thornShot: 427,
  snaringRoots: 428,
  snaringRootsArea: 429,
  snaringRootsRoot: 430,
  briarWall: 431,
  grove: 432,
  summonWolf: 433,
  barkskin: 434,
  barkskinEffect: 435,
  strangVines: 436,
  vinesBleed: 437,
  vinesSlow: 438,
  livingWall: 439,
  stampede: 440,
  ancientGuardian: 441,
  thornstorm: 442,
  thornstormThorn: 443,
  regrowth: 444,
  regrowthPulse: 445,
  regrowthMote: 446,
  entanglingEarth: 447,
  entanglingArea: 448,
  entanglingRoot: 449,
  entanglingSpeed: 450,
  swarm: 451,
  swarmEffect: 452,
  overgrowth: 453,
  overgrowthSlow: 454,
  stampedeLaunch: 455,
  wolfBite: 456,
  guardianSlam: 457,
});

export const DruidSpell2 = Object.freeze({
  thornVolley: 480,
  quagmire: 481,
  quagmireSlow: 482,
  summonBear: 483,
  bearMaul: 484,
  bearStagger: 485,
  sporeCloud: 486,
  sporeTick: 487,
  bindingRoots: 488,
  bindingRoot: 489,
  bindingBleed: 490,
  sacredGrove: 491,
  vineLash: 492,
  earthenRampart: 493,
  wolfPack: 494,
  nettleHex: 495,
  nettleMark: 496,
  nettleSting: 497,
  upheaval: 498,
  upheavalLaunch: 499,
  upheavalSlow: 500,
  stagSpirit: 501,
  stagGore: 502,
  stagSpeed: 503,
  briarstorm: 504,
  briarstormThorn: 505,
  briarstormSlow: 506,
  worldroot: 507,
  worldrootArea: 508,
  worldrootRoot: 509,
  worldrootSlow: 510,
  heartwoodColossus: 511,
  colossusSlam: 512,
  colossusRoot: 513,
  wildwoodRoot: 514,
});

export const DruidExtra = Object.freeze({
  briarDart: 525,
  thornskin: 526,
  thornskinEffect: 527,
  thornskinThorn: 528,
  briarDart2: 529,
});

// Learnable spells. `level` is the position in its list. The five retired
// summons are the forms the Spirit Companion (433) takes with level.
export const druidSpells = Object.freeze([
  Object.freeze({ id: 427, name: 'Thorn Shot', level: 1, list: 51, role: 'attack', retired: false }),
  Object.freeze({ id: 428, name: 'Snaring Roots', level: 1, list: 52, role: 'root', retired: false }),
  Object.freeze({ id: 432, name: 'Grove', level: 2, list: 53, role: 'grove', retired: false }),
  Object.freeze({ id: 431, name: 'Briar Wall', level: 3, list: 51, role: 'wall', retired: false }),
  Object.freeze({ id: 434, name: 'Barkskin', level: 6, list: 52, role: 'buff', retired: false }),
  Object.freeze({ id: 436, name: 'Strangling Vines', level: 7, list: 51, role: 'dot', retired: false }),
  Object.freeze({ id: 433, name: 'Spirit Companion', level: 8, list: 53, role: 'summon', retired: false }),
  Object.freeze({ id: 439, name: 'Living Wall', level: 8, list: 52, role: 'wall', retired: false }),
  Object.freeze({ id: 440, name: 'Stampede', level: 9, list: 51, role: 'knockback', retired: false }),
  Object.freeze({ id: 441, name: 'Ancient Guardian', level: 10, list: 53, role: 'summon', retired: true }),
  Object.freeze({ id: 442, name: 'Thornstorm', level: 11, list: 51, role: 'storm', retired: false }),
  Object.freeze({ id: 444, name: 'Regrowth', level: 12, list: 53, role: 'heal', retired: false }),
  Object.freeze({ id: 447, name: 'Entangling Earth', level: 13, list: 52, role: 'root', retired: false }),
  Object.freeze({ id: 451, name: 'Swarm', level: 14, list: 51, role: 'dot', retired: false }),
  Object.freeze({ id: 453, name: 'Overgrowth', level: 15, list: 53, role: 'zone', retired: false }),
  Object.freeze({ id: 480, name: 'Thorn Volley', level: 16, list: 51, role: 'attack', key: 'thorn-volley', retired: false }),
  Object.freeze({ id: 481, name: 'Quagmire', level: 17, list: 52, role: 'zone', key: 'quagmire', retired: false }),
  Object.freeze({ id: 483, name: 'Summon Bear', level: 18, list: 53, role: 'summon', key: 'summon-bear', retired: true }),
  Object.freeze({ id: 486, name: 'Spore Cloud', level: 19, list: 51, role: 'drain', key: 'spore-cloud', retired: false }),
  Object.freeze({ id: 488, name: 'Binding Roots', level: 20, list: 52, role: 'bind', key: 'binding-roots', retired: false }),
  Object.freeze({ id: 491, name: 'Sacred Grove', level: 21, list: 53, role: 'grove', key: 'sacred-grove', retired: false }),
  Object.freeze({ id: 492, name: 'Vine Lash', level: 22, list: 51, role: 'pull', key: 'vine-lash', retired: false }),
  Object.freeze({ id: 493, name: 'Earthen Rampart', level: 23, list: 52, role: 'wall', key: 'earthen-rampart', retired: false }),
  Object.freeze({ id: 494, name: 'Wolf Pack', level: 24, list: 53, role: 'summon', key: 'wolf-pack', retired: true }),
  Object.freeze({ id: 495, name: 'Nettle Hex', level: 25, list: 51, role: 'hex', key: 'nettle-hex', retired: false }),
  Object.freeze({ id: 498, name: 'Upheaval', level: 26, list: 52, role: 'attack', key: 'upheaval', retired: false }),
  Object.freeze({ id: 501, name: 'Stag Spirit', level: 27, list: 53, role: 'summon', key: 'stag-spirit', retired: true }),
  Object.freeze({ id: 504, name: 'Briarstorm', level: 28, list: 51, role: 'zone', key: 'briarstorm', retired: false }),
  Object.freeze({ id: 507, name: 'Worldroot', level: 29, list: 52, role: 'root', key: 'worldroot', retired: false }),
  Object.freeze({ id: 511, name: 'Heartwood Colossus', level: 30, list: 53, role: 'summon', key: 'heartwood-colossus', retired: true }),
  Object.freeze({ id: 525, name: 'Briar Dart', level: 5, list: 51, key: 'briar-dart', retired: false }),
  Object.freeze({ id: 526, name: 'Thornskin', level: 10, list: 53, key: 'thornskin', retired: false }),
  Object.freeze({ id: 529, name: 'Briar Dart II', level: 12, list: 51, key: 'briar-dart-2', retired: false }),
]);

// Effect art keys by spell; the spells without one draw legacy art.
export const druidArt = Object.freeze({
  427: 'druid-thorn-shot',
  428: 'druid-snaring-roots',
  436: 'druid-strangling-vines',
  440: 'druid-stampede',
  442: 'druid-thornstorm',
  443: 'druid-thornstorm',
  447: 'druid-entangling-earth',
  480: 'druid-thorn-volley',
  481: 'druid-quagmire',
  486: 'druid-spore-cloud',
  492: 'druid-vine-lash',
  498: 'druid-upheaval',
  504: 'druid-briarstorm',
  505: 'druid-briarstorm',
  507: 'druid-worldroot',
  525: 'druid-briar-dart',
  529: 'druid-briar-dart',
});

// Names of the effect sub-spells, each after its spell.
export const druidSpellNames = Object.freeze({
  429: 'Snaring Roots',
  430: 'Snaring Roots',
  435: 'Barkskin',
  437: 'Strangling Vines',
  438: 'Strangling Vines',
  443: 'Thornstorm',
  445: 'Regrowth',
  446: 'Regrowth',
  448: 'Entangling Earth',
  449: 'Entangling Earth',
  450: 'Entangling Earth',
  452: 'Swarm',
  454: 'Overgrowth',
  455: 'Stampede',
  456: 'Spirit Wolf',
  457: 'Guardian Slam',
  482: 'Quagmire',
  484: 'Bear Maul',
  485: 'Bear Maul',
  487: 'Spore Cloud',
  489: 'Binding Roots',
  490: 'Binding Roots',
  496: 'Nettle Hex',
  497: 'Nettle Hex',
  499: 'Upheaval',
  500: 'Upheaval',
  502: 'Stag Gore',
  503: 'Stag Spirit',
  505: 'Briarstorm',
  506: 'Briarstorm',
  508: 'Worldroot',
  509: 'Worldroot',
  510: 'Worldroot',
  512: 'Colossus Slam',
  513: 'Colossus Slam',
  514: 'Heart of the Wildwood',
  527: 'Thornskin',
  528: 'Thornskin',
});

export const druidDescriptions = Object.freeze({
  427: 'A spread of three thorns, 1-3 damage each: all three find a foe up close.',
  428: 'Roots burst from the ground: enemies there are rooted 1.5 s (they can still turn and cast).',
  431: 'A wall of briars that tears at anyone who pushes through it.',
  432: 'A ring of green for 16 s: allies inside slowly regain health and spell points.',
  433: 'Your one spirit companion fights beside you for a while: a wolf, a bear from level 16, the Ancient Guardian from 22, the Heartwood Colossus at 30. Cast again to call it anew.',
  434: 'Bark over you or an ally: 20% less damage from projectiles for 6 s.',
  436: 'Vines that strangle and hobble: damage over 4 s at half speed. Fire burns them away.',
  439: 'A hedge that stops spells, mends allies beside it and grows back. Fire burns it fast.',
  440: 'Spirit beasts thunder down the corridor and throw enemies back.',
  441: 'An ancient treant wakes beside you and slams nearby enemies for 20 s.',
  442: 'Thorns rain over a circle for 3 s, tearing at every enemy beneath.',
  444: 'Green life for you and allies near: health over 9 s, and roots and slows fall away.',
  447: 'The earth itself grabs: enemies in a wide circle rooted 2 s, allies in it run faster.',
  451: 'A stinging swarm follows one enemy for 5 s: damage over time and a shaky aim.',
  453: 'The ground runs wild for 11.5 s: allies there mend, enemies wade through it slowly.',
  480: 'Five barbed thorns in a fan: all five find a foe up close.',
  481: 'A seed that turns the ground to mud for 8 s: enemies there wade at half speed.',
  483: 'A spirit bear fights beside you for 20 s: it is hard to kill and its mauls stagger.',
  486: 'A puffball bursts into spores for 6 s: enemies in it lose spell points and a little health.',
  488: 'Thick roots hold one enemy for 3 s and squeeze while they hold (it can still turn and cast).',
  491: 'A great ring for 16 s: allies inside mend, regain spell points, and roots and slows fall from them.',
  492: 'A whip of vine that stings and yanks an enemy toward you - off a ledge, a pool or a shrine.',
  493: 'A rampart of earth and roots rises for 40 s: solid, tough, and fire does it no extra harm.',
  494: 'Three spirit wolves hunt your enemies for 15 s.',
  495: 'Hex one enemy for 8 s: every spell it casts stings it and costs it more.',
  498: 'The ground heaves where the seed lands: enemies are thrown up, then slowed.',
  501: 'A great spirit stag for 20 s: it gores and throws back your enemies, and allies near it run faster.',
  504: 'Briars rain over a wide circle for 5 s, tearing at enemies and slowing them while they stay.',
  507: "The world's roots erupt over a great circle: every enemy there is rooted 2.5 s, then slowed.",
  511: 'A towering treant for 25 s: its slams root enemies, and allies near it slowly mend. Fire hurts it.',
  526: 'Thorns over you or an ally for 12 s: any enemy whose spell hurts them is stung back. Fire burns the thorns away.',
});

// Drawing tuning, in milliseconds and world units.
export const druidTuning = Object.freeze({
  snareRootMs: 1500,
  entangleRootMs: 2000,
  entangleSpeedMs: 2000,
  grovePulseMs: 1250,
  groveRadius: 128,
  barkskinMs: 6000,
  vinesMs: 4000,
  livingWallPulseMs: 2000,
  livingWallRadius: 96,
  thornstormRadius: 128,
  regrowthRadius: 192,
  swarmMs: 5000,
  overgrowthRadius: 256,
  overgrowthPulseMs: 1000,
  guardianRadius: 128,
  thornskinMs: 12000,
});

export const druidTuning2 = Object.freeze({
  quagmireRadius: 160,
  sporeRadius: 144,
  bindRootMs: 3000,
  sacredGrovePulseMs: 1500,
  sacredGroveRadius: 192,
  hexMs: 8000,
  stagAuraRadius: 256,
  briarstormRadius: 192,
  worldrootRootMs: 2500,
  colossusRadius: 160,
  colossusHealRadius: 192,
});

// The amplitude of the aim sway of a body under Swarm.
export const swarmSwayDeg = 4;

// The Druid's ultimates draw with the ultimate tuning; one source for both.
export const druidUltimateTuning = Object.freeze({
  callOfTheWild: ultimateTuning.callOfTheWild,
  wildwood: ultimateTuning.wildwood,
});

// Summon kind -> the spell that calls it.
export const druidSummons = Object.freeze({
  wolf: 433,
  guardian: 441,
  bear: 483,
  stag: 501,
  colossus: 511,
  pack: 494,
});

export const spiritCompanionSpell = 433;

// Half-width and height in world units.
export const summonSizes = Object.freeze({
  wolf: Object.freeze({ halfWidth: 20, height: 48 }),
  bear: Object.freeze({ halfWidth: 24, height: 48 }),
  guardian: Object.freeze({ halfWidth: 30, height: 88 }),
  colossus: Object.freeze({ halfWidth: 36, height: 120 }),
});

// Sound volume of the spells that are not at full volume.
export const druidQuietSounds = Object.freeze({ 440: 0.5, 457: 0.5 });

// Briar Dart II draws its flight and death sprites larger.
export const briarDartSpriteScale = Object.freeze({ spell: 529, fields: Object.freeze(['imagenum', 'death_imagenum']), scale: 1.25 });

export const briarDartSounds = Object.freeze({ cast: 28, impact: 91, impactGain: 0.7 });

// Thornskin's effect spell (527) carries an effect kind the legacy table
// does not name; the HUD lists it among the helping effects.
export const thornskinEffectKind = 18;

// The Druid effects' own sounds, ids 1100 to 1130 in this order. A loop's
// `frames` is its length at 44,100 frames per second; `volume` is 1 unless
// given. Each sound's file is "Druid-", the name and ".wav".
const DRUID_SOUND_FIRST_ID = 1100;
const druidSoundList = [
  ['druid-cast-small'],
  ['druid-cast-big'],
  ['druid-summon'],
  ['root-grab'],
  ['root-hold-loop', { loop: true, frames: 70780, volume: 0.8 }],
  ['heal-motes-loop', { loop: true, frames: 48276, volume: 0.7 }],
  ['fire-burns-vines'],
  ['thorn-shot-flight', { loop: true, frames: 31823 }],
  ['thorn-shot-impact'],
  ['snaring-roots-burst'],
  ['briar-wall-rise'],
  ['briar-wall-touch'],
  ['grove-loop', { loop: true, frames: 114219 }],
  ['briar-dart-flight', { loop: true, frames: 13561 }],
  ['briar-dart-impact'],
  ['companion-summon'],
  ['barkskin-cast'],
  ['strangling-vines-flight', { loop: true, frames: 25133 }],
  ['strangling-vines-loop', { loop: true, frames: 59848 }],
  ['living-wall-rise'],
  ['thornskin-cast'],
  ['thornstorm-loop', { loop: true, frames: 84231 }],
  ['regrowth-pulse'],
  ['swarm-loop', { loop: true, frames: 79159 }],
  ['thorn-volley-flight'],
  ['quagmire-land'],
  ['quagmire-loop', { loop: true, frames: 98122 }],
  ['spore-cloud-burst'],
  ['spore-cloud-loop', { loop: true, frames: 86215 }],
  ['thorn-shot-cast'],
  ['thorn-shot-crunch'],
];

export const druidSounds = Object.freeze(Object.fromEntries(druidSoundList.map(([name, extra], i) => [
  name,
  Object.freeze({ id: DRUID_SOUND_FIRST_ID + i, loop: false, ...extra }),
])));

// The Druid's marks and companions as the effect list names them, by the
// spell that makes them; the regrowth's pulse and mote effects.
export const druidMarkSpells = Object.freeze({ 432: 'Grove', 453: 'Overgrowth', 491: 'Sacred Grove', 444: 'Regrowth', 439: 'Living Wall' });
export const druidCompanionSpells = Object.freeze({
  433: 'Spirit Wolf', 483: 'Spirit Bear', 441: 'Ancient Guardian', 511: 'Heartwood Colossus', 501: 'Stag Spirit', 494: 'Wolf Pack',
});
export const regrowthPieces = Object.freeze([445, 446]);
