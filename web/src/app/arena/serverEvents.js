// The arena's reaction to the server's events: `ServerEvents`, a part of
// the arena of its own, subscribed to the client's news (`client.news`) and
// listeners (`client.on…`) while the arena runs: joins and leaves, feats and
// quests, character updates, sounds, every combat event, spell objects,
// statuses, ultimates, Escort and Warfront events, Bard songs; and the HUD
// pieces they drive: the hit feedback, the kill and event banners, the
// countdown, the compact notices, the arena feed and the ultimate meter and
// call-out. It hands the combat news to `CombatEvents` (combatEvents.js),
// the ultimates' to `UltimateEvents` (ultimateEvents.js) and the world's
// around the fight to `WorldEvents` (worldEvents.js), which it makes.
//
// The controller makes it with its ports, once the HUD is started:
//
//   client, book, sounds, arena, listing   the match's client, spell book (or null), sounds (or null), arena and listing (or null)
//   team, character, slot          the own order, the character played (the shell's record, or null) and its slot
//   root, topBar                   the arena's page root and its top bar
//   running(), leaving(), compact()   whether the arena runs; whether the player is leaving it; whether the HUD is compact
//   body(), camera()               the own body; the eye of the last frame (or nothing yet)
//   takeSpellKeys(keys)            the character's readied spells came anew (the server's record)
//   pieces, feedbackWith, sinkToasts, logLine, logParts, toast, who, orderOf, chatFreeForAll, hudNow,
//   refreshHud, effectLanded, healNote, spellBarWild, chatPanel   the HUD's
//   shownAt(id), forgetShown(id)   the remote players': where another body is drawn (or nothing); forget it
//   lastCastAt, poolUnder, syncBar, cast(tapped)   casting's
//   selectSlot(slot)               the input's
//   refreshSheet()                 the character sheet's redraw
//   trigger(id, now)               the tips'
//   matchAlert(text)               the match information's alert
//   playerListEl()                 the panels' player list, which the feed keeps clear of
//   arenaFeed                      the arena feed, made before the HUD so its first lines reach it
//   shrineChanged(event, now)      the objectives' shrine tracker
//   touchUltState(...)             the touch controls' ultimate button
//   fxProjectile, fxImpact, fxTargeted, fxBolt, fxEffect, fxStatus, fxUltimate, aegis, bardSong(song, now),
//   spellObjects(list, now), runePlaced(object, body, castAt), runeGone(id)   the effect drawers'
//
// It offers the frame's share (`eventsFrame`), the names and monsters of
// bodies (`plainName`, `monsterOf`), the event banners (`showBanner`), the
// compact notices (`noticeLines`, `noticesElement`), the match experience's
// level-gap mark (`matchExpGap`), who fired
// which ultimate (`ultimateFiredBy`), and `dispose`, which takes every
// subscription and piece off again.

import { classById, archName } from '../../../engine/src/game/classes/classes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { isUltimateSpellId, ultimateSpellName } from '../../../engine/src/game/spells/ultimates.js';
import { FeatToasts, settingTiming } from '../feats/featToasts.js';
import { MECHANISM_RANGE } from '../audio/soundRulesTable.js';
import { anthemKey, crescendoPips, loadSpellIcons } from '../../../engine/src/spells/bardFx.js';
import { SongBar } from './hud/vitals/songBar.js';
import { ultimateIconElement } from '../ui/ultimateIcons.js';
import { prefersReducedMotion } from '../display/hudSettings.js';
import { statusKinds } from './hud/vitals/effectsTable.js';
import { characterUpdateTexts, spellObjectLine, statusLine } from './combat/combatWords.js';
import { FEAR_SHIMMER_MS, joinTexts, statusTexts } from './combat/combatWordsTable.js';
import { runeTargets } from '../../../engine/src/spells/spellObjects.js';
import { SpellObjectKind, SpellObjectState } from '../../../engine/src/spells/spellObjectsTable.js';
import {
  DamageVignette, EventBanners, HitTextView, KillBanner, QuestToasts, applyFeedbackClasses, flashMarker,
} from './combat/hitFeedback.js';
import { MatchCountdown } from './combat/countdown.js';
import { HudNotices } from './combat/notices.js';
import { noticeTimes } from './combat/noticesTable.js';
import { UltCallout, UltMeter } from './combat/ultimateMeter.js';
import { feedSettings, feedbackSettings } from '../display/arenaHudSettings.js';
import { takePorts } from '../ui/ports.js';
import { CombatEvents } from './combatEvents.js';
import { UltimateEvents } from './ultimateEvents.js';
import { WorldEvents } from './worldEvents.js';

