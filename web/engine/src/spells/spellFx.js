// The page's life of every spell in play apart from walls and signs: the
// projectiles in the air, the bursts where they end, the bolts (beams of
// segments that grow from the caster), the overlays that effects put on
// bodies, the sprays that death effects throw, and their sounds.
//
// The server decides every hit; this only shows what its messages say, and
// shows the player's own projectile and bolt casts the moment they are cast
// ("predictions"), to be confirmed or withdrawn when the server answers.
//
// Keys: a server flight is "caster:group:index"; a predicted flight
// "p<n>:<index>", a predicted bolt "b<n>", a secondary flight "fx<n>", where
// n is the running counter `seq`. A server bolt is keyed by its projectile
// index 0, so that the server's impact on it names it.
//
// Bodies handed to `update` have the flight shape {id, x, y, z (feet), half,
// height, round} and `dead`. Times are page milliseconds.

import { spellProp } from '../game/spells/spellBook.js';
import { Friendliness, SpellType } from '../game/spells/spellBookTable.js';
import { druidArt, druidSounds } from '../game/classes/druidTable.js';
import { briarDartScale, druidSoundVolume } from '../game/classes/druid.js';
import { bardArt, bardBoltArts, bardRankLooks, bardSpells } from '../game/classes/bardTable.js';
import { resonantBoltArt } from '../game/classes/bard.js';
import { holyFlowers, holyFlowerArt } from '../game/spells/spellRanksTable.js';
import {
  bloomSettings, bloomSettingsForSpell, flowerLifeMs, flowerSpriteScale, isFlowerLaunch, stormOrbScale,
} from '../game/spells/spellRanks.js';
import { drawnSpriteParts, smallChildProjectile } from '../game/spells/spellLooks.js';
import {
  HOMING_STEP_S, aimVector, boltFlight, boltSpeed, cellBlock, flightPattern, launchSweep, leadPoint, makeFlight,
  steerFlight, stepFlight,
} from '../rules/flight.js';
import { flightNear, spellSounds } from './spellSounds.js';
import {
  AGREE_MS, BOLT_LATE_MS, BOLT_LIFE_MS, BOLT_SEGMENTS, BURST_GLOW, BURST_PULL, CHAIN_BURST_PART, CHAIN_DEPTH,
  CHAIN_FLIGHT_PART, EIGHT_WAY, EYE_CROUCHING, EYE_STANDING, FALLBACK_COLOUR, FORGET_MS, IMPACT_GATE_KEYS,
  IMPACT_GATE_MS, OVERLAY_DEFAULT_MS, OVERLAY_GLOW, OVERLAY_SPAN_MS, PASS_FLIGHT_HEIGHT, SECONDARY_CAP, VELOCITY_FULL_S,
  VELOCITY_JUMP, VELOCITY_MIN_S, druidSoundRate, druidSpellSounds, fallingThorns, fieldParts, impactGateSpells,
  impactVolumes, worldSkins, worldSounds,
} from './spellFxTable.js';

const TURN = 4096;
const HALF_TURN = 2048;
const SECTOR = TURN / EIGHT_WAY.facings;
const DOWN = Object.freeze({ x: 0, y: 0, z: -1 });
// The fields whose images a spell draws, preloaded when it is first seen.
const IMAGE_FIELDS = ['imagenum', 'death_imagenum', 'effect_imagenum', 'leading_edge_imagenum', 'overlay_imagenum'];
const CHAIN_FIELDS = ['death_effect', 'bolt_death_effect', 'creation_effect'];

const druidSoundIds = new Set(Object.values(druidSounds).map((s) => s.id));
const gatedSpells = new Set(impactGateSpells);
// The Resonant Bolt family: the spells drawn with the first resonant-bolt art.
const resonantFamily = new Set(Object.entries(bardArt).filter(([, art]) => art === resonantBoltArt(0)).map(([id]) => Number(id)));
const bardRanks = new Map(bardSpells.filter((s) => s.rank).map((s) => [s.id, s.rank]));

const clamp = (v, lo, hi) => (v < lo ? lo : v > hi ? hi : v);
const mod = (v, n) => ((v % n) + n) % n;
const isGiven = (v) => v !== undefined && v !== null;

// The direction (4096 units, 0 along +y, growing towards -x) of a motion.
function directionOf(dx, dy) {
  if (dx === 0 && dy === 0) return 0;
  return Math.round((Math.atan2(-dx, dy) / (2 * Math.PI)) * TURN + TURN) & (TURN - 1);
}

const speedOf = (q) => Math.hypot(q.vx, q.vy, q.vz);

function scaleTo(q, speed) {
  const m = speedOf(q);
  if (!(m > 0) || !(speed > 0)) return;
  const k = speed / m;
  q.vx *= k;
  q.vy *= k;
  q.vz *= k;
}

// The spell's own art keys: the holy flowers and the Druid's and Bard's spells.
function ownArtKeys() {
  const keys = new Map();
  for (const flower of holyFlowers) keys.set(flower.id, holyFlowerArt);
  for (const [id, art] of Object.entries(druidArt)) keys.set(Number(id), art);
  for (const [id, art] of Object.entries(bardArt)) keys.set(Number(id), art);
  return keys;
}

// The product of a spell's sprite scales for a field.
export function artScale(spell, field) {
  return flowerSpriteScale(spell, field) * stormOrbScale(spell, field) * briarDartScale(spell, field);
}

// A spell's sound for a sound field: the Druid's own sound where one
// replaces it ("none" reads -1), else the spell's property; -1 when the
// spell has none.
export function soundOf(spell, field) {
  const name = druidSpellSounds[spell?.id]?.[field];
  if (name !== undefined) return name === 'none' ? -1 : (druidSounds[name]?.id ?? -1);
  const value = (spell?.rec ?? spell)?.[field];
  return typeof value === 'number' && Number.isFinite(value) ? value : -1;
}

export function impactVolume(spellId) {
  return impactVolumes[spellId] ?? 1;
}

// The rate a sound plays at for a spell.
export function soundRate(spellId, soundId) {
  return spellId === druidSoundRate.spell && druidSoundIds.has(soundId) ? druidSoundRate.rate : 1;
}

// Keeps rapid impact sounds of the Druid's thorn spells from piling up: per
// caster, spell and sound field, one sound per window.
export class ImpactGate {
  #last = new Map();

  constructor(windowMs = IMPACT_GATE_MS, keep = IMPACT_GATE_KEYS) {
    this.windowMs = windowMs;
    this.keep = keep;
  }

  get size() {
    return this.#last.size;
  }

