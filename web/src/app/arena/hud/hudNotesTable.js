// Numbers and words of the player list, the light notes and the experience
// notes.

// "auto" shows the compact list above this many players.
export const COMPACT_OVER = 24;
// Teammates the compact list names.
export const TEAMMATES_SHOWN = 8;
// The player-list modes in the order the cycling key steps through them.
export const rosterCycle = Object.freeze(['full', 'compact', 'dead', 'hidden']);

// A dead teammate can be called this long after death, and again this long
// after the last call.
export const callTiming = Object.freeze({ afterMs: 5000, againMs: 20000 });

export const rosterTexts = Object.freeze({
  summary: (alive, total, players) => `${alive}/${total} alive · ${players} player${players === 1 ? '' : 's'}`,
  bots: (bots) => `, ${bots} bot${bots === 1 ? '' : 's'}`,
});

export const lightTexts = Object.freeze({
  night: 'Arena: night',
  blackout: 'Halloween blackout',
  halloween: 'Arena: Halloween lights',
  // An en dash, then the time left.
  left: (clock) => ` – ${clock}`,
});

export const lightChanges = Object.freeze({
  toHalloween: Object.freeze({ text: 'The lights gutter out... something stirs', tone: 'warn' }),
  firstNight: Object.freeze({ text: 'Night has fallen on this arena', tone: 'warn' }),
  toNight: Object.freeze({ text: 'Night falls', tone: 'warn' }),
  fromHalloween: Object.freeze({ text: 'The lights sputter back to life', tone: 'good' }),
  fromNight: Object.freeze({ text: 'Night lifts', tone: 'good' }),
});

// A reduced-experience notice shows at most once in this long; a marked
// reduction counts this long.
export const NOTICE_EVERY_MS = 60000;
export const MARKED_FOR_MS = 15000;

// U+2212, the minus sign.
const minus = '\u2212';

export const expTexts = Object.freeze({
  short: (pct) => `Reduced exp: foes far below your level (${minus}${pct}%)`,
  long: (pct) => `Reduced experience: these foes are far below your level (${minus}${pct}%)`,
  reduction: (pct) => `Reduced experience: foes far below your level give less (${minus}${pct}% on the last one)`,
  levelGap: (exp) => `${exp} experience reduced by level gap`,
  noOpponents: 'No victory bonus: no opponents this match',
  victoryReduced: (reasons) => `Victory bonus reduced: ${reasons}`,
});

// The victory bonus's cut reasons by bit; NO_OPPONENTS_BIT alone says why
// there is none.
export const NO_OPPONENTS_BIT = 8;
export const victoryCutReasons = Object.freeze([
  Object.freeze({ bit: 1, text: 'joined late' }),
  Object.freeze({ bit: 2, text: 'lower-level foes' }),
  Object.freeze({ bit: 4, text: 'repeated raises' }),
]);
