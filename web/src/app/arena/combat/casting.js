// The player acting in the arena: casting the readied spell (the refusals
// decided here before anything is sent, the forced move report, the request
// of each kind of spell and its local prediction), the server's refusals and
// cooldowns, repeat casting while the cast button is held, firing the
// ultimate, using (ladders, rising as a ghost, levers, doors), telling how a
// shrine or pool stands and biasing a shrine, the carried light, the spell
// bar's feed, the cast-block line and the readied spells.
//
// `castingMethods` are installed on the `ArenaController`; `initCasting`
// sets up their state. They read the controller's own body and view
// (`body`, `yaw`, `pitch`, `crouching`, `autoRun`, `shown`), the movement's
// `motion` (gait, own speed, flight, the last report), make forced move
// reports with the movement's `report`,
// and reach, when they are there, the spell effects (`fx`), the spell
// objects (`objects`), the HUD (`hud`, `toast`, `logLine`), the hint
// scheduler (`tips`) and the renderer's projection.
//
// Requests go out without waiting: a refusal comes back later as a server
// event and may find another cast already sent, hence `castSent`.

import { Autocast, autocastEnabled, onAutocast } from '../../input/autocast.js';
import { CAST_STOPPING, StatusKind } from '../hud/vitals/effectsTable.js';
import { castWarningsOn, onCastWarningsChange } from '../../display/displayPrefs.js';
import { SoundId } from '../../audio/soundRulesTable.js';
import { SpellType, Friendliness, EffectKind } from '../../../../engine/src/game/spells/spellBookTable.js';
import { spellProp } from '../../../../engine/src/game/spells/spellBook.js';
import { ARCH_MAGUS } from '../../../../engine/src/game/classes/classesTable.js';
import { DruidSpell } from '../../../../engine/src/game/classes/druidTable.js';
import {
  UltimateEffect, UltimateRefusal, UltimateState, ultimateRefusalTexts, ultimateTuning,
} from '../../../../engine/src/game/spells/ultimatesTable.js';
import { isGrandRebirth, rebirthCost, rebirthSettings } from '../../../../engine/src/game/spells/spellRanks.js';
import { readiedSlotCount } from '../../../../engine/src/rules/progressionRules.js';
import { castDelayFor } from '../../../../engine/src/rules/statEffects.js';
import { MAX_FATIGUE_COST } from '../../../../engine/src/rules/vitals.js';
import { NO_TARGET, healAimCone, isHealingTarget, stickyTarget, wallModeFor } from '../../../../engine/src/rules/aim.js';
import {
  AIM_ASSIST_SHAPE, aimRay, coneBody, hitShape, locksOnBodies, rayBody, screenBody,
} from '../../../../engine/src/rules/flight.js';
import { placeWall } from '../../../../engine/src/spells/spellWalls.js';
import { spellCostsFor, targetLine } from '../../../../engine/src/spells/phrases.js';
import {
  companionCommand, companionForms, companionName, nextCompanionForm, spellTipLines, spellTypeName,
} from '../../../../engine/src/spells/spellText.js';
import { cellLocation } from '../../../../engine/src/world/worldInfo.js';
import { CROUCH_EYE_HEIGHT, EYE_HEIGHT, gaitSpeed, runsTooFast, yawToDirection } from '../../../../engine/src/world/walker.js';
import { RuleFlag } from '../../../../engine/src/game/matches/matchModes.js';
import { frozenAtStart } from '../input/input.js';
import { poolStateSentence } from '../hud/poolMeter.js';
import {
  AIM_LINE_LENGTH, BIAS_LOOK, CASTING_TIMES, CELL, FALLBACK_DISPELL_RANGE, FRIENDLY_CONE_DEG, FULL_BIAS, FULL_TURN,
  GHOST_CALL_DEFAULTS, LIGHT_LEVEL, MAX_PITCH_DEG, NoCastPlace, PLACE_REACH, POOL_CODES, RUNEWRIGHT, Refusal, RuleBit,
  SITE_MARKER_RISE, THREADSWAP, TOOLTIP_CACHE, ULT_KEY, VIEW_HALF_TAN, WARNING_CODES, biasTexts,
  castBlockTexts, castTexts, companionTexts, refusalTexts, torchTexts, useTexts,
} from './castingTable.js';

const clock = () => globalThis.performance.now();
const RAD_TO_DEG = 180 / Math.PI;
const CROUCHED_STATUS = 16;

// ---- Small rules ----

// Spell id → the page time its cooldown ends, as the server tells it.
export class CooldownClock {
  #ends = new Map();

  // A wait of 0 or less clears the spell's cooldown.
  set(spellId, waitMs, now) {
    if (waitMs > 0) this.#ends.set(spellId, now + waitMs);
    else this.#ends.delete(spellId);
  }

  // Milliseconds left, 0 when none.
  left(spellId, now) {
    const end = this.#ends.get(spellId);
    if (end === undefined) return 0;
    if (end <= now) {
      this.#ends.delete(spellId);
      return 0;
    }
    return end - now;
  }

  clear() {
    this.#ends.clear();
  }
}

// The refusal text of a code as the table gives it.
export function refusalText(code) {
  return refusalTexts[code] ?? castTexts.other(code);
}

// The refusal a status that stops casting gives.
function stoppedText(kind) {
  if (kind === StatusKind.Stun) return castTexts.stunned;
  if (kind === StatusKind.Fear) return castTexts.feared;
  return refusalText(Refusal.Hushed);
}

