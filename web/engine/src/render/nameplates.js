// Name plates over players, monsters and some objects: a short name, a
// second line, a coloured mark, a bar, a status icon and a laurel wreath for
// honoured players. The software view collects candidates while it draws its
// billboards and paints them after presenting, on an overlay canvas at screen
// resolution or on the view canvas itself; plates step up to avoid each
// other. Everything here draws on any 2D context, so other views can use it.
// Plate texts come from players: they are only ever drawn as canvas text.

export const PLATE_TEXT_MAX = 32;
export const PLATE_SUB_MAX = 34;
export const PLATE_DEPTH_MAX = 2048;
const FAMILY = "system-ui, sans-serif";
const LAUREL_GAP = 3;
const MARK_GAP = 3;
const BAR_GAP = 2;
const TRIES = 3;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
// The first n characters, never splitting a character in two.
const cut = (text, n) => Array.from(String(text ?? "")).slice(0, n).join("");

// Sizes that follow the font size w.
export function markMetrics(w) {
  return { mark: Math.round(0.95 * w), gap: MARK_GAP, bar: Math.max(3, Math.round(w / 4)), barGap: BAR_GAP };
}

// Rows a plate needs below its baseline and width beside its text.
export function plateExtent(plate, w) {
  const m = markMetrics(w);
  const below = plate.bar !== undefined && plate.bar !== null ? m.bar + m.barGap : 0;
  const extra = plate.mark || plate.markImg ? 2 * (m.mark + m.gap) : 0;
  return { below, extra };
}

export function outlineWidth(size) {
  return Math.max(3, Math.round((size * 2) / 7));
}

// ----------------------------------------------------------------- candidates

// The plate a billboard offers, or nothing: `column` and `baseRow` place the
// billboard's foot on the image, `pixelHeight` is its drawn height, `depth`
// its distance; `view` gives the image's `width` and `height` and, for
// plates that must be seen to show (`checked`), `surfaceDepth` (column, row).
export function plateCandidate(billboard, column, baseRow, pixelHeight, depth, view, checked = false) {
  const plate = billboard?.nameplate;
  if (!plate || billboard.dying || !(depth <= PLATE_DEPTH_MAX)) return undefined;
  const x = Math.round(column);
  const y = Math.max(12, Math.floor(baseRow - pixelHeight - 3));
  if (!(x >= 0 && x < view.width) || !(y < view.height)) return undefined;
  if (checked && view.surfaceDepth(x, Math.max(0, y)) < depth) return undefined;
  return { plate, x, y, height: pixelHeight, depth };
}

// ------------------------------------------------------------------ placement

const overlaps = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;

// Places plates nearest first, minor plates last; each takes its own row or
// one or two lines higher, whichever first overlaps no placed plate, else it
// is not shown. Items: {x, y, width, depth, minor}.
export function placeNameplates(items, size) {
  const order = items.map((item, index) => ({ item, index }));
  order.sort((a, b) => Number(Boolean(a.item.minor)) - Number(Boolean(b.item.minor)) || a.item.depth - b.item.depth || a.index - b.index);
  const line = size + 4;
  const placed = [];
  for (const { item, index } of order) {
    for (let t = 0; t < TRIES; t++) {
      const y = item.y - t * line;
      const box = { x: Math.floor(item.x - item.width / 2) - 2, y: y - size - 2, w: Math.ceil(item.width) + 4, h: size + 4 };
      if (placed.some((p) => overlaps(p.box, box))) continue;
      placed.push({ index, x: item.x, y, box });
      break;
    }
  }
  return placed;
}

// -------------------------------------------------------------------- drawing

const font = (weight, px, italic = false) => `${italic ? "italic " : ""}${weight} ${px}px ${FAMILY}`;

// Whether an image (element, bitmap or canvas) can be drawn now.
function loaded(img) {
  if (!img) return false;
  if (typeof img.complete === "boolean") return img.complete && img.naturalWidth > 0;
  return img.width > 0;
}

function shadowed(ctx, text, x, y, colour, shadow) {
  ctx.fillStyle = shadow;
  ctx.fillText(text, x + 1, y + 1);
  ctx.fillStyle = colour;
  ctx.fillText(text, x, y);
}

