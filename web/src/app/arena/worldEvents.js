// What happens around the fight: Escort and Warfront events, Bard songs
// and the song bars, the wild hot bar, the creatures' sounds, moving floors,
// and where the arena feed sits. `WorldEvents`, made by the arena's
// `ServerEvents` with its ports:
//
//   client, team, arena, sounds    the match's client, the own order, the arena, the sounds (or null)
//   running(), body()              whether the arena runs; the own body
//   shownAt(id)                    where another body is drawn, or nothing
//   logLine, toast, refreshHud, spellBarWild, chatPanel()   the HUD's (the last its chat panel, or nothing)
//   spellName(id)                  a spell's name (ServerEvents')
//   matchAlert(text)               the match information's alert
//   bardSong(song, now)            the effect drawers' share of a Bard song
//   syncBar(), cast(auto)          casting's: the spell bar's spells; cast the chosen slot
//   selectSlot(slot)               the input's choice of a slot
//   refreshSheet()                 the character sheet's redraw
//   playerListEl(), topBar         the panels' player list (or nothing) and the top bar, which the feed keeps clear of
//   countdown, songBars, arenaFeed the match countdown, the two song bars and the arena feed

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
import { GoblinPoofWatch, MonsterSounds } from '../audio/soundRules.js';
import { takePorts } from '../ui/ports.js';

const CLOCK = () => performance.now();
// The spell bar flashes this long after a new wild hand.
const WILD_FLASH_MS = 1600;
// The song bars count Crescendo to five.
const SONG_STACKS = 5;

export class WorldEvents {
  static PORTS = Object.freeze([
    'client', 'team', 'arena', 'sounds', 'running', 'body', 'shownAt', 'logLine', 'toast', 'refreshHud', 'spellBarWild', 'chatPanel',
    'spellName', 'matchAlert', 'bardSong', 'syncBar', 'cast', 'selectSlot', 'refreshSheet', 'playerListEl', 'topBar', 'countdown', 'songBars',
    'arenaFeed',
  ]);

  #p;
  #epicToasts = [];
  #wildFlashUntil = -Infinity;
  #wildTold = false;
  #goblinPoof = new GoblinPoofWatch();
  #monsterSounds = new MonsterSounds();
  #feedPlaceDue = true;
  #feedPlacedAt = -Infinity;

  constructor(ports) {
    this.#p = takePorts('The arena\'s world events', ports, WorldEvents.PORTS);
  }

  // ---- Escort, Warfront, songs ----

  onEscort(view, kind, n) {
    const p = this.#p;
    const own = p.team;
    const side = view?.attackers === own ? 'attacker' : view?.defenders === own ? 'defender' : 'other';
    const names = (o) => orderNames[o] ?? orderNames[0];
    names.short = (o) => orderShortNames[o] ?? orderShortNames[0];
    for (const step of escortEvent(view, kind, n, side, names)) {
      if (step.log) p.logLine(step.log, step.tone, 'objectives');
      if (step.announcer) p.sounds?.playAnnouncer?.(step.announcer);
      if (step.setupCount !== undefined) p.countdown.setupCount(step.setupCount);
      if (step.setupNow) p.countdown.setupNow();
      if (step.toast) p.toast(step.toast, step.tone);
    }
  }

