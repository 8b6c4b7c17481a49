// The twelve ultimates (two per class), their texts, the legacy spells whose
// visuals their effects borrow, and the vocabularies of the ultimate messages.
// Their tuning, which the classes' tables read too, has a table of its own
// beside the game's sub-folders; their art keys stand with the ultimate icon
// art in the match modes' table.
export { ultimateTuning } from '../ultimateTuningTable.js';

export const UltimateId = Object.freeze({
  Empower: 1,
  Cataclysm: 2,
  DawnWard: 3,
  Mercy: 4,
  SealingCircle: 5,
  Bastion: 6,
  MindStorm: 7,
  Dominion: 8,
  CallOfTheWild: 9,
  Wildwood: 10,
  BattleHymn: 11,
  ThunderousFinale: 12,
});

// `verb` is the chat-feed phrase ("X is Empowered"); `youVerb` the phrase
// for oneself ("You are Empowered").
export const ultimates = Object.freeze([
  Object.freeze({
    id: 1, name: 'Empower', class: 0, index: 0, level: 1, rune: 'ember', teamCooldownS: 8,
    verb: 'is Empowered', youVerb: 'are Empowered',
    short: '6 s: +25% spell damage, spells cost 25% fewer spell points.',
    text: 'Your spells burn hotter for 6 seconds: they deal 25% more damage and cost a quarter fewer spell points. A glow marks you for everyone to see.',
    tip: 'Fire it as a fight starts, not as it ends: six seconds of your best spells is the whole value.',
  }),
  Object.freeze({
    id: 2, name: 'Cataclysm', class: 0, index: 1, level: 5, rune: 'squall', teamCooldownS: 12,
    verb: 'calls down a Cataclysm', youVerb: 'call down a Cataclysm',
    short: 'A 1.5 s wind-up, then a great blast where you aim that throws enemies back.',
    text: 'Mark a spot up to 10 cells ahead: after a 1.5 second wind-up everyone sees, it erupts - up to 45% of each enemy\'s health at the centre, less toward the edge, and it throws them back. Being killed, silenced or stunned during the wind-up ends it (the charge is spent).',
    tip: 'Aim where they must stand - a shrine, a pool, the Cradle - and fire it from cover: the wind-up is your weakest moment.',
  }),
  Object.freeze({
    id: 3, name: 'Dawn Ward', class: 3, index: 0, level: 1, rune: 'dawn', teamCooldownS: 15,
    verb: 'raises a Dawn Ward', youVerb: 'raise a Dawn Ward',
    short: 'Heals allies around you by 30% and shields them for 25% more health (8 s).',
    text: 'Light breaks around you: every ally within 6 cells, you too, is healed by 30% of their health and shielded for 8 seconds - the shield takes the next 25% of their health in damage. Two Dawn Wards never stack: the stronger shield is kept.',
    tip: 'Wait for the first volley to land, then answer it: the heal and the shield together turn a lost fight.',
  }),
  Object.freeze({
    id: 4, name: 'Mercy', class: 3, index: 1, level: 5, rune: 'mercy', teamCooldownS: 30,
    verb: 'grants Mercy', youVerb: 'grant Mercy',
    short: 'Brings back up to 3 allies who fell near you in the last 5 s, at half health.',
    text: 'Up to three allies who died within 7 cells of you in the last 5 seconds rise where they fell, with half their health. An ally brought back by Mercy cannot be brought back by it again for a minute, and your team must wait 30 seconds before another Mercy.',
    tip: 'Stay alive and close: Mercy is only as good as the Warden still standing after the wipe.',
  }),
  Object.freeze({
    id: 5, name: 'Sealing Circle', class: 1, index: 0, level: 1, rune: 'seal', teamCooldownS: 12,
    verb: 'inscribes a Sealing Circle', youVerb: 'inscribe a Sealing Circle',
    short: 'A large glowing circle (7 s): enemies inside are slowed and cannot cast.',
    text: 'Inscribe a circle 9 cells across where you aim (up to 8 cells away). For 7 seconds every enemy inside it is slowed and silenced - no spells while they stand in it. The circle is drawn for everyone: walking out of it is the answer.',
    tip: 'Seal the ground they need: a shrine room, a pool, the Cradle\'s path. It denies, it does not kill - follow it up.',
  }),
  Object.freeze({
    id: 6, name: 'Bastion', class: 1, index: 1, level: 5, rune: 'bastion', teamCooldownS: 12,
    verb: 'raises a Bastion', youVerb: 'raise a Bastion',
    short: 'Raises a ring of six stone walls around you for 10 s.',
    text: 'Six stone walls rise around you at once, three cells out, with gaps a body can pass. They last 10 seconds and can be broken. Bastion never raises a wall on the Keystone Cradle or its path, in a spawn or on a body.',
    tip: 'Raise it to hold a shrine or a pool against a push - or to cut a fight in two.',
  }),
  Object.freeze({
    id: 7, name: 'Mind Storm', class: 2, index: 0, level: 1, rune: 'storm', teamCooldownS: 8,
    verb: 'unleashes a Mind Storm', youVerb: 'unleash a Mind Storm',
    short: 'Lightning leaps between up to 5 enemies, weaker with each leap.',
    text: 'A storm of thought strikes the enemy nearest your aim (up to 8 cells) and leaps to the next enemy within 4.5 cells, up to five in all: 30% of the first one\'s health, a quarter less with each leap.',
    tip: 'Fire it into a crowd: the more enemies stand together, the further it leaps.',
  }),
  Object.freeze({
    id: 8, name: 'Dominion', class: 2, index: 1, level: 5, rune: 'dominion', teamCooldownS: 12,
    verb: 'asserts Dominion', youVerb: 'assert Dominion',
    short: 'Confuses every enemy in a cone ahead of you for 4 s.',
    text: 'A wave of will washes over the enemies in front of you (a cone 8 cells long): for 4 seconds their turning and side-stepping are reversed. Bodies can still cast - but aiming is hard.',
    tip: 'Pair it with your team\'s volley: confused enemies cannot dodge or flee the way they mean to.',
  }),
  Object.freeze({
    id: 9, name: 'Call of the Wild', class: 5, index: 0, level: 1, rune: 'gor', teamCooldownS: 10,
    verb: 'sounds the Call of the Wild', youVerb: 'sound the Call of the Wild',
    short: 'Great spirit beasts thunder along your aim: 30% of each enemy\'s health, thrown back.',
    text: 'Great spirit beasts burst from you and stampede ten cells along your aim, a lane two and a half cells wide. Every enemy they pass takes 30% of their health and is thrown back.',
    tip: 'Fire it down a corridor or across a shrine room\'s door: the more of them stand in a line, the more it tramples.',
  }),
  Object.freeze({
    id: 10, name: 'Heart of the Wildwood', class: 5, index: 1, level: 5, rune: 'esh', teamCooldownS: 15,
    verb: 'awakens the Heart of the Wildwood', youVerb: 'awaken the Heart of the Wildwood',
    short: 'A world tree erupts where you aim (8 s): enemies rooted and hurt, then slowed; allies inside slowly mend.',
    text: 'A world tree erupts where you aim (up to 8 cells away) and stands 8 seconds. As it rises every enemy within 4 cells of it is rooted for 2 seconds and takes 15% of their health; while it stands, enemies inside are slowed and allies inside regain 2% of their health a second.',
    tip: 'Plant it on the ground they must hold - a shrine, a pool, the Cradle - and fight inside its circle.',
  }),
  Object.freeze({
    id: 11, name: 'Battle Hymn', class: 6, index: 0, level: 1, rune: 'dawn', teamCooldownS: 15,
    verb: 'sings a Battle Hymn', youVerb: 'sing a Battle Hymn',
    short: '8 s for you and allies near you: 20% faster, 15% more damage, spell points refill twice as fast.',
    text: 'A war-song rings out: for 8 seconds every ally within 6 cells in your sight, you too, moves 20% faster, deals 15% more damage and refills spell points twice as fast. A gold ring and rising notes mark each one. Two Battle Hymns never stack: the strongest holds.',
    tip: 'Sing it as your team commits - a push on a shrine, a fight for a pool - not after the fight is lost.',
  }),
  Object.freeze({
    id: 12, name: 'Thunderous Finale', class: 6, index: 1, level: 5, rune: 'squall', teamCooldownS: 12,
    verb: 'brings down a Thunderous Finale', youVerb: 'bring down a Thunderous Finale',
    short: 'A 1 s wind-up, then a shockwave round you: up to 30% of each enemy\'s health, pushed out; allies inside healed 15%.',
    text: 'A gold ring grows under you for 1 second, for everyone to see; then a shockwave bursts round you 4.5 cells out: up to 30% of each enemy\'s health at the centre, 15% at the edge, and they are pushed out. Allies inside are healed by 15% of their health. Being killed or stunned during the wind-up ends it (the charge is spent).',
    tip: 'Step into the middle of the fight first: the closer they stand, the harder it lands - and your team is mended where it stands.',
  }),
]);

