// The Druid's spell effects drawn from the spell-effect pack: grabbing roots,
// mud that grows and dries, storms of thorns, groves, companions, and the
// ultimates Call of the Wild and Heart of the Wildwood. The controller offers
// each spell message here before the spell-effect manager; a handler answers
// true when it has drawn the event, and the manager then adds only the sound.
// Nothing is drawn while the pack or an animation is not ready, so the plain
// spell visuals show instead; every effect ends by its own clock.
//
// The drawing context of the handlers and the draw list: {me (the player's
// body id), posOf (id) → {x, y, z} or nothing, bodies [{id, x, y, z, team,
// dead, cls, art?}], walls (the spell walls), signs [{spellId, x, y, z,
// owner, team}], floor (x, y, z) → the floor height there, mask (kind, x, y,
// z, radius) → a floor mask or nothing}.

import { animationLength, frameAt } from '../art/frameAt.js';
import { DruidSpell as D, DruidSpell2 as D2, druidTuning, druidTuning2, druidUltimateTuning } from '../game/classes/druidTable.js';
import { UltimateEvent, UltimateId, ultimateVisuals } from '../game/spells/ultimatesTable.js';
import {
  ControlStatus, FAINT_ALPHA, MaskKind, StatusFlag, WORLD_FIRE_SPELL, ZONE_LINGER_MS,
  ZONE_MARGIN, chainArts, companionArts, druidArtSet, druidFxSizes as S, druidFxTiming as T, druidUltArt, druidZones,
  faintDecals, impactKeys, impactMarks, loopParts, ownParts, rootAreas, signArts, smallOverlays, summonFlashes,
  targetedOverlays, thornRain,
} from './druidFxTable.js';

const TURN = 4096;
const isGiven = (v) => v !== undefined && v !== null;
const companionArtSet = new Set(Object.values(companionArts));
const zoneRow = new Map(druidZones.map((row, i) => [row.kind, { ...row, index: i }]));

// The part a key is drawn from when none is named.
export function partOf(key) {
  if (impactKeys.has(key)) return 'impact';
  return ownParts[key]?.[1] ?? 'flight';
}

export function isCompanion(body) {
  return !!body && companionArtSet.has(body.art);
}

// The horizontal unit vector of a direction (4096 units).
function forward(direction) {
  const a = ((direction & (TURN - 1)) / TURN) * 2 * Math.PI;
  return { x: -Math.sin(a), y: Math.cos(a) };
}

function boxDistance(box, x, y) {
  const dx = Math.max(box.x0 - x, 0, x - box.x1);
  const dy = Math.max(box.y0 - y, 0, y - box.y1);
  return Math.hypot(dx, dy);
}

// The living bodies touching a Briar Wall: within its reach of the wall's
// box and between a little below and above its base. [{wall, body}]
export function briarWallTouches(walls, bodies) {
  const out = [];
  if (!walls?.all || !walls.boxes) return out;
  const boxes = new Map(walls.boxes().map((box) => [box.id, box]));
  for (const wall of walls.all()) {
    if (wall.spellId !== D.briarWall) continue;
    const box = boxes.get(wall.id);
    if (!box) continue;
    for (const body of bodies ?? []) {
      if (body.dead || boxDistance(box, body.x, body.y) > S.wallTouch) continue;
      if (body.z < wall.z - S.wallBelow || body.z > wall.z + S.wallAbove) continue;
      out.push({ wall, body });
    }
  }
  return out;
}

// The wall's forward direction, turned towards the side the body is on.
export function touchDirection(wall, body) {
  const f = forward(wall.direction);
  const side = (body.x - wall.x) * f.x + (body.y - wall.y) * f.y < 0 ? -1 : 1;
  return { x: f.x * side, y: f.y * side, z: 0 };
}

function floorOf(ctx, x, y, z) {
  const floor = ctx?.floor?.(x, y, z);
  return Number.isFinite(floor) ? floor : z;
}

const near = (a, b, radius, height = Infinity) =>
  Math.hypot(a.x - b.x, a.y - b.y) <= radius && Math.abs((a.z ?? 0) - (b.z ?? 0)) <= height;

export class DruidFx {
  overlays = [];
  marks = [];
  points = [];
  zones = [];
  trees = [];
  waves = [];
  mutes = [];
  roots = [];
  bindAt = new Map();
  wildRootAt = new Map();
  hexAt = new Map();
  rootEndAt = new Map();
  touchAt = new Map();
  regrowAt = new Map();
  drawn = new Map();

