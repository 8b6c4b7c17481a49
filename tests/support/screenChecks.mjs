// The checks made on every screen of the tour, through the same small page
// interface the tour drives (`evaluate`, `screenshot`), so that they run alike
// in Chromium and in the app's own web view:
// - axe-core, injected as a script, with the rules a player meets first:
//   colour contrast (WCAG 2.1 AA), names of controls and links, form labels,
//   and ARIA. Text that axe cannot judge because it lies on a picture is
//   measured here against the picture under it (the text made transparent
//   for one screenshot).
// - the arena's HUD: two panels a player must see (spell bar, vitals, chat,
//   info box, minimap, touch buttons, a toast) lying on one another.
// - layout: text cut by its own box or an ancestor's, two texts drawn one
//   over the other on the same layer, two visible controls
//   on top of one another, a control covered by something that is not a
//   dialog, a control outside the window, a control with an empty face, and
//   hover or tooltip text left over from the screen before.
// A finding is { screen, rule, element, detail }.
import { existsSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { join } from 'node:path';

const root = fileURLToPath(new URL('../..', import.meta.url));
const requireFromWeb = createRequire(join(root, 'web', 'package.json'));
const AXE_SOURCE = readFileSync(requireFromWeb.resolve('axe-core/axe.min.js'), 'utf8');

export const AXE_RULES = Object.freeze([
  'color-contrast',
  'button-name', 'link-name', 'input-button-name', 'label', 'select-name', 'image-alt', 'frame-title',
  'aria-allowed-attr', 'aria-allowed-role', 'aria-command-name', 'aria-dialog-name', 'aria-hidden-body', 'aria-hidden-focus',
  'aria-input-field-name', 'aria-meter-name', 'aria-progressbar-name', 'aria-prohibited-attr', 'aria-required-attr',
  'aria-required-children', 'aria-required-parent', 'aria-roles', 'aria-toggle-field-name', 'aria-tooltip-name',
  'aria-valid-attr', 'aria-valid-attr-value', 'aria-deprecated-role', 'nested-interactive',
]);

// Large text (WCAG): 24 px, or 18.66 px bold, as drawn.
export function contrastNeeded(sizePx, weight) {
  return sizePx >= 24 || (sizePx >= 18.66 && weight >= 700) ? 3 : 4.5;
}

function luminance([r, g, b]) {
  const lin = (c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

export function contrastRatio(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// Runs `fn` in the page with `arg` (plain data) and the functions
// `helpers` after it, written out as one expression: the page's own policy
// forbids building functions from text in the page, and the app's engine
// takes a script as text only.
function inPage(page, fn, arg, ...helpers) {
  return page.evaluate(`(${fn})(${JSON.stringify(arg) ?? 'undefined'}${helpers.map((h) => `, ${h}`).join('')})`);
}

// Runs axe in the page (injecting it once) and gives its violations and
// the colour-contrast checks it left open because of a picture.
async function runAxe(page) {
  if (!await page.evaluate(() => Boolean(window.axe))) await page.evaluate(`(() => {\n${AXE_SOURCE}\n})()`);
  return inPage(page, async ({ rules }, name, underTip, layerOf) => {
    const known = new Set(window.axe.getRules().map((r) => r.ruleId));
    const result = await window.axe.run(document, {
      runOnly: { type: 'rule', values: rules.filter((r) => known.has(r)) },
      resultTypes: ['violations', 'incomplete'],
    });
    // axe's own selector for the element, which is the same for the same
    // page; the words shown go to the detail unless they name a control.
    const describe = (node) => {
      const el = document.querySelector(node.target.join(' '));
      const { label, words } = el ? name(el) : { label: '', words: '' };
      return { element: `${node.target.join(' ')}${label ? ` "${label}"` : ''}`, words };
    };
    const withWords = (detail, words) => (words ? `${detail} (${JSON.stringify(words)})` : detail);
    const violations = [];
    for (const v of result.violations) {
      for (const node of v.nodes) {
        const { element, words } = describe(node);
        violations.push({ rule: v.id, element, detail: withWords(node.failureSummary?.split('\n').slice(1, 2).join(' ').trim() || v.help, words) });
      }
    }
    // Text on a picture: axe says it cannot tell. Mark those for measuring.
    let mark = 0;
    const onPicture = [];
    for (const v of result.incomplete.filter((i) => i.id === 'color-contrast')) {
      for (const node of v.nodes) {
        const el = document.querySelector(node.target.join(' '));
        const key = node.any?.[0]?.data?.messageKey;
        if (!el || !['bgImage', 'bgGradient', 'imgNode', 'bgOverlap', 'elmPartiallyObscured', 'elmPartiallyObscuring'].includes(key)) continue;
        // Text under a dialog, a modal dialog's backdrop, a tooltip or a
        // painted screen that lies over it is not what the player reads now.
        const r = el.getBoundingClientRect();
        const stack = document.elementsFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        const own = stack.findIndex((e) => el.contains(e) || e.contains(el));
        const cover = underTip(el) || stack.slice(0, own < 0 ? stack.length : own)
          .some((e) => { const layer = layerOf(e); return layer && !layer.contains(el); });
        if (cover) continue;
        onPicture.push({ mark, target: node.target.join(' '), ...describe(node) });
        mark += 1;
      }
    }
    return { violations, onPicture };
  }, { rules: AXE_RULES }, elementName, underTooltip, layerOf);
}

// The layer a player sees `e` on when it is not the page itself, run in the
// page: a dialog, a painted screen laid over another, or the backdrop of a
// modal dialog; null on the page.
function layerOf(e) {
  return e.closest('[role="dialog"], [role="alertdialog"], [aria-modal="true"], .mw-stage')
    ?? (e.querySelector(':scope > [aria-modal="true"]') ? e : null);
}

// Text found by runAxe, measured against the picture under it: the
// screenshot is taken with the text transparent, then each text's own
// colour is compared with the mean colour of the pixels under its glyph
// boxes. A screen may redraw its text at any moment (the scoreboard and
// the tavern rows do, every second or so): the text is made transparent by
// a style sheet naming each element's selector, which holds for a copy
// drawn in its place, and a text whose glyph boxes moved or went while the
// picture was taken is measured again on another picture, never on one
// that may show its own glyphs.
const PICTURE_TRIES = 3;

async function measureOnPicture(page, onPicture) {
  const findings = [];
  let left = onPicture;
  for (let tries = 0; left.length && tries < PICTURE_TRIES; tries += 1) {
    const { inks, steady, covered } = await measureOnce(page, left);
    for (const ink of inks.filter((i) => steady.includes(i.mark))) {
      const finding = judgeInk(ink, onPicture.find((p) => p.mark === ink.mark));
      if (finding) findings.push(finding);
    }
    // A text its selector no longer finds is gone from the screen; one a
    // tooltip has come up over is covered.
    left = left.filter((p) => inks.some((i) => i.mark === p.mark) && !steady.includes(p.mark) && !covered.includes(p.mark));
  }
  return findings;
}

// Whether a shown tooltip lies over the middle of `el`, run in the page. A
// tooltip lets the pointer through, so no hit test finds it; and the
// page's own tip comes up only once the pointer has rested a while, which
// may be in the middle of the checks.
function underTooltip(el) {
  const r = el.getBoundingClientRect();
  const [x, y] = [r.left + r.width / 2, r.top + r.height / 2];
  return [...document.querySelectorAll('[role="tooltip"]')].some((tip) => {
    const q = tip.getBoundingClientRect();
    const shown = tip.getClientRects().length > 0 && getComputedStyle(tip).visibility !== 'hidden';
    return shown && !tip.contains(el) && x >= q.left && x <= q.right && y >= q.top && y <= q.bottom;
  });
}

// The boxes of an element's own text runs, run in the page.
function glyphBoxes(el) {
  const rects = [];
  for (const node of el.childNodes) {
    if (node.nodeType !== 3 || !node.textContent.trim()) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    for (const r of range.getClientRects()) if (r.width > 0 && r.height > 0) rects.push([r.left, r.top, r.width, r.height]);
  }
  return rects;
}

// One picture for the texts `items` ({ mark, target }): their inks (own
// colour, size, glyph boxes, the mean colour under them) and the marks of
// those whose glyph boxes stood still while the picture was taken.
async function measureOnce(page, items) {
  const inks = await inPage(page, async ({ items: list }, boxesOf) => {
    const out = [];
    for (const { mark, target } of list) {
      const el = document.querySelector(target);
      if (!el) continue;
      const style = getComputedStyle(el);
      const box = el.getBoundingClientRect();
      // The drawn size: the font size times the scale of any transform.
      const scale = el.offsetHeight ? box.height / el.offsetHeight : 1;
      const rgb = (style.color.match(/[\d.]+/g) ?? ['0', '0', '0']).map(Number);
      out.push({ mark, target, rgb: rgb.slice(0, 3), alpha: rgb[3] ?? 1, size: parseFloat(style.fontSize) * scale, weight: Number(style.fontWeight) || 400, rects: boxesOf(el) });
    }
    const sheet = document.createElement('style');
    sheet.id = 'tour-ink';
    sheet.textContent = out.map((i) => `${i.target} { color: transparent !important; text-shadow: none !important; }`).join('\n');
    document.head.append(sheet);
    // Drawn before the picture is taken.
    await new Promise((resolve) => { requestAnimationFrame(() => requestAnimationFrame(resolve)); });
    return out;
  }, { items }, glyphBoxes);
  let shot;
  let after;
  try {
    shot = await page.screenshot();
  } finally {
    // The glyph boxes of the text each selector names now, if it was
    // still transparent; 'covered' if a tooltip has come up over it.
    after = await inPage(page, ({ targets }, boxesOf, underTip) => {
      const boxes = targets.map((target) => {
        const el = document.querySelector(target);
        if (el && underTip(el)) return 'covered';
        return el && getComputedStyle(el).color === 'rgba(0, 0, 0, 0)' ? boxesOf(el) : null;
      });
      document.getElementById('tour-ink')?.remove();
      return boxes;
    }, { targets: inks.map((i) => i.target) }, glyphBoxes, underTooltip);
  }
  const same = (a, b) => Array.isArray(b) && a.length === b.length && a.every((r, i) => r.every((v, j) => Math.abs(v - b[i][j]) < 0.5));
  const steady = inks.filter((ink, i) => same(ink.rects, after[i])).map((ink) => ink.mark);
  const covered = inks.filter((ink, i) => after[i] === 'covered').map((ink) => ink.mark);
  const under = await page.evaluate(async ({ png, boxes }) => {
    const img = new Image();
    img.src = `data:image/png;base64,${png}`;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const g = canvas.getContext('2d', { willReadFrequently: true });
    g.drawImage(img, 0, 0);
    const k = img.naturalWidth / window.innerWidth;
    return boxes.map((rects) => {
      let n = 0;
      const sum = [0, 0, 0];
      for (const [x, y, w, h] of rects) {
        const x0 = Math.max(0, Math.floor(x * k));
        const y0 = Math.max(0, Math.floor(y * k));
        const x1 = Math.min(canvas.width, Math.ceil((x + w) * k));
        const y1 = Math.min(canvas.height, Math.ceil((y + h) * k));
        if (x1 <= x0 || y1 <= y0) continue;
        const data = g.getImageData(x0, y0, x1 - x0, y1 - y0).data;
        for (let i = 0; i < data.length; i += 4) {
          sum[0] += data[i]; sum[1] += data[i + 1]; sum[2] += data[i + 2];
          n += 1;
        }
      }
      return n ? sum.map((s) => s / n) : null;
    });
  }, { png: Buffer.from(shot).toString('base64'), boxes: inks.map((i) => i.rects) });
  return { inks: inks.map((ink, i) => ({ ...ink, bg: under[i] })), steady, covered };
}

// A finding for a text measured on the picture, or none.
function judgeInk(ink, { element, words }) {
  const { bg } = ink;
  if (!bg || ink.alpha === 0) return null;
  const fg = ink.rgb.map((c, j) => c * ink.alpha + bg[j] * (1 - ink.alpha));
  const ratio = contrastRatio(fg, bg);
  const needed = contrastNeeded(ink.size, ink.weight);
  if (ratio >= needed) return null;
  const hex = (c) => `#${c.map((v) => Math.round(v).toString(16).padStart(2, '0')).join('')}`;
  return { rule: 'color-contrast', element, detail: `${ratio.toFixed(2)}:1 on the picture (${hex(fg)} on ${hex(bg)}), needs ${needed}:1${words ? ` (${JSON.stringify(words)})` : ''}` };
}

// How a finding names an element, run in the page. The same screen must
// give the same name on every run and in either engine: a control is named
// by its label with numbers masked (clocks, counts and dates change between
// runs); other elements only by their selector, unless a bare tag needs its
// words to tell it apart. Words inside live text (status lines, timers,
// progress) never name anything. The words not used for the name are given
// back for the finding's detail.
export function elementName(el) {
  // Only the start of a label: a long one ends in what changes (an arena
  // row's players).
  const LABEL = 32;
  const control = el.matches('button, a[href], input, select, textarea, label, summary, [role="button"], [role="link"], [role="tab"], [role="menuitem"], [role="option"], [role="checkbox"], [role="radio"], [role="switch"], [role="slider"]');
  const text = (value) => (value ?? '').trim().replace(/\s+/g, ' ');
  const own = control
    ? text(el.getAttribute('aria-label')) || text(el.innerText) || text(el.getAttribute('title') ?? el.dataset.mwTitle) || text(el.getAttribute('placeholder'))
    : text(el.innerText) || text(el.getAttribute('aria-label'));
  const live = el.closest('[aria-live], [role="status"], [role="timer"], [role="log"], [role="progressbar"], [role="alert"], time');
  const bare = !el.id && !el.classList.length;
  const named = !live && (control || bare);
  return { label: named ? own.replace(/\d+/g, '#').slice(0, LABEL) : '', words: named ? '' : own.slice(0, 60) };
}

// The layout rules, run in the page. Kept free of outside names so that it
// can be sent to any engine as it stands.
export function layoutFindingsInPage(_, name, layerOf) {
  const out = [];
  const W = window.innerWidth;
  const H = window.innerHeight;
  const describe = (el) => {
    let sel = el.tagName.toLowerCase();
    if (el.id) sel += `#${el.id}`;
    for (const c of [...el.classList].slice(0, 3)) sel += `.${c}`;
    if (el.dataset?.control) sel += `[data-control="${el.dataset.control}"]`;
    const { label } = name(el);
    return label ? `${sel} "${label}"` : sel;
  };
  // The words of a text element, for the detail.
  const withWords = (detail, el) => {
    const { words } = name(el);
    return words ? `${detail} (${JSON.stringify(words)})` : detail;
  };
  // Drawn on the screen, whether or not assistive technology is told of it
  // (a control's logo is hidden from it when the control is named).
  const onScreen = (el) => {
    if (!el.isConnected || el.closest('[hidden]')) return false;
    const s = getComputedStyle(el);
    if (s.visibility === 'hidden' || s.display === 'none') return false;
    for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
      if (Number(getComputedStyle(a).opacity) === 0) return false;
    }
    const r = el.getBoundingClientRect();
    return r.width > 0.5 && r.height > 0.5;
  };
  // Drawn and told to assistive technology.
  const visible = (el) => !el.closest('[inert], [aria-hidden="true"]') && onScreen(el);
  const clips = (s) => ['hidden', 'clip'].includes(s.overflowX) || ['hidden', 'clip'].includes(s.overflowY);
  const scrolls = (s) => ['auto', 'scroll'].includes(s.overflowX) || ['auto', 'scroll'].includes(s.overflowY);
  const controls = [...document.querySelectorAll('button, a[href], input:not([type="hidden"]), select, textarea, [role="button"], [role="tab"], [role="menuitem"], [role="option"], [role="checkbox"], [role="radio"], [role="switch"], [role="slider"]')]
    .filter((el) => visible(el) && !el.parentElement?.closest('button, a[href], [role="button"]'));
  // Inside a box that scrolls, out of sight is only scrolled away.
  const inScrolledAway = (el, r) => {
    for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (!scrolls(s)) continue;
      const b = a.getBoundingClientRect();
      if (r.bottom <= b.top + 1 || r.top >= b.bottom - 1 || r.right <= b.left + 1 || r.left >= b.right - 1) return true;
    }
    return false;
  };

  // Where a text run's glyphs are inked, from top to bottom: the font's box of
  // each line (what the run's rectangles are) less the room the font keeps
  // above the tallest glyph and below the lowest, as the canvas measures them.
  // Measured at a large size: an engine that rounds the metrics to whole
  // pixels would otherwise give a small font's ink a pixel too many.
  const measure = document.createElement('canvas').getContext('2d');
  const inkLines = (text, s, rects) => {
    measure.font = `${s.fontStyle} ${s.fontWeight} 200px ${s.fontFamily}`;
    const m = measure.measureText(text.trim());
    const box = m.fontBoundingBoxAscent + m.fontBoundingBoxDescent;
    return rects.map((r) => {
      // From the measured size to the run's as drawn (its box is the font's).
      const k = box > 0 ? r.height / box : 1;
      const baseline = r.top + m.fontBoundingBoxAscent * k;
      return { top: baseline - m.actualBoundingBoxAscent * k, bottom: baseline + m.actualBoundingBoxDescent * k };
    });
  };
  const inkOf = (text, s, rects) => {
    const lines = inkLines(text, s, rects);
    return { top: Math.min(...lines.map((l) => l.top)), bottom: Math.max(...lines.map((l) => l.bottom)) };
  };

  // Text cut: a text run outside the box of the element that holds it when
  // that element hides overflow, or outside a hiding ancestor's box.
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const seen = new Set();
  // Every run drawn, for the rule on text over text below.
  const runs = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (!node.textContent.trim()) continue;
    const el = node.parentElement;
    if (!el || ['SCRIPT', 'STYLE', 'NOSCRIPT', 'OPTION', 'TEXTAREA', 'TITLE'].includes(el.tagName) || !onScreen(el)) continue;
    const range = document.createRange();
    range.selectNodeContents(node);
    const rects = [...range.getClientRects()].filter((r) => r.width > 0.5 && r.height > 0.5);
    if (!rects.length) continue;
    runs.push({ el, node, rects });
    if (seen.has(el) || !visible(el)) continue;
    const t = {
      left: Math.min(...rects.map((r) => r.left)), right: Math.max(...rects.map((r) => r.right)),
      top: Math.min(...rects.map((r) => r.top)), bottom: Math.max(...rects.map((r) => r.bottom)),
    };
    if (inScrolledAway(el, t)) continue;
    const s = getComputedStyle(el);
    // Whole pixels (scrollWidth) hide an overflow of a fraction: measure the
    // run against the content box as drawn.
    const box = el.getBoundingClientRect();
    const k = el.offsetWidth ? box.width / el.offsetWidth : 1;
    const inner = box.width - (parseFloat(s.paddingLeft) + parseFloat(s.paddingRight) + parseFloat(s.borderLeftWidth) + parseFloat(s.borderRightWidth)) * k;
    if (s.textOverflow === 'ellipsis' && clips(s) && (el.scrollWidth > el.clientWidth + 1 || t.right - t.left > inner + 0.05)) {
      seen.add(el);
      out.push({ rule: 'text-cut', element: describe(el), detail: withWords('ends in an ellipsis: its box is too narrow', el) });
      continue;
    }
    const ink = inkOf(node.textContent, s, rects);
    for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
      const as = getComputedStyle(a);
      // Past a box that scrolls, the text is scrolled to, not cut.
      if (scrolls(as)) break;
      if (!clips(as)) continue;
      const b = a.getBoundingClientRect();
      const slack = 1.5;
      const cutX = ['hidden', 'clip'].includes(as.overflowX) && (t.left < b.left - slack || t.right > b.right + slack);
      // Above and below, what counts is the glyphs' ink, not the font's box
      // around them: a box as tall as the font's size keeps the line but cuts
      // the descenders.
      const cutY = ['hidden', 'clip'].includes(as.overflowY) && (ink.top < b.top - 0.75 || ink.bottom > b.bottom + 0.75);
      if (cutX || cutY) {
        seen.add(el);
        out.push({ rule: 'text-cut', element: describe(el), detail: withWords(a === el ? 'overflows its own box, which hides it' : `cut by ${describe(a).slice(0, 80)}`, el) });
        break;
      }
    }
    const inScroller = (() => { for (let a = el.parentElement; a && a !== document.body; a = a.parentElement) if (scrolls(getComputedStyle(a))) return true; return false; })();
    if (!seen.has(el) && !inScroller && (t.right > W + 1.5 || t.left < -1.5 || t.bottom > H + 1.5 || t.top < -1.5)) {
      seen.add(el);
      out.push({ rule: 'text-cut', element: describe(el), detail: withWords('runs past the window', el) });
    }
  }

  // Text over text: two runs of different elements, neither holding the
  // other, whose glyphs are drawn on one another, both seen. A run shows
  // only inside the boxes that clip it (overflow, scrolling, the window), as
  // the layout places it: a box clips what lies in it, except what is placed
  // absolutely or fixed past it.
  const SLACK = 2;
  const view = { left: 0, top: 0, right: W, bottom: H };
  const meet = (a, b) => ({ left: Math.max(a.left, b.left), top: Math.max(a.top, b.top), right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom) });
  const holdsPlaced = (s, fixed) => (!fixed && s.position !== 'static') || s.transform !== 'none' || s.filter !== 'none' || /paint|layout|strict|content/.test(s.contain);
  const areas = new Map();
  const areaOf = (el) => {
    if (!el || el === document.documentElement) return view;
    if (areas.has(el)) return areas.get(el);
    const s = getComputedStyle(el);
    let holder = el.parentElement;
    if (s.position === 'absolute' || s.position === 'fixed') {
      while (holder && holder !== document.documentElement && !holdsPlaced(getComputedStyle(holder), s.position === 'fixed')) holder = holder.parentElement;
    }
    let area = areaOf(holder);
    // An outer <svg> clips its drawing; the shapes inside it have no box.
    const boxed = el instanceof HTMLElement || (el instanceof SVGSVGElement && !(el.parentElement instanceof SVGElement));
    if (boxed && s.display !== 'contents' && (s.overflowX !== 'visible' || s.overflowY !== 'visible')) {
      const r = el.getBoundingClientRect();
      const k = el.offsetWidth ? r.width / el.offsetWidth : 1;
      const inner = {
        left: r.left + parseFloat(s.borderLeftWidth) * k, right: r.right - parseFloat(s.borderRightWidth) * k,
        top: r.top + parseFloat(s.borderTopWidth) * k, bottom: r.bottom - parseFloat(s.borderBottomWidth) * k,
      };
      area = meet(area, {
        left: s.overflowX === 'visible' ? -Infinity : inner.left, right: s.overflowX === 'visible' ? Infinity : inner.right,
        top: s.overflowY === 'visible' ? -Infinity : inner.top, bottom: s.overflowY === 'visible' ? Infinity : inner.bottom,
      });
    }
    areas.set(el, area);
    return area;
  };
  const alphaOf = (colour) => {
    const m = /rgba?\(([^)]+)\)/.exec(colour);
    if (!m) return colour === 'transparent' ? 0 : 1;
    const parts = m[1].split(/[\s,/]+/).filter(Boolean);
    return parts.length > 3 ? parseFloat(parts[3]) : 1;
  };
  // Text whose glyphs are drawn in no colour and cast no shadow is not seen.
  const inked = (s) => alphaOf(s.color) > 0 || alphaOf(s.webkitTextFillColor ?? s.color) > 0 || s.textShadow !== 'none' || s.backgroundClip === 'text' || s.webkitBackgroundClip === 'text';
  const lines = [];
  for (const run of runs) {
    const s = getComputedStyle(run.el);
    if (!inked(s) || parseFloat(s.fontSize) === 0) continue;
    const area = areaOf(run.el);
    run.style = s;
    run.rects.forEach((r, i) => {
      const shown = meet(r, area);
      if (shown.right - shown.left > SLACK && shown.bottom - shown.top > SLACK) lines.push({ run, i, ...shown });
    });
  }
  // Pairs of lines whose font boxes meet, then their glyphs' ink from top
  // to bottom (a font's box keeps room above and below its glyphs, so two
  // close lines' boxes may meet while their glyphs stay apart).
  lines.sort((a, b) => a.left - b.left);
  // One finding for two elements, however many runs of theirs meet.
  const pairs = new Map();
  const ids = new Map();
  const idOf = (el) => {
    if (!ids.has(el)) ids.set(el, ids.size);
    return ids.get(el);
  };
  const inkOfRun = (run) => {
    run.ink ??= inkLines(run.node.textContent, run.style, run.rects);
    return run.ink;
  };
  // A tooltip and the hover words are meant to lie over the page.
  const tipOf = (el) => el.closest('[role="tooltip"], .mw-hover-label');
  for (let i = 0; i < lines.length; i++) {
    const a = lines[i];
    for (let j = i + 1; j < lines.length && lines[j].left < a.right - SLACK; j++) {
      const b = lines[j];
      if (a.run.el === b.run.el || Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) <= SLACK) continue;
      if (a.run.el.contains(b.run.el) || b.run.el.contains(a.run.el) || tipOf(a.run.el) !== tipOf(b.run.el)) continue;
      const [first, second] = a.run.el.compareDocumentPosition(b.run.el) & Node.DOCUMENT_POSITION_FOLLOWING ? [a, b] : [b, a];
      const key = `${idOf(first.run.el)} ${idOf(second.run.el)}`;
      const inkA = inkOfRun(first.run)[first.i];
      const inkB = inkOfRun(second.run)[second.i];
      const box = meet(meet(first, second), { left: -Infinity, right: Infinity, top: Math.max(inkA.top, inkB.top), bottom: Math.min(inkA.bottom, inkB.bottom) });
      const w = box.right - box.left;
      const h = box.bottom - box.top;
      if (w > SLACK && h > SLACK && w * h > (pairs.get(key)?.w ?? 0) * (pairs.get(key)?.h ?? 0)) pairs.set(key, { first, second, box, w, h });
    }
  }
  if (pairs.size) {
    // Whether each run shows at the middle of the ink they share: nothing
    // above it there hides it. What lies above is what the hit test finds
    // above the run's element (or the nearest box holding it), every
    // element made to take the pointer for the test: the page lets the
    // pointer through many a panel drawn over others.
    const hides = (e) => {
      if (layerOf(e) === e) return true;
      if (e.matches('img, canvas, video, iframe, object, embed, svg')) return true;
      const s = getComputedStyle(e);
      if (Number(s.opacity) === 0) return false;
      const solid = s.backgroundImage !== 'none' || alphaOf(s.backgroundColor) >= 0.5 || (s.backdropFilter ?? 'none') !== 'none';
      if (!solid) return false;
      // A box in the flow paints its background before any text of the
      // flow, its own or another's: only a box painted whole, in its turn
      // (placed, floating, inline, an item of a flex or grid box, or a layer
      // of its own), lies over text.
      const parent = e.parentElement ? getComputedStyle(e.parentElement).display : '';
      return s.position !== 'static' || s.float !== 'none' || s.display.startsWith('inline') || /flex|grid/.test(parent)
        || Number(s.opacity) < 1 || s.transform !== 'none' || s.filter !== 'none';
    };
    const shows = (run, stack) => {
      const own = stack.findIndex((e) => e === run.el || e.contains(run.el));
      return !stack.slice(0, own < 0 ? stack.length : own).some((e) => !run.el.contains(e) && hides(e));
    };
    const reach = document.createElement('style');
    reach.textContent = '*, *::before, *::after { pointer-events: auto !important; }';
    document.head.append(reach);
    const found = [];
    try {
      for (const { first, second, box, w, h } of pairs.values()) {
        const stack = document.elementsFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
        if (shows(first.run, stack) && shows(second.run, stack)) found.push({ first, second, w, h });
      }
    } finally {
      reach.remove();
    }
    for (const { first, second, w, h } of found) {
      const words = [first, second].map((l) => JSON.stringify(l.run.node.textContent.trim().replace(/\s+/g, ' ').slice(0, 40)));
      out.push({
        rule: 'text-overlap', element: `${describe(first.run.el)} and ${describe(second.run.el)}`,
        detail: `${Math.round(w)}×${Math.round(h)} px of their glyphs drawn on one another (${words.join(' and ')})`,
      });
    }
  }

  // A dialog, a backdrop or a full-window layer may lie over the screen.
  const modalish = (el) => Boolean(el.closest('[aria-modal="true"], [role="dialog"], [role="alertdialog"], dialog, .overlay, .mw-overlay-stage, .mw-dialog-stage'))
    || (() => { const r = el.getBoundingClientRect(); return r.width * r.height >= W * H * 0.6; })();
  const rects = controls.map((el) => ({ el, r: el.getBoundingClientRect() }));
  const reach = new Map();
  for (const { el, r } of rects) {
    const x = Math.min(W - 1, Math.max(0, r.left + r.width / 2));
    const y = Math.min(H - 1, Math.max(0, r.top + r.height / 2));
    const top = document.elementFromPoint(x, y);
    reach.set(el, !top || el.contains(top) || top.contains(el) ? 'reached' : top);
  }
  for (const { el, r } of rects) {
    if (inScrolledAway(el, r)) continue;
    if (r.right > W + 1 || r.bottom > H + 1 || r.left < -1 || r.top < -1) {
      out.push({ rule: 'control-outside-window', element: describe(el), detail: `at ${Math.round(r.left)},${Math.round(r.top)} ${Math.round(r.width)}×${Math.round(r.height)} in ${W}×${H}` });
    }
    const top = reach.get(el);
    if (top !== 'reached' && !modalish(top) && !top.closest('button, a[href], input, select, textarea, [role="button"]')) {
      out.push({ rule: 'control-covered', element: describe(el), detail: `under ${describe(top).slice(0, 80)}` });
    }
  }
  // Two controls on the same layer: each in reach at its centre, or under
  // another control there.
  const live = rects.filter(({ el }) => {
    const top = reach.get(el);
    return top === 'reached' || Boolean(top.closest('button, a[href], input, select, textarea, [role="button"]'));
  });
  for (let i = 0; i < live.length; i++) {
    for (let j = i + 1; j < live.length; j++) {
      const a = live[i];
      const b = live[j];
      if (a.el.contains(b.el) || b.el.contains(a.el)) continue;
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (w > 3 && h > 3) out.push({ rule: 'controls-overlap', element: `${describe(a.el)} and ${describe(b.el)}`, detail: `${Math.round(w)}×${Math.round(h)} px in common` });
    }
  }

  // A face with nothing on it: no text, no picture of its own beyond a
  // blank plate (an art plate's picture is its face), no drawn mark. The
  // kit's invisible hit buttons lie over
  // controls drawn in the art, whose face is that art.
  for (const { el } of rects) {
    if (el.matches('input, select, textarea, .mw-hit, [role="slider"], [role="option"], [role="tab"]') || !el.matches('button, a[href], [role="button"]')) continue;
    if ((el.innerText || '').trim()) {
      // A label still shows nothing when a picture of the control, placed
      // over the flow, is painted on top of it.
      const pics = [...el.querySelectorAll('img, canvas')].filter((p) => onScreen(p) && getComputedStyle(p).position !== 'static');
      const runs = [...el.querySelectorAll('*')].filter((e) => visible(e) && [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()));
      const flat = (e) => {
        for (let a = e; a && a !== el; a = a.parentElement) if (getComputedStyle(a).position !== 'static') return false;
        return true;
      };
      const under = runs.length > 0 && runs.every((e) => {
        const r = e.getBoundingClientRect();
        return flat(e) && pics.some((p) => {
          const q = p.getBoundingClientRect();
          return q.left <= r.left + 1 && q.right >= r.right - 1 && q.top <= r.top + 1 && q.bottom >= r.bottom - 1;
        });
      });
      if (under) out.push({ rule: 'empty-control-face', element: describe(el), detail: 'its label lies under its picture' });
      continue;
    }
    const pictures = [...el.querySelectorAll('img, svg, canvas, picture, video')].filter((p) => onScreen(p) && !p.matches('.mw-plate-blank .mw-plate-img'));
    if (pictures.length) continue;
    const drawn = [el, ...el.querySelectorAll('*')].some((e) => {
      const s = getComputedStyle(e);
      const before = getComputedStyle(e, '::before');
      const after = getComputedStyle(e, '::after');
      const content = (p) => p.content && !['none', 'normal', '""'].includes(p.content);
      const bgArt = s.backgroundImage !== 'none' && !e.matches('.mw-plate, .mw-plate *');
      return bgArt || content(before) || content(after) || (s.maskImage && s.maskImage !== 'none');
    });
    if (!drawn) out.push({ rule: 'empty-control-face', element: describe(el), detail: 'the control shows no label, picture or mark' });
  }

  // A control left in the browser's own look: the default link blue or
  // purple, or the grey face of an unstyled button.
  const UA_INK = ['rgb(0, 0, 238)', 'rgb(85, 26, 139)'];
  const UA_FACE = ['rgb(239, 239, 239)', 'rgb(240, 240, 240)', 'rgb(233, 233, 237)', 'rgb(192, 192, 192)'];
  for (const { el } of rects) {
    const s = getComputedStyle(el);
    if ((el.matches('a[href]') && UA_INK.includes(s.color)) || (el.matches('button') && UA_FACE.includes(s.backgroundColor))) {
      out.push({ rule: 'browser-default-look', element: describe(el), detail: `left in the browser's own ${el.matches('a') ? 'link colour' : 'button face'}` });
    }
  }

  // Hover and tooltip text that outlived the pointer: a shown tooltip, or a
  // drawn control still in its hover or pressed look, with nothing hovered.
  for (const el of document.querySelectorAll('[role="tooltip"], .mw-hover-label')) {
    if (visible(el) && !el.parentElement?.querySelector(':hover')) out.push({ rule: 'stale-hover', element: describe(el), detail: 'hover text shown with no pointer over its control' });
  }
  for (const el of document.querySelectorAll('[data-state="hover"], [data-state="pressed"]')) {
    if (visible(el) && !el.matches(':hover') && document.activeElement !== el) out.push({ rule: 'stale-hover', element: describe(el), detail: `still drawn ${el.dataset.state}` });
  }
  return out;
}

