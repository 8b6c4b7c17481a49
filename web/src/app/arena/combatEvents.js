// The server's combat news in the arena: combat events, targeted spells,
// effects, dispells, hurts and hits with their feedback, deaths and
// raisings, the combat log, kills, experience, objectives, pools and calls.
// `CombatEvents`, made by the arena's `ServerEvents` with its ports:
//
//   client, book, sounds, team, character   the match's client, the spell book (or null), the sounds (or null), the own order and character
//   running(), compact(), body()            whether the arena runs; whether the HUD is compact; the own body
//   shownAt(id), forgetShown(id)            where another body is drawn; forget it (it was called away)
//   feedback()                              the combat feedback settings as they stand
//   hurt, hitMarker, hitText                the vitals layer's damage flash, hit marker and hit text
//   killBanner, banners                     the kill banner and the event banners
//   logLine, logParts, toast, who, healNote, refreshHud, hudNow, effectLanded, orderOf, chatFreeForAll   the HUD's
//   logWorded, toastParts, plainName, monsterOf, spellName, partNodes   the worded lines (ServerEvents')
//   fxProjectile, fxImpact, fxTargeted, fxBolt, fxEffect, aegis         the effect drawers'
//   trigger(id, now)                        the tips'
//   shrineChanged(event, now)               the objectives' shrine tracker
//   poolUnder()                             casting's: the pool the own body stands in

import { hitLine, expLine } from '../../../engine/src/spells/spellText.js';
import { SpellType, EffectKind } from '../../../engine/src/game/spells/spellBookTable.js';
import { spellProp } from '../../../engine/src/game/spells/spellBook.js';
import { isUltimateSpellId } from '../../../engine/src/game/spells/ultimates.js';
import { ULTIMATE_SPELL_BASE } from '../../../engine/src/game/spells/ultimatesTable.js';
import { KillMemory, isTeamKill } from '../../../engine/src/rules/aim.js';
import { deathScreamFor, deathScreamForName } from '../audio/soundRules.js';
import { spellSounds } from '../../../engine/src/spells/spellSounds.js';
import { SCREAM_RANGE, SoundId } from '../audio/soundRulesTable.js';
import { ExpReductionNotice } from './hud/hudNotes.js';
import { MissedHeals, calledLine, healLine, healNoteText, killLine, ownRaise, poolLines, raiseLine } from './combat/combatWords.js';
import { ECHO_RAISER, HEAL_NOTE_MS, LAVA_FLAG, LogKind, MISSED_LOG_EVERY_MS } from './combat/combatWordsTable.js';
import { CombatLog, LavaKeeper, deathToastText, lavaRules, orbBanner, shrineBanner } from './combat/hitFeedback.js';
import { FeedSource } from './combat/noticesTable.js';
import { takePorts } from '../ui/ports.js';

const CLOCK = () => performance.now();

export class CombatEvents {
  static PORTS = Object.freeze([
    'client', 'book', 'sounds', 'team', 'character', 'running', 'compact', 'body', 'shownAt', 'forgetShown', 'feedback', 'hurt', 'hitMarker',
    'hitText', 'killBanner', 'banners', 'logLine', 'logParts', 'toast', 'who', 'healNote', 'refreshHud', 'hudNow', 'effectLanded', 'orderOf',
    'chatFreeForAll', 'logWorded', 'toastParts', 'plainName', 'monsterOf', 'spellName', 'partNodes', 'fxProjectile', 'fxImpact', 'fxTargeted',
    'fxBolt', 'fxEffect', 'aegis', 'trigger', 'shrineChanged', 'poolUnder',
  ]);

  #p;
  #killMemory = new KillMemory();
  // When each body died (a raise ends it).
  #deaths = new Map();
  #lavaKeeper = new LavaKeeper();
  #missedHeals = new MissedHeals(MISSED_LOG_EVERY_MS);
  #expNotice = new ExpReductionNotice();
  #combatLog;
  #matchExpGap = 0;

