// The arena's handlers of the server's combat news: combat events, targeted
// spells, effects, dispells, hurts and hits with their feedback, deaths and
// raisings, the combat log, kills, experience, objectives, pools and calls.
// Part of the server-events method set (serverEvents.js), which installs
// them on the controller.

import { hitLine, expLine } from '../../../engine/src/spells/spellText.js';
import { SpellType, EffectKind } from '../../../engine/src/game/spells/spellBookTable.js';
import { spellProp } from '../../../engine/src/game/spells/spellBook.js';
import { isUltimateSpellId } from '../../../engine/src/game/spells/ultimates.js';
import { ULTIMATE_SPELL_BASE } from '../../../engine/src/game/spells/ultimatesTable.js';
import { deathScreamFor, deathScreamForName } from '../audio/soundRules.js';
import { spellSounds } from '../../../engine/src/spells/spellSounds.js';
import { SCREAM_RANGE, SoundId } from '../audio/soundRulesTable.js';
import { calledLine, healLine, healNoteText, killLine, ownRaise, poolLines, raiseLine } from './combat/combatWords.js';
import { ECHO_RAISER, HEAL_NOTE_MS, LAVA_FLAG, LogKind } from './combat/combatWordsTable.js';
import { deathToastText, lavaRules, orbBanner, shrineBanner } from './combat/hitFeedback.js';
import { FeedSource } from './combat/noticesTable.js';

const CLOCK = () => performance.now();

