// The hint cards that teach a new player, their order, the tip protocol's
// numbers and the tips engine's timings.

// id, title and the guide section "How to play" opens.
export const HINTS = Object.freeze([
  Object.freeze({ id: 'death', title: 'You fell', guide: 'objectives' }),
  Object.freeze({ id: 'nopower', title: 'Spell points', guide: 'objectives' }),
  Object.freeze({ id: 'welcome', title: 'The goal', guide: 'goal' }),
  Object.freeze({ id: 'shrine', title: 'Your shrine', guide: 'objectives' }),
  Object.freeze({ id: 'monsters', title: 'Monsters', guide: 'arena-types' }),
  Object.freeze({ id: 'wildhotbar', title: 'Wild Hotbar', guide: 'arena-types' }),
  Object.freeze({ id: 'event', title: 'Arena events', guide: 'arena-types' }),
  Object.freeze({ id: 'levelup', title: 'Level up', guide: 'spells' }),
  Object.freeze({ id: 'controls', title: 'Controls', guide: 'controls' }),
  Object.freeze({ id: 'pool', title: 'Pools', guide: 'objectives' }),
  Object.freeze({ id: 'statpoints', title: 'Stat points', guide: 'spells' }),
  Object.freeze({ id: 'chat', title: 'Chat', guide: 'tips' }),
  Object.freeze({ id: 'stuck', title: 'Stuck?', guide: 'tips' }),
  Object.freeze({ id: 'hudsize', title: 'HUD size', guide: 'tips' }),
]);
export const HINT_IDS = Object.freeze(HINTS.map((h) => h.id));
export const NOVICE_TIPS = Object.freeze(['welcome', 'controls', 'pool', 'death', 'nopower', 'chat', 'stuck']);
export const NOVICE_LEVEL = 5;
// The older local record's count marks the first n of these as seen.
export const LEGACY_COUNTED = Object.freeze(['welcome', 'controls', 'pool', 'death']);
export const LEGACY_KEY = 'vq.hints';

// The words a touch screen shows for an action's key.
export const TOUCH_KEYS = Object.freeze({ use: 'USE', cast: 'CAST', scoreboard: 'TAB', jump: 'JUMP', crouch: 'DUCK' });

export const TipAction = Object.freeze({ Seen: 1, Off: 2, On: 3, Reset: 4 });
export const DEFAULT_TIP_RULES = Object.freeze({ enabled: true, gapSec: 60, quietSec: 8 });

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
