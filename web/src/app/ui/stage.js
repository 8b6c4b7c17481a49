// The painted interface kit: a fixed 640 × 480 canvas scaled to the window,
// with images, invisible hit buttons and text placed on it in canvas pixels.
// Resizing changes one transform and a few sizes, never the children.
import { dom, setAttr, setHidden, setText } from './dom.js';
import { screenArt, preloadImages } from '../services/screenArt.js';
import {
  CANVAS_W, CANVAS_H, INK, LIGHT, usableLayout, pointOf, rectOf, textAt, textPlacement, zIndexOf, stageFit, sliceInsets,
} from './layout.js';
import { stageScrollBoxes } from './scrolling.js';

const SVG_NS = 'http://www.w3.org/2000/svg';
const STATES = ['rest', 'hover', 'pressed', 'disabled'];

// --- Reading screen art (the loader may give maps or functions).

export function artImage(art, file) {
  if (!art || !file) return null;
  const img = typeof art.img === 'function' ? art.img(file) : art.img?.[file];
  return img && img.url ? img : null;
}

export function blankImage(art, id, state, selected) {
  if (!art || typeof art.blank !== 'function') return null;
  const img = art.blank(id, state, Boolean(selected));
  return img && img.url ? img : null;
}

function cssUrl(url) {
  return `url("${String(url).replace(/["\\\n\r]/g, (c) => `\\${c === '\n' ? 'a ' : c === '\r' ? 'd ' : c}`)}")`;
}

// --- Placing.

export function placeOnCanvas(el, rect, depth) {
  const r = rectOf(rect);
  if (r) {
    el.style.position = 'absolute';
    el.style.left = `${r[0]}px`;
    el.style.top = `${r[1]}px`;
    el.style.width = `${r[2]}px`;
    el.style.height = `${r[3]}px`;
  }
  el.style.zIndex = String(zIndexOf(depth));
  return el;
}

function show(el, on) {
  el.style.display = on ? '' : 'none';
}

let rotateHint = null;

function addRotateHint() {
  if (rotateHint?.isConnected) return;
  rotateHint = dom('div.mw-rotate-hint', { role: 'note' }, 'Turn your device sideways for the best view');
  const media = globalThis.matchMedia?.('(orientation: portrait) and (pointer: coarse)');
  const update = () => { rotateHint.hidden = !media?.matches; };
  update();
  media?.addEventListener?.('change', update);
  document.body.appendChild(rotateHint);
}

// A panel standing beside the painted screens (the first-time guide's
// card, at the right of the window): while it is shown, every stage fits its
// canvas into the width left of it, so the panel covers none of the controls.
let beside = null;
let fittedRoom = 0;
const BESIDE_GAP = 8;

function roomBeside() {
  if (!beside?.isConnected || beside.hidden) return 0;
  const r = beside.getBoundingClientRect();
  return r.width > 0 ? Math.max(0, globalThis.innerWidth - r.left + BESIDE_GAP) : 0;
}

// `el`: the panel, or null when there is none. The stages and what is placed
// after them hear of a changed room as of a resize.
export function standBeside(el) {
  beside = el ?? null;
  if (Math.abs(roomBeside() - fittedRoom) > 0.5) globalThis.dispatchEvent(new Event('resize'));
}

