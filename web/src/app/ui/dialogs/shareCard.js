// The share card: the list of drawing operations of a match's results (pure
// over the server's `view` and a text measurer) and the drawing of that
// list on a 1200 x 630 canvas. Every name on the card is drawn as canvas
// text, never parsed.
import { thousands, ordinal, recordValue } from '../../../../engine/src/game/matches/arenaEvents.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { MatchMode, modeById } from '../../../../engine/src/game/matches/matchModes.js';
import { validLink } from '../../client/records/bannerRecords.js';
import {
  ADMIN_ENDED_TEXT, CARD_ART, CARD_FALLBACK_FONTS, CARD_FONT, CARD_HEIGHT, CARD_ROWS, CARD_WIDTH, LAST_STANDING_TEXTS, MatchEndReason,
  cardPalette as P, cardTexts as T, endReasonTexts, personalBestStat,
} from '../../client/records/shareTable.js';

const ELLIPSIS = '…';
const MARGIN = 52;
const RIGHT = 1148;
const COLUMN = 528;
const num = (v) => (Number.isFinite(Number(v)) ? Number(v) : 0);
const str = (v) => (typeof v === 'string' ? v : v === undefined || v === null ? '' : String(v));

// The card's texts of a match's end.
export function endReasonText(reason, winner) {
  if (reason === MatchEndReason.LastStanding) return winner > 0 ? LAST_STANDING_TEXTS.winner : LAST_STANDING_TEXTS.none;
  return endReasonTexts[reason] ?? ADMIN_ENDED_TEXT;
}

export function durationText(seconds) {
  const s = Math.max(0, num(seconds));
  return s < 60 ? T.seconds(Math.round(s)) : T.minutes(Math.round(s / 60));
}

// "Dec 13, 2026" in UTC; `end` in Unix seconds, milliseconds or a date text.
export function cardDate(end) {
  let ms;
  if (typeof end === 'number') ms = end < 1e11 ? end * 1000 : end;
  else ms = Date.parse(str(end));
  if (!Number.isFinite(ms)) return '';
  const d = new Date(ms);
  return `${T.months[d.getUTCMonth()]} ${d.getUTCDate()}, ${d.getUTCFullYear()}`;
}

// A best's label and its value as the card shows them.
export function bestParts(best) {
  const stat = personalBestStat(num(best?.stat));
  const label = stat?.label ?? str(best?.label);
  const show = (v) => (stat ? recordValue(stat, num(v)) : thousands(num(v)));
  const hasPrevious = best?.previous !== undefined && best?.previous !== null;
  return { label, value: show(best?.value), previous: hasPrevious ? show(best.previous) : '' };
}

