// The words of the pool meter, of the pool's state and of the shrines panel.

export const poolStateTexts = Object.freeze({
  neutral: 'The pool is neutrally biased.',
  full: (order) => `The pool is fully biased to ${order}.`,
  partial: (order) => `The pool is partially biased to ${order}.`,
});

export const POOL_FULL = 100;

export const poolMeterTexts = Object.freeze({
  inert: 'Inert pool',
  shrine: (order) => `${order} shrine`,
  pool: (order) => `${order} pool`,
  neutral: 'Neutral pool',
  pct: (bias) => `${bias}%`,
  destroyed: 'Destroyed',
  power: (power) => `Power ${power}`,
  inertNote: "No order can bias it - a Runewright's ley fills here",
  fullyYours: 'Fully yours - spell points refill faster',
  biasingToward: (order) => `Biasing toward ${order}`,
  draining: (order) => `Draining ${order} - then it turns to you`,
  standing: 'Standing in the pool',
  teamPool: "Your team's pool - step in to refill faster",
  enemyPool: 'Enemy pool - stand in it to drain it',
  neutralPool: 'Neutral - stand in it to bias it',
  ownFull: 'Your shrine - fully powered',
  restoring: 'Restoring your shrine',
  nearOwn: 'Near your shrine',
  bringingDown: (order) => `Bringing down the ${order} shrine`,
  nearEnemy: 'Near the enemy shrine',
  ownCloser: 'Your shrine - stand closer to restore it',
  enemyCloser: 'Enemy shrine - stand closer to bring it down',
  ghosts: 'Ghosts cannot bias pools',
  runewrights: 'Runewrights cannot bias pools',
  noPools: 'Pools cannot be biased in this arena',
});

export const sitesTexts = Object.freeze({
  head: 'Shrines',
  title: (order, state, bias) => `${order} shrine: ${state}${bias === undefined ? '' : ` (${bias}%)`}`,
  yours: ' (yours)',
  closed: 'Closed',
  indestructible: 'Indestructible',
  undamaged: 'Undamaged',
  damaged: 'Damaged',
  destroyed: 'Destroyed',
  poolsTitle: 'Earthblood pools each side holds',
  pools: 'Pools',
  poolCount: (order, n) => `${order} ${n}`,
  neutral: (n) => `Neutral ${n}`,
  orbsTitle: 'Capture the flag: take an enemy orb from near their shrine and bring it to yours while your own orb is home',
  orbs: 'Orbs',
  orbTitle: (order, words, caps) => `${order} orb ${words}; ${order} captures: ${caps}`,
  orbName: (order) => `● ${order}`,
  caps: (n) => `${n} cap`,
  carry: (order) => `You carry the ${order} orb - take it to your shrine`,
});
