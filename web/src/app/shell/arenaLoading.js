// The arena-loading progress (`ArenaLoadingModel`) and its plain panel
// (`ArenaLoadingPanel`). The model runs through four stages, each owning a
// share of the bar, and never moves backwards; the panel draws it, offers
// "Retry" and "Back to the tavern" when loading stalls, says a failure the
// entry cannot get past alone with "Try again" and "Back to the tavern", and
// tells the page every change through the "vq-loading" event, which the
// painted loading stage follows.

import { dom } from '../ui/dom.js';
import { LOADING_STAGES, LOADING_TIMES, loadingTexts } from './arenaEntryTable.js';

const stageIndex = (id) => LOADING_STAGES.findIndex((s) => s.id === id);
const clamp01 = (v) => (v > 0 ? Math.min(1, v) : 0);

const sameArt = (a, b) => a === b
  || (Boolean(a) && Boolean(b) && a.progress === b.progress && a.done === b.done && a.failed === b.failed);

export class ArenaLoadingModel {
  stage = undefined;
  fraction = 0;
  progress = 0;
  finished = false;
  stalled = false;
  artSummary = undefined;
  #now;
  #retryUntil = -Infinity;

  constructor({ now = () => performance.now() } = {}) {
    this.#now = now;
    this.changedAt = now();
  }

  // A stage and how far into it; an earlier stage, or the same stage without
  // going further, changes nothing. Gives whether it changed.
  set(stage, fraction) {
    const at = stageIndex(stage);
    if (this.finished || at < 0) return false;
    const current = this.stage === undefined ? -1 : stageIndex(this.stage);
    const f = clamp01(Number(fraction));
    if (at < current || (at === current && !(f > this.fraction))) return false;
    this.stage = stage;
    this.fraction = f;
    const { from, to } = LOADING_STAGES[at];
    this.progress = Math.max(this.progress, from + (to - from) * f);
    this.changedAt = this.#now();
    return true;
  }

  files(stage, done, total) {
    return this.set(stage, total > 0 ? done / total : 0);
  }

  art(summary) {
    if (sameArt(summary, this.artSummary)) return false;
    this.artSummary = summary ? { ...summary } : undefined;
    return true;
  }

  // Whether the stall flag changed. Stalled: not finished, cancellable, and
  // nothing moved for longer than `stallMs` (the idle time capped by
  // `idleCapMs`, the time since art last arrived).
  checkStall(stallMs, cancellable, idleCapMs) {
    let idle = this.#now() - this.changedAt;
    if (Number.isFinite(idleCapMs)) idle = Math.min(idle, idleCapMs);
    const stalled = !this.finished && Boolean(cancellable) && idle > stallMs;
    if (stalled === this.stalled) return false;
    this.stalled = stalled;
    return true;
  }

  retrying(ms = LOADING_TIMES.retryShowMs) {
    this.#retryUntil = this.#now() + ms;
    this.changedAt = this.#now();
  }

  get isRetrying() {
    return this.#now() < this.#retryUntil;
  }

  get label() {
    const stage = LOADING_STAGES[stageIndex(this.stage)];
    return (stage?.label ?? LOADING_STAGES[0].label) + (this.isRetrying ? loadingTexts.retrying : '');
  }

  finish() {
    this.finished = true;
    this.progress = 1;
  }

  snapshot() {
    const s = {
      stage: this.stage,
      label: this.label,
      progress: this.progress,
      art: this.artSummary ? { ...this.artSummary } : undefined,
      finished: this.finished,
      stalled: this.stalled,
    };
    if (this.isRetrying) s.retrying = true;
    return s;
  }
}

function artLine(art) {
  if (!art) return undefined;
  if (art.done) return loadingTexts.artReady;
  if (art.failed) return loadingTexts.artFailed;
  const pct = Number.isFinite(art.progress) ? ` ${Math.round(art.progress * 100)}%` : '';
  return loadingTexts.artLoading + pct;
}

// The plain loading panel over the page. `artIdleMs` gives how long art has
// not arrived (it caps the stall time); cancel and retry work only before
// joining.
export class ArenaLoadingPanel {
  #o;
  #timer;
  #closed = false;
  #joining = false;
  #shownRetry = false;
  #parts;
  // The failure shown: its text and what "Try again" resolves.
  #failure;