export class Stage {
  constructor(art, className = '', options = {}) {
    const plate = options.plate !== false;
    this.art = art;
    this.wide = dom('div.mw-wide');
    this.canvas = dom('div.mw-canvas', { role: 'presentation' });
    this.shade = dom('div.mw-room-shade');
    this.root = dom('div.mw-stage', { class: className || undefined }, this.wide, this.canvas, this.shade);
    this.scale = 1;
    Object.assign(this.root.style, { position: 'fixed', inset: '0', overflow: 'hidden' });
    Object.assign(this.wide.style, { position: 'absolute', backgroundSize: '100% 100%', backgroundRepeat: 'no-repeat', pointerEvents: 'none' });
    Object.assign(this.canvas.style, { position: 'absolute', width: `${CANVAS_W}px`, height: `${CANVAS_H}px`, transformOrigin: '0 0' });
    Object.assign(this.shade.style, {
      position: 'absolute', top: '0', bottom: '0', right: '0', pointerEvents: 'none',
      background: 'rgba(9, 13, 19, 0.88)', borderLeft: '1px solid rgba(150, 170, 190, 0.25)',
    });
    const bg = art?.background || null;
    const wideBg = art?.backgroundWide || null;
    this.wideWidth = plate && wideBg ? (rectOf(wideBg.rect)?.[2] || wideBg.size?.[0] || wideBg.size?.width || 0) : 0;
    if (plate) {
      const fillImage = wideBg || bg;
      const fill = dom('div.mw-fill');
      Object.assign(fill.style, { position: 'absolute', inset: '0', backgroundSize: 'cover', backgroundPosition: 'center', pointerEvents: 'none' });
      if (fillImage) fill.style.backgroundImage = cssUrl(fillImage.url);
      this.root.insertBefore(fill, this.root.firstChild);
      addRotateHint();
      if (wideBg) this.wide.style.backgroundImage = cssUrl(wideBg.url);
      if (bg) this.image({ ...bg, rect: bg.rect || [0, 0, CANVAS_W, CANVAS_H] }, 0, 'mw-bg');
    }
    this.onResize = () => this.fit();
    globalThis.addEventListener('resize', this.onResize);
    globalThis.visualViewport?.addEventListener('resize', this.onResize);
    this.fit();
    this.removeScroll = stageScrollBoxes(this.root, () => this.scale);
  }

  fit() {
    const vv = globalThis.visualViewport;
    const f = stageFit({
      innerWidth: globalThis.innerWidth,
      innerHeight: globalThis.innerHeight,
      viewport: vv ? { width: vv.width, height: vv.height, scale: vv.scale } : null,
      wideWidth: this.wideWidth,
      room: (fittedRoom = roomBeside()),
    });
    this.scale = f.scale;
    // The room beside the screen is shaded: the art's wide band and fill
    // would show a seam there.
    Object.assign(this.shade.style, { display: f.room > 0 ? '' : 'none', width: `${f.room}px` });
    this.canvas.style.left = `${f.left}px`;
    this.canvas.style.top = `${f.top}px`;
    this.canvas.style.transform = `scale(${f.scale})`;
    Object.assign(this.wide.style, { left: `${f.wide.left}px`, top: `${f.wide.top}px`, width: `${f.wide.width}px`, height: `${f.wide.height}px` });
    this.root.style.setProperty('--mw-scale', String(f.scale));
    return f;
  }

  image(img, depth = 10, className = '', at = [0, 0]) {
    if (!img || !img.url) return null;
    let rect = rectOf(img.rect);
    if (!rect && img.size) {
      const size = Array.isArray(img.size) ? img.size : [img.size.width ?? img.size.w, img.size.height ?? img.size.h];
      const p = pointOf(at) || { x: 0, y: 0 };
      rect = [p.x, p.y, Number(size[0]), Number(size[1])];
    }
    if (!rect) return null;
    const el = dom('img.mw-img', { alt: '', draggable: 'false', class: className || undefined, src: img.url });
    el.style.pointerEvents = 'none';
    placeOnCanvas(el, rect, depth);
    this.canvas.appendChild(el);
    return el;
  }

  hit(rect, label, depth = 70, className = '') {
    const el = dom('button.mw-hit', { type: 'button', class: className || undefined, 'aria-label': label || undefined, title: label || undefined });
    Object.assign(el.style, { background: 'transparent', border: '0', margin: '0', padding: '0', cursor: 'pointer' });
    placeOnCanvas(el, rect, depth);
    this.canvas.appendChild(el);
    return el;
  }

  text(anchor, content, options = {}) {
    const el = styledBox(anchor, content, options);
    this.canvas.appendChild(el);
    return el;
  }

  put(el, rect, depth = 40) {
    if (rect) placeOnCanvas(el, rect, depth);
    else el.style.zIndex = String(zIndexOf(depth));
    this.canvas.appendChild(el);
    return el;
  }

