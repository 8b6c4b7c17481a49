// The arena's reaction to the server's events: the controller's handlers,
// subscribed to the client's news (`client.news`) and listeners
// (`client.on…`): joins and leaves, feats and quests, character updates,
// sounds, every combat event, spell objects, statuses, ultimates, Escort
// and Warfront events, Bard songs;
// and the HUD pieces they drive: the hit feedback, the kill and event
// banners, the countdown, the compact notices, the arena feed and the
// ultimate meter and call-out.
//
// `serverEventMethods` are installed on the `ArenaController`; `initServerEvents`
// builds the pieces and installs the handlers once the HUD exists; every
// handler comes off again when the controller stops.

import { classById, archName } from '../../../engine/src/game/classes/classes.js';
import { orderNames, orderShortNames } from '../../../engine/src/game/matches/ordersTable.js';
import { KillMemory, isTeamKill } from '../../../engine/src/rules/aim.js';
import { clearLine } from '../../../engine/src/rules/flight.js';
import { hitLine, expLine } from '../../../engine/src/spells/spellText.js';
import { SpellType, EffectKind } from '../../../engine/src/game/spells/spellBookTable.js';
import { spellProp } from '../../../engine/src/game/spells/spellBook.js';
import { ultimateById, isUltimateSpellId, ultimateSpellName } from '../../../engine/src/game/spells/ultimates.js';
import { ULTIMATE_SPELL_BASE, UltimateState } from '../../../engine/src/game/spells/ultimatesTable.js';
import { FeatToasts, settingTiming } from '../feats/featToasts.js';
import { GoblinPoofWatch, MonsterSounds, deathScreamFor, deathScreamForName } from '../audio/soundRules.js';
import { spellSounds } from '../../../engine/src/spells/spellSounds.js';
import { CREATURE_SOUND_RANGE, MECHANISM_RANGE, SCREAM_RANGE, SoundId, ultimateSounds } from '../audio/soundRulesTable.js';
import { bardSongOf } from '../../../engine/src/game/classes/bard.js';
import { anthemKey, crescendoPips, loadSpellIcons } from '../../../engine/src/spells/bardFx.js';
import { ExpReductionNotice } from './hud/hudNotes.js';
import { SongBar } from './hud/vitals/songBar.js';
import { vitalsTexts } from './hud/vitals/vitalsHudTable.js';
import { ultimateIconElement } from '../ui/ultimateIcons.js';
import { prefersReducedMotion } from '../display/hudSettings.js';
import { keyBindings, keyLabel } from '../input/keyBindings.js';
import { hudScale } from '../display/hudScale.js';
import { statusKinds } from './hud/vitals/effectsTable.js';
import {
  calledLine, characterUpdateTexts, escortEvent, healLine, healNoteText, killLine, ownRaise, poolLines, raiseLine,
  spellObjectLine, statusLine, ultimateFeedLine, warfrontToast, MissedHeals,
} from './combat/combatWords.js';
import {
  ECHO_RAISER, EPIC_TOASTS_KEPT, FEAR_SHIMMER_MS, HEAL_NOTE_MS, LAVA_FLAG, LogKind, MISSED_LOG_EVERY_MS, joinTexts,
  statusTexts, warfrontLog,
} from './combat/combatWordsTable.js';
import { runeTargets } from '../../../engine/src/spells/spellObjects.js';
import { SpellObjectKind, SpellObjectState } from '../../../engine/src/spells/spellObjectsTable.js';
import {
  CombatLog, DamageVignette, EventBanners, HitTextView, KillBanner, LavaKeeper, QuestToasts, applyFeedbackClasses,
  deathToastText, flashMarker, lavaRules, orbBanner, shrineBanner,
} from './combat/hitFeedback.js';
import { visibleBox } from './hud/panelPlacement.js';
import { MatchCountdown } from './combat/countdown.js';
import { HudNotices } from './combat/notices.js';
import { ArenaFeed, feedPlacement } from './combat/feed.js';
import { FeedSource, feedPlacement as FP, noticeTimes } from './combat/noticesTable.js';
import {
  CalloutMerger, StingerGate, UltCallout, UltMeter, calloutShows, feedLineShows, teamWaitSeconds, ultHearing, ultSide,
} from './combat/ultimateMeter.js';
import { feedSettings, feedbackSettings, ultCalloutSetting } from '../display/arenaHudSettings.js';
import { READY_VOLUME, castSounds, meterTexts, ultHearing as H } from './combat/ultimateMeterTable.js';

