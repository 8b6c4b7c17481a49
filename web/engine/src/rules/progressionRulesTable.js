// The fixed numbers of character progression: experience per level, list
// research picks, stat points and readied slots, and the names of the kinds
// of experience a player earns.

// Experience at which levels 1 to 30 begin, in hundreds.
export const levelExperienceHundreds = Object.freeze([
  0, 5, 50, 150, 300, 500, 800, 1200, 1700, 2300,
  3000, 3800, 4700, 5700, 6800, 8000, 9300, 10700, 12200, 13800,
  15500, 17300, 19200, 21200, 23300, 25500, 27800, 30200, 32700, 35300,
]);

// Above level 30 a level n begins at base + step × (n − 4) × (n − 3).
export const highLevelExperience = Object.freeze({ base: 20000, step: 5000 });

// The experience of a character at the level limit.
export const experienceCeiling = 2147483648;

// One extra research pick on reaching each of these levels.
export const bonusPickLevels = Object.freeze([35, 40, 45, 50]);

export const statPointsPerLevel = 5;
export const listLevelsPerPick = 2;
export const highestListLevel = 49;
export const listSlotCount = 10;

// Stats are kept within 1..255; spending points never raises one above
// the stat ceiling (statCap).
export const storedStatMin = 1;
export const storedStatMax = 255;

// Keys 1 to 9, 0, "-" and "=" always; memory adds up to two more.
export const baseReadiedSlots = 12;
export const readiedKeyCount = 14;

// Every stat of an Arch Magus.
export const archMagusStat = 200;

// Limits of the grants a preview may carry beyond the level rules.
export const bonusPicksRange = Object.freeze({ min: -50, max: 500 });
export const bonusStatsRange = Object.freeze({ min: -250, max: 2000 });

// The `kind` of an experience gain, by number.
export const experienceKindLabels = Object.freeze([
  'hit', 'kill', 'healing', 'shrine', 'pool',
  'raise', 'match bonus', 'death', 'wounded', 'orb',
  'bounty', 'escort', 'waystone', 'quest', 'feat',
]);