  dispose() {
    globalThis.removeEventListener('resize', this.onResize);
    globalThis.visualViewport?.removeEventListener('resize', this.onResize);
    this.removeScroll?.();
    this.root.remove();
  }
}

// A text box at an anchor; the content is always text.
function styledBox(anchor, content, options) {
  const p = pointOf(anchor) || { x: 0, y: 0 };
  const place = textPlacement(options.align);
  const el = dom('div.mw-text', { class: options.className || undefined });
  el.textContent = content === undefined || content === null ? '' : String(content);
  const size = options.size ?? 11;
  Object.assign(el.style, {
    position: 'absolute',
    left: `${p.x}px`,
    top: `${p.y}px`,
    transform: `translate(${place.tx}%, ${place.ty}%)`,
    textAlign: place.textAlign,
    fontSize: `${size}px`,
    color: options.colour || options.color || INK,
    zIndex: String(zIndexOf(options.z ?? 40)),
  });
  if (options.weight) el.style.fontWeight = String(options.weight);
  if (options.maxWidth) el.style.maxWidth = `${options.maxWidth}px`;
  return el;
}

// --- Controls.

function controlImages(art, spec) {
  const images = {};
  for (const state of STATES) images[state] = artImage(art, spec?.states?.[state]?.full);
  return images;
}

// The state by precedence: disabled, pressed, hover, rest; a state without
// a look of its own shows the rest look.
function pickState(flags, has) {
  const state = flags.disabled ? 'disabled' : flags.pressed ? 'pressed' : flags.hover ? 'hover' : 'rest';
  return has(state) ? state : 'rest';
}

function wirePointer(el, flags, redraw) {
  el.addEventListener('pointerenter', () => { flags.hover = true; redraw(); });
  el.addEventListener('focus', () => { flags.hover = true; redraw(); });
  el.addEventListener('pointerleave', () => { flags.hover = false; flags.pressed = false; redraw(); });
  el.addEventListener('blur', () => { flags.hover = false; redraw(); });
  el.addEventListener('pointerdown', () => { flags.pressed = true; redraw(); });
  el.addEventListener('pointerup', () => { flags.pressed = false; redraw(); });
}

export class StageControl {
  constructor(stage, spec, action) {
    this.spec = spec;
    this.flags = { hover: false, pressed: false, disabled: false };
    this.isVisible = true;
    const depth = spec.z ?? 50;
    const images = controlImages(stage.art, spec);
    this.images = {};
    for (const state of STATES) {
      if (images[state]) this.images[state] = stage.image(images[state], depth, `mw-ctrl mw-ctrl-${spec.id} ${state}`);
    }
    const hoverLabel = artImage(stage.art, spec.hoverLabelLayer);
    this.hoverLabel = hoverLabel ? stage.image(hoverLabel, 60, 'mw-hover-label') : null;
    this.button = stage.hit(spec.hitRect, spec.label || spec.id, depth + 20, `mw-ctrl-hit`);
    this.button.dataset.control = spec.id;
    wirePointer(this.button, this.flags, () => this.draw());
    this.button.addEventListener('click', (event) => {
      if (this.flags.disabled) return;
      action?.(event);
    });
    this.draw();
  }

  get disabled() {
    return this.flags.disabled;
  }

  set disabled(on) {
    this.flags.disabled = Boolean(on);
    this.button.disabled = this.flags.disabled;
    if (this.flags.disabled) this.button.setAttribute('aria-disabled', 'true');
    else this.button.removeAttribute('aria-disabled');
    this.draw();
  }

  get visible() {
    return this.isVisible;
  }

  set visible(on) {
    this.isVisible = Boolean(on);
    this.draw();
  }

  draw() {
    const shown = pickState(this.flags, (s) => Boolean(this.images[s]));
    // The look shown, readable from the page (checks of stale hover looks).
    this.button.dataset.state = shown;
    for (const state of STATES) if (this.images[state]) show(this.images[state], this.isVisible && state === shown);
    show(this.button, this.isVisible);
    if (this.hoverLabel) show(this.hoverLabel, this.isVisible && this.flags.hover && !this.flags.disabled);
  }
}

