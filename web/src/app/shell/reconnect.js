// The reconnect machine: after a lost socket it tries again with growing
// pauses, shows its overlay only when the outage lasts, and reports every
// outcome. Also the page-timer watch and the reconnect report. Pure apart
// from the timers, random numbers and clock it is given.

export const SHELL_RECONNECT = Object.freeze({
  backoffMs: [0, 1000, 2000, 4000, 8000, 15000],
  maxAttempts: 12,
  jitter: 0.25,
  jitterMs: 50,
  quietMs: 2500,
});

export const NO_ANSWER = 'The server did not answer.';

const pageTimers = {
  set: (fn, ms) => setTimeout(fn, ms),
  clear: (id) => clearTimeout(id),
};

export class ReconnectMachine {
  state = 'idle';
  attempts = 0;
  lostAt = 0;
  view = undefined;
  #timer;
  #quietTimer;
  #dueAt = 0;
  #o;

  constructor(options = {}) {
    this.#o = {
      backoffMs: [1000, 2000, 4000, 8000, 15000],
      maxAttempts: 12,
      jitter: 0.25,
      jitterMs: 0,
      quietMs: 0,
      timers: pageTimers,
      random: Math.random,
      now: () => Date.now(),
      ui: undefined,
      attempt: async () => {},
      onResumed: () => {},
      onGiveUp: () => {},
      ...options,
    };
  }

  lost() {
    if (this.state === 'waiting' || this.state === 'trying') return;
    const o = this.#o;
    this.attempts = 0;
    this.lostAt = o.now();
    if (o.quietMs > 0 && o.ui) {
      o.timers.clear(this.#quietTimer);
      this.#quietTimer = o.timers.set(() => {
        this.#quietTimer = undefined;
        if (this.state !== 'idle' && this.view) o.ui.show(this.#fresh(this.view));
      }, o.quietMs);
    }
    this.#schedule();
  }

  now() {
    if (this.state === 'trying') return;
    this.#o.timers.clear(this.#timer);
    this.#timer = undefined;
    if (this.state === 'gaveup' || this.state === 'idle') this.attempts = 0;
    this.#run();
  }

  cancel() {
    this.#o.timers.clear(this.#timer);
    this.#timer = undefined;
    this.state = 'idle';
    this.#endQuiet();
    this.#o.ui?.hide();
  }

  // The pause before the next attempt, in whole milliseconds.
  pauseMs() {
    const o = this.#o;
    const steps = o.backoffMs;
    const step = steps.length === 0 ? 1000 : steps[Math.min(this.attempts, steps.length - 1)];
    let ms = step * (1 + o.jitter * o.random());
    if (o.jitterMs > 0) ms += o.jitterMs * o.random();
    return Math.round(ms);
  }

  #schedule() {
    const o = this.#o;
    if (this.attempts >= o.maxAttempts) {
      this.#giveUp(NO_ANSWER);
      return;
    }
    const ms = this.pauseMs();
    this.#dueAt = o.now() + ms;
    this.state = 'waiting';
    this.#show({ state: 'waiting', attempt: this.attempts + 1, inMs: ms });
    this.#timer = o.timers.set(() => {
      this.#timer = undefined;
      this.#run();
    }, ms);
  }

  async #run() {
    const o = this.#o;
    this.state = 'trying';
    this.attempts += 1;
    const mine = this.attempts;
    this.#show({ state: 'trying', attempt: this.attempts, inMs: 0 });
    let failure;
    try {
      await o.attempt(this.attempts);
    } catch (error) {
      failure = error ?? new Error('failed');
    }
    if (this.state !== 'trying' || this.attempts !== mine) return;
    if (failure) {
      if (failure.fatal) this.#giveUp(failure.message);
      else this.#schedule();
      return;
    }
    this.state = 'idle';
    this.#endQuiet();
    o.ui?.hide();
    o.onResumed();
  }

  #giveUp(reason) {
    this.state = 'gaveup';
    this.#endQuiet();
    this.#show({ state: 'gaveup', attempt: this.attempts, inMs: 0, reason }, true);
    this.#o.onGiveUp(reason);
  }

  #show(view, force = false) {
    const o = this.#o;
    const full = { ...view, retry: () => this.now() };
    this.view = full;
    if (!o.ui) return;
    if (force || o.quietMs === 0 || o.now() - this.lostAt >= o.quietMs) o.ui.show(full);
  }

  // A waiting view shown after it was made counts down from now, not from
  // when the pause began.
  #fresh(view) {
    if (view.state !== 'waiting') return view;
    this.view = { ...view, inMs: Math.max(0, this.#dueAt - this.#o.now()) };
    return this.view;
  }

  #endQuiet() {
    this.#o.timers.clear(this.#quietTimer);
    this.#quietTimer = undefined;
    this.view = undefined;
  }
}