export const combatEventMethods = {
  // ---- Combat ----

  onCombat(ev) {
    if (!ev || !this.running) return;
    const now = CLOCK();
    switch (ev.type) {
      case 'projectile': return this.effectDrawers.fxProjectile(ev, now);
      case 'impact': return this.effectDrawers.fxImpact(ev, now);
      case 'targeted': return this.onTargeted(ev, now);
      case 'bolt': return this.effectDrawers.fxBolt(ev, now);
      case 'effect': return this.onEffect(ev, now);
      case 'dispell': return this.onDispell(ev);
      case 'hurt': return this.onHurt(ev, now);
      case 'hit': return this.onHit(ev, now);
      case 'death': return this.onDeath(ev);
      case 'raised': return this.onRaised(ev);
      case 'log': return this.onLog(ev, now);
      case 'kill': return this.onKill(ev);
      case 'exp': return this.onExp(ev);
      case 'shrine': case 'orb': return this.onObjective(ev, now);
      case 'pool': return this.onPool(ev);
      case 'called': return this.onCalled(ev);
      default: return undefined;
    }
  },

  onTargeted(ev, now) {
    this.effectDrawers.fxTargeted(ev, now);
    const me = this.o.client.arenaPlayerId;
    if (ev.resisted) {
      if (ev.targetId === me) this.hud.logParts(['You resist ', this.hud.who(ev.casterId), `'s ${this.spellName(ev.spellId) ?? 'spell'}.`], 'warn', 'combat');
      return;
    }
    const spell = this.o.book?.get?.(ev.spellId);
    if (!spell) return;
    if (ev.targetId === me) this.hud.effectLanded(spell.type === SpellType.Effect ? spell.id : spellProp(spell, 'target_spell_effect'));
    if (ev.casterId === me) {
      const own = spellProp(spell, 'caster_spell_effect');
      if (own > 0) this.hud.effectLanded(own);
    }
  },

  onEffect(ev, now) {
    const { client } = this.o;
    const spell = this.o.book?.get?.(ev.spellId);
    const kind = spell ? spellProp(spell, 'effect') : undefined;
    const lasting = kind === EffectKind.Levitate || kind === EffectKind.Fly;
    const keep = (age) => {
      const p = ev.playerId === client.arenaPlayerId ? { dead: client.vitals?.dead } : client.players?.get?.(ev.playerId);
      if (!p || p.dead) return false;
      if (!lasting || age <= 1500) return true;
      return Boolean(client.effects?.some?.((e) => e.spellId === ev.spellId) || p.flying);
    };
    this.effectDrawers.fxEffect(ev, now, keep);
    if (spell && /ley aegis/i.test(spell.name ?? '')) this.effectDrawers.aegis(ev.playerId, Number(spellProp(spell, 'duration')) || 8000, now);
    if (ev.playerId === client.arenaPlayerId) this.hud.effectLanded(ev.spellId);
  },

  // A dispell seen in the world sounds where it happened; the player's own
  // sounded when it was cast.
  onDispell(ev) {
    if (ev.casterId === this.o.client.arenaPlayerId) return;
    const spell = this.o.book?.get?.(ev.spellId);
    if (!spell) return;
    for (const { id, range } of spellSounds((field) => spellProp(spell, field), false)) {
      this.o.sounds?.play?.(id, { x: ev.x, y: ev.y, range });
    }
  },

  onHurt(ev, now) {
    const { client } = this.o;
    const me = client.arenaPlayerId;
    this.hurtAt = now;
    const attacker = ev.attackerId ?? 0;
    const byOther = attacker !== 0 && attacker !== me;
    const v = client.vitals ?? {};
    if (ev.damage > 0 && byOther) {
      if (this.feedback.damageFlash) this.hud.hurt(ev.damage, v.maxHp ?? client.progress?.maxHp ?? 100, now);
    } else if (ev.power > 0 && byOther && this.feedback.damageFlash) {
      this.hud.hurt(ev.power, v.maxMana ?? 100, now);
    }
    if (ev.damage > 0 && !this.lavaKeeper.swallowsHurt(attacker, now)) this.o.sounds?.play?.(SoundId.hurt);
    this.hud.refreshHud(now, true);
  },

  onHit(ev, now) {
    this.hitAt = now;
    this.showFeedback(this.combatLog.confirmHit(ev.victimId, now), now);
  },

  // A marker, hit text and banner from the combat log's decisions.
  showFeedback(out, now) {
    if (!out) return;
    if (out.marker && this.feedback.hitMarker) {
      this.hud.hitMarker(out.marker);
      if (this.feedback.hitSound) this.o.sounds?.playTick?.(out.marker === 'heal' ? 'heal' : out.marker === 'kill' ? 'kill' : 'other');
    }
    if (out.text && this.feedback.hitText) {
      const id = out.text.id;
      const monster = this.monsterOf(id);
      this.hud.hitText({
        ...out.text, name: monster ? `the ${monster.name}` : this.o.client.players?.get?.(id)?.name ?? this.plainName(id),
        article: monster ? `the ${monster.name}` : undefined, team: monster ? 0 : this.hud.orderOf(id), ffa: this.hud.chatFreeForAll(),
      }, now);
    }
    if (out.banner && this.feedback.killBanners) this.killBanner.show(out.banner);
  },

  onDeath(ev) {
    const { client, sounds } = this.o;
    const me = client.arenaPlayerId;
    const victim = ev.victimId;
    if (!this.killMemory.death(victim)) return;
    this.deaths.set(victim, Date.now());
    if (victim === me) {
      sounds?.playDeath?.(deathScreamFor({ art: this.o.character?.art, mage: this.o.character?.mage, model: this.o.character?.model }), { mine: true });
      const env = this.combatLog.env;
      const banner = this.combatLog.death(victim, ev.killerId);
      if (banner && this.feedback.killBanners) this.killBanner.show(banner);
      else this.hud.toast(deathToastText(ev.killerId, env), 'bad');
      this.tips.trigger('death', this.hud.hudNow());
      return;
    }
    const at = this.remotePlayers.shownAt(victim);
    const p = client.players?.get?.(victim);
    const monster = this.monsterOf(victim);
    const voice = monster ? deathScreamForName(monster.art) : deathScreamFor(p ?? {});
    const dx = at ? at.x - this.body.x : 0;
    const dy = at ? at.y - this.body.y : 0;
    sounds?.playDeath?.(voice, { byMe: ev.killerId === me, dx, dy }, at ? { x: at.x, y: at.y, range: SCREAM_RANGE } : undefined, client.players?.size ?? 0);
  },

  onRaised(ev) {
    const { client } = this.o;
    const me = client.arenaPlayerId;
    if (ev.flag === ECHO_RAISER && ev.sourceId === ECHO_RAISER && ev.targetId === me) return;
    this.deaths.delete(ev.targetId);
    this.killMemory.raised(ev.targetId, ev.sourceId, ev.flag);
    const line = raiseLine(ev, me);
    if (line) this.logWorded(line, 'kills');
    if (ev.targetId === me && client.vitals?.dead !== false) {
      const raise = ownRaise(ev, this.o.team);
      this.toastParts(raise.toast, raise.tone);
      if (raise.line) this.hud.logLine(raise.line, 'warn', 'system');
    }
  },

  onLog(ev, now) {
    const { client } = this.o;
    const me = client.arenaPlayerId;
    if (ev.kind === LogKind.Hurt && (ev.flags ?? 0) & LAVA_FLAG) return this.burn(now);
    this.showFeedback(this.combatLog.log(ev, now), now);
    if (ev.kind === LogKind.Hit || ev.kind === LogKind.Hurt) {
      const line = hitLine(ev, this.spellName(ev.spellId), (id) => this.monsterOf(id));
      if (line) this.logWorded(line, 'combat', FeedSource.HitText);
      return undefined;
    }
    const line = healLine(ev, me);
    if (!line) return undefined;
    const note = healNoteText(ev, me, ev.otherId ? this.plainName(ev.otherId) : '');
    if (note) this.hud.healNote(note.text, note.cls, HEAL_NOTE_MS);
    if (ev.kind === LogKind.Healed && (ev.flags ?? 0) & 64 && !this.missedHeals.log(now)) return undefined;
    this.logWorded(line, line.category, ev.kind === LogKind.Healed ? FeedSource.HitText : undefined);
    return undefined;
  },

  burn(now) {
    const v = this.o.client.vitals ?? {};
    if (this.feedback.damageFlash) this.hud.hurt(Math.max(1, v.maxHp ? v.maxHp * 0.1 : 10), v.maxHp ?? 100, now, 'lava');
    const { sizzle, hint } = this.lavaKeeper.burn(now);
    if (sizzle) this.o.sounds?.play?.(lavaRules.sizzle, undefined, lavaRules.sizzleVolume);
    if (hint) this.hud.toast(lavaRules.hint, 'bad');
  },

  onKill(ev) {
    const { client } = this.o;
    const me = client.arenaPlayerId;
    const told = this.killMemory.kill(ev.victimId);
    if (!told.fresh) return;
    const line = killLine(ev, {
      me, again: told.again, monsterOf: (id) => this.monsterOf(id), orderOf: (id) => this.hud.orderOf(id),
      spellName: (id) => this.spellName(id), isUltimate: (id) => isUltimateSpellId(id), freeForAll: this.hud.chatFreeForAll(),
    });
    const ult = isUltimateSpellId(ev.spellId) ? ev.spellId - ULTIMATE_SPELL_BASE : 0;
    const shown = this.hud.logParts(this.partNodes(line.parts, ult), line.cls, 'kills', line.banner ? FeedSource.KillBanner : undefined);
    if (line.toast) this.toastParts(line.toast.parts, line.toast.tone);
    if (line.toastIf && !this.feedback.killBanners && !shown) this.toastParts(line.toastIf.parts, 'good');
  },

  onExp(ev) {
    // Foes far below the player's level give less: told now and then as a
    // quiet toast, and marked on the match experience for a while.
    const wall = Date.now();
    const notice = this.expNotice.award(ev.gapPct, ev.amount ?? 0, wall, this.compact);
    if (notice) this.hud.toast(notice, 'quiet');
    this.matchExpGap = this.expNotice.marked(wall);
    if (ev.kind === 2 || ev.kind === 5) return;
    const text = expLine(ev, (id) => Boolean(this.monsterOf(id)) || this.o.client.isNpc?.(id), (id) => {
      const m = this.monsterOf(id);
      return m ? m.name : this.plainName(id);
    });
    this.hud.logLine(text, 'exp', 'combat');
  },

  onObjective(ev, now) {
    const own = this.o.team;
    const item = ev.type === 'shrine'
      ? shrineBanner({ team: ev.team, amount: ev.amount, before: (ev.bias ?? 0) - (ev.amount ?? 0) }, own)
      : orbBanner({ event: ev.event, team: ev.team, by: this.hud.orderOf(ev.playerId) }, own);
    this.objectives.shrineChanged(ev, now);
    if (item) this.banners.show(item);
    this.hud.refreshHud(now, true);
  },

  onPool(ev) {
    const { client } = this.o;
    const out = poolLines(ev, { me: client.arenaPlayerId, ownOrder: this.o.team, inPool: (id) => this.casting.poolUnder() === id });
    if (out) {
      if (out.biasSound) this.o.sounds?.play?.(SoundId.bias);
      this.logWorded({ parts: out.parts, cls: 'warn' }, 'objectives');
      if (out.toast) this.hud.toast(out.toast, out.tone);
    }
    this.hud.refreshHud(CLOCK(), true);
  },

  onCalled(ev) {
    const me = this.o.client.arenaPlayerId;
    if (ev.kind === 2) this.remotePlayers.forget(ev.targetId);
    const line = calledLine(ev, me);
    this.logWorded(line, line.category);
    if (line.toast) this.toastParts(line.toast, 'warn');
  },
};