// The arena's HUD panels a player must see whole, by selector: no two may
// lie on one another (a panel is not a control, so the rule on overlapping
// controls does not see them). A toast or notice is passing, yet it too
// must leave these panels clear.
export const HUD_PANELS = Object.freeze([
  Object.freeze({ name: 'spell bar', selector: '.arena-root .spellbar' }),
  Object.freeze({ name: 'vitals', selector: '.arena-root .vitals' }),
  Object.freeze({ name: 'chat box', selector: '.arena-root > .chat-box' }),
  Object.freeze({ name: 'info box', selector: '.arena-root > .hud-top-text' }),
  Object.freeze({ name: 'minimap', selector: '.minimap' }),
  Object.freeze({ name: 'touch buttons', selector: '.touch-controls .tc-cluster' }),
  Object.freeze({ name: 'touch top buttons', selector: '.touch-controls .tc-top' }),
  Object.freeze({ name: 'toast', selector: '.arena-root .toasts > .vq-toast, .arena-root .hud-notices > .hud-notice', passing: true }),
]);

// The HUD rule, run in the page: every two shown panels of `panels` (two
// passing ones excepted) with more than 3 × 3 pixels in common.
export function hudFindingsInPage(panels) {
  const shown = (el) => {
    if (!el.isConnected || el.closest('[hidden]')) return false;
    for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.display === 'none' || s.visibility === 'hidden' || Number(s.opacity) === 0) return false;
    }
    const r = el.getBoundingClientRect();
    return r.width > 0.5 && r.height > 0.5;
  };
  const found = [];
  for (const p of panels) {
    document.querySelectorAll(p.selector).forEach((el, i) => {
      if (shown(el)) found.push({ ...p, el, r: el.getBoundingClientRect(), label: p.passing ? p.name : i ? `${p.name} ${i + 1}` : p.name });
    });
  }
  const out = [];
  for (let i = 0; i < found.length; i++) {
    for (let j = i + 1; j < found.length; j++) {
      const a = found[i];
      const b = found[j];
      if ((a.passing && b.passing) || a.el.contains(b.el) || b.el.contains(a.el)) continue;
      const w = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const h = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (w > 3 && h > 3) out.push({ rule: 'hud-overlap', element: `${a.label} and ${b.label}`, detail: `${Math.round(w)}×${Math.round(h)} px in common` });
    }
  }
  return out;
}

