// The first-time guide: five short steps for a new player that open by
// themselves the first time the player reaches the Sanctum, follow the
// player from screen to screen, fold to a small tab, and remember (with the
// account's tips marks on the server, so on every browser) which steps were
// passed and whether the guide was skipped or finished.
import { dom } from '../ui/dom.js';
import { standBeside } from '../ui/stage.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { pageTipsAccount } from '../display/tipsAccount.js';
import { richText } from './richText.js';
import {
  CLASS_LINES, TOUR_CLASS_LINES, TOUR_MARKS as M, TOUR_MAX_LEVEL, TOUR_STEPS, TOUR_STEP_IDS, TOUR_TEST_KEY, classLineText, tourTexts as T,
} from './onboardingTexts.js';

// Places where the card stays out of sight while the guide is open.
const HIDDEN_AT = new Set(['arena', 'login']);
// Where a place moves an open guide.
const STEP_OF_PLACE = Object.freeze({ create: 'character', spellbook: 'spells', tavern: 'tavern' });
// Events that never reach the game through the card.
const CARD_BLOCKED = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'dblclick', 'wheel', 'contextmenu', 'keydown', 'keyup'];

const value = (v, ...args) => (typeof v === 'function' ? v(...args) : v);

// A browser driven by automation gets no automatic guide unless the page
// asked for it.
export function automatedBrowser(nav = globalThis.navigator, storage = globalThis.localStorage) {
  if (!nav?.webdriver) return false;
  try {
    return storage?.getItem(TOUR_TEST_KEY) !== '1';
  } catch {
    return true;
  }
}

// The highest level among the characters (a list or a slot map; empty slots
// allowed); none counts as 0.
export function bestLevel(characters) {
  const list = characters instanceof Map ? [...characters.values()] : Array.isArray(characters) ? characters : [];
  return list.reduce((best, c) => Math.max(best, Number(c?.realLevel) || 0, Number(c?.level) || 0), 0);
}

// The steps as shown for a view {painted, touch, key, druid, bard}: every
// line resolved to its text, in order.
export function tourSteps(view) {
  const v = { painted: false, touch: false, druid: false, bard: false, ...view };
  v.key = typeof view?.key === 'function' ? view.key : (action) => action;
  const line = (entry) => {
    if (entry === CLASS_LINES) {
      return TOUR_CLASS_LINES.filter((c) => !c.trial || v[c.trial])
        .map((c) => classLineText(classById(c.cls)?.name ?? '', Boolean(c.trial), c.text));
    }
    if (typeof entry === 'function') return entry(v);
    if (entry && typeof entry === 'object') return v.painted ? entry.p : entry.o;
    return entry;
  };
  const lines = (list) => list.flatMap(line).filter((t) => typeof t === 'string' && t);
  return TOUR_STEPS.map((s) => ({
    id: s.id,
    title: s.title,
    lines: lines(s.lines),
    more: lines(s.more),
    actions: s.actions.map((a) => ({ id: a.id, label: line(a.label) })),
  }));
}

// store: the account's tips (`known`, `off`, `isMarked`, `mark`, `onChange`).
// options: automated (whether the browser is driven by automation), root
// (where the card goes; the page's body by default).
export class OnboardingTour {
  constructor(store, options = {}) {
    this.store = store;
    this.automated = options.automated ?? (() => automatedBrowser());
    this.root = options.root;
    this.host = {};
    this.step = 0;
    this.more = false;
    this.folded = false;
    this.place = 'login';
    this.active = false;
    this.tried = false;
    this.waiting = undefined;
    this.card = undefined;
    this.unwatch = undefined;
    this.attempt = 0;
  }

  // host: look ("painted" or another style), key (action → its key's
  // label), druid, bard, touch, characters (→ the player's characters, or a
  // promise of them) and action (id → opens its page). Each may be a value
  // or a function read when needed.
  attach(host) {
    this.host = { ...host };
    this.render();
  }

