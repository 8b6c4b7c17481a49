// The order and timing of feat and level-up cards, apart from drawing them:
// at most `stack` show at once, the rest wait their turn, and feats earned
// by a level-up join its card. Times are passed in, so the queue runs on
// any clock.

import { registerFeat } from '../../../engine/src/feats/featRegistry.js';
import { defaultFeatTiming } from '../../../engine/src/feats/featsTable.js';
import {
  defaultPopupLength, featToastTitle, featWithLevelFlag, levelToastIcon, levelToastTier, levelToastTitle,
  popupLengths, shortestToastMs,
} from '../display/featToastsTable.js';

const positive = (value, fallback) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : fallback);

// {featMs, levelMs, stack} from the server's timing {toastSec, levelUpSec,
// maxStacked} (each falling back to 4 s, 7 s and 3 cards) and the popup
// length setting's id (an unknown one counts as "default").
export function toastTiming(base, setting) {
  const factor = (popupLengths.find((p) => p.id === setting) ?? popupLengths.find((p) => p.id === defaultPopupLength)).factor;
  const toastSec = positive(base?.toastSec, defaultFeatTiming.toastSec);
  const levelUpSec = positive(base?.levelUpSec, defaultFeatTiming.levelUpSec);
  const maxStacked = positive(base?.maxStacked, defaultFeatTiming.maxStacked);
  return {
    featMs: Math.max(shortestToastMs, Math.round(toastSec * factor * 1000)),
    levelMs: Math.max(shortestToastMs, Math.round(levelUpSec * factor * 1000)),
    stack: Math.max(1, Math.round(maxStacked)),
  };
}

const QUOTED = /"([^"]*)"/g;

export class ToastQueue {
  #timing;
  #waiting = [];
  #shown = [];
  #next = 1;

  // `timing`: () → {featMs, levelMs, stack}, read afresh at every tick.
  constructor(timing) {
    this.#timing = timing;
  }

  // A feat earned: {flags, tier, icon, name, goal, description}.
  feat(feat, now) {
    const name = String(feat?.name ?? '');
    const level = [...this.#shown.filter((t) => t.until > now), ...this.#waiting].filter((t) => t.kind === 'level').pop();
    if (level && (feat?.flags & featWithLevelFlag)) {
      const names = [...level.detail.matchAll(QUOTED)].map((m) => `"${m[1]}"`);
      names.push(`"${name}"`);
      level.detail = `${names.length === 1 ? 'Feat earned' : 'Feats earned'}: ${names.join(', ')}`;
      return this.tick(now);
    }
    registerFeat(name, feat?.icon, feat?.tier);
    return this.#add({
      kind: 'feat',
      title: featToastTitle,
      name,
      detail: String(feat?.goal || feat?.description || ''),
      icon: String(feat?.icon ?? ''),
      tier: feat?.tier,
    }, now);
  }

  // A new level n.
  level(n, now) {
    return this.#add({ kind: 'level', title: levelToastTitle, name: `Level ${n}`, detail: '', icon: levelToastIcon, tier: levelToastTier }, now);
  }

  #add(toast, now) {
    this.#waiting.push({ key: this.#next++, ...toast });
    return this.tick(now);
  }

  // Drops the cards whose time is over and shows waiting ones while there is
  // room; gives the cards to show, oldest first.
  tick(now) {
    this.#shown = this.#shown.filter((t) => t.until > now);
    const { featMs, levelMs, stack } = this.#timing();
    while (this.#shown.length < stack && this.#waiting.length) {
      const toast = this.#waiting.shift();
      toast.shown = now;
      toast.until = now + (toast.kind === 'level' ? levelMs : featMs);
      this.#shown.push(toast);
    }
    return this.#shown.map((t) => ({ ...t }));
  }

  // The cards held: shown and waiting.
  get size() {
    return this.#shown.length + this.#waiting.length;
  }
}
