// The Bard's spells (class 6): lists, spell ids by name, the learnable
// spells, sub-spell names, texts, songs and echoes, damage rolls for the
// descriptions, tuning numbers, and the art keys and parts of its effect art.
import { ultimateTuning } from '../ultimateTuningTable.js';

export const bardLists = Object.freeze({
  melody: Object.freeze({ id: 54, name: 'Melody' }),
  discord: Object.freeze({ id: 55, name: 'Discord' }),
  rhythm: Object.freeze({ id: 56, name: 'Rhythm' }),
});

export const bardBlurb = 'Songs that lift your whole team, notes and discord for the fight.';

// Every Bard spell is of element 8 (air).
export const bardElement = 8;

export const BardSpell = Object.freeze({
  sharpNote: 530,
  marchOfHaste: 531,
  hymnOfMending: 532,
  discord: 533,
  songOfTheLey: 534,
  resonantBolt: 535,
  lullaby: 536,
  balladOfCourage: 537,
  echo: 538,
  hush: 539,
  crescendo: 540,
  sharpNoteEcho: 541,
  discordEcho: 542,
  resonantBoltEcho: 543,
  lullabySlow: 544,
  swarmNoSway: 545,
});

export const BardSpell2 = Object.freeze({
  resoundingChord: 565,
  chordHit: 566,
  hymnOfMending2: 567,
  lament: 568,
  lamentMark: 569,
  dirgeOfWeariness: 570,
  marchOfHaste2: 571,
  counterpoint: 572,
  counterpointEffect: 573,
  warDrum: 574,
  warDrumBeat: 575,
  songOfTheLey2: 576,
  refrain: 577,
  shatterpitch: 578,
  balladOfCourage2: 579,
  wardingHum: 580,
  encore: 581,
  discordantWave: 582,
  hymnOfMending3: 583,
  rally: 584,
  sirenSong: 585,
  marchOfHaste3: 586,
  requiem: 587,
  requiemMark: 588,
  anthem: 589,
  shatterpitchEcho: 590,
});

export const BardSpell3 = Object.freeze({
  resonantBolt2: 591,
  resonantBolt2Echo: 592,
  wardingHum2: 593,
  songOfTheLey3: 594,
  shatterpitch2: 595,
  shatterpitch2Echo: 596,
  cadence: 597,
  balladOfCourage3: 598,
  dissonantField: 599,
  dissonantTick: 600,
  discordantWave2: 601,
  hymnOfMending4: 602,
  opus: 603,
});

