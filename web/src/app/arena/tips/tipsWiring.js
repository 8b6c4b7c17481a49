// The tips in the arena: the page's tips account bound to the signed-in
// client, one scheduler per arena ticked from the frame loop, and the hint
// card with its "Tip: …" line. A part of its own, `ArenaTips`, made by the
// controller with its ports:
//
//   client, team, character   the match's client, the own order, the character played
//   body()                    the own body {x, y, z}
//   shownAt(id)               where another body is drawn, or nothing
//   lastCastAt()              when the player last cast (casting's clock)
//   touchActive()             whether the touch controls are on, or nothing when unknown
//   ownShrineFallen()         the objectives' word on the own shrine
//   root                      the arena's root, which the card joins
//   logLine(text, cls, category)   the HUD's log
//
// It offers `tipTick` (the frame loop's) and `trigger` (a tip the arena's
// news asks for: a death, a level, a cast refused for want of points).
import { keyBindings, keyLabel } from '../../input/keyBindings.js';
import { hintText } from './hints.js';
import { TipScheduler } from './tipsEngine.js';
import { pageTipsAccount } from '../../display/tipsAccount.js';
import { tipCardTexts as T } from './hintsTable.js';
import { tipCard } from './tipCard.js';
import { takePorts } from '../../ui/ports.js';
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

export class ArenaTips {
  static PORTS = Object.freeze([
    'client', 'team', 'character', 'body', 'shownAt', 'lastCastAt', 'touchActive', 'ownShrineFallen', 'root', 'logLine',
  ]);

  #p;
  #scheduler;
  #statPoints;
  #nextAt = 0;
  #card;
  #hudSizeHintShown = false;

  constructor(ports, now = performance.now()) {
    this.#p = takePorts('The arena\'s tips', ports, ArenaTips.PORTS);
    this.#scheduler = new TipScheduler(tipsAccountFor(ports.client), now);
    this.#statPoints = Number(ports.character?.statPoints) || 0;
  }

  trigger(id, now) {
    this.#scheduler.trigger(id, now);
  }

  tipFacts() {
    const { client, team, character } = this.#p;
    const v = client.vitals ?? {};
    return {
      dead: Boolean(v.dead),
      inPool: Boolean(v.inPool) && !v.dead,
      matchOn: Boolean(client.match) && client.match.state !== 1 && !client.match.result,
      eventLive: (client.arenaEvents ?? []).some?.((e) => e.phase === 2) ?? false,
      monsters: Boolean(client.monsters?.size),
      statPointsAtEntry: this.#statPoints,
      level: client.progress?.level ?? character?.level ?? 1,
      shrinePower: ownShrineBias(client, team),
      wildHotbar: Boolean(client.wildHotbar),
      bigScreen: bigScreen({
        touch: document.body.classList.contains('touch-play'),
        scale: hudScale(),
        width: Number(globalThis.innerWidth) || 0,
        height: Number(globalThis.innerHeight) || 0,
        hintShown: this.#hudSizeHintShown || hudSizeHintShown(),
      }),
    };
  }

  tipBusy(now) {
    const typing = document.activeElement?.closest?.('input, textarea');
    const ui = Boolean(typing) || BUSY_SELECTORS.some(showing);
    const quietMs = (Number(this.#scheduler.account.rules.quietSec) || 0) * 1000;
    const fighting = now - (this.#p.lastCastAt() ?? -Infinity) < quietMs;
    const { client } = this.#p;
    const windup = windupNear({
      body: client.vitals?.dead ? undefined : this.#p.body(),
      marks: client.eventMarks,
      monsters: client.monsters,
      shownAt: (id) => this.#p.shownAt(id),
      clientNow: client.now(),
    });
    return { ui, fighting, windup };
  }

  tipContext() {
    const binds = keyBindings();
    const keys = {};
    for (const action of ['use', 'cast', 'scoreboard', 'jump', 'crouch', 'chat', 'forward', 'back', 'strafeLeft', 'strafeRight']) {
      keys[action] = keyLabel(binds?.[action]?.[0] ?? '') || action;
    }
    return {
      keys,
      touch: Boolean(this.#p.touchActive() ?? globalThis.matchMedia?.('(pointer: coarse)')?.matches),
      cls: this.#p.character?.class,
      statPoints: this.#statPoints,
      shrineFallen: Boolean(this.#p.ownShrineFallen()),
      wildEvery: this.#p.client.wildHotbar?.every,
    };
  }

  tipTick(now) {
    if (now < this.#nextAt) return;
    this.#nextAt = now + TICK_MS;
    this.#scheduler.observe(this.tipFacts(), now);
    const id = this.#scheduler.next(now, this.tipBusy(now));
    if (id) this.showTip(id);
  }

  showTip(id) {
    const text = hintText(id, this.tipContext());
    if (!text) return;
    this.#card?.closeTip();
    const card = tipCard(id, text, () => {
      if (this.#card === card) this.#card = undefined;
    }, this.#scheduler.account);
    this.#card = card;
    this.#p.root.appendChild(card);
    this.#p.logLine(T.logLine(text), 'tip-line', 'system');
    if (id === 'hudsize') {
      this.#hudSizeHintShown = true;
      markHudSizeHintShown();
    }
  }

  dispose() {
    this.#card?.closeTip();
  }
}
