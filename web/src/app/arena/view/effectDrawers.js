// The arena's effect drawers, made with the controller and fed by the
// server's spell events in a fixed order: the ultimate and Bard effects may
// mute an impact (their own visuals replace it), the Druid sounds and
// effects get their say next, and the plain spell effects draw what is
// left. Also the per-frame step of the drawers, the spell walls and signs
// of the spell objects, the billboards the effects draw on and around the
// bodies, and the context the drawers share (where each body is drawn).
//
// A part of its own, `EffectDrawers`, made by the controller with its
// ports:
//
//   client      the game client (players, spell objects, songs, statuses, monsters)
//   arena       the arena played (its grid, sprites, wall textures)
//   book        the spell book
//   sounds      the audio engine, or null
//   character   the own character, or null
//   team()      the own order
//   pose        the own body and whether it crouches
//   shownAt(id) where another body is drawn this frame, or nothing
//
// The drawers are its own: casting reaches the spell effects and spell
// objects, the own movement the rune launcher, through the operations that
// answer them.

import { SpellFx } from '../../../../engine/src/spells/spellFx.js';
import { LaunchRunes, SpellObjects } from '../../../../engine/src/spells/spellObjects.js';
import { ControlFx, UltimateFx } from '../../../../engine/src/spells/ultimateFx.js';
import { BardFx } from '../../../../engine/src/spells/bardFx.js';
import { DruidFx } from '../../../../engine/src/spells/druidFx.js';
import { DruidSounds } from '../../../../engine/src/spells/druidSounds.js';
import { ControlKind } from '../../../../engine/src/spells/ultimateFxTable.js';
import { CROUCH_EYE_HEIGHT, EYE_HEIGHT } from '../../../../engine/src/world/walker.js';
import { monsterSkin, monsterSkinFallback } from '../../../../engine/src/game/matches/monsters.js';
import { skinArtByWire, skinOfBody } from '../../../../engine/src/game/spells/spellSkins.js';
import { showOthersSkins } from '../../display/displayPrefs.js';
import { takePorts } from '../../ui/ports.js';
import { HARD_CONTROLS } from './frameBillboardsTable.js';

const BODY_HEIGHT = Object.freeze({ crouched: 32, standing: 64 });
const FLOOR_REACH = Object.freeze({ above: 32, below: 256 });
const BASTION = 6;
const FIRED = 0;

// The grid's floor under a point when it lies from 32 above to 256 below it,
// else the point's own height.
function floorNear(arena, x, y, z) {
  const floor = arena?.grid?.floorAtHeight(x, y, z);
  return Number.isFinite(floor) && floor <= z + FLOOR_REACH.above && floor >= z - FLOOR_REACH.below ? floor : z;
}

export class EffectDrawers {
  static PORTS = Object.freeze(['client', 'arena', 'book', 'sounds', 'character', 'team', 'pose', 'shownAt']);

  #p;

  // The drawers, plain fields so that a test may stand one in.
  fx;
  objects;
  launchRunes;
  controlFx;
  ultFx;
  bardFx;
  druidFx;
  druidSounds;

  constructor(ports) {
    this.#p = takePorts('The effect drawers', ports, EffectDrawers.PORTS);
    const { client, arena, book, sounds, pose } = ports;
    const bank = arena?.sprites;
    const packOf = () => {
      try {
        return bank?.spellFxPack ?? undefined;
      } catch {
        return undefined;
      }
    };
    const me = () => ({
      id: client.arenaPlayerId, x: pose.body.x, y: pose.body.y, z: pose.body.z,
      eye: pose.crouching ? CROUCH_EYE_HEIGHT : EYE_HEIGHT, height: pose.crouching ? BODY_HEIGHT.crouched : BODY_HEIGHT.standing,
    });
    this.fx = new SpellFx(book, arena, bank, sounds, me);
    this.objects = new SpellObjects(arena, book, bank, this.fx, arena?.wallTextures);
    this.launchRunes = new LaunchRunes(book);
    this.controlFx = new ControlFx(packOf);
    this.ultFx = new UltimateFx(packOf);
    this.bardFx = new BardFx(packOf);
    this.druidFx = new DruidFx(packOf);
    this.#hookSpellFx(client, bank);
    this.druidSounds = new DruidSounds(
      (id, at, volume) => sounds?.play?.(id, at, volume),
      (id, at, volume, region) => sounds?.loopAt?.(id, at, volume, region),
    );
    // The spell objects the client already knows, aged by the time since
    // they appeared.
    const now = performance.now();
    const known = [...(client.spellObjects?.values?.() ?? [])];
    if (known.length) {
      const at = client.now();
      const oldest = Math.max(0, ...known.map((o) => at - (o.at ?? at)));
      this.objects.apply(known, now, oldest);
    }
  }