// The 41 learnable spells. `level` is the position in its list and `sp` the
// spell-point cost. Upgrades name the spell they replace and their rank;
// `iconFallback` is drawn while a spell's own icon is missing.
export const bardSpells = Object.freeze([
  Object.freeze({ id: 530, name: 'Sharp Note', level: 1, list: 55, kind: 'bolt', sp: 1, key: 'sharp-note', cooldownMs: 0 }),
  Object.freeze({ id: 531, name: 'March of Haste', level: 1, list: 56, kind: 'song', sp: 3, key: 'march-of-haste', cooldownMs: 0 }),
  Object.freeze({ id: 532, name: 'Hymn of Mending', level: 2, list: 54, kind: 'song', sp: 4, key: 'hymn-of-mending', cooldownMs: 0 }),
  Object.freeze({ id: 533, name: 'Discord', level: 3, list: 55, kind: 'burst', sp: 3, key: 'discord', cooldownMs: 4000 }),
  Object.freeze({ id: 534, name: 'Song of the Ley', level: 4, list: 54, kind: 'song', sp: 5, key: 'song-of-the-ley', cooldownMs: 0 }),
  Object.freeze({ id: 535, name: 'Resonant Bolt', level: 5, list: 55, kind: 'bolt', sp: 5, key: 'resonant-bolt', cooldownMs: 0 }),
  Object.freeze({ id: 536, name: 'Lullaby', level: 6, list: 55, kind: 'control', sp: 6, key: 'lullaby', cooldownMs: 10000 }),
  Object.freeze({ id: 537, name: 'Ballad of Courage', level: 7, list: 54, kind: 'song', sp: 8, key: 'ballad-of-courage', cooldownMs: 0 }),
  Object.freeze({ id: 538, name: 'Echo', level: 8, list: 56, kind: 'self', sp: 4, key: 'echo', cooldownMs: 10000 }),
  Object.freeze({ id: 539, name: 'Hush', level: 9, list: 55, kind: 'control', sp: 8, key: 'hush', cooldownMs: 18000 }),
  Object.freeze({ id: 540, name: 'Crescendo', level: 10, list: 56, kind: 'finisher', sp: 6, key: 'crescendo', cooldownMs: 15000 }),
  Object.freeze({ id: 565, name: 'Resounding Chord', level: 11, list: 55, kind: 'cone', sp: 7, key: 'resounding-chord', cooldownMs: 6000 }),
  Object.freeze({ id: 567, name: 'Hymn of Mending II', level: 12, list: 54, kind: 'song', sp: 8, key: 'hymn-of-mending-ii', cooldownMs: 0 }),
  Object.freeze({ id: 568, name: 'Lament', level: 13, list: 55, kind: 'mark', sp: 7, key: 'lament', cooldownMs: 12000 }),
  Object.freeze({ id: 570, name: 'Dirge of Weariness', level: 14, list: 55, kind: 'song', sp: 8, key: 'dirge-of-weariness', cooldownMs: 0 }),
  Object.freeze({ id: 571, name: 'March of Haste II', level: 15, list: 56, kind: 'song', sp: 8, key: 'march-of-haste-ii', cooldownMs: 0 }),
  Object.freeze({ id: 572, name: 'Counterpoint', level: 16, list: 54, kind: 'ally', sp: 7, key: 'counterpoint', cooldownMs: 14000 }),
  Object.freeze({ id: 574, name: 'War Drum', level: 17, list: 55, kind: 'placed', sp: 9, key: 'war-drum', cooldownMs: 10000 }),
  Object.freeze({ id: 576, name: 'Song of the Ley II', level: 18, list: 54, kind: 'song', sp: 9, key: 'song-of-the-ley-ii', cooldownMs: 0 }),
  Object.freeze({ id: 577, name: 'Refrain', level: 19, list: 56, kind: 'self', sp: 6, key: 'refrain', cooldownMs: 20000 }),
  Object.freeze({ id: 578, name: 'Shatterpitch', level: 20, list: 55, kind: 'bolt', sp: 10, key: 'shatterpitch', cooldownMs: 4000 }),
  Object.freeze({ id: 579, name: 'Ballad of Courage II', level: 21, list: 54, kind: 'song', sp: 10, key: 'ballad-of-courage-ii', cooldownMs: 0 }),
  Object.freeze({ id: 580, name: 'Warding Hum', level: 22, list: 54, kind: 'aura', sp: 12, key: 'warding-hum', cooldownMs: 25000 }),
  Object.freeze({ id: 581, name: 'Encore', level: 23, list: 56, kind: 'self', sp: 6, key: 'encore', cooldownMs: 30000 }),
  Object.freeze({ id: 582, name: 'Discordant Wave', level: 24, list: 55, kind: 'burst', sp: 12, key: 'discordant-wave', cooldownMs: 14000 }),
  Object.freeze({ id: 583, name: 'Hymn of Mending III', level: 25, list: 54, kind: 'song', sp: 11, key: 'hymn-of-mending-iii', cooldownMs: 0 }),
  Object.freeze({ id: 584, name: 'Rally', level: 26, list: 54, kind: 'aura', sp: 14, key: 'rally', cooldownMs: 30000 }),
  Object.freeze({ id: 585, name: 'Siren Song', level: 27, list: 55, kind: 'control', sp: 10, key: 'siren-song', cooldownMs: 16000 }),
  Object.freeze({ id: 586, name: 'March of Haste III', level: 28, list: 56, kind: 'song', sp: 11, key: 'march-of-haste-iii', cooldownMs: 0 }),
  Object.freeze({ id: 587, name: 'Requiem', level: 29, list: 55, kind: 'mark', sp: 10, key: 'requiem', cooldownMs: 20000 }),
  Object.freeze({ id: 589, name: 'Anthem', level: 30, list: 56, kind: 'passive', sp: 0, key: 'anthem', cooldownMs: 0 }),
  Object.freeze({ id: 591, name: 'Resonant Bolt II', level: 31, list: 55, kind: 'bolt', sp: 9, key: 'resonant-bolt-ii', cooldownMs: 0, upgradeOf: 535, rank: 2, iconFallback: 'resonant-bolt' }),
  Object.freeze({ id: 593, name: 'Warding Hum II', level: 33, list: 54, kind: 'aura', sp: 14, key: 'warding-hum-ii', cooldownMs: 25000, upgradeOf: 580, rank: 2, iconFallback: 'warding-hum' }),
  Object.freeze({ id: 594, name: 'Song of the Ley III', level: 35, list: 54, kind: 'song', sp: 11, key: 'song-of-the-ley-iii', cooldownMs: 0, upgradeOf: 576, rank: 3, iconFallback: 'song-of-the-ley-ii' }),
  Object.freeze({ id: 595, name: 'Shatterpitch II', level: 37, list: 55, kind: 'bolt', sp: 13, key: 'shatterpitch-ii', cooldownMs: 4000, upgradeOf: 578, rank: 2, iconFallback: 'shatterpitch' }),
  Object.freeze({ id: 597, name: 'Cadence', level: 39, list: 56, kind: 'tempo', sp: 12, key: 'cadence', cooldownMs: 30000, iconFallback: 'encore' }),
  Object.freeze({ id: 598, name: 'Ballad of Courage III', level: 41, list: 54, kind: 'song', sp: 12, key: 'ballad-of-courage-iii', cooldownMs: 0, upgradeOf: 579, rank: 3, iconFallback: 'ballad-of-courage-ii' }),
  Object.freeze({ id: 599, name: 'Dissonant Field', level: 43, list: 55, kind: 'field', sp: 13, key: 'dissonant-field', cooldownMs: 16000, iconFallback: 'dirge-of-weariness' }),
  Object.freeze({ id: 601, name: 'Discordant Wave II', level: 45, list: 55, kind: 'burst', sp: 15, key: 'discordant-wave-ii', cooldownMs: 14000, upgradeOf: 582, rank: 2, iconFallback: 'discordant-wave' }),
  Object.freeze({ id: 602, name: 'Hymn of Mending IV', level: 47, list: 54, kind: 'song', sp: 13, key: 'hymn-of-mending-iv', cooldownMs: 0, upgradeOf: 583, rank: 4, iconFallback: 'hymn-of-mending-iii' }),
  Object.freeze({ id: 603, name: 'Opus', level: 49, list: 56, kind: 'passive', sp: 0, key: 'opus', cooldownMs: 0, iconFallback: 'anthem' }),
]);

