// The words of entering from the tavern and of joining another player.

export const Where = Object.freeze({ Sanctum: 0, PrivateMatch: 253, TournamentMatch: 254, Tavern: 255 });
export const RETIRED_LAST = 16;
export const JOIN_BYTE = 64;

export const whereTexts = Object.freeze({
  offline: 'Offline',
  tavern: 'In the tavern',
  sanctum: 'In the Sanctum',
  privateMatch: 'In a private match',
  privateReason: 'Private match: invite-only',
  tournamentMatch: 'In a tournament match',
  tournamentReason: 'Tournament match: for the guilds playing in it',
  retired: 'In a retired arena',
  retiredReason: 'Arena retired',
  privateArena: 'In a private arena',
  privateArenaReason: 'Private test arena',
  inArena: (title, order) => `In ${title}${order ? ` - ${order}` : ''}`,
  full: 'Arena full',
  join: 'Join',
  with: (name, order) => `With ${name} · ${order}`,
  fair: 'Fair',
  against: (name, order) => `Against ${name} · ${order}`,
  unnamedOrder: (n) => `team ${n}`,
  unnamedTeam: (n) => `Team ${n}`,
  hintTop: (order, n) => `${order} has ${n} player${n === 1 ? '' : 's'}`,
  hintOther: (order, n) => `${order} ${n}`,
  notEnterable: (name) => `${name} is not in an arena you can enter.`,
});

export const enterTexts = Object.freeze({
  couldNot: (message) => `Could not enter: ${message}`,
  loading: (title) => `Loading ${title}…`,
});
