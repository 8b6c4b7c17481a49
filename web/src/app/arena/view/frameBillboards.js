// The billboards of one frame, in the order the renderers expect them: the
// arena's objects with the shrines in their current state, every placed
// player and monster with its pose, step, tint and name plate, the debug
// lineups, the marks on the ground, the effects on bodies, the pool labels,
// then the objectives, the spell effects, the spell objects, the Cradle and
// the waystones. Names on plates are drawn as canvas text by the renderers,
// never as markup.

import { propBillboards } from '../../../../engine/src/world/arena.js';
import { CradleTracker, ShrineTracker, cradleArt, keystoneShrine, waystoneArt } from '../../../../engine/src/art/packs/objectivePacks.js';
import { lookArtLibrary } from '../../../../engine/src/art/packs/characterPacks.js';
import { lookSizeFactor } from '../../../../engine/src/game/lookRegistry.js';
import { archName } from '../../../../engine/src/game/classes/classes.js';
import { WalkTracker } from '../../../../engine/src/rules/walkTracker.js';
import { healerSeesNeed } from '../../../../engine/src/rules/aim.js';
import { bodyFrameSet, bodyPose } from '../../../../engine/src/game/bodies.js';
import { monsterLabel } from '../../../../engine/src/game/matches/monsters.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { poolIndexOf, poolSites } from '../combat/casting.js';
import { titleWithSeason } from '../../character/seasonTexts.js';
import { guildNamesMode } from '../../display/guildNames.js';
import { nameplateText } from '../../display/guildRules.js';
import { eventMarkBillboards, ringSprite, ultMarkBillboards } from './groundMarks.js';
import { bodyLineupBillboards, makeLineup, objectLineupBillboards } from './debugLineups.js';
import { cradlePosition } from '../objectives/escortHud.js';
import { MarkMasks, inMarkMask } from '../objectives/markMasks.js';
import { takePorts } from '../../ui/ports.js';
import {
  allyBarsSetting, isAlly, onTeamColours, orderEmblem, showsAllyBars, teamMarkLetter, teamMarksSetting,
} from '../../display/hudSettings.js';
import {
  BILLBOARD_TIMES, BODY, CRADLE_OBSTACLE, DITHERED_NPC_ART, DRUID_CLASS, DRUID_LOOK, GHOST_TABLE, GOBLIN_TINT, HARD_CONTROLS,
  NPC_TINTS, POOL_LABEL_RANGE, STATUS_COLOURS, STATUS_MARKS, VIEW_COLOURS, plateTexts,
} from './frameBillboardsTable.js';

const SHRINE_NONE = 255;
const CELL = 64;
const isOrder = (team) => team >= 1 && team <= 3;

// The view colours from a reader of custom properties (name → text, empty
// when unset), with their defaults.
export function readViewColours(read) {
  const out = {};
  for (const [key, property, fallback] of VIEW_COLOURS) {
    let value = '';
    try {
      value = String(read(property) ?? '').trim();
    } catch {
      value = '';
    }
    out[key] = value || fallback;
  }
  return out;
}

const pageProperty = (name) => {
  const root = globalThis.document?.documentElement;
  return root && typeof globalThis.getComputedStyle === 'function' ? globalThis.getComputedStyle(root).getPropertyValue(name) : '';
};

// How a remote body stands: {dead, dying, ghost, crouching, flying, walking,
// pose, step, height}. `sinceDeath` in ms on the system clock; `now` the page
// time of the animation.
export function bodyState(p, { now, sinceDeath, walking, floats }) {
  const dead = Boolean(p.dead);
  const dying = dead && sinceDeath < BILLBOARD_TIMES.dyingMs;
  const ghost = dead && !dying;
  const crouching = !dead && (p.status & BODY.crouchBit) !== 0;
  const flying = (p.status & BODY.flyBit) !== 0 || (Boolean(floats) && !dead);
  const pose = bodyPose({ dead, dying, flying, crouching });
  let step = 0;
  if (dying) step = Math.floor(Math.max(0, sinceDeath) / BILLBOARD_TIMES.dyingStepMs);
  else if (walking) step = Math.floor(now / BILLBOARD_TIMES.walkStepMs);
  const height = dying ? 0 : crouching ? BODY.crouchHeight : BODY.height;
  return { dead, dying, ghost, crouching, flying, walking: Boolean(walking), pose, step, height };
}