const linkWithoutScheme = (url) => url.replace(/^https:\/\//, '');

// The layout of the card: a list of operations in canvas pixels.
//   {op: 'rect', x, y, w, h, fill, radius?}
//   {op: 'outline', x, y, w, h, width, colour, radius?}
//   {op: 'image', art: 'background' | 'logo', x, y, w, h}
//   {op: 'circle', x, y, r, fill}
//   {op: 'text', text, x, y, size, bold, colour, align}
// `measure` (text, size, bold) gives a text's width in the card's font.
export function shareCardLayout(view, measure) {
  const ops = [];
  const match = view?.match ?? {};
  const rows = Array.isArray(match.rows) ? match.rows : [];
  const ffa = Boolean(match.ffa);
  const winner = num(match.winner);
  const teamColour = (team) => P.teams[ffa ? 0 : num(team)] ?? P.teams[0];
  const width = (text, size, bold) => measure(text, size, Boolean(bold));
  const fit = (text, max, size, bold) => {
    const whole = str(text);
    if (width(whole, size, bold) <= max) return whole;
    const chars = Array.from(whole);
    let lo = 0;
    let hi = chars.length;
    while (lo < hi) {
      const mid = Math.ceil((lo + hi) / 2);
      if (width(chars.slice(0, mid).join('').trimEnd() + ELLIPSIS, size, bold) <= max) lo = mid;
      else hi = mid - 1;
    }
    return chars.slice(0, lo).join('').trimEnd() + ELLIPSIS;
  };
  const shrink = (text, from, least, max, bold) => {
    let size = from;
    while (size > least && width(text, size, bold) > max) size = Math.max(least, size - 2);
    return size;
  };
  const text = (t, x, y, size, colour, extra = {}) => {
    if (t === '') return;
    ops.push({ op: 'text', text: t, x, y, size, bold: Boolean(extra.bold), colour, align: extra.align ?? 'left' });
  };
  const rect = (x, y, w, h, fill, radius) => ops.push({ op: 'rect', x, y, w, h, fill, ...(radius ? { radius } : {}) });
  const outline = (x, y, w, h, lineWidth, colour, radius) => ops.push({ op: 'outline', x, y, w, h, width: lineWidth, colour, ...(radius ? { radius } : {}) });

  // Background, frame, logo, date and rule.
  rect(0, 0, CARD_WIDTH, CARD_HEIGHT, P.night);
  ops.push({ op: 'image', art: 'background', x: 0, y: 0, w: CARD_WIDTH, h: CARD_HEIGHT });
  outline(12, 12, 1176, 606, 2, P.trim);
  outline(19, 19, 1162, 592, 1, P.trimDark);
  ops.push({ op: 'image', art: 'logo', x: 48, y: 30, w: 242, h: 46 });
  text(cardDate(match.end), RIGHT, 64, 20, P.muted, { align: 'right' });
  rect(MARGIN, 90, 1096, 1, P.line);
  rect(MARGIN, 90, 120, 2, P.moon);

  // Headline, arena and end lines.
  let headline;
  if (ffa) headline = match.top?.name && !match.top.bot ? T.ffaTop(str(match.top.name)) : T.ffaOver;
  else if (winner > 0) headline = T.prevails(orderNames[winner] ?? '');
  else headline = T.draw;
  const headSize = shrink(headline, 42, 28, COLUMN, true);
  text(fit(headline, COLUMN, headSize, true), MARGIN, 144, headSize, ffa || winner <= 0 ? P.moonLight : teamColour(winner), { bold: true });
  const arena = str(match.arena);
  const modeLong = modeById(ffa ? MatchMode.FreeForAll : num(match.mode))?.long ?? '';
  const arenaLine = /\([^()]*\)\s*$|\[[^[\]]*\]\s*$/.test(arena) || !modeLong ? arena : `${arena} · ${modeLong}`;
  text(fit(arenaLine, COLUMN, 22), MARGIN, 180, 22, P.soft);
  const limit = num(match.limit);
  const endLine = `${endReasonText(num(match.reason), winner)} · ${durationText(match.dur)}${limit > 0 ? T.of(durationText(limit)) : ''}`;
  text(fit(endLine, COLUMN, 19), MARGIN, 208, 19, P.muted);

  // The player's own box.
  const me = view?.me;
  const own = me && Number.isInteger(me.row) && rows[me.row] ? rows[me.row] : undefined;
  let boxBottom = 0;
  if (own) boxBottom = ownBox(own, me, { ops, text, rect, outline, fit, shrink, width, ffa, teamColour, of: num(match.of) });

  // Team summary.
  const y = own ? Math.max(486, boxBottom + 32) : 270;
  const third = y + 54 <= 560;
  if (ffa) {
    const kills = rows.reduce((n, r) => n + num(r.kills), 0);
    const players = num(match.of) || rows.length;
    const bots = num(match.bots);
    text(T.ffa, MARGIN, y, 20, P.text, { bold: true });
    text(T.mages(players, thousands(players)) + (bots > 0 ? T.botsAside(bots, thousands(bots)) : ''), MARGIN, y + 28, 18, P.soft);
    if (third) text(T.killsByPlayers(kills, thousands(kills)), MARGIN, y + 54, 16, P.muted);
  } else {
    const teams = Array.isArray(match.teams) ? match.teams : [];
    const col = teams.length ? Math.floor(COLUMN / teams.length) : COLUMN;
    teams.forEach((t, i) => {
      const x = MARGIN + i * col;
      const kills = num(t.kills);
      const raises = num(t.raises);
      text(fit(orderNames[num(t.team)] ?? '', col - 12, 20, true), x, y, 20, teamColour(t.team), { bold: true });
      text(T.killsRaises(kills, raises, thousands(kills), thousands(raises)), x, y + 28, 17, P.soft);
      if (third) {
        const players = num(t.players);
        const bots = num(t.bots);
        const parts = [players > 0 ? T.players(players, thousands(players)) : '', bots > 0 ? T.bots(bots, thousands(bots)) : ''].filter(Boolean);
        text(parts.length ? parts.join(' + ') : T.nobody, x, y + 53, 15, P.muted);
      }
    });
  }

  // The table on the right.
  rect(604, 108, 556, 456, P.panel, 6);
  outline(604, 108, 556, 456, 1, P.panelEdge, 6);
  for (const [label, x, align] of T.heads) text(label, x, 140, 13, P.muted, { bold: true, align });
  rect(618, 151, COLUMN, 1, P.line);
  const shown = rows.slice(0, CARD_ROWS).map((r, i) => ({ row: r, index: i }));
  if (own && me.row >= CARD_ROWS) shown[CARD_ROWS - 1] = { row: own, index: me.row };
  shown.forEach(({ row, index }, i) => {
    const base = 182 + 33 * i;
    const mine = own !== undefined && index === me.row;
    if (mine) rect(616, base - 24, 532, 32, P.me, 4);
    else if (i % 2 === 1) rect(616, base - 24, 532, 32, P.stripe, 4);
    text(thousands(num(row.rank)), 650, base, 17, P.muted, { align: 'right' });
    ops.push({ op: 'circle', x: 666, y: base - 7, r: 5, fill: teamColour(row.team) });
    text(fit(str(row.name), 164, 19, mine), 680, base, 19, mine ? P.bone : P.text, { bold: mine });
    text(fit(classById(num(row.class))?.name ?? '', 100, 16), 856, base, 16, P.muted);
    text(thousands(num(row.score)), 1012, base, 19, P.bone, { bold: true, align: 'right' });
    text(thousands(num(row.kills)), 1056, base, 17, P.soft, { align: 'right' });
    text(thousands(num(row.deaths)), 1100, base, 17, P.soft, { align: 'right' });
    text(thousands(num(row.raises)), 1140, base, 17, P.soft, { align: 'right' });
  });
  if (!shown.length) text(T.noRows, 626, 182, 18, P.muted);
  const morePlayers = Math.max(0, num(match.of) - shown.length);
  const bots = num(match.bots);
  const foot = [
    morePlayers > 0 ? T.morePlayers(morePlayers, thousands(morePlayers)) : '',
    bots > 0 ? T.moreBots(bots, thousands(bots)) : '',
  ].filter(Boolean).join(' · ');
  if (foot) text(foot, 626, 182 + 33 * Math.max(1, shown.length), 16, P.muted);

  // Link and call.
  const link = validLink(view?.url);
  if (link) text(fit(linkWithoutScheme(link), 640, 19), MARGIN, 594, 19, P.muted);
  text(T.call, RIGHT, 594, 20, P.moon, { bold: true, align: 'right' });
  return ops;
}

// Draws the own box into `k.ops`; gives its bottom.
function ownBox(row, me, k) {
  const { text, rect, outline, fit, shrink, width, ffa, teamColour } = k;
  const top = 230;
  const bests = Array.isArray(me.bests) ? me.bests : [];
  const withBests = bests.length > 0;
  const areaHeight = bests.length >= 3 ? 108 : bests.length * 30 + 12;
  const height = withBests ? 150 + areaHeight + 14 : 210;
  const at = (b, nb) => top + (withBests ? b : nb);
  rect(MARGIN, top, COLUMN, height, P.panel, 6);
  outline(MARGIN, top, COLUMN, height, 1, P.panelEdge, 6);
  rect(53, 231, 5, height - 2, ffa ? P.moon : teamColour(row.team));

  const rankText = T.rankOf(ordinal(num(row.rank)), thousands(k.of));
  text(rankText, 558, at(42, 44), 20, P.soft, { bold: true, align: 'right' });
  text(fit(str(row.name), COLUMN - 70 - width(rankText, 20, true), 32, true), 78, at(44, 46), 32, ffa ? P.bone : teamColour(row.team), { bold: true });
  const cls = classById(num(row.class))?.name ?? '';
  const levelLine = T.levelLine(thousands(num(row.level)), cls) + (ffa ? '' : T.ofTeam(orderNames[num(row.team)] ?? ''));
  const levelSize = withBests ? 18 : 20;
  text(fit(levelLine, 480, levelSize), 78, at(70, 76), levelSize, P.soft);

  // Five figures in columns from x 78 that end within 558.
  const values = [row.kills, row.deaths, row.raises, row.damage, row.healing].map((v) => thousands(num(v)));
  const labels = T.figures.map((l) => l.toUpperCase());
  const columnsAt = (size) => values.map((v, i) => Math.max(88, Math.max(width(v, size, true), width(labels[i], 13, true)) + 24));
  let size = withBests ? 28 : 32;
  while (size > 20 && 78 + columnsAt(size).reduce((a, b) => a + b, 0) > 558) size -= 2;
  let x = 78;
  columnsAt(size).forEach((w, i) => {
    text(values[i], x, at(114, 132), size, P.bone, { bold: true });
    text(labels[i], x, at(136, 156), 13, P.muted, { bold: true });
    x += w;
  });
  if (!withBests) {
    text(T.score(thousands(num(row.score))), 78, top + 190, 18, P.muted);
    return top + height;
  }

  // The badge and the bests area.
  const badge = T.newBest(bests.length);
  const badgeWidth = width(badge, 14, true) + 28;
  rect(558 - badgeWidth, top - 11, badgeWidth, 24, P.best, 3);
  outline(558 - badgeWidth, top - 11, badgeWidth, 24, 1, P.trim, 3);
  text(badge, 558 - badgeWidth / 2, top - 11 + 17, 14, P.night, { bold: true, align: 'center' });
  const areaTop = top + 150;
  rect(70, areaTop, 492, areaHeight, P.bestSoft, 4);
  outline(70, areaTop, 492, areaHeight, 1, P.line, 4);
  const parts = bests.map(bestParts);
  if (parts.length <= 2) {
    parts.forEach((b, i) => {
      const y = areaTop + 29 + 30 * i;
      const was = b.previous ? T.was(b.previous) : '';
      const gap = 8;
      const lw = width(b.label, 18, true);
      const vw = width(b.value, 18, true);
      const ww = was ? width(was, 16, false) : 0;
      if (lw + gap + vw + (was ? gap + ww : 0) <= 464) {
        text(b.label, 84, y, 18, P.best, { bold: true });
        text(b.value, 84 + lw + gap, y, 18, P.bone, { bold: true });
        if (was) text(was, 84 + lw + gap + vw + gap, y, 16, P.muted);
      } else {
        text(fit([b.label, b.value, was].filter(Boolean).join(' '), 464, 17, true), 84, y, 17, P.best, { bold: true });
      }
    });
    return top + height;
  }
  const cell = (i) => ({ x: 84 + (i % 2) * (225 + 14), y: areaTop + 10 + 48 * Math.floor(i / 2) });
  const full = parts.length <= 4 ? parts : parts.slice(0, 3);
  full.forEach((b, i) => {
    const { x: cx, y: cy } = cell(i);
    text(fit(b.label.toUpperCase(), 225, 13, true), cx, cy + 15, 13, P.best, { bold: true });
    const valueSize = shrink(b.value, 20, 16, 225 * 0.6, true);
    const value = fit(b.value, 225 * 0.6, valueSize, true);
    text(value, cx, cy + 40, valueSize, P.bone, { bold: true });
    if (b.previous) {
      const left = width(value, valueSize, true) + 6;
      text(fit(T.was(b.previous), 225 - left, 15), cx + left, cy + 40, 15, P.muted);
    }
  });
  if (parts.length > 4) {
    const { x: cx, y: cy } = cell(3);
    text(T.more(parts.length - 3), cx, cy + 15, 13, P.best, { bold: true });
    text(fit(parts.slice(3).map((b) => b.label).join(', '), 225, 15), cx, cy + 40, 15, P.soft);
  }
  return top + height;
}

// ---- Drawing ----

const ART_WAIT_MS = 4000;

function loadImage(src, timeoutMs) {
  return new Promise((resolve) => {
    const img = new Image();
    const timer = setTimeout(() => resolve(undefined), timeoutMs);
    img.onload = () => { clearTimeout(timer); resolve(img); };
    img.onerror = () => { clearTimeout(timer); resolve(undefined); };
    img.src = src;
  });
}

// The card's font family: the serif face when both weights load, else the
// fallbacks.
async function cardFont(timeoutMs) {
  const fonts = globalThis.document?.fonts;
  if (!fonts?.load) return CARD_FALLBACK_FONTS;
  try {
    const loads = Promise.all([fonts.load(`400 20px ${CARD_FONT}`), fonts.load(`700 20px ${CARD_FONT}`)]);
    const got = await Promise.race([loads, new Promise((resolve) => { setTimeout(() => resolve(null), timeoutMs); })]);
    return got && got.every((list) => list.length > 0) ? `${CARD_FONT}, ${CARD_FALLBACK_FONTS}` : CARD_FALLBACK_FONTS;
  } catch {
    return CARD_FALLBACK_FONTS;
  }
}

function roundedPath(ctx, x, y, w, h, r) {
  ctx.beginPath();
  if (r && ctx.roundRect) ctx.roundRect(x, y, w, h, r);
  else ctx.rect(x, y, w, h);
}

export function paintCard(ctx, ops, art, family) {
  const font = (size, bold) => `${bold ? 700 : 400} ${size}px ${family}`;
  ctx.textBaseline = 'alphabetic';
  for (const o of ops) {
    if (o.op === 'rect') {
      ctx.fillStyle = o.fill;
      if (o.radius) {
        roundedPath(ctx, o.x, o.y, o.w, o.h, o.radius);
        ctx.fill();
      } else ctx.fillRect(o.x, o.y, o.w, o.h);
    } else if (o.op === 'outline') {
      ctx.fillStyle = o.colour;
      if (o.radius) {
        ctx.strokeStyle = o.colour;
        ctx.lineWidth = o.width;
        roundedPath(ctx, o.x + o.width / 2, o.y + o.width / 2, o.w - o.width, o.h - o.width, o.radius);
        ctx.stroke();
      } else {
        // Four bars inside the box.
        ctx.fillRect(o.x, o.y, o.w, o.width);
        ctx.fillRect(o.x, o.y + o.h - o.width, o.w, o.width);
        ctx.fillRect(o.x, o.y, o.width, o.h);
        ctx.fillRect(o.x + o.w - o.width, o.y, o.width, o.h);
      }
    } else if (o.op === 'image') {
      const img = art[o.art];
      if (img) ctx.drawImage(img, o.x, o.y, o.w, o.h);
    } else if (o.op === 'circle') {
      ctx.fillStyle = o.fill;
      ctx.beginPath();
      ctx.arc(o.x, o.y, o.r, 0, Math.PI * 2);
      ctx.fill();
    } else if (o.op === 'text') {
      ctx.font = font(o.size, o.bold);
      ctx.fillStyle = o.colour;
      ctx.textAlign = o.align;
      ctx.fillText(o.text, o.x, o.y);
    }
  }
}

// Draws the card; gives {canvas, png} (`png` a PNG Blob, or null when the
// canvas cannot give one).
export async function drawShareCard(view, { artWaitMs = ART_WAIT_MS } = {}) {
  const canvas = document.createElement('canvas');
  canvas.className = 'share-card';
  canvas.width = CARD_WIDTH;
  canvas.height = CARD_HEIGHT;
  canvas.setAttribute('role', 'img');
  canvas.setAttribute('aria-label', 'The results card');
  const [background, logo, family] = await Promise.all([
    loadImage(CARD_ART.background, artWaitMs), loadImage(CARD_ART.logo, artWaitMs), cardFont(artWaitMs),
  ]);
  const ctx = canvas.getContext('2d');
  const measure = (t, size, bold) => {
    ctx.font = `${bold ? 700 : 400} ${size}px ${family}`;
    return ctx.measureText(t).width;
  };
  paintCard(ctx, shareCardLayout(view, measure), { background, logo }, family);
  const png = await new Promise((resolve) => {
    try {
      canvas.toBlob((blob) => resolve(blob), 'image/png');
    } catch {
      resolve(null);
    }
  });
  return { canvas, png };
}