  constructor(ports) {
    const p = takePorts('The arena\'s combat events', ports, CombatEvents.PORTS);
    this.#p = p;
    const { client } = p;
    this.#combatLog = new CombatLog({
      me: client.arenaPlayerId,
      known: (id) => Boolean(client.players?.has?.(id) || p.monsterOf(id)),
      spellType: (id) => p.book?.get?.(id)?.type,
      teamKill: (a, b) => isTeamKill(a, b, p.orderOf(a), p.orderOf(b)) && !p.chatFreeForAll(),
      monsterArticle: (id) => p.monsterOf(id)?.article,
      nameOf: (id) => p.plainName(id),
    });
  }

  // The level gap of the last reduced experience while it is marked (0 when none).
  matchExpGap() {
    return this.#matchExpGap;
  }

  // A body that left the match: its kills and death are forgotten.
  forget(id) {
    this.#killMemory.forget(id);
    this.#deaths.delete(id);
  }

  onCombat(ev) {
    const p = this.#p;
    if (!ev || !p.running()) return;
    const now = CLOCK();
    switch (ev.type) {
      case 'projectile': return p.fxProjectile(ev, now);
      case 'impact': return p.fxImpact(ev, now);
      case 'targeted': return this.#onTargeted(ev, now);
      case 'bolt': return p.fxBolt(ev, now);
      case 'effect': return this.#onEffect(ev, now);
      case 'dispell': return this.#onDispell(ev);
      case 'hurt': return this.#onHurt(ev, now);
      case 'hit': return this.#onHit(ev, now);
      case 'death': return this.#onDeath(ev);
      case 'raised': return this.#onRaised(ev);
      case 'log': return this.#onLog(ev, now);
      case 'kill': return this.#onKill(ev);
      case 'exp': return this.#onExp(ev);
      case 'shrine': case 'orb': return this.#onObjective(ev, now);
      case 'pool': return this.#onPool(ev);
      case 'called': return this.#onCalled(ev);
      default: return undefined;
    }
  }

  #onTargeted(ev, now) {
    const p = this.#p;
    p.fxTargeted(ev, now);
    const me = p.client.arenaPlayerId;
    if (ev.resisted) {
      if (ev.targetId === me) p.logParts(['You resist ', p.who(ev.casterId), `'s ${p.spellName(ev.spellId) ?? 'spell'}.`], 'warn', 'combat');
      return;
    }
    const spell = p.book?.get?.(ev.spellId);
    if (!spell) return;
    if (ev.targetId === me) p.effectLanded(spell.type === SpellType.Effect ? spell.id : spellProp(spell, 'target_spell_effect'));
    if (ev.casterId === me) {
      const own = spellProp(spell, 'caster_spell_effect');
      if (own > 0) p.effectLanded(own);
    }
  }

  #onEffect(ev, now) {
    const p = this.#p;
    const { client } = p;
    const spell = p.book?.get?.(ev.spellId);
    const kind = spell ? spellProp(spell, 'effect') : undefined;
    const lasting = kind === EffectKind.Levitate || kind === EffectKind.Fly;
    const keep = (age) => {
      const body = ev.playerId === client.arenaPlayerId ? { dead: client.vitals?.dead } : client.players?.get?.(ev.playerId);
      if (!body || body.dead) return false;
      if (!lasting || age <= 1500) return true;
      return Boolean(client.effects?.some?.((e) => e.spellId === ev.spellId) || body.flying);
    };
    p.fxEffect(ev, now, keep);
    if (spell && /ley aegis/i.test(spell.name ?? '')) p.aegis(ev.playerId, Number(spellProp(spell, 'duration')) || 8000, now);
    if (ev.playerId === client.arenaPlayerId) p.effectLanded(ev.spellId);
  }

  // A dispell seen in the world sounds where it happened; the player's own
  // sounded when it was cast.
  #onDispell(ev) {
    const p = this.#p;
    if (ev.casterId === p.client.arenaPlayerId) return;
    const spell = p.book?.get?.(ev.spellId);
    if (!spell) return;
    for (const { id, range } of spellSounds((field) => spellProp(spell, field), false)) {
      p.sounds?.play?.(id, { x: ev.x, y: ev.y, range });
    }
  }

  #onHurt(ev, now) {
    const p = this.#p;
    const { client } = p;
    const me = client.arenaPlayerId;
    const attacker = ev.attackerId ?? 0;
    const byOther = attacker !== 0 && attacker !== me;
    const v = client.vitals ?? {};
    const flash = p.feedback().damageFlash;
    if (ev.damage > 0 && byOther) {
      if (flash) p.hurt(ev.damage, v.maxHp ?? client.progress?.maxHp ?? 100, now);
    } else if (ev.power > 0 && byOther && flash) {
      p.hurt(ev.power, v.maxMana ?? 100, now);
    }
    if (ev.damage > 0 && !this.#lavaKeeper.swallowsHurt(attacker, now)) p.sounds?.play?.(SoundId.hurt);
    p.refreshHud(now, true);
  }

  #onHit(ev, now) {
    this.#showFeedback(this.#combatLog.confirmHit(ev.victimId, now), now);
  }

  // A marker, hit text and banner from the combat log's decisions.
  #showFeedback(out, now) {
    if (!out) return;
    const p = this.#p;
    const feedback = p.feedback();
    if (out.marker && feedback.hitMarker) {
      p.hitMarker(out.marker);
      if (feedback.hitSound) p.sounds?.playTick?.(out.marker === 'heal' ? 'heal' : out.marker === 'kill' ? 'kill' : 'other');
    }
    if (out.text && feedback.hitText) {
      const id = out.text.id;
      const monster = p.monsterOf(id);
      p.hitText({
        ...out.text, name: monster ? `the ${monster.name}` : p.client.players?.get?.(id)?.name ?? p.plainName(id),
        article: monster ? `the ${monster.name}` : undefined, team: monster ? 0 : p.orderOf(id), ffa: p.chatFreeForAll(),
      }, now);
    }
    if (out.banner && feedback.killBanners) p.killBanner.show(out.banner);
  }

  #onDeath(ev) {
    const p = this.#p;
    const { client, sounds, character } = p;
    const me = client.arenaPlayerId;
    const victim = ev.victimId;
    if (!this.#killMemory.death(victim)) return;
    this.#deaths.set(victim, Date.now());
    if (victim === me) {
      sounds?.playDeath?.(deathScreamFor({ art: character?.art, mage: character?.mage, model: character?.model }), { mine: true });
      const env = this.#combatLog.env;
      const banner = this.#combatLog.death(victim, ev.killerId);
      if (banner && p.feedback().killBanners) p.killBanner.show(banner);
      else p.toast(deathToastText(ev.killerId, env), 'bad');
      p.trigger('death', p.hudNow());
      return;
    }
    const at = p.shownAt(victim);
    const player = client.players?.get?.(victim);
    const monster = p.monsterOf(victim);
    const voice = monster ? deathScreamForName(monster.art) : deathScreamFor(player ?? {});
    const body = p.body();
    const dx = at ? at.x - body.x : 0;
    const dy = at ? at.y - body.y : 0;
    sounds?.playDeath?.(voice, { byMe: ev.killerId === me, dx, dy }, at ? { x: at.x, y: at.y, range: SCREAM_RANGE } : undefined, client.players?.size ?? 0);
  }

  #onRaised(ev) {
    const p = this.#p;
    const { client } = p;
    const me = client.arenaPlayerId;
    if (ev.flag === ECHO_RAISER && ev.sourceId === ECHO_RAISER && ev.targetId === me) return;
    this.#deaths.delete(ev.targetId);
    this.#killMemory.raised(ev.targetId, ev.sourceId, ev.flag);
    const line = raiseLine(ev, me);
    if (line) p.logWorded(line, 'kills');
    if (ev.targetId === me && client.vitals?.dead !== false) {
      const raise = ownRaise(ev, p.team);
      p.toastParts(raise.toast, raise.tone);
      if (raise.line) p.logLine(raise.line, 'warn', 'system');
    }
  }

  #onLog(ev, now) {
    const p = this.#p;
    const me = p.client.arenaPlayerId;
    if (ev.kind === LogKind.Hurt && (ev.flags ?? 0) & LAVA_FLAG) return this.#burn(now);
    this.#showFeedback(this.#combatLog.log(ev, now), now);
    if (ev.kind === LogKind.Hit || ev.kind === LogKind.Hurt) {
      const line = hitLine(ev, p.spellName(ev.spellId), (id) => p.monsterOf(id));
      if (line) p.logWorded(line, 'combat', FeedSource.HitText);
      return undefined;
    }
    const line = healLine(ev, me);
    if (!line) return undefined;
    const note = healNoteText(ev, me, ev.otherId ? p.plainName(ev.otherId) : '');
    if (note) p.healNote(note.text, note.cls, HEAL_NOTE_MS);
    if (ev.kind === LogKind.Healed && (ev.flags ?? 0) & 64 && !this.#missedHeals.log(now)) return undefined;
    p.logWorded(line, line.category, ev.kind === LogKind.Healed ? FeedSource.HitText : undefined);
    return undefined;
  }

  #burn(now) {
    const p = this.#p;
    const v = p.client.vitals ?? {};
    if (p.feedback().damageFlash) p.hurt(Math.max(1, v.maxHp ? v.maxHp * 0.1 : 10), v.maxHp ?? 100, now, 'lava');
    const { sizzle, hint } = this.#lavaKeeper.burn(now);
    if (sizzle) p.sounds?.play?.(lavaRules.sizzle, undefined, lavaRules.sizzleVolume);
    if (hint) p.toast(lavaRules.hint, 'bad');
  }

  #onKill(ev) {
    const p = this.#p;
    const me = p.client.arenaPlayerId;
    const told = this.#killMemory.kill(ev.victimId);
    if (!told.fresh) return;
    const line = killLine(ev, {
      me, again: told.again, monsterOf: (id) => p.monsterOf(id), orderOf: (id) => p.orderOf(id),
      spellName: (id) => p.spellName(id), isUltimate: (id) => isUltimateSpellId(id), freeForAll: p.chatFreeForAll(),
    });
    const ult = isUltimateSpellId(ev.spellId) ? ev.spellId - ULTIMATE_SPELL_BASE : 0;
    const shown = p.logParts(p.partNodes(line.parts, ult), line.cls, 'kills', line.banner ? FeedSource.KillBanner : undefined);
    if (line.toast) p.toastParts(line.toast.parts, line.toast.tone);
    if (line.toastIf && !p.feedback().killBanners && !shown) p.toastParts(line.toastIf.parts, 'good');
  }

  #onExp(ev) {
    const p = this.#p;
    // Foes far below the player's level give less: told now and then as a
    // quiet toast, and marked on the match experience for a while.
    const wall = Date.now();
    const notice = this.#expNotice.award(ev.gapPct, ev.amount ?? 0, wall, p.compact());
    if (notice) p.toast(notice, 'quiet');
    this.#matchExpGap = this.#expNotice.marked(wall);
    if (ev.kind === 2 || ev.kind === 5) return;
    const text = expLine(ev, (id) => Boolean(p.monsterOf(id)) || p.client.isNpc(id), (id) => {
      const m = p.monsterOf(id);
      return m ? m.name : p.plainName(id);
    });
    p.logLine(text, 'exp', 'combat');
  }

  #onObjective(ev, now) {
    const p = this.#p;
    const own = p.team;
    const item = ev.type === 'shrine'
      ? shrineBanner({ team: ev.team, amount: ev.amount, before: (ev.bias ?? 0) - (ev.amount ?? 0) }, own)
      : orbBanner({ event: ev.event, team: ev.team, by: p.orderOf(ev.playerId) }, own);
    p.shrineChanged(ev, now);
    if (item) p.banners.show(item);
    p.refreshHud(now, true);
  }

  #onPool(ev) {
    const p = this.#p;
    const out = poolLines(ev, { me: p.client.arenaPlayerId, ownOrder: p.team, inPool: (id) => p.poolUnder() === id });
    if (out) {
      if (out.biasSound) p.sounds?.play?.(SoundId.bias);
      p.logWorded({ parts: out.parts, cls: 'warn' }, 'objectives');
      if (out.toast) p.toast(out.toast, out.tone);
    }
    p.refreshHud(CLOCK(), true);
  }

  #onCalled(ev) {
    const p = this.#p;
    const me = p.client.arenaPlayerId;
    if (ev.kind === 2) p.forgetShown(ev.targetId);
    const line = calledLine(ev, me);
    p.logWorded(line, line.category);
    if (line.toast) p.toastParts(line.toast, 'warn');
  }
}