const CLOCK = () => performance.now();
const WARFRONT_MODE = 'warfront';
const METER_MS = 100;

// The hit feedback of the vitals layer (the HUD's `pieces`): the damage
// flash, the hit marker and the hit text over the layer's own elements, and
// their undoing.
function feedbackLayer(pieces) {
  const vignette = new DamageVignette(pieces.vignette, { reduced: prefersReducedMotion });
  const text = new HitTextView(pieces.hitText);
  const timers = new Set();
  return {
    hurt: (amount, maximum, now = CLOCK(), kind = '') => vignette.hit(amount, maximum, now, kind),
    hitMarker: (kind, ms) => flashMarker(pieces.hitMarker, kind, ms, (fn, wait) => {
      const id = setTimeout(() => {
        timers.delete(id);
        fn();
      }, wait);
      timers.add(id);
      return id;
    }),
    hitText: (line, now = CLOCK()) => text.push(line, now),
    clearHitText: () => text.clear(),
    dispose: () => {
      for (const id of timers) clearTimeout(id);
      vignette.clear();
      text.clear();
    },
  };
}

// The arena's mechanisms follow the server: the states the client already
// holds at once, every later `mechanics` message as it comes (while
// `running()`), into `world` (its `onMechanics`). Doors and lifts sound where
// they are; other mechanisms sound unpositioned. Answers the undoing.
export function bindMechanics({ client, arena, sounds }, running, world) {
  const mechanics = arena?.mechanics;
  if (!mechanics) return () => {};
  mechanics.onSound = (id, x, y, kind) => {
    const placed = (kind === 'door' || kind === 'elevator') && Number.isFinite(x) && Number.isFinite(y);
    sounds?.play(id, placed ? { x, y, range: MECHANISM_RANGE } : undefined);
  };
  const off = client.news.on('mechanics', (list) => {
    if (running()) world.onMechanics(list);
  });
  if (client.mechanics?.size) world.onMechanics([...client.mechanics.values()]);
  return () => {
    off();
    mechanics.onSound = undefined;
  };
}

// The worded lines of the server's news: a line's parts become page nodes
// (name references name elements, the ultimate icon a decorative icon) and
// go to the log or a toast; names of bodies and spells. Over the ports
// `client`, `book`, `listing` and the HUD's `who`, `logParts` and `toast`.
export class EventWords {
  #p;

  constructor({ client, book, listing, who, logParts, toast }) {
    this.#p = { client, book, listing, who, logParts, toast };
  }

  partNodes(parts, ultimate = 0) {
    return parts.map((part) => {
      if (typeof part === 'string') return part;
      if (part?.icon) return ultimate ? ultimateIconElement(ultimate, undefined, 16, 'log-ult-icon') : '';
      return this.#p.who(part.who, Boolean(part.cap), part.text);
    });
  }

  logWorded(line, category, source, ultimate = 0) {
    if (!line) return false;
    return this.#p.logParts(this.partNodes(line.parts, ultimate), line.cls, category ?? line.category ?? 'combat', source);
  }

  toastParts(parts, tone) {
    if (!parts) return;
    const text = parts.map((part) => (typeof part === 'string' ? part : part?.icon ? '' : part?.text ?? this.plainName(part.who, part.cap))).join('');
    this.#p.toast(text, tone);
  }

  plainName(id, cap = false) {
    return this.#p.who(id, cap).textContent;
  }

  // A monster, a non-player body wearing a monster's art, or one that just
  // left (its kill may come after it has gone).
  monsterOf(id) {
    return this.#p.client.monsterOf(id);
  }

  spellName(id) {
    if (isUltimateSpellId(id)) return ultimateSpellName(id) || undefined;
    return this.#p.book?.get?.(id)?.name;
  }

  warfrontOn() {
    return this.#p.listing?.mode === WARFRONT_MODE || Boolean(this.#p.client.epic);
  }

  // The words as ports of the events that use them.
  ports() {
    return {
      logWorded: (line, category, source, ultimate) => this.logWorded(line, category, source, ultimate),
      toastParts: (parts, tone) => this.toastParts(parts, tone),
      partNodes: (parts, ultimate) => this.partNodes(parts, ultimate),
      plainName: (id, cap) => this.plainName(id, cap),
      monsterOf: (id) => this.monsterOf(id),
      spellName: (id) => this.spellName(id),
      warfrontOn: () => this.warfrontOn(),
    };
  }
}