  dispose() {
    for (const drawer of [this.ultFx, this.controlFx, this.bardFx, this.druidFx, this.druidSounds, this.launchRunes]) {
      try {
        drawer.clear();
      } catch {
        // a drawer that cannot clear is dropped with the arena anyway
      }
    }
  }

  // What the plain spell effects ask of the arena: whose spell skin a caster
  // wears (others' only while the player shows them), a monster's attack art
  // (its older kin's while its own pack is missing), a Bard's Crescendo stacks
  // and whether the Druid effects draw a spell's chain themselves.
  #hookSpellFx(client, bank) {
    this.fx.skinOf = (caster) => skinOfBody(caster, {
      me: client.arenaPlayerId,
      mine: skinArtByWire(client.arenaSkin),
      showOthers: showOthersSkins(),
      skinOf: (id) => client.players?.get(id)?.skin,
    });
    this.fx.npcSkinOf = (caster, spellId) => {
      const monster = client.monsterOf(caster);
      if (!monster) return undefined;
      const own = monsterSkin(monster, spellId);
      const skins = bank?.skinArtSet;
      return skins ? skins.drawn(own, monsterSkinFallback(monster, spellId)) : own;
    };
    this.fx.stacksOf = (bard) => (client.songs?.get(bard) ?? client.songs2?.get(bard))?.stacks ?? 0;
    this.fx.muteChain = (spellId) => this.druidFx.drawsChain(spellId);
  }

  // The spell effects (casting predicts and sounds its own casts with them),
  // the spell objects (casting aims a dispel at their signs) and the rune
  // launcher (the own movement reports and steps on runes with it).
  spellFx() {
    return this.fx;
  }

  spellObjects() {
    return this.objects;
  }

  runeLauncher() {
    return this.launchRunes;
  }

  // Where the drawers find the bodies (the client's players, or the bodies
  // placed this frame), with each one's class and, for companions and
  // monsters, its art (the Druid effects tell a Druid's and its companions'
  // doing by them); the spell walls, the signs, and the floor under a point.
  #drawerCtx(players = this.#p.client.players?.values?.() ?? []) {
    const { client, arena, pose } = this.#p;
    const me = client.arenaPlayerId;
    const body = pose.body;
    const posOf = (id) => (id === me ? pose.body : this.#p.shownAt(id));
    const bodies = [];
    for (const p of players) {
      const at = this.#p.shownAt(p.id);
      if (at) bodies.push({ id: p.id, x: at.x, y: at.y, z: at.z, team: p.team, dead: p.dead, cls: p.class, art: p.art, companion: p.companion });
    }
    if (body) {
      bodies.push({
        id: me, x: body.x, y: body.y, z: body.z, team: this.#p.team(), dead: Boolean(client.vitals?.dead), cls: this.#p.character?.class,
      });
    }
    return { me, posOf, bodies, walls: this.objects.walls, signs: this.objects.signRows(), floor: (x, y, z) => floorNear(arena, x, y, z) };
  }

  // The drawers' step of the frame.
  stepEffects(dt, now) {
    const ctx = this.#drawerCtx();
    try {
      this.fx.update(dt, now, ctx.bodies);
      this.druidSounds.frame(now, ctx);
    } catch (error) {
      console.error(error);
    }
  }

  // The spell walls of this frame: those run out go, the faces of the rest.
  spellWalls(now) {
    this.objects.expire(now);
    return this.objects.faces(now);
  }

  // ---- Billboards ----

  // The spell effects, then the spell objects' signs, told whether the
  // arena blends.
  spellBillboards(now, blending) {
    this.fx.blending = blending;
    return [...this.fx.billboards(now), ...this.objects.billboards(now, blending)];
  }

  // The control, Druid, Bard and ultimate effects, each asked for its own
  // draw list with the bodies where they are drawn this frame (`placed`) and
  // the marks' masks.
  bodyBillboards(now, placed, mask) {
    const { client } = this.#p;
    const ctx = { ...this.#drawerCtx(placed), mask };
    const { me, posOf, bodies } = ctx;
    const held = (id) => HARD_CONTROLS.some((kind) => client.status(id, kind));
    const skip = (kind, id) => kind === ControlKind.Root && Boolean(this.druidFx.drawsRoot(id, now));
    const lists = [
      this.controlFx.billboards(now, posOf, me, held, skip),
      this.druidFx.billboards(now, ctx),
      this.bardFx.billboards(now, ctx),
      this.ultFx.billboards(now, posOf, bodies, me, mask),
    ];
    return lists.flatMap((list) => list ?? []);
  }

  // Whether the ultimate effects draw an ultimate's ground mark themselves.
  drawsMark(ultimate, key) {
    return Boolean(this.ultFx.drawsMark(ultimate, key));
  }

  // ---- Spell events, in the drawers' order ----

  fxProjectile(ev, now) {
    return this.fx.projectile(ev, now);
  }

  fxImpact(ev, now) {
    const fx = this.fx;
    const ctx = this.#drawerCtx();
    const spell = ev.spellId;
    const deathSound = () => fx.relaySound(ev.spellId, 'death_sound', ev.x, ev.y, ev.casterId, now);
    if (this.ultFx.mute('impact', ev.casterId, spell, ev.targetId, now) || this.bardFx.muted('impact', ev.casterId, spell, ev.targetId, now)) {
      deathSound();
      return;
    }
    const druidSound = Boolean(this.druidSounds.impact(ev, now, ctx));
    if (this.druidFx.impact(ev, now, ctx)) {
      if (!druidSound) deathSound();
      return;
    }
    if (this.bardFx.impact(ev, now, ctx)) {
      deathSound();
      return;
    }
    fx.impact(ev, now, (id) => ctx.posOf(id), druidSound);
  }

  fxTargeted(ev, now) {
    const fx = this.fx;
    const ctx = this.#drawerCtx();
    const spell = ev.spellId;
    const hidden = this.ultFx.mute('targeted', ev.casterId, spell, ev.targetId, now) || this.bardFx.muted('targeted', ev.casterId, spell, ev.targetId, now);
    const drawn = !hidden && !ev.resisted && this.druidFx.targeted(ev, now, ctx);
    if (hidden || drawn) fx.targeted(ev.spellId, ev.targetId, ev.resisted, ctx.posOf(ev.targetId));
    else fx.targetedCast(ev, now, (id) => ctx.posOf(id));
    this.druidSounds.targeted(ev, now);
  }

  fxBolt(ev, now) {
    const fx = this.fx;
    const ctx = this.#drawerCtx();
    const spell = ev.spellId;
    const at = ctx.posOf(ev.targetId);
    if (this.ultFx.mute('bolt', ev.casterId, spell, ev.targetId, now)) {
      if (at) fx.relaySound(ev.spellId, 'effect_sound', at.x, at.y, ev.casterId, now);
      return;
    }
    fx.bolt(ev, ctx.posOf(ev.casterId), EYE_HEIGHT, now);
  }

  fxEffect(ev, now, keep) {
    const fx = this.fx;
    const ctx = this.#drawerCtx();
    const spell = ev.spellId;
    this.druidSounds.effect(ev, now, ctx);
    this.bardFx.effect(ev, now);
    const hidden = this.ultFx.mute('effect', ev.playerId, spell, ev.playerId, now);
    if (hidden || this.druidFx.effect(ev, now, ctx)) return;
    fx.effectOn(ev.spellId, () => ctx.posOf(ev.playerId), now, keep);
  }

  fxStatus(st, now) {
    const ctx = this.#drawerCtx();
    const msg = { ...st, sourceId: st.source ?? st.sourceId };
    this.druidFx.status(msg, now, ctx);
    this.bardFx.status(msg, now);
    this.druidSounds.status(msg, now, ctx);
    this.controlFx.onStatus(msg, now, ctx.posOf);
  }

  fxUltimate(ev, now) {
    const ctx = this.#drawerCtx();
    this.ultFx.onEvent(ev, now);
    this.druidFx.ult(ev, now, ctx);
    this.bardFx.ult(ev, now, ctx);
    if (ev.ultimate === BASTION && ev.phase === FIRED) this.objects.bastionFired(ev.casterId, ev.x, ev.y, ev.radius, now);
  }

  // Ley Aegis on a player for `ms`.
  aegis(playerId, ms, now) {
    this.controlFx.aegis(playerId, ms, now);
  }

  // A Bard's song changed.
  bardSong(song, now) {
    this.bardFx.song(song, now, this.#drawerCtx());
  }

  // ---- Spell objects ----

  // The server's spell objects of this moment.
  applySpellObjects(list, now) {
    this.objects.apply(list, now);
  }

  // A launch rune laid (`body` and `castAt` for the own rune), or gone.
  runePlaced(object, body, castAt) {
    this.launchRunes.placed(object, body, castAt);
  }

  runeGone(id) {
    this.launchRunes.gone(id);
  }
}
