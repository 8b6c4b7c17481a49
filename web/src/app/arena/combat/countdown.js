// The big countdown over the view: "Waiting for players", the seconds
// before a match, NOW!, the last seconds of a match, and the Escort's setup
// count. `countdownView` decides what shows at a moment (plain data, for
// the tests); `MatchCountdown` paints it on two canvases, plays the chime
// and keeps a live region for screen readers. It paints only while
// something is to show.

import { dom } from '../../ui/dom.js';
import { CHIME, chimeVolume, countdownSizes as S, countdownTexts as T, countdownTimes as M } from './countdownTable.js';

const NONE = Object.freeze({ kind: 'none', line1: '', big: '', n: 0, alpha: 0, scale: 1, alpha1: 0, key: '' });
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

function pop(remaining, reduced) {
  const n = Math.max(1, Math.ceil(remaining / 1000));
  if (reduced) return { n, alpha: 1, scale: 1 };
  const s = clamp((n * 1000 - remaining) / 1000, 0, 1);
  const alpha = clamp(Math.min(s / M.popIn, (1 - s) / M.popOut), 0, 1);
  const scale = 1.5 - 0.5 * (1 - (1 - Math.min(1, s / M.popOut)) ** 3);
  return { n, alpha, scale };
}

function nowView(elapsed, line1, key, reduced) {
  if (elapsed < 0 || elapsed >= M.nowMs) return undefined;
  const s = elapsed / M.nowMs;
  const alpha = reduced ? 1 : Math.max(0, Math.min(1, (1 - s) / M.nowFade));
  const scale = reduced ? 1 : 1 + 0.2 * (1 - (1 - s) ** 3);
  return { kind: 'now', line1, big: T.now, n: 0, alpha, scale, alpha1: alpha, key };
}

function countView(remaining, line1, prefix, reduced) {
  const p = pop(remaining, reduced);
  return { kind: 'count', line1, big: String(p.n), n: p.n, alpha: p.alpha, scale: p.scale, alpha1: 1, key: `${prefix}:${p.n}` };
}

// What the countdown shows at `now` for the match phase `p` ({phase, at,
// goAt, countS, leftMs}) and the escort setup's go time `setupAt`.
export function countdownView(p, now, setupAt = undefined, reduced = false) {
  const match = matchView(p, now, reduced);
  if (match.kind !== 'none' || setupAt === undefined) return match;
  const remaining = setupAt - now;
  if (remaining > 0) return countView(remaining, T.setup, 'setup', reduced);
  return nowView(now - setupAt, T.setup, 'setup-now', reduced) ?? NONE;
}

function matchView(p, now, reduced) {
  if (!p) return NONE;
  if (p.phase === 1 || p.phase === 2) {
    const remaining = p.goAt - now;
    if (remaining > (p.countS ?? 0) * 1000) {
      const elapsed = Math.max(0, now - (p.at ?? now));
      const dots = reduced ? 3 : 1 + (Math.floor(elapsed / M.dotsMs) % 3);
      const alpha = reduced ? 1 : (0.85 + 0.15 * Math.cos((2 * Math.PI * elapsed) / M.pulseMs)) * Math.min(1, elapsed / M.fadeInMs);
      return { kind: 'waiting', line1: `${T.waiting}${'.'.repeat(dots)}`, big: '', n: 0, alpha, scale: 1, alpha1: alpha, key: '' };
    }
    if (remaining > 0) return countView(remaining, T.starting, 'count', reduced);
    return nowView(now - p.goAt, T.starting, 'now', reduced) ?? NONE;
  }
  if (p.phase === 3) return nowView(now - (p.goAt ?? p.at ?? now), T.starting, 'now', reduced) ?? NONE;
  if (p.phase === 4) {
    const remaining = (p.at ?? now) + (p.leftMs ?? 0) - now;
    if (remaining <= 0) return NONE;
    const v = countView(remaining, '', 'end', reduced);
    return { ...v, kind: 'end' };
  }
  return NONE;
}

// The chime's volume for a new key, or nothing.
export function chimeFor(key) {
  if (!key) return undefined;
  if (key === 'setup-now') return chimeVolume.setupNow;
  if (key === 'now') return chimeVolume.now;
  return chimeVolume.other;
}

function liveText(view) {
  switch (view.kind) {
    case 'waiting': return T.live.waiting;
    case 'count': return view.key.startsWith('setup') ? T.live.setupCount : T.live.count;
    case 'now': return view.key === 'setup-now' ? T.live.setupNow : T.live.now;
    case 'end': return T.live.end;
    default: return '';
  }
}

// options: now () (the client's synchronised clock), reduced () (reduced
// motion), matchHud () → the visible match HUD element or nothing.
export class MatchCountdown {
  #raf = 0;
  #lastKey = '';
  #live = '';
  #setupAt;
  #off;
  view = NONE;

  constructor(client, audio, { now = () => client.now(), reduced = () => false, matchHud = () => undefined } = {}) {
    this.client = client;
    this.audio = audio;
    this.now = now;
    this.reduced = reduced;
    this.matchHud = matchHud;
    this.start = dom('canvas.match-countdown.mc-start', { 'aria-hidden': 'true' });
    this.end = dom('canvas.match-countdown.mc-end', { 'aria-hidden': 'true' });
    this.live = dom('div.match-countdown-live', { role: 'status', 'aria-live': 'polite' });
    document.body.append(this.start, this.end, this.live);
    this.#off = client.onMatchPhase(() => this.wake());
    if (client.matchPhase) this.wake();
  }