// Names of the sub-spells; 546-564 are the March songs' haste effects, one
// per strength.
export const bardSpellNames = Object.freeze({
  541: 'Sharp Note',
  542: 'Discord',
  543: 'Resonant Bolt',
  544: 'Lullaby',
  545: 'Swarm',
  546: 'Marching Haste',
  547: 'Marching Haste',
  548: 'Marching Haste',
  549: 'Marching Haste',
  550: 'Marching Haste',
  551: 'Marching Haste',
  552: 'Marching Haste',
  553: 'Marching Haste',
  554: 'Marching Haste',
  555: 'Marching Haste',
  556: 'Marching Haste',
  557: 'Marching Haste',
  558: 'Marching Haste',
  559: 'Marching Haste',
  560: 'Marching Haste',
  561: 'Marching Haste',
  562: 'Marching Haste',
  563: 'Marching Haste',
  564: 'Marching Haste',
  566: 'Resounding Chord',
  569: 'Lament',
  573: 'Counterpoint',
  575: 'War Drum',
  588: 'Requiem',
  590: 'Shatterpitch',
  592: 'Resonant Bolt II',
  596: 'Shatterpitch II',
  600: 'Dissonant Field',
});

// Spell -> the echo spell that repeats its sound.
export const bardEchoes = Object.freeze({ 530: 541, 533: 542, 535: 543, 578: 590, 591: 592, 595: 596 });

