// The arena's reaction to the server's events: the controller's handlers,
// subscribed to the client's news (`client.news`) and listeners
// (`client.on…`): joins and leaves, feats and quests, character updates,
// sounds, every combat event, spell objects, statuses, ultimates, Escort
// and Warfront events, Bard songs;
// and the HUD pieces they drive: the hit feedback, the kill and event
// banners, the countdown, the compact notices, the arena feed and the
// ultimate meter and call-out.
//
// `serverEventMethods` are installed on the `ArenaController`: the lines,
// joins and leaves, spell objects and statuses and the frame's share here,
// with the combat handlers (combatEvents.js), the ultimates'
// (ultimateEvents.js) and those of the world around the fight
// (worldEvents.js). `initServerEvents` builds the pieces and installs the
// handlers once the HUD exists; every handler comes off again when the
// controller stops.

import { classById, archName } from '../../../engine/src/game/classes/classes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { KillMemory, isTeamKill } from '../../../engine/src/rules/aim.js';
import { isUltimateSpellId, ultimateSpellName } from '../../../engine/src/game/spells/ultimates.js';
import { FeatToasts, settingTiming } from '../feats/featToasts.js';
import { GoblinPoofWatch, MonsterSounds } from '../audio/soundRules.js';
import { MECHANISM_RANGE } from '../audio/soundRulesTable.js';
import { anthemKey, crescendoPips, loadSpellIcons } from '../../../engine/src/spells/bardFx.js';
import { ExpReductionNotice } from './hud/hudNotes.js';
import { SongBar } from './hud/vitals/songBar.js';
import { ultimateIconElement } from '../ui/ultimateIcons.js';
import { prefersReducedMotion } from '../display/hudSettings.js';
import { statusKinds } from './hud/vitals/effectsTable.js';
import { characterUpdateTexts, spellObjectLine, statusLine, MissedHeals } from './combat/combatWords.js';
import { FEAR_SHIMMER_MS, MISSED_LOG_EVERY_MS, joinTexts, statusTexts } from './combat/combatWordsTable.js';
import { runeTargets } from '../../../engine/src/spells/spellObjects.js';
import { SpellObjectKind, SpellObjectState } from '../../../engine/src/spells/spellObjectsTable.js';
import {
  CombatLog, DamageVignette, EventBanners, HitTextView, KillBanner, LavaKeeper, QuestToasts, applyFeedbackClasses, flashMarker,
} from './combat/hitFeedback.js';
import { MatchCountdown } from './combat/countdown.js';
import { HudNotices } from './combat/notices.js';
import { ArenaFeed } from './combat/feed.js';
import { noticeTimes } from './combat/noticesTable.js';
import { CalloutMerger, StingerGate, UltCallout, UltMeter } from './combat/ultimateMeter.js';
import { feedSettings, feedbackSettings } from '../display/arenaHudSettings.js';
import { combatEventMethods } from './combatEvents.js';
import { ultimateEventMethods } from './ultimateEvents.js';
import { worldEventMethods } from './worldEvents.js';

const CLOCK = () => performance.now();
const WARFRONT_MODE = 'warfront';
const METER_MS = 100;