// The first status mark a body has, as a plate status, or undefined.
export function statusMark(has) {
  const held = HARD_CONTROLS.some((kind) => has(kind));
  for (const mark of STATUS_MARKS) {
    if (mark.notHeld && held) continue;
    if (has(mark.kind)) return { text: mark.name, color: mark.calm ? STATUS_COLOURS.calm : STATUS_COLOURS.control };
  }
  return undefined;
}

// The line under a player's name: {sub, subColor}. `info` is the player's
// season record ({title, season, dev, cm}); `guildSub` the guild's line
// (the full guild display). A developer's "Dev" takes the developer colour,
// except on a bounty's plate, which keeps one colour.
export function titleLine(info, guildSub, bounty, colours) {
  if (info?.dev) return bounty ? { sub: plateTexts.dev } : { sub: plateTexts.dev, subColor: colours.dev };
  if (info?.cm) return { sub: plateTexts.cm(info.title) };
  if (guildSub) return { sub: guildSub };
  const title = titleWithSeason(info?.title, info?.season);
  return title ? { sub: title } : {};
}

// A remote body's name plate. `v` holds what it depends on: colours, ffa,
// myTeam, myClass, state (bodyState), monster ({name,...}) and its status
// ({hpPct, winding}), bounty, goblin ({hp, maxHp}), orb (the order carried),
// teamHealth (0..100), marks, allyBars, shownName (the name with its guild
// display and Arch Magus mark), title ({sub, subColor}), laurel, status (a
// plate status), emblem (order → an image or nothing).
export function nameplateFor(p, v) {
  const { colours, ffa, state } = v;
  const name = String(p.name ?? '');
  if (v.monster) {
    return { text: monsterLabel(v.monster, state.dead ? undefined : v.monsterStatus, state.dead), color: colours.ffaEnemy };
  }
  const orderColour = ffa ? colours.ffaEnemy : colours[`team${isOrder(p.team) ? p.team : 0}`];
  let plate;
  if (v.bounty) plate = { text: plateTexts.bounty(name), color: colours.bounty };
  else if (v.goblin && !state.dead && v.goblin.maxHp > 0 && v.goblin.hp > 0) {
    plate = { text: plateTexts.goblin(name, Math.round((100 * v.goblin.hp) / v.goblin.maxHp)), color: colours.goblin };
  } else if (state.ghost) plate = { text: plateTexts.ghost(name), color: colours.muted, minor: true };
  else if (v.orb !== undefined) plate = { text: plateTexts.orb(name, orderNames[v.orb] ?? orderNames[0]), color: orderColour };
  else plate = { text: v.shownName ?? name, color: orderColour };
  if (healerSeesNeed({ class: v.myClass }, p)) plate.outline = colours.hurtOutline;
  if (state.ghost) return plate;
  if (v.title?.sub) {
    plate.sub = v.title.sub;
    if (v.title.subColor) plate.subColor = v.title.subColor;
  }
  if (v.laurel) plate.laurel = colours.laurel;
  if (v.status) plate.status = v.status;
  if (!ffa && v.marks) {
    const letter = teamMarkLetter(p.team, ffa);
    if (letter) {
      plate.mark = letter;
      plate.markColor = orderColour;
      const image = v.emblem?.(p.team);
      if (image) plate.markImg = image;
    }
  }
  if (!ffa && v.allyBars && !state.dead && isAlly(v.myTeam, p.team, ffa) && Number.isFinite(v.teamHealth)) {
    plate.bar = v.teamHealth / 100;
    plate.barColor = orderColour;
  }
  return plate;
}

// Asks the look library for an art: full colour when it has such a pack.
function askLook(looks, art) {
  if (!art || !looks) return;
  if (looks.wantsRgba?.(art)) looks.wantRgba?.(art);
  else looks.want?.(art);
}