// `family` is the colour family of the song art; `base` the rank 1 song.
export const bardSongs = Object.freeze([
  Object.freeze({ id: 531, family: 'gold', effect: 'haste', base: 531, rank: 1 }),
  Object.freeze({ id: 532, family: 'green', effect: 'heal', base: 532, rank: 1 }),
  Object.freeze({ id: 534, family: 'blue', effect: 'ley', base: 534, rank: 1 }),
  Object.freeze({ id: 537, family: 'red-gold', effect: 'ballad', base: 537, rank: 1 }),
  Object.freeze({ id: 570, family: 'grey-violet', effect: 'dirge', base: 570, rank: 1 }),
  Object.freeze({ id: 567, family: 'green', effect: 'heal', base: 532, rank: 2 }),
  Object.freeze({ id: 571, family: 'gold', effect: 'haste', base: 531, rank: 2 }),
  Object.freeze({ id: 576, family: 'blue', effect: 'ley', base: 534, rank: 2 }),
  Object.freeze({ id: 579, family: 'red-gold', effect: 'ballad', base: 537, rank: 2 }),
  Object.freeze({ id: 583, family: 'green', effect: 'heal', base: 532, rank: 3 }),
  Object.freeze({ id: 586, family: 'gold', effect: 'haste', base: 531, rank: 3 }),
  Object.freeze({ id: 594, family: 'blue', effect: 'ley', base: 534, rank: 3 }),
  Object.freeze({ id: 598, family: 'red-gold', effect: 'ballad', base: 537, rank: 3 }),
  Object.freeze({ id: 602, family: 'green', effect: 'heal', base: 532, rank: 4 }),
]);

// The spell whose damage dice a description quotes, and how the damage lands.
export const bardDamageRolls = Object.freeze({
  530: Object.freeze({ roll: 530, kind: 'hit' }),
  533: Object.freeze({ roll: 533, kind: 'hit' }),
  535: Object.freeze({ roll: 535, kind: 'stacks' }),
  565: Object.freeze({ roll: 566, kind: 'cone' }),
  574: Object.freeze({ roll: 575, kind: 'drum' }),
  578: Object.freeze({ roll: 578, kind: 'hit' }),
  582: Object.freeze({ roll: 582, kind: 'hit' }),
  591: Object.freeze({ roll: 591, kind: 'stacks' }),
  595: Object.freeze({ roll: 595, kind: 'hit' }),
  599: Object.freeze({ roll: 600, kind: 'field' }),
  601: Object.freeze({ roll: 601, kind: 'hit' }),
});

