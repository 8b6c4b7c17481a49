// The three orders, in team order (team 0 is neutral and has no row).

export const orders = Object.freeze([
  Object.freeze({ team: 1, name: 'Cinder Vow', short: 'Cinder', key: 'cinder', primary: '#CC7048', light: '#ECA875', dark: '#633E38', glow: '#FFC9A0' }),
  Object.freeze({ team: 2, name: 'Moon Veil', short: 'Veil', key: 'veil', primary: '#9079C1', light: '#B9A6E2', dark: '#453653', glow: '#E6D9FF' }),
  Object.freeze({ team: 3, name: 'Reed Vigil', short: 'Reed', key: 'reed', primary: '#87C175', light: '#BCE1A5', dark: '#3C583E', glow: '#DCF8C7' }),
]);

// Indexed by team number 0..3.
export const orderNames = Object.freeze(['Neutral', 'Cinder Vow', 'Moon Veil', 'Reed Vigil']);
// An order's name, Neutral for anything else.
export const fullName = (team) => orderNames[team] ?? orderNames[0];
export const orderShortNames = Object.freeze(['Neutral', 'Cinder', 'Veil', 'Reed']);
// The legacy game's team keys, still used by chat commands and legacy files.
export const legacyTeamKeys = Object.freeze(['', 'sable', 'argent', 'vert']);

export const tagline = 'Three orders. Three shrines. Guard yours, break theirs.';
