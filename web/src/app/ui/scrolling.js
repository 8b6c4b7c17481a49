// Wheel and touch scrolling for painted lists, which step rows or pages
// rather than scroll pixels.
import { wheelStep, RowAccumulator, rowHeightOf, clampScroll } from './wheel.js';

export { wheelStep };

const DRAG_START_PX = 6;
const SWALLOW_CLICK_MS = 400;

function scaleOf(scale) {
  const s = typeof scale === 'function' ? scale() : scale;
  return s > 0 ? s : 1;
}

function scrollableBox(target, root) {
  const box = target?.closest?.('.mw-scroll');
  return box && root.contains(box) && box.scrollHeight > box.clientHeight ? box : null;
}

// Touch drags on `el` feed `onPixels` with canvas pixels (downwards drags
// scroll up, as a finger expects). Gives the remover.
function touchDrag(el, scale, onPixels) {
  let drag = null;
  let swallowUntil = 0;
  el.style.touchAction = 'none';
  const down = (e) => {
    if (e.pointerType !== 'touch') return;
    drag = { id: e.pointerId, y: e.clientY, moved: 0, active: false };
  };
  const move = (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    const dy = e.clientY - drag.y;
    drag.y = e.clientY;
    drag.moved += Math.abs(dy);
    if (!drag.active && drag.moved > DRAG_START_PX) {
      drag.active = true;
      try { el.setPointerCapture(e.pointerId); } catch { /* the pointer may be gone */ }
    }
    if (drag.active) {
      e.preventDefault();
      onPixels(-dy / scaleOf(scale));
    }
  };
  const up = (e) => {
    if (!drag || e.pointerId !== drag.id) return;
    if (drag.active) swallowUntil = performance.now() + SWALLOW_CLICK_MS;
    drag = null;
  };
  const click = (e) => {
    if (performance.now() < swallowUntil) {
      swallowUntil = 0;
      e.preventDefault();
      e.stopPropagation();
    }
  };
  el.addEventListener('pointerdown', down);
  el.addEventListener('pointermove', move);
  el.addEventListener('pointerup', up);
  el.addEventListener('pointercancel', up);
  el.addEventListener('click', click, true);
  return () => {
    el.removeEventListener('pointerdown', down);
    el.removeEventListener('pointermove', move);
    el.removeEventListener('pointerup', up);
    el.removeEventListener('pointercancel', up);
    el.removeEventListener('click', click, true);
  };
}

// Wheel and touch drags over `elements` step rows: `step(n)` gets whole rows
// (positive is down). A wheel over a scrollable box inside is left to it.
export function wheelRowsOf(elements, { rowPx = 20, scale = 1, step }) {
  const list = Array.isArray(elements) ? elements : [elements];
  const acc = new RowAccumulator(rowPx);
  const removers = [];
  const pixels = (px) => {
    const rows = acc.add(px);
    if (rows) step(rows);
  };
  for (const el of list) {
    const wheel = (e) => {
      if (scrollableBox(e.target, el)) return;
      const w = wheelStep(e);
      if (!w) return;
      e.preventDefault();
      if (w.notches) step(w.notches);
      else pixels(w.pixels / scaleOf(scale));
    };
    el.addEventListener('wheel', wheel, { passive: false });
    removers.push(() => el.removeEventListener('wheel', wheel), touchDrag(el, scale, pixels));
  }
  return () => removers.forEach((r) => r());
}

// Wheel and touch drags flip pages: a notch flips at once; pixel movement
// flips only when `gapMs` has passed since the last flip.
export function wheelPages(elements, { scale = 1, flip, pagePx = 60, gapMs = 280 }) {
  let last = -Infinity;
  const acc = new RowAccumulator(pagePx);
  const list = Array.isArray(elements) ? elements : [elements];
  const removers = [];
  const pixels = (px) => {
    const pages = acc.add(px);
    if (!pages) return;
    const now = performance.now();
    if (now - last < gapMs) return;
    last = now;
    flip(Math.sign(pages));
  };
  for (const el of list) {
    const wheel = (e) => {
      const w = wheelStep(e);
      if (!w) return;
      e.preventDefault();
      if (w.notches) {
        last = performance.now();
        flip(Math.sign(w.notches));
      } else {
        pixels(w.pixels / scaleOf(scale));
      }
    };
    el.addEventListener('wheel', wheel, { passive: false });
    removers.push(() => el.removeEventListener('wheel', wheel), touchDrag(el, scale, pixels));
  }
  return () => removers.forEach((r) => r());
}

// A wheel over a scrollable `.mw-scroll` in a painted screen scrolls it by
// whole rows (or by pixels for trackpads), in canvas pixels.
export function stageScrollBoxes(root, scale = 1) {
  const wheel = (e) => {
    const box = scrollableBox(e.target, root);
    if (!box) return;
    const w = wheelStep(e);
    if (!w) return;
    e.preventDefault();
    const first = box.firstElementChild;
    const row = rowHeightOf(box.dataset.rowPx, first ? first.getBoundingClientRect().height / scaleOf(scale) : 0);
    const by = w.notches ? w.notches * row : w.pixels / scaleOf(scale);
    box.scrollTop = clampScroll(box.scrollTop + by, box.scrollHeight, box.clientHeight);
  };
  root.addEventListener('wheel', wheel, { passive: false });
  return () => root.removeEventListener('wheel', wheel);
}
