// The words of the plain tavern page.

export const PREVIEW_WIDTH = 480;
export const PREVIEW_HEIGHT = 270;
export const PREVIEW_MARGIN = '200px';

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

export const pageTexts = Object.freeze({
  who: (name, level, cls) => `${name} · level ${level} ${cls}`,
  levelWithReal: (level, real) => `${level} (${real})`,
  loggedOut: 'Logged out.',
  arenas: 'Arenas',

  newSpells: 'New spells available - visit the Sanctum. ',
  newSpellsKnown: (n) => `New spells available - ${n} known now. `,
  spend: (picks, points) => [picks ? plural(picks, 'spell pick') : '', points ? plural(points, 'stat point') : ''].filter(Boolean).join(' and '),
  readyToSpend: (spend) => `✦ ${spend} ready to spend in the Grimoire.`,
  toSanctum: 'Go to the Sanctum',

  privateTag: 'Private',
  privateTitle: 'A private match: invite-only (its members and those with the code).',
  tournamentTag: 'Tournament',
  tournamentTitle: "A guild tournament match: for the guilds playing in it (your guild's order is set).",
  playerMadeTag: 'Player-made',
  godTag: '⚡ Arch Magi only',
  godTitle: 'An Arch Magus arena: Arch Magus characters only. Nothing counts here.',
  newTag: '(new)',
  customTag: 'Custom',
  customTitle: 'A custom arena (ours)',
  noBotsTag: 'No bots',
  noBotsPlayerMade: 'Its maker made it without bots: players only.',
  noBotsPlayers: 'The players in this arena chose a match without bots (/bots on brings them in).',
  madeBy: (about) => about.replace(/^Player-made by /, 'Made by '),
  counts: (short, players, max, level) => `${short ? `${short} · ` : ''}${players} / ${max} players${level ? ` (${level})` : ''}`,
  eventTitle: 'A random arena event: it changes the rules for a few minutes (How to play: Arena events).',
  chip: (name, players, bots, score) => `${name} ${players}${bots ? `+${bots}` : ''}${score ? ` ${score}` : ''}`,
  chipTitle: (name, players, bots, label, score) => `${name}: ${plural(players, 'player')}${bots ? `, ${plural(bots, 'bot')}` : ''}${score ? ` - ${label.toLowerCase()}: ${score}` : ''}`,
  ffaChip: 'FFA',
  ffaName: 'Free for all',
  godUncounted: ' · nothing counts while the Arch Magus is here',
  godCaution: (label) => `⚠ ${label}`,
  whoTitle: (cls, level, order) => `${cls} ${level} · ${order}`,
  whoLine: (name, order, cls, level) => `${name} (${order} ${cls} ${level})`,
  bots: (n) => `+${plural(n, 'bot')}`,
  botsTitle: (n) => plural(n, 'bot'),

  team: 'Team',
  noTeams: 'No teams - free for all',
  fillBots: 'Fill arenas with bots',
  fillBotsTitle: 'On: bots fill the teams around you. Off: an arena you enter with nobody in it has no bots this match (for small matches with friends). Players in an arena can switch with /bots on or /bots off.',
  status: (title, order) => `${title} · ${order}`,
  neutral: 'Neutral (everyone is an enemy)',
  enter: 'Enter arena',
  noArenas: 'No arenas are open right now.',
});
