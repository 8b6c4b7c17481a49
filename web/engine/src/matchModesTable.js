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

const row = (id, key, short, long, rules, playable, about, tip) =>
  Object.freeze({ id, key, short, long, rules, playable, about, tip });

export const matchModes = Object.freeze([
  row(0, 'conquest', 'Conquest', 'Conquest', 0, true,
    'Bring every enemy shrine down while yours stays full.',
    'Conquest - three teams (two on some maps); bring every enemy shrine down while yours stays full'),
  row(1, 'ctf', 'CTF', 'Capture the flag', 8192, true,
    'Take the enemy orb from their shrine and bring it to yours; five captures bring a shrine down.',
    'Capture the flag - take the enemy orb to your shrine; five captures bring their shrine down'),
  row(2, 'twoteams', '2T', 'Two teams', 256, true,
    'Two teams only: on a three-team map one team (at random) sits out.',
    'Two teams - Conquest with two sides; on a three-team map one team sits out'),
  row(3, 'ffa', 'FFA', 'Free for all', 1596, true,
    'No teams: everyone for themselves.',
    "Free for all - no teams, everyone's an enemy; no raising; faster regen; half the time limit"),
  row(4, 'deathmatch', 'DM', 'Deathmatch', 22, true,
    'A fight to the last: nobody rises this match; the last order standing wins.',
    "Deathmatch - team fight with no rising: no tapping, no raising; shrines can't be biased; last team standing wins (ours)"),
  row(5, 'exp', 'EXP', 'Experience event', 4096, false,
    'An experience event.',
    "Experience event - an admin's event: the winners get a set amount of experience"),
  row(6, 'custom', 'Custom', 'Custom rules', 0, false,
    'Rules of its own.',
    'Custom - an arena with rules or physics of its own (ours)'),
  row(7, 'escort', 'Escort', 'Escort', 272, true,
    "Attackers push the Keystone Cradle to the defenders' shrine; defenders hold it off until time runs out.",
    "Escort - two orders: attackers push the Keystone Cradle past checkpoints to the defenders' shrine; defenders contest it until time runs out"),
  row(8, 'epic', 'Warfront', 'Warfront', 65536, true,
    'Three orders, four waystones: hold them for points, break the enemy shrines; first to 1,000 wins.',
    'Warfront - three orders of 30; capture and hold the four waystones for points, kill, break enemy shrines; the first order to the score limit wins'),
]);
