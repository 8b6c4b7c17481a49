// The words and times of the Arch Magus Arena event, its banner and the
// season banner.

export const GOD_PHASE = Object.freeze({ None: 0, Running: 1, Closing: 2 });
export const UPCOMING_AHEAD_MS = 7 * 86_400_000;
export const UPCOMING_PAST_MS = 120_000;
export const BANNER_REFRESH_MS = 30_000;
export const GOD_BANNER_KEY = 'godBanner';

// Titles that say nothing beyond the event's own name.
export const PLAIN_TITLES = Object.freeze(['', 'Arch Magus Arena', 'God Arena']);

export const godTexts = Object.freeze({
  onlyGod: 'Only Arch Magus characters can enter the Arch Magus Arena.',
  over: 'The Arch Magus Arena event is over: its last match is finishing and no one new can join.',
  godOnly: 'Arch Magus characters can only enter Arch Magus arenas.',
  closingLine: '⚡ Arch Magus Arena: the last match is finishing',
  runningLine: (end) => `⚡ Arch Magus Arena active, until ${end}`,
  upcomingLine: (start, soon) => `⚡ Arch Magus Arena: ${start} (${soon})`,
  startingNow: 'starting now',
  aboutUpcoming: (end) => `the next Arch Magus Arena event, until ${end}. While it runs every account may create one Arch Magus character and play it in the Arch Magus Arena (Arch Magus characters only). Nothing an Arch Magus does counts: no experience, quests, feats, honours or statistics.`,
  aboutClosing: 'the Arch Magus Arena event is over. Its last match is finishing; then the arena closes and Arch Magus characters lock again until the next event.',
  aboutRunning: 'every account may create one Arch Magus character and play it in the Arch Magus Arena (Arch Magus characters only) until the event ends. Nothing an Arch Magus does counts: no experience, quests, feats, honours or statistics.',
  ended: 'The Arch Magus Arena event has ended: back in the tavern. Your Arch Magus character is kept, locked until the next event (unless you hold the Arch Magus tester permission).',
  inUnderMinute: 'in under a minute',
  inMinutes: (m) => `in ${m} min`,
  inHours: (h) => `in ${h} h`,
  inDays: (d) => `in ${d} days`,
  yourTime: 'your time',

  fold: '×',
  foldLabel: 'Fold the Arch Magus Arena banner',
  foldTitle: 'Fold to a small chip',
  chip: '⚡ Arch Magus Arena',
  chipLabel: 'Show the Arch Magus Arena banner',
  chipTitle: (line) => `${line} - show the banner`,

  seasonLeft: (text) => `Ends in ${text}`,
  seasonTitle: (name, end) => `The seasonal calendar: ${name} runs until ${end} (your time).`,
});