  view() {
    const h = this.host;
    return {
      painted: value(h.look) === 'painted',
      key: (action) => String(value(h.key, action) ?? action),
      druid: Boolean(value(h.druid)),
      bard: Boolean(value(h.bard)),
      touch: Boolean(value(h.touch)),
    };
  }

  steps() {
    return tourSteps(this.view());
  }

  marked(id) {
    return Boolean(this.store?.isMarked?.(id));
  }

  mark(...ids) {
    const fresh = ids.filter((id) => !this.marked(id));
    if (fresh.length) this.store?.mark?.(fresh);
  }

  firstUnpassed() {
    const i = TOUR_STEP_IDS.findIndex((id) => !this.marked(M.passed(id)));
    return i < 0 ? 0 : i;
  }

  at(place) {
    const moved = place !== this.place;
    this.place = place;
    if (moved) this.folded = false;
    if (place === 'login') {
      this.close();
      this.tried = false;
      this.stopWaiting();
      return;
    }
    const step = STEP_OF_PLACE[place];
    if (this.active && step) this.goTo(TOUR_STEP_IDS.indexOf(step));
    if (place === 'study') this.tryAutomatic();
    this.render();
  }

  // The automatic opening, once a visit: waits while the account's tips are
  // not known yet, then opens only for a player who has not skipped or
  // finished it and whose best character is still low.
  tryAutomatic() {
    if (this.active || this.tried || this.place !== 'study') return;
    if (!this.store?.known) {
      if (!this.waiting && this.store?.onChange) {
        this.waiting = this.store.onChange(() => {
          if (!this.store.known) return;
          this.stopWaiting();
          this.tryAutomatic();
        });
      }
      return;
    }
    this.stopWaiting();
    this.tried = true;
    const attempt = ++this.attempt;
    Promise.resolve()
      .then(() => value(this.host.characters))
      .catch(() => [])
      .then((characters) => {
        if (attempt !== this.attempt || !this.wanted(bestLevel(characters))) return;
        this.open(this.firstUnpassed());
      });
  }

  wanted(level) {
    return this.place === 'study' && !this.active && !this.store?.off && !this.automated()
      && !this.marked(M.skip) && !this.marked(M.done) && level <= TOUR_MAX_LEVEL;
  }

  stopWaiting() {
    const stop = this.waiting;
    this.waiting = undefined;
    if (typeof stop === 'function') stop();
  }

  open(index) {
    const i = Number.isInteger(index) && index >= 0 && index < TOUR_STEP_IDS.length ? index : 0;
    this.mark(M.shown);
    this.active = true;
    this.step = i;
    this.folded = false;
    this.more = false;
    this.watchPresses();
    this.render();
  }

  close() {
    if (!this.active && !this.card) return;
    this.active = false;
    this.more = false;
    this.folded = false;
    this.unwatch?.();
    this.unwatch = undefined;
    this.card?.remove();
    this.card = undefined;
    standBeside(null);
  }

  fold(folded = true) {
    if (!this.active) return;
    this.folded = Boolean(folded);
    this.render();
  }

  goTo(i) {
    if (i < 0 || i >= TOUR_STEP_IDS.length || i === this.step) return;
    this.step = i;
    this.more = false;
    this.render();
  }

  next() {
    if (!this.active) return;
    const id = TOUR_STEP_IDS[this.step];
    if (this.step >= TOUR_STEP_IDS.length - 1) {
      this.mark(M.passed(id), M.done);
      this.close();
      return;
    }
    this.mark(M.passed(id));
    this.goTo(this.step + 1);
  }

  back() {
    if (this.active) this.goTo(this.step - 1);
  }

  skip() {
    if (!this.marked(M.done)) this.mark(M.skip);
    this.close();
  }

  toggleMore() {
    this.more = !this.more;
    this.render();
  }

  isOpen() {
    return this.active;
  }

  state() {
    return {
      open: this.active,
      visible: this.active && !HIDDEN_AT.has(this.place),
      step: TOUR_STEP_IDS[this.step],
      more: this.more,
      folded: this.folded,
      place: this.place,
    };
  }

