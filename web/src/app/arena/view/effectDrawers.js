// The arena's effect drawers, made with the controller and fed by the
// server's spell events in a fixed order: the ultimate and Bard effects may
// mute an impact (their own visuals replace it), the Druid sounds and
// effects get their say next, and the plain spell effects draw what is
// left. Also the per-frame step of the drawers and the context they share
// (where each body is drawn).
//
// Reads from the controller: `o` (client, arena, book, sounds), `body`,
// `shown`, `crouching`, `cleanups`.

import { SpellFx } from '../../../../engine/src/spells/spellFx.js';
import { LaunchRunes, SpellObjects } from '../../../../engine/src/spells/spellObjects.js';
import { ControlFx, UltimateFx } from '../../../../engine/src/spells/ultimateFx.js';
import { BardFx } from '../../../../engine/src/spells/bardFx.js';
import { DruidFx } from '../../../../engine/src/spells/druidFx.js';
import { DruidSounds } from '../../../../engine/src/spells/druidSounds.js';
import { CROUCH_EYE_HEIGHT, EYE_HEIGHT } from '../../../../engine/src/world/walker.js';
import { monsterSkin, monsterSkinFallback } from '../../../../engine/src/game/matches/monsters.js';
import { skinArtByWire, skinOfBody } from '../../../../engine/src/game/spells/spellSkins.js';
import { showOthersSkins } from '../../display/displayPrefs.js';

const BODY_HEIGHT = Object.freeze({ crouched: 32, standing: 64 });
const FLOOR_REACH = Object.freeze({ above: 32, below: 256 });
const BASTION = 6;
const FIRED = 0;

// Builds the drawers on the controller: `fx`, `objects`, `launchRunes`,
// `controlFx`, `ultFx`, `bardFx`, `druidFx`, `druidSounds`.
export function initEffectDrawers(c) {
  const { client, arena, book, sounds } = c.o;
  const bank = arena?.sprites;
  const packOf = () => {
    try {
      return bank?.spellFxPack ?? undefined;
    } catch {
      return undefined;
    }
  };
  const me = () => ({
    id: client.arenaPlayerId, x: c.body.x, y: c.body.y, z: c.body.z,
    eye: c.crouching ? CROUCH_EYE_HEIGHT : EYE_HEIGHT, height: c.crouching ? BODY_HEIGHT.crouched : BODY_HEIGHT.standing,
  });
  c.fx = new SpellFx(book, arena, bank, sounds, me);
  c.objects = new SpellObjects(arena, book, bank, c.fx, arena?.wallTextures);
  c.launchRunes = new LaunchRunes(book);
  c.controlFx = new ControlFx(packOf);
  c.ultFx = new UltimateFx(packOf);
  c.bardFx = new BardFx(packOf);
  c.druidFx = new DruidFx(packOf);
  hookSpellFx(c, client, bank);
  c.druidSounds = new DruidSounds(
    (id, at, volume) => sounds?.play?.(id, at, volume),
    (id, at, volume, region) => sounds?.loopAt?.(id, at, volume, region),
  );
  // The spell objects the client already knows, aged by the time since
  // they appeared.
  const now = performance.now();
  const known = [...(client.spellObjects?.values?.() ?? [])];
  if (known.length) {
    const at = client.now?.() ?? now;
    const oldest = Math.max(0, ...known.map((o) => at - (o.at ?? at)));
    c.objects.apply(known, now, oldest);
  }
  c.cleanups.push(() => {
    for (const drawer of [c.ultFx, c.controlFx, c.bardFx, c.druidFx, c.druidSounds, c.launchRunes]) {
      try {
        drawer?.clear?.();
      } catch {
        // a drawer that cannot clear is dropped with the arena anyway
      }
    }
  });
}

// What the plain spell effects ask of the arena: whose spell skin a caster
// wears (others' only while the player shows them), a monster's attack art
// (its older kin's while its own pack is missing), a Bard's Crescendo stacks
// and whether the Druid effects draw a spell's chain themselves.
function hookSpellFx(c, client, bank) {
  c.fx.skinOf = (caster) => skinOfBody(caster, {
    me: client.arenaPlayerId,
    mine: skinArtByWire(client.arenaSkin),
    showOthers: showOthersSkins(),
    skinOf: (id) => client.players?.get(id)?.skin,
  });
  c.fx.npcSkinOf = (caster, spellId) => {
    const monster = client.monsterOf(caster);
    if (!monster) return undefined;
    const own = monsterSkin(monster, spellId);
    const skins = bank?.skinArtSet;
    return skins ? skins.drawn(own, monsterSkinFallback(monster, spellId)) : own;
  };
  c.fx.stacksOf = (bard) => (client.songs?.get(bard) ?? client.songs2?.get(bard))?.stacks ?? 0;
  c.fx.muteChain = (spellId) => c.druidFx.drawsChain(spellId);
}

// The grid's floor under a point when it lies from 32 above to 256 below it,
// else the point's own height.
function floorNear(arena, x, y, z) {
  const floor = arena?.grid?.floorAtHeight(x, y, z);
  return Number.isFinite(floor) && floor <= z + FLOOR_REACH.above && floor >= z - FLOOR_REACH.below ? floor : z;
}

