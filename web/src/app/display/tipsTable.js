// The hint cards that teach a new player, in their order, and the tip
// protocol's numbers: what the page's tips account keeps a record of.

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
// The older local record's count marks the first n of these as seen.
export const LEGACY_COUNTED = Object.freeze(['welcome', 'controls', 'pool', 'death']);
export const LEGACY_KEY = 'vq.hints';

export const TipAction = Object.freeze({ Seen: 1, Off: 2, On: 3, Reset: 4 });
export const DEFAULT_TIP_RULES = Object.freeze({ enabled: true, gapSec: 60, quietSec: 8 });