export const serverEventMethods = {
  ...combatEventMethods,
  ...ultimateEventMethods,
  ...worldEventMethods,

  // ---- Lines ----

  // Parts of a worded line as page nodes: name references become name
  // elements, the ultimate icon a decorative icon.
  partNodes(parts, ultimate = 0) {
    return parts.map((p) => {
      if (typeof p === 'string') return p;
      if (p?.icon) return ultimate ? ultimateIconElement(ultimate, undefined, 16, 'log-ult-icon') : '';
      return this.hud.who(p.who, Boolean(p.cap), p.text);
    });
  },

  logWorded(line, category, source, ultimate = 0) {
    if (!line) return false;
    return this.hud.logParts(this.partNodes(line.parts, ultimate), line.cls, category ?? line.category ?? 'combat', source);
  },

  toastParts(parts, tone) {
    if (!parts) return;
    const text = parts.map((p) => (typeof p === 'string' ? p : p?.icon ? '' : p?.text ?? this.plainName(p.who, p.cap))).join('');
    this.hud.toast(text, tone);
  },

  plainName(id, cap = false) {
    return this.hud.who(id, cap).textContent;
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
    this.hud.logLine(joinTexts.entered(archName(p.name ?? `#${p.id}`, p.class), order, cls), 'sys', 'system');
  },

  onPlayerLeft(p) {
    if (!p) return;
    this.remotePlayers.forget(p.id);
    this.killMemory.forget(p.id);
    this.deaths.delete(p.id);
    if (this.leaving || p.npc || this.monsterOf(p.id)) return;
    this.hud.logLine(joinTexts.left(p.name ?? `#${p.id}`), 'sys', 'system');
  },

  onChatLine(line) {
    if (!line?.system) return;
    const m = joinTexts.levelUp.exec(String(line.text ?? '').replace(/^\[System\]\s*/, ''));
    if (!m) return;
    this.featToasts?.level(Number(m[1]));
    this.o.sounds?.playFeat?.('level');
    this.tips.trigger('levelup', this.hud.hudNow());
  },

  onCharacterUpdate(u) {
    if (!u || u.slot !== this.o.slot) return;
    const c = u.character ?? {};
    if (c.spellKeys && this.readSlots) this.spellKeys = this.readSlots(c.spellKeys);
    const { lines, toast } = characterUpdateTexts(u, this.o.character?.level);
    if (c.level !== undefined && this.o.character) this.o.character.level = c.level;
    for (const text of lines) this.hud.logLine(text, 'exp', 'system');
    if (toast) this.hud.toast(toast, 'good');
    this.sheet.refreshSheet();
    this.hud.refreshHud(CLOCK(), true);
  },

  // ---- Spell objects and statuses ----

  onSpellObjects(list) {
    const now = CLOCK();
    const { client } = this.o;
    const me = client.arenaPlayerId;
    this.effectDrawers.applySpellObjects(list, now);
    for (const o of list ?? []) {
      if (o.kind === SpellObjectKind.Sign) {
        if (o.state === SpellObjectState.Placed) this.effectDrawers.runePlaced(o, o.owner === me ? this.body : undefined, o.owner === me ? this.casting.lastCastAt() : undefined);
        else if (!(o.state === SpellObjectState.Triggered && o.by === me)) this.effectDrawers.runeGone(o.id);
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
    this.effectDrawers.fxStatus(st, now);
    const body = st.body ?? st.bodyId;
    const line = statusLine({ ...st, body, source: st.source ?? st.sourceId }, {
      me: client.arenaPlayerId, statusOf: (kind) => statusKinds[kind], isPlayer: (id) => client.players?.has?.(id) ?? true,
    });
    if (!line) return;
    this.logWorded(line, 'combat');
    if (line.fear) {
      this.hud.toast(statusTexts.feared, 'bad');
      const { vignette } = this.hud.pieces();
      vignette.classList.add('fear-shimmer');
      setTimeout(() => vignette.classList.remove('fear-shimmer'), FEAR_SHIMMER_MS);
    }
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
// `clearHitText`, handed to the HUD, over the layer's own elements.
function feedbackLayer(c) {
  const hud = c.hud.pieces();
  const vignette = new DamageVignette(hud.vignette, { reduced: prefersReducedMotion });
  const text = new HitTextView(hud.hitText);
  const timers = new Set();
  const hurt = (amount, maximum, now = CLOCK(), kind = '') => vignette.hit(amount, maximum, now, kind);
  const hitMarker = (kind, ms) => {
    const t = flashMarker(hud.hitMarker, kind, ms, (fn, wait) => {
      const id = setTimeout(() => {
        timers.delete(id);
        fn();
      }, wait);
      timers.add(id);
      return id;
    });
    return t;
  };
  c.hud.feedbackWith({ hurt, hitMarker, hitText: (line, now = CLOCK()) => text.push(line, now), clearHitText: () => text.clear() });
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
    if (!record.hitText) c.hud.clearHitText();
  });
  const dropLayer = feedbackLayer(c);

  c.combatLog = new CombatLog({
    me: client.arenaPlayerId,
    known: (id) => Boolean(client.players?.has?.(id) || c.monsterOf(id)),
    spellType: (id) => c.o.book?.get?.(id)?.type,
    teamKill: (a, b) => isTeamKill(a, b, c.hud.orderOf(a), c.hud.orderOf(b)) && !c.hud.chatFreeForAll(),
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
  c.hud.pieces().bottom.prepend(c.ultMeter.el, c.songBars[0].el, c.songBars[1].el);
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
  c.hud.sinkToasts((text, tone) => {
    if (!c.compact) return false;
    c.notices.push(text, ['good', 'warn', 'bad'].includes(tone) ? tone : '', 0, noticeTimes.lifeMs);
    return true;
  });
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
    c.hud.sinkToasts(undefined);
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