// A status over the name: its image once loaded, else its text. Gives the
// box it covered.
export function drawStatusIcon(ctx, status, x, y, size, shadow) {
  const anchor = y - size - 2;
  if (loaded(status?.img)) {
    const s = Math.round(1.7 * size);
    const left = Math.round(x - s / 2);
    const top = anchor - 1 - s;
    ctx.drawImage(status.img, left, top, s, s);
    return { x: left - 2, y: top - 2, w: s + 4, h: s + 4 };
  }
  if (!status?.text) return undefined;
  const px = Math.max(9, Math.round(0.85 * size));
  ctx.font = font(700, px);
  ctx.textAlign = "center";
  ctx.textBaseline = "bottom";
  shadowed(ctx, status.text, x, anchor - 2, status.color ?? "#fff", shadow);
  const w = ctx.measureText(status.text).width;
  return { x: Math.floor(x - w / 2) - 3, y: anchor - 2 - px - 3, w: Math.ceil(w) + 7, h: px + 6 };
}

// The mark square left of the text (and laurel) and the bar under it. Gives
// the boxes covered.
export function drawMarkAndBar(ctx, plate, x, y, size, shadow, textWidth, laurelSpace) {
  const m = markMetrics(size);
  const boxes = [];
  if (plate.mark || plate.markImg) {
    const s = m.mark;
    const sx = Math.round(x - textWidth / 2 - laurelSpace - m.gap - s);
    const sy = y - s - 1;
    ctx.fillStyle = shadow;
    ctx.fillRect(sx - 1, sy - 1, s + 2, s + 2);
    ctx.fillStyle = plate.markColor ?? plate.color ?? "#fff";
    ctx.fillRect(sx, sy, s, s);
    if (plate.markImg) {
      const inset = Math.max(1, Math.round(0.1 * s));
      if (loaded(plate.markImg)) ctx.drawImage(plate.markImg, sx + inset, sy + inset, s - 2 * inset, s - 2 * inset);
    } else {
      ctx.font = font(700, Math.max(8, Math.round(0.8 * s)));
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.fillStyle = shadow;
      ctx.fillText(String(plate.mark), sx + s / 2, sy + s / 2 + 1);
    }
    boxes.push({ x: sx - 3, y: sy - 3, w: s + 6, h: s + 6 });
  }
  if (plate.bar !== undefined && plate.bar !== null) {
    const bw = clamp(Math.round(textWidth), 28, 72);
    const bx = Math.round(x - bw / 2);
    const by = y + m.barGap;
    ctx.fillStyle = shadow;
    ctx.fillRect(bx - 1, by - 1, bw + 2, m.bar + 2);
    ctx.fillStyle = plate.barColor ?? plate.color ?? "#fff";
    ctx.fillRect(bx, by, Math.round(bw * clamp(Number(plate.bar) || 0, 0, 1)), m.bar);
    boxes.push({ x: bx - 3, y: by - 3, w: bw + 6, h: m.bar + 6 });
  }
  return boxes;
}

// ------------------------------------------------------------------ laurels

const FULL = Object.freeze({ positions: [0.2, 0.42, 0.64, 0.84], leaf: { rx: 2.3, ry: 0.95, offset: 1.9 } });
const SMALL = Object.freeze({ positions: [0.3, 0.66], leaf: { rx: 3.3, ry: 1.55, offset: 2.6 } });
const LEAF_TURN = 0.62;

// Stems and leaves of a wreath in a 24 x 24 box: per side a quadratic stem,
// two leaves at each position along it and a tip leaf at its end.
export function laurelGeometry(positions, { rx, ry, offset }) {
  const stems = [];
  const leaves = [];
  for (const n of [-1, 1]) {
    const p0 = [12 + 1.5 * n, 21.5];
    const c = [12 + 10.5 * n, 18];
    const p1 = [12 + 6.5 * n, 3.5];
    stems.push({ from: p0, control: c, to: p1 });
    for (const t of positions) {
      const u = 1 - t;
      const px = u * u * p0[0] + 2 * u * t * c[0] + t * t * p1[0];
      const py = u * u * p0[1] + 2 * u * t * c[1] + t * t * p1[1];
      const tangent = Math.atan2(2 * u * (c[1] - p0[1]) + 2 * t * (p1[1] - c[1]), 2 * u * (c[0] - p0[0]) + 2 * t * (p1[0] - c[0]));
      for (const side of [-1, 1]) {
        const angle = tangent + side * LEAF_TURN;
        leaves.push({ cx: px + offset * Math.cos(angle), cy: py + offset * Math.sin(angle), rx, ry, angle });
      }
    }
    const end = Math.atan2(p1[1] - c[1], p1[0] - c[0]);
    const reach = Math.min(0.9 * offset, 1.7);
    leaves.push({ cx: p1[0] + reach * Math.cos(end), cy: p1[1] + reach * Math.sin(end), rx: Math.min(0.95 * rx, 2.2), ry: 1.05 * ry, angle: end });
  }
  return { stems, leaves };
}

