// The Bard's effects drawn from the spell-effect pack: the rings of songs
// round their Bards, their pulses and motes, the notes, marks and bursts of
// the other spells, and the ultimates Battle Hymn and Thunderous Finale. Like
// the Druid effects, a handler answers true when it has drawn the event, and
// nothing is drawn while the pack or an animation is not ready. Also the
// spell-icon list that the song bar takes its pictures from.
//
// A Bard art name "a/b" is the pack key "bard-a-b", drawn from its "flight"
// part when it loops and its "impact" part otherwise. The drawing context is
// the Druid effects' {me, posOf, bodies, floor, mask}.

import { animationLength, frameAt } from '../art/frameAt.js';
import { bardPartArt, bardSongOf } from '../game/classes/bard.js';
import { BardSpell as B, bardParts, bardPartCandidates, bardRankLooks } from '../game/classes/bardTable.js';
import { UltimateEvent, UltimateId, ultimateVisuals as V } from '../game/spells/ultimatesTable.js';
import {
  ANTHEM_KEY, BardMask, CRESCENDO_PIPS, LARGE_PIPS, MAX_SPELL_ICONS, SPELL_ICONS_URL, SPELL_ICON_KEY,
  SPELL_ICON_URL, SongFlag, SongKind, SongSlot, WALL_IMPACT_KIND, artQuads, artRatio, bardFamilies, bardFxSizes as S,
  bardFxTiming as T, bardTimes, burstSizes, rankTwoSpells, songCastArts,
} from './bardFxTable.js';
import { ControlFlag, ControlKind } from './ultimateFxTable.js';

const TURN = 4096;
const num = (v) => (Number.isFinite(v) ? v : 0);
const isGiven = (v) => v !== undefined && v !== null;
const familyOf = new Map(Object.entries(bardFamilies).flatMap(([family, ids]) => ids.map((id) => [id, family])));
const loopingCandidates = new Set([...bardPartCandidates.cadenceRing.candidates, ...bardPartCandidates.fieldLoop.candidates]);

// Whether an art name loops.
export function bardLoops(name) {
  return /^(song-ring|song-mote|refrain\/ring)\//.test(name) || /\/(mark|aura|idle|shield)$/.test(name) || loopingCandidates.has(name);
}

export function bardPartOf(name) {
  return bardLoops(name) ? 'flight' : 'impact';
}

// Every art the Bard effects may draw, candidates included.
export const bardArtNames = Object.freeze([...new Set([
  ...bardParts,
  ...Object.values(bardPartCandidates).flatMap((c) => [...c.candidates, ...(c.fallback ? [c.fallback] : [])]),
])]);

// The slot a song message speaks of.
export function songSlot(flags) {
  if (flags & SongFlag.Refrain) return SongSlot.Refrain;
  if (flags & SongFlag.Second) return SongSlot.Second;
  return SongSlot.Song;
}

// The rank of a Bard spell's look (1: none).
export function bardRank(spell) {
  return rankTwoSpells.has(spell) ? 2 : bardSongOf(spell)?.rank ?? 1;
}

// The width of an art drawn for a radius: by its exact quad when it has
// one, else nothing.
function quadSize(name, radius) {
  const quad = artQuads[name];
  return quad ? (quad.quad * 2 * radius) / quad.across : undefined;
}

function floorOf(ctx, x, y, z) {
  const floor = ctx?.floor?.(x, y, z);
  return Number.isFinite(floor) ? floor : z;
}

const lookOf = (rank) => (rank > 1 ? bardRankLooks[rank] : undefined);

export class BardFx {
  overlays = [];
  marks = [];
  points = [];
  mutes = [];
  // By "bard:slot": {bard, slot, songId, family, radius, rank, since}.
  songs = new Map();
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

  ready(name) {
    return this.#pack()?.ultState?.(bardPartArt(name), bardPartOf(name)) === 'ready';
  }

