// What stands in the world of the software view once its columns are drawn:
// spell walls (flat quads on the floor), floor decals and billboards (bodies,
// objects, props, shrines, waystones, the Cradle, spell effects). Billboards
// are plain records from the arena controller and the spell code; their
// images come from the sprite bank. Sprites are depth-tested against the
// surfaces drawn but write no depth, are drawn far to near, and mix with
// translucent spell walls by distance. The turned-art matrix, the mip choice
// and the tint table are shared with the GPU view.
//
// The pass works on a view record the column renderer refreshes every frame:
// its buffers (column-major colours, surface distances, translucent thin
// walls, row slopes), the camera and its frame vectors, the projection, the
// light, the shade tables and the sprite bank. In the steep view spell walls
// and decals are drawn into the panorama (`pano`, the projection) before it
// is re-projected, and billboards onto the output afterwards, placed by the
// renderer's `steep` functions.

import { moodGains } from "../world/mood.js";
import { applyLook, spellColourScale, spriteLookFor } from "../game/spells/spellLooks.js";
import { druidWallIds, ultimateWalls } from "../art/spriteBankTable.js";
import { plateCandidate } from "./nameplates.js";
import {
  BILLBOARD_NEAR, DECAL_SLACK, DEFAULT_HEIGHT, FALLBACK_WIDTH, INSERTION_SORT_MAX, LIGHT_TOP as TOP, MONSTER_TINTS, SHADE_KEYS,
  SPELL_ART_MODES, SPELL_WALL_COLUMNS, decalShade,
} from "./billboardTables.js";

const LEVELS = 33;
const TURN = 4096;
const TURN_DEPTH = 12;
const DECAL_BEHIND = 4;
const WALL_NEAR = 0.5;
const WALL_MARGIN = 2;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const clampByte = (v) => (v <= 0 ? 0 : v >= 255 ? 255 : Math.round(v));
const packed = (r, g, b) => ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0;
const positiveMod = (v, n) => ((v % n) + n) % n;

// A decal's frame: a waystone ring, an ultimate's art, or a spell skin
// part's frame modulo its count (an absent skin pack is asked for).
export function decalFrame(b, sprites) {
  const d = b.decal;
  if (!sprites || !d) return undefined;
  if (d.art === "waystone-ring" && d.part === "ring") return sprites.waystoneRing?.(d.ring ?? b.waystone ?? {});
  if (d.ult) return sprites.ultLook?.({ key: d.art, part: d.part, frame: d.frame })?.frame;
  const skins = sprites.skinArtSet;
  if (!skins) return undefined;
  if (!skins.ready(d.art, d.part)) {
    skins.want(d.art);
    return undefined;
  }
  const count = skins.count(d.art, d.part);
  if (!(count > 0)) return undefined;
  return skins.frame(d.art, d.part, positiveMod(Math.floor(Number(d.frame) || 0), count));
}

// ------------------------------------------------------------ shared rules

// A packed colour under a creature or ward tint (alpha kept); an unknown tint
// leaves the colour as it is.
export function monsterTint(pixel, tint) {
  const t = MONSTER_TINTS[tint];
  if (!t) return pixel >>> 0;
  const R = pixel & 255;
  const G = (pixel >>> 8) & 255;
  const B = (pixel >>> 16) & 255;
  const L = 0.3 * R + 0.59 * G + 0.11 * B;
  const [r, g, b] = t.rgb.map(([wr, wg, wb, wl, k]) => clampByte(wr * R + wg * G + wb * B + wl * L + k));
  return ((pixel & 0xff000000) | (b << 16) | (g << 8) | r) >>> 0;
}

// The code a tint name goes by in the GPU view's shader (0 for none).
export function monsterTintCode(tint) {
  return MONSTER_TINTS[tint]?.code ?? 0;
}

// How a skin's art ({art, part}) is turned along its flight, or nothing.
export function turnedArt(skin) {
  const table = SPELL_ART_MODES[skin?.part];
  return skin?.part === "flight" || skin?.part === "impact" ? table?.[skin.art] : undefined;
}

// The display mode of a billboard's spell art: only with a flight vector.
export function spellArtMode(b) {
  if (!b?.travel) return undefined;
  if (b.skin) return turnedArt(b.skin);
  if (b.ult) return SPELL_ART_MODES.ult[b.ult.key];
  return undefined;
}

// ---- Placing a billboard: the same in both views.

// The facing of a billboard's art as seen from the eye at (ex, ey): its own
// facing less the bearing from the eye, in turns of 4096.
export function seenFacing(b, ex, ey) {
  const bearing = (Math.atan2(-(b.x - ex), b.y - ey) * TURN) / (2 * Math.PI) + TURN / 2;
  return (Number(b.facing) || 0) - bearing;
}

// The look a billboard brings with it (a spell skin, an ultimate, a spell
// effect, look art, a prop's or a team's art) into `out`: {look, kind}, the
// kind "skin", "spell" or "look"; no look when it brings none or its art is
// not at hand.
export function ownLook(b, sprites, facing, out = {}) {
  const step = b.step ?? 0;
  const dying = Boolean(b.dying);
  out.look = undefined;
  out.kind = "look";
  if (b.skin) {
    out.look = sprites?.skinLook(b.skin.art, b.skin.part, b.imagenum, step, b.skin.frames);
    out.kind = "skin";
  } else if (b.ult) {
    out.look = sprites?.ultLook(b.ult);
    out.kind = "spell";
  } else if (b.fx) {
    out.look = sprites?.fxLook(b.fx.spell, b.fx.field, b.imagenum, facing, step, dying);
    out.kind = "spell";
  } else if (b.art) {
    out.look = sprites?.lookRgba(b.art, b.imagenum, facing, step, dying);
  } else if (b.prop && (b.colorTable === undefined || b.colorTable === null)) {
    out.look = sprites?.propLook(b.imagenum, facing, step, dying);
  } else if (b.team && !b.body) {
    out.look = sprites?.teamLook(b.imagenum, b.team, facing, step, dying);
  }
  return out;
}

// The look of a billboard without one of its own, into `out`: {look,
// objective, gone}. A Keystone shrine's art (without its pack the bank
// decides: the original pillar when the pack failed for good, nothing while
// it loads), a waystone's, an escort's, else the original art. `gone` when
// the billboard is simply not there without its art (a waystone, a floor
// effect of the Cradle). The bank answers null for art it knows is absent.
export function standInLook(b, sprites, facing, out = {}) {
  out.objective = false;
  out.gone = false;
  if (b.keystone) {
    out.look = sprites?.shrineLook(b.keystone);
    out.objective = Boolean(out.look);
    if (!out.look) out.look = sprites?.originalLook(b, facing);
  } else if (b.waystone) {
    out.look = sprites?.waystoneLook(b.waystone);
    out.objective = Boolean(out.look);
    out.gone = !out.look;
  } else if (b.escort) {
    out.look = sprites?.escortLook(b.escort, facing);
    out.gone = !out.look && b.escort.kind === "fx";
  } else {
    out.look = sprites?.originalLook(b, facing);
  }
  return out;
}