// Every check on the screen shown now. `screen` names the stop in the
// findings.
export async function checkScreen(page, screen) {
  const { violations, onPicture } = await runAxe(page);
  const pictures = await measureOnPicture(page, onPicture);
  const layout = await inPage(page, layoutFindingsInPage, undefined, elementName, layerOf);
  const hud = await inPage(page, hudFindingsInPage, HUD_PANELS);
  return [...violations, ...pictures, ...layout, ...hud].map((f) => ({ screen, ...f }));
}

export function formatFindings(findings) {
  return findings.map((f) => `${f.style ? findingKey(f) : `${f.screen} | ${f.rule} | ${f.element}`}${f.detail ? ` — ${f.detail}` : ''}`).join('\n');
}

// --- Open findings: the findings not mended yet, listed one a line in
// openFindings.txt beside this file as `[engine] key ## reason`. The engine
// (chromium or webkit) is given when the finding is seen in one engine only;
// a line without one holds for both. The tour fails on a finding that is not
// listed, and on a listed line its engine no longer finds, unless the line
// starts with `? `: a finding the screen shows on some runs only, whose
// reason says why.
export const OPEN_FINDINGS = fileURLToPath(new URL('./openFindings.txt', import.meta.url));
export const ENGINES = Object.freeze(['chromium', 'webkit']);

