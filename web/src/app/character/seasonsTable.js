// The words of season ranks, titles and the two painted screens.

export const RANKS_PER_PAGE = 6;
export const rankFilters = Object.freeze([
  Object.freeze({ id: 'all', label: 'All ranks' }),
  Object.freeze({ id: 'reached', label: 'Reached' }),
  Object.freeze({ id: 'ahead', label: 'Still ahead' }),
  Object.freeze({ id: 'looks', label: 'Looks & skins' }),
]);
export const QUEST_TOAST_MS = Object.freeze({ rankUp: 7000, other: 5000 });

// The tooltip of a reward preview on the 640 × 480 stage.
export const rewardTip = Object.freeze({ size: 150, margin: 6, gap: 4, minTop: 60, maxTop: 326, stageWidth: 640 });

export const seasonTexts = Object.freeze({
  noSeason: 'No season is running - quests still count, points wait for the next season.',
  highest: 'The highest rank this season!',
  noRank: 'No rank yet',
  rankUp: (rank) => `Rank ${rank} reached!`,
  weeklyDone: 'Weekly quest complete',
  questDone: 'Quest complete',
  noSeasonPoints: 'Done (no season running)',
  // Title chooser.
  chooserTitle: 'Your title',
  shownNow: (title, auto) => `Shown now: ${title}${auto ? ' (automatic)' : ''}`,
  noneShown: 'No title shown',
  reading: 'Reading your titles…',
  chooserNote: 'Shown under your name in the arena, in the tavern and in the Sanctum. Titles are cosmetic.',
  titlesLabel: 'Titles',
  noneUnlocked: 'Earn titles by reaching season ranks: see Ranks & rewards.',
  noTitleRow: 'No title',
  autoRow: 'Automatic (best this season)',
  thisSeason: (label) => `${label} (this season)`,
  olderTitles: 'Older titles',
  showTitle: (title, season, rank) => `Show "${title}" under your name${rank ? ` (Season ${season}, rank ${rank})` : ''}`,
  showNone: 'Show no title',
  showAuto: 'Show the best title of this season, whatever it is',
  saving: 'Saving…',
  titlesUnavailable: (message) => `Your titles are unavailable: ${message}`,
  back: 'Back (Esc)',
  ranksLink: 'Ranks & rewards ›',
  ranksLinkTitle: 'Every season rank: its title, the points it needs and its rewards',
  chooserArtMissing: 'Title chooser art unavailable',
  // Ranks & rewards.
  ranksTitle: 'Ranks & rewards',
  columns: Object.freeze(['Rank', 'Title', 'Points', 'Reward']),
  page: (n, of) => `Page ${n} of ${of}`,
  you: (now, next) => `You: ${now}${next ? ` · ${next}` : ''}`,
  pastEarned: (titles) => `Earned in past seasons: ${titles.join(', ')}`,
  readingSeason: 'Reading the season…',
  noRanks: 'No ranks are set this season.',
  emptyReached: 'No rank reached yet.',
  emptyAhead: 'Every rank is reached!',
  emptyLooks: 'No rank gives a look or a spell skin this season.',
  seasonUnavailable: (message) => `The season is unavailable: ${message}`,
  chooseTitle: 'Choose title',
  chooseTitleTitle: 'Choose the title shown under your name',
  ranksArtMissing: 'Ranks art unavailable',
  previous: '‹',
  next: '›',
  previousTitle: 'Previous page (PageUp)',
  nextTitle: 'Next page (PageDown)',
  tipLook: 'Look',
  tipMage: 'Mage: pick it for any character',
  tipSkin: 'Spell skin: flight · impact',
});

// The reward previews' sizes and labels.
export const rewardFigureTexts = Object.freeze({
  questLookScale: 0.5,
  questSkinSize: 28,
  skinLabel: (name) => `Spell skin ${name}: its flight and its impact`,
  tipSkinLabel: (name) => `${name}: its flight and its impact`,
  tipSkinSize: 56,
});