// Legacy spells whose visuals the ultimates' effects borrow.
export const ultimateVisuals = Object.freeze({
  empowerOn: 48,
  cataclysmBlast: 161,
  cataclysmRing: 134,
  dawnHeal: 65,
  mercyRaise: 126,
  sealMark: 122,
  stormBolt: 166,
  stormLeap: 80,
  dominionMark: 343,
  callWave: 440,
  callHit: 455,
  wildwoodRise: 447,
  wildwoodRoot: 514,
  hymnOn: 48,
  finaleBlast: 161,
  finaleRing: 134,
  finaleMend: 445,
});


// Where a spell id is expected (kill feed, combat log) an ultimate stands as
// this base plus its id.
export const ULTIMATE_SPELL_BASE = 32512;

// Readiness flags.
export const UltimateState = Object.freeze({ Ready: 1, Off: 2, WindingUp: 4, TeamWait: 8 });

export const UltimateEvent = Object.freeze({ Fired: 0, Strike: 2, Interrupted: 3, End: 4, Bounce: 5, Touch: 6 });

export const UltimateEffect = Object.freeze({ Empowered: 1, Shield: 2, Silenced: 3, Slowed: 4, Confused: 5, Aegis: 6 });

export const UltimateRefusal = Object.freeze({
  NotReady: 1,
  Dead: 2,
  Off: 3,
  Frozen: 4,
  Silenced: 5,
  NoCastCell: 6,
  TeamWait: 7,
  NoTarget: 8,
  NotAllowed: 9,
  Busy: 10,
});

// The words shown for each refusal code.
export const ultimateRefusalTexts = Object.freeze({
  1: 'Your ultimate is still charging.',
  2: 'Ghosts cannot fire an ultimate.',
  3: 'Ultimates are off in this arena.',
  4: 'Not now - the match is not running.',
  5: 'You are silenced.',
  6: 'Not from here.',
  7: 'Your team just used that ultimate - wait a moment.',
  8: 'Nothing to use it on here.',
  9: "This arena's rules forbid it.",
  10: 'Your ultimate is already under way.',
});

// Class labels of ultimates, by class id (the Arch Magus has none of its own).
export const ultimateClassLabels = Object.freeze({ 0: 'Elementalist', 1: 'Runewright', 2: 'Mindweaver', 3: 'Warden', 5: 'Druid', 6: 'Bard' });
export const ultimateClassShortLabels = Object.freeze({ 0: 'Ele', 1: 'Rnw', 2: 'Mnw', 3: 'Wdn', 5: 'Drd', 6: 'Brd' });

// The order in which every class's pair is listed.
export const ultimateClassOrder = Object.freeze([0, 3, 1, 2, 5, 6]);