// The art a remote body is drawn with, or nothing (the wire figure and its
// tints). A monster shows its fallback art until its own has loaded; a
// tinted non-player character shows nothing until its art has; a Druid
// without art of its own wears the Druid look once that has loaded (asked
// for meanwhile, so that it does load); a player's own look is prefetched.
export function bodyArt(p, { monster, tinted, looks }) {
  const loaded = (art) => Boolean(looks?.loaded?.(art));
  if (monster) {
    const own = monster.art ?? p.art;
    if (own && monster.fallbackArt && !loaded(own)) {
      askLook(looks, own);
      return monster.fallbackArt;
    }
    return own;
  }
  if (tinted) {
    if (loaded(p.art)) return p.art;
    askLook(looks, p.art);
    return undefined;
  }
  if (p.art) {
    looks?.prefetch?.(p.art);
    return p.art;
  }
  if (p.class === DRUID_CLASS) {
    if (loaded(DRUID_LOOK)) return DRUID_LOOK;
    askLook(looks, DRUID_LOOK);
  }
  return undefined;
}

// Label-only plates over the pool sites near the eye, except the pool the
// eye stands in. `sites`: the pool sites by index ({index, marker}); `pools`
// [{id, team, bias}].
export function poolLabels(sites, pools, eye, standingIn, colours) {
  const out = [];
  for (const site of sites.values()) {
    if (site.index === standingIn) continue;
    const { x, y, z } = site.marker;
    if (Math.hypot(x - eye.x, y - eye.y) > POOL_LABEL_RANGE) continue;
    const pool = pools?.find((q) => q.id === site.index);
    const biased = pool && isOrder(pool.team) && pool.bias > 0;
    const nameplate = biased
      ? { text: plateTexts.poolBiased(orderNames[pool.team], Math.round(pool.bias)), color: colours[`team${pool.team}`] }
      : { text: plateTexts.poolNeutral, color: colours.muted };
    out.push({ x, y, z, labelOnly: true, noTarget: true, nameplate });
  }
  return out;
}

// A mark's mask as the renderers clip decals with ({x0, y0, cell, n,
// bits}), keeping the cells the mask keeps; one record per mask, so the
// renderers' per-mask caches hold.
const drawnMasks = new WeakMap();
function drawnMask(mask) {
  if (!mask || mask.bits) return mask;
  let drawn = drawnMasks.get(mask);
  if (!drawn) {
    drawn = { ...mask, n: Math.round(Math.sqrt(mask.covered?.length ?? 0)), bits: mask.covered };
    drawnMasks.set(mask, drawn);
  }
  return drawn;
}

// A part of its own, `FrameBillboards`, made by the controller with its
// ports:
//
//   client, arena, book, character, team   the game client, the arena, the spell book, the player's character and order
//   pose                                    the own body, its facing and crouch (read only)
//   eye()                                   where the view stands: the free camera, else the own body
//   clientConfigTick(now), placeRemotes(now, dt), shownAt(id)   the remote players
//   monsterOf(id)                           the monster a body is, or nothing
//   drawerCtx(placed), fx(), spellObjects(), controlFx(), druidFx(), bardFx(), ultFx()   the spell-effect drawers
//   orbBillboards(now, positionOf), waystoneBillboards(now)   the objectives' billboards
//
// The objectives sit below the view: what they need of the frame (where a
// body stands, where the Cradle is) they get through `bodyAt` and `cradleAt`,
// which the controller hands them. `looks` and `markMasks` replace the
// page's look library and the marks' masks (tests).
export class FrameBillboards {
  static PORTS = Object.freeze([
    'client', 'arena', 'book', 'character', 'team', 'pose', 'eye', 'clientConfigTick', 'placeRemotes', 'shownAt', 'monsterOf',
    'bodyBillboards', 'spellBillboards', 'drawsMark', 'orbBillboards', 'waystoneBillboards',
  ]);

  #p;
  #looks;
  #markMasks;
  #shrineLooks = new ShrineTracker();
  #cradleLook = new CradleTracker();
  #walks = new WalkTracker();
  #lineups = { bodies: undefined, objects: undefined };
  #cradleAt;
  #cradleBlocks = false;
  #coloursAt = -Infinity;
  #viewColours;
  #ringSprites = new Map();
  #poolSites;
  #offs = [];