  #anim(name) {
    return this.#pack()?.ult?.(bardPartArt(name), bardPartOf(name));
  }

  #count(key) {
    this.drawn.set(key, (this.drawn.get(key) ?? 0) + 1);
  }

  // The first candidate of a use that is ready, else its fallback when ready.
  pick(use) {
    const c = bardPartCandidates[use];
    const found = c?.candidates.find((name) => this.ready(name));
    if (found) return found;
    return c?.fallback && this.ready(c.fallback) ? c.fallback : undefined;
  }

  #until(name, now, ms, hold = false) {
    if (bardLoops(name) || hold) return now + (ms ?? T.loopMs);
    return now + animationLength(this.#anim(name)?.frameMs) + T.oneShotExtraMs;
  }

  // ------------------------------------------------------------ primitives

  // An overlay on a body. A loop already on it is kept on for longer (and
  // takes the new rank); a one-shot starts again.
  body(name, bodyId, now, duration, rank) {
    if (!isGiven(bodyId) || !this.ready(name)) return false;
    const key = bardPartArt(name);
    const loop = bardLoops(name);
    const until = this.#until(name, now, duration);
    const on = loop && this.overlays.find((o) => o.key === key && o.body === bodyId && o.loop);
    if (on) {
      on.until = Math.max(on.until, until);
      if (isGiven(rank)) on.rank = rank;
    } else {
      this.overlays = this.overlays.filter((o) => !(o.key === key && o.body === bodyId));
      this.overlays.push({ key, name, part: bardPartOf(name), body: bodyId, born: now, until, loop, rank });
    }
    this.#count(key);
    return true;
  }

  // A floor decal under a point.
  mark(name, p, size, now, o = {}, ctx) {
    if (!p || !this.ready(name)) return false;
    const key = bardPartArt(name);
    this.marks.push({
      key, name, part: bardPartOf(name), x: p.x, y: p.y, z: floorOf(ctx, p.x, p.y, num(p.z)), size, born: now,
      until: this.#until(name, now, o.untilMs, o.hold), loop: bardLoops(name), mask: o.mask, body: o.body, hold: !!o.hold,
      rot: o.rot, rank: o.rank, owner: o.owner,
    });
    this.#count(key);
    return true;
  }

  // An upright sprite of `size` with its foot at the point, or its middle
  // when centred.
  point(name, p, size, now, o = {}) {
    if (!p || !this.ready(name)) return false;
    const key = bardPartArt(name);
    this.points.push({
      key, name, part: bardPartOf(name), x: p.x, y: p.y, z: num(p.z) - (o.centre ? size / 2 : 0), size, born: now,
      until: this.#until(name, now, o.untilMs), loop: bardLoops(name), owner: o.owner, rank: o.rank,
    });
    this.#count(key);
    return true;
  }

  mute(kind, caster, spell, now, count = 1, target) {
    this.mutes = this.mutes.filter((m) => m.until > now && m.left > 0);
    this.mutes.push({ kind, caster, spell, until: now + T.muteMs, left: count, target });
  }

  // Whether a server message is hidden by a drawn ultimate (using one mute).
  muted(kind, caster, spell, target, now) {
    const m = this.mutes.find((u) => u.kind === kind && u.caster === caster && u.spell === spell
      && (u.target === undefined || u.target === target) && u.until > now && u.left > 0);
    if (!m) return false;
    m.left -= 1;
    return true;
  }

  #dropOverlay(name, bodyId) {
    const key = bardPartArt(name);
    this.overlays = this.overlays.filter((o) => !(o.key === key && o.body === bodyId));
  }

  // ------------------------------------------------------------ songs

  song(msg, now, ctx) {
    if (!msg) return false;
    const bard = msg.bardId;
    if (msg.kind === SongKind.State) return this.#songState(msg, bard, now);
    if (!this.#pack()) return false;
    if (msg.kind === SongKind.Pulse) return this.#pulse(msg, bard, now, ctx);
    return this.#songEvent(msg, bard, now, ctx);
  }

  // The songs are remembered even before the pack is there, so that their
  // rings show as soon as it is.
  #songState(msg, bard, now) {
    const slot = songSlot(msg.flags);
    const id = `${bard}:${slot}`;
    const rec = bardSongOf(msg.songId);
    if (!rec || msg.flags & SongFlag.End) {
      this.songs.delete(id);
      return false;
    }
    const old = this.songs.get(id);
    this.songs.set(id, {
      bard, slot, songId: msg.songId, family: rec.family, radius: msg.radius || S.defaultRadius, rank: rec.rank,
      since: old?.songId === msg.songId ? old.since : now,
    });
    if (!(msg.flags & SongFlag.Start) || slot === SongSlot.Refrain || !this.#pack()) return false;
    const cast = songCastArts[rec.base];
    return !!cast && this.body(cast, bard, now);
  }

  #pulse(msg, bard, now, ctx) {
    const rec = bardSongOf(msg.songId);
    if (!rec) return false;
    const family = rec.family;
    const at = ctx?.posOf?.(bard);
    let drawn = this.mark(`song-pulse/${family}`, at, 2 * (msg.radius || S.defaultRadius) * artRatio.pulse, now, { mask: BardMask.pulse }, ctx);
    const ms = (msg.ms || T.moteMs) + T.moteExtraMs;
    for (const t of msg.targets ?? []) {
      drawn = this.body(`song-mote/${family}`, t.id, now, ms) || drawn;
      if (rec.base === B.balladOfCourage) drawn = this.body('ballad-of-courage/shield', t.id, now, ms) || drawn;
    }
    return drawn;
  }

  #eachTarget(msg, draw) {
    let drawn = false;
    for (const t of msg.targets ?? []) drawn = draw(t.id) || drawn;
    return drawn;
  }

  #songEvent(msg, bard, now, ctx) {
    const spell = msg.songId;
    const ms = num(msg.ms);
    const rank = bardRank(spell);
    const at = ctx?.posOf?.(bard);
    if (bardSongOf(spell)?.base === B.hymnOfMending) return this.#eachTarget(msg, (id) => this.body('hymn-of-mending/heal', id, now));
    switch (familyOf.get(spell)) {
      case 'discord':
        return this.#eachTarget(msg, (id) => this.body('discord/jarred', id, now));
      case 'lullaby':
        return this.#eachTarget(msg, (id) => this.body('lullaby/mark', id, now, ms));
      case 'hush':
        return this.#eachTarget(msg, (id) => this.body('hush/mark', id, now, ms));
      case 'echo':
        return this.body('echo/repeat', bard, now);
      case 'crescendo':
        return this.mark('crescendo/burst', at, burstSizes.crescendo * artRatio.crescendo, now, { mask: BardMask.crescendo }, ctx);
      case 'chord':
        return this.#chord(msg, at, now, ctx);
      case 'lament':
        return this.#eachTarget(msg, (id) => this.body('lament/mark', id, now, ms));
      case 'counterpoint':
        return this.#eachTarget(msg, (id) => this.body('counterpoint/cleanse', id, now));
      case 'requiem':
        return this.#requiem(msg, now, ctx);
      case 'wardingHum':
        if (msg.flags & SongFlag.End) {
          for (const t of msg.targets ?? []) this.#dropOverlay('warding-hum/shield', t.id);
          return false;
        }
        {
          const cast = this.body('warding-hum/cast', bard, now, undefined, rank);
          return this.#eachTarget(msg, (id) => this.body('warding-hum/shield', id, now, ms, rank)) || cast;
        }
      case 'cadence':
        return this.#cadence(msg, bard, at, now, ctx);
      case 'field':
        return msg.flags & SongFlag.End ? this.#fieldEnd(bard, now, ctx) : false;
      case 'encore':
        return this.body('encore/flash', bard, now);
      case 'discordantWave':
        return this.#eachTarget(msg, (id) => this.body('discordant-wave/strip', id, now, undefined, rank));
      case 'rally': {
        const burst = at && this.point('rally/burst', { x: at.x, y: at.y, z: num(at.z) + S.rallyLift }, burstSizes.rally, now, { centre: true });
        return this.#eachTarget(msg, (id) => this.body('rally/lift', id, now)) || !!burst;
      }
      case 'drum':
        return this.#drumEnd(msg, bard, now);
      default:
        return false;
    }
  }

  #chord(msg, at, now, ctx) {
    let drawn = false;
    if (at) {
      const direction = (num(msg.stacks) * S.chordFacingStep) & (TURN - 1);
      const a = (direction / TURN) * 2 * Math.PI;
      const size = (S.chordLength * 256) / (256 - S.chordApex);
      const ahead = size * (0.5 - S.chordApex / 256);
      const centre = { x: at.x - Math.sin(a) * ahead, y: at.y + Math.cos(a) * ahead, z: at.z };
      drawn = this.mark('resounding-chord/wave', centre, size, now, { mask: BardMask.chord, rot: a }, ctx);
    }
    return this.#eachTarget(msg, (id) => this.body('resounding-chord/push', id, now)) || drawn;
  }

  #requiem(msg, now, ctx) {
    const ms = num(msg.ms);
    if (!(msg.flags & SongFlag.Start)) return this.#eachTarget(msg, (id) => this.body('requiem/mark', id, now, ms));
    const [fallen, ...others] = msg.targets ?? [];
    let drawn = false;
    if (fallen) {
      this.#dropOverlay('requiem/mark', fallen.id);
      const p = ctx?.posOf?.(fallen.id);
      if (p) drawn = this.point('requiem/release', { x: p.x, y: p.y, z: num(p.z) + S.requiemLift }, burstSizes.requiem, now, { centre: true });
    }
    for (const t of others) drawn = this.body('hymn-of-mending/heal', t.id, now) || drawn;
    return drawn;
  }

  #cadence(msg, bard, at, now, ctx) {
    const radius = msg.radius || bardTimes.cadenceRadius;
    const ms = num(msg.ms);
    let drawn = false;
    const burst = this.pick('cadenceBurst');
    if (burst) {
      const size = quadSize(burst, radius);
      drawn = size ? this.mark(burst, at, size, now, { mask: BardMask.cadenceBurst }, ctx) : this.body(burst, bard, now);
    }
    const ring = this.pick('cadenceRing');
    if (!ring) return drawn;
    const quad = artQuads[ring];
    return this.#eachTarget(msg, (id) => (quad
      ? this.mark(ring, ctx?.posOf?.(id), quad.quad, now, { mask: BardMask.cadenceRing, body: id, untilMs: ms }, ctx)
      : this.body(ring, id, now, ms))) || drawn;
  }

  #fieldSize(name, ratio) {
    return quadSize(name, bardTimes.fieldRadius) ?? 2 * bardTimes.fieldRadius * ratio;
  }

  #fieldEnd(bard, now, ctx) {
    const field = this.marks.find((m) => m.owner === bard && m.mask === BardMask.field);
    this.marks = this.marks.filter((m) => !(m.owner === bard && m.mask === BardMask.field));
    const end = this.pick('fieldEnd');
    if (!field || !end) return false;
    return this.mark(end, field, this.#fieldSize(end, artRatio.ring), now, { mask: BardMask.field }, ctx);
  }

  #drumEnd(msg, bard, now) {
    const drum = this.points.find((p) => p.owner === bard && p.name === 'war-drum/idle');
    this.points = this.points.filter((p) => !(p.owner === bard && p.name === 'war-drum/idle'));
    if (!drum || !(msg.flags & SongFlag.End)) return false;
    return this.point('war-drum/death', drum, S.drumHeight, now);
  }

  // ------------------------------------------------------------ impacts, effects, statuses

  impact(msg, now, ctx) {
    if (!msg || !this.#pack()) return false;
    const spell = msg.spellId;
    const caster = msg.casterId;
    const at = { x: msg.x, y: msg.y, z: msg.z };
    switch (familyOf.get(spell)) {
      case 'drum': {
        this.points = this.points.filter((p) => !(p.owner === caster && p.name === 'war-drum/idle'));
        const floor = { x: at.x, y: at.y, z: floorOf(ctx, at.x, at.y, num(at.z)) };
        return this.point('war-drum/idle', floor, S.drumHeight, now, { untilMs: bardTimes.drumMs, owner: caster });
      }
      case 'drumBeat':
        return this.mark('war-drum/pulse', at, 2 * bardTimes.drumRadius * artRatio.drumPulse, now, { mask: BardMask.drumPulse }, ctx);
      case 'discordantWave': {
        const rank = bardRank(spell);
        const size = rank > 1 ? burstSizes.discordantWave2 : burstSizes.discordantWave;
        return this.point('discordant-wave/burst', at, size, now, { centre: true, rank });
      }
      case 'shatterpitch':
        return msg.kind === WALL_IMPACT_KIND && this.point('shatterpitch/wall-impact', at, burstSizes.shatterpitch, now, { rank: bardRank(spell) });
      case 'field': {
        const loop = this.pick('fieldLoop');
        if (!loop) return false;
        this.marks = this.marks.filter((m) => !(m.owner === caster && m.mask === BardMask.field));
        return this.mark(loop, at, this.#fieldSize(loop, artRatio.ring), now, { mask: BardMask.field, owner: caster, untilMs: bardTimes.fieldMs }, ctx);
      }
      case 'fieldTick': {
        const pulse = this.pick('fieldPulse');
        return !!pulse && this.mark(pulse, at, this.#fieldSize(pulse, artRatio.pulse), now, { mask: BardMask.fieldPulse }, ctx);
      }
      default:
        return false;
    }
  }

  // An effect landing on a player.
  effect(msg, now) {
    if (!msg || !this.#pack()) return false;
    return familyOf.get(msg.spellId) === 'echo' && this.body('echo/afterimage', msg.playerId, now);
  }

  // A control status on a body.
  status(st, now) {
    if (!st || !this.#pack() || st.kind !== ControlKind.Resist || st.flags & ControlFlag.End) return false;
    return this.body('shared/resist-glint', st.bodyId, now);
  }

  // ------------------------------------------------------------ ultimates

  ult(ev, now, ctx) {
    if (!ev || !this.#pack()) return false;
    const caster = ev.casterId;
    if (ev.ultimate === UltimateId.BattleHymn) {
      if (ev.phase === UltimateEvent.Fired) {
        const size = 2 * (ev.radius || bardTimes.hymnRadius) * artRatio.hymnBurst;
        return this.mark('ult-battle-hymn/burst', ev, size, now, { mask: BardMask.battleHymn }, ctx);
      }
      if (ev.phase === UltimateEvent.Touch && ev.targetId) {
        const drawn = this.body('ult-battle-hymn/aura', ev.targetId, now, ev.durationMs || bardTimes.hymnMs);
        this.mute('targeted', caster, V.hymnOn, now, 1, ev.targetId);
        return drawn;
      }
      return false;
    }
    if (ev.ultimate !== UltimateId.ThunderousFinale) return false;
    const radius = ev.radius || bardTimes.finaleRadius;
    if (ev.phase === UltimateEvent.Fired) {
      const at = ctx?.posOf?.(caster) ?? ev;
      return this.mark('ult-thunderous-finale/windup', at, 2 * radius * artRatio.windup, now, {
        mask: BardMask.windup, body: caster, hold: true, untilMs: (ev.durationMs || bardTimes.windupMs) + T.windupExtraMs,
      }, ctx);
    }
    if (ev.phase === UltimateEvent.Interrupted || ev.phase === UltimateEvent.Strike) {
      this.marks = this.marks.filter((m) => !(m.name === 'ult-thunderous-finale/windup' && m.body === caster));
    }
    if (ev.phase === UltimateEvent.Interrupted) return this.ready('ult-thunderous-finale/windup');
    if (ev.phase === UltimateEvent.Strike) {
      const drawn = this.mark('ult-thunderous-finale/shockwave', ev, 2 * radius * artRatio.shockwave, now, { mask: BardMask.shockwave }, ctx);
      this.mute('impact', caster, V.finaleBlast, now);
      this.mute('impact', caster, V.finaleRing, now, bardTimes.finaleRings);
      return drawn;
    }
    if (ev.phase === UltimateEvent.Touch && ev.targetId) {
      const drawn = this.body('ult-thunderous-finale/heal', ev.targetId, now);
      this.mute('targeted', caster, V.finaleMend, now, 1, ev.targetId);
      return drawn;
    }
    return false;
  }

  // The Bards singing a song now (a refrain alone does not count), once each.
  singing() {
    const out = [];
    for (const s of this.songs.values()) if (s.slot !== SongSlot.Refrain && !out.includes(s.bard)) out.push(s.bard);
    return out;
  }

  // ------------------------------------------------------------ the draw list

  billboards(now, ctx) {
    const out = [];
    if (!this.#pack()) return out;
    this.overlays = this.overlays.filter((o) => o.until >= now);
    this.marks = this.marks.filter((m) => m.until >= now);
    this.points = this.points.filter((p) => p.until >= now);
    this.mutes = this.mutes.filter((m) => m.until > now && m.left > 0);

    for (const s of this.songs.values()) {
      const at = ctx?.posOf?.(s.bard);
      if (!at) continue;
      const refrain = s.slot === SongSlot.Refrain && this.ready(`refrain/ring/${s.family}`);
      const name = refrain ? `refrain/ring/${s.family}` : `song-ring/${s.family}`;
      const anim = this.ready(name) && this.#anim(name);
      if (!anim) continue;
      const size = 2 * s.radius * (s.slot === SongSlot.Second ? S.secondSong : 1) * (refrain ? artRatio.refrain : artRatio.ring);
      const z = floorOf(ctx, at.x, at.y, num(at.z));
      const mask = ctx?.mask?.(BardMask.songBase + s.slot, at.x, at.y, z, size / 2);
      this.#count(bardPartArt(name));
      out.push(decal(bardPartArt(name), 'flight', frameAt(anim.frameMs, true, now - s.since), at.x, at.y, z, size, mask, undefined, s.rank));
    }

    for (const m of this.marks) {
      const anim = this.#anim(m.name);
      const age = now - m.born;
      if (!anim || age < 0) continue;
      let { x, y, z } = m;
      if (isGiven(m.body)) {
        const p = ctx?.posOf?.(m.body);
        if (!p) continue;
        ({ x, y } = p);
        z = floorOf(ctx, x, y, num(p.z));
      }
      const frame = frameAt(anim.frameMs, m.loop, age, m.hold);
      if (frame < 0) continue;
      const mask = isGiven(m.mask) ? ctx?.mask?.(m.mask, x, y, z, m.size / 2) : undefined;
      out.push(decal(m.key, m.part, frame, x, y, z, m.size, mask, m.rot, m.rank));
    }

    for (const p of this.points) {
      const anim = this.#anim(p.name);
      const age = now - p.born;
      if (!anim || age < 0) continue;
      const frame = frameAt(anim.frameMs, p.loop, age, false);
      if (frame < 0) continue;
      out.push(upright(p.key, p.part, frame, p.x, p.y, p.z, p.size, p.rank));
    }

    for (const o of this.overlays) {
      if (o.body === ctx?.me) continue;
      const p = ctx?.posOf?.(o.body);
      const anim = p && this.#anim(o.name);
      if (!anim) continue;
      const frame = frameAt(anim.frameMs, o.loop, now - o.born, false);
      if (frame < 0) continue;
      out.push(upright(o.key, o.part, frame, p.x, p.y, num(p.z) - S.overlayHeight * (1 - S.footLine), S.overlayHeight, o.rank));
    }
    return out;
  }

  // ------------------------------------------------------------ upkeep

  warm() {
    this.#pack()?.warmUlt?.(...bardArtNames.map(bardPartArt));
  }

  clear() {
    this.overlays = [];
    this.marks = [];
    this.points = [];
    this.mutes = [];
    this.songs.clear();
    this.drawn.clear();
  }
}

function upright(key, part, frame, x, y, z, height, rank) {
  const b = {
    x, y, z, imagenum: 0, facing: 0, step: frame, height, noTarget: true, depthBias: S.depthBias, fxOnly: true,
    ult: { key, part, frame },
  };
  const look = lookOf(rank);
  if (look) b.rankMod = look;
  return b;
}

function decal(key, part, frame, x, y, z, size, mask, rot, rank) {
  const d = { size, art: key, part, frame, ult: true };
  if (mask) d.mask = mask;
  if (rot) d.rot = rot;
  const look = lookOf(rank);
  if (look) d.rank = look;
  return { x, y, z, imagenum: 0, facing: 0, step: frame, height: 0, noTarget: true, fxOnly: true, decal: d };
}

// ================================================================ spell icons

// The checked list of the song bar's pictures, "/art/spellicons.json":
// {icons: [{key, url}]}. Only keys and addresses of the expected shapes are
// kept, so nothing else the list holds can become an image address.
export function spellIconsFrom(doc) {
  const icons = doc?.icons;
  if (!Array.isArray(icons) || icons.length > MAX_SPELL_ICONS) throw new Error('spell icons: bad list');
  const out = new Map();
  for (const entry of icons) {
    const key = entry?.key;
    const url = entry?.url;
    if (typeof key !== 'string' || typeof url !== 'string' || !SPELL_ICON_KEY.test(key) || !SPELL_ICON_URL.test(url)) continue;
    if (!out.has(key)) out.set(key, url);
  }
  return out;
}

export class SpellIconList {
  icons = undefined;
  error = undefined;
  #fetch;
  #loading;
  #waiting = [];

  constructor(fetchFn = (...args) => globalThis.fetch(...args)) {
    this.#fetch = fetchFn;
  }

  // Loads the list once (again after a failure); `onLoaded` (icons) is told
  // when it has loaded. Gives a promise of the list, empty after a failure.
  load(onLoaded) {
    if (this.icons) {
      onLoaded?.(this.icons);
      return Promise.resolve(this.icons);
    }
    if (onLoaded) this.#waiting.push(onLoaded);
    this.#loading ??= this.#read().then(
      (icons) => {
        this.icons = icons;
        this.error = undefined;
        const waiting = this.#waiting;
        this.#waiting = [];
        for (const tell of waiting) {
          try {
            tell(icons);
          } catch {
            // one listener's fault is not the list's
          }
        }
        return icons;
      },
      (error) => {
        this.error = error;
        return new Map();
      },
    ).finally(() => {
      this.#loading = undefined;
    });
    return this.#loading;
  }

  async #read() {
    const answer = await this.#fetch(SPELL_ICONS_URL);
    if (!answer?.ok) throw new Error(`spell icons: ${SPELL_ICONS_URL} answered ${answer?.status}`);
    return spellIconsFrom(await answer.json());
  }

  // An icon's address, or nothing while the list is not there (asking
  // starts the load).
  get(key) {
    if (!this.icons) {
      this.load();
      return undefined;
    }
    return this.icons.get(key);
  }

  // The Crescendo pips picture of a number of stacks (0 to 5).
  crescendoPips(stacks, large = false) {
    const n = Math.min(5, Math.max(0, Math.trunc(num(stacks))));
    return this.get(`${CRESCENDO_PIPS}${n}${large ? LARGE_PIPS : ''}`);
  }

  // The key picture of the second song (Anthem).
  anthemKey(size = 32) {
    return this.get(`${ANTHEM_KEY}${size}`);
  }
}

// The page's one list.
const spellIcons = new SpellIconList();
export const loadSpellIcons = (onLoaded) => spellIcons.load(onLoaded);
export const crescendoPips = (stacks, large) => spellIcons.crescendoPips(stacks, large);
export const anthemKey = (size) => spellIcons.anthemKey(size);