const CLOCK = () => performance.now();
const WARFRONT_MODE = 'warfront';
const METER_MS = 100;
// The spell bar flashes this long after a new wild hand.
const WILD_FLASH_MS = 1600;
// The song bars count Crescendo to five.
const SONG_STACKS = 5;

function ultSoundId(sound) {
  return typeof sound === 'number' ? sound : ultimateSounds[sound];
}

export const serverEventMethods = {
  // ---- Lines ----

  // Parts of a worded line as page nodes: name references become name
  // elements, the ultimate icon a decorative icon.
  partNodes(parts, ultimate = 0) {
    return parts.map((p) => {
      if (typeof p === 'string') return p;
      if (p?.icon) return ultimate ? ultimateIconElement(ultimate, undefined, 16, 'log-ult-icon') : '';
      return this.who(p.who, Boolean(p.cap), p.text);
    });
  },

  logWorded(line, category, source, ultimate = 0) {
    if (!line) return false;
    return this.logParts(this.partNodes(line.parts, ultimate), line.cls, category ?? line.category ?? 'combat', source);
  },

  toastParts(parts, tone) {
    if (!parts) return;
    const text = parts.map((p) => (typeof p === 'string' ? p : p?.icon ? '' : p?.text ?? this.plainName(p.who, p.cap))).join('');
    this.toast(text, tone);
  },

  plainName(id, cap = false) {
    return this.who(id, cap).textContent;
  },

  // A monster, a non-player body wearing a monster's art, or one that just
  // left (its kill may come after it has gone).
  monsterOf(id) {
    return this.o.client.monsterOf(id);
  },

  spellName(id) {
    if (isUltimateSpellId(id)) return ultimateSpellName(id) || undefined;
    return this.o.book?.get?.(id)?.name;
  },

  warfrontOn() {
    return this.o.listing?.mode === WARFRONT_MODE || Boolean(this.o.client.epic);
  },

  // ---- Joins and leaves ----

  onPlayerJoined(p) {
    if (!p || p.npc || this.monsterOf(p.id)) return;
    const order = p.team > 0 ? orderNames[p.team] : joinTexts.unknownOrder;
    const cls = classById(p.class)?.name ?? '';
    this.logLine(joinTexts.entered(archName(p.name ?? `#${p.id}`, p.class), order, cls), 'sys', 'system');
  },

  onPlayerLeft(p) {
    if (!p) return;
    this.shown?.delete(p.id);
    this.killMemory.forget(p.id);
    this.deaths.delete(p.id);
    if (this.leaving || p.npc || this.monsterOf(p.id)) return;
    this.logLine(joinTexts.left(p.name ?? `#${p.id}`), 'sys', 'system');
  },

  onChatLine(line) {
    if (!line?.system) return;
    const m = joinTexts.levelUp.exec(String(line.text ?? '').replace(/^\[System\]\s*/, ''));
    if (!m) return;
    this.featToasts?.level(Number(m[1]));
    this.o.sounds?.playFeat?.('level');
    this.tips.trigger('levelup', this.hudNow());
  },

  onCharacterUpdate(u) {
    if (!u || u.slot !== this.o.slot) return;
    const c = u.character ?? {};
    if (c.spellKeys && this.readSlots) this.spellKeys = this.readSlots(c.spellKeys);
    const { lines, toast } = characterUpdateTexts(u, this.o.character?.level);
    if (c.level !== undefined && this.o.character) this.o.character.level = c.level;
    for (const text of lines) this.logLine(text, 'exp', 'system');
    if (toast) this.toast(toast, 'good');
    this.refreshSheet();
    this.refreshHud(CLOCK(), true);
  },

  // ---- Combat ----

  onCombat(ev) {
    if (!ev || !this.running) return;
    const now = CLOCK();
    switch (ev.type) {
      case 'projectile': return this.fx?.projectile?.(ev, now);
      case 'impact': return this.fxImpact(ev, now);
      case 'targeted': return this.onTargeted(ev, now);
      case 'bolt': return this.fxBolt(ev, now);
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
    this.fxTargeted(ev, now);
    const me = this.o.client.arenaPlayerId;
    if (ev.resisted) {
      if (ev.targetId === me) this.logParts(['You resist ', this.who(ev.casterId), `'s ${this.spellName(ev.spellId) ?? 'spell'}.`], 'warn', 'combat');
      return;
    }
    const spell = this.o.book?.get?.(ev.spellId);
    if (!spell) return;
    if (ev.targetId === me) this.effectLanded?.(spell.type === SpellType.Effect ? spell.id : spellProp(spell, 'target_spell_effect'));
    if (ev.casterId === me) {
      const own = spellProp(spell, 'caster_spell_effect');
      if (own > 0) this.effectLanded?.(own);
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
    this.fxEffect(ev, now, keep);
    if (spell && /ley aegis/i.test(spell.name ?? '')) this.controlFx?.aegis?.(ev.playerId, Number(spellProp(spell, 'duration')) || 8000, now);
    if (ev.playerId === client.arenaPlayerId) this.effectLanded?.(ev.spellId);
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
    this.refreshHud(now, true);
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
        article: monster ? `the ${monster.name}` : undefined, team: monster ? 0 : this.orderOf(id), ffa: this.chatFreeForAll(),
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
      else this.toast(deathToastText(ev.killerId, env), 'bad');
      this.tips.trigger('death', this.hudNow());
      return;
    }
    const at = this.shown?.get(victim);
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
      if (raise.line) this.logLine(raise.line, 'warn', 'system');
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
    if (hint) this.toast(lavaRules.hint, 'bad');
  },

  onKill(ev) {
    const { client } = this.o;
    const me = client.arenaPlayerId;
    const told = this.killMemory.kill(ev.victimId);
    if (!told.fresh) return;
    const line = killLine(ev, {
      me, again: told.again, monsterOf: (id) => this.monsterOf(id), orderOf: (id) => this.orderOf(id),
      spellName: (id) => this.spellName(id), isUltimate: (id) => isUltimateSpellId(id), freeForAll: this.chatFreeForAll(),
    });
    const ult = isUltimateSpellId(ev.spellId) ? ev.spellId - ULTIMATE_SPELL_BASE : 0;
    const shown = this.logParts(this.partNodes(line.parts, ult), line.cls, 'kills', line.banner ? FeedSource.KillBanner : undefined);
    if (line.toast) this.toastParts(line.toast.parts, line.toast.tone);
    if (line.toastIf && !this.feedback.killBanners && !shown) this.toastParts(line.toastIf.parts, 'good');
  },

  onExp(ev) {
    // Foes far below the player's level give less: told now and then as a
    // quiet toast, and marked on the match experience for a while.
    const wall = Date.now();
    const notice = this.expNotice.award(ev.gapPct, ev.amount ?? 0, wall, this.compact);
    if (notice) this.toast(notice, 'quiet');
    this.matchExpGap = this.expNotice.marked(wall);
    if (ev.kind === 2 || ev.kind === 5) return;
    const text = expLine(ev, (id) => Boolean(this.monsterOf(id)) || this.o.client.isNpc?.(id), (id) => {
      const m = this.monsterOf(id);
      return m ? m.name : this.plainName(id);
    });
    this.logLine(text, 'exp', 'combat');
  },

  onObjective(ev, now) {
    const own = this.o.team;
    const item = ev.type === 'shrine'
      ? shrineBanner({ team: ev.team, amount: ev.amount, before: (ev.bias ?? 0) - (ev.amount ?? 0) }, own)
      : orbBanner({ event: ev.event, team: ev.team, by: this.orderOf(ev.playerId) }, own);
    this.shrineTracker?.shrineChanged?.(ev, now);
    if (item) this.banners.show(item);
    this.refreshHud(now, true);
  },

  onPool(ev) {
    const { client } = this.o;
    const out = poolLines(ev, { me: client.arenaPlayerId, ownOrder: this.o.team, inPool: (id) => this.poolUnder?.() === id });
    if (out) {
      if (out.biasSound) this.o.sounds?.play?.(SoundId.bias);
      this.logWorded({ parts: out.parts, cls: 'warn' }, 'objectives');
      if (out.toast) this.toast(out.toast, out.tone);
    }
    this.refreshHud(CLOCK(), true);
  },

  onCalled(ev) {
    const me = this.o.client.arenaPlayerId;
    if (ev.kind === 2) this.shown?.delete(ev.targetId);
    const line = calledLine(ev, me);
    this.logWorded(line, line.category);
    if (line.toast) this.toastParts(line.toast, 'warn');
  },

  // ---- Spell objects and statuses ----

  onSpellObjects(list) {
    const now = CLOCK();
    const { client } = this.o;
    const me = client.arenaPlayerId;
    this.objects?.apply?.(list, now);
    for (const o of list ?? []) {
      if (o.kind === SpellObjectKind.Sign) {
        if (o.state === SpellObjectState.Placed) this.launchRunes?.placed?.(o, o.owner === me ? this.body : undefined, o.owner === me ? this.lastCastAt : undefined);
        else if (!(o.state === SpellObjectState.Triggered && o.by === me)) this.launchRunes?.gone?.(o.id);
      }
      const line = spellObjectLine(o, {
        me, spellName: (id) => this.spellName(id) ?? `#${id}`,
        affectsAll: (id) => runeTargets(this.o.book, id) === 'everyone',
      });
      if (line) this.logWorded(line, line.category);
    }
  },

  onSpellStatus(st) {
    const now = CLOCK();
    const { client } = this.o;
    this.fxStatus(st, now);
    const body = st.body ?? st.bodyId;
    const line = statusLine({ ...st, body, source: st.source ?? st.sourceId }, {
      me: client.arenaPlayerId, statusOf: (kind) => statusKinds[kind], isPlayer: (id) => client.players?.has?.(id) ?? true,
    });
    if (!line) return;
    this.logWorded(line, 'combat');
    if (line.fear) {
      this.toast(statusTexts.feared, 'bad');
      this.hud.vignette?.classList?.add('fear-shimmer');
      setTimeout(() => this.hud?.vignette?.classList?.remove('fear-shimmer'), FEAR_SHIMMER_MS);
    }
  },

  // ---- Ultimates ----

  onUltimateCast(raw) {
    const { client, sounds } = this.o;
    const u = ultimateById(raw?.ultimate);
    if (!u) return;
    const now = CLOCK();
    const ev = { ...raw, caster: raw.casterId ?? raw.caster };
    this.fxUltimate(raw, now);
    const me = client.arenaPlayerId;
    const side = ultSide(ev, me, this.o.team);
    const warfront = this.warfrontOn();
    const point = Number.isFinite(ev.x) ? { x: ev.x, y: ev.y, z: ev.z ?? 0 } : undefined;
    const at = point ? { x: point.x, y: point.y, range: H.soundRange } : undefined;

    if (ev.phase === 6) {
      if (u.id !== 3) return;
      if (ev.targetId === me) sounds?.play?.(ultimateSounds['dawnward-shield']);
      else {
        const t = this.shown?.get(ev.targetId);
        const last = this.shieldSoundAt.get(ev.caster) ?? -Infinity;
        if (t && Math.hypot(t.x - this.body.x, t.y - this.body.y) <= H.shieldRange && now - last >= H.shieldEveryMs) {
          this.shieldSoundAt.set(ev.caster, now);
          sounds?.play?.(ultimateSounds['dawnward-shield'], { x: t.x, y: t.y, range: H.shieldRange });
        }
      }
      return;
    }
    const eye = this.camera ?? this.body;
    const casterAt = ev.caster === me ? this.body : this.shown?.get(ev.caster);
    const sees = (a, b) => clearLine(this.o.arena, a.x, a.y, a.z ?? 0, b.x, b.y, b.z ?? 0);
    const hearing = ultHearing(ev, side, eye, casterAt, point, sees);
    const setting = ultCalloutSetting.read();

    if (ev.phase === 0) {
      this.ultFiredBy.set(ev.caster, u.id);
      const shortSeal = u.id === 5 && (ev.durationMs ?? H.sealFullMs) < H.sealFullMs - H.sealSlackMs;
      if (!shortSeal && hearing.near) {
        const sound = ultSoundId(castSounds[u.id]);
        if (sound !== undefined) {
          const handle = sounds?.play?.(sound, side === 'mine' ? undefined : at);
          if (u.id === 2) this.ultWindups.set(ev.caster, handle);
        }
        if (this.stingers.allow(side === 'mine', now, warfront)) {
          sounds?.play?.(ultimateSounds[side === 'enemy' ? 'fire-enemy' : 'fire-ally'], undefined, H.stingerVolume);
        }
      }
      if (calloutShows(u.id, side, setting, hearing.heard, hearing.distance, warfront)) this.callout(u, ev, side, now, warfront);
    }
    if (ev.phase === 2 || ev.phase === 3) {
      const windup = this.ultWindups.get(ev.caster);
      this.ultWindups.delete(ev.caster);
      windup?.stop?.(ev.phase === 3 ? H.interruptFade : undefined);
      if (u.id === 2 && (ev.phase === 2 || hearing.near)) {
        sounds?.play?.(ultimateSounds[ev.phase === 2 ? 'cataclysm-impact' : 'cataclysm-interrupt'], point ? { x: point.x, y: point.y, range: H.strikeRange } : undefined);
      }
    }
    if (feedLineShows(u.id, side, setting)) {
      const line = ultimateFeedLine(ev, u, side);
      if (line) this.logWorded(line, 'kills', undefined, u.id);
    }
  },

  callout(u, ev, side, now, warfront) {
    const shown = this.calloutMerger.show(u.name, side === 'mine', now, warfront);
    if (shown.kind === 'held') return;
    if (shown.kind === 'combined') this.ultCallout.showCombined(shown.count, shown.names);
    else this.ultCallout.show(u, side === 'mine' ? undefined : this.who(ev.caster, true), ev.team, side);
  },

  // The own ultimate effects' sounds: the Empowered loop, the Dawn Ward
  // shield that breaks early.
  ultEffectSounds(now) {
    const { client, sounds } = this.o;
    const effects = client.ultEffects ?? [];
    const empowered = effects.some((e) => e.kind === 1 && e.remainingMs - (now - (e.since ?? now)) > 0);
    if (empowered && !this.empowerLoop) {
      this.empowerLoop = sounds?.loopAt?.(ultimateSounds['empower-loop'], undefined, 1, H.empowerLoop, 1, H.empowerFadeIn) ?? { stop() {} };
    } else if (!empowered && this.empowerLoop) {
      this.empowerLoop.stop?.(H.empowerFadeOut);
      this.empowerLoop = undefined;
      sounds?.play?.(ultimateSounds['empower-end']);
    }
    const shield = effects.find((e) => e.kind === 2);
    if (shield) this.shieldEnds = (shield.since ?? now) + shield.remainingMs;
    else if (this.shieldEnds !== undefined) {
      if (this.shieldEnds - now > H.shieldBreakMs && !client.vitals?.dead) sounds?.play?.(ultimateSounds['dawnward-shield-break']);
      this.shieldEnds = undefined;
    }
  },

  // The meter, from the client's ultimate state; the moment it turns ready
  // (not off, alive) the "ready" sound and toast.
  updateUltMeter(now) {
    const { client, sounds } = this.o;
    const s = client.ultimate ?? {};
    const key = keyLabel(keyBindings()?.ultimate?.[0] ?? '') || '';
    const clock = client.now?.() ?? Date.now();
    const wait = teamWaitSeconds(s, clock);
    const view = this.ultMeter.update({ id: s.id, charge: s.charge, flags: s.flags, wait, key });
    const ready = Boolean(view?.ready) && !((s.flags ?? 0) & UltimateState.Off) && !client.vitals?.dead;
    if (ready && !this.ultWasReady) {
      sounds?.play?.(ultimateSounds.ready, undefined, READY_VOLUME);
      this.toast(meterTexts.readyToast(view.name, key), 'good');
    }
    this.ultWasReady = ready;
    this.touch?.ultState?.(Boolean(view), (s.charge ?? 0) / 1000, ready && !(wait > 0), meterTexts.touchLabel, view?.id ?? 0);
    this.ultEffectSounds(now);
  },

  // ---- Escort, Warfront, songs ----

  onEscort(view, kind, n) {
    const own = this.o.team;
    const side = view?.attackers === own ? 'attacker' : view?.defenders === own ? 'defender' : 'other';
    const names = (o) => orderNames[o] ?? orderNames[0];
    names.short = (o) => orderShortNames[o] ?? orderShortNames[0];
    for (const step of escortEvent(view, kind, n, side, names)) {
      if (step.log) this.logLine(step.log, step.tone, 'objectives');
      if (step.announcer) this.o.sounds?.playAnnouncer?.(step.announcer);
      if (step.setupCount !== undefined) this.countdown?.setupCount(step.setupCount);
      if (step.setupNow) this.countdown?.setupNow();
      if (step.toast) this.toast(step.toast, step.tone);
    }
  },

  onEpic(view, kind, order, stone) {
    const own = order > 0 && order === this.o.team;
    // The event names its stone by its place in the list.
    const stoneName = view?.stones?.[stone]?.name || view?.stones?.find?.((s) => s.id === stone)?.name;
    const orderName = orderNames[order] ?? orderShortNames[order] ?? '?';
    const toast = warfrontToast(kind, own, orderName, stoneName);
    if (!toast) return;
    this.epicToasts.push({ text: toast.text, tone: toast.tone, at: Date.now() });
    if (this.epicToasts.length > EPIC_TOASTS_KEPT) this.epicToasts.splice(0, this.epicToasts.length - EPIC_TOASTS_KEPT);
    if (own && toast.tone === 'bad') this.matchAlert(toast.text);
    this.toast(toast.text, toast.tone);
    this.logLine(warfrontLog(toast.text), toast.tone || 'exp', 'objectives');
  },

  onBardSong(song) {
    this.bardFx?.song?.(song, CLOCK(), this.drawerCtx());
    if (song?.kind === 0) this.refreshSongBars();
  },

  // The player's own song and second song, from the client's song state.
  refreshSongBars() {
    const { client } = this.o;
    const me = client.arenaPlayerId;
    const of = (map) => {
      const s = map?.get?.(me);
      if (!s?.songId) return undefined;
      return { songId: s.songId, name: bardSongOf(s.songId)?.name ?? this.spellName(s.songId) ?? '', stacks: Math.min(SONG_STACKS, s.stacks ?? 0), max: SONG_STACKS };
    };
    this.songBars?.[0]?.update(of(client.songs));
    this.songBars?.[1]?.update(of(client.songs2));
  },

  // A song falls silent when it is cast again: the bar's slot is chosen and
  // cast.
  silenceSong(songId) {
    const slot = this.syncBar?.().indexOf(songId) ?? -1;
    if (slot < 0) return;
    this.selectSlot?.(slot);
    this.cast?.(false);
  },

  // ---- The wild hot bar ----

  onWildHotbar(kind, now = CLOCK()) {
    if (kind === 'rerolled') {
      this.wildFlashUntil = now + WILD_FLASH_MS;
      this.toast(vitalsTexts.wildRerolled, 'warn');
    } else if (kind === 'dealt' && !this.wildTold) {
      this.wildFlashUntil = now + WILD_FLASH_MS;
    }
    if (kind !== 'off') this.wildTold = true;
    this.refreshSheet();
    this.refreshHud(now, true);
    this.wildBar(now);
  },

  wildBar(now) {
    this.hud?.spellBarWild?.(Boolean(this.o.client.wildHotbar), now < (this.wildFlashUntil ?? -Infinity));
  },

  // ---- Creatures ----

  // The Chaos Goblin's poof where it vanished or died, and the monsters'
  // rise and wind-up sounds.
  creatureSounds() {
    const { client, sounds } = this.o;
    const goblinId = client.arenaEvents?.goblin?.id;
    const goblin = goblinId ? client.players?.get?.(goblinId) : undefined;
    const at = goblin ? this.shown?.get(goblinId) ?? goblin : undefined;
    const poof = this.goblinPoof.step(goblinId, at ? { x: at.x, y: at.y, z: at.z, dead: Boolean(goblin.dead) } : undefined);
    if (poof) sounds?.play?.(SoundId.goblinPoof, { x: poof.x, y: poof.y, range: CREATURE_SOUND_RANGE });
    const list = [];
    for (const m of client.monsters?.values?.() ?? []) {
      const p = client.players?.get?.(m.id);
      const spot = this.shown?.get(m.id) ?? (p?.placed ? p : undefined);
      list.push({ id: m.id, kind: m.kind, winding: m.winding, dead: Boolean(p?.dead), at: spot ? { x: spot.x, y: spot.y } : undefined });
    }
    for (const cue of this.monsterSounds.step(list)) sounds?.play?.(cue.sound, { x: cue.x, y: cue.y, range: CREATURE_SOUND_RANGE });
  },

  onSound(id, range, x, y) {
    this.o.sounds?.play?.(id, range > 0 ? { x, y, range } : undefined);
  },

  // ---- Moving floors ----

  // The server's trigger states: lifts and doors take them, and the body
  // standing on a lift that jumped rides along.
  onMechanics(list) {
    const mechanics = this.o.arena?.mechanics;
    if (!mechanics) return;
    const moves = mechanics.reconcileMechanics(list);
    if (moves.length && this.body) mechanics.liftBody(this.body, moves);
  },

  // ---- Placement ----

  // The arena feed's place, every half second (or at once when due).
  placeFeed(now) {
    if (!this.arenaFeed) return;
    if (!this.feedPlaceDue && now - (this.feedPlacedAt ?? -Infinity) < FP.placeMs) return;
    this.feedPlaceDue = false;
    this.feedPlacedAt = now;
    const settings = this.arenaFeed.settings;
    const body = document.body;
    const w = Number(globalThis.innerWidth) || 0;
    const h = Number(globalThis.innerHeight) || 0;
    const touchSmall = body.classList.contains('touch-play') && (w < FP.touchWidth || h < FP.touchHeight);
    if (settings.mode === 'off' || !this.running || body.classList.contains('hud-hidden') || touchSmall) {
      this.arenaFeed.place(undefined);
      return;
    }
    const feedEl = this.arenaFeed.el;
    const obstacles = [];
    for (const sel of FP.obstacles) {
      for (const el of document.querySelectorAll(sel)) {
        if (feedEl.contains(el)) continue;
        const box = visibleBox(el);
        if (box) obstacles.push(box);
      }
    }
    const chat = visibleBox(this.chatPanel);
    if (chat) obstacles.push(chat);
    const spot = feedPlacement({
      width: w, height: h, k: hudScale(), size: this.arenaFeed.size, chat,
      anchorRight: visibleBox(this.playerListEl?.() ?? document.querySelector('#hud-players')), anchorLeft: visibleBox(this.topBar), obstacles,
    });
    this.arenaFeed.place(spot);
  },

  // The pieces' part of the frame, after the HUD refresh.
  eventsFrame(now) {
    this.placeFeed(now);
    this.creatureSounds();
    if (now - (this.meterAt ?? -Infinity) >= METER_MS) {
      this.meterAt = now;
      this.updateUltMeter(now);
      this.wildBar(now);
      if (this.compact) this.notices.render();
    }
  },
};

// The hit feedback of the vitals layer: `hurt`, `hitMarker`, `hitText`,
// `clearHitText` on the controller's `hud`, over the layer's own elements.
function feedbackLayer(c) {
  const hud = c.hud;
  const vignette = new DamageVignette(hud.vignette, { reduced: prefersReducedMotion });
  const text = new HitTextView(hud.hitTextEl);
  const timers = new Set();
  hud.hurt ??= (amount, maximum, now = CLOCK(), kind = '') => vignette.hit(amount, maximum, now, kind);
  hud.hitMarker ??= (kind, ms) => {
    const t = flashMarker(hud.hitMarkerEl, kind, ms, (fn, wait) => {
      const id = setTimeout(() => {
        timers.delete(id);
        fn();
      }, wait);
      timers.add(id);
      return id;
    });
    return t;
  };
  hud.hitText ??= (line, now = CLOCK()) => text.push(line, now);
  hud.clearHitText ??= () => text.clear();
  return () => {
    for (const id of timers) clearTimeout(id);
    vignette.clear();
    text.clear();
  };
}

// The arena's mechanisms follow the server: the states the client already
// holds at once, every later `mechanics` message as it comes. Doors and
// lifts sound where they are; other mechanisms sound unpositioned.
export function bindMechanics(c) {
  const { client, arena, sounds } = c.o;
  const mechanics = arena?.mechanics;
  if (!mechanics) return;
  mechanics.onSound = (id, x, y, kind) => {
    const placed = (kind === 'door' || kind === 'elevator') && Number.isFinite(x) && Number.isFinite(y);
    sounds?.play(id, placed ? { x, y, range: MECHANISM_RANGE } : undefined);
  };
  const off = client.news.on('mechanics', (list) => {
    if (c.running) c.onMechanics(list);
  });
  if (client.mechanics?.size) c.onMechanics([...client.mechanics.values()]);
  c.cleanups.push(() => {
    off();
    mechanics.onSound = undefined;
  });
}

// `readSlots` (spell keys) → the 14 readied slots, the controller's reading.
export function initServerEvents(c, { readSlots } = {}) {
  const { client, sounds } = c.o;
  c.readSlots = readSlots;
  c.killMemory = new KillMemory();
  c.deaths = new Map();
  c.myImpacts = [];
  c.ultFiredBy = new Map();
  c.ultWindups = new Map();
  c.shieldSoundAt = new Map();
  c.epicToasts = [];
  c.missedHeals = new MissedHeals(MISSED_LOG_EVERY_MS);
  c.calloutMerger = new CalloutMerger();
  c.stingers = new StingerGate();
  c.lavaKeeper = new LavaKeeper();
  c.expNotice = new ExpReductionNotice();
  c.goblinPoof = new GoblinPoofWatch();
  c.monsterSounds = new MonsterSounds();

  // Feedback settings.
  c.feedback = feedbackSettings.read();
  applyFeedbackClasses(document.body, c.feedback);
  const offFeedback = feedbackSettings.onChange((record) => {
    c.feedback = record;
    applyFeedbackClasses(document.body, record);
    if (!record.hitText) c.hud.clearHitText?.();
  });
  const dropLayer = feedbackLayer(c);

  c.combatLog = new CombatLog({
    me: client.arenaPlayerId,
    known: (id) => Boolean(client.players?.has?.(id) || c.monsterOf(id)),
    spellType: (id) => c.o.book?.get?.(id)?.type,
    teamKill: (a, b) => isTeamKill(a, b, c.orderOf(a), c.orderOf(b)) && !c.chatFreeForAll(),
    monsterArticle: (id) => c.monsterOf(id)?.article,
    nameOf: (id) => c.plainName(id),
  });

  // The views.
  c.killBanner = new KillBanner();
  c.banners = new EventBanners();
  c.featToasts = new FeatToasts(undefined, undefined, settingTiming(client));
  c.questToasts = new QuestToasts(c.featToasts.root);
  c.notices = new HudNotices();
  c.arenaFeed = new ArenaFeed(feedSettings.read());
  c.feed = c.arenaFeed.queue;
  c.ultMeter = new UltMeter();
  c.ultCallout = new UltCallout();
  c.root.append(c.killBanner.root, c.banners.root, c.featToasts.root, c.questToasts.root, c.notices.el, c.arenaFeed.el, c.ultCallout.el);
  c.songBars = [new SongBar((id) => c.silenceSong(id)), new SongBar((id) => c.silenceSong(id), true)];
  for (const bar of c.songBars) bar.pipArt = (stacks) => crescendoPips(stacks, true);
  c.songBars[1].keyArt = () => anthemKey();
  c.hud.bottom?.prepend?.(c.ultMeter.el, c.songBars[0].el, c.songBars[1].el);
  c.refreshSongBars();
  // The bars take their pictures once the icon list is here.
  loadSpellIcons(() => {
    if (c.running) c.refreshSongBars();
  });
  c.countdown = new MatchCountdown(client, sounds, {
    reduced: prefersReducedMotion,
    matchHud: () => document.querySelector('.match-hud:not(.hidden)'),
  });

  // Compact mode: toasts and banners become notices.
  c.hud.toastSink = (text, tone) => {
    if (!c.compact) return false;
    c.notices.push(text, ['good', 'warn', 'bad'].includes(tone) ? tone : '', 0, noticeTimes.lifeMs);
    return true;
  };
  c.banners.sink = (item) => {
    if (!c.compact) return false;
    const tone = item.admin ? 'admin' : item.finale ? 'event' : item.mine ? 'warn' : '';
    c.notices.push(item.text, tone, item.team ?? 0, item.life ?? noticeTimes.bannerLifeMs);
    return true;
  };
  const offFeed = feedSettings.onChange((settings) => {
    c.arenaFeed.configure(settings);
    c.feedPlaceDue = true;
  });
  c.feedPlaceDue = true;

  // The client's news, heard while the arena runs.
  const alive = (fn) => (...args) => (c.running ? fn(...args) : undefined);
  const heard = [
    ['combat', (ev) => c.onCombat(ev)],
    ['chat', (line) => c.onChatLine(line)],
    ['playerJoined', (p) => c.onPlayerJoined(p)],
    ['playerLeft', (p) => c.onPlayerLeft(p)],
    ['sound', (id, range, x, y) => c.onSound(id, range, x, y)],
    ['spellObjects', (list) => c.onSpellObjects(list)],
    ['spellStatus', (st) => c.onSpellStatus(st)],
    ['ultimateCast', (ev) => c.onUltimateCast(ev)],
    ['escort', (view, kind, n) => c.onEscort(view, kind, n)],
    ['epic', (view, kind, order, stone) => c.onEpic(view, kind, order, stone)],
    ['bardSong', (song) => c.onBardSong(song)],
    ['wildHotbar', (kind) => c.onWildHotbar(kind)],
  ].map(([name, fn]) => client.news.on(name, alive(fn)));
  bindMechanics(c);
  const offs = [
    client.onFeatEarned?.((feat) => {
      if (!c.running) return;
      c.featToasts.feat(feat);
      if (!((feat?.flags ?? 0) & 1)) sounds?.playFeat?.('feat');
    }),
    client.onQuestDone?.((quest) => {
      if (!c.running) return;
      c.questToasts.done(quest);
      sounds?.playFeat?.('feat');
    }),
    client.onCharacterUpdate?.((u) => c.running && c.onCharacterUpdate(u)),
  ];

  c.cleanups.push(() => {
    for (const off of heard) off();
    for (const off of offs) off?.();
    offFeedback();
    offFeed();
    dropLayer();
    c.hud.toastSink = undefined;
    c.empowerLoop?.stop?.(0);
    for (const w of c.ultWindups.values()) w?.stop?.(0);
    c.countdown.dispose();
    c.killBanner.dispose();
    c.banners.dispose();
    c.featToasts.dispose();
    c.questToasts.dispose();
    c.notices.dispose();
    c.arenaFeed.dispose();
    c.ultCallout.dispose();
    c.ultMeter.el.remove();
    for (const bar of c.songBars) bar.el.remove();
    document.body.classList.remove('hit-text-on', 'ht-small', 'ht-medium', 'ht-large');
  });
}

