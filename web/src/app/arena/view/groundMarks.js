// The marks on the ground of one frame: a meteor's warning circle and a
// monster's pulse ring before they land, and the area of an ultimate while
// it lasts. Each is drawn from its art when that art is ready (a floor decal)
// and otherwise as a ring of flame sprites. A mark only covers the ground it
// can reach: sprites outside its mask are left out, and a decal carries the
// mask for the renderer to clip with.
//
// Everything here is plain records; `env` brings what the arena knows:
//   monsterOf (id) → the monster kind or nothing,
//   skinReady (art, part) → whether a spell-skin part can be drawn now,
//   sprite (spell id) → {imagenum, fx} of that spell's ring image, or nothing,
//   mask (kind, x, y, z, radius, eye) → the mark's mask, or nothing (no masks),
//   covers (mask, x, y) → whether the mask covers a point,
//   drawsMark (ultimate, key) → whether the ultimate effects draw that mark.

import { pulseArt } from '../../../../engine/src/game/matches/monsters.js';
import { UltimateId } from '../../../../engine/src/game/spells/ultimatesTable.js';
import { ULT_MASK_BASE } from '../../../../engine/src/spells/ultimateFxTable.js';
import {
  FLAME_FIELD, MARK_SIZES as S, MARK_TIMES as T, MASK_EYES, METEOR_ART, PULSE_PART, RINGS, RING_SPELLS,
} from './groundMarksTable.js';
import { EventMarkKind } from '../match/matchStatusTable.js';

const TAU = 2 * Math.PI;
const clamp01 = (v) => Math.min(1, Math.max(0, v));

function decal(art, part, frame, x, y, z, size, mask) {
  const d = { size, art, part, frame };
  if (mask) d.mask = mask;
  return { x, y, z, imagenum: 0, facing: 0, step: frame, height: 0, glow: S.glow, noTarget: true, fxOnly: true, decal: d };
}

// `count` sprites evenly round (x, y) at `radius`, the first at `turn`
// radians; those the mask does not cover are left out.
function ring(out, at, radius, count, turn, sprite, now, mask, env) {
  if (!sprite) return;
  const step = Math.floor(now / T.frameMs);
  for (let i = 0; i < count; i++) {
    const a = turn + (i / count) * TAU;
    const x = at.x + radius * Math.cos(a);
    const y = at.y + radius * Math.sin(a);
    if (mask && !env.covers(mask, x, y)) continue;
    out.push({
      x, y, z: at.z, imagenum: sprite.imagenum, facing: 0, step: step + i, height: S.flameHeight, glow: S.glow,
      fx: sprite.fx, noTarget: true, fxOnly: true,
    });
  }
}

// The meteor's warning (and the Cataclysm's) at `share` of its shrinking
// left (1 far from landing, 0 at landing) and `left` ms before it lands.
function meteorLike(out, at, radius, share, left, now, mask, env, flames) {
  const part = left < T.impactMs ? 'impact' : 'flight';
  if (env.skinReady(METEOR_ART, part)) {
    const frame = part === 'impact' ? Math.floor((T.impactMs - left) / T.impactFrameMs) : Math.floor(now / T.frameMs);
    out.push(decal(METEOR_ART, part, frame, at.x, at.y, at.z, 2 * radius * (S.decalFloor + (1 - S.decalFloor) * share), mask));
    return;
  }
  const r = Math.max(S.minRing, radius * (S.ringFloor + (1 - S.ringFloor) * share));
  ring(out, at, r, flames.count, now / flames.turnMs, env.sprite(RING_SPELLS.flame), now, mask, env);
}

// The pulse art a monster's mark is drawn with, when one is ready.
function readyPulseArt(monster, env) {
  const { art, fallback } = pulseArt(monster);
  if (art && env.skinReady(art, PULSE_PART)) return art;
  if (fallback && env.skinReady(fallback, PULSE_PART)) return fallback;
  return undefined;
}

// The event marks ({kind, x, y, z, radius, at, targetId}; `at` the landing
// time) at `now` on the same clock, each until 300 ms after it lands.
export function eventMarkBillboards(marks, now, env, out = []) {
  for (const m of marks ?? []) {
    const left = m.at - now;
    if (!(left >= -T.eventLingerMs)) continue;
    const radius = Math.max(1, Number(m.radius) || 0);
    const at = { x: m.x, y: m.y, z: m.z };
    const monster = m.kind === EventMarkKind.Pulse ? env.monsterOf(m.targetId) : undefined;
    const mask = env.mask(m.kind, m.x, m.y, m.z, radius, monster ? MASK_EYES.monster : MASK_EYES.other);
    if (monster) {
      const art = readyPulseArt(monster, env);
      if (art) {
        out.push(decal(art, PULSE_PART, Math.floor(now / T.frameMs), m.x, m.y, m.z, 2 * radius, mask));
        continue;
      }
      const p = RINGS.pulse;
      const r = Math.max(S.minRing, radius * (1 - p.swing + p.swing * Math.sin(now / p.swingMs)));
      ring(out, at, r, p.count, now / p.turnMs, env.sprite(RING_SPELLS.flame), now, mask, env);
      continue;
    }
    meteorLike(out, at, radius, clamp01(left / T.shrinkMs), left, now, mask, env, RINGS.meteor);
  }
  return out;
}

// The key the ultimate effects know a mark by: the circle's index for a
// Sealing Circle ("seal:<index>"), else the caster.
function effectKey(mark) {
  if (mark.ultimate === UltimateId.SealingCircle) return Number(String(mark.key ?? '').split(':')[1]);
  return mark.casterId;
}

// The ultimates' marks ({key, ultimate, casterId, x, y, z, radius, born,
// until}) at `now` on the same clock, each until 200 ms after its end,
// unless the ultimate effects draw that mark themselves.
export function ultMarkBillboards(marks, now, env, out = []) {
  for (const m of marks ?? []) {
    if (!(now <= m.until + T.ultLingerMs)) continue;
    if (env.drawsMark(m.ultimate, effectKey(m))) continue;
    const radius = Math.max(1, Number(m.radius) || 0);
    const at = { x: m.x, y: m.y, z: m.z + S.ultLift };
    const mask = env.mask(ULT_MASK_BASE + m.ultimate, m.x, m.y, m.z, radius, MASK_EYES.other);
    if (m.ultimate === UltimateId.Cataclysm) {
      const length = m.until - m.born;
      const share = length > 0 ? clamp01((m.until - now) / length) : 0;
      meteorLike(out, at, radius, share, m.until - now, now, mask, env, RINGS.cataclysm);
    } else if (m.ultimate === UltimateId.SealingCircle) {
      ring(out, at, radius, RINGS.seal.count, now / RINGS.seal.turnMs, env.sprite(RING_SPELLS.seal), now, mask, env);
    } else {
      const r = Math.max(S.minRing, radius * clamp01((now - m.born) / T.growMs));
      ring(out, at, r, RINGS.other.count, 0, env.sprite(RING_SPELLS.other), now, mask, env);
    }
  }
  return out;
}

// The ring image of a spell from the book: the flame is spell 2's
// "meteor_circle" image (its flight image when the book has no such field).
export function ringSprite(book, spellId) {
  const spell = book?.get?.(spellId);
  const rec = spell?.rec ?? spell;
  if (!rec) return undefined;
  const field = spellId === RING_SPELLS.flame && rec[FLAME_FIELD] > 0 ? FLAME_FIELD : 'imagenum';
  const imagenum = rec[field];
  return imagenum > 0 ? { imagenum, fx: { spell: spellId, field } } : undefined;
}
