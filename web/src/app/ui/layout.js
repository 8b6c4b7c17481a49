// Look-ups in a screen-art layout and the small arithmetic of the painted
// canvas. Pure: nothing here touches the page.

export const CANVAS_W = 640;
export const CANVAS_H = 480;
export const INK = '#292C31';
export const LIGHT = '#E2E9E6';

export function usableLayout(layout) {
  return Boolean(layout && Array.isArray(layout.controls) && Array.isArray(layout.layers) && Array.isArray(layout.text));
}

export function control(layout, id) {
  return (layout?.controls || []).find((c) => c && c.id === id) || null;
}

export function numberedControls(layout, prefix) {
  const pattern = new RegExp(`^${prefix.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}-(\\d+)$`);
  return (layout?.controls || [])
    .map((c) => ({ c, m: c && typeof c.id === 'string' ? pattern.exec(c.id) : null }))
    .filter((x) => x.m)
    .sort((a, b) => Number(a.m[1]) - Number(b.m[1]))
    .map((x) => x.c);
}

export function panel(layout, id) {
  return (Array.isArray(layout?.panels) ? layout.panels : []).find((p) => p && p.id === id) || null;
}

// Points and rectangles come as lists ([x, y], [x, y, w, h]) or as objects
// ({x, y}, {x, y, w|width, h|height}); both read the same.
export function pointOf(p) {
  if (Array.isArray(p) && p.length >= 2) return { x: Number(p[0]), y: Number(p[1]) };
  if (p && typeof p === 'object' && Number.isFinite(Number(p.x)) && Number.isFinite(Number(p.y))) return { x: Number(p.x), y: Number(p.y) };
  return null;
}

export function rectOf(r) {
  if (Array.isArray(r) && r.length >= 4) return r.slice(0, 4).map(Number);
  if (r && typeof r === 'object' && Number.isFinite(Number(r.x))) {
    return [Number(r.x), Number(r.y), Number(r.w ?? r.width), Number(r.h ?? r.height)];
  }
  return null;
}

function anchorOf(item) {
  return pointOf(item?.anchor);
}

export function textAt(layout, x, y) {
  return (layout?.text || []).find((t) => {
    const a = anchorOf(t);
    return a && Math.abs(a.x - x) <= 0.6 && Math.abs(a.y - y) <= 0.6;
  }) || null;
}

// Rectangles are [x, y, width, height] lists.
export function inRect(rect, x, y) {
  const r = rectOf(rect);
  return Boolean(r) && x >= r[0] && x <= r[0] + r[2] && y >= r[1] && y <= r[1] + r[3];
}

export function textsIn(layout, rect) {
  return (layout?.text || [])
    .filter((t) => {
      const a = anchorOf(t);
      return a && inRect(rect, a.x, a.y);
    })
    .sort((p, q) => anchorOf(p).y - anchorOf(q).y || anchorOf(p).x - anchorOf(q).x);
}

// Alignment codes: first letter horizontal (l, m, r; also "centre", "right"),
// second vertical (t top, m middle); "lm" by default.
export function alignParts(align) {
  const code = String(align || 'lm').toLowerCase();
  let h = 'l';
  if (code === 'centre' || code === 'center') h = 'm';
  else if (code === 'right') h = 'r';
  else if ('lmr'.includes(code[0])) h = code[0];
  const v = code.length === 2 && code[1] === 't' ? 't' : 'm';
  return { h, v };
}

// The translation that puts a text box at its anchor, and its text alignment.
export function textPlacement(align) {
  const { h, v } = alignParts(align);
  return {
    tx: h === 'm' ? -50 : h === 'r' ? -100 : 0,
    ty: v === 't' ? 0 : -50,
    textAlign: h === 'm' ? 'center' : h === 'r' ? 'right' : 'left',
  };
}

export function zIndexOf(depth) {
  return Math.round(Number(depth || 0) * 10);
}

// How the fixed canvas sits in a window: the scale, the canvas offset and the
// band of the wide background around it. `room`: the pixels at the right kept
// free for a panel standing beside the screen (at most half the width).
export function stageFit({ innerWidth, innerHeight, viewport = null, wideWidth = 0, room = 0 }) {
  let width = innerWidth;
  let height = innerHeight;
  if (viewport && viewport.width > 0) {
    const s = viewport.scale > 0 ? viewport.scale : 1;
    width = Math.min(innerWidth, Math.round(viewport.width * s));
    height = Math.min(innerHeight, Math.round(viewport.height * s));
  }
  const kept = room > 0 ? Math.min(room, width / 2) : 0;
  width -= kept;
  const scale = Math.min(width / CANVAS_W, height / CANVAS_H);
  const left = (width - CANVAS_W * scale) / 2;
  const top = (height - CANVAS_H * scale) / 2;
  const wide = wideWidth > 0 ? wideWidth : CANVAS_W;
  return {
    width,
    height,
    room: kept,
    scale,
    left,
    top,
    wide: { left: left - ((wide - CANVAS_W) / 2) * scale, top, width: wide * scale, height: CANVAS_H * scale },
  };
}

// Nine-slice percentages for a border of `border` canvas pixels on an image
// rectangle of the given size.
export function sliceInsets(border, width, height) {
  const pct = (extent) => (extent > 0 ? Math.min(49, (border / extent) * 100) : 49);
  return { vertical: pct(height), horizontal: pct(width) };
}

// The interface-mode plates of the title: the span from 16 px left of the
// classic control to the right edge of the modern one, shared with 4 px gaps.
export function modeSlots(classicRect, modernRect, count) {
  const start = classicRect[0] - 16;
  const end = modernRect[0] + modernRect[2];
  const width = (end - start - 4 * (count - 1)) / count;
  return Array.from({ length: count }, (_, i) => [start + i * (width + 4), classicRect[1], width, classicRect[3]]);
}
