// The minimap in the bottom-right corner: the arena's plan with pools,
// shrines, orbs, team-mates, waystones, the cradle, the bounty and the
// goblin, and the player's arrow. It finds itself a free place among the HUD
// panels, and redraws only when what it shows has changed; on a north-up
// map turning on the spot redraws the arrow over a kept base drawing.

import { dom, setClass } from '../../ui/dom.js';
import { takePorts } from '../../ui/ports.js';
import { readPcx, pcxToRgba } from '../../../../engine/src/art/pcx.js';
import { iniInt, parseIni } from '../../../../engine/src/data/ini.js';
import { CaseInsensitiveFiles } from '../../../../engine/src/files/gameFileStore.js';
import { arenaFolder } from '../../../../engine/src/world/arena.js';
import { keystoneShrine, shrineIcon, waystoneArt, waystoneGlyph } from '../../../../engine/src/art/packs/objectivePacks.js';
import { hudArt } from '../hud/hudArt.js';
import { hudScale, toHudPixels } from '../../display/hudScale.js';
import { fitMinimap } from './minimapFit.js';
import { compareRecords, minimapScene, redrawRecord, cellsCentre } from './minimapScene.js';
import {
  minimapSettings, minimapSettingsNow, onMinimapSettings, onMinimapSmaller, saveMinimapSettings, tellMinimapSmaller,
} from './minimapSettings.js';
import {
  BASE, DRAW, FIT, MAX_IMAGE_SIDE, MINIMAPS_PATH, OBSTACLES, PAINTED_GROW, PALETTE, PLAN, REDRAW, ROSTER, SIZES, SIZE_LABELS,
  minimapTexts as T,
} from './minimapTable.js';

const HEX = /^#[0-9a-fA-F]{6}$/;

// Every canvas of the map is drawn on the processor (read often, to the
// engine): its pictures are small, and the map's self-test reads them back.
const context2d = (canvas) => canvas.getContext('2d', { willReadFrequently: true });

