// The octagonal feat badge drawn on a canvas: a metal rim, a dark face, a
// ring and pips in the tier's colour, a glow for the highest tiers, and the
// icon's mark (runes, art, or a drawn emblem).

import { parseFeatIcon, clampTier, tierColour } from '../../../engine/src/feats/featIcon.js';
import { runeByKey } from '../../../engine/src/feats/runes.js';
import { artFallbackRune } from '../../../engine/src/feats/featsTable.js';
import { badgeEmblems } from './badgeEmblems.js';
import {
  artShare, badgeInk, cornerCut, discFallback, discProperty, emblemShare, faceEdge, faceInset, faceStops, fourRuneOffset,
  fourRuneShare, glowReach, greyDim, oneRuneShare, pipHalf, pipSpacing, pipsFromPx, rimInset, rimStops, ringAlpha,
  ringInset, runeDot, runeInk, runeInkTop, runeStroke, tierGlow,
} from './featBadgeTable.js';

// Icon forms whose mark is art that may arrive later.
const ART_KINDS = new Set(['art', 'ult', 'image']);

const inset = (s, { least, share }) => Math.max(least, share * s);

function octagon(ctx, s, m) {
  const c = (s - 2 * m) * cornerCut;
  ctx.beginPath();
  ctx.moveTo(m + c, m);
  ctx.lineTo(s - m - c, m);
  ctx.lineTo(s - m, m + c);
  ctx.lineTo(s - m, s - m - c);
  ctx.lineTo(s - m - c, s - m);
  ctx.lineTo(m + c, s - m);
  ctx.lineTo(m, s - m - c);
  ctx.lineTo(m, m + c);
  ctx.closePath();
}

function gradient(g, stops) {
  for (const [at, colour] of stops) g.addColorStop(at, colour);
  return g;
}

// A rune on its 6 × 6 grid, scaled to a square box at (x, y).
function drawRune(ctx, rune, x, y, box, colour) {
  const u = box / 6;
  const at = (p) => [x + (p[0] + 0.5) * u, y + (p[1] + 0.5) * u];
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.lineWidth = runeStroke * u;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  for (const stroke of rune.strokes) {
    ctx.beginPath();
    stroke.forEach((p, i) => (i ? ctx.lineTo(...at(p)) : ctx.moveTo(...at(p))));
    ctx.stroke();
  }
  ctx.beginPath();
  ctx.arc(...at(rune.dot), runeDot * u, 0, Math.PI * 2);
  ctx.fill();
}

function discColour() {
  try {
    const value = getComputedStyle(document.documentElement).getPropertyValue(discProperty).trim();
    return value || discFallback;
  } catch {
    return discFallback;
  }
}

function drawEmblem(ctx, shape, cx, cy, r, colour) {
  const emblem = badgeEmblems[shape] ?? badgeEmblems.star;
  ctx.save();
  ctx.translate(cx, cy);
  ctx.scale(r, r);
  ctx.fillStyle = colour;
  for (const d of emblem.shape) ctx.fill(new Path2D(d));
  if (emblem.holes) {
    ctx.shadowBlur = 0;
    ctx.fillStyle = discColour();
    for (const d of emblem.holes) ctx.fill(new Path2D(d));
  }
  ctx.restore();
}

function drawArt(ctx, art, s) {
  const w = art.naturalWidth || art.videoWidth || art.width;
  const h = art.naturalHeight || art.videoHeight || art.height;
  if (!(w > 0 && h > 0)) return;
  const k = Math.min((artShare * s) / w, (artShare * s) / h);
  ctx.drawImage(art, (s - w * k) / 2, (s - h * k) / 2, w * k, h * k);
}

function toGrey(ctx, s) {
  const image = ctx.getImageData(0, 0, s, s);
  const d = image.data;
  for (let i = 0; i < d.length; i += 4) {
    const l = (0.3 * d[i] + 0.59 * d[i + 1] + 0.11 * d[i + 2]) * greyDim;
    d[i] = l;
    d[i + 1] = l;
    d[i + 2] = l;
  }
  ctx.putImageData(image, 0, 0);
}

