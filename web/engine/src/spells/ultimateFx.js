// Two drawers of the spell-effect pack's animations, built like the Druid
// effects. `UltimateFx` draws the ultimates of the legacy classes from the
// game client's ultimate events and hides the ordinary spell messages the
// server sends for an ultimate it has already drawn; `ControlFx` draws crowd
// control on bodies, the Ley Tether, the Lantern Reach pull, the Threadswap
// and the Ley Aegis shield. Without a ready animation nothing is drawn, and
// the controller falls back to its own plain marks.

import { animationLength, frameAt } from '../art/frameAt.js';
import { UltimateEvent, UltimateId, ultimateVisuals as V } from '../game/spells/ultimatesTable.js';
import {
  ControlFlag, ControlKind, SHIELD_ART, ULT_MASK_BASE, aegisLook, controlArtSet, controlFxSizes as CS, controlLines,
  controlOverlays, pullArrive, swapFlash, tetherAnchor, ultimateArts, ultimateFxSizes as S, ultimateFxTiming as T,
} from './ultimateFxTable.js';

const TURN = 4096;
const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);
const num = (v) => (Number.isFinite(v) ? v : 0);
// Relays the server sends as a targeted cast or as an impact, whichever it
// chooses for that spell: the mute hides the first of either.
const TARGETED_OR_IMPACT = Object.freeze(['targeted', 'impact']);

function safePack(packOf) {
  try {
    return packOf() ?? undefined;
  } catch {
    return undefined;
  }
}

function upright(key, part, frame, x, y, z, height, extra) {
  return {
    x, y, z, imagenum: 0, facing: 0, step: frame, height, noTarget: true, depthBias: S.depthBias, fxOnly: true,
    ult: { key, part, frame }, ...extra,
  };
}

function decal(key, part, frame, x, y, z, size, mask, rot) {
  const d = { size, art: key, part, frame, ult: true };
  if (mask) d.mask = mask;
  if (rot) d.rot = rot;
  return { x, y, z, imagenum: 0, facing: 0, step: frame, height: 0, noTarget: true, fxOnly: true, decal: d };
}

// The strips of a beam from a to b: `count` upright sprites along it, each a
// quarter of its length high, turned along it. `keep` (centre, direction)
// may leave a strip out. None for a beam of `shortLine` or less.
function strips(key, part, frame, a, b, count, keep) {
  const d = { x: b.x - a.x, y: b.y - a.y, z: b.z - a.z };
  const length = Math.hypot(d.x, d.y, d.z);
  if (!(length > S.shortLine)) return [];
  const height = length / 4;
  const unit = { x: d.x / length, y: d.y / length, z: d.z / length };
  const out = [];
  for (let i = 0; i < count; i++) {
    const t = (i + 0.5) / count;
    const c = { x: a.x + d.x * t, y: a.y + d.y * t, z: a.z + d.z * t };
    if (keep && !keep(c, unit)) continue;
    const bb = upright(key, part, frame, c.x, c.y, c.z - height / 2, height, { travel: d });
    bb.ult.strip = { count, i };
    out.push(bb);
  }
  return out;
}

const turnOf = (direction) => ((num(direction) & (TURN - 1)) / TURN) * 2 * Math.PI;

// ================================================================ ultimates

export class UltimateFx {
  marks = [];
  overlays = [];
  points = [];
  arcs = [];
  mutes = [];
  // Sealing Circles by index: {team, x, y, z, radius, born, until}.
  circles = new Map();
  // Cataclysm wind-ups by caster: {x, y, z, until}. Both end by their own
  // clock too, so that a lost end message cannot leave a circle silencing
  // or a caster's blasts hidden for good.
  windups = new Map();
  drawn = new Map();

  // `packOf` () gives the spell-effect pack, or nothing before it has loaded.
  constructor(packOf) {
    this.packOf = packOf ?? (() => undefined);
  }