  onEpic(view, kind, order, stone) {
    const p = this.#p;
    const own = order > 0 && order === p.team;
    // The event names its stone by its place in the list.
    const stoneName = view?.stones?.[stone]?.name || view?.stones?.find?.((s) => s.id === stone)?.name;
    const orderName = orderNames[order] ?? orderShortNames[order] ?? '?';
    const toast = warfrontToast(kind, own, orderName, stoneName);
    if (!toast) return;
    this.#epicToasts.push({ text: toast.text, tone: toast.tone, at: Date.now() });
    if (this.#epicToasts.length > EPIC_TOASTS_KEPT) this.#epicToasts.splice(0, this.#epicToasts.length - EPIC_TOASTS_KEPT);
    if (own && toast.tone === 'bad') p.matchAlert(toast.text);
    p.toast(toast.text, toast.tone);
    p.logLine(warfrontLog(toast.text), toast.tone || 'exp', 'objectives');
  }

  onBardSong(song) {
    this.#p.bardSong(song, CLOCK());
    if (song?.kind === 0) this.refreshSongBars();
  }

  // The player's own song and second song, from the client's song state.
  refreshSongBars() {
    const p = this.#p;
    const { client } = p;
    const me = client.arenaPlayerId;
    const of = (map) => {
      const s = map?.get?.(me);
      if (!s?.songId) return undefined;
      return { songId: s.songId, name: bardSongOf(s.songId)?.name ?? p.spellName(s.songId) ?? '', stacks: Math.min(SONG_STACKS, s.stacks ?? 0), max: SONG_STACKS };
    };
    p.songBars[0].update(of(client.songs));
    p.songBars[1].update(of(client.songs2));
  }

  // A song falls silent when it is cast again: the bar's slot is chosen and
  // cast.
  silenceSong(songId) {
    const p = this.#p;
    const slot = p.syncBar().indexOf(songId);
    if (slot < 0) return;
    p.selectSlot(slot);
    p.cast(false);
  }

  // ---- The wild hot bar ----

  onWildHotbar(kind, now = CLOCK()) {
    const p = this.#p;
    if (kind === 'rerolled') {
      this.#wildFlashUntil = now + WILD_FLASH_MS;
      p.toast(vitalsTexts.wildRerolled, 'warn');
    } else if (kind === 'dealt' && !this.#wildTold) {
      this.#wildFlashUntil = now + WILD_FLASH_MS;
    }
    if (kind !== 'off') this.#wildTold = true;
    p.refreshSheet();
    p.refreshHud(now, true);
    this.wildBar(now);
  }

  wildBar(now) {
    this.#p.spellBarWild(Boolean(this.#p.client.wildHotbar), now < this.#wildFlashUntil);
  }

  // ---- Creatures ----

  // The Chaos Goblin's poof where it vanished or died, and the monsters'
  // rise and wind-up sounds.
  creatureSounds() {
    const p = this.#p;
    const { client, sounds } = p;
    const goblinId = client.arenaEvents?.goblin?.id;
    const goblin = goblinId ? client.players?.get?.(goblinId) : undefined;
    const at = goblin ? p.shownAt(goblinId) ?? goblin : undefined;
    const poof = this.#goblinPoof.step(goblinId, at ? { x: at.x, y: at.y, z: at.z, dead: Boolean(goblin.dead) } : undefined);
    if (poof) sounds?.play?.(SoundId.goblinPoof, { x: poof.x, y: poof.y, range: CREATURE_SOUND_RANGE });
    const list = [];
    for (const m of client.monsters?.values?.() ?? []) {
      const body = client.players?.get?.(m.id);
      const spot = p.shownAt(m.id) ?? (body?.placed ? body : undefined);
      list.push({ id: m.id, kind: m.kind, winding: m.winding, dead: Boolean(body?.dead), at: spot ? { x: spot.x, y: spot.y } : undefined });
    }
    for (const cue of this.#monsterSounds.step(list)) sounds?.play?.(cue.sound, { x: cue.x, y: cue.y, range: CREATURE_SOUND_RANGE });
  }

  onSound(id, range, x, y) {
    this.#p.sounds?.play?.(id, range > 0 ? { x, y, range } : undefined);
  }

  // ---- Moving floors ----

  // The server's trigger states: lifts and doors take them, and the body
  // standing on a lift that jumped rides along.
  onMechanics(list) {
    const mechanics = this.#p.arena?.mechanics;
    if (!mechanics) return;
    const moves = mechanics.reconcileMechanics(list);
    const body = this.#p.body();
    if (moves.length && body) mechanics.liftBody(body, moves);
  }

  // ---- Placement ----

  // The feed's settings changed: it is placed again on the next frame.
  feedMoved() {
    this.#feedPlaceDue = true;
  }

  // The arena feed's place, every half second (or at once when due).
  placeFeed(now) {
    const p = this.#p;
    const feed = p.arenaFeed;
    if (!this.#feedPlaceDue && now - this.#feedPlacedAt < FP.placeMs) return;
    this.#feedPlaceDue = false;
    this.#feedPlacedAt = now;
    const settings = feed.settings;
    const body = document.body;
    const w = Number(globalThis.innerWidth) || 0;
    const h = Number(globalThis.innerHeight) || 0;
    const touchSmall = body.classList.contains('touch-play') && (w < FP.touchWidth || h < FP.touchHeight);
    if (settings.mode === 'off' || !p.running() || body.classList.contains('hud-hidden') || touchSmall) {
      feed.place(undefined);
      return;
    }
    const feedEl = feed.el;
    const obstacles = [];
    for (const sel of FP.obstacles) {
      for (const el of document.querySelectorAll(sel)) {
        if (feedEl.contains(el)) continue;
        const box = visibleBox(el);
        if (box) obstacles.push(box);
      }
    }
    const chat = visibleBox(p.chatPanel());
    if (chat) obstacles.push(chat);
    const spot = feedPlacement({
      width: w, height: h, k: hudScale(), size: feed.size, chat,
      anchorRight: visibleBox(p.playerListEl()), anchorLeft: visibleBox(p.topBar), obstacles,
    });
    feed.place(spot);
  }
}