  // A press anywhere outside the card folds it.
  watchPresses() {
    if (this.unwatch || !globalThis.document) return;
    const onPress = (e) => {
      if (!this.active || this.folded || !this.card || this.card.contains(e.target)) return;
      this.fold(true);
    };
    document.addEventListener('pointerdown', onPress, true);
    this.unwatch = () => document.removeEventListener('pointerdown', onPress, true);
  }

  // --- The card ----------------------------------------------------------

  render() {
    if (!this.active || !globalThis.document) return;
    const card = this.build();
    const old = this.card;
    if (old?.parentNode) {
      old.parentNode.insertBefore(card, old);
      old.remove();
    } else {
      (this.root ?? document.body).appendChild(card);
    }
    this.card = card;
    // The painted screens leave the card its own column, folded or not: a
    // press that folds it never moves the screen under the pointer.
    standBeside(this.view().painted ? card : null);
  }

  build() {
    const steps = this.steps();
    const s = steps[this.step];
    const n = this.step + 1;
    const count = steps.length;
    const { painted } = this.view();
    const classes = ['onboard', ...(painted ? ['painted', 'mw-frame', 'top'] : ['panel'])];
    if (!painted && this.place === 'spellbook') classes.push('left');
    if (this.folded) classes.push('folded');
    const card = dom('section', {
      class: classes.join(' '), role: 'region', 'aria-label': T.region, 'aria-live': 'polite', 'data-step': s.id,
    });
    card.hidden = HIDDEN_AT.has(this.place);
    for (const type of CARD_BLOCKED) card.addEventListener(type, (e) => e.stopPropagation());
    const button = (selector, text, run, attrs = {}) => dom(selector, { type: 'button', ...attrs, onclick: () => run() }, text);
    if (this.folded) {
      card.append(button('button.link.onboard-tab', T.folded(n, count, s.title), () => this.fold(false), { title: T.foldedTitle }));
      return card;
    }
    const dots = dom('span.onboard-dots', { 'aria-hidden': 'true' }, ...steps.map((_, i) => dom('span', {
      class: `onboard-dot${i === this.step ? ' on' : i < this.step ? ' done' : ''}`,
    })));
    card.append(
      dom('div.onboard-head', null,
        dom('span.onboard-count', null, T.heading(n, count)),
        dom('span.spacer'),
        button('button.link.onboard-fold', T.fold, () => this.fold(true), { title: T.foldTitle, 'aria-label': T.foldLabel }),
        button('button.link.onboard-x', T.close, () => this.skip(), { title: T.closeTitle, 'aria-label': T.closeLabel })),
      dom('h3.onboard-title', null, s.title),
      ...s.lines.map((t) => dom('p.onboard-line', null, ...richText(t))),
      ...(this.more ? s.more.map((t) => dom('p.onboard-line.onboard-more', null, ...richText(t))) : []),
      s.more.length ? button('button.link.onboard-more-btn', this.more ? T.less : T.more, () => this.toggleMore()) : null,
      s.actions.length
        ? dom('div.onboard-actions', null, ...s.actions.map((a) => button('button.onboard-action', a.label, () => this.host.action?.(a.id), { 'data-action': a.id })))
        : null,
      dom('div.onboard-foot', null,
        button('button.link.onboard-skip', T.skip, () => this.skip()),
        dots,
        this.step > 0 ? button('button.onboard-back', T.back, () => this.back()) : null,
        button('button.primary.onboard-next', n === count ? T.done : T.next, () => this.next())));
    return card;
  }
}

// The page's one guide, kept with the page's tips account.
let pageTour;
export function pageOnboardingTour() {
  pageTour ??= new OnboardingTour(pageTipsAccount());
  return pageTour;
}

// The "Guide" buttons: open the guide at its first step.
export function firstTimeGuideButton(selector = 'button.link', tour = pageOnboardingTour()) {
  const el = dom(selector, { type: 'button', class: 'onboard-btn', title: T.buttonTitle }, T.button);
  el.addEventListener('click', (e) => {
    e.stopPropagation();
    tour.open(0);
  });
  return el;
}
