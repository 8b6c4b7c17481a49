// The match modes as the server's rule words and the player-facing texts
// name them. A row's position equals its id.

export const MatchMode = Object.freeze({
  Conquest: 0,
  CaptureTheFlag: 1,
  TwoTeams: 2,
  FreeForAll: 3,
  Deathmatch: 4,
  Custom: 6,
  Escort: 7,
  Epic: 8,
});

export const RuleFlag = Object.freeze({
  NoTapping: 2,
  NoRaiseCall: 4,
  NoPoolBiasing: 8,
  NoShrineBiasing: 16,
  NoTeams: 32,
  TwoTeams: 256,
  FastRegen: 512,
  NoFriendlyOther: 1024,
  ExpEvent: 4096,
  CaptureTheFlag: 8192,
  Warfront: 65536,
});

// `win` tells how the mode is won; `rulesLines` are its rules, one a line.
const row = (id, key, short, long, rules, playable, about, tip, win, rulesLines) =>
  Object.freeze({ id, key, short, long, rules, playable, adminOnly: false, about, tip, win, rulesLines: Object.freeze(rulesLines) });

export const matchModes = Object.freeze([
  row(0, 'conquest', 'Conquest', 'Conquest', 0, true,
    'Bring every enemy shrine down while yours stays full.',
    'Conquest - three teams (two on some maps); bring every enemy shrine down while yours stays full',
    'Your shrine full and every enemy shrine down, held through a 29 s countdown. Else a draw at the time limit.',
    [
      'Teams: two or three, as the map has them.',
      'Shrines and pools can be biased; a ghost rises at its shrine (tap) or is raised by a Warden.',
      'Normal regeneration; the full time limit.',
    ]),
  row(1, 'ctf', 'CTF', 'Capture the flag', 8192, true,
    'Take the enemy orb from their shrine and bring it to yours; five captures bring a shrine down.',
    'Capture the flag - take the enemy orb to your shrine; five captures bring their shrine down',
    'Bring every enemy shrine down with captures (five each), held through the countdown. Else a draw at the time limit.',
    [
      'Teams: two or three, as the map has them.',
      'Shrines are not biased: orbs are carried instead; pools can be biased.',
      'Raising, Lantern Call and tapping as normal.',
    ]),
  row(2, 'twoteams', '2T', 'Two teams', 256, true,
    'Two teams only: on a three-team map one team (at random) sits out.',
    'Two teams - Conquest with two sides; on a three-team map one team sits out',
    'As Conquest: your shrine full and the other shrine down, held through the countdown.',
    [
      "Teams: two. On a map with three, one shrine (at random, when the arena opens) is closed - the original's rule.",
      'Everything else as Conquest.',
    ]),
  row(3, 'ffa', 'FFA', 'Free for all', 1596, true,
    'No teams: everyone for themselves.',
    "Free for all - no teams, everyone's an enemy; no raising; faster regen; half the time limit",
    'No winning side: when the time is up, everyone still in gets the victory bonus by place (the top three by score most). Score = kills - deaths + raises / 2.',
    [
      'No teams: you play Neutral, and everyone else is an enemy.',
      'No shrine or pool biasing; every shrine is closed.',
      'No Second Breath or Lantern Call; no healing or blessing anyone but yourself.',
      'Health regenerates three times as fast; a ghost rises by tapping (no penalty).',
      'Spell points refill a full bar in at most 17 s for every class, wherever you stand (faster if your class already refills faster, like a Runewright in a pool).',
      "Half the arena's time limit.",
    ]),
  row(4, 'deathmatch', 'DM', 'Deathmatch', 22, true,
    'A fight to the last: nobody rises this match; the last order standing wins.',
    "Deathmatch - team fight with no rising: no tapping, no raising; shrines can't be biased; last team standing wins (ours)",
    'Ours: the last team with anyone alive wins after the countdown (the original had no win here - a draw at the time limit, which still applies).',
    [
      'Teams: two or three, as the map has them.',
      'Once dead you stay a ghost until the next match: no tapping, no Second Breath or Lantern Call.',
      'Shrines cannot be biased; pools can.',
      'The full time limit.',
    ]),
  row(5, 'exp', 'EXP', 'Experience event', 4096, false,
    'An experience event.',
    "Experience event - an admin's event: the winners get a set amount of experience",
    "As Conquest; the winning team's players (2 min or more in it) get the event's experience.",
    [
      'Not played on this server yet.',
    ]),
  row(6, 'custom', 'Custom', 'Custom rules', 0, false,
    'Rules of its own.',
    'Custom - an arena with rules or physics of its own (ours)',
    'As its mode.',
    [
      'Its own physics (low gravity and the like); otherwise as Conquest.',
    ]),
  row(7, 'escort', 'Escort', 'Escort', 272, true,
    "Attackers push the Keystone Cradle to the defenders' shrine; defenders hold it off until time runs out.",
    "Escort - two orders: attackers push the Keystone Cradle past checkpoints to the defenders' shrine; defenders contest it until time runs out",
    'Best of three rounds, the sides swapping: attackers take a round when the Cradle reaches the goal, defenders when the time runs out (overtime while attackers are still at the Cradle).',
    [
      'Teams: two. One order attacks and one defends, then they swap; a third sits out.',
      'The Cradle moves while an attacker is near it and no defender is; both near: contested. Left alone for 10 s, it rolls back to the last checkpoint.',
      'Each checkpoint adds time. Shrines cannot be biased; you rise as usual.',
    ]),
  row(8, 'epic', 'Warfront', 'Warfront', 65536, true,
    'Three orders, four waystones: hold them for points, break the enemy shrines; first to 1,000 wins.',
    'Warfront - three orders of 30; capture and hold the four waystones for points, kill, break enemy shrines; the first order to the score limit wins',
    'The first order to the score limit (1,000) wins at once. An order with its shrine fallen, no waystone and nobody standing is out; the last order in wins. At the time limit (40 min) the highest score wins.',
    [
      'Teams: three orders, 30 a side (bots fill).',
      'Stand by a waystone to take it: alone in 20 s, faster with more; two orders inside contest it. Held stones pay points every 10 s.',
      'Base shrines are only brought down and relit, never taken. Rise at your base or any waystone you hold that no enemy stands at.',
    ]),
]);