  // `packOf` () gives the spell-effect pack, or nothing before it has loaded.
  constructor(packOf) {
    this.packOf = packOf ?? (() => undefined);
  }

  #pack() {
    try {
      return this.packOf() ?? undefined;
    } catch {
      return undefined;
    }
  }

  ready(key, part = partOf(key)) {
    return this.#pack()?.ultState?.(key, part) === 'ready';
  }

  #anim(key, part) {
    return this.#pack()?.ult?.(key, part);
  }

  #count(key) {
    this.drawn.set(key, (this.drawn.get(key) ?? 0) + 1);
  }

  #until(key, part, born, ms) {
    if (loopParts.has(part)) return born + (ms ?? T.loopMs);
    return born + animationLength(this.#anim(key, part)?.frameMs) + T.oneShotExtraMs;
  }

  // ------------------------------------------------------------ primitives

  // An overlay on a body, in place of the same key on it.
  body(key, bodyId, now, duration, tag, ult = false, travel) {
    const part = partOf(key);
    if (!isGiven(bodyId) || !this.ready(key, part)) return false;
    this.overlays = this.overlays.filter((o) => !(o.key === key && o.body === bodyId));
    this.overlays.push({
      key, part, body: bodyId, born: now, until: this.#until(key, part, now, duration), loop: loopParts.has(part), tag, ult, travel,
    });
    this.#count(key);
    return true;
  }

  // A looping overlay kept on for `ms` more, or put on.
  #keep(key, bodyId, now, ms) {
    const on = this.overlays.find((o) => o.key === key && o.body === bodyId && o.loop);
    if (on) {
      on.until = Math.max(on.until, now + ms);
      return true;
    }
    return this.body(key, bodyId, now, ms);
  }

  // A floor decal.
  mark(key, x, y, z, size, now, o = {}) {
    const part = o.part ?? partOf(key);
    if (!this.ready(key, part)) return false;
    this.marks.push({
      key, part, x, y, z, size, born: now, until: this.#until(key, part, now, o.untilMs), loop: loopParts.has(part),
      mask: o.mask, rot: o.rot, tag: o.tag,
    });
    this.#count(key);
    return true;
  }

  // An upright sprite at a spot, `h` wide in world units.
  point(key, x, y, z, h, now, o = {}) {
    const part = o.part ?? partOf(key);
    if (!this.ready(key, part)) return false;
    const anim = this.#anim(key, part);
    const born = o.born ?? now;
    this.points.push({
      key, part, x, y, z, h, born, until: this.#until(key, part, born, o.untilMs), loop: loopParts.has(part),
      anchorY: o.anchorY ?? (anim?.canvasH > 0 ? anim.anchorY / anim.canvasH : 1), travel: o.travel, tag: o.tag,
    });
    this.#count(key);
    return true;
  }

  #drop(key, bodyId) {
    this.overlays = this.overlays.filter((o) => !(o.key === key && o.body === bodyId));
  }

  // Fresh root overlays of a body take another art, when it is ready.
  #switchRoots(bodyId, key, now) {
    if (!this.ready(key)) return;
    for (const o of this.overlays) {
      if (o.body === bodyId && o.tag === 'root' && now - o.born < T.rootSwitchMs) {
        o.key = key;
        o.part = partOf(key);
      }
    }
  }

  #useMute(kind, msg, now) {
    const mute = this.mutes.find((m) => m.kind === kind && m.caster === msg.casterId && m.spell === msg.spellId
      && (m.target === undefined || m.target === msg.targetId) && m.until > now && m.left > 0);
    if (!mute) return false;
    mute.left -= 1;
    return true;
  }

  // ------------------------------------------------------------ spell messages

  impact(msg, now, ctx) {
    if (!this.#pack()) return false;
    if (this.#useMute('impact', msg, now)) return true;
    const id = msg.spellId;
    const target = msg.targetId || undefined;

    if (id === WORLD_FIRE_SPELL && msg.casterId === 0 && target) {
      this.#drop('thornskin-overlay', target);
      if (!this.ready('strangling-vines-break')) return false;
      this.#drop('strangling-vines-overlay', target);
      return this.body('strangling-vines-break', target, now);
    }

    const relay = this.zones.find((z) => zoneRow.get(z.kind).relay === id && z.caster === msg.casterId
      && Math.hypot(msg.x - z.x, msg.y - z.y) <= zoneRow.get(z.kind).radius + ZONE_MARGIN);
    if (relay) {
      relay.until = Math.max(relay.until, now + ZONE_LINGER_MS);
      return true;
    }

    const fz = floorOf(ctx, msg.x, msg.y, msg.z);
    if (id === D.strangVines) {
      if (target) this.body('strangling-vines-overlay', target, now, druidTuning.vinesMs);
      return false;
    }
    if (id === D2.vineLash) {
      const from = ctx?.posOf?.(msg.casterId);
      const to = target !== undefined ? ctx?.posOf?.(target) : undefined;
      if (target !== undefined) {
        const dx = to && from ? to.x - from.x : 0;
        const dy = to && from ? to.y - from.y : 0;
        const length = Math.hypot(dx, dy);
        this.body('vine-lash-yank', target, now, undefined, undefined, false, length > 0 ? { x: dx / length, y: dy / length, z: 0 } : undefined);
      }
      return false;
    }
    const area = rootAreas[id];
    if (area) this.roots.push({ x: msg.x, y: msg.y, r: area.radius, key: area.key, at: now });
    if (id === D2.worldroot) this.#switchNear(msg, area.radius, area.key, now, ctx);
    if (id === D.entanglingEarth) this.#speedAllies(msg, fz, now, ctx);
    const mark = impactMarks[id];
    if (mark) {
      const drawn = this.mark(mark.key, msg.x, msg.y, fz, mark.size, now, { mask: mark.mask });
      return mark.drawn && drawn;
    }

    const zone = druidZones.find((row) => row.cast === id);
    if (zone) {
      if (zone.arts.every(([key, part]) => this.ready(key, part))) {
        const caster = ctx?.bodies?.find((b) => b.id === msg.casterId);
        this.zones.push({
          kind: zone.kind, caster: msg.casterId, team: caster?.team ?? 0, x: msg.x, y: msg.y, z: fz,
          born: now, until: now + ZONE_LINGER_MS, touched: new Map(),
        });
      } else {
        this.#pack()?.warmUlt?.(...new Set(zone.arts.map(([key]) => key)));
      }
    }
    return false;
  }

  #switchNear(at, radius, key, now, ctx) {
    const bodies = new Set(this.overlays.filter((o) => o.tag === 'root').map((o) => o.body));
    for (const bodyId of bodies) {
      const p = ctx?.posOf?.(bodyId);
      if (p && Math.hypot(p.x - at.x, p.y - at.y) <= radius) this.#switchRoots(bodyId, key, now);
    }
  }

  #speedAllies(msg, fz, now, ctx) {
    const bodies = ctx?.bodies ?? [];
    const team = bodies.find((b) => b.id === msg.casterId)?.team ?? 0;
    for (const b of bodies) {
      if (b.dead || !(b.id === msg.casterId || (team > 0 && b.team === team))) continue;
      if (!near(b, { x: msg.x, y: msg.y, z: fz }, S.entangleAllies, S.nearHeight)) continue;
      this.body('entangling-earth-speed', b.id, now, druidTuning.entangleSpeedMs);
    }
  }

  targeted(msg, now, ctx) {
    if (!this.#pack() || msg.resisted) return false;
    if (this.#useMute('targeted', msg, now)) return true;
    const id = msg.spellId;
    const target = msg.targetId;
    const overlay = targetedOverlays[id];
    if (overlay) {
      const cast = overlay.cast ? this.body(overlay.cast, target, now) : false;
      const on = this.body(overlay.overlay, target, now, overlay.ms);
      return cast || on;
    }
    if (id === D2.bindingRoots) {
      this.bindAt.set(target, now);
      this.#switchRoots(target, 'binding-roots-bind', now);
      return this.body('binding-roots-cast', target, now);
    }
    if (id === D2.nettleHex) {
      this.hexAt.set(target, now);
      const cast = this.body('nettle-hex-cast', target, now);
      const mark = this.body('nettle-hex-mark', target, now, druidTuning2.hexMs);
      return cast || mark;
    }
    if (id === D2.nettleMark) {
      const hex = this.hexAt.get(target);
      if (hex !== undefined && now - hex <= T.hexRelayMs) return this.ready('nettle-hex-cast');
      return this.body('nettle-hex-sting', target, now);
    }
    if (id === D.regrowthPulse) return this.mend(target, now, ctx);
    return false;
  }

  // The look of a heal on a body, by where it stands.
  mend(target, now, ctx) {
    const p = ctx?.posOf?.(target);
    if (!p) return false;
    const tree = this.trees.find((t) => near(p, t, t.radius, S.nearHeight));
    if (tree) return this.body('ult-wildwood-mend', target, now, T.mendTreeMs);
    const signs = ctx?.signs ?? [];
    const signNear = (spell, radius) => signs.some((s) => s.spellId === spell && near(p, s, radius + S.moteMargin, S.nearHeight));
    if (signNear(D2.sacredGrove, druidTuning2.sacredGroveRadius)) {
      const drawn = this.body('sacred-grove-motes', target, now, druidTuning2.sacredGrovePulseMs + T.moteExtraMs);
      const ended = this.rootEndAt.get(target);
      if (ended !== undefined && now - ended < T.cleanseMs) this.body('sacred-grove-cleanse', target, now);
      return drawn;
    }
    const walls = ctx?.walls?.all?.() ?? [];
    const boxes = new Map((ctx?.walls?.boxes?.() ?? []).map((box) => [box.id, box]));
    const wall = walls.find((w) => w.spellId === D.livingWall && boxes.has(w.id)
      && boxDistance(boxes.get(w.id), p.x, p.y) <= druidTuning.livingWallRadius + S.moteMargin);
    if (wall) {
      const at = `${wall.x},${wall.y}`;
      const last = this.regrowAt.get(at);
      if (last === undefined || now - last >= T.regrowEveryMs) {
        this.regrowAt.set(at, now);
        this.point('living-wall-regrow', wall.x, wall.y, floorOf(ctx, wall.x, wall.y, wall.z) + S.regrowLift, S.regrowHeight, now);
      }
      return this.body('grove-motes', target, now, druidTuning.livingWallPulseMs + T.moteExtraMs);
    }
    if (signNear(D.grove, druidTuning.groveRadius)) return this.body('grove-motes', target, now, druidTuning.grovePulseMs + T.moteExtraMs);
    if (signNear(D.overgrowth, druidTuning.overgrowthRadius)) {
      return this.body('grove-motes', target, now, druidTuning.overgrowthPulseMs + T.moteExtraMs);
    }
    return this.body('regrowth-overlay', target, now, T.mendOverlayMs);
  }

  effect(msg, now, ctx) {
    if (!this.#pack()) return false;
    const id = msg.spellId;
    const flash = summonFlashes[id];
    if (flash) {
      const p = ctx?.posOf?.(msg.playerId);
      return !!p && this.point(flash, p.x, p.y, p.z, S.flashHeight, now, { anchorY: S.footLine });
    }
    if (id === D.regrowth) {
      const p = ctx?.posOf?.(msg.playerId);
      return !!p && this.mark('regrowth-pulse', p.x, p.y, floorOf(ctx, p.x, p.y, p.z), 2 * druidTuning.regrowthRadius, now, { mask: MaskKind.regrowth });
    }
    if (id === D.barkskin || id === D.barkskinEffect) {
      return this.targeted({ casterId: msg.playerId, spellId: id, targetId: msg.playerId }, now, ctx);
    }
    return false;
  }

  // Roots on bodies, from the control statuses.
  status(msg, now, ctx) {
    if (!this.#pack() || msg.kind !== ControlStatus.Root) return false;
    const bodyId = msg.bodyId;
    if (msg.flags & StatusFlag.End) {
      this.overlays = this.overlays.filter((o) => !(o.body === bodyId && o.tag === 'root'));
      this.rootEndAt.set(bodyId, now);
      return false;
    }
    const bind = this.bindAt.get(bodyId);
    const wild = this.wildRootAt.get(bodyId);
    let key;
    if (bind !== undefined && now - bind <= T.rootCauseMs) key = 'binding-roots-bind';
    else if (wild !== undefined && now - wild <= T.rootCauseMs) key = 'snaring-roots-rooted-body';
    else {
      const p = ctx?.posOf?.(bodyId);
      key = p ? this.roots.find((r) => now - r.at <= T.rootAreaMs && Math.hypot(p.x - r.x, p.y - r.y) <= r.r)?.key : undefined;
      if (!key && this.#fromDruid(msg.sourceId, ctx)) key = 'snaring-roots-rooted-body';
    }
    if (!key) return false;
    return this.body(key, bodyId, now, Math.max(200, msg.remainingMs ?? 0), 'root');
  }

  #fromDruid(sourceId, ctx) {
    const source = ctx?.bodies?.find((b) => b.id === sourceId);
    return !!source && (source.cls === 5 || isCompanion(source));
  }

  drawsRoot(bodyId, now) {
    return this.overlays.some((o) => o.body === bodyId && o.tag === 'root' && o.until > now);
  }

  // Whether the chain of a spell is drawn here (so the manager throws none).
  drawsChain(spell) {
    const key = chainArts[spell];
    return !!key && this.ready(key);
  }

  // ------------------------------------------------------------ ultimates

  ult(ev, now, ctx) {
    if (!this.#pack()) return false;
    if (ev.ultimate === UltimateId.CallOfTheWild) return this.#callOfTheWild(ev, now, ctx);
    if (ev.ultimate === UltimateId.Wildwood) return this.#wildwood(ev, now, ctx);
    return false;
  }

  #callOfTheWild(ev, now, ctx) {
    const caster = ev.casterId;
    if (ev.phase === UltimateEvent.Fired) {
      if (!this.ready('ult-call-of-the-wild-wave') || !this.ready('ult-call-of-the-wild-lane')) {
        this.#pack()?.warmUlt?.('ult-call-of-the-wild-wave', 'ult-call-of-the-wild-lane');
        return false;
      }
      const f = forward(ev.direction ?? 0);
      const length = ev.radius > 0 ? ev.radius : druidUltimateTuning.callOfTheWild.length;
      const cx = ev.x + (f.x * length) / 2;
      const cy = ev.y + (f.y * length) / 2;
      const rot = (((ev.direction ?? 0) & (TURN - 1)) / TURN) * 2 * Math.PI;
      this.mark('ult-call-of-the-wild-lane', cx, cy, floorOf(ctx, cx, cy, ev.z), length, now, { mask: MaskKind.callLane, rot });
      this.waves = this.waves.filter((w) => !(w.caster === caster && now - w.born >= w.duration));
      this.waves.push({
        caster, x: ev.x, y: ev.y, z: floorOf(ctx, ev.x, ev.y, ev.z), fx: f.x, fy: f.y, born: now,
        duration: Math.max(T.waveMinMs, ev.durationMs || T.waveDefaultMs), length,
      });
      this.#count('ult-call-of-the-wild-wave');
      this.mutes.push({ kind: 'impact', caster, spell: ultimateVisuals.callWave, target: undefined, until: now + T.muteMs, left: T.callHits });
      return true;
    }
    if (ev.phase === UltimateEvent.Touch && ev.targetId) {
      const wave = this.waves.filter((w) => w.caster === caster).at(-1);
      const f = wave ? { x: wave.fx, y: wave.fy } : forward(ev.direction ?? 0);
      const drawn = this.body('ult-call-of-the-wild-impact', ev.targetId, now, undefined, undefined, true, { x: f.x, y: f.y, z: 0 });
      if (drawn) this.mutes.push({ kind: 'targeted', caster, spell: ultimateVisuals.callHit, target: ev.targetId, until: now + T.muteMs, left: 1 });
      return drawn;
    }
    return false;
  }

  #wildwood(ev, now, ctx) {
    const caster = ev.casterId;
    const tag = `tree:${ev.index}`;
    if (ev.phase === UltimateEvent.Fired) {
      const arts = [['ult-wildwood-tree', 'rise'], ['ult-wildwood-tree', 'loop'], ['ult-wildwood-ring', 'flight']];
      if (!arts.every(([key, part]) => this.ready(key, part))) {
        this.#pack()?.warmUlt?.('ult-wildwood-tree', 'ult-wildwood-ring');
        return false;
      }
      const radius = ev.radius > 0 ? ev.radius : druidUltimateTuning.wildwood.radius;
      const life = ev.durationMs > 0 ? ev.durationMs : druidUltimateTuning.wildwood.lifeMs;
      const z = floorOf(ctx, ev.x, ev.y, ev.z);
      this.#removeTree(tag, ev.index);
      this.trees.push({ id: ev.index, caster, team: ev.team, x: ev.x, y: ev.y, z, radius, born: now });
      const end = now + life + T.wildwoodGrowMs;
      const rise = animationLength(this.#anim('ult-wildwood-tree', 'rise')?.frameMs);
      this.point('ult-wildwood-tree', ev.x, ev.y, z, S.treeHeight, now, { part: 'rise', tag });
      this.point('ult-wildwood-tree', ev.x, ev.y, z, S.treeHeight, now, { part: 'loop', born: now + rise, untilMs: end - now - rise, tag });
      this.mark('ult-wildwood-ring', ev.x, ev.y, z, 2 * radius, now, { untilMs: life + T.wildwoodGrowMs, mask: MaskKind.wildwoodRing, tag });
      this.mutes.push({ kind: 'impact', caster, spell: ultimateVisuals.wildwoodRise, target: undefined, until: now + T.muteMs, left: 1 });
      return true;
    }
    if (ev.phase === UltimateEvent.Touch && ev.targetId) {
      this.wildRootAt.set(ev.targetId, now);
      const drawn = this.body('ult-wildwood-roots', ev.targetId, now, undefined, undefined, true);
      if (drawn) this.mutes.push({ kind: 'targeted', caster, spell: ultimateVisuals.wildwoodRoot, target: ev.targetId, until: now + T.muteMs, left: 1 });
      return drawn;
    }
    if (ev.phase === UltimateEvent.End) {
      const tree = this.trees.find((t) => t.id === ev.index);
      if (!tree) return false;
      this.#removeTree(tag, ev.index);
      return this.point('ult-wildwood-tree', tree.x, tree.y, tree.z, S.treeHeight, now, { part: 'wither' });
    }
    return false;
  }

  #removeTree(tag, id) {
    this.trees = this.trees.filter((t) => t.id !== id);
    this.points = this.points.filter((p) => p.tag !== tag);
    this.marks = this.marks.filter((m) => m.tag !== tag);
  }

  // ------------------------------------------------------------ signs and walls

  // The floor decal of a Grove, Overgrowth or Sacred Grove sign, or nothing.
  signArt(spell, x, y, z, bornAt, now, mask) {
    const art = signArts[spell];
    if (!art || !this.#pack()) return undefined;
    const age = now - bornAt;
    let key = art.key;
    let part = 'flight';
    let hold = false;
    if (art.grow) {
      if (!this.ready(art.grow) || !this.ready(art.key) || !this.ready(art.wither)) return undefined;
      const grow = this.#anim(art.grow, partOf(art.grow));
      if (age < animationLength(grow?.frameMs)) {
        key = art.grow;
        part = partOf(art.grow);
        hold = true;
      }
    } else if (!this.ready(key, part)) {
      return undefined;
    }
    const anim = this.#anim(key, part);
    const frame = frameAt(anim?.frameMs, !hold, age, true);
    if (frame < 0) return undefined;
    this.#count(key);
    return decal(key, part, frame, x, y, z, art.size, mask?.(MaskKind.signBase + (spell % 16), x, y, z, art.size / 2));
  }

  signEnded(spell, x, y, z, now) {
    const art = signArts[spell];
    if (art?.wither) this.mark(art.wither, x, y, z, art.size, now, { mask: MaskKind.overgrowthWither });
  }

  wallPlaced(spell, x, y, z, now) {
    if (spell === D2.earthenRampart) this.point('earthen-rampart-rise', x, y, z, S.rampartHeight, now);
  }

  // ------------------------------------------------------------ the draw list

  billboards(now, ctx) {
    const out = [];
    if (!this.#pack()) return out;
    this.overlays = this.overlays.filter((o) => o.until >= now);
    this.marks = this.marks.filter((m) => m.until >= now);
    this.points = this.points.filter((p) => p.until >= now);
    this.waves = this.waves.filter((w) => now - w.born <= w.duration + T.waveLinger);
    this.mutes = this.mutes.filter((m) => m.left > 0 && m.until > now);
    const bodies = ctx?.bodies ?? [];

    this.#zones(now, ctx, bodies, out);
    this.#companions(now, ctx, bodies, out);
    for (const { wall, body } of briarWallTouches(ctx?.walls, bodies)) {
      const last = this.touchAt.get(body.id);
      if (last !== undefined && now - last < T.touchEveryMs) continue;
      this.touchAt.set(body.id, now);
      this.point('briar-wall-touch', body.x, body.y, body.z + S.touchLift, S.touchHeight, now, { travel: touchDirection(wall, body) });
    }

    for (const o of this.overlays) {
      if (o.body === ctx?.me) continue;
      const p = ctx?.posOf?.(o.body);
      const anim = p && this.#anim(o.key, o.part);
      if (!anim) continue;
      const frame = frameAt(anim.frameMs, o.loop, now - o.born, false);
      if (frame < 0) continue;
      const h = smallOverlays.has(o.key) ? S.smallOverlayHeight : S.overlayHeight;
      const foot = o.ult ? S.ultFootLine : S.footLine;
      out.push(upright(o.key, o.part, frame, p.x, p.y, p.z - h * (1 - foot), h, o.travel));
    }
    for (const m of this.marks) {
      const age = now - m.born;
      const anim = age >= 0 && this.#anim(m.key, m.part);
      if (!anim) continue;
      const frame = frameAt(anim.frameMs, m.loop, age, true);
      if (frame < 0) continue;
      const mask = m.mask !== undefined ? ctx?.mask?.(m.mask, m.x, m.y, m.z, m.size / 2) : undefined;
      out.push(decal(m.key, m.part, frame, m.x, m.y, m.z, m.size, mask, m.rot));
    }
    for (const p of this.points) {
      const age = now - p.born;
      const anim = age >= 0 && this.#anim(p.key, p.part);
      if (!anim) continue;
      const frame = frameAt(anim.frameMs, p.loop, age, p.part === 'rise');
      if (frame < 0) continue;
      const h = anim.canvasW > 0 ? (p.h * anim.canvasH) / anim.canvasW : p.h;
      out.push(upright(p.key, p.part, frame, p.x, p.y, p.z - h * (1 - p.anchorY), h, p.travel));
    }
    const wave = this.#anim('ult-call-of-the-wild-wave', 'flight');
    for (const w of this.waves) {
      if (!wave) break;
      const age = now - w.born;
      const frame = frameAt(wave.frameMs, true, age);
      const along = w.length * Math.min(1, Math.max(0, age) / w.duration);
      const anchor = wave.canvasH > 0 ? wave.anchorY / wave.canvasH : 1;
      out.push(upright('ult-call-of-the-wild-wave', 'flight', frame, w.x + w.fx * along, w.y + w.fy * along,
        w.z - S.waveHeight * (1 - anchor), S.waveHeight, { x: w.fx, y: w.fy, z: 0 }));
    }
    return out;
  }

  #zones(now, ctx, bodies, out) {
    const kept = [];
    for (const zone of this.zones) {
      const row = zoneRow.get(zone.kind);
      if (zone.until < now) {
        if (zone.kind === 'quagmire') {
          this.mark('quagmire-mud', zone.x, zone.y, zone.z, 2 * row.radius, now, { part: 'dry', mask: MaskKind.quagmireDry });
        }
        continue;
      }
      kept.push(zone);
      const age = now - zone.born;
      const size = 2 * row.radius;
      const maskKind = MaskKind.zoneBase + row.index;
      const mask = () => ctx?.mask?.(maskKind, zone.x, zone.y, zone.z, row.radius);
      const draw = (key, part, loopAge, hold = false) => {
        const anim = this.#anim(key, part);
        if (!anim) return undefined;
        const frame = frameAt(anim.frameMs, !hold, loopAge, true);
        if (frame < 0) return undefined;
        this.#count(key);
        return { anim, frame };
      };
      if (zone.kind === 'quagmire') {
        const grow = animationLength(this.#anim('quagmire-mud', 'grow')?.frameMs);
        const growing = age < grow;
        const d = draw('quagmire-mud', growing ? 'grow' : 'loop', age, growing);
        if (d) out.push(decal('quagmire-mud', growing ? 'grow' : 'loop', d.frame, zone.x, zone.y, zone.z, size, mask()));
        for (const b of this.#enemiesIn(zone, row, bodies)) this.#keep('quagmire-sink', b.id, now, T.sinkMs);
      } else if (zone.kind === 'spores') {
        const d = draw('spore-cloud-cloud', 'flight', age);
        if (d) out.push(upright('spore-cloud-cloud', 'flight', d.frame, zone.x, zone.y, zone.z - size * (1 - S.footLine), size));
        for (const b of this.#enemiesIn(zone, row, bodies)) {
          const last = zone.touched.get(b.id);
          if (last !== undefined && now - last < T.drainEveryMs) continue;
          if (this.body('spore-cloud-drain', b.id, now)) zone.touched.set(b.id, now);
        }
      } else if (zone.kind === 'briarstorm') {
        const ring = draw('briarstorm-ring', 'flight', age);
        if (ring) out.push(decal('briarstorm-ring', 'flight', ring.frame, zone.x, zone.y, zone.z, size, mask()));
        const rain = draw('briarstorm-rain', 'flight', age);
        if (rain) out.push(upright('briarstorm-rain', 'flight', rain.frame, zone.x, zone.y, zone.z - size / 4, size));
      } else if (zone.kind === 'thornstorm') {
        const warning = draw('thornstorm-warning', 'flight', age);
        if (warning) out.push(decal('thornstorm-warning', 'flight', warning.frame, zone.x, zone.y, zone.z, size, mask()));
        thornRain.offsets.forEach(([ox, oy], i) => {
          const rain = draw('thornstorm-rain', 'flight', age + i * thornRain.stagger);
          if (!rain) return;
          const anchor = rain.anim.canvasH > 0 ? rain.anim.anchorY / rain.anim.canvasH : 1;
          out.push(upright('thornstorm-rain', 'flight', rain.frame, zone.x + ox * row.radius, zone.y + oy * row.radius,
            zone.z - thornRain.height * (1 - anchor), thornRain.height));
        });
      }
    }
    this.zones = kept;
  }

  #enemiesIn(zone, row, bodies) {
    return bodies.filter((b) => !b.dead && b.id !== zone.caster && !(zone.team > 0 && b.team === zone.team)
      && near(b, zone, row.radius, S.nearHeight));
  }

  #companions(now, ctx, bodies, out) {
    for (const c of bodies) {
      if (c.dead) continue;
      if (c.art === companionArts.colossus && this.ready('heartwood-colossus-aura')) {
        const anim = this.#anim('heartwood-colossus-aura', 'flight');
        const z = floorOf(ctx, c.x, c.y, c.z);
        const size = 2 * druidTuning2.colossusHealRadius;
        this.#count('heartwood-colossus-aura');
        out.push(decal('heartwood-colossus-aura', 'flight', frameAt(anim?.frameMs, true, now), c.x, c.y, z, size,
          ctx?.mask?.(MaskKind.colossusAura, c.x, c.y, z, size / 2)));
      } else if (c.art === companionArts.stag && c.team > 0) {
        for (const b of bodies) {
          if (b.dead || b.team !== c.team || isCompanion(b) || !near(b, c, druidTuning2.stagAuraRadius, S.nearHeight)) continue;
          this.#keep('stag-spirit-speed', b.id, now, T.stagSpeedMs);
        }
      }
    }
  }

  // ------------------------------------------------------------ upkeep

  warm() {
    this.#pack()?.warmUlt?.(...druidArtSet);
  }

  warmUlt() {
    this.#pack()?.warmUlt?.(...druidUltArt);
  }

  // How many effects stand now.
  standing() {
    return this.overlays.length + this.marks.length + this.points.length + this.zones.length + this.trees.length + this.waves.length;
  }

  clear() {
    this.overlays = [];
    this.marks = [];
    this.points = [];
    this.zones = [];
    this.trees = [];
    this.waves = [];
    this.mutes = [];
    this.roots = [];
    for (const map of [this.bindAt, this.wildRootAt, this.hexAt, this.rootEndAt, this.touchAt, this.regrowAt, this.drawn]) map.clear();
  }
}

function upright(key, part, frame, x, y, z, height, travel) {
  const b = {
    x, y, z, imagenum: 0, facing: 0, step: frame, height, noTarget: true, depthBias: S.depthBias, fxOnly: true,
    ult: { key, part, frame },
  };
  if (travel) b.travel = travel;
  return b;
}

function decal(key, part, frame, x, y, z, size, mask, rot) {
  const d = { size, art: key, part, frame, ult: true };
  if (mask) d.mask = mask;
  if (rot) d.rot = rot;
  if (faintDecals.has(key)) d.rank = { brightness: 1, alpha: FAINT_ALPHA };
  return { x, y, z, imagenum: 0, facing: 0, step: frame, height: 0, noTarget: true, fxOnly: true, decal: d };
}

