// The tips in the arena: the page's tips account bound to the signed-in
// client, one scheduler per arena fed from each HUD refresh, and the hint
// card with its "Tip: …" line. Mixed into the controller.
import { keyBindings, keyLabel } from '../../input/keyBindings.js';
import { hintText } from './hints.js';
import { TipScheduler } from './tipsEngine.js';
import { pageTipsAccount } from '../../display/tipsAccount.js';
import { tipCardTexts as T } from './hintsTable.js';
import { tipCard } from './tipCard.js';
import { bigScreen, ownShrineBias, windupNear } from './tipFacts.js';
import { hudScale, hudSizeHintShown, markHudSizeHintShown } from '../../display/hudScale.js';

const TICK_MS = 500;
// Screens and overlays over the arena while which no card shows.
const BUSY_SELECTORS = Object.freeze(['.whats-new-overlay', '.config-panel', '.feat-toast', '.quest-toast', '.tip-card', '.countdown', '.admin-panel', '.scoreboard', '.results-overlay', '.character-sheet', '.overlay']);
const showing = (selector) => {
  const el = document.querySelector(selector);
  return Boolean(el) && !el.hidden && !el.closest?.('[hidden]');
};

// The page's tips account, bound to this client (and only this one).
export function tipsAccountFor(client) {
  const pageAccount = pageTipsAccount();
  if (client && pageAccount.client !== client) pageAccount.bind(client);
  return pageAccount;
}

export function initTips(c, now = performance.now()) {
  const account = tipsAccountFor(c.o.client);
  c.tips = new TipScheduler(account, now);
  c.tipStatPoints = Number(c.o.character?.statPoints) || 0;
  c.tipNextAt = 0;
  c.tipCardEl = undefined;
  c.cleanups?.push(() => {
    c.tipCardEl?.closeTip?.();
  });
}

export const tipsMethods = {
  tipFacts() {
    const { client } = this.o;
    const v = client.vitals ?? {};
    return {
      dead: Boolean(v.dead),
      inPool: Boolean(v.inPool) && !v.dead,
      matchOn: Boolean(client.match) && client.match.state !== 1 && !client.match.result,
      eventLive: (client.arenaEvents ?? []).some?.((e) => e.phase === 2) ?? false,
      monsters: Boolean(client.monsters?.size),
      statPointsAtEntry: this.tipStatPoints,
      level: client.progress?.level ?? this.o.character?.level ?? 1,
      shrinePower: ownShrineBias(client, this.o.team),
      wildHotbar: Boolean(client.wildHotbar),
      bigScreen: bigScreen({
        touch: document.body.classList.contains('touch-play'),
        scale: hudScale(),
        width: Number(globalThis.innerWidth) || 0,
        height: Number(globalThis.innerHeight) || 0,
        hintShown: Boolean(this.hudSizeHintShown) || hudSizeHintShown(),
      }),
    };
  },

  tipBusy(now) {
    const typing = document.activeElement?.closest?.('input, textarea');
    const ui = Boolean(typing) || BUSY_SELECTORS.some(showing);
    const quietMs = (Number(this.tips?.account.rules.quietSec) || 0) * 1000;
    const fighting = now - (this.lastCastAt ?? -Infinity) < quietMs;
    const { client } = this.o;
    const windup = windupNear({
      body: client.vitals?.dead ? undefined : this.body,
      marks: client.eventMarks,
      monsters: client.monsters,
      shownAt: (id) => this.shown?.get?.(id),
      clientNow: client.now?.() ?? Date.now(),
    });
    return { ui, fighting, windup };
  },

  tipContext() {
    const binds = keyBindings();
    const keys = {};
    for (const action of ['use', 'cast', 'scoreboard', 'jump', 'crouch', 'chat', 'forward', 'back', 'strafeLeft', 'strafeRight']) {
      keys[action] = keyLabel(binds?.[action]?.[0] ?? '') || action;
    }
    return {
      keys,
      touch: Boolean(this.touch?.active ?? globalThis.matchMedia?.('(pointer: coarse)')?.matches),
      cls: this.o.character?.class,
      statPoints: this.tipStatPoints,
      shrineFallen: this.ownShrineFallen ? Boolean(this.ownShrineFallen()) : ownShrineBias(this.o.client, this.o.team) === 0,
      wildEvery: this.o.client.wildHotbar?.every,
    };
  },

  tipTick(now) {
    if (!this.tips || now < this.tipNextAt) return;
    this.tipNextAt = now + TICK_MS;
    this.tips.observe(this.tipFacts(), now);
    const id = this.tips.next(now, this.tipBusy(now));
    if (id) this.showTip(id);
  },

  showTip(id) {
    const text = hintText(id, this.tipContext());
    if (!text) return;
    this.tipCardEl?.closeTip?.();
    const card = tipCard(id, text, () => {
      if (this.tipCardEl === card) this.tipCardEl = undefined;
    }, this.tips?.account);
    this.tipCardEl = card;
    this.root?.appendChild(card);
    this.logLine?.(T.logLine(text), 'tip-line', 'system');
    if (id === 'hudsize') {
      this.hudSizeHintShown = true;
      markHudSizeHintShown();
    }
  },
};
