// The calendar: its views and texts.

export const CALENDAR_VIEWS = Object.freeze([
  Object.freeze({ id: 'all', label: 'Coming up', title: "Everything coming up: bonus XP events, guild tournaments and the season's timeline" }),
  Object.freeze({ id: 'xp', label: 'Bonus XP', title: 'The experience events: the one running now and the next ones' }),
  Object.freeze({ id: 'season', label: 'Season', title: "The season's timeline: quest resets, the Weekly Honours, the season's end" }),
  Object.freeze({ id: 'recurring', label: 'Every week', title: 'The recurring bonus XP events' }),
]);

export const CALENDAR_TIMES = Object.freeze({ redrawMs: 30000, bonusEveryMs: 60000, rows: 10 });

export const timelineDetails = Object.freeze({
  daily: 'New daily quests (00:00 UTC every day)',
  weekly: 'New weekly quest (Sundays, 8 pm Eastern)',
  honours: "Last week's Weekly Honours awarded (Sundays, 8 pm Eastern)",
  'season-end': 'Season points and ranks are kept; every title and reward earned stays yours',
});

export const calendarTexts = Object.freeze({
  title: 'Calendar',
  back: 'Back (Esc)',
  close: 'Close',
  artMissing: 'Calendar art unavailable',
  unavailable: 'the calendar is unavailable',
  unavailableStatus: (status) => `the calendar is unavailable (${status})`,
  failed: (message) => `The calendar is unavailable: ${message}`,
  reading: 'Reading the calendar…',
  eventWhat: (label, bonus) => `${label} · Bonus XP ${bonus}`,
  runningNow: 'Running now',
  xpEvent: 'Experience event',
  inArena: (arena) => ` in ${arena}`,
  everyArena: ' in every arena',
  godArena: 'Arch Magus Arena',
  godArenaTitled: (title) => `Arch Magus Arena: ${title}`,
  lastMatch: ' · last match',
  godClosing: 'Over: its last match is finishing (no new joins)',
  godAbout: 'Every account may create one Arch Magus character and play it in the Arch Magus Arena (Arch Magus characters only). Nothing an Arch Magus does counts.',
  tournament: (title) => `Guild tournament: ${title}`,
  guilds: (n) => `${n} guild${n === 1 ? '' : 's'}`,
  signupsOpen: (moment) => `Sign-ups open ${moment}`,
  signupsClose: (moment) => `Sign-ups close ${moment}`,
  checkIn: (start, end) => `Check-in ${start} - ${end}`,
  seasonBegins: (name) => `${name} begins`,
  seasonFrom: 'Season points count from here',
  window: 'A seasonal window',
  seasonLine: (name, soon, range) => `${name}${soon ? ' (starts soon)' : ''} · ${range}`,
  noSeason: 'No season is set',
  zone: (zone) => `Times in your zone (${zone})`,
  bonusNow: (label, bonus, end) => `Now: ${label} - Bonus XP ${bonus} (ends ${end})`,
  bonusNext: (label, bonus, when) => `Next: ${label} ${bonus} XP, ${when}`,
  page: (n, of) => `Page ${n} of ${of}`,
  noRecurring: 'No recurring events are set.',
  nothing: 'Nothing coming up.',
  seasonRule: 'Dailies reset at 00:00 UTC; the weekly quest and the Honours on Sundays, 8 pm Eastern.',
  xpRule: 'Bonus XP multiplies every experience award in the arenas while it runs. Highlighted: running now.',
  tagNow: 'Now',
  tagNext: 'Next',
  everyWeek: 'Every week',
  recurringRow: (label, bonus) => `${label}: Bonus XP ${bonus}`,
  recurringBonus: (bonus) => `Bonus XP ${bonus}`,
  panelNote: 'Bonus XP multiplies every experience award in the arenas while it runs. Daily quests reset at 00:00 UTC; the weekly quest and the Weekly Honours on Sundays at 8 pm Eastern. Titles and rewards earned in a season stay yours.',
  button: 'Calendar',
  buttonTitle: 'Calendar: the season, its quest resets and the bonus XP events',
});