// The shown text of a server refusal: the ghost call and the cooldown carry
// numbers of their own.
export function serverRefusalText(reason, { spellName, waitMs, rules } = {}) {
  if (reason === Refusal.GhostCall) {
    return castTexts.ghostCall(rules?.callDeadS || GHOST_CALL_DEFAULTS.deadS, rules?.callAgainS || GHOST_CALL_DEFAULTS.againS);
  }
  if (reason === Refusal.Cooldown) return cooldownText(spellName, waitMs);
  return refusalText(reason);
}

export function cooldownText(name, waitMs) {
  return castTexts.cooldown(name ?? '', Math.max(1, Math.ceil((waitMs ?? 0) / 1000)));
}

// The text of a server `ultimateFailed`: the team's wait is in tenths of a
// second.
export function ultimateRefusalText(code, waitDs) {
  let text = ultimateRefusalTexts[code] ?? castTexts.ultOther;
  if (code === UltimateRefusal.TeamWait && waitDs > 0) text += castTexts.ultWait(Math.ceil(waitDs / 10));
  return text;
}

// Which no-cast place a cell code is: the refusal code, or 0.
export function noCastPlaceCode(code) {
  const c = code & 0xffff;
  if (c === NoCastPlace.elysium) return Refusal.Elysium;
  if (c >= NoCastPlace.shrineFrom && c <= NoCastPlace.shrineTo) return Refusal.Shrine;
  if (c >= NoCastPlace.otherFrom && c <= NoCastPlace.otherTo) return Refusal.NoCastHere;
  return 0;
}

// The pool index of a cell code, or undefined.
export function poolIndexOf(code) {
  const c = code & 0xffff;
  return c >= POOL_CODES.from && c <= POOL_CODES.to ? c - POOL_CODES.from : undefined;
}

// The arena's pools grouped by index: the groups the world declares are the
// sites (with the marker over the cell nearest the group's middle); the
// others are inert. {sites: Map index → {index, cells, marker}, inert: Set
// of indexes}.
export function poolSites(arena) {
  const grid = arena?.grid;
  const groups = new Map();
  for (let y = 0; y < (grid?.height ?? 0); y++) {
    for (let x = 0; x < grid.width; x++) {
      const index = poolIndexOf(grid.fields(x, y)[8]);
      if (index === undefined) continue;
      if (!groups.has(index)) groups.set(index, []);
      groups.get(index).push([x, y]);
    }
  }
  const declared = arena?.world?.declaredPools ?? 0;
  const sites = new Map();
  const inert = new Set();
  for (const [index, cells] of groups) {
    if (!(index < declared)) {
      inert.add(index);
      continue;
    }
    const mx = cells.reduce((s, c) => s + c[0], 0) / cells.length;
    const my = cells.reduce((s, c) => s + c[1], 0) / cells.length;
    let best = cells[0];
    for (const c of cells) if (Math.hypot(c[0] - mx, c[1] - my) < Math.hypot(best[0] - mx, best[1] - my)) best = c;
    const floor = grid.fields(best[0], best[1])[3];
    sites.set(index, { index, cells, marker: { x: best[0] * CELL + CELL / 2, y: best[1] * CELL + CELL / 2, z: floor + SITE_MARKER_RISE } });
  }
  return { sites, inert };
}

// How far a point lies from a cell's square (0 inside it).
function edgeDistance(x, y, cx, cy) {
  const dx = Math.max(cx * CELL - x, 0, x - (cx + 1) * CELL);
  const dy = Math.max(cy * CELL - y, 0, y - (cy + 1) * CELL);
  return Math.hypot(dx, dy);
}

// The shrine or pool-site cell a player faces near the body: within
// `BIAS_LOOK.cells` cells, its centre within 90 degrees of the heading, its
// nearest edge the closest and closer than 97 units. {kind, id} or nothing.
export function facedSite(arena, sites, body, yaw) {
  const grid = arena?.grid;
  if (!grid) return undefined;
  const bx = Math.floor(body.x / CELL);
  const by = Math.floor(body.y / CELL);
  const fx = Math.cos(yaw);
  const fy = Math.sin(yaw);
  const cosLimit = Math.cos((BIAS_LOOK.maxDeg * Math.PI) / 180) - 1e-9;
  let best;
  let bestD = BIAS_LOOK.reach;
  for (let cy = by - BIAS_LOOK.cells; cy <= by + BIAS_LOOK.cells; cy++) {
    for (let cx = bx - BIAS_LOOK.cells; cx <= bx + BIAS_LOOK.cells; cx++) {
      const where = siteOf(grid.fields(cx, cy)[8], sites);
      if (!where) continue;
      const dx = cx * CELL + CELL / 2 - body.x;
      const dy = cy * CELL + CELL / 2 - body.y;
      const len = Math.hypot(dx, dy);
      if (len > 0 && (dx * fx + dy * fy) / len < cosLimit) continue;
      const d = edgeDistance(body.x, body.y, cx, cy);
      if (d < bestD) {
        best = where;
        bestD = d;
      }
    }
  }
  return best;
}

// A shrine cell, or a pool cell of a site: {kind, id}; nothing otherwise.
function siteOf(code, sites) {
  const where = cellLocation(code);
  if (where.kind === 'shrine') return { kind: 'shrine', id: where.id };
  const pool = poolIndexOf(code);
  if (pool !== undefined && sites.sites.has(pool)) return { kind: 'pool', id: pool };
  return undefined;
}

