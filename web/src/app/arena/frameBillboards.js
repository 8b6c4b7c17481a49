// The billboards of one frame, in the order the renderers expect them: the
// arena's objects with the shrines in their current state, every placed
// player and monster with its pose, step, tint and name plate, the pool
// labels, then the spell effects and the spell objects. Names on plates are
// drawn as canvas text by the renderers, never as markup.

import { propBillboards } from '../../../engine/src/world/arena.js';
import { ShrineTracker, cradleArt, keystoneShrine, waystoneArt } from '../../../engine/src/art/objectivePacks.js';
import { WalkTracker } from '../../../engine/src/rules/walkTracker.js';
import { healerSeesNeed } from '../../../engine/src/rules/aim.js';
import { bodyFrameSet, bodyPose } from '../../../engine/src/bodies.js';
import { monsterLabel } from '../../../engine/src/monsters.js';
import { orderNames } from '../../../engine/src/ordersTable.js';
import { ControlKind } from '../../../engine/src/spells/ultimateFxTable.js';
import { poolIndexOf, poolSites } from './casting.js';
import {
  allyBarsSetting, isAlly, onTeamColours, orderEmblem, showsAllyBars, teamMarkLetter, teamMarksSetting,
} from './hudSettings.js';
import {
  BILLBOARD_TIMES, BODY, DITHERED_NPC_ART, GHOST_TABLE, GOBLIN_TINT, HARD_CONTROLS, NPC_TINTS, POOL_LABEL_RANGE,
  STATUS_COLOURS, STATUS_MARKS, VIEW_COLOURS, plateTexts,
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

// A remote body's name plate. `v` holds what it depends on: colours, ffa,
// myTeam, myClass, state (bodyState), monster ({name,...}) and its status
// ({hpPct, winding}), bounty, goblin ({hp, maxHp}), orb (the order carried),
// teamHealth (0..100), marks, allyBars, title, laurel, status (a plate
// status), emblem (order → an image or nothing).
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
  else plate = { text: name, color: orderColour };
  if (healerSeesNeed({ class: v.myClass }, p)) plate.outline = colours.hurtOutline;
  if (state.ghost) return plate;
  if (v.title) plate.sub = v.title;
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

export function initFrameBillboards(c) {
  const { arena } = c.o;
  const sprites = arena.sprites;
  sprites?.setShrineArt?.(keystoneShrine);
  sprites?.setWaystoneArt?.(waystoneArt);
  sprites?.setEscortArt?.(cradleArt);
  keystoneShrine.load?.()?.catch?.(() => {});
  c.shrineLooks = new ShrineTracker();
  c.walks = new WalkTracker();
  c.coloursAt = -Infinity;
  c.viewColours = readViewColours(pageProperty);
  if (c.renderer) {
    c.renderer.nameCanvas = c.names ?? null;
    c.renderer.nameShadow = c.viewColours.nameShadow;
  }
  // A change of team colours or of the colour scheme is read at once.
  const again = () => {
    c.coloursAt = -Infinity;
  };
  c.cleanups.push(onTeamColours(again));
  const scheme = globalThis.matchMedia?.('(prefers-color-scheme: dark)');
  if (scheme?.addEventListener) {
    scheme.addEventListener('change', again);
    c.cleanups.push(() => scheme.removeEventListener('change', again));
  }
}

export const frameBillboardsMethods = {
  // The view colours, read again at most every 2 s.
  colours(now) {
    if (now - this.coloursAt >= BILLBOARD_TIMES.coloursMs) {
      this.coloursAt = now;
      this.viewColours = readViewColours(pageProperty);
      if (this.renderer) this.renderer.nameShadow = this.viewColours.nameShadow;
    }
    return this.viewColours;
  },

  // This frame's billboards. `now` is the animation frame's page time.
  billboards(now, dt) {
    const { arena, client } = this.o;
    const colours = this.colours(now);
    const out = [];

    // 1. The objects, with the shrines as they stand now.
    let states;
    if (client.shrines?.length) {
      states = new Map();
      for (const s of client.shrines) {
        if (s.id === SHRINE_NONE) continue;
        const keystone = this.shrineLooks.update(s.id, s.team, s.bias, now);
        states.set(s.id, { team: s.team, bias: s.bias, keystone });
      }
    }
    if (arena.grid && arena.olist) for (const b of propBillboards(arena, now, states)) out.push(b);

    // 2-3. The play-out buffer's frame, then every placed body.
    this.clientConfigTick?.(now);
    const motionNow = client.motionNow?.() ?? now;
    client.motion.frame(motionNow);
    const placed = this.placeRemotes(motionNow, dt);
    const ctx = this.bodyContext(colours);
    for (const p of placed) {
      const b = this.bodyBillboard(p, now, ctx);
      if (b) out.push(b);
    }

    // 7. Effects on and around bodies, when the arena runs them.
    this.effectBillboards(now, placed, out);

    // 8. Pool labels near the eye.
    const eye = this.viewOverride ?? this.body;
    this.poolSites ??= poolSites(arena);
    const sites = this.poolSites.sites;
    if (eye && sites?.size) {
      const cell = arena.grid.fields(Math.floor(eye.x / CELL), Math.floor(eye.y / CELL));
      for (const b of poolLabels(sites, client.pools, eye, poolIndexOf(cell?.[8] ?? 0), colours)) out.push(b);
    }

    // 9. Spell effects and spell objects.
    const blending = Boolean(arena.translucency);
    if (this.fx) {
      this.fx.blending = blending;
      for (const b of this.fx.billboards?.(now) ?? []) out.push(b);
    }
    const signs = this.objects?.billboards?.(now, blending);
    if (signs) for (const b of signs) out.push(b);
    return out;
  },

  // The control, Druid, Bard and ultimate effects, each asked for its own
  // draw list with the bodies where they are drawn this frame.
  effectBillboards(now, placed, out) {
    const { client } = this.o;
    if (!this.controlFx && !this.druidFx && !this.bardFx && !this.ultFx) return;
    const me = client.arenaPlayerId;
    const posOf = (id) => (id === me ? this.body : this.shown.get(id));
    const bodies = [];
    for (const p of placed) {
      const at = this.shown.get(p.id);
      if (at) bodies.push({ id: p.id, x: at.x, y: at.y, z: at.z, team: p.team, dead: p.dead });
    }
    if (this.body) bodies.push({ id: me, x: this.body.x, y: this.body.y, z: this.body.z, team: this.o.team, dead: Boolean(client.vitals?.dead) });
    const held = (id) => HARD_CONTROLS.some((kind) => client.status?.(id, kind));
    const skip = (kind, id) => kind === ControlKind.Root && Boolean(this.druidFx?.drawsRoot?.(id, now));
    const ctx = { bodies, posOf, me, walls: this.objects?.walls?.all?.() };
    const lists = [
      this.controlFx?.billboards?.(now, posOf, me, held, skip),
      this.druidFx?.billboards?.(now, ctx),
      this.bardFx?.billboards?.(now, ctx),
      this.ultFx?.billboards?.(now, posOf, bodies, me),
    ];
    for (const list of lists) if (list) for (const b of list) out.push(b);
  },

  // What every body of the frame shares.
  bodyContext(colours) {
    const { client, character, team } = this.o;
    const ffa = !isOrder(team);
    return {
      colours,
      ffa,
      myTeam: team,
      myClass: character?.class,
      marks: teamMarksSetting.read() !== false,
      allyBars: showsAllyBars(allyBarsSetting.read(), character?.class),
      clientNow: client.now?.() ?? Date.now(),
      wallNow: Date.now(),
    };
  },

  // One remote player's or monster's billboard at its shown position.
  bodyBillboard(p, now, ctx) {
    const { arena, client } = this.o;
    const at = this.shown.get(p.id);
    if (!at) return undefined;
    const monster = client.monsterOf?.(p.id);
    const goblin = client.arenaEvents?.goblin?.id === p.id ? client.arenaEvents.goblin : undefined;
    const tintFamily = p.npc && !monster ? NPC_TINTS[p.art] : undefined;
    const sinceDeath = p.dead && p.deadSince ? ctx.wallNow - p.deadSince : Infinity;
    const walking = this.walks.walking({ id: p.id, seenAt: p.seenAt, speed: p.speed }, ctx.clientNow);
    const state = bodyState(p, { now, sinceDeath, walking, floats: monster?.floats });
    const imagenum = bodyFrameSet(p.class, p.model, state.pose);
    let z = at.z;
    if (monster?.floats && !state.dead) z += BODY.bobBase + BODY.bobSwing * Math.sin(now / BILLBOARD_TIMES.bobPeriodMs);
    const b = {
      x: at.x, y: at.y, z, facing: p.direction ?? 0, imagenum, step: state.step, dying: state.dying, height: state.height,
      fallbackColor: BODY.fallbackColor, bodyId: p.id,
    };
    const art = monster?.art ?? p.art;
    if (art) b.art = art;
    const order = ctx.ffa || tintFamily || monster || !isOrder(p.team) ? 0 : p.team;
    b.body = { mage: p.mage, tone: p.tone, team: order };
    // Tints stand in while the art is missing.
    const artReady = art ? Boolean(arena.sprites?.lookRgba?.(art, imagenum, b.facing, b.step, b.dying)) : false;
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
    b.nameplate = nameplateFor(p, {
      ...ctx,
      state,
      monster,
      monsterStatus: client.monsters?.get(p.id),
      bounty: client.arenaEvents?.bountyId === p.id && p.id !== 0,
      goblin,
      orb,
      title: client.seasonTitleOf?.(p.name)?.title,
      laurel: client.laurelOf?.(p.name) > 0,
      status: state.ghost ? undefined : statusMark((kind) => Boolean(client.status?.(p.id, kind))),
      teamHealth: client.teamHealth?.get(p.id),
      emblem: orderEmblem,
    });
    return b;
  },
};