// Bot skill names by skill 1 to 5; a player-list entry's flag word holds a
// bot's skill in bits 2 to 4.
export const botSkillNames = Object.freeze(['Novice', 'Apprentice', 'Adept', 'Veteran', 'Master']);
export const BOT_SKILL_SHIFT = 2;
export const BOT_SKILL_MASK = 7;

// The interface modes; a mode's position is the number the server is sent.
export const interfaceModes = Object.freeze(['modern', 'classic', 'touch']);

// The mark after the name of a character of the god class.
export const godTag = Object.freeze({
  classes: Object.freeze(['god-tag', 'after']),
  title: 'Arch Magus: a test character (every spell, max level and stats) - its matches and fights are not counted',
});

// Scheduled events are given in the game's home time zone.
export const EVENT_TIME_ZONE = 'America/New_York';
export const EVENT_TIME_ZONE_LABEL = 'ET';

// The ultimates' art keys by ultimate id.
export const ultimateArt = Object.freeze({
  1: 'empower',
  2: 'cataclysm',
  3: 'dawn-ward',
  4: 'mercy',
  5: 'sealing-circle',
  6: 'bastion',
  7: 'mind-storm',
  8: 'dominion',
  9: 'call-of-the-wild',
  10: 'heart-of-the-wildwood',
  11: 'battle-hymn',
  12: 'thunderous-finale',
});

// The ultimate icon art: a manifest of {key, url} entries. Entries whose key
// or address does not fit the patterns are dropped, so the page only ever
// loads icons from the art folder.
export const ultimateIconManifest = Object.freeze({
  path: '/art/ulticons.json',
  maxEntries: 256,
  keyPattern: /^[a-z0-9][a-z0-9-]{0,31}$/,
  urlPattern: /^\/art\/ulticon-[\w.-]+\.png$/,
  sizes: Object.freeze([32, 64, 128, 256]),
  statusPrefix: 'status-',
});

// Shown for an ultimate without art, by ultimate number.
export const ultimateGlyphs = Object.freeze({
  1: '✶', 2: '☄', 3: '☀', 4: '✚', 5: '◎', 6: '▣', 7: 'ϟ', 8: '◬', 9: '♞', 10: '❦',
});
export const OTHER_ULTIMATE_GLYPH = '✦';
