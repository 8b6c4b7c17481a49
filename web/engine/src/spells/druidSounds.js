// The Druid's sound cues: the one-off sounds of roots, summons, walls and
// burning vines, and the loops of zones, groves and effects on bodies, of
// which only the nearest few play at once.
//
// Made with the audio engine's `play` (id, position {x, y, range} or
// nothing, volume) and `loopAt` (id, position or nothing, volume, region in
// seconds, rate, fade-in seconds) → a handle with `stop` (fade) and `move`
// (position). The handlers take the drawing context of the Druid effects.

import { DruidSpell as D, DruidSpell2 as D2, druidSounds } from '../game/classes/druidTable.js';
import { briarWallTouches, isCompanion } from './druidFx.js';
import {
  BODY_LOOP_RANGE, COMPANION_ARRIVAL_SPELL, ControlStatus, LOOP_FADE_IN_S, LOOP_FADE_OUT_S, LOOP_START_FRAME,
  LOOP_VOLUME, MAX_LOOPS, MAX_LOOPS_OF_ONE, SOUND_RANGE, SOUND_RATE_HZ, StatusFlag, WORLD_FIRE_SPELL, ZONE_LINGER_MS,
  ZONE_LOOP_RANGE, ZONE_MARGIN, druidFxTiming, druidSoundTiming as T, druidZones, rootRelayMs, summonFlashes,
  wallRiseSounds, zoneLoops,
} from './druidFxTable.js';

// The part of a loop's file that repeats, in seconds.
export function loopRegion(sound) {
  return [LOOP_START_FRAME / SOUND_RATE_HZ, (LOOP_START_FRAME + (sound.frames ?? 0)) / SOUND_RATE_HZ];
}

export class DruidSounds {
  zones = [];
  bodyLoops = new Map();
  playing = new Map();
  seenWalls = new Set();
  touchAt = new Map();
  grabs = [];
  arrivals = [];
  #afterClear = true;
  #quietUntil = -Infinity;
  #zoneSeq = 0;

  constructor(play, loopAt, { rootsFromRelays = false } = {}) {
    this.play = play;
    this.loopAt = loopAt;
    this.rootsFromRelays = rootsFromRelays;
  }

