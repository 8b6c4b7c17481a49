// The tips engine's rules and timings and the hint card's texts (the cards
// themselves and the tip protocol's numbers are in display/tipsTable.js).

export const NOVICE_TIPS = Object.freeze(['welcome', 'controls', 'pool', 'death', 'nopower', 'chat', 'stuck']);
export const NOVICE_LEVEL = 5;
// The words a touch screen shows for an action's key.
export const TOUCH_KEYS = Object.freeze({ use: 'USE', cast: 'CAST', scoreboard: 'TAB', jump: 'JUMP', crouch: 'DUCK' });

export const tipTiming = Object.freeze({
  settleMs: 4000,
  conditionDelayMs: 1500,
  waitMs: Object.freeze({ nopower: 45000, levelup: 180000, other: 30000 }),
  chatAfterMs: 90000,
  stuckAfterMs: 180000,
  card: Object.freeze({ baseMs: 5000, perCharMs: 60, minMs: 8000, maxMs: 16000 }),
});

export const blockReasons = Object.freeze({
  unknown: 'not told yet',
  disabled: 'off on the server',
  off: 'No more tips',
  settling: 'just came in',
  gap: 'one a while ago',
});

export const tipCardTexts = Object.freeze({
  tip: 'Tip',
  close: '×',
  closeTitle: 'Close this tip',
  gotIt: 'Got it',
  noMore: 'No more tips',
  noMoreTitle: 'No more tips on this account (Config menu: Tips turns them back on)',
  howTo: 'How to play',
  logLine: (text) => `Tip: ${text}`,
});
