// The arena's handlers of what happens around the fight: Escort and
// Warfront events, Bard songs and the song bars, the wild hot bar, the
// creatures' sounds, moving floors, and where the arena feed sits.
// Part of the server-events method set (serverEvents.js).

import { orderNames, orderShortNames } from '../../../engine/src/game/matches/ordersTable.js';
import { CREATURE_SOUND_RANGE, SoundId } from '../audio/soundRulesTable.js';
import { bardSongOf } from '../../../engine/src/game/classes/bard.js';
import { vitalsTexts } from './hud/vitals/vitalsHudTable.js';
import { hudScale } from '../display/hudScale.js';
import { escortEvent, warfrontToast } from './combat/combatWords.js';
import { EPIC_TOASTS_KEPT, warfrontLog } from './combat/combatWordsTable.js';
import { visibleBox } from './hud/panelPlacement.js';
import { feedPlacement } from './combat/feed.js';
import { feedPlacement as FP } from './combat/noticesTable.js';

const CLOCK = () => performance.now();
// The spell bar flashes this long after a new wild hand.
const WILD_FLASH_MS = 1600;
// The song bars count Crescendo to five.
const SONG_STACKS = 5;

export const worldEventMethods = {
  // ---- Escort, Warfront, songs ----

  onEscort(view, kind, n) {
    const own = this.o.team;
    const side = view?.attackers === own ? 'attacker' : view?.defenders === own ? 'defender' : 'other';
    const names = (o) => orderNames[o] ?? orderNames[0];
    names.short = (o) => orderShortNames[o] ?? orderShortNames[0];
    for (const step of escortEvent(view, kind, n, side, names)) {
      if (step.log) this.hud.logLine(step.log, step.tone, 'objectives');
      if (step.announcer) this.o.sounds?.playAnnouncer?.(step.announcer);
      if (step.setupCount !== undefined) this.countdown?.setupCount(step.setupCount);
      if (step.setupNow) this.countdown?.setupNow();
      if (step.toast) this.hud.toast(step.toast, step.tone);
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
    if (own && toast.tone === 'bad') this.match.matchAlert(toast.text);
    this.hud.toast(toast.text, toast.tone);
    this.hud.logLine(warfrontLog(toast.text), toast.tone || 'exp', 'objectives');
  },

  onBardSong(song) {
    this.effectDrawers.bardSong(song, CLOCK());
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
    const slot = this.casting.syncBar().indexOf(songId);
    if (slot < 0) return;
    this.controls.selectSlot(slot);
    this.casting.cast(false);
  },

  // ---- The wild hot bar ----

  onWildHotbar(kind, now = CLOCK()) {
    if (kind === 'rerolled') {
      this.wildFlashUntil = now + WILD_FLASH_MS;
      this.hud.toast(vitalsTexts.wildRerolled, 'warn');
    } else if (kind === 'dealt' && !this.wildTold) {
      this.wildFlashUntil = now + WILD_FLASH_MS;
    }
    if (kind !== 'off') this.wildTold = true;
    this.sheet.refreshSheet();
    this.hud.refreshHud(now, true);
    this.wildBar(now);
  },

  wildBar(now) {
    this.hud.spellBarWild(Boolean(this.o.client.wildHotbar), now < (this.wildFlashUntil ?? -Infinity));
  },

  // ---- Creatures ----

  // The Chaos Goblin's poof where it vanished or died, and the monsters'
  // rise and wind-up sounds.
  creatureSounds() {
    const { client, sounds } = this.o;
    const goblinId = client.arenaEvents?.goblin?.id;
    const goblin = goblinId ? client.players?.get?.(goblinId) : undefined;
    const at = goblin ? this.remotePlayers.shownAt(goblinId) ?? goblin : undefined;
    const poof = this.goblinPoof.step(goblinId, at ? { x: at.x, y: at.y, z: at.z, dead: Boolean(goblin.dead) } : undefined);
    if (poof) sounds?.play?.(SoundId.goblinPoof, { x: poof.x, y: poof.y, range: CREATURE_SOUND_RANGE });
    const list = [];
    for (const m of client.monsters?.values?.() ?? []) {
      const p = client.players?.get?.(m.id);
      const spot = this.remotePlayers.shownAt(m.id) ?? (p?.placed ? p : undefined);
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
    const chat = visibleBox(this.hud.chatPanel());
    if (chat) obstacles.push(chat);
    const spot = feedPlacement({
      width: w, height: h, k: hudScale(), size: this.arenaFeed.size, chat,
      anchorRight: visibleBox(this.panels.playerListEl()), anchorLeft: visibleBox(this.topBar), obstacles,
    });
    this.arenaFeed.place(spot);
  },
};