const wreath = (small) => (small ? SMALL : FULL);

// A wreath of `size` pixels with its top left at (x, y).
export function drawLaurel(ctx, x, y, size, colour, shadow) {
  const small = size < 15;
  const { positions, leaf } = wreath(small);
  const { stems, leaves } = laurelGeometry(positions, leaf);
  const scale = size / 24;
  const k = clamp(20 / Math.max(1, size), 1, 1.8);
  const paint = (ox, oy, fill) => {
    ctx.save();
    ctx.translate(ox, oy);
    ctx.scale(scale, scale);
    ctx.strokeStyle = fill;
    ctx.fillStyle = fill;
    ctx.lineWidth = 1.2 * k;
    ctx.lineCap = "round";
    for (const s of stems) {
      ctx.beginPath();
      ctx.moveTo(s.from[0], s.from[1]);
      ctx.quadraticCurveTo(s.control[0], s.control[1], s.to[0], s.to[1]);
      ctx.stroke();
    }
    for (const l of leaves) {
      ctx.beginPath();
      ctx.ellipse(l.cx, l.cy, l.rx, Math.min(0.6 * l.rx, l.ry * (small ? 1 : k)), l.angle, 0, 2 * Math.PI);
      ctx.fill();
    }
    ctx.restore();
  };
  if (shadow) paint(x + 1, y + 1, shadow);
  paint(x, y, colour);
}