// A one-second ticker recording how late the page's timers run.
export class PageTimerWatch {
  #samples = [];
  #last;
  #now;
  #timer;
  #timers;

  constructor({ now = () => Date.now(), timers = { every: (fn, ms) => setInterval(fn, ms), stop: (id) => clearInterval(id) } } = {}) {
    this.#now = now;
    this.#timers = timers;
  }

  start() {
    this.#last = this.#now();
    this.#timer = this.#timers.every(() => this.tick(), 1000);
  }

  stop() {
    this.#timers.stop(this.#timer);
  }

  tick() {
    const t = this.#now();
    const late = t - this.#last - 1000;
    if (late > 0) this.#samples.push({ at: t, late });
    this.#last = t;
    this.#samples = this.#samples.filter((s) => t - s.at <= 30000);
  }

  // The worst lateness in the last 30 seconds, counting a tick overdue now.
  worst() {
    const t = this.#now();
    let worst = Math.max(0, t - this.#last - 1000);
    for (const s of this.#samples) if (t - s.at <= 30000 && s.late > worst) worst = s.late;
    return worst;
  }
}

const secs = (ms) => (ms / 1000).toFixed(1);

// The text of a reconnect report.
export function reconnectReportText(loss, outcome, elapsedMs, attempts) {
  let close;
  if (loss.byPage !== undefined) close = `closed by the page (${loss.byPage})`;
  else if (loss.reason) close = `close ${loss.code} (${loss.clean ? 'clean' : 'unclean'}: ${loss.reason})`;
  else close = `close ${loss.code} (${loss.clean ? 'clean' : 'unclean'}, no reason)`;
  const socket = loss.sinceDataMs < 0 ? 'nothing received on it' : `the socket silent ${secs(loss.sinceDataMs)}s before`;
  return `[reconnect] ${close}, ${socket}; tab ${loss.hidden ? 'hidden' : 'visible'}, ${loss.online ? 'online' : 'offline'}; `
    + `page timers late at most ${secs(loss.pageLateMs)}s in the 30 s before; ${outcome} after ${secs(elapsedMs)}s, `
    + `${attempts} attempt${attempts === 1 ? '' : 's'}`;
}

export const REPORTS_PER_LOAD = 5;

// Posts reconnect reports, at most five per page load, ignoring failures.
export function reconnectReporter(fetchFn = (...a) => globalThis.fetch(...a)) {
  let sent = 0;
  return function sendReconnectReport(text, account) {
    if (sent >= REPORTS_PER_LOAD) return false;
    sent += 1;
    const body = { kind: 'other', message: String(text).slice(0, 480), source: 'reconnect-report', stack: '', page: '/' };
    if (account) body.account = account;
    try {
      Promise.resolve(fetchFn('/api/client-error', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
        keepalive: true,
        credentials: 'same-origin',
      })).catch(() => {}); // a report lost on its way has nowhere else to go
    } catch {
      // a lost report is not worth another error
    }
    return true;
  };
}

// Where the tavern backlog to merge starts: the earlier of 30 seconds before
// the loss and 5 seconds before the last data (the loss time when none).
export function backlogStart(lostAt, lastDataAt) {
  const lastData = lastDataAt ? lastDataAt : lostAt;
  return Math.min(lostAt - 30000, lastData - 5000);
}