export const bardDescriptions = Object.freeze({
  530: "A fast, bright note: the Bard's basic attack.",
  531: 'A song: you and allies near you move 10% faster (14% at full Crescendo). Get your team to a shrine together.',
  532: 'A song: you and allies near you slowly mend, 1 health every 1.5 s.',
  533: 'A jarring burst where it lands: enemies hit cast a little slower for 2.5 s.',
  534: 'A song: you and allies near you refill spell points 15% faster (20% at full Crescendo).',
  535: 'A ringing bolt that hits harder for every Crescendo stack of your song.',
  536: 'A drowsy note: one enemy is slowed 18% for 2.5 s. Left unhurt for a moment, its next spell tires it more.',
  537: 'A song: you and allies near you take 7% less damage (9% at full Crescendo). Hold the shrine.',
  538: 'Your last attack sounds again at half strength, a moment later, from where you stand.',
  539: "A sharp hush: one enemy near you can't cast spells for 1 s. An ultimate still fires.",
  540: "Cash in your song's Crescendo: the song ends, and for 4 s you and every ally in its reach take it at double strength (as strong as its stacks had made it). Needs at least 2 stacks; your next song starts again from 0.",
  565: 'A chord ahead of you: every enemy in a short cone is hurt and pushed back a little.',
  567: 'A song: you and allies near you mend 2 health every 1.5 s. Replaces Hymn of Mending.',
  568: 'A mournful note: the enemy it hits is healed 25% less for 6 s.',
  570: 'The one hostile song: enemies near you refill fatigue 15% slower. While it plays you sing nothing for your allies.',
  571: 'A song: you and allies near you move 13% faster (17% at full Crescendo). Replaces March of Haste.',
  572: "An ally near you (or you) shakes off slows and roots, and can't be slowed for 3 s.",
  574: 'Throw a war drum: for 5 s it booms every second, hurting enemies near it. It can be broken.',
  576: 'A song: you and allies near you refill spell points 20% faster (26% at full Crescendo). Replaces Song of the Ley.',
  577: 'Your current song plays on for 6 s after you change song, so two songs overlap for a moment.',
  578: 'A piercing pitch that shatters spell walls: walls take triple damage from it.',
  579: 'A song: you and allies near you take 10% less damage (12% at full Crescendo). Replaces Ballad of Courage.',
  580: 'A low hum: you and allies near you gain a shield of 12% of your health for 5 s.',
  581: 'Your next song starts at full Crescendo.',
  582: 'A wide blast of discord: each enemy hit loses its newest helping effect.',
  583: 'A song: you and allies near you mend 3 health every 1.5 s. Replaces Hymn of Mending II.',
  584: 'A rousing call: allies near you regain some fatigue and spell points at once.',
  585: 'A luring note: the enemy it hits is drawn a short way toward you. It can still cast.',
  586: 'A song: you and allies near you move 16% faster (20% at full Crescendo). Replaces March of Haste II.',
  587: 'Mark an enemy for 8 s: if it falls, you and your allies near it heal and your song gains 2 Crescendo stacks.',
  589: 'Always on: you can hold two songs at once, each at 75%. In a free for all you still hold one.',
  591: 'A stronger ringing bolt that hits harder for every Crescendo stack of your song. Replaces Resonant Bolt.',
  593: 'A deeper hum: you and allies near you gain a shield of 15% of your health for 5 s. Replaces Warding Hum.',
  594: 'A song: you and allies near you refill spell points 25% faster (32% at full Crescendo). Replaces Song of the Ley II.',
  595: 'A harder pitch that shatters spell walls: walls take triple damage from it. Replaces Shatterpitch.',
  597: "Set the tempo: you and allies near you cast 10% quicker for 6 s. Spells' own cooldowns are unchanged.",
  598: 'A song: you and allies near you take 12% less damage (14% at full Crescendo). Replaces Ballad of Courage II.',
  599: 'A field of discord where it lands: enemies inside are hurt every second and refill spell points 30% slower.',
  601: 'A wider blast of discord: each enemy hit loses up to two helping effects. Replaces Discordant Wave.',
  602: 'A song: you and allies near you mend 4 health every 1.5 s. Replaces Hymn of Mending III.',
  603: "Always on: Anthem's two songs play at 85%, and your songs gain Crescendo every 2.5 s.",
});

export const crescendoHelp = 'Crescendo: +1 stack every 3 s while this song plays (2.5 s with Opus; up to 5), each a little stronger. Back to 0 when you change song, cast this song again (that silences it), spend them with Crescendo, run out of spell points, fall, are stunned or stand where no spell may be cast; damage never takes stacks.';

// `**` marks the emphasised words.
export const songsHelp = "**Songs.** A Bard holds one song at a time. Casting a song starts it; it plays until the Bard casts another song, silences it (press the song's key again, or click the song bar) or runs out of spell points, and it drains a little spell point a second. It reaches every ally within about 3.5 cells in the Bard's sight, the Bard too, pulsing once a second (its effect lasts a moment after you step out). **Crescendo:** every 3 s a song is held it grows a stack, up to five (the pips on the song bar), each making it a little stronger; changing song starts again from nothing. The same song from two Bards never adds up, and nobody takes more than two Bard songs at once. A song stops when its Bard dies, is stunned, enters Elysium or stands where no spell may be cast. In a free for all a song works on the Bard alone, at 60%.";

