// Words of the spell tooltips, the Druid's companion forms and the combat-log
// lines.

// Spell type names by type number, and the names the screens show.
export const spellTypeNames = Object.freeze({
  1: 'projectile', 2: 'wall', 3: 'healing', 4: 'effect', 6: 'bolt', 7: 'target', 8: 'dispell', 9: 'teleport', 10: 'rune',
});
export const spellTypeDisplayNames = Object.freeze({ ...spellTypeNames, 6: 'lance', 8: 'unbinding' });

// The heading of the god character's extra lists.
export const GM_LISTS_HEADING = 'GM lists';

// How the research state of a spell reads.
export const researchStateTexts = Object.freeze({
  known: 'known',
  aboveLevel: 'researched - usable at its level',
  nextPick: 'the next pick researches it',
  locked: 'not researched',
});

// The spells the game added to the legacy classes (upgrades, new spells, the
// breath ranks and the storm orbs), as inclusive id ranges. Their own texts
// already tell what most of them do.
export const legacyNewerSpellRanges = Object.freeze([
  Object.freeze([355, 426]),
  Object.freeze([515, 524]),
]);

// The Spirit Companion's forms, in the order they open.
export const companionFormTable = Object.freeze([
  Object.freeze({ key: 'wolf', name: 'Spirit Wolf', short: 'Wolf' }),
  Object.freeze({ key: 'bear', name: 'Spirit Bear', short: 'Bear' }),
  Object.freeze({ key: 'guardian', name: 'Ancient Guardian', short: 'Guardian' }),
  Object.freeze({ key: 'colossus', name: 'Heartwood Colossus', short: 'Colossus' }),
]);
export const COMPANION_COMMAND = '/companion';
export const STRONGEST_FORM = 'best';

// Combat-log hits.
export const HitKind = Object.freeze({ YouHit: 0, HitYou: 1 });
export const HitFlag = Object.freeze({ Area: 1, Invulnerable: 4, Protected: 8 });
export const hitTexts = Object.freeze({
  blast: ' (blast)',
  invulnerable: ' (invulnerable)',
  protected: ' (protected: Arch Magus testing)',
  someone: 'Something',
  spell: 'spell',
});

// Experience awards, and their names by kind number.
export const ExpKind = Object.freeze({ Hit: 0, Kill: 1, Heal: 2, Raise: 5, Bonus: 6, Bounty: 10, Quest: 13, Feat: 14 });
export const expKindNames = Object.freeze([
  'hit', 'kill', 'healing', 'shrine', 'pool', 'raise', 'match bonus', 'death', 'wounded', 'orb', 'bounty', 'escort',
  'waystone', 'quest', 'feat',
]);
// The awards whose line names the other party.
export const namedExpKinds = Object.freeze([ExpKind.Hit, ExpKind.Kill, ExpKind.Heal, ExpKind.Raise]);
// Written before a level gap's percentage (a true minus sign).
export const LEVEL_GAP_MINUS = '−';