  allow(caster, spell, field, now) {
    if (!isGiven(caster) || !gatedSpells.has(spell)) return true;
    const key = `${caster}:${spell}:${field}`;
    const last = this.#last.get(key);
    if (last !== undefined && now >= last && now - last < this.windowMs) return false;
    this.#last.set(key, now);
    if (this.#last.size > this.keep) {
      for (const [k, at] of this.#last) if (now - at >= this.windowMs) this.#last.delete(k);
    }
    return true;
  }
}

export class SpellFx {
  flights = new Map();
  ended = new Map();
  bursts = [];
  beams = new Map();
  auras = [];
  pending = [];
  speeds = new Map();
  early = new Map();
  fxCount = 0;
  drawn = [];
  vel = new Map();
  seq = 0;
  // Hooks the controller sets.
  blending = false;
  skinOf = undefined;
  npcSkinOf = undefined;
  stacksOf = undefined;
  muteChain = undefined;
  worldSkins = worldSkins;
  worldSounds = worldSounds;
  silent = false;
  impactGate = new ImpactGate();
  #preloaded = new Set();

  // `me` () gives the player's body {id, x, y, z, eye (above the feet),
  // height}; `random` () gives 0..1 (death positions, chances, sprays).
  constructor(book, arena, bank, audio, me, { random = Math.random } = {}) {
    this.book = book;
    this.arena = arena;
    this.bank = bank;
    this.audio = audio;
    this.me = me ?? (() => undefined);
    this.random = random;
    this.spellSkins = ownArtKeys();
    this.skinParts = book ? drawnSpriteParts(book) : new Map();
  }

  get pendingPredictions() {
    return this.pending.length;
  }

  get active() {
    return this.flights.size + this.bursts.length + this.beams.size + this.auras.length;
  }

  #spell(id) {
    return typeof id === 'object' && id !== null ? id : this.book?.get(id);
  }

