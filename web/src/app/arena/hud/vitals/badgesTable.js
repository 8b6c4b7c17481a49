// Name badges: their texts.

export const badgeTexts = Object.freeze({
  dev: 'Dev',
  cm: 'CM',
  rank: (rank) => `R${rank}`,
  devTitle: 'Developer',
  cmTitle: 'Community Manager',
  seasonRank: (season, rank) => (season > 0 ? `Season ${season}, rank ${rank}` : `Season rank ${rank}`),
  withTitle: (text, title) => (title ? `${text} - ${title}` : text),
  hall: 'Hall of Honours',
  hallShort: 'Hall',
  hallTitle: "Hall of Honours: the Weekly Honours and each season's top ten",
  newTab: ' (a new tab)',
  hallPath: '/hall',
});

export const BOT_SUFFIX = ' [bot]';