// --- Runes and frames.

export function runeMark(runes, index, colour = 'var(--mw-moon, #90D9DD)') {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 6 6');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('class', 'mw-rune');
  if (!Array.isArray(runes) || runes.length === 0) return svg;
  const n = runes.length;
  const rune = runes[((Math.trunc(Number(index) || 0) % n) + n) % n];
  const lines = String(rune?.[1] ?? '').split(';').map((s) => s.trim()).filter(Boolean);
  for (const points of lines) {
    const line = document.createElementNS(SVG_NS, 'polyline');
    line.setAttribute('points', points);
    line.setAttribute('fill', 'none');
    line.setAttribute('stroke', colour);
    line.setAttribute('stroke-width', '0.42');
    line.setAttribute('stroke-linecap', 'round');
    line.setAttribute('stroke-linejoin', 'round');
    svg.appendChild(line);
  }
  const dot = String(rune?.[2] ?? '').split(',').map(Number);
  if (dot.length === 2 && dot.every(Number.isFinite)) {
    const circle = document.createElementNS(SVG_NS, 'circle');
    circle.setAttribute('cx', String(dot[0]));
    circle.setAttribute('cy', String(dot[1]));
    circle.setAttribute('r', '0.38');
    circle.setAttribute('fill', colour);
    svg.appendChild(circle);
  }
  return svg;
}

// Dresses `el` as a nine-slice frame of the image; `rect` is the image's own
// rectangle, which sets the slice percentages.
export function slicedFrame(el, url, rect, border) {
  const r = rectOf(rect) || [0, 0, 0, 0];
  const inset = sliceInsets(border, r[2], r[3]);
  Object.assign(el.style, {
    borderStyle: 'solid',
    borderColor: 'transparent',
    borderWidth: `${border}px`,
    boxSizing: 'border-box',
    borderImageSource: cssUrl(url),
    borderImageSlice: `${inset.vertical}% ${inset.horizontal}% fill`,
    borderImageWidth: `${border}px`,
    borderImageRepeat: 'stretch',
  });
  return el;
}

export function slicedImage(url, rect, border) {
  const el = slicedFrame(dom('div.mw-sliced'), url, rect, border);
  el.style.pointerEvents = 'none';
  return el;
}

// --- Plates.

export class Plate {
  constructor(art, parent, options = {}) {
    this.art = art;
    this.options = options;
    const spec = options.spec || null;
    this.spec = spec;
    this.kind = options.kind === 'art' ? 'art' : 'blank';
    this.hitRect = rectOf(spec?.hitRect) || rectOf(options.at) || [0, 0, 0, 0];
    this.at = rectOf(options.at) || this.hitRect;
    this.flags = { hover: false, pressed: false, disabled: Boolean(options.disabled) };
    this.isSelected = Boolean(options.selected);
    this.runes = options.runes || null;
    this.img = dom('img.mw-plate-img', { alt: '', draggable: 'false' });
    this.img.style.pointerEvents = 'none';
    this.frame = null;
    this.runeSlot = dom('span.mw-plate-rune');
    this.labelEl = dom('span.mw-plate-label');
    this.subEl = dom('span.mw-plate-sub');
    this.el = dom(`button.mw-plate.mw-plate-${this.kind}`, { type: 'button', class: options.className || undefined },
      this.img, this.runeSlot, this.labelEl, this.subEl);
    if (spec?.id) this.el.dataset.control = spec.id;
    if (options.role) this.el.setAttribute('role', options.role);
    if (options.size) this.el.style.setProperty('--mw-plate-size', `${options.size}px`);
    placeOnCanvas(this.el, this.at, options.z ?? 50);
    if (this.kind === 'art' && spec?.label) this.el.setAttribute('aria-label', spec.label);
    this.title = options.title || '';
    this.label = options.label ?? (this.kind === 'blank' ? spec?.label || '' : '');
    this.sub = options.sub || '';
    if (options.rune !== undefined && options.rune !== null) this.rune = options.rune;
    wirePointer(this.el, this.flags, () => this.draw());
    this.el.addEventListener('click', (event) => {
      if (this.flags.disabled) return;
      options.onClick?.(event);
    });
    this.el.disabled = this.flags.disabled;
    parent?.appendChild(this.el);
    this.draw();
  }