// A billboard's size with its look, into `out`: {rank, baseZ, worldW,
// drawnH} (the rank look of full-colour spell art that keeps its own
// colours, unless it brings one; a rank's scale grows it about its middle);
// nothing when it has no height. `z` is its feet.
export function billboardSize(b, look, kind, z, out = {}) {
  let rank = b.rankMod;
  if (!rank && look.frame?.levels && look.ownColour && kind !== "skin" && b.fx) rank = spriteLookFor(b.fx);
  const factor = rank?.scale ?? 1;
  let drawScale = b.drawScale ?? 1;
  let baseZ = z;
  if (factor !== 1) {
    const height = b.height || look.worldH || DEFAULT_HEIGHT;
    baseZ = z - height * drawScale * ((factor - 1) / 2);
    drawScale *= factor;
  }
  const G = (b.height || look.worldH) * drawScale;
  if (!(G > 0) || !(look.worldH > 0)) return undefined;
  out.rank = rank;
  out.baseZ = baseZ;
  out.worldW = (look.worldW * G) / look.worldH;
  out.drawnH = G * (b.squash ?? 1);
  return out;
}

// The level of full-colour art drawn `pixelW` wide: the coarsest still at
// least as wide as that.
export function levelForWidth(levels, pixelW) {
  let i = 0;
  while (i < levels.length - 1 && levels[i].w / pixelW >= 2) i++;
  return levels[i];
}

// The first frame of the list (ascending density) tall enough for the
// pixel height, else the densest.
export function chooseMip(mips, pixelHeight) {
  for (const frame of mips) if ((frame.cell?.h ?? frame.height) * 1.25 >= pixelHeight) return frame;
  return mips[mips.length - 1];
}

// The 2 x 2 matrix that turns a sprite along its screen travel `v`, in the
// basis of its axes (`xAxis` and `yAxis`: screen pixels per world unit
// across and up); `mode` {kind "turn" or "upright", min, scale}. Columns are
// (a, c) and (b, d). Nothing when the axes are degenerate.
export function travelMatrix(v, xAxis, yAxis, mode) {
  const det = xAxis[0] * yAxis[1] - xAxis[1] * yAxis[0];
  if (det === 0 || !Number.isFinite(det)) return undefined;
  const a = Math.sqrt(Math.abs(det));
  const inBasis = (x, y) => [(yAxis[1] * x - yAxis[0] * y) / det, (-xAxis[1] * x + xAxis[0] * y) / det];
  const min = mode.min ?? 0.38;
  let m;
  if (mode.kind === "upright") {
    const c = inBasis(v[0], v[1])[0];
    m = { a: (c < 0 ? -1 : 1) * clamp(Math.abs(c), min, 1), b: 0, c: 0, d: 1 };
  } else {
    const length = Math.hypot(v[0], v[1]);
    const h = length / a;
    const blend = Math.min(1, h / 0.15);
    const yl = Math.hypot(yAxis[0], yAxis[1]);
    const up = [yAxis[0] / yl, yAxis[1] / yl];
    let u = length > 0 ? [blend * (v[0] / length) + (1 - blend) * up[0], blend * (v[1] / length) + (1 - blend) * up[1]] : up;
    const ul = Math.hypot(u[0], u[1]);
    u = ul > 1e-12 ? [u[0] / ul, u[1] / ul] : up;
    const w = clamp(h, min, 1);
    let n = [u[1], -u[0]];
    if (u[0] < -0.02) n = [-n[0], -n[1]];
    const [c1x, c1y] = inBasis(u[0] * w * a, u[1] * w * a);
    const [c2x, c2y] = inBasis(n[0] * a, n[1] * a);
    m = { a: c1x, b: c2x, c: c1y, d: c2y };
  }
  return scaleMatrix(m, mode.scale ?? 1);
}

export function scaleMatrix(m, factor) {
  return { a: m.a * factor, b: m.b * factor, c: m.c * factor, d: m.d * factor };
}

// The Druid wall entry of a wall spell, or nothing.
export function druidWall(spell) {
  const fx = druidWallIds[spell];
  return fx === undefined ? undefined : { spell, key: ultimateWalls[fx], fx };
}

// The art key of a Druid wall drawing id.
export function druidWallKey(fx) {
  return Object.values(druidWallIds).includes(fx) ? ultimateWalls[fx] : undefined;
}

// How often a wall's texture repeats along it: about square tiles.
export function wallRepeats(length, height) {
  if (!(length > 0) || !(height > 0)) return 1;
  return Math.max(1, Math.round(length / height));
}

// The translucency table a wall is drawn through, or nothing.
export function wallTable(transparent, table, art) {
  return art?.translucent || transparent ? table : undefined;
}

// The texture position of u along a wall that repeats; the far end of a
// repeat (a whole number above 0) stays at its end.
export function wallRepeatU(u, repeats) {
  if (!(repeats > 1)) return u;
  const v = u * repeats;
  const f = v - Math.floor(v);
  return f === 0 && v > 0 ? 1 : f;
}

// ------------------------------------------------------------------ tables

// Per level and channel, the sum of a shade table's colours 1..255 over the
// same sum at the brightest level of its plain table.
function gainsOf(shade, plain) {
  return moodGains(shade, plain, LEVELS);
}

// A billboard's camera-space place: depth along the view and lateral offset.
function cameraSpace(v, x, y, out) {
  const ddx = x - v.ex;
  const ddy = y - v.ey;
  const det = v.dx * v.py - v.dy * v.px;
  out.depth = (ddx * v.py - ddy * v.px) / det;
  out.lateral = (v.dx * ddy - v.dy * ddx) / det;
  out.d2 = ddx * ddx + ddy * ddy;
  return out;
}

// ------------------------------------------------------------------- pass

export class BillboardPass {
  view;
  #bodyShades = new WeakMap(); // palette → Map(key → shade table), at most 8 keys
  #tints = new WeakMap(); // shade table → Map(tint → table)
  #gains = new WeakMap(); // colour table → Map(mood → gains), at most 8 moods
  #lastShade = null;
  #order = new Int32Array(INSERTION_SORT_MAX);
  #keys = new Float64Array(INSERTION_SORT_MAX);
  #depths = new Float64Array(INSERTION_SORT_MAX);
  #laterals = new Float64Array(INSERTION_SORT_MAX);
  #centres = new Float64Array(INSERTION_SORT_MAX);
  #scales = new Float64Array(INSERTION_SORT_MAX);
  #place = { depth: 0, lateral: 0, d2: 0 };
  #spot = { depth: 0, centre: 0, k: 0 };
  #span = { top: 0, bottom: 0 };
  #maskBounds = new WeakMap();
  // Translucent spell-wall columns waiting for their turn, far to near.
  #wallJobs = [];
  #colDist = new Float64Array(SPELL_WALL_COLUMNS);
  #colX = new Int32Array(SPELL_WALL_COLUMNS);
  #colJob = new Int32Array(SPELL_WALL_COLUMNS);
  #colU = new Float64Array(SPELL_WALL_COLUMNS);
  #colOrder = new Int32Array(SPELL_WALL_COLUMNS);
  #colCount = 0;
  #colNext = 0;
  #out = [0, 0, 0, 0];
  // The sprite being drawn and how its texels are put, reused frame to frame.
  #own = {};
  #size = {};
  #sprite = {};
  #paint = {};
  #rowTexel = new Int32Array(0);
  // While a frame is drawn strip by strip: the plates offered so far (by
  // billboard), the billboards and walls counted, the shade table the frame
  // began with. Otherwise null.
  #strips = null;
  // The place in the drawing order of the billboard being drawn.
  #at = 0;