export class ServerEvents {
  static PORTS = Object.freeze([
    'client', 'book', 'sounds', 'arena', 'listing', 'team', 'character', 'slot', 'root', 'topBar', 'running', 'leaving', 'compact', 'body',
    'camera', 'takeSpellKeys', 'pieces', 'feedbackWith', 'sinkToasts', 'logLine', 'logParts', 'toast', 'who', 'orderOf', 'chatFreeForAll',
    'hudNow', 'refreshHud', 'effectLanded', 'healNote', 'spellBarWild', 'chatPanel', 'shownAt', 'forgetShown', 'lastCastAt', 'poolUnder',
    'syncBar', 'cast', 'selectSlot', 'refreshSheet', 'trigger', 'matchAlert', 'playerListEl', 'shrineChanged', 'touchUltState',
    'fxProjectile', 'fxImpact', 'fxTargeted', 'fxBolt', 'fxEffect', 'fxStatus', 'fxUltimate', 'aegis', 'bardSong', 'spellObjects',
    'runePlaced', 'runeGone', 'arenaFeed',
  ]);

  #p;
  #words;
  #feedback;
  #layer;
  #killBanner = new KillBanner();
  #banners = new EventBanners();
  #featToasts;
  #questToasts;
  #notices = new HudNotices();
  #ultMeter = new UltMeter();
  #ultCallout = new UltCallout();
  #songBars;
  #countdown;
  #combat;
  #ultimates;
  #world;
  #meterAt = -Infinity;
  #offs = [];