  set label(text) {
    this.labelText = text === undefined || text === null ? '' : String(text);
    setText(this.labelEl, this.labelText);
    setHidden(this.labelEl, this.labelText === '');
    this.updateTitle();
  }

  get label() {
    return this.labelText;
  }

  set sub(text) {
    setText(this.subEl, text ? String(text) : '');
    setHidden(this.subEl, !text);
  }

  set title(text) {
    this.titleText = text ? String(text) : '';
    this.updateTitle();
  }

  updateTitle() {
    if (this.labelText === undefined) return;
    const title = this.titleText || (this.kind === 'art' ? this.spec?.label : '') || this.labelText;
    setAttr(this.el, 'title', title || null);
  }

  set selected(on) {
    this.isSelected = Boolean(on);
    this.draw();
  }

  // A plain plate is a toggle button; one given a role of choice (a radio,
  // a tab, an option) says its choice the way that role does.
  markSelected() {
    const state = this.isSelected ? 'true' : 'false';
    const role = this.el.getAttribute('role');
    const attr = role === 'radio' || role === 'checkbox' || role === 'switch' || role === 'menuitemradio' ? 'aria-checked'
      : role === 'tab' || role === 'option' ? 'aria-selected' : role ? '' : 'aria-pressed';
    if (attr !== 'aria-pressed') setAttr(this.el, 'aria-pressed', null);
    if (attr) setAttr(this.el, attr, state);
  }

  get selected() {
    return this.isSelected;
  }

  set disabled(on) {
    this.flags.disabled = Boolean(on);
    if (this.el.disabled !== this.flags.disabled) this.el.disabled = this.flags.disabled;
    this.draw();
  }

  get disabled() {
    return this.flags.disabled;
  }

  set rune(index) {
    this.runeSlot.replaceChildren();
    this.el.classList.remove('has-rune');
    if (this.runes && index !== undefined && index !== null) {
      this.runeSlot.appendChild(runeMark(this.runes, index));
      this.el.classList.add('has-rune');
    }
  }

  mark(el) {
    this.runeSlot.replaceChildren();
    if (el) this.runeSlot.appendChild(el);
  }

  imageFor(state) {
    if (this.kind === 'art') return artImage(this.art, this.spec?.states?.[state]?.full);
    return blankImage(this.art, this.spec?.id, state, this.isSelected);
  }

  draw() {
    const state = pickState(this.flags, (s) => Boolean(this.imageFor(s)));
    const image = this.imageFor(state) || this.imageFor('rest');
    setAttr(this.el, 'data-state', state);
    this.el.classList.toggle('selected', this.isSelected);
    this.el.classList.toggle('no-art', !image);
    this.markSelected();
    // A sliced frame is made again only for another picture.
    const framed = this.options.slice && image ? image.url : null;
    if (this.frame && this.frameUrl !== framed) {
      this.frame.remove();
      this.frame = null;
    }
    if (!image) {
      setHidden(this.img, true);
      setAttr(this.img, 'src', null);
      return;
    }
    if (this.options.slice) {
      setHidden(this.img, true);
      if (this.frame) return;
      this.frame = slicedFrame(dom('div.mw-plate-frame'), image.url, image.rect || this.hitRect, this.options.slice);
      this.frameUrl = image.url;
      Object.assign(this.frame.style, { position: 'absolute', left: '0', top: '0', width: '100%', height: '100%', pointerEvents: 'none' });
      this.el.insertBefore(this.frame, this.el.firstChild);
      return;
    }
    setHidden(this.img, false);
    if (this.img.getAttribute('src') !== image.url) this.img.src = image.url;
    const r = rectOf(image.rect);
    const sx = this.hitRect[2] ? this.at[2] / this.hitRect[2] : 1;
    const sy = this.hitRect[3] ? this.at[3] / this.hitRect[3] : 1;
    Object.assign(this.img.style, r
      ? { position: 'absolute', left: `${(r[0] - this.hitRect[0]) * sx}px`, top: `${(r[1] - this.hitRect[1]) * sy}px`, width: `${r[2] * sx}px`, height: `${r[3] * sy}px` }
      : { position: 'absolute', left: '0', top: '0', width: '100%', height: '100%' });
  }
}

