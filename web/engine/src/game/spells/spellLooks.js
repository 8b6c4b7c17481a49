// How drawn spell sprites are tinted (rank looks, hue shifts, wall colour
// ramps), and which spells' flight and impact sprites the spell-effect art
// may replace.
import { tierLook, rankFamilies, faintLooks, rootLooks, spellColourScales, wallRamps } from './spellRanksTable.js';
import { spellTier, isFlowerLaunch, isStormOrb } from './spellRanks.js';
import { druidArt } from '../classes/druidTable.js';
import { SpellType } from './spellBookTable.js';
import { spellProp } from './spellBook.js';

export function spriteLookFor({ spell, field, root, cast }) {
  const key = `${spell}:${field}`;
  const rooted = root === undefined ? undefined : rootLooks[root]?.[key];
  if (rooted) return rooted;
  if (faintLooks[key]) return faintLooks[key];
  const family = rankFamilies.find((f) => f.role === spell && f.ranks[cast]);
  if (family) return family.ranks[cast];
  if (spellTier(spell) !== undefined || (cast !== undefined && spellTier(cast) !== undefined)) return tierLook;
  return undefined;
}

const luminance = (r, g, b) => (0.299 * r + 0.587 * g + 0.114 * b) / 255;
const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

function tint(channels, colour, weight, lum) {
  if (!colour) return;
  const n = clamp(colour.amount * weight, 0, 1);
  if (!(n > 0)) return;
  const own = luminance(...colour.rgb);
  const scale = lum / (own === 0 ? 1 : own);
  for (let i = 0; i < 3; i += 1) {
    const target = colour.rgb[i] * scale;
    channels[i] += (target - channels[i]) * n;
  }
}

// Recolours one RGBA texel by a sprite look; returns `out`.
export function applyLook(r, g, b, a, look, out = [0, 0, 0, 0]) {
  const lum = luminance(r, g, b);
  const c = [r, g, b];
  tint(c, look.hue, 1, lum);
  tint(c, look.core, lum * lum, lum);
  tint(c, look.edge, (1 - lum) * 0.6 + (1 - a / 255) * 0.4, lum);
  for (let i = 0; i < 3; i += 1) out[i] = Math.round(clamp(c[i] * look.brightness, 0, 255));
  out[3] = Math.round(Math.min(255, a * (1 + (look.brightness - 1) * 0.5) * (look.alpha ?? 1)));
  return out;
}

export function spellColourScale(id) {
  return spellColourScales[id];
}

export function wallRamp(id) {
  return wallRamps[id];
}

function rampRgb(max, ramp) {
  const t = clamp((max - ramp.lo) / (ramp.hi - ramp.lo), 0, 1);
  const stops = ramp.ramp;
  let i = 0;
  while (i < stops.length - 2 && t > stops[i + 1].at) i += 1;
  const from = stops[i];
  const to = stops[i + 1] ?? from;
  const span = to.at - from.at;
  const f = span > 0 ? clamp((t - from.at) / span, 0, 1) : 0;
  return from.rgb.map((v, k) => Math.round(v + (to.rgb[k] - v) * f));
}

const rampAlpha = (a, ramp) => (a > 0 ? clamp(Math.round(a * ramp.alpha), 1, 255) : 0);

export function rampColour(r, g, b, a, ramp, out = [0, 0, 0, 0]) {
  const [nr, ng, nb] = rampRgb(Math.max(r, g, b), ramp);
  out[0] = nr;
  out[1] = ng;
  out[2] = nb;
  out[3] = rampAlpha(a, ramp);
  return out;
}

// Per ramp, the packed colour (without alpha) for each brightest-channel
// value and the new alpha for each old one.
const rampTables = new WeakMap();

function tablesOf(ramp) {
  let tables = rampTables.get(ramp);
  if (!tables) {
    const colour = new Uint32Array(256);
    const alpha = new Uint8Array(256);
    for (let v = 0; v < 256; v += 1) {
      const [r, g, b] = rampRgb(v, ramp);
      colour[v] = (b << 16) | (g << 8) | r;
      alpha[v] = rampAlpha(v, ramp);
    }
    tables = { colour, alpha };
    rampTables.set(ramp, tables);
  }
  return tables;
}

// Recolours packed pixels (alpha in the top byte, then blue, green, red) in
// place and returns them. With `glowOut`, each pixel also gets a 0..31 glow
// strength from its brightest channel and its new alpha.
export function rampImage(pixels, ramp, glowOut) {
  const { colour, alpha } = tablesOf(ramp);
  for (let i = 0; i < pixels.length; i += 1) {
    const p = pixels[i];
    const a = p >>> 24;
    if (a === 0) {
      pixels[i] = 0;
      if (glowOut) glowOut[i] = 0;
      continue;
    }
    const max = Math.max(p & 0xff, (p >>> 8) & 0xff, (p >>> 16) & 0xff);
    const na = alpha[a];
    pixels[i] = ((na << 24) | colour[max]) >>> 0;
    if (glowOut) glowOut[i] = Math.round(max * na * 31 / 65025);
  }
  return pixels;
}

// ---- Sprites the spell-effect art may replace ----

export function drawnSpellSprites(book) {
  const sprites = [];
  for (const spell of book.spells) {
    if (!spell || !(book.places.get(spell.id)?.length > 0)) continue;
    if (isFlowerLaunch(spell.id) || druidArt[spell.id] || isStormOrb(spell.id)) continue;
    const image = spellProp(spell, 'imagenum');
    if (!(image > 0)) continue;
    const flight = { field: 'imagenum', image };
    let entry;
    if (spell.type === SpellType.Projectile && spellProp(spell, 'gravity') === 0 && spellProp(spell, 'velocity') >= 100) {
      entry = { id: spell.id, name: spell.name, type: 'projectile', flight };
      const impact = spellProp(spell, 'death_imagenum');
      if (impact > 0) entry.impact = { field: 'death_imagenum', image: impact };
    } else if (spell.type === SpellType.Bolt) {
      entry = { id: spell.id, name: spell.name, type: 'bolt', flight };
      const impact = spellProp(spell, 'effect_imagenum');
      if (impact > 0) entry.impact = { field: 'effect_imagenum', image: impact };
    }
    if (entry) sprites.push(entry);
  }
  return sprites;
}

// "{id}:{field}" -> "flight" or "impact".
export function drawnSpriteParts(book) {
  const parts = new Map();
  for (const s of drawnSpellSprites(book)) {
    parts.set(`${s.id}:imagenum`, 'flight');
    if (s.impact) parts.set(`${s.id}:${s.impact.field}`, 'impact');
  }
  return parts;
}

const SMALL_CHILD = 16;

// The small falling projectile a spell spawns through `field`, or 0.
// `imageSize` (image number) gives {width, height} or nothing.
export function smallChildProjectile(book, spell, field, imageSize) {
  const child = book.get(spellProp(spell, field));
  if (!child || child.type !== SpellType.Projectile || spellProp(child, 'gravity') === 0) return 0;
  const image = spellProp(child, 'imagenum');
  if (!(image > 0) || image === spellProp(spell, 'imagenum')) return 0;
  const size = imageSize(image);
  if (!size || !(size.width <= SMALL_CHILD && size.height <= SMALL_CHILD)) return 0;
  return child.id;
}

export function isFlightPart(part) {
  return part === 'flight' || part === 'particles';
}
