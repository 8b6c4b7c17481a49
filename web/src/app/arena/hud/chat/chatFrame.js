// The chat box as a movable, resizable frame whose place is remembered:
// dragged by its head (live only after a few units of travel, so a click
// stays a click), sized by its grip, clamped inside the viewport, kept under
// `vq.hud.chatbox` in HUD units. In the classic and touch interfaces the
// box stays where the stylesheet puts it.

import { dom } from '../../../ui/dom.js';
import { prefs } from '../../../services/prefs.js';
import { onHudScale, toHudPixels } from '../../../display/hudScale.js';
import { CHATBOX_KEY, FRAME, chatBoxTexts as t } from './chatBoxTable.js';

const finite = (v) => typeof v === 'number' && Number.isFinite(v);

// A stored geometry, or nothing when it is not a JSON object of four finite
// numbers with a positive size.
export function parseChatBox(text) {
  if (!text) return undefined;
  let g;
  try {
    g = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (!g || typeof g !== 'object' || Array.isArray(g)) return undefined;
  if (![g.left, g.bottom, g.w, g.h].every(finite) || !(g.w > 0) || !(g.h > 0)) return undefined;
  return { left: g.left, bottom: g.bottom, w: g.w, h: g.h };
}

const heard = new Set();

export function readChatBox() {
  return parseChatBox(prefs.get(CHATBOX_KEY));
}

// Stores a geometry (rounded), or clears it given nothing; tells listeners.
export function writeChatBox(g) {
  let kept;
  if (g) {
    kept = { left: Math.round(g.left), bottom: Math.round(g.bottom), w: Math.round(g.w), h: Math.round(g.h) };
    prefs.set(CHATBOX_KEY, JSON.stringify(kept));
  } else {
    prefs.remove(CHATBOX_KEY);
  }
  for (const listener of [...heard]) listener(kept);
  return kept;
}

export function onChatBox(listener) {
  heard.add(listener);
  return () => heard.delete(listener);
}

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

// A geometry clamped to a viewport of vw × vh HUD units.
export function clampFrame(g, vw, vh) {
  const m = FRAME.margin;
  const availW = Math.max(1, Math.min(FRAME.maxW, vw - 2 * m));
  const availH = Math.max(1, Math.min(FRAME.maxH, vh - 2 * m));
  const w = clamp(finite(g?.w) ? g.w : FRAME.minW, Math.min(FRAME.minW, availW), availW);
  const h = clamp(finite(g?.h) ? g.h : FRAME.minH, Math.min(FRAME.minH, availH), availH);
  const left = clamp(finite(g?.left) ? g.left : m, m, Math.max(m, vw - m - w));
  const bottom = clamp(finite(g?.bottom) ? g.bottom : m, m, Math.max(m, vh - m - h));
  return { left: Math.round(left), bottom: Math.round(bottom), w: Math.round(w), h: Math.round(h) };
}

// A resize from a start geometry by a pointer travel (dx right, dy down).
export function resized(start, dx, dy, vw, vh) {
  const m = FRAME.margin;
  const roomW = vw - m - start.left;
  const roomH = vh - m - start.bottom;
  const w = clamp(start.w + dx, Math.min(FRAME.minW, roomW), roomW);
  const h = clamp(start.h - dy, Math.min(FRAME.minH, roomH), roomH);
  return clampFrame({ left: start.left, bottom: start.bottom, w, h }, vw, vh);
}

export const moved = (start, dx, dy, vw, vh) => clampFrame({ ...start, left: start.left + dx, bottom: start.bottom - dy }, vw, vh);

export function chatResetRow() {
  const button = dom('button.hud-opt-button', { type: 'button', title: t.resetTitle, onclick: () => writeChatBox(undefined) }, t.resetButton);
  return dom('div.hud-opt-row', null, dom('span.hud-opt-label', null, t.resetLabel), button);
}

export class ChatFrame {
  #box;
  #head;
  #grip;
  #drag;
  #offs = [];
  #enabled = false;
  #swallow = false;

  constructor(box, head, { onStart = () => {}, onChange = () => {} } = {}) {
    this.#box = box;
    this.#head = head;
    this.onStart = onStart;
    this.onChange = onChange;
    this.#grip = dom('div.chat-grip', { title: t.gripTitle });
    box.appendChild(this.#grip);
    box.classList.add('chat-frame');
    const doc = box.ownerDocument;
    const win = doc.defaultView ?? globalThis;
    const check = () => this.#check();
    const observer = typeof win.MutationObserver === 'function' ? new win.MutationObserver(check) : undefined;
    observer?.observe(doc.body, { attributes: true, attributeFilter: ['class'] });
    win.addEventListener('resize', check);
    this.#offs.push(() => observer?.disconnect(), () => win.removeEventListener('resize', check), onHudScale(check), onChatBox(check));
    const press = (e, kind) => this.#press(e, kind);
    this.#grip.addEventListener('pointerdown', (e) => press(e, 'size'));
    head.addEventListener('pointerdown', (e) => press(e, 'move'));
    this.#grip.addEventListener('dblclick', () => writeChatBox(undefined));
    const click = (e) => {
      if (!this.#swallow) return;
      this.#swallow = false;
      e.stopPropagation();
      e.preventDefault();
    };
    head.addEventListener('click', click, true);
    this.#check();
  }

  get enabled() {
    return this.#enabled;
  }

  #viewport() {
    const win = this.#box.ownerDocument.defaultView ?? globalThis;
    return { vw: toHudPixels(win.innerWidth), vh: toHudPixels(win.innerHeight) };
  }

  get current() {
    const { vw, vh } = this.#viewport();
    const stored = readChatBox();
    return stored ? clampFrame(stored, vw, vh) : undefined;
  }

  #check() {
    const body = this.#box.ownerDocument.body;
    this.#enabled = !body.classList.contains('touch-play') && !body.classList.contains('classic-ui');
    this.#apply(this.#enabled ? this.current : undefined);
  }

  #apply(g) {
    const s = this.#box.style;
    if (g) {
      const px = (n) => `calc(${n}px * var(--hud-scale, 1))`;
      s.left = px(g.left);
      s.bottom = px(g.bottom);
      s.top = 'auto';
      s.width = px(g.w);
      s.height = px(g.h);
    } else {
      for (const p of ['left', 'bottom', 'top', 'width', 'height']) s.removeProperty(p);
    }
    const top = toHudPixels(this.#box.getBoundingClientRect?.().top ?? Infinity);
    this.#box.classList.toggle('settings-below', this.#enabled && top < FRAME.settingsBelowTop);
  }

  // The box's geometry as it stands, in HUD units.
  #measure() {
    const { vw, vh } = this.#viewport();
    const r = this.#box.getBoundingClientRect();
    return clampFrame({ left: toHudPixels(r.left), bottom: vh - toHudPixels(r.bottom), w: toHudPixels(r.width), h: toHudPixels(r.height) }, vw, vh);
  }

  #press(e, kind) {
    this.#swallow = false;
    if (!this.#enabled || this.#drag || e.button !== 0) return;
    if (kind === 'move' && !this.#head.contains(e.target)) return;
    if (kind === 'move' && e.target.closest?.('button, input, select, a')) return;
    if (kind === 'size') e.stopPropagation();
    const win = this.#box.ownerDocument.defaultView ?? globalThis;
    const drag = { kind, id: e.pointerId, x: e.clientX, y: e.clientY, start: this.#measure(), live: false, last: undefined, target: e.currentTarget };
    this.#drag = drag;
    const goLive = () => {
      drag.live = true;
      try {
        drag.target.setPointerCapture(drag.id);
      } catch {
        // the pointer is gone already
      }
      if (this.#box.ownerDocument.pointerLockElement) this.#box.ownerDocument.exitPointerLock?.();
      this.onStart();
      this.#box.ownerDocument.body.classList.add(kind === 'size' ? 'chat-sizing' : 'chat-moving');
    };
    const move = (ev) => {
      if (ev.pointerId !== drag.id) return;
      const dx = toHudPixels(ev.clientX - drag.x);
      const dy = toHudPixels(ev.clientY - drag.y);
      if (!drag.live) {
        if (kind === 'move' && Math.hypot(dx, dy) < FRAME.moveAfter) return;
        goLive();
      }
      const { vw, vh } = this.#viewport();
      drag.last = kind === 'size' ? resized(drag.start, dx, dy, vw, vh) : moved(drag.start, dx, dy, vw, vh);
      this.#apply(drag.last);
      this.onChange();
    };
    const end = (ev) => {
      if (ev.pointerId !== drag.id) return;
      win.removeEventListener('pointermove', move);
      win.removeEventListener('pointerup', end);
      win.removeEventListener('pointercancel', end);
      drag.target.removeEventListener('lostpointercapture', end);
      this.#drag = undefined;
      this.#box.ownerDocument.body.classList.remove('chat-sizing', 'chat-moving');
      if (!drag.live) return;
      if (kind === 'move') this.#swallow = true;
      if (drag.last) writeChatBox(drag.last);
    };
    win.addEventListener('pointermove', move);
    win.addEventListener('pointerup', end);
    win.addEventListener('pointercancel', end);
    drag.target.addEventListener('lostpointercapture', end);
    if (kind === 'size') goLive();
  }

  dispose() {
    for (const off of this.#offs.splice(0)) off();
    this.#grip.remove();
    this.#box.classList.remove('chat-frame', 'settings-below');
    this.#apply(undefined);
  }
}
