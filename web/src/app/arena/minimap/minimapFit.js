// Where the minimap goes: the bottom-right corner, moved up past whatever
// HUD panel is in the way, shrunk step by step when nothing fits, and with
// the player list cut short when that is the only way to keep its size.
// Boxes are {left, top, right, bottom} in window pixels.

import { BASE, FIT, SIZE_FACTORS } from './minimapTable.js';

const overlaps = (a, b, m) => a.left - m < b.right && a.right + m > b.left && a.top - m < b.bottom && a.bottom + m > b.top;

// The size of a setting at a HUD scale: {width, height}.
export function minimapSize(size, scale = 1) {
  const f = SIZE_FACTORS[size] ?? SIZE_FACTORS.m;
  return {
    width: Math.round(Math.round(BASE.width * f) * scale),
    height: Math.round(Math.round(BASE.height * f) * scale),
  };
}

// One size among obstacles in a window: the box, or undefined.
export function fitOne(w, h, obstacles, win, safe = {}) {
  const right = FIT.edge + (safe.r ?? 0);
  const bottom = FIT.edge + (safe.b ?? 0);
  const topLimit = FIT.edge + (safe.t ?? 0);
  const smallest = (BASE.width * FIT.smallest) / w;
  for (let i = 0; ; i++) {
    const l = Math.round((1 - i * FIT.step) * 100) / 100;
    if (l < smallest - 1e-9) return undefined;
    const bw = Math.round(w * l);
    const bh = Math.round(h * l);
    const left = win.width - right - bw;
    if (left < FIT.edge) continue;
    let top = win.height - bottom - bh;
    for (let tries = 0; tries <= obstacles.length && top >= topLimit; tries++) {
      const box = { left, top, right: left + bw, bottom: top + bh, width: bw, height: bh };
      const hit = obstacles.find((o) => overlaps(box, o, FIT.margin));
      if (!hit) return box;
      top = hit.top - FIT.gap - bh;
    }
  }
}

// One size with the roster that may be cut: {box, cut (roster height) or
// undefined}.
export function fitWithRoster(w, h, obstacles, roster, win, safe) {
  const first = fitOne(w, h, roster ? [...obstacles, roster] : obstacles, win, safe);
  if (!roster || (first && first.width === Math.round(w))) return { box: first };
  const second = fitOne(w, h, obstacles, win, safe);
  if (second && second.width >= (first?.width ?? 0)) {
    const apart = second.left >= roster.right + FIT.gap || second.right + FIT.gap <= roster.left;
    if (apart) return { box: second };
    const room = second.top - FIT.gap - roster.top;
    if (room >= FIT.rosterMin) return { box: second, cut: room };
  }
  return { box: first };
}

// The fit of a setting: {box, cut, smaller}. Extra large takes the largest
// size that fits no lower than the large map would.
export function fitMinimap(size, scale, obstacles, roster, win, safe) {
  if (size !== 'xl') {
    const { width, height } = minimapSize(size, scale);
    return { ...fitWithRoster(width, height, obstacles, roster, win, safe), smaller: false };
  }
  const large = minimapSize('l', scale);
  const base = fitWithRoster(large.width, large.height, obstacles, roster, win, safe);
  if (!base.box) return { box: undefined, smaller: true };
  const xl = minimapSize('xl', scale);
  for (let i = 0; ; i++) {
    const f = Math.round((1 - i * FIT.step) * 100) / 100;
    const w = Math.round(xl.width * f);
    if (!(w > base.box.width)) break;
    const h = Math.round(xl.height * f);
    const fit = fitWithRoster(w, h, obstacles, roster, win, safe);
    if (fit.box && fit.box.width === w && fit.box.bottom >= base.box.bottom) return { ...fit, smaller: f !== 1 };
  }
  return { ...base, smaller: true };
}