  #pack() {
    return safePack(this.packOf);
  }

  #anim(key, part) {
    return this.#pack()?.ult?.(key, part);
  }

  #count(key) {
    this.drawn.set(key, (this.drawn.get(key) ?? 0) + 1);
  }

  // Whether every animation of the ultimate is ready to draw.
  ready(ultimate) {
    const arts = ultimateArts[ultimate];
    const pack = this.#pack();
    return !!arts && !!pack && arts.every(([key, part]) => pack.ultState?.(key, part) === 'ready');
  }

  // Asks for the art of the given ultimates (all of them without any).
  warm(...ultimates) {
    const ids = ultimates.length ? ultimates : Object.keys(ultimateArts).map(Number);
    const keys = new Set(ids.flatMap((id) => (ultimateArts[id] ?? []).map(([key]) => key)));
    if (keys.size) this.#pack()?.warmUlt?.(...keys);
  }

  #mark(ult, caster, key, part, ev, size, now, ms, o = {}) {
    this.marks.push({
      ult, caster, key, part, x: ev.x, y: ev.y, z: ev.z, size, born: now, until: now + ms, loop: part === 'flight',
      maskKind: ULT_MASK_BASE + ult, shrink: !!o.shrink, rot: o.rot, tag: o.tag,
    });
    this.#count(key);
  }

  #overlay(key, part, body, now, until, then) {
    this.overlays = this.overlays.filter((o) => !(o.key === key && o.body === body));
    this.overlays.push({ key, part, body, born: now, until, loop: part === 'flight', then });
    this.#count(key);
  }

  #mute(kinds, caster, spell, target, now) {
    this.mutes.push({ kinds: Array.isArray(kinds) ? kinds : [kinds], caster, spell, target, until: now + T.muteMs });
  }

  #dropMarks(test) {
    this.marks = this.marks.filter((m) => !test(m));
  }

  // An ultimate event. Answers whether it was drawn here.
  onEvent(ev, now) {
    const ult = ev?.ultimate;
    if (!ultimateArts[ult]) return false;
    const caster = ev.casterId;
    if (!this.ready(ult)) {
      this.warm(ult);
      // What a later phase needs to know is still kept right.
      if (ult === UltimateId.SealingCircle && ev.phase === UltimateEvent.End) this.#endCircle(ev.index);
      if (ult === UltimateId.Cataclysm && ev.phase !== UltimateEvent.Fired) this.#endWindup(caster);
      return false;
    }
    const radius = num(ev.radius);
    switch (ult) {
      case UltimateId.Empower:
        if (ev.phase !== UltimateEvent.Fired) return false;
        this.#overlay('ult-empower', 'impact', caster, now, now + Math.max(T.empowerMinMs, ev.durationMs || T.empowerMs), 'flight');
        this.#mute('effect', caster, V.empowerOn, undefined, now);
        return true;
      case UltimateId.Cataclysm:
        return this.#cataclysm(ev, radius, now);
      case UltimateId.DawnWard:
        if (ev.phase === UltimateEvent.Fired) {
          this.#mark(ult, caster, 'ult-dawn', 'impact', ev, 2 * radius, now, T.dawnMarkMs);
          return true;
        }
        if (ev.phase === UltimateEvent.Touch && ev.targetId) {
          this.#overlay('ult-shield', 'flight', ev.targetId, now, now + (ev.durationMs || T.shieldMs));
          this.#mute(TARGETED_OR_IMPACT, caster, V.dawnHeal, ev.targetId, now);
          return true;
        }
        return false;
      case UltimateId.Mercy:
        if (ev.phase === UltimateEvent.Fired) {
          this.#mark(ult, caster, 'ult-mercy', 'impact', ev, 2 * radius, now, T.mercyMarkMs);
          return true;
        }
        if (ev.phase === UltimateEvent.Touch && ev.targetId) {
          this.#overlay('ult-mercy-rise', 'impact', ev.targetId, now, now + T.mercyRiseMs);
          this.#mute(TARGETED_OR_IMPACT, caster, V.mercyRaise, ev.targetId, now);
          return true;
        }
        return false;
      case UltimateId.SealingCircle:
        return this.#sealingCircle(ev, radius, now);
      case UltimateId.Bastion:
        // Its walls are drawn with the spell objects.
        if (ev.phase === UltimateEvent.Fired) this.#count('bastion-wall');
        return false;
      case UltimateId.MindStorm:
        if (ev.phase !== UltimateEvent.Bounce) return false;
        {
          const born = now + num(ev.index) * T.bounceMs;
          this.arcs.push({ from: ev.otherId, to: ev.targetId, caster, born, until: born + T.arcMs });
          if (num(ev.index) === 0) this.#mute('bolt', caster, V.stormBolt, undefined, now);
          else this.#mute(TARGETED_OR_IMPACT, ev.otherId, V.stormLeap, ev.targetId, now);
          this.#count('ult-mindstorm-arc');
        }
        return true;
      case UltimateId.Dominion:
        if (ev.phase === UltimateEvent.Fired) {
          this.#mark(ult, caster, 'ult-dominion', 'impact', ev, 2 * radius, now, T.dominionMarkMs, { rot: turnOf(ev.direction) });
          return true;
        }
        if (ev.phase === UltimateEvent.Touch && ev.targetId) {
          this.#overlay('ult-confused', 'flight', ev.targetId, now, now + (ev.durationMs || T.confusedMs));
          this.#mute(TARGETED_OR_IMPACT, caster, V.dominionMark, ev.targetId, now);
          return true;
        }
        return false;
      default:
        return false;
    }
  }

  #endWindup(caster) {
    this.windups.delete(caster);
    this.#dropMarks((m) => m.ult === UltimateId.Cataclysm && m.caster === caster && m.part === 'flight');
  }

  #cataclysm(ev, radius, now) {
    const caster = ev.casterId;
    if (ev.phase === UltimateEvent.Fired) {
      this.#endWindup(caster);
      const ms = num(ev.durationMs) + T.windupExtraMs;
      this.windups.set(caster, { x: ev.x, y: ev.y, z: ev.z, until: now + ms });
      this.#mark(UltimateId.Cataclysm, caster, 'ult-cataclysm', 'flight', ev, 2 * radius, now, ms, { shrink: true });
      return true;
    }
    if (ev.phase === UltimateEvent.Interrupted) {
      this.#endWindup(caster);
      return true;
    }
    if (ev.phase !== UltimateEvent.Strike) return false;
    this.#endWindup(caster);
    this.#mark(UltimateId.Cataclysm, caster, 'ult-cataclysm', 'impact', ev, 2 * radius, now, T.cataclysmImpactMs);
    this.points.push({ key: 'ult-cataclysm-blast', part: 'explosion', x: ev.x, y: ev.y, z: ev.z, w: 2 * radius, born: now, anchorY: S.blastFoot });
    this.points.push({
      key: 'ult-cataclysm-blast', part: 'particles', x: ev.x, y: ev.y, z: ev.z + S.particlesLift, w: 2 * radius,
      born: now + T.particlesDelayMs, anchorY: 0.5,
    });
    this.#count('ult-cataclysm-blast');
    return true;
  }

  #endCircle(index) {
    this.circles.delete(index);
    this.#dropMarks((m) => m.ult === UltimateId.SealingCircle && m.tag === index && m.part === 'flight');
  }

  #sealingCircle(ev, radius, now) {
    const ult = UltimateId.SealingCircle;
    if (ev.phase === UltimateEvent.Fired) {
      const ms = ev.durationMs || T.sealMs;
      this.circles.set(ev.index, { team: ev.team, x: ev.x, y: ev.y, z: ev.z, radius, born: now, until: now + ms + T.circleSlackMs });
      this.#dropMarks((m) => m.ult === ult && m.part === 'flight' && (m.tag === ev.index || (m.x === ev.x && m.y === ev.y)));
      this.#mark(ult, ev.casterId, 'ult-sealing-circle', 'flight', ev, 2 * radius, now, ms, { tag: ev.index });
      return true;
    }
    if (ev.phase === UltimateEvent.End) {
      this.#endCircle(ev.index);
      this.#mark(ult, ev.casterId, 'ult-sealing-circle', 'impact', ev, radius > 0 ? 2 * radius : S.sealEndSize, now, T.sealEndMs);
      return true;
    }
    if (ev.phase === UltimateEvent.Touch && ev.targetId) {
      this.#mute(TARGETED_OR_IMPACT, ev.casterId, V.sealMark, ev.targetId, now);
      return true;
    }
    return false;
  }

  // Whether a server message of `kind` ("impact", "targeted", "effect" or
  // "bolt") is hidden because its ultimate is drawn here; one mute is used up.
  mute(kind, caster, spell, target, now) {
    if (kind === 'impact' && (spell === V.cataclysmBlast || spell === V.cataclysmRing) && this.#windingUp(caster, now)) return true;
    const i = this.mutes.findIndex((m) => m.kinds.includes(kind) && m.caster === caster && m.spell === spell
      && (m.target === undefined || m.target === target) && m.until > now);
    if (i < 0) return false;
    this.mutes.splice(i, 1);
    return true;
  }

  #windingUp(caster, now) {
    const windup = this.windups.get(caster);
    return !!windup && (now === undefined || windup.until >= now);
  }

  // Whether the controller must leave out its own mark of this ultimate:
  // `key` is the caster, or the circle's index for a Sealing Circle.
  drawsMark(ultimate, key) {
    if (ultimate === UltimateId.Cataclysm) return this.windups.has(key);
    if (ultimate === UltimateId.SealingCircle) return this.circles.has(key);
    return this.marks.some((m) => m.ult === ultimate && m.caster === key);
  }

  clear() {
    this.marks = [];
    this.overlays = [];
    this.points = [];
    this.arcs = [];
    this.mutes = [];
    this.circles.clear();
    this.windups.clear();
    this.drawn.clear();
  }

  // The draw list. `posOf` (id) gives a body's position, `bodies` the bodies
  // {id, x, y, z, team, dead}, `me` the player's id, `mask` (kind, x, y, z,
  // radius) the floor mask of a mark, when the renderer draws masks.
  billboards(now, posOf, bodies, me, mask) {
    const out = [];
    if (!this.#pack()) return out;
    const played = (p) => {
      const length = animationLength(this.#anim(p.key, p.part)?.frameMs);
      return now - p.born >= length;
    };
    this.marks = this.marks.filter((m) => m.until >= now);
    this.overlays = this.overlays.filter((o) => o.until >= now);
    this.arcs = this.arcs.filter((a) => now <= a.until + T.arcLingerMs);
    this.points = this.points.filter((p) => !played(p));
    this.mutes = this.mutes.filter((m) => m.until > now);
    for (const [caster, w] of this.windups) if (w.until < now) this.windups.delete(caster);
    for (const [index, c] of this.circles) if (c.until < now) this.circles.delete(index);

    for (const m of this.marks) {
      const anim = this.#anim(m.key, m.part);
      const age = now - m.born;
      if (!anim || age < 0) continue;
      const frame = frameAt(anim.frameMs, m.loop, age, true);
      if (frame < 0) continue;
      let size = m.size;
      if (m.shrink) size *= S.shrinkFloor + (1 - S.shrinkFloor) * clamp(1 - age / Math.max(1, m.until - T.windupExtraMs - m.born), 0, 1);
      out.push(decal(m.key, m.part, frame, m.x, m.y, m.z, size, mask?.(m.maskKind, m.x, m.y, m.z, size / 2), m.rot));
    }

    for (const o of this.overlays) {
      if (o.body === me) continue;
      const p = posOf?.(o.body);
      if (!p) continue;
      const drawn = this.#overlayFrame(o, now);
      if (!drawn) continue;
      out.push(upright(o.key, drawn.part, drawn.frame, p.x, p.y, p.z - S.overlayHeight * (1 - S.ultFootLine), S.overlayHeight));
    }

    if (this.circles.size) {
      const silenced = this.#anim('ult-silenced', 'flight');
      for (const c of this.circles.values()) {
        if (!silenced) break;
        for (const b of bodies ?? []) {
          if (b.dead || b.id === me || (c.team > 0 && b.team === c.team)) continue;
          if (Math.hypot(b.x - c.x, b.y - c.y) > c.radius || Math.abs(num(b.z) - num(c.z)) > S.circleHeight) continue;
          const frame = frameAt(silenced.frameMs, true, now - c.born);
          out.push(upright('ult-silenced', 'flight', frame, b.x, b.y, b.z - S.overlayHeight * (1 - S.ultFootLine), S.overlayHeight));
        }
      }
    }

    for (const p of this.points) {
      const age = now - p.born;
      const anim = age >= 0 && this.#anim(p.key, p.part);
      if (!anim) continue;
      const frame = frameAt(anim.frameMs, false, age, false);
      if (frame < 0) continue;
      const h = anim.canvasW > 0 ? (p.w * anim.canvasH) / anim.canvasW : p.w;
      out.push(upright(p.key, p.part, frame, p.x, p.y, p.z - h * (1 - p.anchorY), h));
    }

    const flight = this.#anim('ult-mindstorm-arc', 'flight');
    const impact = this.#anim('ult-mindstorm-arc', 'impact');
    for (const a of this.arcs) {
      if (now < a.born) continue;
      const from = posOf?.(a.from);
      const to = posOf?.(a.to);
      if (!from || !to) continue;
      if (flight && now <= a.until) {
        const lift = (p) => ({ x: p.x, y: p.y, z: num(p.z) + S.arcLift });
        out.push(...strips('ult-mindstorm-arc', 'flight', frameAt(flight.frameMs, true, now - a.born), lift(from), lift(to), S.arcStrips));
      }
      const since = now - (a.until - T.arcImpactLeadMs);
      if (impact && since >= 0 && a.to !== me) {
        const frame = frameAt(impact.frameMs, false, since, false);
        if (frame >= 0) {
          const anchor = impact.canvasH > 0 ? impact.anchorY / impact.canvasH : 1;
          out.push(upright('ult-mindstorm-arc', 'impact', frame, to.x, to.y, num(to.z) - S.arcImpactHeight * (1 - anchor), S.arcImpactHeight));
        }
      }
    }
    return out;
  }

  // The part and frame an overlay shows now: a one-shot with a `then` goes
  // on looping that part once it has played.
  #overlayFrame(o, now) {
    const anim = this.#anim(o.key, o.part);
    const age = now - o.born;
    if (!anim || age < 0) return undefined;
    const length = animationLength(anim.frameMs);
    if (!o.loop && o.then && age >= length) {
      const then = this.#anim(o.key, o.then);
      return then ? { part: o.then, frame: frameAt(then.frameMs, true, age - length) } : undefined;
    }
    const frame = frameAt(anim.frameMs, o.loop, age, false);
    return frame < 0 ? undefined : { part: o.part, frame };
  }
}