// Percentages, milliseconds and world units.
export const bardTuning = Object.freeze({
  // Songs and notes
  songLingerMs: 1500,
  crescendoMax: 5,
  discordRadius: 96,
  resonantPerStack: 1,
  lullabySlowPct: 18,
  lullabyMs: 2500,
  hushRange: 384,
  // Chord
  chordRange: 224,
  chordHalfDeg: 24,
  chordPush: 48,
  chordCooldownMs: 6000,
  // Song strengths
  hymn2Heal: 2,
  hymn3Heal: 3,
  hymn4Heal: 4,
  march2Pct: 13,
  march2FullPct: 17,
  march3Pct: 16,
  march3FullPct: 20,
  ley2Pct: 20,
  ley2FullPct: 26,
  ley3Pct: 25,
  ley3FullPct: 32,
  ballad2Pct: 10,
  ballad2FullPct: 12,
  ballad3Pct: 12,
  ballad3FullPct: 14,
  dirgePct: 15,
  // Lament
  lamentPct: 25,
  lamentMs: 6000,
  lamentCooldownMs: 12000,
  // Counterpoint
  counterpointRange: 448,
  counterpointWardMs: 3000,
  counterpointCooldownMs: 14000,
  // War Drum
  drumMs: 5000,
  drumEveryMs: 1000,
  drumRadius: 128,
  drumHp: 40,
  drumCooldownMs: 10000,
  // Refrain
  refrainMs: 6000,
  refrainCooldownMs: 20000,
  // Shatterpitch
  shatterWallPct: 300,
  shatterpitchCooldownMs: 4000,
  shatterpitch2CooldownMs: 4000,
  // Warding Hum
  wardPct: 12,
  ward2Pct: 15,
  wardMs: 5000,
  wardRadius: 192,
  wardCooldownMs: 25000,
  ward2CooldownMs: 25000,
  // Encore
  encoreCooldownMs: 30000,
  // Discordant Wave
  waveRadius: 160,
  waveStrip: 1,
  waveCooldownMs: 14000,
  wave2Radius: 192,
  wave2Strip: 2,
  wave2CooldownMs: 14000,
  // Rally
  rallyRadius: 288,
  rallyFatiguePct: 15,
  rallyMana: 10,
  rallyCooldownMs: 30000,
  // Siren Song
  sirenRange: 448,
  sirenPull: 128,
  sirenPullMs: 500,
  sirenImmunityMs: 8000,
  sirenCooldownMs: 16000,
  // Requiem
  requiemMs: 8000,
  requiemRadius: 256,
  requiemHealPct: 10,
  requiemStacks: 2,
  requiemCooldownMs: 20000,
  // Anthem and Opus
  anthemPct: 75,
  opusPct: 85,
  opusCrescendoEveryMs: 2500,
  // Cadence
  cadencePct: 10,
  cadenceMs: 6000,
  cadenceRadius: 288,
  cadenceCooldownMs: 30000,
  // Dissonant Field
  fieldRadius: 160,
  fieldMs: 5000,
  fieldEveryMs: 1000,
  fieldManaPct: 30,
  fieldCooldownMs: 16000,
});

// The Bard's ultimates draw with the ultimate tuning; one source for both.
export const bardUltimateTuning = Object.freeze({
  battleHymn: ultimateTuning.battleHymn,
  thunderousFinale: ultimateTuning.thunderousFinale,
});

// Learnable spell -> the tuning number that holds its cooldown.
export const bardCooldownTuning = Object.freeze({
  565: 'chordCooldownMs',
  568: 'lamentCooldownMs',
  572: 'counterpointCooldownMs',
  574: 'drumCooldownMs',
  577: 'refrainCooldownMs',
  578: 'shatterpitchCooldownMs',
  580: 'wardCooldownMs',
  581: 'encoreCooldownMs',
  582: 'waveCooldownMs',
  584: 'rallyCooldownMs',
  585: 'sirenCooldownMs',
  587: 'requiemCooldownMs',
  593: 'ward2CooldownMs',
  595: 'shatterpitch2CooldownMs',
  597: 'cadenceCooldownMs',
  599: 'fieldCooldownMs',
  601: 'wave2CooldownMs',
});

// Effect art keys by spell.
export const bardArt = Object.freeze({
  530: 'bard-sharp-note',
  541: 'bard-sharp-note',
  533: 'bard-discord',
  542: 'bard-discord',
  535: 'bard-resonant-bolt-1',
  543: 'bard-resonant-bolt-1',
  591: 'bard-resonant-bolt-1',
  592: 'bard-resonant-bolt-1',
  536: 'bard-lullaby',
  539: 'bard-hush',
  568: 'bard-lament',
  585: 'bard-siren-song',
  578: 'bard-shatterpitch',
  590: 'bard-shatterpitch',
  595: 'bard-shatterpitch',
  596: 'bard-shatterpitch',
});

// A resonant bolt grows with the song's Crescendo: art 3 from this many
// stacks, art 2 from the next.
export const resonantBoltArtSteps = Object.freeze([
  Object.freeze({ fromStacks: 4, art: 'bard-resonant-bolt-3' }),
  Object.freeze({ fromStacks: 2, art: 'bard-resonant-bolt-2' }),
  Object.freeze({ fromStacks: 0, art: 'bard-resonant-bolt-1' }),
]);