// The map's canvas is a layer of its own (styles: .mm-canvas), painted again
// only when a new picture comes, as walking and turning bring one at nearly
// every frame. In its box's layer, each picture would paint the box again
// with its blurred shadow, which on a software GL cost each walking frame
// a few milliseconds of GL. The box clips nothing: a layer clipped to
// rounded corners is clipped by the compositor in every frame, a shader that
// on a software GL costs more still. So each picture cuts its own corners.
function cutCorners(ctx, view) {
  ctx.setTransform(view.ratio, 0, 0, view.ratio, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'destination-in';
  ctx.beginPath();
  ctx.roundRect(0, 0, view.boxWidth, view.boxHeight, DRAW.corner);
  ctx.fill();
  ctx.globalCompositeOperation = 'source-over';
}

const DEG = Math.PI / 180;

function readProperty(name) {
  const root = globalThis.document?.documentElement;
  try {
    return root && typeof globalThis.getComputedStyle === 'function' ? globalThis.getComputedStyle(root).getPropertyValue(name).trim() : '';
  } catch {
    return '';
  }
}

export function readPalette(read = readProperty) {
  const out = {};
  for (const [key, prop, fallback] of PALETTE) out[key] = read(prop) || fallback;
  return out;
}

const rgbOf = (hex, fallback) => {
  const text = HEX.test(hex) ? hex : fallback;
  return [1, 3, 5].map((i) => parseInt(text.slice(i, i + 2), 16));
};

// The plan drawn from the grid: 3 x 3 pixels per open cell in the floor
// colour, their sides facing a closed neighbour in the edge colour. RGBA.
export function gridPlan(grid, floor, edge) {
  const k = PLAN.pixelsPerCell;
  const w = grid.width * k;
  const h = grid.height * k;
  const rgba = new Uint8ClampedArray(w * h * 4);
  const open = (x, y) => x >= 0 && y >= 0 && x < grid.width && y < grid.height && !grid.isVoid(x, y) && grid.isOpen(x, y);
  for (let cy = 0; cy < grid.height; cy++) {
    for (let cx = 0; cx < grid.width; cx++) {
      if (!open(cx, cy)) continue;
      for (let j = 0; j < k; j++) {
        for (let i = 0; i < k; i++) {
          const border = (i === 0 && !open(cx - 1, cy)) || (i === k - 1 && !open(cx + 1, cy))
            || (j === 0 && !open(cx, cy - 1)) || (j === k - 1 && !open(cx, cy + 1));
          const c = border ? edge : floor;
          const p = ((cy * k + j) * w + cx * k + i) * 4;
          rgba[p] = c[0];
          rgba[p + 1] = c[1];
          rgba[p + 2] = c[2];
          rgba[p + 3] = 255;
        }
      }
    }
  }
  return { width: w, height: h, rgba };
}

function canvasOf(width, height, rgba) {
  const canvas = globalThis.document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = context2d(canvas);
  const image = ctx?.createImageData?.(width, height);
  if (!image) return undefined;
  image.data.set(rgba);
  ctx.putImageData(image, 0, 0);
  return canvas;
}

// Whether the window counts as a phone's screen for the map.
export function phoneScreen(touch) {
  return Boolean(touch) && ((Number(globalThis.innerWidth) || 0) < FIT.phoneWidth || (Number(globalThis.innerHeight) || 0) < FIT.phoneHeight);
}

// Loads the arena's plan: the art for the old arenas, "map.pcx" for the
// custom ones, else drawn from the grid. {image, offsetX, offsetY, from}.
export async function loadPlan(host, colours, warn = (t) => console.warn(t)) {
  const fromGrid = () => {
    const plan = host.grid ? gridPlan(host.grid, colours.floor, colours.edge) : undefined;
    const image = plan ? canvasOf(plan.width, plan.height, plan.rgba) : undefined;
    return { image, offsetX: 0, offsetY: 0, from: 'grid' };
  };
  try {
    const files = host.src?.has ? host.src : host.src ? new CaseInsensitiveFiles(host.src) : undefined;
    const dir = arenaFolder(host.gridId);
    let offsetX = 0;
    let offsetY = 0;
    const world = await files?.readText?.(`${dir}/world.dat`);
    if (world !== undefined) {
      const map = parseIni(world).sections.map;
      offsetX = iniInt(map, 'map_x_offset', 0) * PLAN.pixelsPerCell;
      offsetY = iniInt(map, 'map_y_offset', 0) * PLAN.pixelsPerCell;
    }
    if (host.gridId < 100) {
      const image = await (host.art ?? hudArt()).image(MINIMAPS_PATH, `grid${String(host.gridId).padStart(2, '0')}`);
      if (image) {
        if (image.width > MAX_IMAGE_SIDE || image.height > MAX_IMAGE_SIDE) throw new Error(`${image.width}x${image.height} is too large`);
        return { image, offsetX, offsetY, from: 'art' };
      }
    } else {
      const bytes = await files?.read?.(`${dir}/map.pcx`);
      if (bytes) {
        const pcx = readPcx(bytes);
        const image = canvasOf(pcx.width, pcx.height, pcxToRgba(pcx));
        if (image) return { image, offsetX, offsetY, from: 'pcx' };
      }
    }
  } catch (error) {
    warn(T.planFailed(error?.message ?? String(error)));
  }
  return fromGrid();
}

export class Minimap {
  rect = undefined;
  lastScene = undefined;
  // What the frames drew; `current` says whether the canvas shows the last
  // frame's scene (drawing is held back while little changes), `planned`
  // whether the arena's plan has come.
  drawStats = { draws: 0, arrows: 0, frames: 0, current: false, planned: false };
  plan = undefined;
  #layoutAt = -Infinity;
  #relayout = true;
  #palette;
  #paletteVersion = 0;
  #imageVersion = 0;
  #planLoading = false;
  #last;
  #lastDraw;
  #lastArrow;
  #cut;
  #smaller = false;
  #offs = [];
  #base;
  #record = [];
  #elysium;

  // host: src, gridId, grid, state () → the state record, touch () →
  // whether touch controls show, toast (text), art (the HUD art loader).
  // The three functions are its ports: a map made without one fails here.
  static PORTS = Object.freeze(['state', 'touch', 'toast']);

  constructor(host) {
    this.host = takePorts('The minimap', host, Minimap.PORTS);
    this.canvas = dom('canvas.mm-canvas');
    this.label = dom('div.mm-label.hidden', null, T.elysium);
    this.root = dom('div.minimap.hidden', { 'aria-hidden': 'true' }, this.canvas, this.label);
    this.#offs.push(onMinimapSettings(() => this.relayout()));
  }

  get settings() {
    return minimapSettings();
  }

  get smaller() {
    return this.#smaller;
  }

  relayout() {
    this.#relayout = true;
  }

  resetPalette() {
    this.#palette = undefined;
  }

  palette() {
    if (!this.#palette) {
      this.#palette = readPalette();
      this.#paletteVersion += 1;
    }
    return this.#palette;
  }

  // Hidden, the canvas may lose its picture (WebKit lets a canvas's layer go
  // with its element's box and shows a blank one until it is drawn again),
  // so the first frame shown again draws everything.
  #hide() {
    this.rect = undefined;
    this.#last = undefined;
    setClass(this.root, 'hidden', true);
  }

  place(now) {
    if (!minimapSettingsNow().on) {
      if (this.rect || !this.root.classList.contains('hidden')) this.#uncut();
      this.#hide();
      return;
    }
    if (!this.#relayout && now - this.#layoutAt < FIT.layoutMs) return;
    this.layout(now);
  }

  #uncut() {
    if (!this.#cut) return;
    this.#cut.style.removeProperty('max-height');
    this.#cut.style.removeProperty('overflow');
    this.#cut = undefined;
  }

  // The page's boxes the map must keep clear of: {obstacles, roster}.
  #obstacles(scale) {
    const doc = globalThis.document;
    const obstacles = [];
    let roster;
    const painted = doc.body?.classList?.contains('mw-hud');
    for (const selector of OBSTACLES) {
      for (const el of doc.querySelectorAll(selector)) {
        if (this.root.contains(el) || el.hidden || el.classList?.contains('hidden')) continue;
        const style = globalThis.getComputedStyle?.(el);
        if (style && (style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) < FIT.minOpacity)) continue;
        const r = el.getBoundingClientRect();
        if (!(r.width >= 1 && r.height >= 1)) continue;
        let box = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        if (painted && selector === '.bottom-hud') {
          box = {
            left: box.left - PAINTED_GROW.side * scale, right: box.right + PAINTED_GROW.side * scale,
            top: box.top - PAINTED_GROW.top * scale, bottom: box.bottom + PAINTED_GROW.bottom * scale,
          };
        }
        if (selector === ROSTER) {
          roster = { ...box, el };
          continue;
        }
        obstacles.push(box);
      }
    }
    return { obstacles, roster };
  }

  layout(now = 0) {
    this.#layoutAt = now;
    this.#relayout = false;
    if (phoneScreen(this.host.touch())) {
      this.#uncut();
      this.#hide();
      return undefined;
    }
    this.#uncut();
    const scale = hudScale();
    const { obstacles, roster } = this.#obstacles(scale);
    const style = globalThis.getComputedStyle?.(this.root);
    const inset = (name) => Number.parseFloat(style?.getPropertyValue?.(name) ?? '') || 0;
    const safe = { r: inset('--mm-safe-r'), b: inset('--mm-safe-b'), t: inset('--mm-safe-t') };
    const win = { width: Number(globalThis.innerWidth) || 0, height: Number(globalThis.innerHeight) || 0 };
    const fit = fitMinimap(minimapSettings().size, scale, obstacles, roster, win, safe);
    if (fit.box) this.#tellSmaller(fit.smaller);
    if (fit.cut !== undefined && roster?.el) {
      roster.el.style.setProperty('max-height', `${Math.floor(toHudPixels(fit.cut))}px`);
      roster.el.style.setProperty('overflow', 'hidden');
      this.#cut = roster.el;
    }
    if (!fit.box) {
      this.#hide();
      return undefined;
    }
    const b = fit.box;
    const s = this.root.style;
    s.left = `${b.left}px`;
    s.top = `${b.top}px`;
    s.width = `${b.width}px`;
    s.height = `${b.height}px`;
    this.rect = { left: b.left, top: b.top, width: b.width, height: b.height };
    setClass(this.root, 'hidden', false);
    return fit;
  }

  #tellSmaller(smaller) {
    if (smaller === this.#smaller) return;
    this.#smaller = smaller;
    tellMinimapSmaller(smaller);
  }

  // The minimap key: on/off, or with `cycle` the next size (and on).
  key(cycle) {
    const s = minimapSettings();
    const next = cycle ? { size: SIZES[(SIZES.indexOf(s.size) + 1) % SIZES.length], on: true } : { on: !s.on };
    const saved = saveMinimapSettings(next);
    const phone = phoneScreen(this.host.touch());
    if (saved.on && saved.size === 'xl' && !phone) this.layout(this.#layoutAt);
    let text;
    if (!saved.on) text = T.off;
    else if (phone) text = T.phone;
    else if (saved.size === 'xl' && this.#smaller) text = T.smaller(SIZE_LABELS.xl);
    else text = T.size(SIZE_LABELS[saved.size]);
    this.host.toast(text);
    return text;
  }

  #loadPlan() {
    if (this.#planLoading) return;
    this.#planLoading = true;
    const p = this.palette();
    const colours = { floor: rgbOf(p.floor, PALETTE.find((e) => e[0] === 'floor')[2]), edge: rgbOf(p.edge, PALETTE.find((e) => e[0] === 'edge')[2]) };
    loadPlan(this.host, colours).then((plan) => {
      this.plan = plan;
      this.#imageVersion += 1;
    }, (error) => console.warn(T.planFailed(error?.message ?? String(error))));
  }

  #view() {
    const box = this.rect;
    const r = Math.min(2, Number(globalThis.devicePixelRatio) || 1);
    const zoom = box.width / BASE.width;
    const s = minimapSettingsNow();
    const art = (keystoneShrine.ready ? 1 : 0) + (this.lastScene?.stones && waystoneArt.ready ? 2 : 0);
    return {
      canvasWidth: Math.round(box.width * r), canvasHeight: Math.round(box.height * r), boxWidth: box.width, boxHeight: box.height, ratio: r,
      zoom, rotate: s.rotate, scale: (zoom * r * PLAN.pixelsPerCell) / PLAN.cell, imageVersion: this.#imageVersion, paletteVersion: this.#paletteVersion,
      art,
    };
  }

  frame(now) {
    if (!minimapSettingsNow().on || !this.rect) return;
    this.drawStats.frames += 1;
    this.#loadPlan();
    const palette = this.palette();
    const scene = minimapScene(this.host.state());
    this.lastScene = scene;
    if (scene.elysium !== this.#elysium) {
      this.#elysium = scene.elysium;
      this.label.classList.toggle('hidden', !scene.elysium);
    }
    const view = this.#view();
    if (this.canvas.width !== view.canvasWidth || this.canvas.height !== view.canvasHeight) {
      this.canvas.width = view.canvasWidth;
      this.canvas.height = view.canvasHeight;
      this.#last = undefined;
    }
    const record = redrawRecord(view, scene, this.#record);
    const cmp = compareRecords(this.#last, record);
    const px = Math.round(scene.me.x * view.scale);
    const py = Math.round(scene.me.y * view.scale);
    const diag = Math.hypot(view.boxWidth, view.boxHeight);
    const step = view.rotate ? Math.min(DEG, 1 / Math.max(1, 0.5 * diag * Math.max(1, view.ratio))) : DEG;
    const yawStep = Math.round(scene.me.yaw / step);
    const d = this.#lastDraw;
    let what;
    if (cmp.whole) what = 'whole';
    else if (cmp.moved || cmp.changed) {
      const shifted = px !== d.px || py !== d.py || (view.rotate && yawStep !== d.yawStep);
      if (shifted || now - d.at >= (cmp.changed ? REDRAW.changedMs : REDRAW.movedMs)) what = 'whole';
    }
    const a = this.#lastArrow;
    const arrowBehind = !view.rotate && a !== undefined && (a.yaw !== scene.me.yaw || a.orb !== scene.me.orb);
    if (!what && arrowBehind && (a.yawStep !== yawStep || a.orb !== scene.me.orb || now - a.at >= REDRAW.arrowMs)) what = 'arrow';
    this.drawStats.planned = this.plan !== undefined;
    if (!what) {
      // Held back: until a later frame draws, the canvas shows an earlier
      // scene than `lastScene`.
      this.drawStats.current = !(cmp.moved || cmp.changed || arrowBehind);
      return;
    }
    const ok = what === 'whole' ? this.#drawWhole(this.canvas, view, scene, palette) : this.#drawArrowOnly(view, scene, palette);
    this.drawStats.current = ok;
    if (!ok) {
      this.#last = undefined;
      return;
    }
    if (what === 'whole') {
      this.#last = record.slice();
      this.#lastDraw = { px, py, yawStep, at: now };
      this.drawStats.draws += 1;
    } else this.drawStats.arrows += 1;
    this.#lastArrow = { yaw: scene.me.yaw, orb: scene.me.orb, yawStep, at: now };
  }

  // Everything; on a north-up map into the base canvas, then base + arrow.
  #drawWhole(target, view, scene, palette) {
    if (view.rotate) {
      const ctx = context2d(target);
      if (!ctx) return false;
      this.#paint(ctx, view, scene, palette, true);
      cutCorners(ctx, view);
      return true;
    }
    this.#base ??= globalThis.document.createElement('canvas');
    this.#base.width = view.canvasWidth;
    this.#base.height = view.canvasHeight;
    const bctx = context2d(this.#base);
    if (!bctx) return false;
    this.#paint(bctx, view, scene, palette, false);
    return this.#drawArrowOnly(view, scene, palette, target);
  }

  #drawArrowOnly(view, scene, palette, target = this.canvas) {
    const ctx = context2d(target);
    if (!ctx || !this.#base) return false;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, target.width, target.height);
    ctx.drawImage(this.#base, 0, 0);
    ctx.setTransform(view.ratio, 0, 0, view.ratio, 0, 0);
    this.#arrow(ctx, view, scene, palette);
    cutCorners(ctx, view);
    return true;
  }

  #paint(ctx, view, scene, palette, withArrow) {
    const r = view.ratio;
    const { boxWidth: bw, boxHeight: bh, zoom } = view;
    const turn = view.rotate ? -Math.PI / 2 - scene.me.yaw : 0;
    const k = PLAN.pixelsPerCell / PLAN.cell;
    const mx = scene.me.x * k;
    const my = scene.me.y * k;
    // World point → box point (before the ratio).
    const cos = Math.cos(turn);
    const sin = Math.sin(turn);
    const at = (x, y) => {
      const px = (x * k - mx) * zoom;
      const py = (y * k - my) * zoom;
      return { x: bw / 2 + px * cos - py * sin, y: bh / 2 + px * sin + py * cos };
    };
    ctx.setTransform(r, 0, 0, r, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = palette.bg;
    ctx.fillRect(0, 0, bw, bh);
    ctx.save();
    ctx.translate(bw / 2, bh / 2);
    ctx.rotate(turn);
    ctx.scale(zoom, zoom);
    ctx.translate(-mx, -my);
    if (this.plan?.image) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(this.plan.image, this.plan.offsetX ?? 0, this.plan.offsetY ?? 0);
    }
    const p = PLAN.pixelsPerCell;
    for (const pool of scene.pools) {
      ctx.globalAlpha = DRAW.poolAlpha;
      ctx.fillStyle = palette[`team${pool.team}`] ?? palette.team0;
      for (const c of pool.cells) ctx.fillRect((c.x ?? c[0]) * p, (c.y ?? c[1]) * p, p, p);
    }
    for (const s of scene.shrines) {
      ctx.globalAlpha = s.fallen ? DRAW.fallenAlpha : DRAW.shrineAlpha;
      ctx.fillStyle = palette[`team${s.team}`] ?? palette.team0;
      for (const c of s.cells) ctx.fillRect((c.x ?? c[0]) * p, (c.y ?? c[1]) * p, p, p);
    }
    ctx.restore();
    ctx.globalAlpha = 1;
    const colour = (team) => palette[`team${team}`] ?? palette.team0;
    const size = Math.min(28, Math.max(14, Math.round(8 + 10 * zoom)));
    for (const s of scene.shrines) {
      const c = cellsCentre(s.cells);
      const q = at(c.x, c.y);
      const icon = keystoneShrine.ready ? shrineIcon(size > 30 ? 'minimap-48' : 'minimap-24', s.team) : undefined;
      if (icon) {
        ctx.globalAlpha = s.fallen ? DRAW.iconFallenAlpha : 1;
        ctx.drawImage(icon, q.x - size / 2, q.y - size / 2, size, size);
        ctx.globalAlpha = 1;
      }
      if (s.fallen) {
        ctx.strokeStyle = colour(s.team);
        ctx.lineWidth = DRAW.crossWidth;
        ctx.beginPath();
        ctx.moveTo(q.x - DRAW.crossHalf, q.y - DRAW.crossHalf);
        ctx.lineTo(q.x + DRAW.crossHalf, q.y + DRAW.crossHalf);
        ctx.moveTo(q.x + DRAW.crossHalf, q.y - DRAW.crossHalf);
        ctx.lineTo(q.x - DRAW.crossHalf, q.y + DRAW.crossHalf);
        ctx.stroke();
      }
    }
    const disc = (x, y, radius, fill, stroke, width) => {
      ctx.beginPath();
      ctx.arc(x, y, radius, 0, 2 * Math.PI);
      if (fill) {
        ctx.fillStyle = fill;
        ctx.fill();
      }
      if (stroke) {
        ctx.strokeStyle = stroke;
        ctx.lineWidth = width;
        ctx.stroke();
      }
    };
    // The path of a diamond 12 tall and `2 * half` wide about `q`.
    const diamond = (q, half) => {
      ctx.beginPath();
      ctx.moveTo(q.x, q.y - 6);
      ctx.lineTo(q.x + half, q.y);
      ctx.lineTo(q.x, q.y + 6);
      ctx.lineTo(q.x - half, q.y);
      ctx.closePath();
    };
    for (const o of scene.orbs) {
      const q = at(o.x, o.y);
      disc(q.x, q.y, o.home ? DRAW.orbHome : DRAW.orbGround, colour(o.team), palette.text, DRAW.orbLine);
    }
    for (const s of scene.stones ?? []) {
      const q = at(s.x, s.y);
      const radius = Math.max(DRAW.stoneMin, s.radius * k * zoom);
      const line = s.flash ? palette.text : colour(s.team);
      ctx.globalAlpha = DRAW.stoneFill;
      disc(q.x, q.y, radius, colour(s.team));
      ctx.globalAlpha = DRAW.stoneLine;
      disc(q.x, q.y, radius, undefined, line, 1);
      ctx.globalAlpha = 1;
      if (s.meter > 0 && s.meter < 100) {
        ctx.beginPath();
        ctx.arc(q.x, q.y, radius + DRAW.meterGap, -Math.PI / 2, -Math.PI / 2 + (s.meter / 100) * 2 * Math.PI);
        ctx.strokeStyle = colour(s.meterTeam);
        ctx.lineWidth = DRAW.meterWidth;
        ctx.stroke();
      }
      const glyph = waystoneArt.ready ? waystoneGlyph(s.id, DRAW.glyphSize * r, s.flash ? 0 : s.team) : undefined;
      if (glyph) {
        disc(q.x, q.y, DRAW.badgeGlyph, palette.outline, colour(s.team), 1);
        ctx.drawImage(glyph, q.x - DRAW.badgeGlyph, q.y - DRAW.badgeGlyph, 2 * DRAW.badgeGlyph, 2 * DRAW.badgeGlyph);
      } else {
        disc(q.x, q.y, DRAW.badgeLetter, palette.outline, colour(s.team), 1);
        ctx.fillStyle = colour(s.team);
        ctx.font = 'bold 8px sans-serif';
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.fillText(s.letter, q.x, q.y);
      }
    }
    if (scene.cradle) {
      diamond(at(scene.cradle.x, scene.cradle.y), 5);
      ctx.fillStyle = colour(scene.cradle.team);
      ctx.fill();
      ctx.strokeStyle = palette.text;
      ctx.lineWidth = 1;
      ctx.stroke();
    }
    for (const m of scene.mates) {
      const q = at(m.x, m.y);
      disc(q.x, q.y, DRAW.mateRadius, undefined, DRAW.dark, DRAW.mateOutline);
      if (m.ghost) disc(q.x, q.y, DRAW.mateRadius, undefined, colour(m.team), 1);
      else disc(q.x, q.y, DRAW.mateRadius, colour(m.team));
      if (m.orb) disc(q.x + DRAW.mateOrbAt, q.y - DRAW.mateOrbAt, DRAW.mateOrb, colour(m.orb), palette.text, 1);
    }
    if (scene.bounty) {
      const q = at(scene.bounty.x, scene.bounty.y);
      ctx.beginPath();
      for (let i = 0; i < 10; i++) {
        const a = -Math.PI / 2 + (i * Math.PI) / 5;
        const rr = i % 2 ? 2.5 : 6;
        ctx.lineTo(q.x + Math.cos(a) * rr, q.y + Math.sin(a) * rr);
      }
      ctx.closePath();
      ctx.strokeStyle = DRAW.dark;
      ctx.lineWidth = 2;
      ctx.stroke();
      ctx.fillStyle = palette.bounty;
      ctx.fill();
    }
    if (scene.goblin) {
      diamond(at(scene.goblin.x, scene.goblin.y), 6);
      ctx.strokeStyle = DRAW.dark;
      ctx.lineWidth = 2;
      ctx.stroke();
      ctx.fillStyle = palette.goblin;
      ctx.fill();
    }
    if (withArrow) this.#arrow(ctx, view, scene, palette);
  }

  #arrow(ctx, view, scene, palette) {
    const turn = view.rotate ? -Math.PI / 2 - scene.me.yaw : 0;
    const angle = scene.me.yaw + turn;
    const s = DRAW.arrowSize;
    const cx = view.boxWidth / 2;
    const cy = view.boxHeight / 2;
    const pts = [[0.6, 0], [-0.4, -0.38], [-0.2, 0], [-0.4, 0.38]];
    const cos = Math.cos(angle);
    const sin = Math.sin(angle);
    ctx.beginPath();
    for (const [x, y] of pts) ctx.lineTo(cx + (x * cos - y * sin) * s, cy + (x * sin + y * cos) * s);
    ctx.closePath();
    ctx.strokeStyle = palette.outline;
    ctx.lineWidth = DRAW.arrowOutline;
    ctx.stroke();
    ctx.fillStyle = palette.arrow;
    ctx.fill();
    if (scene.me.orb) {
      ctx.beginPath();
      ctx.arc(cx + DRAW.arrowOrbAt, cy - DRAW.arrowOrbAt, DRAW.mateOrb, 0, 2 * Math.PI);
      ctx.fillStyle = palette[`team${scene.me.orb}`] ?? palette.team0;
      ctx.fill();
    }
  }

  // The self-test: the visible canvas equals a fresh whole drawing, also
  // after turning by 0.7 radians.
  pixelCheck() {
    if (!this.rect || !this.lastScene) return { whole: false, arrow: false, size: undefined, rotate: minimapSettings().rotate };
    const view = this.#view();
    const palette = this.palette();
    const same = (scene) => {
      const fresh = globalThis.document.createElement('canvas');
      fresh.width = view.canvasWidth;
      fresh.height = view.canvasHeight;
      const keep = this.#base;
      this.#base = undefined;
      const ok = this.#drawWhole(fresh, view, scene, palette);
      this.#base = keep;
      if (!ok) return false;
      const a = context2d(this.canvas).getImageData(0, 0, view.canvasWidth, view.canvasHeight).data;
      const b = context2d(fresh).getImageData(0, 0, view.canvasWidth, view.canvasHeight).data;
      return a.length === b.length && a.every((v, i) => v === b[i]);
    };
    const whole = same(this.lastScene);
    const turned = { ...this.lastScene, me: { ...this.lastScene.me, yaw: this.lastScene.me.yaw + 0.7 } };
    if (view.rotate) this.#drawWhole(this.canvas, view, turned, palette);
    else this.#drawArrowOnly(view, turned, palette);
    const arrow = same(turned);
    this.#last = undefined;
    return { whole, arrow, size: minimapSettings().size, rotate: view.rotate };
  }

  dispose() {
    for (const off of this.#offs.splice(0)) off();
    this.#uncut();
    this.root.remove();
  }
}

// The Config panel's rows: the size (with off) and the orientation.
export function minimapOptionRows(keyText = () => '') {
  const size = dom('select.hud-opt-select', { 'aria-label': T.rowLabel.trim() },
    dom('option', { value: 'off' }, T.optOff), ...SIZES.map((s) => dom('option', { value: s }, SIZE_LABELS[s])));
  const key = dom('kbd.key-box', null, keyText());
  const sizeRow = dom('div.hud-opt-row', { title: T.rowTitle }, dom('span.hud-opt-label', null, T.rowLabel, key), size);
  const rotate = dom('select.hud-opt-select', { 'aria-label': T.mapAria, title: T.mapTitle },
    dom('option', { value: 'north' }, T.northUp), dom('option', { value: 'turn' }, T.turns));
  const mapRow = dom('div.hud-opt-row', null, dom('span.hud-opt-label', null, T.mapLabel), rotate);
  let smaller = false;
  const sync = () => {
    const s = minimapSettings();
    size.value = s.on ? s.size : 'off';
    rotate.value = s.rotate ? 'turn' : 'north';
    rotate.disabled = !s.on;
    const xl = [...size.children].find((o) => o.getAttribute('value') === 'xl');
    if (xl) xl.textContent = smaller ? T.xlFit : SIZE_LABELS.xl;
    sizeRow.title = smaller ? T.rowTitle + T.rowSmaller : T.rowTitle;
    key.textContent = keyText();
  };
  size.addEventListener('change', () => saveMinimapSettings(size.value === 'off' ? { on: false } : { on: true, size: size.value }));
  rotate.addEventListener('change', () => saveMinimapSettings({ rotate: rotate.value === 'turn' }));
  const offs = [onMinimapSettings(sync), onMinimapSmaller((s) => {
    smaller = s;
    sync();
  })];
  sync();
  return { rows: [sizeRow, mapRow], dispose: () => offs.forEach((off) => off()) };
}
