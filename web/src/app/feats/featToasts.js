// The stack of feat and level-up cards: a polite status region in which
// cards slide in, stay their time and fade out (the stylesheet keys both on
// each card's life and age).

import { dom } from '../ui/dom.js';
import { clampTier } from '../../../engine/src/feats/featIcon.js';
import { popupLength } from '../display/popupLength.js';
import { ToastQueue, toastTiming } from './toastQueue.js';
import { featBadgePx, levelBadgePx, toastRenderMs } from '../display/featToastsTable.js';

const pageClock = () => globalThis.performance.now();

// The timing provider of a page with a game client: the server's
// `featTiming` (its defaults without a client) under the popup-length
// setting, read afresh each time.
export function settingTiming(client = undefined) {
  return () => toastTiming(client?.featTiming, popupLength());
}

export class FeatToasts {
  #painter;
  #clock;
  #queue;
  #drawn = '';
  #cards = [];
  #timer = null;
  #unready = null;

  // painter: an icon cache ({icon, onReady}) or none; clock: milliseconds;
  // timing: () → {featMs, levelMs, stack}, by default the server's
  // defaults under the popup-length setting.
  constructor(painter = undefined, clock = pageClock, timing = settingTiming()) {
    this.#painter = painter;
    this.#clock = clock;
    this.#queue = new ToastQueue(timing);
    this.root = dom('div.feat-toasts', { role: 'status', 'aria-live': 'polite' });
    this.#unready = painter?.onReady?.(() => this.#render(true)) ?? null;
  }

  // A feat earned ({flags, tier, icon, name, goal, description}).
  feat(feat) {
    this.#queue.feat(feat, this.#clock());
    this.#render();
  }

  // A new level.
  level(n) {
    this.#queue.level(n, this.#clock());
    this.#render();
  }

  dispose() {
    this.#stopTimer();
    this.#unready?.();
    this.#unready = null;
    this.root.remove();
  }

  #render(rebuild = false) {
    const now = this.#clock();
    const shown = this.#queue.tick(now);
    const drawn = shown.map((t) => `${t.key}\u0000${t.detail}`).join('\u0001');
    if (rebuild || drawn !== this.#drawn) {
      this.#drawn = drawn;
      for (const card of this.#cards) card.remove();
      this.#cards = shown.map((t) => this.#card(t, now));
      this.root.append(...this.#cards);
    }
    if (shown.length && !this.#timer) this.#timer = setInterval(() => this.#render(), toastRenderMs);
    else if (!shown.length) this.#stopTimer();
  }

  #stopTimer() {
    if (this.#timer) clearInterval(this.#timer);
    this.#timer = null;
  }

  #badge(toast) {
    const px = toast.kind === 'level' ? levelBadgePx : featBadgePx;
    const canvas = dom('canvas.feat-toast-badge', { width: px * 2, height: px * 2, 'aria-hidden': 'true' });
    canvas.style.width = `${px}px`;
    canvas.style.height = `${px}px`;
    if (this.#painter && toast.icon) {
      canvas.getContext('2d').drawImage(this.#painter.icon(toast.icon, toast.tier, px * 2), 0, 0);
    }
    return canvas;
  }

  #card(toast, now) {
    const card = dom(
      'div.feat-toast',
      { 'data-kind': toast.kind, 'data-tier': String(clampTier(toast.tier)) },
      this.#badge(toast),
      dom(
        'div.feat-toast-text',
        null,
        dom('div.feat-toast-title', null, toast.title),
        dom('div.feat-toast-name', null, toast.name),
        toast.detail ? dom('div.feat-toast-detail', null, toast.detail) : null,
      ),
    );
    card.style.setProperty('--life', `${toast.until - toast.shown}ms`);
    card.style.setProperty('--age', `${Math.max(0, now - toast.shown)}ms`);
    return card;
  }
}