export const bardBoltArts = Object.freeze([
  'bard-sharp-note',
  'bard-discord',
  'bard-resonant-bolt-1',
  'bard-resonant-bolt-2',
  'bard-resonant-bolt-3',
  'bard-lullaby',
  'bard-hush',
  'bard-lament',
  'bard-siren-song',
  'bard-shatterpitch',
]);

export const bardUltimateArt = Object.freeze({
  battleHymnBurst: 'bard-ult-battle-hymn-burst',
  battleHymnAura: 'bard-ult-battle-hymn-aura',
  thunderousFinaleWindup: 'bard-ult-thunderous-finale-windup',
  thunderousFinaleShockwave: 'bard-ult-thunderous-finale-shockwave',
  thunderousFinaleHeal: 'bard-ult-thunderous-finale-heal',
});

export const bardSharedResistGlint = 'bard-shared-resist-glint';

export const bardColourFamilies = Object.freeze(['master', 'gold', 'green', 'blue', 'red-gold', 'grey-violet']);

const perFamily = (...stems) => stems.flatMap((stem) => bardColourFamilies.map((family) => `${stem}/${family}`));

// Every part of the Bard's effect art; a part's art key is "bard-" + the
// part with "/" turned to "-".
export const bardParts = Object.freeze([
  ...perFamily('song-ring', 'song-pulse', 'song-mote'),
  'march-of-haste/cast', 'hymn-of-mending/cast', 'hymn-of-mending/heal', 'song-of-the-ley/cast', 'ballad-of-courage/cast', 'ballad-of-courage/shield',
  'discord/impact', 'discord/jarred', 'lullaby/mark', 'hush/mark', 'echo/afterimage', 'echo/repeat', 'crescendo/burst',
  'ult-battle-hymn/burst', 'ult-battle-hymn/aura', 'ult-thunderous-finale/windup', 'ult-thunderous-finale/shockwave', 'ult-thunderous-finale/heal',
  'shared/resist-glint', 'resounding-chord/wave', 'resounding-chord/push', 'lament/mark', 'dirge-of-weariness/cast', 'counterpoint/cleanse', 'war-drum/idle', 'war-drum/pulse', 'war-drum/death',
  ...perFamily('refrain/ring'),
  'shatterpitch/wall-impact', 'warding-hum/cast', 'warding-hum/shield', 'encore/flash', 'discordant-wave/burst', 'discordant-wave/strip', 'rally/burst', 'rally/lift', 'requiem/mark', 'requiem/release',
]);

// The first candidate the art holds is drawn, else the fallback.
export const bardPartCandidates = Object.freeze({
  cadenceBurst: Object.freeze({ candidates: Object.freeze(['cadence/burst', 'cadence/cast']), fallback: 'encore/flash' }),
  cadenceRing: Object.freeze({ candidates: Object.freeze(['cadence/tempo-ring', 'cadence/ring', 'cadence/aura', 'cadence/loop']), fallback: 'song-mote/gold' }),
  fieldLoop: Object.freeze({ candidates: Object.freeze(['dissonant-field/field', 'dissonant-field/loop', 'dissonant-field/ground']), fallback: 'song-ring/grey-violet' }),
  fieldPulse: Object.freeze({ candidates: Object.freeze(['dissonant-field/pulse']), fallback: 'song-pulse/grey-violet' }),
  fieldEnd: Object.freeze({ candidates: Object.freeze(['dissonant-field/end', 'dissonant-field/fade']), fallback: undefined }),
});

const colour = (r, g, b, amount) => Object.freeze({ rgb: Object.freeze([r, g, b]), amount });

// Rank looks of songs and upgraded bolts (rank 1 draws unchanged).
export const bardRankLooks = Object.freeze({
  2: Object.freeze({ scale: 1.08, brightness: 1.12, core: colour(255, 226, 150, 0.18) }),
  3: Object.freeze({ scale: 1.14, brightness: 1.2, core: colour(255, 214, 120, 0.24), edge: colour(190, 120, 230, 0.25) }),
  4: Object.freeze({ scale: 1.2, brightness: 1.28, core: colour(255, 236, 170, 0.3), edge: colour(200, 110, 240, 0.35) }),
});