  // Options: `loadIcons` (when loaded) asks for the spell-icon list the song
  // bars draw from (the page's own by default).
  constructor(ports, { loadIcons = loadSpellIcons } = {}) {
    const p = takePorts('The arena\'s server events', ports, ServerEvents.PORTS);
    this.#p = p;
    const { client, sounds } = p;
    const pieces = p.pieces();

    this.#feedback = feedbackSettings.read();
    applyFeedbackClasses(document.body, this.#feedback);
    const layer = feedbackLayer(pieces);
    this.#layer = layer;
    p.feedbackWith({ hurt: layer.hurt, hitMarker: layer.hitMarker, hitText: layer.hitText, clearHitText: layer.clearHitText });

    this.#featToasts = new FeatToasts(undefined, undefined, settingTiming(client));
    this.#questToasts = new QuestToasts(this.#featToasts.root);
    p.root.append(
      this.#killBanner.root, this.#banners.root, this.#featToasts.root, this.#questToasts.root, this.#notices.el, p.arenaFeed.el,
      this.#ultCallout.el,
    );
    this.#songBars = [new SongBar((id) => this.#world.silenceSong(id)), new SongBar((id) => this.#world.silenceSong(id), true)];
    for (const bar of this.#songBars) bar.pipArt = (stacks) => crescendoPips(stacks, true);
    this.#songBars[1].keyArt = () => anthemKey();
    pieces.bottom.prepend(this.#ultMeter.el, this.#songBars[0].el, this.#songBars[1].el);
    this.#countdown = new MatchCountdown(client, sounds, {
      reduced: prefersReducedMotion,
      matchHud: () => document.querySelector('.match-hud:not(.hidden)'),
    });

    this.#words = new EventWords(p);
    const words = this.#words.ports();
    this.#combat = new CombatEvents({
      ...words, client, book: p.book, sounds, team: p.team, character: p.character, running: p.running, compact: p.compact, body: p.body,
      shownAt: p.shownAt, forgetShown: p.forgetShown, feedback: () => this.#feedback, hurt: layer.hurt, hitMarker: layer.hitMarker,
      hitText: layer.hitText, killBanner: this.#killBanner, banners: this.#banners, logLine: p.logLine, logParts: p.logParts, toast: p.toast,
      who: p.who, healNote: p.healNote, refreshHud: p.refreshHud, hudNow: p.hudNow, effectLanded: p.effectLanded, orderOf: p.orderOf,
      chatFreeForAll: p.chatFreeForAll, fxProjectile: p.fxProjectile, fxImpact: p.fxImpact, fxTargeted: p.fxTargeted, fxBolt: p.fxBolt,
      fxEffect: p.fxEffect, aegis: p.aegis, trigger: p.trigger, shrineChanged: p.shrineChanged, poolUnder: p.poolUnder,
    });
    this.#ultimates = new UltimateEvents({
      client, team: p.team, arena: p.arena, sounds, body: p.body, camera: p.camera, shownAt: p.shownAt, toast: p.toast, who: p.who,
      logWorded: words.logWorded, warfrontOn: words.warfrontOn, fxUltimate: p.fxUltimate, touchUltState: p.touchUltState,
      ultMeter: this.#ultMeter, ultCallout: this.#ultCallout,
    });
    this.#world = new WorldEvents({
      client, team: p.team, arena: p.arena, sounds, running: p.running, body: p.body, shownAt: p.shownAt, logLine: p.logLine, toast: p.toast,
      refreshHud: p.refreshHud, spellBarWild: p.spellBarWild, chatPanel: p.chatPanel, spellName: words.spellName, matchAlert: p.matchAlert,
      bardSong: p.bardSong, syncBar: p.syncBar, cast: p.cast, selectSlot: p.selectSlot, refreshSheet: p.refreshSheet,
      playerListEl: p.playerListEl, topBar: p.topBar, countdown: this.#countdown, songBars: this.#songBars, arenaFeed: p.arenaFeed,
    });
    this.#world.refreshSongBars();
    // The bars take their pictures once the icon list is here.
    loadIcons(() => {
      if (p.running()) this.#world.refreshSongBars();
    });

    // Compact mode: toasts and banners become notices.
    p.sinkToasts((text, tone) => {
      if (!p.compact()) return false;
      this.#notices.push(text, ['good', 'warn', 'bad'].includes(tone) ? tone : '', 0, noticeTimes.lifeMs);
      return true;
    });
    this.#banners.sink = (item) => {
      if (!p.compact()) return false;
      const tone = item.admin ? 'admin' : item.finale ? 'event' : item.mine ? 'warn' : '';
      this.#notices.push(item.text, tone, item.team ?? 0, item.life ?? noticeTimes.bannerLifeMs);
      return true;
    };
    this.#listen();
  }

  #listen() {
    const p = this.#p;
    const { client, sounds } = p;
    const combat = this.#combat;
    const ultimates = this.#ultimates;
    const world = this.#world;
    this.#offs.push(
      feedbackSettings.onChange((record) => {
        this.#feedback = record;
        applyFeedbackClasses(document.body, record);
        if (!record.hitText) this.#layer.clearHitText();
      }),
      feedSettings.onChange((settings) => {
        p.arenaFeed.configure(settings);
        world.feedMoved();
      }),
    );
    // The client's news, heard while the arena runs.
    const alive = (fn) => (...args) => (p.running() ? fn(...args) : undefined);
    const heard = [
      ['combat', (ev) => combat.onCombat(ev)],
      ['chat', (line) => this.#onChatLine(line)],
      ['playerJoined', (player) => this.#onPlayerJoined(player)],
      ['playerLeft', (player) => this.#onPlayerLeft(player)],
      ['sound', (id, range, x, y) => world.onSound(id, range, x, y)],
      ['spellObjects', (list) => this.#onSpellObjects(list)],
      ['spellStatus', (st) => this.#onSpellStatus(st)],
      ['ultimateCast', (ev) => ultimates.onUltimateCast(ev)],
      ['escort', (view, kind, n) => world.onEscort(view, kind, n)],
      ['epic', (view, kind, order, stone) => world.onEpic(view, kind, order, stone)],
      ['bardSong', (song) => world.onBardSong(song)],
      ['wildHotbar', (kind) => world.onWildHotbar(kind)],
    ];
    for (const [name, fn] of heard) this.#offs.push(client.news.on(name, alive(fn)));
    this.#offs.push(bindMechanics(p, p.running, world));
    this.#offs.push(
      client.onFeatEarned((feat) => {
        if (!p.running()) return;
        this.#featToasts.feat(feat);
        if (!((feat?.flags ?? 0) & 1)) sounds?.playFeat?.('feat');
      }),
      client.onQuestDone((quest) => {
        if (!p.running()) return;
        this.#questToasts.done(quest);
        sounds?.playFeat?.('feat');
      }),
      client.onCharacterUpdate((u) => p.running() && this.#onCharacterUpdate(u)),
    );
  }

  // Every subscription off, every piece gone.
  dispose() {
    for (const off of this.#offs.splice(0)) off();
    this.#layer.dispose();
    this.#p.sinkToasts(undefined);
    this.#ultimates.dispose();
    this.#countdown.dispose();
    this.#killBanner.dispose();
    this.#banners.dispose();
    this.#featToasts.dispose();
    this.#questToasts.dispose();
    this.#notices.dispose();
    this.#ultCallout.dispose();
    this.#ultMeter.el.remove();
    for (const bar of this.#songBars) bar.el.remove();
    document.body.classList.remove('hit-text-on', 'ht-small', 'ht-medium', 'ht-large');
  }

  // ---- What the other parts ask ----

  // A body's name as plain text.
  plainName(id, cap = false) {
    return this.#words.plainName(id, cap);
  }

  // A monster, a non-player body wearing a monster's art, or one that just
  // left (its kill may come after it has gone).
  monsterOf(id) {
    return this.#words.monsterOf(id);
  }

  // An event banner (`item`: text, team, mine, admin, finale, life); answers
  // whether it shows.
  showBanner(item, now = Date.now()) {
    return this.#banners.show(item, now);
  }

  // The match's status lines as compact notices.
  noticeLines(lines) {
    this.#notices.lines(lines);
  }

  noticesElement() {
    return this.#notices.el;
  }

  // The level gap of the last reduced experience while it is marked.
  matchExpGap() {
    return this.#combat.matchExpGap();
  }

  // The ultimate the body `id` fired in this match, or nothing.
  ultimateFiredBy(id) {
    return this.#ultimates.firedBy(id);
  }

  // The pieces' part of the frame, after the HUD refresh.
  eventsFrame(now) {
    this.#world.placeFeed(now);
    this.#world.creatureSounds();
    if (now - this.#meterAt >= METER_MS) {
      this.#meterAt = now;
      this.#ultimates.updateUltMeter(now);
      this.#world.wildBar(now);
      if (this.#p.compact()) this.#notices.render();
    }
  }

  // ---- Joins and leaves ----

  #onPlayerJoined(player) {
    if (!player || player.npc || this.monsterOf(player.id)) return;
    const order = player.team > 0 ? orderNames[player.team] : joinTexts.unknownOrder;
    const cls = classById(player.class)?.name ?? '';
    this.#p.logLine(joinTexts.entered(archName(player.name ?? `#${player.id}`, player.class), order, cls), 'sys', 'system');
  }

  #onPlayerLeft(player) {
    if (!player) return;
    const p = this.#p;
    p.forgetShown(player.id);
    this.#combat.forget(player.id);
    if (p.leaving() || player.npc || this.monsterOf(player.id)) return;
    p.logLine(joinTexts.left(player.name ?? `#${player.id}`), 'sys', 'system');
  }

  #onChatLine(line) {
    if (!line?.system) return;
    const m = joinTexts.levelUp.exec(String(line.text ?? '').replace(/^\[System\]\s*/, ''));
    if (!m) return;
    const p = this.#p;
    this.#featToasts.level(Number(m[1]));
    p.sounds?.playFeat?.('level');
    p.trigger('levelup', p.hudNow());
  }

  #onCharacterUpdate(u) {
    const p = this.#p;
    if (!u || u.slot !== p.slot) return;
    const c = u.character ?? {};
    if (c.spellKeys) p.takeSpellKeys(c.spellKeys);
    const { lines, toast } = characterUpdateTexts(u, p.character?.level);
    if (c.level !== undefined && p.character) p.character.level = c.level;
    for (const text of lines) p.logLine(text, 'exp', 'system');
    if (toast) p.toast(toast, 'good');
    p.refreshSheet();
    p.refreshHud(CLOCK(), true);
  }

  // ---- Spell objects and statuses ----

  #onSpellObjects(list) {
    const now = CLOCK();
    const p = this.#p;
    const me = p.client.arenaPlayerId;
    p.spellObjects(list, now);
    for (const o of list ?? []) {
      if (o.kind === SpellObjectKind.Sign) {
        if (o.state === SpellObjectState.Placed) p.runePlaced(o, o.owner === me ? p.body() : undefined, o.owner === me ? p.lastCastAt() : undefined);
        else if (!(o.state === SpellObjectState.Triggered && o.by === me)) p.runeGone(o.id);
      }
      const line = spellObjectLine(o, {
        me, spellName: (id) => this.#words.spellName(id) ?? `#${id}`,
        affectsAll: (id) => runeTargets(p.book, id) === 'everyone',
      });
      if (line) this.#words.logWorded(line, line.category);
    }
  }

  #onSpellStatus(st) {
    const now = CLOCK();
    const p = this.#p;
    const { client } = p;
    p.fxStatus(st, now);
    const body = st.body ?? st.bodyId;
    const line = statusLine({ ...st, body, source: st.source ?? st.sourceId }, {
      me: client.arenaPlayerId, statusOf: (kind) => statusKinds[kind], isPlayer: (id) => client.players?.has?.(id) ?? true,
    });
    if (!line) return;
    this.#words.logWorded(line, 'combat');
    if (line.fear) {
      p.toast(statusTexts.feared, 'bad');
      const { vignette } = p.pieces();
      vignette.classList.add('fear-shimmer');
      setTimeout(() => vignette.classList.remove('fear-shimmer'), FEAR_SHIMMER_MS);
    }
  }
}