function clampPitch(deg) {
  return Math.max(-MAX_PITCH_DEG, Math.min(MAX_PITCH_DEG, Math.round(deg)));
}

// Direction (4096 units) and pitch in degrees from the eye to a body's centre.
function aimAt(eye, body) {
  const dx = body.x - eye.x;
  const dy = body.y - eye.y;
  const dz = body.z + body.height / 2 - eye.z;
  const turn = Math.round((Math.atan2(-dx, dy) / (2 * Math.PI)) * FULL_TURN);
  return {
    direction: ((turn % FULL_TURN) + FULL_TURN) % FULL_TURN,
    pitchDeg: Math.atan2(dz, Math.hypot(dx, dy)) * RAD_TO_DEG,
    distance: Math.hypot(dx, dy, dz),
  };
}

const isFriendly = (spell) => (spell?.friendly ?? Friendliness.NonFriendly) !== Friendliness.NonFriendly;

function pointerLocked(c) {
  const doc = globalThis.document;
  return Boolean(doc && c.view && doc.pointerLockElement === c.view);
}

// ---- The controller's casting ----

export function initCasting(c) {
  c.selected ??= 0;
  c.spellKeys ??= [];
  c.barKeys = c.spellKeys;
  c.lastCastAt = -Infinity;
  c.castSent = undefined;
  c.cooldowns = new CooldownClock();
  c.autocast = new Autocast();
  c.castWarnings = castWarningsOn();
  c.autocastEnabled = autocastEnabled();
  c.refusedAt = new Map();
  c.lastNoCast = -Infinity;
  c.torch = false;
  c.torchAt = -Infinity;
  c.torchFlicker = { at: -Infinity, value: 0 };
  c.carried = undefined;
  c.tapAt = -Infinity;
  c.castTries = 0;
  c.castSoundsPlayed = 0;
  c.autoCasts = 0;
  c.runeCastAt = undefined;
  c.tipCache = new Map();
  c.poolSites = poolSites(c.o.arena);
  const offWarnings = onCastWarningsChange((on) => {
    c.castWarnings = on;
  });
  const offAutocast = onAutocast((on) => {
    c.autocastEnabled = on;
  });
  c.cleanups?.push(() => {
    offWarnings();
    offAutocast();
    c.o.arena?.lighting?.setCarried?.(null);
  });
}