// Draws a badge on a new square canvas of `size` pixels. `grey` renders it
// in grey; `art`, when given, is drawn in place of the mark. A badge whose
// icon asks for art that was not given is marked "standing"
// (data-standing): its art may come later and then it should be drawn
// again.
export function featBadge(icon, tier, size, grey = false, art = undefined) {
  const s = Math.max(1, Math.round(Number(size) || 0));
  const canvas = document.createElement('canvas');
  canvas.width = s;
  canvas.height = s;
  const ctx = canvas.getContext('2d');
  const t = clampTier(tier);
  const colour = tierColour(t);
  const spec = parseFeatIcon(icon);

  const m1 = inset(s, rimInset);
  octagon(ctx, s, m1);
  ctx.fillStyle = gradient(ctx.createLinearGradient(0, 0, s, s), rimStops);
  ctx.fill();
  ctx.strokeStyle = badgeInk;
  ctx.lineWidth = Math.max(1, s / 64);
  ctx.stroke();

  const m2 = m1 + inset(s, faceInset);
  octagon(ctx, s, m2);
  ctx.fillStyle = gradient(ctx.createLinearGradient(0, m2, 0, s - m2), faceStops);
  ctx.fill();
  ctx.strokeStyle = faceEdge;
  ctx.lineWidth = Math.max(1, s / 56);
  ctx.stroke();

  const m3 = m2 + inset(s, ringInset);
  octagon(ctx, s, m3);
  ctx.globalAlpha = ringAlpha;
  ctx.strokeStyle = colour;
  ctx.lineWidth = Math.max(1, s / 44);
  ctx.stroke();
  ctx.globalAlpha = 1;

  if (s >= pipsFromPx) {
    const h = inset(s, pipHalf);
    const gap = pipSpacing * h;
    const y = s - (m1 + m2) / 2;
    ctx.fillStyle = colour;
    ctx.strokeStyle = badgeInk;
    ctx.lineWidth = Math.max(0.5, s / 128);
    for (let i = 0; i < t; i += 1) {
      const x = s / 2 + (i - (t - 1) / 2) * gap;
      ctx.beginPath();
      ctx.moveTo(x, y - h);
      ctx.lineTo(x + h, y);
      ctx.lineTo(x, y + h);
      ctx.lineTo(x - h, y);
      ctx.closePath();
      ctx.fill();
      ctx.stroke();
    }
  }

  ctx.save();
  octagon(ctx, s, m2);
  ctx.clip();
  if (tierGlow[t]) {
    const g = ctx.createRadialGradient(s / 2, s / 2, 0, s / 2, s / 2, glowReach * (s / 2));
    g.addColorStop(0, tierGlow[t]);
    g.addColorStop(1, tierGlow[t].replace(/[\d.]+\)$/, '0)'));
    ctx.fillStyle = g;
    ctx.fillRect(0, 0, s, s);
  }

  const ink = t === 5 ? runeInkTop : runeInk;
  const wantsArt = ART_KINDS.has(spec.kind);
  let runes = spec.runes;
  if (wantsArt && !art && artFallbackRune[spec.kind]) runes = [runeByKey(artFallbackRune[spec.kind])];
  ctx.shadowColor = ink;
  ctx.shadowBlur = Math.max(1, s * 0.06);
  if (runes.length === 1) {
    const box = oneRuneShare * s;
    drawRune(ctx, runes[0], (s - box) / 2, (s - box) / 2, box, ink);
  } else if (runes.length > 1) {
    const box = fourRuneShare * s;
    runes.slice(0, 4).forEach((rune, i) => {
      const cx = s / 2 + (i % 2 ? 1 : -1) * fourRuneOffset * s;
      const cy = s / 2 + (i < 2 ? -1 : 1) * fourRuneOffset * s;
      drawRune(ctx, rune, cx - box / 2, cy - box / 2, box, ink);
    });
  } else if (art) {
    ctx.shadowBlur = 0;
    drawArt(ctx, art, s);
  } else if (spec.kind === 'badge') {
    drawEmblem(ctx, spec.name, s / 2, s / 2, emblemShare * s, ink);
  }
  ctx.restore();

  if (grey) toGrey(ctx, s);
  if (wantsArt && !art) canvas.dataset.standing = '1';
  canvas.dataset.tier = String(t);
  return canvas;
}