  #once(name, at) {
    const sound = druidSounds[name];
    if (!sound || !this.play) return;
    this.play(sound.id, at ? { x: at.x, y: at.y, range: SOUND_RANGE } : undefined, sound.volume ?? 1);
  }

  // A one-off sound of a body: without a position for the player's own.
  #onBody(name, bodyId, ctx) {
    if (bodyId === ctx?.me) {
      this.#once(name, undefined);
      return;
    }
    const at = ctx?.posOf?.(bodyId);
    if (at) this.#once(name, at);
  }

  #hold(name, bodyId, until) {
    const key = `${name}:${bodyId}`;
    const held = this.bodyLoops.get(key);
    this.bodyLoops.set(key, { name, body: bodyId, until: Math.max(until, held?.until ?? -Infinity) });
  }

  // Whether the impact's sound was played here.
  impact(msg, now, ctx) {
    const id = msg.spellId;
    const target = msg.targetId || undefined;
    if (id === WORLD_FIRE_SPELL && msg.casterId === 0 && target !== undefined) {
      const key = `strangling-vines-loop:${target}`;
      if (this.bodyLoops.has(key)) {
        this.bodyLoops.delete(key);
        this.#onBody('fire-burns-vines', target, ctx);
        return true;
      }
    }
    if (id === COMPANION_ARRIVAL_SPELL && isCompanion(ctx?.bodies?.find((b) => b.id === msg.casterId))) {
      const i = this.arrivals.findIndex((a) => now - a.at <= T.summonNearMs && Math.hypot(a.x - msg.x, a.y - msg.y) <= T.summonNear);
      if (i >= 0) {
        this.arrivals.splice(i, 1);
        this.#once('druid-summon', msg);
        return true;
      }
    }
    const row = druidZones.find((z) => (z.cast === id || z.relay === id) && zoneLoops[z.kind]);
    if (row) {
      const zone = this.zones.find((z) => z.kind === row.kind && z.caster === msg.casterId
        && Math.hypot(msg.x - z.x, msg.y - z.y) <= row.radius + ZONE_MARGIN);
      if (zone) {
        zone.until = Math.max(zone.until, now + ZONE_LINGER_MS);
        return row.kind === 'quagmire';
      }
      this.zones.push({
        id: ++this.#zoneSeq, kind: row.kind, caster: msg.casterId, x: msg.x, y: msg.y, z: msg.z, radius: row.radius,
        until: now + ZONE_LINGER_MS, loop: zoneLoops[row.kind],
      });
      return false;
    }
    if (id === D.strangVines && target !== undefined) this.#hold('strangling-vines-loop', target, now + T.vinesMs);
    return false;
  }

  targeted(msg, now) {
    if (msg.resisted) return;
    const target = msg.targetId;
    const id = msg.spellId;
    if (id === D2.bindingRoots) this.grabs = this.grabs.filter((g) => g.body !== target);
    else if (id === D.swarm) this.#hold('swarm-loop', target, now + T.swarmMs);
    else if (id === D.regrowthPulse) this.#hold('heal-motes-loop', target, now + T.healMotesMs);
    else if (this.rootsFromRelays && rootRelayMs[id]) this.#hold('root-hold-loop', target, now + rootRelayMs[id]);
  }

  effect(msg, now, ctx) {
    if (summonFlashes[msg.spellId]) {
      this.#onBody('companion-summon', msg.playerId, ctx);
      const at = ctx?.posOf?.(msg.playerId);
      if (at) this.arrivals.push({ x: at.x, y: at.y, at: now });
    } else if (msg.spellId === D.regrowth) {
      this.#onBody('regrowth-pulse', msg.playerId, ctx);
    }
  }

  status(msg, now, ctx) {
    if (msg.kind !== ControlStatus.Root) return;
    const key = `root-hold-loop:${msg.bodyId}`;
    if (msg.flags & StatusFlag.End) {
      this.bodyLoops.delete(key);
      return;
    }
    const source = ctx?.bodies?.find((b) => b.id === msg.sourceId);
    if (!source || !(source.cls === 5 || isCompanion(source))) return;
    this.#hold('root-hold-loop', msg.bodyId, now + Math.max(200, msg.remainingMs ?? 0));
    this.grabs.push({ body: msg.bodyId, at: now });
  }

  frame(now, ctx) {
    if (this.#afterClear) {
      this.#afterClear = false;
      this.#quietUntil = now + T.quietAfterClearMs;
    }
    this.zones = this.zones.filter((z) => z.until > now);
    for (const [key, held] of this.bodyLoops) if (held.until <= now) this.bodyLoops.delete(key);

    const due = this.grabs.filter((g) => now - g.at >= T.grabDelayMs);
    this.grabs = this.grabs.filter((g) => now - g.at < T.grabDelayMs);
    for (const grab of due) this.#onBody('root-grab', grab.body, ctx);

    const seen = new Set();
    for (const wall of ctx?.walls?.all?.() ?? []) {
      const rise = wallRiseSounds[wall.spellId];
      if (!rise) continue;
      seen.add(wall.id);
      if (!this.seenWalls.has(wall.id) && now >= this.#quietUntil) this.#once(rise, wall);
    }
    this.seenWalls = seen;
    for (const { body } of briarWallTouches(ctx?.walls, ctx?.bodies)) {
      const last = this.touchAt.get(body.id);
      if (last !== undefined && now - last < druidFxTiming.touchEveryMs) continue;
      this.touchAt.set(body.id, now);
      this.#onBody('briar-wall-touch', body.id, ctx);
    }

    this.#loops(ctx);
  }

  // The nearest loops play: at most MAX_LOOPS, MAX_LOOPS_OF_ONE of one sound.
  #loops(ctx) {
    const me = ctx?.posOf?.(ctx.me);
    const away = (at) => (me && at ? Math.hypot(at.x - me.x, at.y - me.y) : Infinity);
    const candidates = [];
    for (const zone of this.zones) candidates.push({ key: `zone:${zone.id}`, name: zone.loop, at: zone, range: ZONE_LOOP_RANGE });
    for (const sign of ctx?.signs ?? []) {
      if (sign.spellId === D.grove) candidates.push({ key: `grove:${sign.x},${sign.y}`, name: 'grove-loop', at: sign, range: ZONE_LOOP_RANGE });
    }
    for (const [key, held] of this.bodyLoops) {
      const own = held.body === ctx?.me;
      const at = own ? undefined : ctx?.posOf?.(held.body);
      if (!own && !at) continue;
      candidates.push({ key, name: held.name, at, own, range: BODY_LOOP_RANGE });
    }
    for (const c of candidates) c.distance = c.own ? 0 : away(c.at);
    candidates.sort((a, b) => a.distance - b.distance || (a.key < b.key ? -1 : a.key > b.key ? 1 : 0));

    const chosen = [];
    const ofName = new Map();
    for (const c of candidates) {
      if (chosen.length >= MAX_LOOPS) break;
      if (!(c.distance < c.range)) continue;
      if ((ofName.get(c.name) ?? 0) >= MAX_LOOPS_OF_ONE) continue;
      ofName.set(c.name, (ofName.get(c.name) ?? 0) + 1);
      chosen.push(c);
    }
    const keys = new Set(chosen.map((c) => c.key));
    for (const [key, loop] of this.playing) {
      if (keys.has(key)) continue;
      loop.handle?.stop?.(LOOP_FADE_OUT_S);
      this.playing.delete(key);
    }
    for (const c of chosen) {
      const at = c.at && !c.own ? { x: c.at.x, y: c.at.y, range: c.range } : undefined;
      const playing = this.playing.get(c.key);
      if (playing) {
        playing.handle?.move?.(at);
        continue;
      }
      const sound = druidSounds[c.name];
      if (!sound || !this.loopAt) continue;
      const handle = this.loopAt(sound.id, at, (sound.volume ?? 1) * LOOP_VOLUME, loopRegion(sound), 1, LOOP_FADE_IN_S);
      this.playing.set(c.key, { name: c.name, handle });
    }
  }

  // The keys of the loops playing, sorted.
  loops() {
    return [...this.playing.keys()].sort();
  }

  clear() {
    for (const loop of this.playing.values()) loop.handle?.stop?.(LOOP_FADE_OUT_S);
    this.playing.clear();
    this.zones = [];
    this.bodyLoops.clear();
    this.seenWalls.clear();
    this.touchAt.clear();
    this.grabs = [];
    this.arrivals = [];
    this.#afterClear = true;
  }
}