export const castingMethods = {
  // ---- What the player is and has ----

  castNow() {
    return clock();
  },

  castsAsGod() {
    return Boolean(this.o.client.vitals?.god);
  },

  castsAsArchMagus() {
    return this.o.character?.class === ARCH_MAGUS;
  },

  castLevel() {
    return this.o.client.progress?.level ?? this.o.character?.level ?? 1;
  },

  castFreeForAll() {
    return !(this.o.team > 0) || ((this.o.client.rules?.bits ?? 0) & RuleFlag.NoTeams) !== 0;
  },

  // The wild-hotbar hand while one is dealt, else the readied spells.
  syncBar() {
    const wild = this.o.client.wildHotbar;
    this.barKeys = wild ? wild.keys : this.spellKeys;
    return this.barKeys;
  },

  castSlotCount() {
    this.slotCount = readiedSlotCount(this.o.character ?? {}, this.o.client.statRules);
    return this.slotCount;
  },

  // The spell id at the selected slot, 0 for none.
  selectedSpellId() {
    const bar = this.syncBar();
    const selected = this.selected ?? 0;
    return selected < this.castSlotCount() ? (bar[selected] || 0) : 0;
  },

  castDelay() {
    const { client, character } = this.o;
    return castDelayFor(client.castDelayMs, character ?? {}, client.statRules);
  },

  // {sp, fatigue} in hundredths.
  costs(spell) {
    const { client, character, book } = this.o;
    const vitals = client.vitals ?? {};
    const wild = client.wildHotbar;
    if (isGrandRebirth(spell.id) && !wild) {
      const share = rebirthCost(rebirthSettings(), vitals.maxMana ?? 0, vitals.maxFatigue || MAX_FATIGUE_COST);
      return { sp: share.mana, fatigue: share.fatigue };
    }
    const costs = spellCostsFor(book, spell, {
      spellLevel: wild?.levels?.get(spell.id),
      lists: character?.lists ?? [],
      class: character?.class,
      costs: client.spellCosts,
      level: this.castLevel(),
    });
    if (client.ultEffect?.(UltimateEffect.Empowered)) costs.sp = Math.round(costs.sp * ultimateTuning.empower.manaCost);
    return costs;
  },

  affords(costs) {
    const vitals = this.o.client.vitals ?? {};
    return (vitals.mana ?? 0) >= costs.sp && (vitals.fatigue ?? 0) >= costs.fatigue;
  },

  castEye() {
    const b = this.body;
    return { x: b.x, y: b.y, z: b.z + (this.crouching ? CROUCH_EYE_HEIGHT : EYE_HEIGHT) };
  },

  runningNow() {
    const { gait, ownSpeed } = this.movement.motion();
    return runsTooFast(gaitSpeed(gait), this.o.arena?.physics, ownSpeed);
  },

  // The cell under the body and how high above its floor the body is.
  castCellUnder() {
    const grid = this.o.arena?.grid;
    if (!grid) return undefined;
    const cx = Math.floor(this.body.x / CELL);
    const cy = Math.floor(this.body.y / CELL);
    const raw = grid.fields(cx, cy);
    return { cx, cy, code: raw[8] & 0xffff, above: this.body.z - raw[3] };
  },

  // The pool site the body stands in (near enough its floor), or undefined.
  poolUnder() {
    const cell = this.castCellUnder();
    if (!cell || !(cell.above < PLACE_REACH)) return undefined;
    const index = poolIndexOf(cell.code);
    return index !== undefined && this.poolSites.sites.has(index) ? index : undefined;
  },

  // Whether the pool under the body keeps the player from casting.
  poolBlocks() {
    const { client, character } = this.o;
    if (!client.biasPace?.poolCastRule || ((client.rules?.bits ?? 0) & RuleBit.NoPoolBias) !== 0) return false;
    const team = this.o.team ?? 0;
    if (!(team > 0) || character?.class === RUNEWRIGHT || this.castsAsArchMagus()) return false;
    const index = this.poolUnder();
    if (index === undefined) return false;
    const state = (client.pools ?? []).find((p) => p.id === index);
    return !(state && state.team === team && state.bias >= FULL_BIAS);
  },

  // The no-cast place the body stands on: 16, 17, 18 or 0.
  noCastPlace() {
    if (!this.o.client.biasPace?.siteCastRule || this.castsAsArchMagus()) return 0;
    const cell = this.castCellUnder();
    if (!cell || !(cell.above < PLACE_REACH)) return 0;
    return noCastPlaceCode(cell.code);
  },

  // Why nothing may be cast now, before the spell itself matters:
  // {code, text?} or nothing.
  castBlockReason(now) {
    const client = this.o.client;
    const vitals = client.vitals ?? {};
    const me = client.arenaPlayerId;
    if (vitals.dead) return { code: Refusal.Dead };
    if (client.ultEffect?.(UltimateEffect.Silenced)) return { code: Refusal.Silenced };
    const stopped = CAST_STOPPING.find((kind) => client.status?.(me, kind));
    if (stopped !== undefined) return { code: Refusal.Control, text: stoppedText(stopped) };
    if (frozenAtStart(client)) return { code: Refusal.NotStarted };
    if ((client.arenaFx?.pauseUntil ?? 0) > (client.now?.() ?? Date.now())) return { code: Refusal.Paused };
    if (this.crouching) return { code: Refusal.Crouching };
    if (this.runningNow()) return { code: Refusal.Running };
    if (this.poolBlocks()) return { code: Refusal.Pool };
    const place = this.noCastPlace();
    if (place) return { code: place };
    return undefined;
  },

  // ---- Casting ----

  cast(auto = false) {
    const now = this.castNow();
    const { client, book, arena } = this.o;
    this.castTries += 1;
    const spellId = this.selectedSpellId();
    const spell = spellId ? book?.get(spellId) : undefined;
    if (!auto) this.autocast.start(spell ? spellId : 0, spell?.type, pointerLocked(this));
    const refuse = (code, text) => {
      if (!auto) this.refuse(code, text);
      return false;
    };
    if (!spellId) return refuse(Refusal.Empty);
    if (!spell) return refuse(Refusal.Unknown);

    const blocked = this.castBlockReason(now);
    if (blocked) return refuse(blocked.code, blocked.text);

    const god = this.castsAsGod();
    if (!god && now - this.lastCastAt < this.castDelay()) return false;
    const costs = this.costs(spell);
    const vitals = client.vitals ?? {};
    if (!god && (vitals.mana ?? 0) < costs.sp) return refuse(Refusal.NoPoints);
    if (!god && (vitals.fatigue ?? 0) < costs.fatigue) return refuse(Refusal.Tired);
    const cooling = god ? 0 : this.cooldowns.left(spell.id, now);
    if (cooling > 0) return refuse(Refusal.Cooldown, cooldownText(spell.name, cooling));
    const direction = yawToDirection(this.yaw);
    if (spell.type === SpellType.Wall) {
      const placed = placeWall(arena, { x: this.body.x, y: this.body.y, feet: this.body.z, direction }, spell);
      if (placed.block) return refuse(Refusal.NoWallRoom);
    }

    // The commit.
    this.castSent = { at: now, before: this.lastCastAt, spellId: spell.id };
    this.lastCastAt = now;
    if (auto) this.autoCasts += 1;
    this.movement.report(now, true);
    const pitchDeg = (this.pitch ?? 0) * RAD_TO_DEG;
    const sent = this.sendCast(spell, { now, direction, pitchDeg, refuse });
    if (!sent) return false;
    this.fx?.castSounds?.(spell);
    this.castSoundsPlayed += 1;
    return true;
  },

  // The request of the spell's kind and its prediction; false when the kind
  // refuses.
  sendCast(spell, { now, direction, pitchDeg, refuse }) {
    const client = this.o.client;
    const b = this.body;
    const at = { x: Math.round(b.x), y: Math.round(b.y), z: Math.round(b.z) };
    const me = client.arenaPlayerId;
    switch (spell.type) {
      case SpellType.Projectile:
        client.castProjectile({ spellId: spell.id, ...at, direction, pitch: pitchDeg });
        this.fx?.predict?.({
          casterId: me, spellId: spell.id, ...at, direction: direction & (FULL_TURN - 1), pitch: clampPitch(pitchDeg), crouching: false,
        }, now);
        return true;
      case SpellType.Bolt:
        client.castBolt({ spellId: spell.id, direction, pitch: pitchDeg });
        this.predictBolt(spell, { now, direction, pitchDeg, at });
        return true;
      case SpellType.Target:
        return this.castTarget(spell, { direction, pitchDeg, refuse });
      case SpellType.Effect:
      case SpellType.Healing:
        client.castEffect(spell.id);
        return true;
      case SpellType.Wall:
        client.castWall({ spellId: spell.id, ...at, direction });
        return true;
      case SpellType.Rune: {
        const last = this.movement.motion().lastSent;
        this.runeCastAt = last && Number.isFinite(last.x) ? { x: last.x, y: last.y, z: last.z, at: now } : { ...at, at: now };
        client.castSign({ spellId: spell.id, ...at, direction, team: this.o.team ?? 0 });
        return true;
      }
      case SpellType.Dispell: {
        const range = spellProp(spell, 'range') || FALLBACK_DISPELL_RANGE;
        const target = this.objects?.dispellTarget?.(b.x, b.y, this.castEye().z, direction, range);
        if (!target) return refuse(Refusal.NoDispell);
        client.castDispell(spell.id, target.id);
        return true;
      }
      case SpellType.Teleport: {
        const body = this.aimedBody(spell, this.spellBodies(spell), spellProp(spell, 'range'), direction, pitchDeg);
        client.castTeleport(spell.id, body?.id ?? 0);
        return true;
      }
      default:
        return refuse(Refusal.NotInVersion);
    }
  },

  predictBolt(spell, { now, direction, pitchDeg, at }) {
    const { client, arena } = this.o;
    const rules = client.rules ?? {};
    const eye = this.castEye();
    const range = spellProp(spell, 'range');
    let aim = { direction, pitchDeg };
    let maxDist;
    if (!rules.boltPierce && locksOnBodies(rules)) {
      const bodies = this.boltBodies();
      const stop = aimRay(arena, eye, direction, pitchDeg, range, bodies, rules.aimAssist ? AIM_ASSIST_SHAPE : undefined);
      const locked = stop.kind === 'player' ? bodies.find((x) => x.id === stop.target) : undefined;
      if (locked) {
        this.lockedBody = locked.id;
        aim = aimAt(eye, locked);
        maxDist = aim.distance;
      } else {
        maxDist = stop.distance;
      }
    } else {
      maxDist = aimRay(arena, eye, direction, pitchDeg, range, [], undefined).distance;
    }
    this.fx?.predictBolt?.({
      casterId: client.arenaPlayerId, spellId: spell.id, ...at, eye: eye.z - at.z,
      direction: aim.direction & (FULL_TURN - 1), pitch: Math.round(aim.pitchDeg), maxDist,
    }, now);
  },

  castTarget(spell, { direction, pitchDeg, refuse }) {
    const { client, book, arena } = this.o;
    const rules = client.rules ?? {};
    const range = spellProp(spell, 'range');
    const bodies = this.spellBodies(spell);
    const aim = { direction, pitch: pitchDeg };
    const send = (targetId, at) => {
      client.castTargeted({ spellId: spell.id, targetId, aim: at });
      return true;
    };
    const eye = this.castEye();
    if (isHealingTarget(book, spell)) {
      const body = this.aimedBody(spell, bodies, range, direction, pitchDeg);
      if (body && body.distance <= range) return send(body.id, aim);
      const cone = healAimCone(rules.healAim1);
      const near = cone.toBox
        ? stickyTarget(arena, eye, this.yaw, pitchDeg, range, bodies, cone.deg)
        : spell.id !== THREADSWAP ? coneBody(arena, eye, direction, pitchDeg, range, bodies, cone.deg) : undefined;
      if (near) return send(near.id, { direction: near.direction, pitch: near.pitchDeg });
      return send(NO_TARGET, aim);
    }
    const body = this.aimedBody(spell, bodies, range, direction, pitchDeg);
    if (!body) {
      if (!rules.aimAssist && isFriendly(spell)) {
        const near = coneBody(arena, eye, direction, pitchDeg, range, bodies, FRIENDLY_CONE_DEG);
        if (near) return send(near.id, { direction: near.direction, pitch: near.pitchDeg });
      }
      if (isFriendly(spell)) return send(client.arenaPlayerId, undefined);
      if (rules.aimAssist) return refuse(Refusal.NoTarget);
      return refuse(Refusal.Aim);
    }
    if (body.distance > range) return refuse(Refusal.NoTarget, castTexts.outOfRange);
    return send(body.id, aim);
  },

  // ---- Bodies to aim at ----

  // A placed player as a body at the place it is drawn, with the arena
  // rules' hit box.
  aimBodyOf(p) {
    const at = this.shown?.get?.(p.id) ?? p;
    const crouched = ((p.status ?? 0) & CROUCHED_STATUS) !== 0;
    const shape = hitShape(this.o.client.rules, crouched);
    return { id: p.id, x: at.x, y: at.y, z: at.z, team: p.team, ...shape };
  },

  aimPlayers() {
    const client = this.o.client;
    const me = client.arenaPlayerId;
    return [...(client.players?.values?.() ?? [])].filter((p) => p.placed && p.id !== me);
  },

  // The bodies a spell may aim at: dead ones for spells on the fallen and
  // teleports, living ones otherwise; teammates for friendly spells and
  // teleports (none in a free-for-all), others for the rest; Threadswap
  // takes anyone.
  spellBodies(spell) {
    const teleport = spell.type === SpellType.Teleport;
    const wantDead = spell.friendly === Friendliness.FriendlyDead || teleport;
    const ffa = this.castFreeForAll();
    const team = this.o.team ?? 0;
    const friendly = isFriendly(spell) || teleport;
    const out = [];
    for (const p of this.aimPlayers()) {
      if (Boolean(p.dead) !== wantDead) continue;
      if (spell.id !== THREADSWAP) {
        const mate = !ffa && p.team === team;
        if (friendly ? ffa || !mate : mate) continue;
      }
      out.push(this.aimBodyOf(p));
    }
    return out;
  },

  // A bolt locks onto living bodies that are not teammates (teammates count
  // in a free-for-all and under the arena's rule).
  boltBodies() {
    const ffa = this.castFreeForAll() || ((this.o.client.rules?.bits ?? 0) & RuleBit.TeammatesTargetable) !== 0;
    const team = this.o.team ?? 0;
    return this.aimPlayers().filter((p) => !p.dead && (ffa || p.team !== team)).map((p) => this.aimBodyOf(p));
  },

  // The body under the aim: with aim assist the one nearest the crosshair on
  // screen within `range`; without, the first on the exact aim line.
  aimedBody(spell, bodies, range, direction, pitchDeg) {
    const { client, book, arena } = this.o;
    const rules = client.rules ?? {};
    const mode = wallModeFor(book, spell, rules.mindWalls1);
    const eye = this.castEye();
    if (rules.aimAssist) {
      const size = this.renderer?.size;
      const aspect = size?.width > 0 && size?.height > 0 ? size.width / size.height : 4 / 3;
      const half = { x: VIEW_HALF_TAN * aspect, y: VIEW_HALF_TAN };
      const project = typeof this.renderer?.screenPoint === 'function' ? (x, y, z) => this.renderer.screenPoint(x, y, z) : undefined;
      return screenBody(arena, eye, direction, pitchDeg, range, bodies, half, project, mode);
    }
    return rayBody(arena, eye, direction, pitchDeg, AIM_LINE_LENGTH, bodies, 0, mode);
  },

  // ---- Refusals ----

  refuse(code, text) {
    const now = this.castNow();
    if (!this.castWarnings && WARNING_CODES.includes(code)) return;
    if (now - this.lastNoCast >= CASTING_TIMES.noCastSoundMs) {
      this.lastNoCast = now;
      this.o.sounds?.play?.(SoundId.noCast);
    }
    if (code === Refusal.NoPoints) this.tips.trigger('nopower', now);
    const last = this.refusedAt.get(code);
    if (last !== undefined && now - last < CASTING_TIMES.repeatMs) return;
    this.refusedAt.set(code, now);
    const shown = text ?? refusalText(code);
    let toast = shown;
    let log = shown;
    if (code === Refusal.Running) {
      if (this.movement.motion().flying) {
        toast = castTexts.runningFlyToast;
        log = castTexts.runningFlyLog;
      } else {
        toast = this.controls.alwaysRun() ? castTexts.runningAlwaysToast : castTexts.runningToast;
      }
    } else if (code === Refusal.Tired) {
      toast = castTexts.tiredToast;
    }
    this.toast?.(toast, 'warn');
    this.logLine?.(log, { tone: 'warn', category: 'system' });
  },

  noCast() {
    this.refuse(Refusal.Empty);
  },

  // The server refused a cast of the player's.
  castFailed({ spellId, reason, waitMs }) {
    const now = this.castNow();
    this.fx?.refused?.(spellId);
    const sent = this.castSent;
    if (reason !== Refusal.Recovering && sent && sent.spellId === spellId && this.lastCastAt === sent.at) {
      this.lastCastAt = sent.before;
    }
    this.castSent = undefined;
    if (reason === Refusal.Cooldown) this.cooldowns.set(spellId, waitMs ?? 0, now);
    if (this.autocast.active) {
      if (reason === Refusal.Recovering) return;
      this.autocast.stop('refused');
    }
    const spellName = this.o.book?.get(spellId)?.name;
    this.refuse(reason, serverRefusalText(reason, { spellName, waitMs, rules: this.o.client.rules }));
  },

  ultimateFailed(code, waitDs) {
    this.refuse(`${ULT_KEY}${code}`, ultimateRefusalText(code, waitDs));
  },

  // ---- Repeat casting ----

  castMenusOpen() {
    return Boolean(
      this.admin.panelOpen() || this.sheetOpen || this.resultsShown || this.configOpen || this.menuOpen
        || globalThis.document?.querySelector?.('.controls-panel'),
    );
  },

  castChatOpen() {
    if (this.chatTyping) return true;
    const el = globalThis.document?.activeElement;
    return Boolean(el && typeof el.matches === 'function' && el.matches('.chat-input, .chat-box input, .chat-box textarea'));
  },

  autocastTick(now = this.castNow()) {
    if (!this.autocast?.active) return;
    const { client, book } = this.o;
    const spellId = this.selectedSpellId();
    const spell = spellId ? book?.get(spellId) : undefined;
    const affordable = this.castsAsGod() || (spell ? this.affords(this.costs(spell)) : false);
    const due = this.autocast.due({
      enabled: this.autocastEnabled,
      held: this.controls.held('cast'),
      dead: Boolean(client.vitals?.dead),
      chatOpen: this.castChatOpen(),
      menuOpen: this.castMenusOpen(),
      pointerLocked: pointerLocked(this),
      spellId,
      now,
      lastCastAt: this.lastCastAt,
      delayMs: this.castDelay(),
      affordable,
    });
    if (due) this.cast(true);
  },

  // ---- The ultimate ----

  fireUltimate() {
    const client = this.o.client;
    const u = client.ultimate ?? {};
    const key = (code) => `${ULT_KEY}${code}`;
    if (!u.id || (u.flags & UltimateState.Off) !== 0) return this.refuse(key(UltimateRefusal.Off), ultimateRefusalText(UltimateRefusal.Off));
    if (client.vitals?.dead) return this.refuse(key(UltimateRefusal.Dead), ultimateRefusalText(UltimateRefusal.Dead));
    if (frozenAtStart(client)) return this.refuse(Refusal.NotStarted);
    if ((u.flags & UltimateState.Ready) === 0) {
      const text = ultimateRefusalText(UltimateRefusal.NotReady) + castTexts.ultCharge(Math.floor((u.charge ?? 0) / 10));
      return this.refuse(key(UltimateRefusal.NotReady), text);
    }
    if (client.ultEffect?.(UltimateEffect.Silenced)) return this.refuse(key(UltimateRefusal.Silenced), ultimateRefusalText(UltimateRefusal.Silenced));
    this.movement.report(this.castNow(), true);
    client.castUltimate({ direction: yawToDirection(this.yaw), pitch: (this.pitch ?? 0) * RAD_TO_DEG });
    return undefined;
  },

  // ---- Use ----

  use(now = this.castNow()) {
    const { client, arena } = this.o;
    if (this.body.ladder !== undefined) {
      this.movement.useLadder();
      return;
    }
    if (client.vitals?.dead) {
      if (now - this.tapAt < CASTING_TIMES.tapMs) return;
      this.tapAt = now;
      this.logLine?.(useTexts.resurrect, { tone: 'warn', category: 'system' });
      client.tapShrine();
      return;
    }
    const eye = this.castEye();
    const control = arena?.mechanics?.nearestControl?.(eye.x, eye.y, eye.z);
    if (control) {
      client.useTrigger(control.trigger);
      return;
    }
    arena?.doors?.use?.(this.body.x, this.body.y, now);
  },

  // ---- Shrines and pools ----

  bias() {
    const { client, arena, character } = this.o;
    const log = (text) => this.logLine?.(text, { tone: 'warn', category: 'objectives' });
    const cell = this.castCellUnder();
    if (!cell) return;
    let site = siteOf(cell.code, this.poolSites);
    let inside = site !== undefined;
    if (!site) {
      const pool = poolIndexOf(cell.code);
      if (pool !== undefined && this.poolSites.inert.has(pool)) {
        log(biasTexts.inert);
        return;
      }
      site = facedSite(arena, this.poolSites, this.body, this.yaw);
      inside = false;
    }
    if (!site) {
      log(biasTexts.nothing);
      return;
    }
    if (site.kind === 'shrine') {
      client.biasShrine(site.id);
      return;
    }
    const state = (client.pools ?? []).find((p) => p.id === site.id);
    const parts = [];
    if (state) parts.push(poolStateSentence(state));
    if (character?.class === RUNEWRIGHT) parts.push(biasTexts.runewright);
    else if (inside && cell.above < PLACE_REACH) parts.push(biasTexts.inside);
    else parts.push(biasTexts.stepIn);
    log(parts.join(' '));
  },

  // ---- The carried light ----

  toggleTorch(now = this.castNow()) {
    if (now - this.torchAt < CASTING_TIMES.torchMs) return;
    this.torchAt = now;
    this.torch = !this.torch;
    this.toast?.(this.torch ? torchTexts.on : torchTexts.off);
  },

  hasLightEffect() {
    const { client, book } = this.o;
    return (client.effects ?? []).some((e) => spellProp(book?.get(e.spellId), 'effect') === EffectKind.Light);
  },

  carryLight(now = this.castNow(), random = Math.random) {
    const lighting = this.o.arena?.lighting;
    const effect = this.hasLightEffect();
    if (!this.torch && !effect) {
      if (this.carried) lighting?.setCarried?.(null);
      this.carried = undefined;
      return undefined;
    }
    let flicker = 0;
    if (!effect) {
      if (now - this.torchFlicker.at >= CASTING_TIMES.flickerMs) this.torchFlicker = { at: now, value: random() < 0.5 ? 0 : 1 };
      flicker = this.torchFlicker.value;
    }
    this.carried = {
      x: this.body.x, y: this.body.y, yaw: this.yaw, level: effect ? LIGHT_LEVEL.effect : LIGHT_LEVEL.torch, flicker,
    };
    lighting?.setCarried?.(this.carried);
    return this.carried;
  },

  // ---- The HUD's feeds ----

  // The line that says why a cast would not happen now, or ''.
  castBlockLine(now = this.castNow()) {
    const { client, book } = this.o;
    const vitals = client.vitals ?? {};
    if (vitals.dead) return '';
    const warn = this.castWarnings;
    if (this.runningNow()) {
      if (!warn) return '';
      if (this.movement.motion().flying) return castBlockTexts.flying;
      return this.controls.alwaysRun() ? castBlockTexts.runningAlways : castBlockTexts.running;
    }
    if (this.crouching) return warn ? castBlockTexts.crouching : '';
    if (this.poolBlocks()) return castBlockTexts.pool;
    const place = this.noCastPlace();
    if (place === Refusal.Elysium) return castBlockTexts.elysium;
    if (place === Refusal.Shrine) return castBlockTexts.shrine;
    if (place) return castBlockTexts.other;
    const spellId = this.selectedSpellId();
    const spell = spellId ? book?.get(spellId) : undefined;
    if (!spell) return '';
    if (this.costs(spell).fatigue > (vitals.fatigue ?? 0)) return warn ? castBlockTexts.tired : '';
    const left = this.castsAsGod() ? 0 : this.cooldowns.left(spell.id, now);
    if (left > 0) return castBlockTexts.cooldown(spell.name, Math.ceil(left / 1000));
    return '';
  },

  // The school of a spell: the first of its lists the character has, else
  // the first list not kept for staff, else the first.
  slotSchool(spell) {
    const { book, character } = this.o;
    const places = book?.places?.get(spell.id) ?? [];
    const lists = this.castsAsArchMagus() ? (book.godLists ?? []) : (character?.lists ?? []);
    const place = places.find((p) => lists.includes(p.list)) ?? places.find((p) => !book.isGmList(p.list)) ?? places[0];
    return place?.list ?? 0;
  },

  // The slot's tooltip, as plain lines joined by line breaks; kept per spell
  // and cost, the cache emptied when it grows past its size.
  slotTip(spell, costs, companion) {
    const byte = companion ? (this.o.character?.companion ?? 0) : 0;
    const key = `${spell.id}:${costs.sp}:${costs.fatigue}:${companion ? byte : '-'}`;
    let tip = this.tipCache.get(key);
    if (tip !== undefined) return tip;
    const lines = spellTipLines(this.o.book, spell, costs);
    if (companion && companionForms(byte)) lines.push(companionTexts.tip);
    tip = lines.join('\n');
    if (this.tipCache.size >= TOOLTIP_CACHE) this.tipCache.clear();
    this.tipCache.set(key, tip);
    return tip;
  },

  // The spell bar: a `SpellSlot` per usable slot (undefined when empty).
  spellSlots(now = this.castNow()) {
    const { client, book, character } = this.o;
    const vitals = client.vitals ?? {};
    const bar = this.syncBar();
    const count = this.castSlotCount();
    const god = this.castsAsGod();
    const slots = [];
    for (let i = 0; i < count; i++) {
      const spell = bar[i] ? book?.get(bar[i]) : undefined;
      if (!spell) {
        slots.push(undefined);
        continue;
      }
      const costs = this.costs(spell);
      const companion = spell.id === DruidSpell.summonWolf;
      const ready = this.affords(costs) && this.cooldowns.left(spell.id, now) <= 0;
      slots.push({
        spellId: spell.id,
        name: companion ? companionName(spell.name, character?.companion ?? 0) : spell.name,
        sp: costs.sp,
        fatigue: costs.fatigue,
        kind: spellTypeName(spell.type) ?? '',
        scope: targetLine(book, spell),
        tip: this.slotTip(spell, costs, companion),
        school: this.slotSchool(spell),
        usable: !vitals.dead && (god || ready),
      });
    }
    return slots;
  },

  // How much of the cast delay is still to run: 1 just after a cast, 0 when
  // ready.
  recoveryShare(now = this.castNow()) {
    const delay = this.castDelay();
    if (!(delay > 0)) return 0;
    return Math.max(0, 1 - (now - this.lastCastAt) / delay);
  },

  // Feeds the spell bar and the cast-block line (each HUD refresh).
  feedCasting(now = this.castNow()) {
    if ((this.selected ?? 0) >= this.castSlotCount()) this.selected = 0;
    const slots = this.spellSlots(now);
    this.hud?.spellBar?.(slots, this.selected, this.recoveryShare(now), this.castDelay());
    this.hud?.castBlock?.(this.castBlockLine(now));
    return slots;
  },

  // The slot menu of a spell-bar slot: the companion slot turns to the next
  // form through the chat command. Whether a menu opened.
  openSlotMenu(index) {
    const id = this.syncBar()[index];
    if (id !== DruidSpell.summonWolf) return false;
    const byte = this.o.character?.companion ?? 0;
    if (!companionForms(byte)) return false;
    this.o.client.chat(companionCommand(nextCompanionForm(byte)));
    return true;
  },

  // New readied spells: shown at once and saved; when saving fails the old
  // keys come back and the failure shows.
  async assign(keys) {
    const { client, character, slot } = this.o;
    const old = this.spellKeys;
    const next = Array.from({ length: old.length || 14 }, (_, i) => {
      const k = keys?.[i];
      const id = typeof k === 'object' && k !== null ? k.spell : k;
      return Number.isInteger(id) && id >= 1 && id <= 65535 ? id : 0;
    });
    this.spellKeys = next;
    this.syncBar();
    this.sheet.refreshSheet();
    this.refreshHud?.(true);
    try {
      await client.saveCharacter(character, slot, { spellKeys: next });
      if (character) character.spellKeys = next.slice();
      return true;
    } catch (error) {
      if (this.spellKeys === next) {
        this.spellKeys = old;
        this.syncBar();
        this.sheet.refreshSheet();
        this.refreshHud?.(true);
      }
      this.toast?.(error?.message ?? String(error), 'bad');
      return false;
    }
  },
};