// ================================================================ control effects

export class ControlFx {
  overlays = [];
  lines = [];
  marks = [];
  points = [];

  // `packOf` () gives the spell-effect pack, or nothing before it has loaded.
  constructor(packOf) {
    this.packOf = packOf ?? (() => undefined);
  }

  #pack() {
    return safePack(this.packOf);
  }

  #anim(key, part) {
    return this.#pack()?.ult?.(key, part);
  }

  #ready(key, part) {
    return this.#pack()?.ultState?.(key, part) === 'ready';
  }

  warm() {
    this.#pack()?.warmUlt?.(...controlArtSet);
  }

  clear() {
    this.overlays = [];
    this.lines = [];
    this.marks = [];
    this.points = [];
  }

  // A control status {kind, flags, bodyId, sourceId, x, y, z, remainingMs}.
  // `posOf` (id) gives a body's position.
  onStatus(st, now, posOf) {
    if (!st) return;
    const body = st.bodyId;
    const ended = (st.flags & ControlFlag.End) !== 0;
    const ms = Math.max(0, num(st.remainingMs));
    const key = controlOverlays[st.kind];
    if (key) {
      this.overlays = this.overlays.filter((o) => !(o.body === body && o.kind === st.kind));
      if (!ended) this.overlays.push({ key, body, born: now, until: now + ms, kind: st.kind });
      return;
    }
    const at = { x: num(st.x), y: num(st.y), z: num(st.z) };
    if (st.kind === ControlKind.Tether) {
      this.lines = this.lines.filter((l) => !(l.key === controlLines.tether.key && l.to === body));
      this.marks = this.marks.filter((m) => !(m.key === tetherAnchor.key && m.at.x === at.x && m.at.y === at.y));
      if (!ended) {
        this.#line(controlLines.tether, { ...at, anchor: true }, body, now, ms);
        this.marks.push({ key: tetherAnchor.key, part: 'flight', at, size: tetherAnchor.size, born: now, until: now + ms, loop: true });
        this.marks.push({ key: tetherAnchor.key, part: 'impact', at, size: tetherAnchor.size, born: now, until: now + tetherAnchor.impactMs, loop: false });
      } else if (st.flags & ControlFlag.Snap) {
        const where = posOf?.(body);
        if (where) this.#line(controlLines.snap, { ...at, anchor: true }, { x: where.x, y: where.y, z: num(where.z) }, now, controlLines.snap.ms);
      }
      return;
    }
    if (st.kind === ControlKind.Pull) {
      this.#line(controlLines.pull, st.sourceId, body, now, controlLines.pull.ms);
      this.points.push({ key: pullArrive.key, part: pullArrive.part, at, born: now + pullArrive.delayMs });
      return;
    }
    if (st.kind === ControlKind.Swap) {
      this.#line(controlLines.swap, st.sourceId, body, now, controlLines.swap.ms);
      for (const id of [st.sourceId, body]) this.points.push({ key: swapFlash.key, part: swapFlash.part, at: id, born: now });
    }
  }

  #line(kind, from, to, now, ms) {
    this.lines.push({ key: kind.key, part: kind.part, from, to, born: now, until: now + ms, loop: kind.part === 'flight' });
  }

  // The Ley Aegis shield on a body for `duration` milliseconds.
  aegis(body, duration, now) {
    this.overlays = this.overlays.filter((o) => !(o.body === body && o.kind === 'aegis'));
    this.overlays.push({ key: SHIELD_ART, body, born: now, until: now + Math.max(0, num(duration)), kind: 'aegis', rank: aegisLook });
  }

  // The draw list. `posOf` (id) gives a body's position, `me` the player's
  // id, `held` (id) whether a body is held by a hard control, `skip` (kind,
  // id) whether the controller draws that status on that body itself.
  billboards(now, posOf, me, held, skip) {
    const out = [];
    if (!this.#pack()) return out;
    this.overlays = this.overlays.filter((o) => o.until >= now);
    this.lines = this.lines.filter((l) => l.until >= now);
    this.marks = this.marks.filter((m) => m.until >= now);
    this.points = this.points.filter((p) => now - p.born <= CS.pointKeepMs);

    for (const o of this.overlays) {
      if (o.body === me) continue;
      if (o.kind === ControlKind.Steadfast && held?.(o.body)) continue;
      if (skip?.(o.kind, o.body)) continue;
      const p = posOf?.(o.body);
      const drawn = p && this.#overlayFrame(o, now);
      if (!drawn) continue;
      const foot = o.key === SHIELD_ART ? S.ultFootLine : S.controlFootLine;
      const b = upright(o.key, drawn.part, drawn.frame, p.x, p.y, num(p.z) - S.overlayHeight * (1 - foot), S.overlayHeight);
      if (o.rank) b.rankMod = o.rank;
      out.push(b);
    }

    for (const m of this.marks) {
      const anim = this.#ready(m.key, m.part) && this.#anim(m.key, m.part);
      if (!anim) continue;
      const frame = frameAt(anim.frameMs, m.loop, now - m.born, true);
      if (frame >= 0) out.push(decal(m.key, m.part, frame, m.at.x, m.at.y, m.at.z, m.size));
    }

    const viewer = posOf?.(me);
    const eye = viewer ? { x: viewer.x, y: viewer.y, z: num(viewer.z) + CS.viewerEye } : undefined;
    // Leaves out a strip the viewer sees end-on, from either end.
    const keep = eye && ((c, unit) => {
      const dx = c.x - eye.x;
      const dy = c.y - eye.y;
      const dz = c.z - eye.z;
      const d = Math.hypot(dx, dy, dz);
      return !(d > 0) || Math.abs((dx * unit.x + dy * unit.y + dz * unit.z) / d) < CS.endOnCosine;
    });
    for (const l of this.lines) {
      const anim = this.#ready(l.key, l.part) && this.#anim(l.key, l.part);
      if (!anim) continue;
      const a = this.#end(l.from, posOf, CS.lineLift);
      const b = this.#end(l.to, posOf, CS.lineLift);
      if (!a || !b) continue;
      const frame = frameAt(anim.frameMs, l.loop, now - l.born, true);
      if (frame >= 0) out.push(...strips(l.key, l.part, frame, a, b, CS.strips, keep));
    }

    for (const p of this.points) {
      const age = now - p.born;
      const anim = age >= 0 && this.#ready(p.key, p.part) && this.#anim(p.key, p.part);
      if (!anim) continue;
      const at = typeof p.at === 'object' ? p.at : posOf?.(p.at);
      const frame = at ? frameAt(anim.frameMs, false, age, false) : -1;
      if (frame < 0) continue;
      out.push(upright(p.key, p.part, frame, at.x, at.y, num(at.z) - S.overlayHeight * (1 - S.controlFootLine), S.overlayHeight));
    }
    return out;
  }

  // A line's end: a body by id, or a point; the Ley Tether's anchor sits
  // near the floor.
  #end(end, posOf, lift) {
    if (typeof end === 'object' && end !== null) return { x: end.x, y: end.y, z: num(end.z) + (end.anchor ? CS.tetherStartLift : lift) };
    const p = posOf?.(end);
    return p ? { x: p.x, y: p.y, z: num(p.z) + lift } : undefined;
  }

  // An art with an "impact" part (the shield aside) plays it once, then
  // loops its "flight".
  #overlayFrame(o, now) {
    const age = now - o.born;
    if (age < 0) return undefined;
    if (o.key !== SHIELD_ART && this.#ready(o.key, 'impact')) {
      const impact = this.#anim(o.key, 'impact');
      const length = animationLength(impact?.frameMs);
      if (age < length) return { part: 'impact', frame: frameAt(impact.frameMs, false, age, true) };
      const flight = this.#ready(o.key, 'flight') && this.#anim(o.key, 'flight');
      return flight ? { part: 'flight', frame: frameAt(flight.frameMs, true, age - length) } : undefined;
    }
    const flight = this.#ready(o.key, 'flight') && this.#anim(o.key, 'flight');
    return flight ? { part: 'flight', frame: frameAt(flight.frameMs, true, age) } : undefined;
  }
}