// The walk's style tag ("painted" or "plain") and window size, given by the
// lane to each finding of the walk.
export function findingKey({ style, size, screen, rule, element }) {
  return `${style} ${size} | ${screen} | ${rule} | ${element}`;
}

// The file's lines as { engine, key, reason } (engine null for both).
export function parseOpenFindings(text) {
  const lines = [];
  text.split('\n').forEach((raw, i) => {
    const line = raw.trim();
    if (!line || line.startsWith('#')) return;
    const m = /^(\?\s+)?(?:\[(\w+)\]\s+)?(.+?)\s+##\s+(\S.*)$/.exec(line);
    if (!m || (m[2] && !ENGINES.includes(m[2]))) throw new Error(`openFindings.txt line ${i + 1}: not "[engine] key ## reason": ${line}`);
    lines.push({ engine: m[2] ?? null, key: m[3], reason: m[4], sometimes: Boolean(m[1]) });
  });
  return lines;
}

export function readOpenFindings(file = OPEN_FINDINGS) {
  return parseOpenFindings(existsSync(file) ? readFileSync(file, 'utf8') : '');
}

// Holds an engine's findings to the open list: `styles` are the style tags
// the run walked (a line of another style is not judged). Gives the
// findings not listed and the lines of this engine and these styles not
// found.
export function judgeFindings(findings, { engine, styles, open = readOpenFindings() }) {
  const mine = open.filter((l) => (l.engine === null || l.engine === engine) && styles.includes(l.key.split(' ')[0]));
  const listed = new Set(mine.map((l) => l.key));
  const found = new Set(findings.map(findingKey));
  const seen = new Set();
  const unlisted = findings.filter((f) => {
    const key = findingKey(f);
    if (listed.has(key) || seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  return { unlisted, stale: mine.filter((l) => !l.sometimes && !found.has(l.key)) };
}

// The open list for the keys each engine found now (`found`: engine → keys),
// in the file's form: a key found by every engine run without an engine,
// else under each engine that found it. The engines not run keep their
// lines from `open`; a reason already written is kept, a new line gets
// `reason`.
export function openFindingsText(found, { open = [], reason = 'not mended yet' } = {}) {
  const byEngine = new Map(ENGINES.map((e) => [e, new Set()]));
  for (const line of open) {
    for (const e of line.engine ? [line.engine] : ENGINES) if (!found.has(e) || line.sometimes) byEngine.get(e).add(line.key);
  }
  const sometimes = new Set(open.filter((l) => l.sometimes).map((l) => l.key));
  for (const [e, keys] of found) for (const k of keys) byEngine.get(e).add(k);
  const reasons = new Map(open.map((l) => [l.key, l.reason]));
  const keys = [...new Set([...byEngine.values()].flatMap((s) => [...s]))].sort();
  const out = [];
  for (const key of keys) {
    const where = ENGINES.filter((e) => byEngine.get(e).has(key));
    const why = reasons.get(key) ?? reason;
    const mark = sometimes.has(key) ? '? ' : '';
    if (where.length === ENGINES.length) out.push(`${mark}${key} ## ${why}`);
    else for (const e of where) out.push(`${mark}[${e}] ${key} ## ${why}`);
  }
  return `${OPEN_FINDINGS_HEAD}${out.map((l) => `${l}\n`).join('')}`;
}

const OPEN_FINDINGS_HEAD = `# Findings of the screen tour not mended yet, one a line: [engine] style size | screen | rule | element ## why it stays open.
# The engine (chromium or webkit) is written only for a finding one engine alone sees. The tour fails on a
# finding missing here and on a line no longer found, except a line starting with "? ": a finding seen on some
# runs only. \`tools/screens --open-findings\` prints the current list.
`;