  constructor(ports, { looks = lookArtLibrary(), markMasks = new MarkMasks() } = {}) {
    this.#p = takePorts('The frame billboards', ports, FrameBillboards.PORTS);
    this.#looks = looks;
    this.#markMasks = markMasks;
    const sprites = this.#p.arena.sprites;
    sprites?.setShrineArt?.(keystoneShrine);
    sprites?.setWaystoneArt?.(waystoneArt);
    sprites?.setEscortArt?.(cradleArt);
    keystoneShrine.load?.()?.catch?.(() => {});
    this.#viewColours = readViewColours(pageProperty);
    // A change of team colours or of the colour scheme is read at once.
    const again = () => {
      this.#coloursAt = -Infinity;
    };
    this.#offs.push(onTeamColours(again));
    const scheme = globalThis.matchMedia?.('(prefers-color-scheme: dark)');
    if (scheme?.addEventListener) {
      scheme.addEventListener('change', again);
      this.#offs.push(() => scheme.removeEventListener('change', again));
    }
  }

  // The Cradle stands in the way of bodies no longer; the colour watchers go.
  dispose() {
    if (this.#cradleBlocks) this.#p.arena.obstacles = undefined;
    for (const off of this.#offs.splice(0)) off();
  }

  // The view colours, read again at most every 2 s.
  colours(now) {
    if (now - this.#coloursAt >= BILLBOARD_TIMES.coloursMs) {
      this.#coloursAt = now;
      this.#viewColours = readViewColours(pageProperty);
    }
    return this.#viewColours;
  }

  // The shadow behind the names drawn on the view, as last read.
  nameShadow() {
    return this.#viewColours?.nameShadow;
  }

  // This frame's billboards. `now` is the animation frame's page time.
  billboards(now, dt) {
    const { arena, client } = this.#p;
    const colours = this.colours(now);
    const out = [];

    // 1. The objects, with the shrines as they stand now.
    let states;
    if (client.shrines?.length) {
      states = new Map();
      for (const s of client.shrines) {
        if (s.id === SHRINE_NONE) continue;
        const keystone = this.#shrineLooks.update(s.id, s.team, s.bias, now);
        states.set(s.id, { team: s.team, bias: s.bias, keystone });
      }
    }
    if (arena.grid && arena.olist) for (const b of propBillboards(arena, now, states)) out.push(b);

    // 2-3. The play-out buffer's frame, then every placed body.
    this.#p.clientConfigTick(now);
    const motionNow = client.motionNow();
    client.motion.frame(motionNow);
    const placed = this.#p.placeRemotes(motionNow, dt);
    const ctx = this.#bodyContext(colours);
    for (const p of placed) {
      const b = this.#bodyBillboard(p, now, ctx);
      if (b) out.push(b);
    }

    // 4. The debug lineups.
    this.#lineupBillboards(now, out);

    // 5-6. Meteors, monster pulses and ultimates on the ground, on the
    // client's clock their times come in.
    const clientNow = ctx.clientNow;
    const env = this.#markEnv(clientNow);
    eventMarkBillboards(client.eventMarks, clientNow, env, out);
    ultMarkBillboards(client.ultMarks?.values?.(), clientNow, env, out);

    // 7. Effects on and around bodies, when the arena runs them; then the
    // masks not asked for this frame go.
    for (const b of this.#p.bodyBillboards(now, placed, env.mask)) out.push(b);
    this.#markMasks?.endFrame?.();

    // 8. Pool labels near the eye.
    const eye = this.#p.eye();
    this.#poolSites ??= poolSites(arena);
    const sites = this.#poolSites.sites;
    if (eye && sites?.size) {
      const cell = arena.grid.fields(Math.floor(eye.x / CELL), Math.floor(eye.y / CELL));
      for (const b of poolLabels(sites, client.pools, eye, poolIndexOf(cell?.[8] ?? 0), colours)) out.push(b);
    }

    // 9. The orbs, spell effects, spell objects, the Cradle and the
    // waystones.
    for (const b of this.#p.orbBillboards(now, (id) => this.#bodyAt(id))) out.push(b);
    const blending = Boolean(arena.translucency);
    for (const b of this.#p.spellBillboards(now, blending)) out.push(b);
    this.#cradleBillboards(now, clientNow, out);
    for (const b of this.#p.waystoneBillboards(now)) out.push(b);
    return out;
  }

  // Where a body stands this frame (the own body included), with its height.
  bodyAt(id) {
    return this.#bodyAt(id);
  }

  #bodyAt(id) {
    const { client, pose } = this.#p;
    const me = client.arenaPlayerId;
    const at = id === me ? pose.body : this.#p.shownAt(id);
    if (!at) return undefined;
    const height = id === me ? (pose.crouching ? BODY.crouchHeight : BODY.height) : BODY.height;
    return { x: at.x, y: at.y, z: at.z, height };
  }

  // Where the Escort's Cradle stood in the last frame, or nothing.
  cradleAt() {
    return this.#cradleAt;
  }

  // What the ground marks need of the arena: the monsters, the spell-skin
  // art, the ring sprites, the marks' masks (when the masks are kept) and
  // which marks the ultimate effects draw themselves.
  #markEnv(now) {
    const { arena, book } = this.#p;
    const skins = arena.sprites?.skinArtSet;
    const masks = this.#markMasks;
    return {
      monsterOf: (id) => this.#p.monsterOf(id),
      skinReady: (art, part) => {
        if (!skins) return false;
        if (skins.ready?.(art, part) === true) return true;
        skins.want?.(art);
        return false;
      },
      sprite: (spellId) => {
        if (!this.#ringSprites.has(spellId)) this.#ringSprites.set(spellId, ringSprite(book, spellId));
        return this.#ringSprites.get(spellId);
      },
      mask: masks ? (kind, x, y, z, radius, eye) => drawnMask(masks.get(arena, { kind, x, y, z, radius }, eye, now)) : () => undefined,
      covers: inMarkMask,
      drawsMark: (ultimate, key) => this.#p.drawsMark(ultimate, key),
    };
  }

  // The lineups set from the debug view, stood on the floor.
  #lineupBillboards(now, out) {
    const { bodies, objects } = this.#lineups;
    if (!bodies && !objects) return;
    const grid = this.#p.arena.grid;
    const floorAt = (x, y, z) => {
      const h = grid?.surfaceAt?.(x, y, {})?.floorH;
      return Number.isFinite(h) ? h : z;
    };
    for (const b of bodyLineupBillboards(bodies, now, floorAt)) out.push(b);
    for (const b of objectLineupBillboards(objects, now, floorAt)) out.push(b);
  }

  // A lineup from the debug view in front of the eye; nothing (or an empty
  // list) clears it. Gives how many stand in it.
  setLineup(kind, items) {
    const eye = this.#p.eye();
    const spots = eye ? makeLineup(items, eye, this.#p.pose.yaw ?? 0) : undefined;
    this.#lineups[kind === 'objects' ? 'objects' : 'bodies'] = spots;
    return spots?.length ?? 0;
  }

  // The debug view's entries of the frame's billboards.
  billboardDebugEntries() {
    const part = this;
    const client = this.#p.client;
    return {
      // A row of bodies ({class, model, art, mage, tone, team, pose, label})
      // in front of the eye; nothing clears it.
      bodyLineup(items) { return part.setLineup('bodies', items); },
      // A row of Cradle and Keystone looks ({kind, state, team}).
      objectLineup(items) { return part.setLineup('objects', items); },
      get cradleAt() { return part.#cradleAt ? { ...part.#cradleAt } : undefined; },
      get orbs() { return client.orbs; },
    };
  }

  // The Escort's Cradle where it is now (extrapolated along its heading),
  // with its state and floor effects; while an escort runs it also stands
  // in the way of bodies.
  #cradleBillboards(now, clientNow, out) {
    const { arena, client } = this.#p;
    const escort = client.escort;
    if (!escort?.on) {
      if (this.#cradleBlocks) {
        arena.obstacles = undefined;
        this.#cradleBlocks = false;
        this.#cradleLook.reset();
      }
      this.#cradleAt = undefined;
      return;
    }
    const at = cradlePosition(escort, clientNow);
    this.#cradleAt = at;
    arena.obstacles = [{ x: at.x, y: at.y, z: at.z, r: CRADLE_OBSTACLE.r, h: CRADLE_OBSTACLE.h }];
    this.#cradleBlocks = true;
    const state = this.#cradleLook.update(escort, at, now);
    out.push({ x: at.x, y: at.y, z: at.z, facing: escort.direction ?? 0, imagenum: 0, step: state.frame, height: 0, noTarget: true, escort: state });
    for (const fx of this.#cradleLook.effects(now)) {
      out.push({ x: fx.x, y: fx.y, z: fx.z, facing: 0, imagenum: 0, step: fx.frame, height: 0, noTarget: true, fxOnly: true, escort: fx });
    }
  }

  // What every body of the frame shares.
  #bodyContext(colours) {
    const { client, character, team } = this.#p;
    const ffa = !isOrder(team);
    return {
      colours,
      ffa,
      myTeam: team,
      myClass: character?.class,
      marks: teamMarksSetting.read() !== false,
      allyBars: showsAllyBars(allyBarsSetting.read(), character?.class),
      guildMode: guildNamesMode(),
      clientNow: client.now(),
      wallNow: Date.now(),
    };
  }

  // One remote player's or monster's billboard at its shown position.
  #bodyBillboard(p, now, ctx) {
    const { arena, client } = this.#p;
    const at = this.#p.shownAt(p.id);
    if (!at) return undefined;
    const monster = this.#p.monsterOf(p.id);
    const goblin = client.arenaEvents?.goblin?.id === p.id ? client.arenaEvents.goblin : undefined;
    const tintFamily = p.npc && !monster ? NPC_TINTS[p.art] : undefined;
    const sinceDeath = p.dead && p.deadSince ? ctx.wallNow - p.deadSince : Infinity;
    const walking = this.#walks.walking({ id: p.id, seenAt: p.seenAt, speed: p.speed }, ctx.clientNow);
    const state = bodyState(p, { now, sinceDeath, walking, floats: monster?.floats });
    const imagenum = bodyFrameSet(p.class, p.model, state.pose);
    let z = at.z;
    if (monster?.floats && !state.dead) z += BODY.bobBase + BODY.bobSwing * Math.sin(now / BILLBOARD_TIMES.bobPeriodMs);
    const b = {
      x: at.x, y: at.y, z, facing: p.direction ?? 0, imagenum, step: state.step, dying: state.dying, height: state.height,
      fallbackColor: BODY.fallbackColor, bodyId: p.id,
    };
    const looks = this.#looks;
    const art = bodyArt(p, { monster, tinted: Boolean(tintFamily), looks });
    if (art) {
      b.art = art;
      const scale = lookSizeFactor(art);
      if (scale !== 1) b.drawScale = scale;
    }
    const order = ctx.ffa || tintFamily || monster || !isOrder(p.team) ? 0 : p.team;
    b.body = { mage: p.mage, tone: p.tone, team: order };
    // Tints stand in while the art is missing.
    const artReady = art ? Boolean(looks?.loaded?.(art) || arena.sprites?.lookRgba?.(art, imagenum, b.facing, b.step, b.dying)) : false;
    if (!artReady) {
      if (goblin) b.tint = GOBLIN_TINT;
      else if (tintFamily) {
        b.tint = tintFamily;
        if (p.art === DITHERED_NPC_ART && !state.ghost) b.dither = true;
      } else if (monster) {
        b.tint = monster.kind;
        if (monster.seeThrough && !state.ghost) b.dither = true;
      }
    }
    if (client.arenaEvents?.bountyId === p.id && p.id !== 0) b.glow = BODY.bountyGlow;
    if (state.ghost) {
      if (arena.translucency?.has?.(GHOST_TABLE)) b.translucencyTable = GHOST_TABLE;
      else b.dither = true;
    }
    if (arena.grid?.waterDepthAt?.(at.x, at.y) > 0) {
      const surface = arena.grid.surfaceAt(at.x, at.y, {}).floorH;
      if (Number.isFinite(surface)) b.clipZ = surface;
    }
    const orb = client.orbs?.find?.((o) => o.carrier === p.id && o.carrier !== 0)?.team;
    const bounty = client.arenaEvents?.bountyId === p.id && p.id !== 0;
    const info = client.seasonTitleOf(p.name);
    // The full guild display puts the guild's name on a line of its own.
    const [shownName, guildLine = ''] = String(nameplateText(String(p.name ?? ''), client.guildOf(p.name), ctx.guildMode)).split('\n');
    b.nameplate = nameplateFor(p, {
      ...ctx,
      state,
      monster,
      monsterStatus: client.monsters?.get(p.id),
      bounty,
      goblin,
      orb,
      shownName: archName(shownName, p.class),
      title: titleLine(info, guildLine, bounty, ctx.colours),
      laurel: client.laurelOf(p.name) > 0,
      status: state.ghost ? undefined : statusMark((kind) => Boolean(client.status(p.id, kind))),
      teamHealth: client.teamHealth?.get(p.id),
      emblem: orderEmblem,
    });
    return b;
  }
}