export const effectDrawerMethods = {
  // Where the drawers find the bodies (the client's players, or the bodies
  // placed this frame), with each one's class and, for companions and
  // monsters, its art (the Druid effects tell a Druid's and its companions'
  // doing by them); the spell walls, the signs, and the floor under a point.
  drawerCtx(players = this.o.client.players?.values?.() ?? []) {
    const { client, arena } = this.o;
    const me = client.arenaPlayerId;
    const posOf = (id) => (id === me ? this.body : this.remotePlayers.shownAt(id));
    const bodies = [];
    for (const p of players) {
      const at = this.remotePlayers.shownAt(p.id);
      if (at) bodies.push({ id: p.id, x: at.x, y: at.y, z: at.z, team: p.team, dead: p.dead, cls: p.class, art: p.art, companion: p.companion });
    }
    if (this.body) {
      bodies.push({
        id: me, x: this.body.x, y: this.body.y, z: this.body.z, team: this.o.team, dead: Boolean(client.vitals?.dead), cls: this.o.character?.class,
      });
    }
    return { me, posOf, bodies, walls: this.objects?.walls, signs: this.objects?.signRows?.() ?? [], floor: (x, y, z) => floorNear(arena, x, y, z) };
  },

  // The drawers' step of the frame.
  stepEffects(dt, now) {
    if (!this.fx) return;
    const ctx = this.drawerCtx();
    try {
      this.fx.update(dt, now, ctx.bodies);
      this.druidSounds?.frame?.(now, ctx);
    } catch (error) {
      console.error(error);
    }
  },

  // ---- Spell events, in the drawers' order ----

  fxImpact(ev, now) {
    const fx = this.fx;
    if (!fx) return;
    const ctx = this.drawerCtx();
    const spell = ev.spellId;
    const deathSound = () => fx.relaySound(ev.spellId, 'death_sound', ev.x, ev.y, ev.casterId, now);
    if (this.ultFx?.mute?.('impact', ev.casterId, spell, ev.targetId, now) || this.bardFx?.muted?.('impact', ev.casterId, spell, ev.targetId, now)) {
      deathSound();
      return;
    }
    const druidSound = Boolean(this.druidSounds?.impact?.(ev, now, ctx));
    if (this.druidFx?.impact?.(ev, now, ctx)) {
      if (!druidSound) deathSound();
      return;
    }
    if (this.bardFx?.impact?.(ev, now, ctx)) {
      deathSound();
      return;
    }
    fx.impact(ev, now, (id) => ctx.posOf(id), druidSound);
    if (ev.casterId === ctx.me) {
      this.myImpacts ??= [];
      this.myImpacts.push({ ...ev, at: now });
      if (this.myImpacts.length > 500) this.myImpacts.splice(0, this.myImpacts.length - 500);
    }
  },

  fxTargeted(ev, now) {
    const fx = this.fx;
    if (!fx) return;
    const ctx = this.drawerCtx();
    const spell = ev.spellId;
    const hidden = this.ultFx?.mute?.('targeted', ev.casterId, spell, ev.targetId, now) || this.bardFx?.muted?.('targeted', ev.casterId, spell, ev.targetId, now);
    const drawn = !hidden && !ev.resisted && this.druidFx?.targeted?.(ev, now, ctx);
    if (hidden || drawn) fx.targeted(ev.spellId, ev.targetId, ev.resisted, ctx.posOf(ev.targetId));
    else fx.targetedCast(ev, now, (id) => ctx.posOf(id));
    this.druidSounds?.targeted?.(ev, now);
  },

  fxBolt(ev, now) {
    const fx = this.fx;
    if (!fx) return;
    const ctx = this.drawerCtx();
    const spell = ev.spellId;
    const at = ctx.posOf(ev.targetId);
    if (this.ultFx?.mute?.('bolt', ev.casterId, spell, ev.targetId, now)) {
      if (at) fx.relaySound(ev.spellId, 'effect_sound', at.x, at.y, ev.casterId, now);
      return;
    }
    fx.bolt(ev, ctx.posOf(ev.casterId), EYE_HEIGHT, now);
  },

  fxEffect(ev, now, keep) {
    const fx = this.fx;
    if (!fx) return;
    const ctx = this.drawerCtx();
    const spell = ev.spellId;
    this.druidSounds?.effect?.(ev, now, ctx);
    this.bardFx?.effect?.(ev, now);
    const hidden = this.ultFx?.mute?.('effect', ev.playerId, spell, ev.playerId, now);
    if (hidden || this.druidFx?.effect?.(ev, now, ctx)) return;
    fx.effectOn(ev.spellId, () => ctx.posOf(ev.playerId), now, keep);
  },

  fxStatus(st, now) {
    const ctx = this.drawerCtx();
    const msg = { ...st, sourceId: st.source ?? st.sourceId };
    this.druidFx?.status?.(msg, now, ctx);
    this.bardFx?.status?.(msg, now);
    this.druidSounds?.status?.(msg, now, ctx);
    this.controlFx?.onStatus?.(msg, now, ctx.posOf);
  },

  fxUltimate(ev, now) {
    const ctx = this.drawerCtx();
    this.ultFx?.onEvent?.(ev, now);
    this.druidFx?.ult?.(ev, now, ctx);
    this.bardFx?.ult?.(ev, now, ctx);
    if (ev.ultimate === BASTION && ev.phase === FIRED) this.objects?.bastionFired?.(ev.casterId, ev.x, ev.y, ev.radius, now);
  },
};