  constructor({ title, onCancel, onRetry, artIdleMs, stallMs = LOADING_TIMES.stallMs, now } = {}) {
    this.#o = { title: String(title ?? ''), onCancel, onRetry, artIdleMs, stallMs };
    this.model = new ArenaLoadingModel(now ? { now } : {});
    const line = dom('p.al-line');
    const fill = dom('div.al-fill');
    const bar = dom('div.al-bar', {
      role: 'progressbar', 'aria-label': loadingTexts.barLabel, 'aria-valuemin': '0', 'aria-valuemax': '100',
    }, fill);
    const art = dom('p.al-art', { hidden: true });
    const slow = dom('div.al-slow', { hidden: true },
      dom('span.al-slow-text', null, loadingTexts.slow),
      onRetry ? dom('button.al-retry', { type: 'button', onclick: () => this.retry() }, loadingTexts.retry) : null,
      onCancel ? dom('button.al-back', { type: 'button', onclick: () => this.cancel() }, loadingTexts.back) : null);
    const failedText = dom('p.al-failed-text');
    const failed = dom('div.al-failed', { role: 'alert', hidden: true },
      failedText,
      dom('button.al-try-again', { type: 'button', onclick: () => this.#tryAgain() }, loadingTexts.tryAgain),
      dom('button.al-failed-back', { type: 'button', onclick: () => this.cancel() }, loadingTexts.back));
    const panel = dom('div.al-panel', { role: 'status', 'aria-live': 'polite' },
      dom('h2.al-title', null, this.#o.title), line, bar, art, slow, failed);
    this.el = dom('div.arena-loading', null, panel);
    this.#parts = { line, fill, bar, art, slow, failed, failedText };
    document.body.appendChild(this.el);
    this.#render();
    this.#timer = setInterval(() => this.#checkStall(), LOADING_TIMES.stallCheckMs);
  }

  get isClosed() {
    return this.#closed;
  }

  get title() {
    return this.#o.title;
  }

  set joining(on) {
    this.#joining = Boolean(on);
  }

  get joining() {
    return this.#joining;
  }

  snapshot() {
    return this.#failure ? { ...this.model.snapshot(), error: this.#failure.text } : this.model.snapshot();
  }

  // Shows `text` as a failure until "Try again" (resolves) or "Back to the
  // tavern" (the panel's cancel) is pressed.
  failed(text) {
    if (this.#closed) return new Promise(() => {});
    this.#failure?.resolve();
    return new Promise((resolve) => {
      this.#failure = { text: String(text), resolve };
      this.#render();
    });
  }

  #tryAgain() {
    const failure = this.#failure;
    if (!failure || this.#closed) return;
    this.#failure = undefined;
    this.model.retrying();
    this.#render();
    failure.resolve();
  }

  stage(stage, fraction) {
    if (!this.#closed && this.model.set(stage, fraction)) this.#render();
  }

  files(stage, done, total) {
    if (!this.#closed && this.model.files(stage, done, total)) this.#render();
  }

  art(summary) {
    if (!this.#closed && this.model.art(summary)) this.#render();
  }

  retrying(ms) {
    if (this.#closed) return;
    this.model.retrying(ms);
    this.#render();
  }

  // The retry action, only when the panel has one (the painted stage offers
  // "Retry" only then).
  get retry() {
    if (!this.#o.onRetry) return undefined;
    return () => {
      if (this.#failure) this.#tryAgain();
      else if (!this.#closed && !this.#joining) this.#o.onRetry();
    };
  }

  cancel() {
    if (this.#closed || this.#joining) return;
    this.#o.onCancel?.();
  }

  #cancellable() {
    return !this.#joining && Boolean(this.#o.onCancel || this.#o.onRetry);
  }

  #checkStall() {
    const idle = typeof this.#o.artIdleMs === 'function' ? this.#o.artIdleMs() : undefined;
    const stallChanged = this.model.checkStall(this.#o.stallMs, this.#cancellable(), idle);
    const retryChanged = this.model.isRetrying !== this.#shownRetry;
    if (stallChanged || retryChanged) this.#render();
  }

  #render(extra) {
    const m = this.model;
    const pct = Math.round(m.progress * 100);
    const label = m.label;
    this.#shownRetry = m.isRetrying;
    const { line, fill, bar, art, slow, failed, failedText } = this.#parts;
    line.textContent = `${m.finished ? loadingTexts.ready : label} ${pct}%`;
    fill.style.width = `${pct}%`;
    bar.setAttribute('aria-valuenow', String(pct));
    bar.setAttribute('aria-valuetext', `${label} ${pct}%`);
    slow.hidden = !m.stalled || Boolean(this.#failure);
    failed.hidden = !this.#failure;
    failedText.textContent = this.#failure?.text ?? '';
    const artText = artLine(m.artSummary);
    art.hidden = artText === undefined;
    art.textContent = artText ?? '';
    dispatchEvent(new CustomEvent('vq-loading', { detail: { ...this.snapshot(), ...extra } }));
  }

  // Closes the panel once: finished, it shows 100% and fades out; otherwise
  // it goes at once.
  close(finished = true) {
    if (this.#closed) return;
    this.#closed = true;
    clearInterval(this.#timer);
    if (finished) this.model.finish();
    this.#render({ closed: true });
    this.el.classList.add('al-out');
    if (finished) setTimeout(() => this.el.remove(), LOADING_TIMES.outMs);
    else this.el.remove();
  }
}