  // The escort's setup count: `seconds` from now, unless a go time already
  // set in the future lies within 400 ms of it.
  setupCount(seconds, now = this.now()) {
    const at = now + Math.max(0, Number(seconds) || 0) * 1000;
    if (this.#setupAt !== undefined && this.#setupAt > now && Math.abs(this.#setupAt - at) <= M.setupSameMs) return;
    this.#setupAt = at;
    this.wake();
  }

  setupNow(now = this.now()) {
    if (this.#setupAt !== undefined && this.#setupAt <= now && now - this.#setupAt < M.nowMs) return;
    this.#setupAt = now;
    this.wake();
  }

  get setupAt() {
    return this.#setupAt;
  }

  wake() {
    if (this.#raf || this.disposed) return;
    this.#raf = requestAnimationFrame(() => this.step());
  }

  // One painted moment.
  step(now = this.now()) {
    this.#raf = 0;
    if (this.disposed) return this.view;
    const view = countdownView(this.client.matchPhase, now, this.#setupAt, Boolean(this.reduced()));
    this.view = view;
    if (view.key && view.key !== this.#lastKey) {
      const volume = chimeFor(view.key);
      if (volume !== undefined) this.audio?.play?.(CHIME, undefined, volume);
    }
    this.#lastKey = view.key;
    const live = liveText(view);
    if (live !== this.#live) {
      this.#live = live;
      this.live.textContent = live;
    }
    this.#draw(view);
    if (view.kind !== 'none') this.#raf = requestAnimationFrame(() => this.step());
    return view;
  }

  #draw(view) {
    const startOn = view.kind === 'waiting' || view.kind === 'count' || view.kind === 'now';
    this.start.classList.toggle('on', startOn);
    this.end.classList.toggle('on', view.kind === 'end');
    const w = Number(globalThis.innerWidth) || 0;
    const h = Number(globalThis.innerHeight) || 0;
    const s = clamp(Math.min(1, h / S.baseHeight, w / S.baseWidth), S.minScale, 1);
    const big = Math.round(S.big * s);
    const small = Math.round(S.small * s);
    if (startOn) {
      const cw = Math.max(1, Math.round(Math.min(w - S.margin, 4 * big)));
      const ch = Math.max(1, Math.round(1.4 * small + 1.5 * big));
      const ctx = this.#size(this.start, cw, ch);
      if (!ctx) return;
      if (view.line1) this.#text(ctx, view.line1, cw / 2, small * 0.8, small, view.alpha1, 1, view.kind === 'waiting' ? T.waitingMeasure : undefined);
      if (view.big) this.#text(ctx, view.big, cw / 2, 1.4 * small + 0.75 * big, big, view.alpha, view.scale);
    } else if (view.kind === 'end') {
      const size = Math.round(S.end * s);
      const ctx = this.#size(this.end, 2 * size, Math.round(1.5 * size));
      const hud = this.matchHud()?.getBoundingClientRect?.();
      this.end.style.top = `${hud && hud.height > 0 ? hud.bottom + S.belowHud : S.topWithoutHud}px`;
      if (ctx) this.#text(ctx, view.big, size, 0.75 * size, size, view.alpha, view.scale);
    }
  }

  #size(canvas, width, height) {
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    const ctx = canvas.getContext?.('2d');
    ctx?.clearRect?.(0, 0, width, height);
    return ctx;
  }

  #text(ctx, text, x, y, size, alpha, scale, measure = undefined) {
    const css = globalThis.getComputedStyle?.(document.documentElement);
    const prop = (name, fallback) => css?.getPropertyValue?.(name)?.trim() || fallback;
    ctx.save();
    ctx.globalAlpha = clamp(alpha, 0, 1);
    ctx.setTransform(scale, 0, 0, scale, x, y);
    ctx.font = `${S.weight} ${Math.round(size * S.fontShare)}px ${S.font}`;
    ctx.textBaseline = 'middle';
    let dx = 0;
    if (measure && ctx.measureText) {
      ctx.textAlign = 'left';
      dx = -(ctx.measureText(measure).width || 0) / 2;
    } else {
      ctx.textAlign = 'center';
    }
    const gradient = ctx.createLinearGradient?.(0, -size / 2, 0, size / 2);
    gradient?.addColorStop?.(0, prop('--vq-countdown-ink', '#fff'));
    gradient?.addColorStop?.(1, prop('--vq-countdown-ink-2', '#fff'));
    ctx.fillStyle = gradient ?? '#fff';
    ctx.shadowColor = prop('--vq-countdown-glow', '#000');
    ctx.shadowBlur = 0.22 * size;
    ctx.fillText(text, dx, 0);
    ctx.shadowColor = prop('--vq-countdown-edge', '#000');
    ctx.shadowBlur = Math.max(2, 0.05 * size);
    ctx.shadowOffsetY = Math.max(1, 0.02 * size);
    ctx.fillText(text, dx, 0);
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.restore();
  }

  dispose() {
    this.disposed = true;
    cancelAnimationFrame(this.#raf);
    this.#raf = 0;
    this.#off?.();
    this.start.remove();
    this.end.remove();
    this.live.remove();
  }
}