  #player() {
    try {
      return this.me();
    } catch {
      return undefined;
    }
  }

  #chance(percent) {
    return Math.floor(this.random() * 100) < percent;
  }

  // ------------------------------------------------------------ predictions

  predict(cast, now) {
    const spell = this.#spell(cast.spellId);
    if (!spell || spell.type !== SpellType.Projectile) return;
    this.preloadSpell(spell);
    const flights = flightPattern(spell, {
      group: 0, owner: cast.casterId, team: 0, x: cast.x, y: cast.y, z: cast.z,
      eye: cast.crouching ? EYE_CROUCHING : EYE_STANDING, direction: cast.direction, pitch: cast.pitch,
    });
    const told = this.speeds.get(spell.id);
    const keys = {};
    for (const q of flights) {
      if (told > 0) scaleTo(q, told);
      this.#bloomLife(q, spell);
      const key = `p${++this.seq}:${q.index}`;
      keys[q.index] = key;
      this.#launch(this.#record(key, q, spell, now), now);
    }
    this.pending.push({ spellId: spell.id, keys, at: now });
  }

  predictBolt(cast, now) {
    const spell = this.#spell(cast.spellId);
    if (!spell || spell.type !== SpellType.Bolt) return;
    this.preloadSpell(spell);
    const key = `b${++this.seq}`;
    const eye = { x: cast.x, y: cast.y, z: cast.z + cast.eye };
    this.#startBeam(spell, key, cast.casterId, eye, cast.direction, cast.pitch, cast.maxDist, 0, spellProp(spell, 'elevation') - cast.eye, now);
    this.pending.push({ spellId: spell.id, keys: { 0: key }, at: now });
  }

  // The server refused the player's cast of the spell: its predicted
  // flights and bolt go at once.
  refused(spellId) {
    const i = this.pending.findIndex((p) => p.spellId === spellId);
    if (i < 0) return;
    const [prediction] = this.pending.splice(i, 1);
    for (const key of Object.values(prediction.keys)) {
      this.flights.delete(key);
      this.beams.delete(key);
    }
  }

  // ------------------------------------------------------------ projectiles

  projectile(ev, now) {
    const spell = this.#spell(ev.spellId);
    if (!spell || spell.type !== SpellType.Projectile) return;
    if (ev.casterId === this.#player()?.id) {
      if (ev.speed > 0) this.speeds.set(spell.id, ev.speed);
      const i = this.pending.findIndex((p) => p.spellId === spell.id);
      if (i >= 0) {
        const [prediction] = this.pending.splice(i, 1);
        for (const [index, key] of Object.entries(prediction.keys)) this.#confirm(key, `${ev.casterId}:${ev.group}:${index}`, spell, ev.speed);
        return;
      }
    }
    this.preloadSpell(spell);
    const flights = flightPattern(spell, {
      group: ev.group, owner: ev.casterId, team: 0, x: ev.x, y: ev.y, z: ev.z,
      eye: ev.crouching ? EYE_CROUCHING : EYE_STANDING, direction: ev.direction, pitch: ev.pitch,
    });
    for (const q of flights) {
      if (ev.speed > 0) scaleTo(q, ev.speed);
      this.#bloomLife(q, spell);
      this.#launch(this.#record(`${ev.casterId}:${ev.group}:${q.index}`, q, spell, now), now);
    }
    const world = ev.casterId === 0 ? this.worldSounds[spell.id] : undefined;
    if (world) this.#playFor(spell, world.cast, { x: ev.x, y: ev.y, range: this.range(spell) });
  }

  // A predicted flight meets its server key.
  #confirm(key, serverKey, spell, speed) {
    const entry = this.flights.get(key);
    if (entry) {
      this.flights.delete(key);
      if (this.early.has(serverKey)) {
        this.early.delete(serverKey);
        return;
      }
      entry.key = serverKey;
      this.flights.set(serverKey, entry);
      if (speed > 0) scaleTo(entry.q, speed);
      this.#bloomLife(entry.q, spell);
      return;
    }
    const ended = this.ended.get(key);
    if (ended) {
      this.ended.delete(key);
      this.ended.set(serverKey, ended);
    }
  }

  // A holy flower flies its rank's range.
  #bloomLife(q, spell) {
    if (!isFlowerLaunch(spell.id)) return;
    q.lifeMs = Math.max(1, flowerLifeMs(bloomSettingsForSpell(bloomSettings(), spell.id).range, speedOf(q)));
  }

  #record(key, q, spell, now, extra) {
    const entry = { q, spell: spell.id, born: now, key, missed: false, fx: 0, through: undefined, skinCaster: undefined, root: undefined, ...extra };
    this.flights.set(key, entry);
    return entry;
  }

  #launch(entry, now) {
    const stop = launchSweep(this.arena, entry.q, this.#targets(entry));
    if (stop) this.#stopped(entry, stop, now);
  }

  // The bodies a flight may hit.
  #targets(entry) {
    const q = entry.q;
    if (entry.fx > 0) {
      if (q.vx === 0 && q.vy === 0 && q.vz <= 0) {
        const floor = this.#floorAt(q.x, q.y, q.z);
        if (floor !== undefined && Math.abs(q.z - q.rv - floor) <= 2) return [];
      }
      return this.drawn.filter((b) => !b.dead && b.id !== entry.through);
    }
    const fallen = this.#spell(entry.spell)?.friendly === Friendliness.FriendlyDead;
    return this.drawn.filter((b) => b.id !== q.owner && (fallen || !b.dead));
  }

  #floorAt(x, y, z) {
    const grid = this.arena?.grid;
    if (!grid) return undefined;
    return grid.surfaceAtHeight(x, y, z, 0).floorH;
  }

  // ------------------------------------------------------------ the frame

  update(dt, now, bodies) {
    this.drawn = bodies ?? [];
    const seen = new Set();
    for (const body of this.drawn) {
      this.trackVel(body.id, body.x, body.y, now);
      seen.add(body.id);
    }
    for (const id of [...this.vel.keys()]) if (!seen.has(id)) this.vel.delete(id);

    const player = this.#player();
    for (const entry of [...this.flights.values()]) {
      if (this.flights.get(entry.key) !== entry) continue;
      const q = entry.q;
      if (!entry.fx && !entry.missed && player && q.owner !== player.id && passes(q, player)) {
        entry.missed = true;
        const spell = this.#spell(entry.spell);
        if (spell) this.#playFor(spell, soundOf(spell, 'miss_sound'), { x: q.x, y: q.y, range: this.range(spell) });
      }
      const stop = stepFlight(this.arena, q, dt, this.#targets(entry));
      if (stop) this.#stopped(entry, stop, now);
    }

    for (const [key, e] of this.ended) if (now - e.at > FORGET_MS) this.ended.delete(key);
    this.pending = this.pending.filter((p) => now - p.at <= FORGET_MS);
    for (const [key, at] of this.early) if (now - at > FORGET_MS) this.early.delete(key);
    this.bursts = this.bursts.filter((b) => now - b.born < b.frames * b.frameMs);

    for (const beam of [...this.beams.values()]) {
      this.#advance(beam, now);
      const spell = this.#spell(beam.spell);
      for (const seg of beam.segs) {
        if (seg.dead || seg.dieAt > now) continue;
        seg.dead = true;
        if (spell) this.#segmentDies(beam, spell, seg, now);
      }
      const spent = beam.landedAt !== undefined && beam.segs.every((s) => s.dead);
      if (spent || now - beam.born > BOLT_LIFE_MS) this.beams.delete(beam.key);
    }

    this.auras = this.auras.filter((a) => now - a.born < a.duration && (!a.keep || a.keep(now - a.born)));
  }

  trackVel(id, x, y, now) {
    const v = this.vel.get(id);
    if (!v) {
      this.vel.set(id, { x, y, t: now, vx: 0, vy: 0 });
      return;
    }
    const dt = (now - v.t) / 1000;
    if (!(dt > 0)) return;
    const mx = x - v.x;
    const my = y - v.y;
    if (Math.hypot(mx, my) > VELOCITY_JUMP * Math.max(dt, VELOCITY_MIN_S)) {
      v.vx = 0;
      v.vy = 0;
    } else {
      const w = Math.min(1, dt / VELOCITY_FULL_S);
      v.vx += (mx / dt - v.vx) * w;
      v.vy += (my / dt - v.vy) * w;
    }
    v.x = x;
    v.y = y;
    v.t = now;
  }

  groundVel(id) {
    const v = this.vel.get(id);
    return v ? { vx: v.vx, vy: v.vy } : { vx: 0, vy: 0 };
  }

  // ------------------------------------------------------------ endings

  #stopped(entry, stop, now) {
    this.flights.delete(entry.key);
    if (entry.fx > 0) this.fxCount = Math.max(0, this.fxCount - 1);
    const q = entry.q;
    const travel = { x: q.vx, y: q.vy, z: q.vz };
    const facing = directionOf(q.vx, q.vy);
    const onBody = stop.kind === 'player';
    if (!entry.fx) this.ended.set(entry.key, { at: now, body: onBody, target: stop.target, facing, travel });
    const spell = this.#spell(entry.spell);
    if (!spell) return;
    this.#die(spell, stop.x, stop.y, stop.z, now, {
      facing,
      pull: !onBody && stop.kind !== 'expired' ? travel : undefined,
      depth: entry.fx || 0,
      drop: q.rv,
      body: onBody ? stop.target : entry.through,
      skinCaster: entry.fx ? (entry.skinCaster ?? q.owner) : q.owner,
      part: entry.fx && isGiven(entry.skinCaster) ? CHAIN_BURST_PART : undefined,
      travel,
      root: entry.root,
      own: !entry.fx,
    });
  }

  #die(spell, x, y, z, now, o) {
    if (spellProp(spell, 'random_death_position')) {
      x = Math.floor(x / 32) * 32 + Math.floor(this.random() * 32);
      y = Math.floor(y / 32) * 32 + Math.floor(this.random() * 32);
    }
    this.#burst(spell, x, y, z, now, { facing: o.facing, pull: o.pull, caster: o.skinCaster, part: o.part, travel: o.travel, root: o.root });
    if (o.own && this.muteChain?.(spell.id)) return;
    this.#deathEffect(spell, 'death_effect', spellProp(spell, 'death_effect_chance'), x, y, z - (o.drop ?? 0), now, {
      facing: o.facing ?? 0,
      depth: o.depth ?? 0,
      body: o.body,
      skinCaster: o.own && !o.part ? this.chainSkin(o.skinCaster, spell, 'death_effect') : undefined,
      root: o.root ?? spell.id,
    });
  }

  // The server's impact of a flight or bolt; with `quiet` it plays no sound.
  impact(ev, now, targetAt, quiet = false) {
    const silent = this.silent;
    if (quiet) this.silent = true;
    try {
      this.impactNow(ev, now, targetAt);
    } finally {
      this.silent = silent;
    }
  }

  impactNow(ev, now, targetAt) {
    const spell = this.#spell(ev.spellId);
    if (!spell) return;
    const point = { x: ev.x, y: ev.y, z: ev.z };
    const effect = spellProp(spell, 'death_spell_effect');
    if (ev.targetId && targetAt && effect > 0) this.effectOn(effect, targetAt, now);

    if (spell.type === SpellType.Bolt) {
      const key = `${ev.casterId}:${ev.group}:${ev.index}`;
      if (ev.index > 0) {
        const first = this.beams.get(`${ev.casterId}:${ev.group}:0`);
        this.#boltEnd(spell, point, now, { facing: first ? directionOf(first.dir.x, first.dir.y) : 0, caster: ev.casterId, travel: first?.dir });
      } else if (this.beams.has(key)) {
        this.#boltStopped(this.beams.get(key), point, now);
      } else {
        this.#boltEnd(spell, point, now, { facing: 0, caster: ev.casterId });
      }
      return;
    }

    const key = `${ev.casterId}:${ev.group}:${ev.index}`;
    const entry = this.flights.get(key);
    if (entry) {
      this.flights.delete(key);
      if (entry.fx > 0) this.fxCount = Math.max(0, this.fxCount - 1);
    } else if (ev.casterId === this.#player()?.id && this.pending.some((p) => p.spellId === spell.id)) {
      this.early.set(key, now);
    }

    if (ev.targetId) this.#playImpact(spell, 'effect_sound', point, entry?.fx ? undefined : ev.casterId, now);

    const ended = this.ended.get(key);
    if (ended && now - ended.at < AGREE_MS) {
      this.ended.delete(key);
      const serverOnBody = !!ev.targetId;
      const agree = ended.body === serverOnBody && (!serverOnBody || ended.target === undefined || ended.target === ev.targetId);
      if (!agree) this.#burst(spell, point.x, point.y, point.z, now, { facing: ended.facing, travel: ended.travel, sound: false });
      return;
    }

    const q = entry?.q;
    const travel = q ? { x: q.vx, y: q.vy, z: q.vz } : fallingThorns.includes(spell.id) ? DOWN : undefined;
    this.#die(spell, point.x, point.y, point.z, now, {
      facing: q ? directionOf(q.vx, q.vy) : 0,
      pull: q && !ev.targetId ? travel : undefined,
      depth: entry?.fx ?? 0,
      drop: q ? q.rv : Math.max(1, spellProp(spell, 'tall') / 2),
      body: ev.targetId || entry?.through,
      skinCaster: entry?.fx ? (entry.skinCaster ?? 0) : ev.casterId,
      part: entry?.fx && isGiven(entry.skinCaster) ? CHAIN_BURST_PART : undefined,
      travel,
      root: entry?.root,
      own: !entry?.fx,
    });
  }

  // ------------------------------------------------------------ bursts

  #burst(spell, x, y, z, now, o = {}) {
    const field = o.field ?? 'death_imagenum';
    const image = o.image ?? spellProp(spell, 'death_imagenum');
    if (image > 0) {
      const timer = o.timer ?? spellProp(spell, 'death_image_timer_max');
      const def = this.bank?.imageIndex?.byNumber?.(image);
      const frames = Math.max(1, def?.deathseq?.length || def?.imageseq?.length || 1);
      const scale = field === 'death_imagenum' ? artScale(spell.id, field) : 1;
      const height = (def?.hbits || 32) * scale;
      const width = def?.wbits ? def.wbits * scale : height;
      let px = x;
      let py = y;
      let pz = z + height / 2;
      let bias = 0;
      const pull = o.pull;
      const length = pull ? Math.hypot(pull.x, pull.y, pull.z) : 0;
      if (length > 0) {
        const ux = pull.x / length;
        const uy = pull.y / length;
        const uz = pull.z / length;
        for (let d = Math.min(BURST_PULL.reach, width / 2); d > 0; d -= BURST_PULL.step) {
          if (this.#open(x - ux * d, y - uy * d, pz - uz * d)) {
            px = x - ux * d;
            py = y - uy * d;
            pz -= uz * d;
            bias = Math.min(BURST_PULL.bias, Math.hypot(ux * d, uy * d));
            break;
          }
        }
      }
      const floor = this.#floorAt(px, py, pz);
      if (floor !== undefined && pz < floor) pz = floor;
      const burst = {
        imagenum: image, x: px, y: py, z: pz, facing: (o.facing ?? 0) & (TURN - 1), born: now,
        frameMs: Math.max(30, timer || 80), frames, bias, fx: fxOf(spell.id, field, o.root),
        table: this.#table(spell, o.translucent ?? 'death_translucent', o.transColour ?? 'death_trans_color'),
        caster: o.caster, half: height / 2,
      };
      if (scale !== 1) burst.height = height;
      if (isGiven(o.caster)) {
        if (o.part) burst.part = o.part;
        else if (o.travel) burst.travel = o.travel;
      }
      this.bursts.push(burst);
    }
    if (o.sound === false) return;
    const world = o.caster === 0 ? this.worldSounds[spell.id] : undefined;
    if (world) this.#playFor(spell, world.death, { x, y, range: this.range(spell) });
    else this.#playImpact(spell, 'death_sound', { x, y }, o.part ? undefined : o.caster, now);
  }

  #open(x, y, z) {
    return !this.arena?.grid || cellBlock(this.arena, x, y, z) === undefined;
  }

  // A translucency table of the spell's own colour field, else `trans_color`;
  // only when the flag is set.
  #table(spell, flagField, colourField) {
    if (!spellProp(spell, flagField)) return undefined;
    const own = (spell.rec ?? spell)[colourField];
    const table = typeof own === 'number' && own >= 0 ? own : spellProp(spell, 'trans_color');
    return table >= 0 ? table : undefined;
  }

  objectBurst(spellId, point, now) {
    const spell = this.#spell(spellId);
    if (spell) this.#burst(spell, point.x, point.y, point.z, now);
  }

  // ------------------------------------------------------------ death effects

  #deathEffect(parent, field, chance, x, y, z, now, o) {
    const child = this.#spell(spellProp(parent, field));
    if (!child || child.type !== SpellType.Projectile) return;
    if (!(o.depth < CHAIN_DEPTH)) return;
    if (!this.#chance(chance)) return;
    this.preloadSpell(child);
    for (const q of this.#spray(child, x, y, z, o.facing)) {
      if (this.fxCount >= SECONDARY_CAP) break;
      this.#record(`fx${++this.seq}`, q, child, now, { missed: true, fx: o.depth + 1, through: o.body, skinCaster: o.skinCaster, root: o.root });
      this.fxCount += 1;
    }
  }

  // The flights of a death effect's spray from a point.
  #spray(spell, px, py, pz, facing) {
    const count = Math.max(0, spellProp(spell, 'num_projectiles'));
    if (count === 0) return [];
    const spacing = spellProp(spell, 'projectile_spacing');
    const reach = spellProp(spell, 'cast_distance');
    const theta = (mod(facing, TURN) / TURN) * 2 * Math.PI;
    const fx = -Math.sin(theta);
    const fy = Math.cos(theta);
    let ahead;
    let left = 0;
    if (spellProp(spell, 'side_by_side') === 1) {
      ahead = reach;
      left = (spacing * count) / 2;
    } else {
      ahead = (count - 1) * spacing + reach;
    }
    const rv = Math.max(1, spellProp(spell, 'tall') / 2);
    let sx = px + fx * ahead - fy * left;
    let sy = py + fy * ahead + fx * left;
    let sz = pz + spellProp(spell, 'elevation') + rv;
    if (this.arena?.grid) ({ sx, sy, sz } = this.#fitStart(px, py, sx, sy, sz, rv));

    const h = spellProp(spell, 'horizontal_spread');
    const v = spellProp(spell, 'vertical_spread');
    const velocity = spellProp(spell, 'velocity');
    const zVelocity = spellProp(spell, 'z_velocity');
    const flights = [];
    for (let i = 0; i < count; i++) {
      const direction = h > 0 ? facing + HALF_TURN + Math.floor(this.random() * h) - Math.floor(h / 2) : facing;
      const angle = spellProp(spell, 'cast_angle') + (v > 0 ? Math.floor(this.random() * v) - Math.floor(v / 2) : 0);
      const a = (angle / TURN) * 2 * Math.PI;
      const across = velocity * Math.cos(a);
      const t = (mod(direction, TURN) / TURN) * 2 * Math.PI;
      flights.push(makeFlight(
        0, i, spell.id, 0, 0, sx, sy, sz,
        -Math.sin(t) * across, Math.cos(t) * across, zVelocity - velocity * Math.sin(a),
        spellProp(spell, 'gravity') !== 0, spellProp(spell, 'max_step'), Math.max(1, spellProp(spell, 'width') / 2), rv,
        spellProp(spell, 'duration_timer'), !!spell.ethereal, sx, sy, sz,
      ));
    }
    return flights;
  }

  // A spray's start moved back out of walls towards its point, and lowered
  // under a ceiling too low for it.
  #fitStart(px, py, sx, sy, sz, rv) {
    const dx = sx - px;
    const dy = sy - py;
    const away = Math.hypot(dx, dy);
    const blocked = (d) => {
      const block = cellBlock(this.arena, px + (dx * d) / away, py + (dy * d) / away, sz);
      return block === 'wall' || block === 'outside';
    };
    if (away > 0) {
      let d = away;
      while (d > 0 && blocked(d)) d = Math.max(0, d - 4);
      sx = px + (dx * d) / away;
      sy = py + (dy * d) / away;
    }
    const s = this.arena.grid.surfaceAtHeight(sx, sy, sz, 0);
    if (sz + rv >= s.ceilH) sz = Math.max(s.floorH, s.ceilH - rv - 1);
    return { sx, sy, sz };
  }

  // ------------------------------------------------------------ bolts

  #startBeam(spell, key, caster, eye, direction, pitch, maxDist, speed, drop, now) {
    const beam = {
      spell: spell.id, key, caster, eye, dir: aimVector(direction, pitch), direction, pitch, drop,
      speed: Math.max(1, speed > 0 ? speed : boltSpeed(spell)),
      maxDist: maxDist > 0 ? maxDist : Math.max(1, spellProp(spell, 'range')),
      born: now, segs: [], next: 1,
    };
    this.beams.set(key, beam);
    return beam;
  }

  bolt(ev, casterAt, eye, now) {
    const spell = this.#spell(ev.spellId);
    if (!spell || spell.type !== SpellType.Bolt) return;
    this.preloadSpell(spell);
    const key = `${ev.casterId}:${ev.group}:0`;
    if (ev.casterId === this.#player()?.id) {
      const i = this.pending.findIndex((p) => p.spellId === spell.id && this.beams.has(p.keys[0]));
      if (i >= 0) {
        const [prediction] = this.pending.splice(i, 1);
        const beam = this.beams.get(prediction.keys[0]);
        this.beams.delete(prediction.keys[0]);
        beam.key = key;
        this.beams.set(key, beam);
        if (ev.speed > 0) beam.speed = ev.speed;
        if (ev.distance > 0) beam.maxDist = ev.distance;
        if (ev.targetId) {
          beam.direction = ev.direction;
          beam.pitch = ev.pitch;
          beam.dir = aimVector(ev.direction, ev.pitch);
        }
        this.#home(beam, ev, spell);
        return;
      }
    }
    if (!casterAt) return;
    const from = { x: casterAt.x, y: casterAt.y, z: casterAt.z + eye };
    const beam = this.#startBeam(spell, key, ev.casterId, from, ev.direction, ev.pitch, ev.distance, ev.speed, spellProp(spell, 'elevation') - eye, now);
    this.#home(beam, ev, spell);
  }

  #home(beam, ev, spell) {
    if (!(ev.homeId && ev.homeConeDeg > 0 && ev.homeTurnDegS > 0)) return;
    const flight = boltFlight(spell, { from: beam.eye, direction: beam.direction, pitch: beam.pitch, speed: beam.speed });
    beam.home = {
      id: ev.homeId, coneDeg: ev.homeConeDeg, turnDegS: ev.homeTurnDegS, flight,
      path: [{ d: 0, x: flight.x, y: flight.y, z: flight.z }], flownMs: 0, done: false,
    };
    beam.maxDist = Math.max(beam.maxDist, spellProp(spell, 'range'));
  }

  // Flies a homing bolt's flight in fixed steps up to an age.
  #flyHome(beam, untilMs) {
    const h = beam.home;
    const stepMs = HOMING_STEP_S * 1000;
    while (!h.done && h.flownMs + stepMs <= untilMs) {
      const target = this.drawn.find((b) => b.id === h.id && !b.dead);
      if (target) {
        const v = this.groundVel(target.id);
        const aim = leadPoint({ ...target, vx: v.vx, vy: v.vy }, h.flight, beam.speed);
        steerFlight(this.arena, h.flight, aim, HOMING_STEP_S, h);
      }
      const stop = stepFlight(this.arena, h.flight, HOMING_STEP_S, []);
      h.flownMs += stepMs;
      h.path.push({ d: h.flight.travelled, x: h.flight.x, y: h.flight.y, z: h.flight.z });
      if (stop) h.done = true;
    }
  }

  // The point at distance d along a bolt, lifted by its drop towards its start.
  pointAt(beam, d) {
    let x;
    let y;
    let z;
    const h = beam.home;
    if (h) {
      const path = h.path;
      const last = path[path.length - 1];
      if (d >= last.d) {
        const f = h.flight;
        const m = speedOf(f) || 1;
        const extra = d - last.d;
        x = last.x + (f.vx / m) * extra;
        y = last.y + (f.vy / m) * extra;
        z = last.z + (f.vz / m) * extra;
      } else {
        let i = 0;
        while (i < path.length - 2 && path[i + 1].d <= d) i++;
        const a = path[i];
        const b = path[i + 1];
        const t = b.d > a.d ? clamp((d - a.d) / (b.d - a.d), 0, 1) : 0;
        x = a.x + (b.x - a.x) * t;
        y = a.y + (b.y - a.y) * t;
        z = a.z + (b.z - a.z) * t;
      }
    } else {
      x = beam.eye.x + beam.dir.x * d;
      y = beam.eye.y + beam.dir.y * d;
      z = beam.eye.z + beam.dir.z * d;
    }
    const end = beam.endDist ?? beam.maxDist;
    z += beam.drop * Math.max(0, 1 - d / Math.max(1, end));
    return { x, y, z };
  }

  #advance(beam, now) {
    const spell = this.#spell(beam.spell);
    if (!spell) return;
    const age = now - beam.born;
    if (beam.home) {
      this.#flyHome(beam, age);
      if (beam.home.done) beam.maxDist = beam.home.path[beam.home.path.length - 1].d;
    }
    const end = beam.endDist ?? beam.maxDist;
    const head = Math.min(end, (beam.speed * Math.max(0, age)) / 1000);
    const spacing = Math.max(4, spellProp(spell, 'object_spacing') || 16, end / BOLT_SEGMENTS);
    const first = Math.max(0, spellProp(spell, 'cast_distance')) + spacing;
    const life = Math.max(150, spellProp(spell, 'duration_timer') || 300);
    while (beam.segs.length < BOLT_SEGMENTS && !beam.placedEnd) {
      let d = first + (beam.next - 1) * spacing;
      const last = d >= end;
      if (last) d = end;
      if (head < d) break;
      const at = this.pointAt(beam, d);
      const born = beam.born + (d / beam.speed) * 1000;
      for (const s of beam.segs) s.lead = false;
      beam.segs.push({ x: at.x, y: at.y, z: at.z, d, born, dieAt: born + life, dead: false, lead: true });
      beam.next += 1;
      if (last) beam.placedEnd = true;
      if (!beam.created) {
        beam.created = true;
        this.#deathEffect(spell, 'creation_effect', 100, at.x, at.y, at.z, now, {
          facing: directionOf(beam.dir.x, beam.dir.y), depth: 0, body: undefined, skinCaster: undefined, root: spell.id,
        });
      }
    }
    const late = age > (beam.maxDist / beam.speed) * 1000 + BOLT_LATE_MS;
    if (beam.landedAt === undefined && head >= end && (beam.placedEnd || late)) {
      beam.landedAt = now;
      this.#boltEnd(spell, this.pointAt(beam, end), now, { facing: directionOf(beam.dir.x, beam.dir.y), caster: beam.caster, travel: beam.dir });
    }
  }

  // The server's impact on a bolt: the bolt is cut back to it.
  #boltStopped(beam, point, now) {
    let d;
    const h = beam.home;
    if (h) {
      this.#flyHome(beam, h.flight.lifeMs + 2 * HOMING_STEP_S * 1000);
      if (h.done) beam.maxDist = h.path[h.path.length - 1].d;
      d = pathDistance(h.path, point);
    } else {
      d = Math.hypot(point.x - beam.eye.x, point.y - beam.eye.y, point.z - beam.eye.z);
    }
    beam.endDist = Math.min(d, beam.maxDist);
    beam.segs = beam.segs.filter((s) => s.d <= beam.endDist + 1e-6);
    const last = beam.segs[beam.segs.length - 1];
    for (const s of beam.segs) s.lead = s === last;
    beam.placedEnd = !!last && Math.abs(last.d - beam.endDist) < 1e-6;
    beam.next = beam.segs.length + 1;
    this.#advance(beam, now);
  }

  #boltEnd(spell, point, now, o) {
    this.#burst(spell, point.x, point.y, point.z, now, {
      image: spellProp(spell, 'effect_imagenum'), timer: spellProp(spell, 'effect_image_timer_max'),
      translucent: 'effect_translucent', transColour: 'effect_trans_color', field: 'effect_imagenum',
      facing: o.facing, caster: o.caster, travel: o.travel, sound: false,
    });
    this.#playImpact(spell, 'effect_sound', point, o.caster, now, spellProp(spell, 'effect_sound_range') || this.range(spell));
    this.#deathEffect(spell, 'bolt_death_effect', spellProp(spell, 'bolt_death_effect_chance'), point.x, point.y, point.z, now, {
      facing: o.facing ?? 0, depth: 0, body: undefined, skinCaster: this.chainSkin(o.caster, spell, 'bolt_death_effect'), root: spell.id,
    });
  }

  #segmentDies(beam, spell, seg, now) {
    const facing = directionOf(beam.dir.x, beam.dir.y);
    const chance = spellProp(spell, 'death_imagenum_chance');
    if (chance === 0 || this.#chance(chance)) {
      this.#burst(spell, seg.x, seg.y, seg.z, now, { facing, caster: beam.caster, travel: beam.dir, sound: false });
    }
    this.#deathEffect(spell, 'death_effect', spellProp(spell, 'death_effect_chance'), seg.x, seg.y, seg.z, now, {
      facing, depth: 0, body: undefined, skinCaster: this.chainSkin(beam.caster, spell, 'death_effect'), root: spell.id,
    });
  }

  // ------------------------------------------------------------ targeted spells and overlays

  targeted(spellId, targetId, resisted, position) {
    const spell = this.#spell(spellId);
    if (!spell) return;
    const id = soundOf(spell, resisted ? 'miss_sound' : 'effect_sound');
    if (targetId === this.#player()?.id) this.#playFor(spell, id, undefined);
    else if (position) this.#playFor(spell, id, { x: position.x, y: position.y, range: spellProp(spell, 'effect_sound_range') || this.range(spell) });
  }

  targetedCast(ev, now, positionOf) {
    const spell = this.#spell(ev.spellId);
    if (!spell) return;
    if (!ev.resisted) {
      this.effectOn(spell.id, () => positionOf(ev.targetId), now);
      const casterEffect = spellProp(spell, 'caster_spell_effect');
      if (casterEffect > 0) this.effectOn(casterEffect, () => positionOf(ev.casterId), now);
    }
    this.targeted(spell.id, ev.targetId, ev.resisted, positionOf(ev.targetId));
  }

  // Puts a spell's overlay on a body: `at` () gives its position or nothing;
  // `keep` (age), when given, must stay true for the overlay to stay.
  effectOn(spellId, at, now, keep) {
    const spell = this.#spell(spellId);
    if (!spell) return;
    let effect = spell;
    if (spell.type === SpellType.Target) {
      effect = this.#spell(spellProp(spell, 'target_spell_effect'));
      if (!effect || effect.type !== SpellType.Effect) return;
    }
    const image = spellProp(effect, 'overlay_imagenum');
    const kind = spellProp(effect, 'overlay_dur_type');
    const given = spellProp(effect, 'overlay_duration');
    const told = given >= 1 && given <= 32767;
    const timer = spellProp(effect, 'overlay_image_timer') & 255;
    if (image > 0 && (kind === 1 || kind === 2)) {
      this.auras.push({
        imagenum: image, at, born: now, duration: told ? given : Math.max(1000, spellProp(effect, 'duration')),
        frameMs: Math.max(20, timer), lift: spellProp(effect, 'overlay_height'), glow: clamp(spellProp(effect, 'overlay_glow'), 0, 31),
        fx: { spell: effect.id, field: 'overlay_imagenum' },
        table: spellProp(effect, 'overlay_opaque') ? undefined : spellProp(effect, 'overlay_trans_color'),
        keep,
      });
      return;
    }
    const lift = spellProp(effect, 'overlay_height') || 16;
    let alt;
    if (kind === 0 && image > 0) {
      alt = { spell: effect.id, field: 'overlay_imagenum' };
      this.auras.push({
        imagenum: image, at, born: now, duration: told ? given : OVERLAY_DEFAULT_MS, frameMs: Math.max(20, timer || 80),
        lift, fx: alt, fxOnly: true, keep,
      });
    }
    const own = spellProp(effect, 'imagenum');
    const field = own > 0 ? 'imagenum' : 'overlay_imagenum';
    const drawn = own > 0 ? own : image;
    if (!(drawn > 0)) return;
    const def = this.bank?.imageIndex?.byNumber?.(drawn);
    const frames = Math.max(1, def?.imageseq?.length || 1);
    const frameMs = Math.max(40, spellProp(effect, 'image_timer') || timer || 80);
    this.auras.push({
      imagenum: drawn, at, born: now, duration: Math.max(OVERLAY_SPAN_MS.min, Math.min(OVERLAY_SPAN_MS.max, frames * frameMs)),
      frameMs, lift, fx: { spell: effect.id, field }, alt, keep,
    });
  }

  // ------------------------------------------------------------ sounds

  range(spell) {
    const s = this.#spell(spell);
    return Math.max(spellProp(s, 'sound_range'), spellProp(s, 'death_sound_range'), spellProp(s, 'effect_sound_range'));
  }

  #playFor(spell, id, at, factor = 1) {
    if (this.silent || !(id >= 0) || !this.audio) return;
    this.audio.play(id, at, druidSoundVolume(spell.id) * factor, undefined, soundRate(spell.id, id));
  }

  #playImpact(spell, field, at, caster, now, range) {
    if (this.silent) return;
    const id = soundOf(spell, field);
    if (!(id >= 0)) return;
    if (!this.impactGate.allow(caster, spell.id, field, now)) return;
    this.#playFor(spell, id, { x: at.x, y: at.y, range: range ?? this.range(spell) }, impactVolume(spell.id));
  }

  // A sound of a spell message that is drawn elsewhere, at its point.
  relaySound(spellId, field, x, y, caster, now) {
    const spell = this.#spell(spellId);
    if (spell) this.#playImpact(spell, field, { x, y }, caster, now);
  }

  // The player's own cast: a dispel plays its cast and effect sounds, any
  // other spell its cast sound.
  castSounds(spellOrId) {
    const spell = this.#spell(spellOrId);
    if (!spell) return;
    if (spell.type === SpellType.Dispell) {
      for (const { id } of spellSounds((field) => soundOf(spell, field), true)) this.#playFor(spell, id, undefined);
      return;
    }
    this.#playFor(spell, soundOf(spell, 'cast_sound'), undefined);
  }

  // ------------------------------------------------------------ art

  // The skin a caster's spell field is drawn with: {art, part, frames?}, or
  // nothing.
  skinFor(caster, spellId, field, frames, part) {
    if (!isGiven(caster)) return undefined;
    const withFrames = (skin) => (frames > 0 ? { ...skin, frames } : skin);
    if (!part) {
      let own = this.spellSkins.get(spellId);
      if (own) {
        if (resonantFamily.has(spellId)) own = resonantBoltArt(this.stacksOf?.(caster) ?? 0);
        if (field === 'imagenum') return { art: own, part: 'flight' };
        if (field === 'death_imagenum') return withFrames({ art: own, part: 'impact' });
      }
    }
    const listed = this.skinParts.get(`${spellId}:${field}`);
    const monster = this.npcSkinOf?.(caster, spellId);
    if (monster) return withFrames({ art: monster, part: part ?? listed ?? fieldParts[field] ?? 'flight' });
    const skin = caster === 0 ? this.worldSkins[spellId] : this.skinOf?.(caster);
    const drawnPart = part ?? listed;
    return skin && drawnPart ? withFrames({ art: skin, part: drawnPart }) : undefined;
  }

  // The caster whose skin a chained spell keeps: only where the art lists
  // know the parent's part for the role and the chained spell is a small
  // falling projectile with art of its own.
  chainSkin(caster, spell, field) {
    if (!isGiven(caster) || !spell) return undefined;
    const role = field === 'bolt_death_effect' ? 'effect_imagenum' : 'death_imagenum';
    if (!this.skinParts.has(`${spell.id}:${role}`)) return undefined;
    const child = smallChildProjectile(this.book, spell, field, (image) => {
      const def = this.bank?.imageIndex?.byNumber?.(image);
      return def ? { width: def.wbits, height: def.hbits } : undefined;
    });
    return child ? caster : undefined;
  }

  // The first sight of a spell loads its images and those of its chains.
  preloadSpell(spellOrId) {
    const spell = this.#spell(spellOrId);
    if (!spell || this.#preloaded.has(spell.id)) return;
    const images = new Set();
    const walk = (s, depth) => {
      if (!s || depth > CHAIN_DEPTH || this.#preloaded.has(s.id)) return;
      this.#preloaded.add(s.id);
      const roles = {};
      for (const field of IMAGE_FIELDS) {
        const image = spellProp(s, field);
        if (image > 0) {
          images.add(image);
          roles[field] = image;
        }
      }
      this.bank?.warmFx?.(s.id, Object.keys(roles).length ? roles : undefined);
      for (const field of CHAIN_FIELDS) walk(this.#spell(spellProp(s, field)), depth + 1);
    };
    walk(spell, 0);
    if (images.size === 0) return;
    try {
      Promise.resolve(this.bank?.preloadAll?.(images)).catch(() => {});
    } catch {
      // art that cannot load is drawn as nothing
    }
  }

  #ownArt(skin) {
    return !!skin && this.bank?.skinArtSet?.ready?.(skin.art, skin.part) === true;
  }

  // ------------------------------------------------------------ the draw list

  billboards(now) {
    const out = [];
    const player = this.#player();
    const pack = this.bank?.spellFxPack;
    const byNumber = (image) => this.bank?.imageIndex?.byNumber?.(image);

    for (const entry of this.flights.values()) {
      const spell = this.#spell(entry.spell);
      const image = spellProp(spell, 'imagenum');
      if (!(image > 0)) continue;
      const q = entry.q;
      const height = (byNumber(image)?.hbits || 16) * artScale(spell.id, 'imagenum');
      const facing = directionOf(q.vx, q.vy);
      let step = q.index + Math.floor((now - entry.born) / Math.max(30, spellProp(spell, 'image_timer_max') || 80));
      const chained = entry.fx > 0;
      const skin = this.skinFor(chained ? entry.skinCaster : q.owner, spell.id, 'imagenum', undefined,
        chained && isGiven(entry.skinCaster) ? CHAIN_FLIGHT_PART : undefined);
      if (skin && player && bardBoltArts.includes(skin.art)) step = eightWayStep(facing, q, player, step);
      const own = this.#ownArt(skin);
      const b = {
        x: q.x, y: q.y, z: q.gravity ? q.z - q.rv : q.z - height / 2, imagenum: image, facing, step, height,
        fallbackColor: FALLBACK_COLOUR, noTarget: true, glow: Math.min(31, Math.round(spellProp(spell, 'light_glow') / 4)),
        fx: fxOf(spell.id, 'imagenum', entry.root), travel: { x: q.vx, y: q.vy, z: q.vz },
      };
      if (skin) b.skin = skin;
      if (own && bardRanks.get(spell.id) === 2) b.rankMod = bardRankLooks[2];
      if (!own) this.#translucent(b, spell, 'translucent');
      out.push(b);
    }

    for (const burst of this.bursts) {
      const skin = this.skinFor(burst.caster, burst.fx.spell, burst.fx.field, burst.frames, burst.part);
      const b = {
        x: burst.x, y: burst.y, z: burst.z - burst.half, imagenum: burst.imagenum, facing: burst.facing,
        step: Math.floor((now - burst.born) / burst.frameMs), dying: true, fallbackColor: FALLBACK_COLOUR, noTarget: true,
        glow: BURST_GLOW, depthBias: burst.bias, fx: burst.fx,
      };
      if (burst.height !== undefined) b.height = burst.height;
      if (skin) b.skin = skin;
      if (burst.travel) b.travel = burst.travel;
      if (this.blending && burst.table !== undefined && !this.#ownArt(skin)) b.translucencyTable = burst.table;
      out.push(b);
    }

    for (const beam of this.beams.values()) {
      const spell = this.#spell(beam.spell);
      if (!spell) continue;
      const facing = directionOf(beam.dir.x, beam.dir.y);
      const timer = Math.max(30, spellProp(spell, 'image_timer_max') || 60);
      const glow = Math.min(31, Math.max(8, Math.round(spellProp(spell, 'light_glow') / 2)));
      const skin = this.skinFor(beam.caster, spell.id, 'imagenum');
      const own = this.#ownArt(skin);
      beam.segs.forEach((seg, i) => {
        if (seg.dead) return;
        const field = seg.lead && beam.landedAt === undefined ? 'leading_edge_imagenum' : 'imagenum';
        const image = spellProp(spell, field);
        if (!(image > 0)) return;
        const height = (byNumber(image)?.hbits || 16) * artScale(spell.id, field);
        const b = {
          x: seg.x, y: seg.y, z: seg.z - height / 2, imagenum: image, facing,
          step: Math.floor(Math.max(0, now - seg.born) / timer) + i, height, fallbackColor: FALLBACK_COLOUR, noTarget: true,
          glow, fx: fxOf(spell.id, field), travel: beam.dir,
        };
        if (skin) b.skin = skin;
        if (!own) this.#translucent(b, spell, 'translucent');
        out.push(b);
      });
    }

    for (const aura of this.auras) {
      if (aura.fxOnly && !pack?.role?.(aura.fx.spell, aura.fx.field)) continue;
      if (aura.alt && pack?.role?.(aura.alt.spell, aura.alt.field)) continue;
      const at = aura.at?.();
      if (!at) continue;
      const b = {
        x: at.x, y: at.y, z: (at.z ?? 0) + (aura.lift ?? 0), imagenum: aura.imagenum, facing: 0,
        step: Math.floor((now - aura.born) / aura.frameMs), fallbackColor: FALLBACK_COLOUR, noTarget: true,
        glow: aura.glow ?? OVERLAY_GLOW, fx: aura.fx,
      };
      if (aura.fxOnly) b.fxOnly = true;
      if (this.blending && aura.table !== undefined) b.translucencyTable = aura.table;
      out.push(b);
    }
    return out;
  }

  #translucent(b, spell, flag) {
    if (this.blending && spellProp(spell, flag)) b.translucencyTable = spellProp(spell, 'trans_color');
  }
}

function fxOf(spell, field, root) {
  return isGiven(root) && root !== spell ? { spell, field, root } : { spell, field };
}

// Whether a flight passes close by the player, measured from the eye.
function passes(q, player) {
  const flight = { x: q.x, y: q.y, z: q.z, height: PASS_FLIGHT_HEIGHT };
  return flightNear(flight, { x: player.x, y: player.y, z: player.z + (player.eye ?? 0), height: player.height ?? 0 });
}

// One of eight facings seen from the viewer, four frames each.
function eightWayStep(facing, q, viewer, step) {
  const toViewer = directionOf(viewer.x - q.x, viewer.y - q.y);
  const sector = Math.floor(mod(facing - toViewer + SECTOR / 2, TURN) / SECTOR);
  return sector * EIGHT_WAY.frames + mod(step, EIGHT_WAY.frames);
}

// How far along a homing path the point nearest to `p` lies.
function pathDistance(path, p) {
  let best = Infinity;
  let bestD = 0;
  for (let i = 0; i + 1 < path.length; i++) {
    const a = path[i];
    const b = path[i + 1];
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const dz = b.z - a.z;
    const len2 = dx * dx + dy * dy + dz * dz;
    const t = len2 > 0 ? clamp(((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2, 0, 1) : 0;
    const dist = Math.hypot(a.x + dx * t - p.x, a.y + dy * t - p.y, a.z + dz * t - p.z);
    if (dist < best) {
      best = dist;
      bestD = a.d + (b.d - a.d) * t;
    }
  }
  if (path.length === 1) bestD = 0;
  return bestD;
}