const num = (v) => {
  const r = Math.round(v * 100) / 100;
  return String(Object.is(r, -0) ? 0 : r);
};
const plain = (text) => String(text ?? "").replace(/[&<>"]/g, "");

// The wreath as SVG markup in the text's colour. The label (from a caller,
// perhaps from a player) loses &, <, > and double quotes, so the markup
// stays what it is.
export function laurelSvg(cls = "laurel", label = undefined, small = false) {
  const { positions, leaf } = wreath(small);
  const { stems, leaves } = laurelGeometry(positions, leaf);
  const access = label === undefined || label === null ? 'aria-hidden="true"' : `role="img" aria-label="${plain(label)}"`;
  const paths = stems.map((s) => `<path d="M${num(s.from[0])} ${num(s.from[1])} Q${num(s.control[0])} ${num(s.control[1])} ${num(s.to[0])} ${num(s.to[1])}"/>`);
  const ellipses = leaves.map((l) => {
    const [cx, cy] = [num(l.cx), num(l.cy)];
    return `<ellipse cx="${cx}" cy="${cy}" rx="${num(l.rx)}" ry="${num(l.ry)}" transform="rotate(${num((l.angle * 180) / Math.PI)} ${cx} ${cy})"/>`;
  });
  return `<svg xmlns="http://www.w3.org/2000/svg" class="${plain(cls)}" viewBox="0 0 24 24" focusable="false" ${access}>`
    + `<g fill="none" stroke="currentColor" stroke-width="${small ? 1.7 : 1.2}" stroke-linecap="round">${paths.join("")}</g>`
    + `<g fill="currentColor">${ellipses.join("")}</g></svg>`;
}

// ------------------------------------------------------------------- plates

// Paints the candidates on a context whose pixels are `scale` image pixels
// each; `size` is the name font size. Gives the boxes drawn over (margins
// included) and how many plates showed.
export function paintNameplates(ctx, candidates, { scale = 1, size, shadow = "#000" }) {
  const w = size;
  const m = Math.max(9, Math.round(0.8 * w));
  const laurelSize = Math.round(1.05 * w);
  const nameFont = font(600, w);
  const subFont = font(500, m, true);
  const items = candidates.map((c) => {
    const plate = c.plate;
    const text = cut(plate.text, PLATE_TEXT_MAX);
    const sub = plate.sub ? cut(plate.sub, PLATE_SUB_MAX) : "";
    ctx.font = nameFont;
    const textWidth = ctx.measureText(text).width;
    let subWidth = 0;
    if (sub) {
      ctx.font = subFont;
      subWidth = ctx.measureText(sub).width;
    }
    const { below, extra } = plateExtent(plate, w);
    const laurel = plate.laurel ? 2 * (laurelSize + LAUREL_GAP) : 0;
    const lift = (sub ? m + 2 : 0) + below;
    return {
      plate, text, sub, textWidth, below,
      x: Math.round(c.x * scale),
      y: Math.round(c.y * scale) - lift,
      width: Math.max(textWidth + laurel + extra, subWidth),
      depth: c.depth,
      minor: Boolean(plate.minor),
    };
  });
  const boxes = [];
  const placed = placeNameplates(items, w);
  for (const { index, y } of placed) {
    const item = items[index];
    const { plate, text, textWidth, x } = item;
    const colour = plate.color ?? "#fff";
    ctx.font = nameFont;
    ctx.textAlign = "center";
    ctx.textBaseline = "bottom";
    let margin = 3;
    if (plate.outline) {
      ctx.lineJoin = "round";
      ctx.lineWidth = outlineWidth(w);
      ctx.strokeStyle = plate.outline;
      ctx.strokeText(text, x, y);
      margin += Math.ceil(outlineWidth(w) / 2);
      ctx.fillStyle = colour;
      ctx.fillText(text, x, y);
    } else {
      shadowed(ctx, text, x, y, colour, shadow);
    }
    boxes.push({ x: Math.floor(x - textWidth / 2) - margin, y: y - w - margin, w: Math.ceil(textWidth) + 2 * margin, h: w + 2 * margin });
    let laurelSpace = 0;
    if (plate.laurel) {
      const lx = Math.round(x - textWidth / 2 - LAUREL_GAP - laurelSize);
      const ly = y - laurelSize - 1;
      drawLaurel(ctx, lx, ly, laurelSize, plate.laurel, shadow);
      boxes.push({ x: lx - 2, y: ly - 2, w: laurelSize + 4, h: laurelSize + 4 });
      laurelSpace = laurelSize + LAUREL_GAP;
    }
    boxes.push(...drawMarkAndBar(ctx, plate, x, y, w, shadow, textWidth, laurelSpace));
    if (item.sub) {
      const sy = y + item.below + m + 2;
      ctx.font = subFont;
      ctx.textAlign = "center";
      ctx.textBaseline = "bottom";
      ctx.fillStyle = shadow;
      ctx.fillText(item.sub, x + 1, sy + 1);
      const alpha = ctx.globalAlpha;
      ctx.globalAlpha = alpha * 0.85;
      ctx.fillStyle = plate.subColor ?? colour;
      ctx.fillText(item.sub, x, sy);
      ctx.globalAlpha = alpha;
      const sw = ctx.measureText(item.sub).width;
      boxes.push({ x: Math.floor(x - sw / 2) - 3, y: sy - m - 3, w: Math.ceil(sw) + 7, h: m + 6 });
    }
    if (plate.status) {
      const box = drawStatusIcon(ctx, plate.status, x, y, w, shadow);
      if (box) boxes.push(box);
    }
  }
  return { boxes, shown: placed.length };
}

const overlayBoxes = new WeakMap(); // overlay canvas → boxes of its last frame

// The plates of a frame of the software view: on `overlay` when given
// (cleared where the last frame drew, hidden while it shows no plate), else
// on the view canvas unless its picture is turned (the transposed layout).
export function drawNameplates(candidates, { overlay, canvas, outputWidth, transposed = false, nameScale = 1, shadow = "#000" }) {
  const target = overlay ?? (transposed ? undefined : canvas);
  if (!target) return 0;
  const ctx = target.getContext("2d");
  // A headless canvas without text draws no plates.
  if (typeof ctx?.fillText !== "function") return 0;
  if (overlay) {
    for (const b of overlayBoxes.get(overlay) ?? []) ctx.clearRect(b.x, b.y, b.w, b.h);
  }
  const scale = target.width / outputWidth;
  const size = Math.round(clamp(12 * scale, 11, 16)) * (overlay ? nameScale : 1);
  const { boxes, shown } = candidates.length ? paintNameplates(ctx, candidates, { scale, size, shadow }) : { boxes: [], shown: 0 };
  if (overlay) {
    overlayBoxes.set(overlay, boxes);
    const visibility = shown > 0 ? "visible" : "hidden";
    if (overlay.style && overlay.style.visibility !== visibility) overlay.style.visibility = visibility;
  }
  return shown;
}