// --- Bars.

// `name` says what the bar measures.
export class StageBar {
  constructor(art, parent, spec, depth = 22, rect = null, name = '') {
    const r = rectOf(rect) || rectOf(spec?.rect) || [0, 0, 0, 0];
    this.full = dom('div.mw-bar-full');
    this.el = dom('div.mw-bar', {
      role: 'progressbar', 'aria-valuemin': '0', 'aria-valuemax': '100', 'aria-valuenow': '0', 'aria-label': name || undefined,
    }, this.full);
    placeOnCanvas(this.el, r, depth);
    const empty = artImage(art, spec?.empty);
    if (empty) Object.assign(this.el.style, { backgroundImage: cssUrl(empty.url), backgroundSize: '100% 100%' });
    Object.assign(this.full.style, { position: 'absolute', inset: '0' });
    const full = artImage(art, spec?.full);
    if (full) Object.assign(this.full.style, { backgroundImage: cssUrl(full.url), backgroundSize: '100% 100%' });
    else this.full.style.background = spec?.color || 'var(--mw-moon)';
    parent?.appendChild(this.el);
    this.set(0);
  }

  set(fraction, text) {
    const f = Math.min(1, Math.max(0, Number(fraction) || 0));
    this.fraction = f;
    this.full.style.clipPath = `inset(0 ${100 - 100 * f}% 0 0)`;
    this.el.setAttribute('aria-valuenow', String(Math.round(f * 100)));
    if (text !== undefined && text !== null) this.el.setAttribute('aria-valuetext', String(text));
  }
}

// --- Painted screens and their text.

export async function openPaintedScreen(name, className = '', options = {}) {
  const art = await screenArt(name);
  if (!art || !usableLayout(art.layout)) return null;
  await preloadImages([art.background?.url, art.backgroundWide?.url].filter(Boolean));
  const stage = new Stage(art, className, { plate: options.plate !== false });
  for (const layer of art.layout.layers) {
    if (!layer || layer.kind === 'control') continue;
    if (options.skipLayer?.(layer)) continue;
    const at = rectOf(layer.rect);
    stage.image(artImage(art, layer.file), layer.z ?? 10, `mw-layer-${layer.kind}`, at ? [at[0], at[1]] : undefined);
  }
  preloadImages(Array.isArray(art.urls) ? art.urls : []);
  return { art, stage, layout: art.layout };
}

function styleOf(item, defaults) {
  return {
    size: item?.size ?? defaults.size,
    colour: item?.color ?? item?.colour ?? defaults.colour,
    align: item?.align ?? defaults.align,
    maxWidth: item?.maxWidth ?? defaults.maxWidth,
  };
}

export function stageTitle(stage, layout, text, options = {}) {
  const found = textAt(layout, 332, 24);
  const style = styleOf(found, { size: 17, colour: LIGHT });
  return stage.text([332, 24], text, {
    className: 'mw-title-text', align: 'mm', size: style.size, colour: style.colour, maxWidth: 280, ...options,
  });
}

export function styledText(stage, anchor, item, text, options = {}) {
  const style = styleOf(item, { size: 11, colour: INK, align: 'lm' });
  return stage.text(anchor, text, { ...style, ...options });
}

export function layoutText(stage, item, text = item?.text, options = {}) {
  return styledText(stage, item?.anchor, item, text, options);
}

export function scrollBox(stage, rect, className = '') {
  const el = dom('div.mw-scroll', { class: className || undefined });
  el.style.overflowY = 'auto';
  return stage.put(el, rect, 35);
}
