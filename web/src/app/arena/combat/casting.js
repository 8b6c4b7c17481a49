// The player acting in the arena: casting the readied spell (the refusals
// decided here before anything is sent, the forced move report, the request
// of each kind of spell and its local prediction), the server's refusals and
// cooldowns, repeat casting while the cast button is held, firing the
// ultimate, using (ladders, rising as a ghost, levers, doors), telling how a
// shrine or pool stands and biasing a shrine, the carried light, the spell
// bar's feed, the cast-block line and the readied spells.
//
// A part of its own, `ArenaCasting`, made by the controller with its ports:
//
//   client, arena, book, character, team, slot   the match's client, the
//                         arena's world, the spell book, the character played
//                         (each may be null), its order and save slot
//   sounds                the arena's sounds, or null
//   pose                  the own body and view, which the controller owns:
//                         {body, yaw, pitch, crouching}, read only here
//   autoRun()             whether the input runs always
//   shownAt(id)           where another body is drawn, or nothing
//   movement              the own movement: motion, report, useLadder
//   renderer              the column renderer (its size and projection)
//   view                  the view the pointer locks to, or null
//   clock()               page time
//   spellKeys(), setSpellKeys(keys)   the readied spells, the controller's
//   selected(), setSelected(index)    the selected slot, the controller's
//   held(action)          whether the input holds an action
//   panelOpen(), menuOpen()   an admin panel, the gear menu (and its Config)
//   trigger(id, now)      a tip for the tips
//   toast(text, tone), logLine(text, cls, category), refreshHud()   the HUD (refreshHud draws it again at once)
//   spellBar(slots, selected, recovery, delay), castBlock(text)   the
//                         HUD's spell bar and cast-block line
//   refreshSheet()        the character sheet
//   fx(), spellObjects()  the spell effects and the spell objects
//
// It offers what the written interface lists for it (controllerPartsTable.js):
// casting, using, biasing and the torch for the input and the touch
// controls, the server's refusals, the autocast tick and the carried light
// for the frame, the spell bar's feed for the HUD, `assign` for the sheet.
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
import { takePorts } from '../../ui/ports.js';
import {
  AIM_LINE_LENGTH, BIAS_LOOK, CASTING_TIMES, CELL, FALLBACK_DISPELL_RANGE, FRIENDLY_CONE_DEG, FULL_BIAS, FULL_TURN,
  GHOST_CALL_DEFAULTS, LIGHT_LEVEL, MAX_PITCH_DEG, NoCastPlace, PLACE_REACH, POOL_CODES, RUNEWRIGHT, Refusal, RuleBit,
  SITE_MARKER_RISE, THREADSWAP, TOOLTIP_CACHE, ULT_KEY, VIEW_HALF_TAN, WARNING_CODES, biasTexts,
  castBlockTexts, castTexts, companionTexts, refusalTexts, torchTexts, useTexts,
} from './castingTable.js';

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

function pointerLocked(view) {
  const doc = globalThis.document;
  return Boolean(doc && view && doc.pointerLockElement === view);
}

// ---- The part ----

export class ArenaCasting {
  static PORTS = Object.freeze([
    'client', 'arena', 'book', 'character', 'team', 'slot', 'sounds', 'pose', 'autoRun', 'shownAt', 'movement', 'renderer', 'view',
    'clock', 'spellKeys', 'setSpellKeys', 'selected', 'setSelected', 'held', 'panelOpen', 'menuOpen', 'trigger', 'toast', 'logLine',
    'refreshHud', 'spellBar', 'castBlock', 'refreshSheet', 'fx', 'spellObjects',
  ]);

  // In sight of the debug view and the tests: the tries, the casts sent and
  // their sounds, the last cast in flight, the cooldowns, the repeat
  // casting, the body a bolt locked onto and the carried light.
  castTries = 0;
  castSoundsPlayed = 0;
  autoCasts = 0;
  castSent = undefined;
  cooldowns = new CooldownClock();
  autocast = new Autocast();
  lockedBody = undefined;
  carried = undefined;