  // What plate candidates need of the image: its size and surface depths.
  #plateView = {
    width: 0,
    height: 0,
    surfaceDepth: (x, y) => this.spriteDepth(x * this.view.H + y),
  };

  constructor(view) {
    this.view = view;
  }

  // The depth a sprite pixel is tested against: the surface drawn there (in
  // the steep view, the panorama's behind the pixel).
  spriteDepth(pixel) {
    const steep = this.view.steep;
    return steep ? steep.depthAt(pixel) : this.view.depth[pixel];
  }

  // ---------------------------------------------------------- shade tables

  #shadeOfTable(id) {
    const table = this.view.colourTable(id);
    return table ? { table, shade: this.view.shade(table) } : undefined;
  }

  // A body palette's shades: its colours by the colour table's gains at each
  // level; emissive indices at the brightest level's.
  bodyShades(palette, table, emissive) {
    const v = this.view;
    const key = `${v.mood}:${emissive ? `${emissive[0]}-${emissive[1]}` : "-"}`;
    let byTable = this.#bodyShades.get(palette);
    if (!byTable) {
      byTable = new WeakMap();
      this.#bodyShades.set(palette, byTable);
    }
    let byKey = byTable.get(table);
    if (!byKey) {
      byKey = new Map();
      byTable.set(table, byKey);
    }
    let shade = byKey.get(key);
    if (shade) return shade;
    const gains = this.gains(table);
    shade = new Uint32Array(LEVELS * 256);
    const rgb = palette.rgb;
    for (let l = 0; l < LEVELS; l++) {
      for (let i = 1; i < 256; i++) {
        const g = emissive && i >= emissive[0] && i <= emissive[1] ? TOP : l;
        shade[l * 256 + i] = packed(clampByte(rgb[3 * i] * gains[3 * g]), clampByte(rgb[3 * i + 1] * gains[3 * g + 1]), clampByte(rgb[3 * i + 2] * gains[3 * g + 2]));
      }
    }
    byKey.set(key, shade);
    if (byKey.size > SHADE_KEYS) byKey.delete(byKey.keys().next().value);
    return shade;
  }

  // The per-level gains of a colour table under the mood in force.
  gains(table) {
    const v = this.view;
    let byMood = this.#gains.get(table);
    if (!byMood) {
      byMood = new Map();
      this.#gains.set(table, byMood);
    }
    let gains = byMood.get(v.mood);
    if (!gains) {
      gains = gainsOf(v.shade(table), v.plainShade(table));
      byMood.set(v.mood, gains);
      if (byMood.size > SHADE_KEYS) byMood.delete(byMood.keys().next().value);
    }
    return gains;
  }

  // A shade table with a tint over every entry.
  tinted(shade, tint) {
    if (!MONSTER_TINTS[tint]) return shade;
    let byTint = this.#tints.get(shade);
    if (!byTint) {
      byTint = new Map();
      this.#tints.set(shade, byTint);
    }
    let out = byTint.get(tint);
    if (!out) {
      out = new Uint32Array(shade.length);
      for (let i = 0; i < shade.length; i++) out[i] = monsterTint(shade[i], tint);
      byTint.set(tint, out);
    }
    return out;
  }

  // -------------------------------------------------------------- the frame

  // Draws every billboard far to near, the waiting spell-wall columns mixed
  // in by distance; gives the name-plate candidates.
  renderBillboards(billboards) {
    const plates = [];
    const list = billboards ?? [];
    const n = list.length;
    if (n > this.#order.length) {
      const size = Math.max(n, 2 * this.#order.length);
      this.#order = new Int32Array(size);
      this.#keys = new Float64Array(size);
      this.#depths = new Float64Array(size);
      this.#laterals = new Float64Array(size);
      this.#centres = new Float64Array(size);
      this.#scales = new Float64Array(size);
    }
    const steep = this.view.steep;
    const order = this.#order;
    const keys = this.#keys;
    let count = 0;
    for (let i = 0; i < n; i++) {
      const b = list[i];
      // Decals lie on the floor: drawn before, not among, the billboards.
      if (!b || b.decal || !Number.isFinite(b.x) || !Number.isFinite(b.y)) continue;
      const place = cameraSpace(this.view, b.x, b.y, this.#place);
      if (steep) {
        const spot = this.#spot;
        if (!steep.spot(b, spot)) continue;
        this.#depths[i] = spot.depth;
        this.#centres[i] = spot.centre;
        this.#scales[i] = spot.k;
      } else {
        if (!(place.depth > BILLBOARD_NEAR)) continue;
        this.#depths[i] = place.depth;
        this.#laterals[i] = place.lateral;
      }
      keys[i] = place.d2;
      order[count++] = i;
    }
    if (count <= INSERTION_SORT_MAX) {
      for (let i = 1; i < count; i++) {
        const item = order[i];
        const key = keys[item];
        let j = i - 1;
        while (j >= 0 && keys[order[j]] < key) {
          order[j + 1] = order[j];
          j--;
        }
        order[j + 1] = item;
      }
    } else {
      const sorted = Array.from(order.subarray(0, count)).sort((a, b) => keys[b] - keys[a]);
      order.set(sorted);
    }
    for (let n = 0; n < count; n++) {
      const i = order[n];
      const depth = this.#depths[i];
      this.flushWallColumns(depth);
      const k = steep ? this.#scales[i] : this.view.P / depth;
      const centre = steep ? this.#centres[i] : (this.view.W / 2) * (1 + this.#laterals[i] / depth);
      this.#at = n;
      this.#drawBillboard(list[i], depth, centre, k, plates);
    }
    return plates;
  }

  // A frame whose image comes in strips can have its billboards drawn strip
  // by strip, as each lands (`drawStrip`), and its plates taken once the
  // last is in (`stripPlates`). A billboard across several strips is drawn
  // in each, counted once, and offers its plate once.
  beginStrips() {
    this.#strips = { offers: new Map(), drawn: new Set(), walls: new Set(), shade: this.#lastShade };
  }

  // The spell walls, decals and billboards of the view's columns clipX0 to
  // clipX1 (those of one strip).
  drawStrip(walls, billboards) {
    this.#lastShade = this.#strips.shade;
    this.paintSpellWalls(walls);
    for (const b of billboards ?? []) if (b?.decal) this.paintDecal(b);
    this.renderBillboards(billboards);
    this.flushWallColumns(-Infinity);
  }

  // The plates of a frame drawn by strips, in drawing order; those checked
  // against the surface are checked now that every strip is in.
  stripPlates() {
    const offers = [...this.#strips.offers.values()].sort((a, b) => a.at - b.at);
    this.#strips = null;
    const plates = [];
    for (const o of offers) {
      const offer = plateCandidate(o.b, o.column, o.baseRow, o.pixelH, o.depth, this.#plates(), o.checked);
      if (offer) plates.push(offer);
    }
    return plates;
  }

  // True the first time `key` is seen in `kind` while drawing by strips, and
  // always otherwise.
  #firstOf(kind, key) {
    const seen = this.#strips?.[kind];
    if (!seen) return true;
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  }

  #offerPlate(plates, b, column, baseRow, pixelH, depth, checked = false) {
    const strips = this.#strips;
    if (!strips) {
      const offer = plateCandidate(b, column, baseRow, pixelH, depth, this.#plates(), checked);
      if (offer) plates.push(offer);
    } else if (!strips.offers.has(b)) {
      strips.offers.set(b, { b, column, baseRow, pixelH, depth, checked, at: this.#at });
    }
  }

  // The output row of a point above the billboard's place.
  #rowAbove(b, z, depth) {
    const v = this.view;
    return v.steep ? v.steep.row(b.x, b.y, z) : v.rowAt(z - v.ez, depth);
  }

  #drawBillboard(b, depth, centre, k, plates) {
    const v = this.view;
    const sprites = v.sprites;
    const facing = seenFacing(b, v.ex, v.ey);
    const z = Number(b.z) || 0;
    if (b.labelOnly) {
      this.#offerPlate(plates, b, centre, this.#rowAbove(b, z, depth), 0, depth, true);
      return;
    }
    const own = ownLook(b, sprites, facing, this.#own);
    if (own.look) {
      // A look without levels (a spell field's icon sheet) is indexed.
      const kind = own.look.frame?.levels ? own.kind : "indexed";
      return this.#drawLooked(b, own.look, kind, depth, centre, k, z, facing, plates);
    }
    if (b.fxOnly) return undefined;
    const { look, objective, gone } = standInLook(b, sprites, facing, this.#own);
    if (gone) return undefined;
    if (look === null) {
      if (b.body) this.#offerUnseen(b, centre, z, depth, k, plates);
      return undefined;
    }
    if (!look) {
      if (b.body) this.#offerUnseen(b, centre, z, depth, k, plates);
      this.#fallbackBox(b, centre, z, depth, k);
      return undefined;
    }
    return this.#drawLooked(b, look, objective ? "objective" : "indexed", depth, centre, k, z, facing, plates);
  }

  #plates() {
    this.#plateView.width = this.view.W;
    this.#plateView.height = this.view.H;
    return this.#plateView;
  }

  // The plate of a body without an image, as if it stood at its height.
  #offerUnseen(b, centre, z, depth, k, plates) {
    this.#offerPlate(plates, b, centre, this.#rowAbove(b, z, depth), (b.height || DEFAULT_HEIGHT) * k, depth, true);
  }

  // A flat box of the fallback colour, when a shade table is at hand.
  #fallbackBox(b, centre, z, depth, k) {
    const shade = this.#lastShade;
    if (!shade || !Number.isInteger(b.fallbackColor)) return;
    const v = this.view;
    const level = v.levelFor(depth, b.x, b.y, b.glow ?? 0) | 0;
    const colour = shade[level * 256 + (b.fallbackColor & 255)];
    const height = Math.max(2, (b.height || DEFAULT_HEIGHT) * k);
    const width = Math.max(2, FALLBACK_WIDTH * height);
    const base = this.#rowAbove(b, z, depth);
    const x0 = Math.max(v.clipX0, Math.ceil(centre - width / 2));
    const x1 = Math.min(v.clipX1, Math.ceil(centre + width / 2) - 1);
    const y0 = Math.max(0, Math.ceil(base - height));
    const y1 = Math.min(v.H - 1, Math.ceil(base) - 1);
    v.steep?.fill(x0, x1, y0, y1);
    const { cols, depth: surface, H } = v;
    for (let x = x0; x <= x1; x++) {
      for (let y = y0; y <= y1; y++) {
        const i = x * H + y;
        if (depth <= surface[i]) cols[i] = colour;
      }
    }
  }

  // A billboard with its look: the rank's size, then indexed or RGBA drawing.
  #drawLooked(b, look, kind, depth, centre, k, z, facing, plates) {
    const v = this.view;
    const rgbaLook = Boolean(look.frame?.levels);
    const size = billboardSize(b, look, kind, z, this.#size);
    if (!size) return;
    const { rank, baseZ, worldW, drawnH } = size;
    const level = v.levelFor(depth, b.x, b.y, b.glow ?? 0) | 0;
    let baseRow;
    let pixelH;
    const clipped = b.clipZ > baseZ && v.ez > b.clipZ;
    let clipRow = Infinity;
    if (v.steep) {
      // Upright on the output, as tall as it spans along its own up.
      const span = this.#span;
      if (!v.steep.span(b, baseZ, baseZ + drawnH, worldW / 2, span)) return;
      baseRow = span.bottom;
      pixelH = span.bottom - span.top;
      if (clipped) clipRow = baseRow - ((b.clipZ - baseZ) / drawnH) * pixelH;
    } else {
      baseRow = v.rowAt(baseZ - v.ez, depth);
      pixelH = v.persp ? baseRow - v.rowAt(baseZ + drawnH - v.ez, depth) : drawnH * k;
      if (clipped) clipRow = v.rowAt(b.clipZ - v.ez, depth);
    }
    const pixelW = worldW * k;
    if (!(pixelH >= 1) || !(pixelW >= 1)) return;
    const sprite = Object.assign(this.#sprite, { b, look, depth, centre, baseRow, baseZ, level, pixelH, pixelW, worldW, drawnH, clipRow, rank });
    const drawn = rgbaLook ? this.drawFxBillboard(sprite) > 0 : this.#drawIndexed(sprite, kind === "objective");
    if (!drawn) return;
    if (this.#firstOf("drawn", b)) {
      if (rgbaLook && kind === "skin") v.stats.skinSprites++;
      else if (rgbaLook && (b.fx || b.ult)) v.stats.fxSprites++;
      v.stats.sprites++;
    }
    this.#offerPlate(plates, b, centre, baseRow, pixelH, depth);
  }

  // ------------------------------------------------------- indexed sprites

  #drawIndexed(s, objective) {
    const v = this.view;
    const { b, look } = s;
    const trans = v.translucency;
    const blendTable = b.translucencyTable !== undefined && b.translucencyTable !== null && trans?.has(b.translucencyTable) ? b.translucencyTable : undefined;
    let shade = null;
    if (blendTable === undefined) {
      const tableId = objective ? look.colorTable : (b.colorTable ?? look.colorTable);
      const found = this.#shadeOfTable(tableId ?? 0);
      if (!found) return false;
      shade = look.palette ? this.bodyShades(look.palette, found.table, look.emissive) : found.shade;
      this.#lastShade = found.shade;
      if (b.tint) shade = this.tinted(shade, b.tint);
    }
    const frame = look.mips ? chooseMip(look.mips, s.pixelH) : look.frame;
    if (!frame) return false;
    const cellW = frame.cell?.w ?? frame.width;
    const cellH = frame.cell?.h ?? frame.height;
    const cropX = frame.cell?.x ?? 0;
    const cropY = frame.cell?.y ?? 0;
    const { H, cols, depth: surface } = v;
    const left = s.centre - s.pixelW / 2;
    const top = s.baseRow - s.pixelH;
    const scale = s.pixelH / cellH;
    const x0 = Math.max(v.clipX0, Math.ceil(left));
    const x1 = Math.min(v.clipX1, Math.ceil(left + s.pixelW) - 1);
    const lastRow = Math.min(H - 1, Number.isFinite(s.clipRow) ? Math.floor(s.clipRow) : H - 1);
    v.steep?.fill(x0, x1, top, lastRow);
    const test = s.depth - (b.depthBias ?? 0);
    const dither = Boolean(b.dither);
    const level = s.level * 256;
    const inten = look.palette?.inten;
    const { width: fw, height: fh, columns, top: firsts, bottom: lasts } = frame;
    // The texel row of each output row is the same in every column: worked
    // out once per sprite, clamped to each column's own run below.
    const rowFirst = Math.max(0, Math.ceil(top + cropY * scale));
    const rowLast = Math.min(lastRow, Math.ceil(top + (cropY + fh) * scale));
    const rowTexel = this.#rowTexels(H);
    for (let r = rowFirst; r <= rowLast; r++) rowTexel[r] = Math.floor((r - top) / scale) - cropY;
    const glass = v.transCol;
    let drawn = false;
    for (let x = x0; x <= x1; x++) {
      let t = Math.floor(((x - left) * cellW) / s.pixelW);
      if (t >= cellW) t = cellW - 1;
      if (look.mirrored) t = cellW - 1 - t;
      const tc = t - cropX;
      if (tc < 0 || tc >= fw) continue;
      const first = firsts[tc];
      if (first < 0) continue;
      const last = lasts[tc];
      const r0 = Math.max(0, Math.ceil(top + (first + cropY) * scale));
      const end = top + (last + cropY + 1) * scale;
      const r1 = Math.min(lastRow, Math.ceil(end) - 1);
      const base = x * H;
      const colBase = tc * fh;
      // Rows a nearer translucent thin wall covers in this column.
      let glassTop = Infinity;
      let glassBottom = -Infinity;
      if (glass && glass[8 * x] < s.depth) {
        glassTop = glass[8 * x + 3];
        glassBottom = glass[8 * x + 4];
      }
      for (let r = r0; r <= r1; r++) {
        if (dither && ((x + r) & 1)) continue;
        const i = base + r;
        if (!(test <= surface[i])) continue;
        let tr = rowTexel[r];
        if (tr < first) tr = first;
        else if (tr > last) tr = last;
        const index = columns[colBase + tr];
        if (index === 0) continue;
        let colour = blendTable !== undefined ? trans.blend(inten ? inten[index] : index, cols[i], blendTable) : shade[level + index];
        if (r >= glassTop && r <= glassBottom) colour = this.#glassOver(x, r, colour, s.depth);
        cols[i] = colour;
        drawn = true;
      }
    }
    return drawn;
  }

  // Scratch for a sprite's texel row per output row, as tall as the view.
  #rowTexels(H) {
    if (this.#rowTexel.length < H) this.#rowTexel = new Int32Array(H);
    return this.#rowTexel;
  }

  // A translucent thin wall nearer than a sprite stays over it.
  #glassOver(x, r, colour, depth) {
    const v = this.view;
    const tc = v.transCol;
    // Not on the re-projected output of the steep view.
    if (!tc) return colour;
    const rec = 8 * x;
    const d = tc[rec];
    if (!(d < depth)) return colour;
    const topRow = tc[rec + 3];
    const botRow = tc[rec + 4];
    if (r < topRow || r > botRow) return colour;
    const frame = v.texture(tc[rec + 1]);
    if (!frame) return colour;
    const th = frame.height;
    const topZ = tc[rec + 5];
    const botZ = tc[rec + 6];
    const row = v.persp ? ((topZ - (v.ez + d * v.rowSlope[r])) / (topZ - botZ)) * th : ((r - topRow) / (botRow - topRow)) * th;
    const texel = frame.columns[tc[rec + 2] * th + clamp(Math.floor(row), 0, th - 1)];
    return texel === 0 ? colour : v.translucency.blend(texel, colour, tc[rec + 7]);
  }

  // ---------------------------------------------------------- RGBA sprites

  // Gives the pixel height drawn (0 when nothing).
  drawFxBillboard(s) {
    const v = this.view;
    const { b, look } = s;
    const trans = v.translucency;
    const blendTable = b.translucencyTable !== undefined && b.translucencyTable !== null && trans?.has(b.translucencyTable) ? b.translucencyTable : undefined;
    let mode;
    let gains = null;
    if (blendTable !== undefined) {
      mode = look.ownColour ? "own" : "trans";
    } else {
      const table = v.colourTable(b.colorTable ?? look.colorTable ?? 0);
      if (!table) return 0;
      gains = this.gains(table);
      mode = "lit";
    }
    const paint = Object.assign(this.#paint, { mode, gains, blendTable, rank: s.rank });
    const artMode = spellArtMode(b);
    if (artMode && (b.skin || b.ult) && blendTable === undefined && !b.rankMod && !v.steep) {
      const travel = this.travelAxes(s);
      const m = travel && travelMatrix(travel, [s.pixelW / s.worldW, 0], [0, -s.pixelH / s.drawnH], artMode);
      if (m) return this.drawFxTurned(s, m, paint) ? s.pixelH : 0;
    }
    return this.#drawUpright(s, paint) ? s.pixelH : 0;
  }

  // The screen travel of a flying sprite: one unit along its flight from its
  // centre, projected; zero when that point is too near.
  travelAxes(s) {
    const v = this.view;
    const [tx, ty, tz] = [s.b.travel.x ?? s.b.travel[0] ?? 0, s.b.travel.y ?? s.b.travel[1] ?? 0, s.b.travel.z ?? s.b.travel[2] ?? 0];
    const length = Math.hypot(tx, ty, tz);
    if (!(length > 0)) return [0, 0];
    const cz = s.baseZ + s.drawnH / 2;
    const px = s.b.x + tx / length;
    const py = s.b.y + ty / length;
    const pz = cz + tz / length;
    const place = cameraSpace(v, px, py, { depth: 0, lateral: 0, d2: 0 });
    if (!(place.depth > TURN_DEPTH)) return [0, 0];
    const column = (v.W / 2) * (1 + place.lateral / place.depth);
    return [column - s.centre, v.rowAt(pz - v.ez, place.depth) - v.rowAt(cz - v.ez, s.depth)];
  }

  // One RGBA texel onto pixel i (row r of column x): the blending modes,
  // the glow, the rank's recolouring and the glass over it.
  #putTexel(x, r, i, texel, inten, emit, paint, s) {
    const v = this.view;
    const cols = v.cols;
    let colour;
    if (paint.mode === "trans") {
      if (inten === 0) return false;
      colour = v.translucency.blend(inten, cols[i], paint.blendTable);
    } else {
      const a = texel >>> 24;
      if (a === 0) return false;
      let R = texel & 255;
      let G = (texel >>> 8) & 255;
      let B = (texel >>> 16) & 255;
      if (paint.mode === "lit") {
        const g = paint.gains;
        const l = 3 * s.level;
        const e = emit / 255;
        const gr = e > 0 ? g[l] + (1 - g[l]) * e : g[l];
        const gg = e > 0 ? g[l + 1] + (1 - g[l + 1]) * e : g[l + 1];
        const gb = e > 0 ? g[l + 2] + (1 - g[l + 2]) * e : g[l + 2];
        R *= gr;
        G *= gg;
        B *= gb;
      }
      let alpha = a;
      if (paint.rank) {
        const out = applyLook(R, G, B, a, paint.rank, this.#out);
        [R, G, B, alpha] = out;
      }
      if (alpha < 255) {
        const p = cols[i];
        const w = alpha / 255;
        R = (p & 255) + (R - (p & 255)) * w;
        G = ((p >>> 8) & 255) + (G - ((p >>> 8) & 255)) * w;
        B = ((p >>> 16) & 255) + (B - ((p >>> 16) & 255)) * w;
      }
      colour = packed(clampByte(R), clampByte(G), clampByte(B));
    }
    cols[i] = this.#glassOver(x, r, colour, s.depth);
    return true;
  }

  #drawUpright(s, paint) {
    const v = this.view;
    const { b, look } = s;
    const level = levelForWidth(look.frame.levels, s.pixelW);
    const { H, depth: surface } = v;
    const left = s.centre - s.pixelW / 2;
    const top = s.baseRow - s.pixelH;
    const scale = s.pixelH / level.h;
    const x0 = Math.max(v.clipX0, Math.ceil(left));
    const x1 = Math.min(v.clipX1, Math.ceil(left + s.pixelW) - 1);
    const lastRow = Math.min(H - 1, Number.isFinite(s.clipRow) ? Math.floor(s.clipRow) : H - 1);
    v.steep?.fill(x0, x1, top, lastRow);
    const test = s.depth - (b.depthBias ?? 0);
    const dither = Boolean(b.dither);
    let drawn = false;
    for (let x = x0; x <= x1; x++) {
      let t = Math.floor(((x - left) * level.w) / s.pixelW);
      if (t >= level.w) t = level.w - 1;
      if (look.mirrored) t = level.w - 1 - t;
      const tc = t - level.ox;
      if (tc < 0 || tc >= level.cw) continue;
      const first = level.top[tc];
      if (first < 0) continue;
      const last = level.bottom[tc];
      const r0 = Math.max(0, Math.ceil(top + (first + level.oy) * scale));
      const r1 = Math.min(lastRow, Math.ceil(top + (last + level.oy + 1) * scale) - 1);
      const base = x * H;
      const colBase = tc * level.ch;
      for (let r = r0; r <= r1; r++) {
        if (dither && ((x + r) & 1)) continue;
        const i = base + r;
        if (!(test <= surface[i])) continue;
        const tr = clamp(Math.floor((r - top) / scale) - level.oy, first, last);
        const at = colBase + tr;
        if (this.#putTexel(x, r, i, level.rgba[at], level.inten[at], level.emit ? level.emit[at] : 0, paint, s)) drawn = true;
      }
    }
    return drawn;
  }

  // A sprite turned by `m`: every pixel of its transformed box is mapped back
  // to the texel it shows.
  drawFxTurned(s, m, paint) {
    const v = this.view;
    const { b, look } = s;
    const { H, depth: surface } = v;
    const sx = s.pixelW / s.worldW;
    const sy = -s.pixelH / s.drawnH;
    // Screen = centre + B M p, with B = diag(sx, sy).
    const t = { a: sx * m.a, b: sx * m.b, c: sy * m.c, d: sy * m.d };
    const det = t.a * t.d - t.b * t.c;
    if (!(Math.abs(det) > 1e-12)) return false;
    const cx = s.centre;
    const cy = s.baseRow - s.pixelH / 2;
    const hw = s.worldW / 2;
    const hh = s.drawnH / 2;
    let minX = Infinity;
    let maxX = -Infinity;
    let minY = Infinity;
    let maxY = -Infinity;
    for (const [px, py] of [[-hw, -hh], [hw, -hh], [-hw, hh], [hw, hh]]) {
      const X = cx + t.a * px + t.b * py;
      const Y = cy + t.c * px + t.d * py;
      minX = Math.min(minX, X);
      maxX = Math.max(maxX, X);
      minY = Math.min(minY, Y);
      maxY = Math.max(maxY, Y);
    }
    const levels = look.frame.levels;
    const level = levelForWidth(levels, s.pixelW * Math.max(0.25, Math.hypot(m.a, m.c)));
    const x0 = Math.max(v.clipX0, Math.floor(minX));
    const x1 = Math.min(v.clipX1, Math.ceil(maxX));
    const y0 = Math.max(0, Math.floor(minY));
    const y1 = Math.min(H - 1, Math.ceil(maxY), Number.isFinite(s.clipRow) ? Math.floor(s.clipRow) : H - 1);
    v.steep?.fill(x0, x1, y0, y1);
    const test = s.depth - (b.depthBias ?? 0);
    const dither = Boolean(b.dither);
    let drawn = false;
    for (let x = x0; x <= x1; x++) {
      const qx = x + 0.5 - cx;
      for (let y = y0; y <= y1; y++) {
        if (dither && ((x + y) & 1)) continue;
        const i = x * H + y;
        if (!(test <= surface[i])) continue;
        const qy = y + 0.5 - cy;
        const px = (t.d * qx - t.b * qy) / det;
        const py = (-t.c * qx + t.a * qy) / det;
        const u = Math.floor((px / s.worldW + 0.5) * level.w) - level.ox;
        const w = Math.floor((0.5 - py / s.drawnH) * level.h) - level.oy;
        if (u < 0 || u >= level.cw || w < 0 || w >= level.ch) continue;
        const at = u * level.ch + w;
        if (this.#putTexel(x, y, i, level.rgba[at], level.inten[at], level.emit ? level.emit[at] : 0, paint, s)) drawn = true;
      }
    }
    return drawn;
  }

  // ------------------------------------------------------------------ decals

  // The bounding box of a mask's set cells (in world units), or nothing.
  #maskBox(mask) {
    let box = this.#maskBounds.get(mask);
    if (box !== undefined) return box;
    const { x0, y0, cell, n, bits } = mask;
    let lo = [Infinity, Infinity];
    let hi = [-Infinity, -Infinity];
    for (let cy = 0; cy < n; cy++) {
      for (let cx = 0; cx < n; cx++) {
        if (!bits[cy * n + cx]) continue;
        lo = [Math.min(lo[0], cx), Math.min(lo[1], cy)];
        hi = [Math.max(hi[0], cx), Math.max(hi[1], cy)];
      }
    }
    box = hi[0] < 0 ? null : { x0: x0 + lo[0] * cell, y0: y0 + lo[1] * cell, x1: x0 + (hi[0] + 1) * cell, y1: y0 + (hi[1] + 1) * cell };
    this.#maskBounds.set(mask, box);
    return box;
  }

  // A decal on the floor plane at the billboard's height.
  paintDecal(b) {
    const v = this.view;
    const decal = b.decal;
    const z = Number(b.z) || 0;
    if (!decal || !(v.ez - z > 1) || !(decal.size > 0)) return false;
    const mask = decal.mask;
    const maskBox = mask ? this.#maskBox(mask) : undefined;
    if (mask && !maskBox) return false;
    const frame = decalFrame(b, v.sprites);
    const level = frame?.levels?.[0];
    if (!level) return false;
    const { W, H, cols, depth: surface, rowSlope } = v;
    const size = decal.size;
    const rot = Number(decal.rot) || 0;
    const cos = Math.cos(rot);
    const sin = Math.sin(rot);
    const half = size / 2;
    // Screen columns: the corners (and centre) projected; one behind the
    // camera opens the whole width.
    const reach = rot ? half * Math.SQRT2 : half;
    let c0 = Infinity;
    let c1 = -Infinity;
    for (const [ox, oy] of [[0, 0], [-reach, -reach], [reach, -reach], [-reach, reach], [reach, reach]]) {
      const column = this.#groundColumn(b.x + ox, b.y + oy);
      if (Number.isNaN(column)) {
        c0 = 0;
        c1 = W - 1;
        break;
      }
      c0 = Math.min(c0, column);
      c1 = Math.max(c1, column);
    }
    c0 = Math.max(v.clipX0, Math.floor(c0));
    c1 = Math.min(v.clipX1, Math.ceil(c1));
    // World bounds: the frame's crop around the centre, widened by 1, within the mask.
    const perUnit = level.w / size;
    const cropLo = [level.ox / perUnit - half, level.oy / perUnit - half];
    const cropHi = [(level.ox + level.cw) / perUnit - half, (level.oy + level.ch) / perUnit - half];
    let wx0 = Infinity;
    let wy0 = Infinity;
    let wx1 = -Infinity;
    let wy1 = -Infinity;
    for (const [lx, ly] of [[cropLo[0], cropLo[1]], [cropHi[0], cropLo[1]], [cropLo[0], cropHi[1]], [cropHi[0], cropHi[1]]]) {
      const wx = b.x + lx * cos - ly * sin;
      const wy = b.y + lx * sin + ly * cos;
      wx0 = Math.min(wx0, wx);
      wx1 = Math.max(wx1, wx);
      wy0 = Math.min(wy0, wy);
      wy1 = Math.max(wy1, wy);
    }
    wx0 -= 1;
    wy0 -= 1;
    wx1 += 1;
    wy1 += 1;
    if (maskBox) {
      wx0 = Math.max(wx0, maskBox.x0);
      wy0 = Math.max(wy0, maskBox.y0);
      wx1 = Math.min(wx1, maskBox.x1);
      wy1 = Math.min(wy1, maskBox.y1);
      if (!(wx0 < wx1 && wy0 < wy1)) return false;
    }
    const rank = decal.rank;
    const brightness = rank?.brightness ?? 1;
    const strength = rank ? (1 + (brightness - 1) / 2) * (rank.alpha ?? 1) : 1;
    const horizontal = Math.hypot(b.x - v.ex, b.y - v.ey);
    const light = v.levelFor(Math.max(16, horizontal), b.x, b.y);
    // Darker surroundings draw the decal darker, never below a quarter.
    const shadeBy = decalShade(light);
    const dz = z - v.ez;
    const firstRow = Math.max(0, Math.floor(v.h0) + 1);
    let drawn = false;
    for (let x = c0; x <= c1; x++) {
      const rx = v.colRx[x];
      const ry = v.colRy[x];
      let tmin = 0;
      let tmax = Infinity;
      for (const [o, r, lo, hi] of [[v.ex, rx, wx0, wx1], [v.ey, ry, wy0, wy1]]) {
        if (Math.abs(r) < 1e-12) {
          if (o < lo || o > hi) tmax = -1;
          continue;
        }
        const ta = (lo - o) / r;
        const tb = (hi - o) / r;
        tmin = Math.max(tmin, Math.min(ta, tb));
        tmax = Math.min(tmax, Math.max(ta, tb));
      }
      if (!(tmin < tmax)) continue;
      const rStart = this.#planeRow(firstRow, dz, tmax);
      const rEnd = this.#planeRow(firstRow, dz, tmin) - 1;
      const base = x * H;
      for (let r = Math.max(firstRow, rStart - 1); r <= Math.min(H - 1, rEnd + 1); r++) {
        const slope = rowSlope[r];
        if (!(slope < 0)) continue;
        const t = dz / slope;
        if (t < tmin || t > tmax) continue;
        const i = base + r;
        if (surface[i] < t - DECAL_SLACK) continue;
        const wx = v.ex + rx * t;
        const wy = v.ey + ry * t;
        if (mask) {
          const mx = Math.floor((wx - mask.x0) / mask.cell);
          const my = Math.floor((wy - mask.y0) / mask.cell);
          if (mx < 0 || my < 0 || mx >= mask.n || my >= mask.n || !mask.bits[my * mask.n + mx]) continue;
        }
        const ox = wx - b.x;
        const oy = wy - b.y;
        const lx = ox * cos + oy * sin;
        const ly = -ox * sin + oy * cos;
        const u = Math.floor((lx + half) * perUnit) - level.ox;
        const w = Math.floor((ly + half) * perUnit) - level.oy;
        if (u < 0 || w < 0 || u >= level.cw || w >= level.ch) continue;
        const at = u * level.ch + w;
        const texel = level.rgba[at];
        const a = texel >>> 24;
        if (a === 0) continue;
        const e = rank?.noEmit || !level.emit ? 0 : level.emit[at] / 255;
        const factor = (e + (1 - e) * shadeBy) * brightness;
        const weight = Math.min(1, (a / 255) * strength);
        const p = cols[i];
        const mix = (px, tx) => clampByte(px + (tx * factor - px) * weight);
        cols[i] = packed(mix(p & 255, texel & 255), mix((p >>> 8) & 255, (texel >>> 8) & 255), mix((p >>> 16) & 255, (texel >>> 16) & 255));
        drawn = true;
      }
    }
    return drawn;
  }

  // The column of a point on the floor, or NaN when it is behind the camera
  // (or, in the steep view, has no usable place in the panorama).
  #groundColumn(x, y) {
    const v = this.view;
    const sv = v.pano;
    if (!sv) {
      const place = cameraSpace(v, x, y, this.#place);
      return place.depth > DECAL_BEHIND ? (v.W / 2) * (1 + place.lateral / place.depth) : NaN;
    }
    const ddx = x - v.ex;
    const ddy = y - v.ey;
    const r = Math.hypot(ddx, ddy);
    if (!(r > BILLBOARD_NEAR)) return NaN;
    const phi = Math.atan2(v.dx * ddy - v.dy * ddx, ddx * v.dx + ddy * v.dy);
    const s = sv.s;
    if (s < 1 && Math.abs(phi) >= Math.PI / 2) return NaN;
    if (sv.phiMax < Math.PI && Math.abs(phi) > sv.phiMax + 0.05) return NaN;
    if (s < 1 && Math.cos(phi) * r <= BILLBOARD_NEAR * (1 - s)) return NaN;
    return sv.colX(phi);
  }

  // The first row from `from` down whose hit on a plane dz below the eye is
  // no farther than t: rows below the horizon meet the plane nearer the
  // lower they are, so a bisection finds it.
  #planeRow(from, dz, t) {
    const slopes = this.view.rowSlope;
    let lo = from;
    let hi = this.view.H;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      const slope = slopes[mid];
      const dist = slope < 0 ? dz / slope : Infinity;
      if (dist > t) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }

  // ------------------------------------------------------------- spell walls

  // Draws the frame's spell walls; translucent ones in the flat view wait,
  // column by column, to be drawn among the billboards by distance.
  paintSpellWalls(walls) {
    this.#wallJobs.length = 0;
    this.#colCount = 0;
    this.#colNext = 0;
    for (const wall of walls ?? []) {
      const job = this.#wallJob(wall);
      if (job) this.#paintWall(job);
    }
    // Far to near.
    const n = this.#colCount;
    const order = this.#colOrder;
    const dist = this.#colDist;
    for (let i = 0; i < n; i++) order[i] = i;
    const sorted = Array.from(order.subarray(0, n)).sort((a, b) => dist[b] - dist[a]);
    order.set(sorted);
  }

  // What a wall is drawn with this frame, or nothing.
  #wallJob(wall) {
    const v = this.view;
    const sprites = v.sprites;
    const art = wall.art;
    const texId = art?.id;
    const trans = v.translucency;
    const table = wall.table !== undefined && wall.table !== null ? wall.table : undefined;
    if (table !== undefined && !trans?.has(table)) return undefined;
    const fx = sprites?.fxWall(wall.spellId, texId, v.now, wall.bornAt);
    if (fx?.levels?.length) {
      const own = table !== undefined && sprites.fxWallOwn(wall.spellId, texId);
      const tableId = art?.frames?.[0]?.colorTable ?? 0;
      const colour = table === undefined ? v.colourTable(tableId) : null;
      if (table === undefined && !colour) return undefined;
      return {
        wall, fx, table, mode: own ? "own" : table !== undefined ? "trans" : "plain",
        gains: colour ? this.gains(colour) : null, tint: spellColourScale(wall.spellId) ?? [1, 1, 1],
      };
    }
    if (sprites && !sprites.originalWall(wall.spellId, texId, art?.frames?.[0]?.name)) return undefined;
    const frames = art?.frames;
    if (!frames?.length) return undefined;
    const timer = art.timer;
    const index = frames.length === 1 || !(timer > 0) ? 0 : Math.floor(Math.max(0, v.now - (wall.bornAt ?? 0)) / timer) % frames.length;
    const frame = frames[index];
    let shade = null;
    if (table === undefined) {
      const found = this.#shadeOfTable(frame.colorTable ?? 0);
      if (!found) return undefined;
      shade = found.shade;
    }
    return { wall, frame, table, shade, mode: table !== undefined ? "trans" : "shade" };
  }

  #paintWall(job) {
    const v = this.view;
    const { wall } = job;
    const ends = [cameraSpace(v, wall.x1, wall.y1, { depth: 0, lateral: 0, d2: 0 }), cameraSpace(v, wall.x2, wall.y2, { depth: 0, lateral: 0, d2: 0 })];
    const [a, b] = ends;
    if (!v.pano && !(a.depth > WALL_NEAR) && !(b.depth > WALL_NEAR)) return;
    const columnOf = (p) => (v.W / 2) * (1 + p.lateral / p.depth);
    const clipped = (p, q) => {
      if (p.depth > WALL_NEAR) return p;
      const s = (WALL_NEAR - p.depth) / (q.depth - p.depth);
      return { depth: WALL_NEAR, lateral: p.lateral + (q.lateral - p.lateral) * s };
    };
    let x0 = v.clipX0;
    let x1 = v.clipX1;
    if (!v.pano) {
      const ca = columnOf(clipped(a, b));
      const cb = columnOf(clipped(b, a));
      x0 = Math.max(v.clipX0, Math.floor(Math.min(ca, cb)) - WALL_MARGIN);
      x1 = Math.min(v.clipX1, Math.ceil(Math.max(ca, cb)) + WALL_MARGIN);
    }
    // Translucent walls wait to mix with the billboards by distance; in the
    // steep view the billboards come after the re-projection, so they cannot.
    const defer = !v.pano && job.table !== undefined && job.mode !== "plain" && job.mode !== "shade";
    const jobIndex = this.#wallJobs.length;
    if (defer) this.#wallJobs.push(job);
    const ex = wall.x2 - wall.x1;
    const ey = wall.y2 - wall.y1;
    for (let x = x0; x <= x1; x++) {
      const rx = v.colRx[x];
      const ry = v.colRy[x];
      // eye + t r = p1 + u e
      const den = rx * -ey - ry * -ex;
      if (Math.abs(den) < 1e-12) continue;
      const qx = wall.x1 - v.ex;
      const qy = wall.y1 - v.ey;
      const t = (qx * -ey - qy * -ex) / den;
      const u = (rx * qy - ry * qx) / den;
      if (!(t > 1) || u < 0 || u > 1) continue;
      if (defer) this.deferWallColumns(jobIndex, x, t, u);
      else this.#wallColumn(job, x, t, u);
    }
  }

  // Registers a translucent wall's column to be drawn in its turn.
  deferWallColumns(job, x, distance, u) {
    if (this.#colCount === this.#colDist.length) {
      const grow = (Type, old) => {
        const out = new Type(2 * old.length);
        out.set(old);
        return out;
      };
      this.#colDist = grow(Float64Array, this.#colDist);
      this.#colX = grow(Int32Array, this.#colX);
      this.#colJob = grow(Int32Array, this.#colJob);
      this.#colU = grow(Float64Array, this.#colU);
      this.#colOrder = new Int32Array(this.#colDist.length);
    }
    const i = this.#colCount++;
    this.#colDist[i] = distance;
    this.#colX[i] = x;
    this.#colJob[i] = job;
    this.#colU[i] = u;
  }

  // Draws the waiting wall columns farther than `distance` (all with -∞).
  flushWallColumns(distance) {
    const order = this.#colOrder;
    while (this.#colNext < this.#colCount) {
      const i = order[this.#colNext];
      if (!(this.#colDist[i] > distance)) break;
      this.#colNext++;
      this.#wallColumn(this.#wallJobs[this.#colJob[i]], this.#colX[i], this.#colDist[i], this.#colU[i]);
    }
  }

  // One column of a spell wall at distance t, u along it.
  #wallColumn(job, x, t, u) {
    const v = this.view;
    const { wall } = job;
    const { H, cols, depth: surface, rowSlope } = v;
    const topRow = v.rowAt(wall.top - v.ez, t);
    const botRow = v.rowAt(wall.z - v.ez, t);
    const r0 = Math.max(0, Math.ceil(topRow));
    const r1 = Math.min(H - 1, Math.floor(botRow));
    if (r0 > r1) return;
    const span = wall.top - wall.z;
    const rows = botRow - topRow;
    const rowFraction = (r) => (v.persp ? (wall.top - (v.ez + t * rowSlope[r])) / span : (r - topRow) / rows);
    const t0 = wall.t0 ?? 0;
    const t1 = wall.t1 ?? 1;
    const wx = v.ex + v.colRx[x] * t;
    const wy = v.ey + v.colRy[x] * t;
    const level = v.levelFor(t, wx, wy) | 0;
    const base = x * H;
    const trans = v.translucency;
    if (job.fx) {
      this.paintFxWall(job, x, t, u, r0, r1, rowFraction, level, rows);
      return;
    }
    const frame = job.frame;
    const tw = frame.width;
    const th = frame.height;
    const column = clamp(Math.floor((t0 + u * (t1 - t0)) * tw), 0, tw - 1);
    const colBase = column * th;
    const shadeLevel = level * 256;
    for (let r = r0; r <= r1; r++) {
      const i = base + r;
      if (t > surface[i]) continue;
      const texel = frame.columns[colBase + clamp(Math.floor(rowFraction(r) * th), 0, th - 1)];
      if (texel === 0) continue;
      if (job.mode === "trans") {
        cols[i] = trans.blend(texel, cols[i], job.table);
      } else {
        cols[i] = job.shade[shadeLevel + texel];
        surface[i] = t;
      }
    }
  }

  #levelForHeight(levels, pixelHeight) {
    let i = 0;
    while (i < levels.length - 1 && levels[i].h / Math.max(1, pixelHeight) >= 2) i++;
    return levels[i];
  }

  // A column of a wall drawn from spell-effect art: its mip for the column's
  // height, repeats along the wall, the spell's tint, and three modes (own
  // colour through a table, intensity through a table, or lit and solid).
  paintFxWall(job, x, t, u, r0, r1, rowFraction, level, rows) {
    const v = this.view;
    const { wall } = job;
    const { H, cols, depth: surface } = v;
    const trans = v.translucency;
    const base = x * H;
    const t0 = wall.t0 ?? 0;
    const t1 = wall.t1 ?? 1;
    const lv = this.#levelForHeight(job.fx.levels, rows);
    const along = wall.repeatU ? wallRepeatU(u, wall.repeatU) : t0 + u * (t1 - t0);
    const tu = Math.min(lv.w - 1, Math.max(0, Math.floor(along * lv.w))) - lv.ox;
    if (tu < 0 || tu >= lv.cw) return;
    const [kr, kg, kb] = job.tint;
    let drawn = false;
    for (let r = r0; r <= r1; r++) {
      const i = base + r;
      if (t > surface[i]) continue;
      const tv = clamp(Math.floor(rowFraction(r) * lv.h), 0, lv.h - 1) - lv.oy;
      if (tv < 0 || tv >= lv.ch) continue;
      const at = tu * lv.ch + tv;
      const texel = lv.rgba[at];
      const a = texel >>> 24;
      if (job.mode === "trans") {
        if (lv.inten[at] === 0) continue;
        cols[i] = trans.blend(lv.inten[at], cols[i], job.table);
      } else if (job.mode === "own") {
        if (a === 0) continue;
        const p = cols[i];
        const w = a / 255;
        const mix = (pc, tc, k) => clampByte(pc + (tc * k - pc) * w);
        cols[i] = packed(mix(p & 255, texel & 255, kr), mix((p >>> 8) & 255, (texel >>> 8) & 255, kg), mix((p >>> 16) & 255, (texel >>> 16) & 255, kb));
      } else {
        if (a < 128) continue;
        const g = job.gains;
        const l = 3 * level;
        cols[i] = packed(
          Math.min(255, clampByte((texel & 255) * g[l] * kr)),
          Math.min(255, clampByte(((texel >>> 8) & 255) * g[l + 1] * kg)),
          Math.min(255, clampByte(((texel >>> 16) & 255) * g[l + 2] * kb)),
        );
        surface[i] = t;
      }
      drawn = true;
    }
    if (drawn && !job.counted) {
      job.counted = true;
      if (this.#firstOf("walls", wall)) v.stats.fxWalls++;
    }
  }
}