  #p;
  #lastCastAt = -Infinity;
  #bar;
  #warnings = castWarningsOn();
  #autocastOn = autocastEnabled();
  #refusedAt = new Map();
  #lastNoCast = -Infinity;
  #torch = false;
  #torchAt = -Infinity;
  #torchFlicker = { at: -Infinity, value: 0 };
  #tapAt = -Infinity;
  #runeCastAt;
  #tipCache = new Map();
  #poolSites;
  #offs;

  constructor(ports) {
    this.#p = takePorts('The arena\'s casting', ports, ArenaCasting.PORTS);
    this.#bar = ports.spellKeys();
    this.#poolSites = poolSites(ports.arena);
    this.#offs = [
      onCastWarningsChange((on) => {
        this.#warnings = on;
      }),
      onAutocast((on) => {
        this.#autocastOn = on;
      }),
    ];
  }

  dispose() {
    for (const off of this.#offs.splice(0)) off();
    this.#p.arena?.lighting?.setCarried?.(null);
  }

  // When the player last cast (a refused cast gives its time back).
  lastCastAt() {
    return this.#lastCastAt;
  }

  // The debug view's entries of casting.
  castingDebugEntries() {
    const casting = this;
    return {
      get castTries() { return casting.castTries; },
      get castSounds() { return casting.castSoundsPlayed; },
      get lastCastAt() { return casting.lastCastAt(); },
      get autoCasts() { return casting.autoCasts; },
      get autocast() { return { active: casting.autocast.active, stopped: casting.autocast.stopped, spellId: casting.autocast.spellId }; },
      get castDelayMs() { return casting.castDelay(); },
      get barKeys() { return [...casting.syncBar()]; },
      get carried() { return casting.carried; },
      cast() { return casting.cast(false); },
      fireUltimate() { casting.fireUltimate(); },
    };
  }
  // ---- What the player is and has ----

  castNow() {
    return this.#p.clock();
  }

  castsAsGod() {
    return Boolean(this.#p.client.vitals?.god);
  }

  castsAsArchMagus() {
    return this.#p.character?.class === ARCH_MAGUS;
  }

  castLevel() {
    return this.#p.client.progress?.level ?? this.#p.character?.level ?? 1;
  }

  castFreeForAll() {
    return !(this.#p.team > 0) || ((this.#p.client.rules?.bits ?? 0) & RuleFlag.NoTeams) !== 0;
  }

  // The wild-hotbar hand while one is dealt, else the readied spells.
  syncBar() {
    const wild = this.#p.client.wildHotbar;
    this.#bar = wild ? wild.keys : this.#p.spellKeys();
    return this.#bar;
  }

  castSlotCount() {
    return readiedSlotCount(this.#p.character ?? {}, this.#p.client.statRules);
  }

  // The spell id at the selected slot, 0 for none.
  selectedSpellId() {
    const bar = this.syncBar();
    const selected = this.#p.selected() ?? 0;
    return selected < this.castSlotCount() ? (bar[selected] || 0) : 0;
  }

  castDelay() {
    const { client, character } = this.#p;
    return castDelayFor(client.castDelayMs, character ?? {}, client.statRules);
  }

  // {sp, fatigue} in hundredths.
  costs(spell) {
    const { client, character, book } = this.#p;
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
    if (client.ultEffect(UltimateEffect.Empowered)) costs.sp = Math.round(costs.sp * ultimateTuning.empower.manaCost);
    return costs;
  }

  affords(costs) {
    const vitals = this.#p.client.vitals ?? {};
    return (vitals.mana ?? 0) >= costs.sp && (vitals.fatigue ?? 0) >= costs.fatigue;
  }

  castEye() {
    const b = this.#p.pose.body;
    return { x: b.x, y: b.y, z: b.z + (this.#p.pose.crouching ? CROUCH_EYE_HEIGHT : EYE_HEIGHT) };
  }

  runningNow() {
    const { gait, ownSpeed } = this.#p.movement.motion();
    return runsTooFast(gaitSpeed(gait), this.#p.arena?.physics, ownSpeed);
  }

  // The cell under the body and how high above its floor the body is.
  castCellUnder() {
    const grid = this.#p.arena?.grid;
    if (!grid) return undefined;
    const cx = Math.floor(this.#p.pose.body.x / CELL);
    const cy = Math.floor(this.#p.pose.body.y / CELL);
    const raw = grid.fields(cx, cy);
    return { cx, cy, code: raw[8] & 0xffff, above: this.#p.pose.body.z - raw[3] };
  }

  // The pool site the body stands in (near enough its floor), or undefined.
  poolUnder() {
    const cell = this.castCellUnder();
    if (!cell || !(cell.above < PLACE_REACH)) return undefined;
    const index = poolIndexOf(cell.code);
    return index !== undefined && this.#poolSites.sites.has(index) ? index : undefined;
  }

  // Whether the pool under the body keeps the player from casting.
  poolBlocks() {
    const { client, character } = this.#p;
    if (!client.biasPace?.poolCastRule || ((client.rules?.bits ?? 0) & RuleBit.NoPoolBias) !== 0) return false;
    const team = this.#p.team ?? 0;
    if (!(team > 0) || character?.class === RUNEWRIGHT || this.castsAsArchMagus()) return false;
    const index = this.poolUnder();
    if (index === undefined) return false;
    const state = (client.pools ?? []).find((p) => p.id === index);
    return !(state && state.team === team && state.bias >= FULL_BIAS);
  }

  // The no-cast place the body stands on: 16, 17, 18 or 0.
  noCastPlace() {
    if (!this.#p.client.biasPace?.siteCastRule || this.castsAsArchMagus()) return 0;
    const cell = this.castCellUnder();
    if (!cell || !(cell.above < PLACE_REACH)) return 0;
    return noCastPlaceCode(cell.code);
  }

  // Why nothing may be cast now, before the spell itself matters:
  // {code, text?} or nothing.
  castBlockReason(now) {
    const client = this.#p.client;
    const vitals = client.vitals ?? {};
    const me = client.arenaPlayerId;
    if (vitals.dead) return { code: Refusal.Dead };
    if (client.ultEffect(UltimateEffect.Silenced)) return { code: Refusal.Silenced };
    const stopped = CAST_STOPPING.find((kind) => client.status(me, kind));
    if (stopped !== undefined) return { code: Refusal.Control, text: stoppedText(stopped) };
    if (frozenAtStart(client)) return { code: Refusal.NotStarted };
    if ((client.arenaFx?.pauseUntil ?? 0) > client.now()) return { code: Refusal.Paused };
    if (this.#p.pose.crouching) return { code: Refusal.Crouching };
    if (this.runningNow()) return { code: Refusal.Running };
    if (this.poolBlocks()) return { code: Refusal.Pool };
    const place = this.noCastPlace();
    if (place) return { code: place };
    return undefined;
  }

  // ---- Casting ----

  cast(auto = false) {
    const now = this.castNow();
    const { client, book, arena } = this.#p;
    this.castTries += 1;
    const spellId = this.selectedSpellId();
    const spell = spellId ? book?.get(spellId) : undefined;
    if (!auto) this.autocast.start(spell ? spellId : 0, spell?.type, pointerLocked(this.#p.view));
    const refuse = (code, text) => {
      if (!auto) this.refuse(code, text);
      return false;
    };
    if (!spellId) return refuse(Refusal.Empty);
    if (!spell) return refuse(Refusal.Unknown);

    const blocked = this.castBlockReason(now);
    if (blocked) return refuse(blocked.code, blocked.text);

    const god = this.castsAsGod();
    if (!god && now - this.#lastCastAt < this.castDelay()) return false;
    const costs = this.costs(spell);
    const vitals = client.vitals ?? {};
    if (!god && (vitals.mana ?? 0) < costs.sp) return refuse(Refusal.NoPoints);
    if (!god && (vitals.fatigue ?? 0) < costs.fatigue) return refuse(Refusal.Tired);
    const cooling = god ? 0 : this.cooldowns.left(spell.id, now);
    if (cooling > 0) return refuse(Refusal.Cooldown, cooldownText(spell.name, cooling));
    const direction = yawToDirection(this.#p.pose.yaw);
    if (spell.type === SpellType.Wall) {
      const placed = placeWall(arena, { x: this.#p.pose.body.x, y: this.#p.pose.body.y, feet: this.#p.pose.body.z, direction }, spell);
      if (placed.block) return refuse(Refusal.NoWallRoom);
    }

    // The commit.
    this.castSent = { at: now, before: this.#lastCastAt, spellId: spell.id };
    this.#lastCastAt = now;
    if (auto) this.autoCasts += 1;
    this.#p.movement.report(now, true);
    const pitchDeg = (this.#p.pose.pitch ?? 0) * RAD_TO_DEG;
    const sent = this.sendCast(spell, { now, direction, pitchDeg, refuse });
    if (!sent) return false;
    this.#p.fx().castSounds(spell);
    this.castSoundsPlayed += 1;
    return true;
  }

  // The request of the spell's kind and its prediction; false when the kind
  // refuses.
  sendCast(spell, { now, direction, pitchDeg, refuse }) {
    const client = this.#p.client;
    const b = this.#p.pose.body;
    const at = { x: Math.round(b.x), y: Math.round(b.y), z: Math.round(b.z) };
    const me = client.arenaPlayerId;
    switch (spell.type) {
      case SpellType.Projectile:
        client.castProjectile({ spellId: spell.id, ...at, direction, pitch: pitchDeg });
        this.#p.fx().predict({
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
        const last = this.#p.movement.motion().lastSent;
        this.#runeCastAt = last && Number.isFinite(last.x) ? { x: last.x, y: last.y, z: last.z, at: now } : { ...at, at: now };
        client.castSign({ spellId: spell.id, ...at, direction, team: this.#p.team ?? 0 });
        return true;
      }
      case SpellType.Dispell: {
        const range = spellProp(spell, 'range') || FALLBACK_DISPELL_RANGE;
        const target = this.#p.spellObjects().dispellTarget(b.x, b.y, this.castEye().z, direction, range);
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
  }

  predictBolt(spell, { now, direction, pitchDeg, at }) {
    const { client, arena } = this.#p;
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
    this.#p.fx().predictBolt({
      casterId: client.arenaPlayerId, spellId: spell.id, ...at, eye: eye.z - at.z,
      direction: aim.direction & (FULL_TURN - 1), pitch: Math.round(aim.pitchDeg), maxDist,
    }, now);
  }

  castTarget(spell, { direction, pitchDeg, refuse }) {
    const { client, book, arena } = this.#p;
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
        ? stickyTarget(arena, eye, this.#p.pose.yaw, pitchDeg, range, bodies, cone.deg)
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
  }

  // ---- Bodies to aim at ----

  // A placed player as a body at the place it is drawn, with the arena
  // rules' hit box.
  aimBodyOf(p) {
    const at = this.#p.shownAt(p.id) ?? p;
    const crouched = ((p.status ?? 0) & CROUCHED_STATUS) !== 0;
    const shape = hitShape(this.#p.client.rules, crouched);
    return { id: p.id, x: at.x, y: at.y, z: at.z, team: p.team, ...shape };
  }

  aimPlayers() {
    const client = this.#p.client;
    const me = client.arenaPlayerId;
    return [...(client.players?.values?.() ?? [])].filter((p) => p.placed && p.id !== me);
  }

  // The bodies a spell may aim at: dead ones for spells on the fallen and
  // teleports, living ones otherwise; teammates for friendly spells and
  // teleports (none in a free-for-all), others for the rest; Threadswap
  // takes anyone.
  spellBodies(spell) {
    const teleport = spell.type === SpellType.Teleport;
    const wantDead = spell.friendly === Friendliness.FriendlyDead || teleport;
    const ffa = this.castFreeForAll();
    const team = this.#p.team ?? 0;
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
  }

  // A bolt locks onto living bodies that are not teammates (teammates count
  // in a free-for-all and under the arena's rule).
  boltBodies() {
    const ffa = this.castFreeForAll() || ((this.#p.client.rules?.bits ?? 0) & RuleBit.TeammatesTargetable) !== 0;
    const team = this.#p.team ?? 0;
    return this.aimPlayers().filter((p) => !p.dead && (ffa || p.team !== team)).map((p) => this.aimBodyOf(p));
  }

  // The body under the aim: with aim assist the one nearest the crosshair on
  // screen within `range`; without, the first on the exact aim line.
  aimedBody(spell, bodies, range, direction, pitchDeg) {
    const { client, book, arena } = this.#p;
    const rules = client.rules ?? {};
    const mode = wallModeFor(book, spell, rules.mindWalls1);
    const eye = this.castEye();
    if (rules.aimAssist) {
      const size = this.#p.renderer?.size;
      const aspect = size?.width > 0 && size?.height > 0 ? size.width / size.height : 4 / 3;
      const half = { x: VIEW_HALF_TAN * aspect, y: VIEW_HALF_TAN };
      const project = typeof this.#p.renderer?.screenPoint === 'function' ? (x, y, z) => this.#p.renderer.screenPoint(x, y, z) : undefined;
      return screenBody(arena, eye, direction, pitchDeg, range, bodies, half, project, mode);
    }
    return rayBody(arena, eye, direction, pitchDeg, AIM_LINE_LENGTH, bodies, 0, mode);
  }

  // ---- Refusals ----

  refuse(code, text) {
    const now = this.castNow();
    if (!this.#warnings && WARNING_CODES.includes(code)) return;
    if (now - this.#lastNoCast >= CASTING_TIMES.noCastSoundMs) {
      this.#lastNoCast = now;
      this.#p.sounds?.play?.(SoundId.noCast);
    }
    if (code === Refusal.NoPoints) this.#p.trigger('nopower', now);
    const last = this.#refusedAt.get(code);
    if (last !== undefined && now - last < CASTING_TIMES.repeatMs) return;
    this.#refusedAt.set(code, now);
    const shown = text ?? refusalText(code);
    let toast = shown;
    let log = shown;
    if (code === Refusal.Running) {
      if (this.#p.movement.motion().flying) {
        toast = castTexts.runningFlyToast;
        log = castTexts.runningFlyLog;
      } else {
        toast = this.#p.autoRun() ? castTexts.runningAlwaysToast : castTexts.runningToast;
      }
    } else if (code === Refusal.Tired) {
      toast = castTexts.tiredToast;
    }
    this.#p.toast(toast, 'warn');
    this.#p.logLine(log, { tone: 'warn', category: 'system' });
  }

  noCast() {
    this.refuse(Refusal.Empty);
  }

  // The server refused a cast of the player's.
  castFailed({ spellId, reason, waitMs }) {
    const now = this.castNow();
    this.#p.fx().refused(spellId);
    const sent = this.castSent;
    if (reason !== Refusal.Recovering && sent && sent.spellId === spellId && this.#lastCastAt === sent.at) {
      this.#lastCastAt = sent.before;
    }
    this.castSent = undefined;
    if (reason === Refusal.Cooldown) this.cooldowns.set(spellId, waitMs ?? 0, now);
    if (this.autocast.active) {
      if (reason === Refusal.Recovering) return;
      this.autocast.stop('refused');
    }
    const spellName = this.#p.book?.get(spellId)?.name;
    this.refuse(reason, serverRefusalText(reason, { spellName, waitMs, rules: this.#p.client.rules }));
  }

  ultimateFailed(code, waitDs) {
    this.refuse(`${ULT_KEY}${code}`, ultimateRefusalText(code, waitDs));
  }

  // ---- Repeat casting ----

  castMenusOpen() {
    return Boolean(
      this.#p.panelOpen() || this.#p.menuOpen()
        || globalThis.document?.querySelector?.('.controls-panel'),
    );
  }

  castChatOpen() {
    const el = globalThis.document?.activeElement;
    return Boolean(el && typeof el.matches === 'function' && el.matches('.chat-input, .chat-box input, .chat-box textarea'));
  }

  autocastTick(now = this.castNow()) {
    if (!this.autocast?.active) return;
    const { client, book } = this.#p;
    const spellId = this.selectedSpellId();
    const spell = spellId ? book?.get(spellId) : undefined;
    const affordable = this.castsAsGod() || (spell ? this.affords(this.costs(spell)) : false);
    const due = this.autocast.due({
      enabled: this.#autocastOn,
      held: Boolean(this.#p.held('cast')),
      dead: Boolean(client.vitals?.dead),
      chatOpen: this.castChatOpen(),
      menuOpen: this.castMenusOpen(),
      pointerLocked: pointerLocked(this.#p.view),
      spellId,
      now,
      lastCastAt: this.#lastCastAt,
      delayMs: this.castDelay(),
      affordable,
    });
    if (due) this.cast(true);
  }

  // ---- The ultimate ----

  fireUltimate() {
    const client = this.#p.client;
    const u = client.ultimate ?? {};
    const key = (code) => `${ULT_KEY}${code}`;
    if (!u.id || (u.flags & UltimateState.Off) !== 0) return this.refuse(key(UltimateRefusal.Off), ultimateRefusalText(UltimateRefusal.Off));
    if (client.vitals?.dead) return this.refuse(key(UltimateRefusal.Dead), ultimateRefusalText(UltimateRefusal.Dead));
    if (frozenAtStart(client)) return this.refuse(Refusal.NotStarted);
    if ((u.flags & UltimateState.Ready) === 0) {
      const text = ultimateRefusalText(UltimateRefusal.NotReady) + castTexts.ultCharge(Math.floor((u.charge ?? 0) / 10));
      return this.refuse(key(UltimateRefusal.NotReady), text);
    }
    if (client.ultEffect(UltimateEffect.Silenced)) return this.refuse(key(UltimateRefusal.Silenced), ultimateRefusalText(UltimateRefusal.Silenced));
    this.#p.movement.report(this.castNow(), true);
    client.castUltimate({ direction: yawToDirection(this.#p.pose.yaw), pitch: (this.#p.pose.pitch ?? 0) * RAD_TO_DEG });
    return undefined;
  }

  // ---- Use ----

  use(now = this.castNow()) {
    const { client, arena } = this.#p;
    if (this.#p.pose.body.ladder !== undefined) {
      this.#p.movement.useLadder();
      return;
    }
    if (client.vitals?.dead) {
      if (now - this.#tapAt < CASTING_TIMES.tapMs) return;
      this.#tapAt = now;
      this.#p.logLine(useTexts.resurrect, { tone: 'warn', category: 'system' });
      client.tapShrine();
      return;
    }
    const eye = this.castEye();
    const control = arena?.mechanics?.nearestControl?.(eye.x, eye.y, eye.z);
    if (control) {
      client.useTrigger(control.trigger);
      return;
    }
    arena?.doors?.use(this.#p.pose.body.x, this.#p.pose.body.y, now);
  }

  // ---- Shrines and pools ----

  bias() {
    const { client, arena, character } = this.#p;
    const log = (text) => this.#p.logLine(text, { tone: 'warn', category: 'objectives' });
    const cell = this.castCellUnder();
    if (!cell) return;
    let site = siteOf(cell.code, this.#poolSites);
    let inside = site !== undefined;
    if (!site) {
      const pool = poolIndexOf(cell.code);
      if (pool !== undefined && this.#poolSites.inert.has(pool)) {
        log(biasTexts.inert);
        return;
      }
      site = facedSite(arena, this.#poolSites, this.#p.pose.body, this.#p.pose.yaw);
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
  }

  // ---- The carried light ----

  toggleTorch(now = this.castNow()) {
    if (now - this.#torchAt < CASTING_TIMES.torchMs) return;
    this.#torchAt = now;
    this.#torch = !this.#torch;
    this.#p.toast(this.#torch ? torchTexts.on : torchTexts.off);
  }

  hasLightEffect() {
    const { client, book } = this.#p;
    return (client.effects ?? []).some((e) => spellProp(book?.get(e.spellId), 'effect') === EffectKind.Light);
  }

  carryLight(now = this.castNow(), random = Math.random) {
    const lighting = this.#p.arena?.lighting;
    const effect = this.hasLightEffect();
    if (!this.#torch && !effect) {
      if (this.carried) lighting?.setCarried?.(null);
      this.carried = undefined;
      return undefined;
    }
    let flicker = 0;
    if (!effect) {
      if (now - this.#torchFlicker.at >= CASTING_TIMES.flickerMs) this.#torchFlicker = { at: now, value: random() < 0.5 ? 0 : 1 };
      flicker = this.#torchFlicker.value;
    }
    this.carried = {
      x: this.#p.pose.body.x, y: this.#p.pose.body.y, yaw: this.#p.pose.yaw, level: effect ? LIGHT_LEVEL.effect : LIGHT_LEVEL.torch, flicker,
    };
    lighting?.setCarried?.(this.carried);
    return this.carried;
  }

  // ---- The HUD's feeds ----

  // The line that says why a cast would not happen now, or ''.
  castBlockLine(now = this.castNow()) {
    const { client, book } = this.#p;
    const vitals = client.vitals ?? {};
    if (vitals.dead) return '';
    const warn = this.#warnings;
    if (this.runningNow()) {
      if (!warn) return '';
      if (this.#p.movement.motion().flying) return castBlockTexts.flying;
      return this.#p.autoRun() ? castBlockTexts.runningAlways : castBlockTexts.running;
    }
    if (this.#p.pose.crouching) return warn ? castBlockTexts.crouching : '';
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
  }

  // The school of a spell: the first of its lists the character has, else
  // the first list not kept for staff, else the first.
  slotSchool(spell) {
    const { book, character } = this.#p;
    const places = book?.places?.get(spell.id) ?? [];
    const lists = this.castsAsArchMagus() ? (book.godLists ?? []) : (character?.lists ?? []);
    const place = places.find((p) => lists.includes(p.list)) ?? places.find((p) => !book.isGmList(p.list)) ?? places[0];
    return place?.list ?? 0;
  }

  // The slot's tooltip, as plain lines joined by line breaks; kept per spell
  // and cost, the cache emptied when it grows past its size.
  slotTip(spell, costs, companion) {
    const byte = companion ? (this.#p.character?.companion ?? 0) : 0;
    const key = `${spell.id}:${costs.sp}:${costs.fatigue}:${companion ? byte : '-'}`;
    let tip = this.#tipCache.get(key);
    if (tip !== undefined) return tip;
    const lines = spellTipLines(this.#p.book, spell, costs);
    if (companion && companionForms(byte)) lines.push(companionTexts.tip);
    tip = lines.join('\n');
    if (this.#tipCache.size >= TOOLTIP_CACHE) this.#tipCache.clear();
    this.#tipCache.set(key, tip);
    return tip;
  }

  // The spell bar: a `SpellSlot` per usable slot (undefined when empty).
  spellSlots(now = this.castNow()) {
    const { client, book, character } = this.#p;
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
  }

  // How much of the cast delay is still to run: 1 just after a cast, 0 when
  // ready.
  recoveryShare(now = this.castNow()) {
    const delay = this.castDelay();
    if (!(delay > 0)) return 0;
    return Math.max(0, 1 - (now - this.#lastCastAt) / delay);
  }

  // Feeds the spell bar and the cast-block line (each HUD refresh).
  feedCasting(now = this.castNow()) {
    if ((this.#p.selected() ?? 0) >= this.castSlotCount()) this.#p.setSelected(0);
    const slots = this.spellSlots(now);
    this.#p.spellBar(slots, this.#p.selected(), this.recoveryShare(now), this.castDelay());
    this.#p.castBlock(this.castBlockLine(now));
    return slots;
  }

  // The slot menu of a spell-bar slot: the companion slot turns to the next
  // form through the chat command. Whether a menu opened.
  openSlotMenu(index) {
    const id = this.syncBar()[index];
    if (id !== DruidSpell.summonWolf) return false;
    const byte = this.#p.character?.companion ?? 0;
    if (!companionForms(byte)) return false;
    this.#p.client.chat(companionCommand(nextCompanionForm(byte)));
    return true;
  }

  // New readied spells: shown at once and saved; when saving fails the old
  // keys come back and the failure shows.
  async assign(keys) {
    const { client, character, slot } = this.#p;
    const old = this.#p.spellKeys();
    const next = Array.from({ length: old.length || 14 }, (_, i) => {
      const k = keys?.[i];
      const id = typeof k === 'object' && k !== null ? k.spell : k;
      return Number.isInteger(id) && id >= 1 && id <= 65535 ? id : 0;
    });
    this.#p.setSpellKeys(next);
    this.syncBar();
    this.#p.refreshSheet();
    this.#p.refreshHud();
    try {
      await client.saveCharacter(character, slot, { spellKeys: next });
      if (character) character.spellKeys = next.slice();
      return true;
    } catch (error) {
      if (this.#p.spellKeys() === next) {
        this.#p.setSpellKeys(old);
        this.syncBar();
        this.#p.refreshSheet();
        this.#p.refreshHud();
      }
      this.#p.toast(error?.message ?? String(error), 'bad');
      return false;
    }
  }
}
