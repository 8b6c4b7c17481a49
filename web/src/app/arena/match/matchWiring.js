// The arena's match part, `ArenaMatch`: the status pass every quarter of a
// second (announcer banners, the status box, alerts, notices in compact
// mode), the `match` handler, the results callback with its panel, sounds
// and music, the scoreboard held open by its key, and the player list.
// The controller makes it with its ports:
//
//   client, listing, character, arena   the match's client, the arena's listing, the character played, the arena
//   sounds, mwResults                    the audio engine (or null); the painted results host, which answers whether it drew them
//   team()                               the own order
//   root, configRows                     the arena's root, which the pieces join; the Config panel's rows (or null)
//   running(), compact()                 whether the arena runs; whether the HUD is compact
//   leave(), clearHeld()                 the controller's leaving; letting go of every held key and finger
//   toast(text, tone), chatFreeForAll()  the HUD's toasts; whether everyone is an enemy
//   sitesForm(form), sitesShowing()      the Shrines panel's form, and whether it lists shrines
//   plainName(id), banner(item, now)     the server events' plain names and their banners
//   noticeLines(lines), ultOf(id)        the compact notices; the ultimate a player fired
//   showHudAtMatchEnd()                  the display hooks' word that the match ended
//   objectiveInfo(mode, view)            the objectives' match line, which the status pass feeds
//   escortBar()                          the escort bar's {state, clock, urgent}
//
// Every handler comes off again in `dispose`, when the controller stops.

import { dom, setAttr, setText } from '../../ui/dom.js';
import { prefs } from '../../services/prefs.js';
import { eventHudLines } from '../../../../engine/src/game/matches/arenaEvents.js';
import { MatchMode, modeById } from '../../../../engine/src/game/matches/matchModes.js';
import { announcerLines, SoundId, ultimateSounds } from '../../audio/soundRulesTable.js';
import { announcerFor, musicFor, resultsOutcome, resultsSong } from '../../audio/soundRules.js';
import { funResults, wildStatusLine } from '../hud/vitals/vitalsText.js';
import { expEventLine } from '../hud/expEvent.js';
import { ArchMagusNotices, archMagusState } from '../../banners/archMagus.js';
import { captureFlags, onCaptureChange } from '../../display/displayPrefs.js';
import { lightChange, lightLine, matchModeOf, nextRosterMode } from '../hud/hudNotes.js';
import { applyTeamColours, rosterSetting } from '../../display/hudSettings.js';
import { rotationView } from '../../client/records/rotation.js';
import { ArenaEventToasts } from './eventToasts.js';
import { MatchHud } from './matchHud.js';
import { PlayerList } from './roster.js';
import { takePorts } from '../../ui/ports.js';
import {
  MatchAnnouncer, ObjectiveAlerts, conqueringOrder, escortLine, layoutFor, matchBannerLine, matchView, minimalLine, panelFor,
  warfrontLine,
} from './matchStatus.js';
import { cycleMatchInfo, matchInfoSetting, matchStatusOn, matchStatusSetting } from '../../display/arenaHudSettings.js';
import { EventMarkKind, MATCH_TIMES, MatchState, arenaFxTexts as FX, boardExtras } from './matchStatusTable.js';
import { renderScoreboard, showBotsSetting } from './scoreboard.js';
import { checkboxRow } from '../../display/optionRows.js';
import { badgeElement, badgeOf } from '../hud/vitals/badges.js';
import { voiceMark } from '../../chat/voice.js';
import { VoiceScope } from '../../chat/voiceTable.js';
import { nextMatchText, renderResults, showWrapUp } from './results.js';
import { resultsUi } from './resultsTable.js';
import { ShareDialog } from '../../ui/dialogs/shareDialog.js';

const CLOCK = () => performance.now();
const two = (n) => String(n).padStart(2, '0');
// "<m>:<ss>" of the milliseconds left, counted up.
const minutes = (ms) => {
  const s = Math.max(0, Math.ceil(ms / 1000));
  return `${Math.floor(s / 60)}:${two(s % 60)}`;
};
const FINALE = 'FINALE:';
const INFO_CLASSES = ['mi-full', 'mi-compact', 'mi-minimal'];

// How long until the soonest meteor aimed at the player lands, or nothing
// when none is falling.
function meteorLeftMs(marks, me, now) {
  let left;
  for (const m of marks ?? []) {
    if (m.kind === EventMarkKind.Pulse || !me || m.targetId !== me || !(m.at > now)) continue;
    left = Math.min(left ?? Infinity, m.at - now);
  }
  return left;
}

export class ArenaMatch {
  static PORTS = Object.freeze([
    'client', 'listing', 'character', 'arena', 'sounds', 'mwResults', 'team', 'root', 'configRows', 'running', 'compact', 'leave', 'clearHeld',
    'toast', 'chatFreeForAll', 'plainName', 'sitesForm', 'sitesShowing', 'banner', 'noticeLines', 'ultOf', 'showHudAtMatchEnd',
    'objectiveInfo', 'escortBar',
  ]);

  // When the status pass last ran (the frame loop's clock).
  matchHudAt = 0;
  #p;
  #hud;
  #announcer;
  #alerts;
  #eventToasts;
  #archNotices;
  #banner;
  #boardEl;
  #resultsEl;
  #roster;
  #boardShown = false;
  #boardAt = 0;
  #boardScrolled = false;
  #rosterTurn = false;
  #resultsShownFor;
  #resultsMusic = false;
  #resultsMusicFor;
  #arenaMusic;
  #preloaded = false;
  #fxWas;
  #fxSeen = false;
  #offs = [];

  constructor(ports) {
    this.#p = takePorts('The arena\'s match', ports, ArenaMatch.PORTS);
    const { client, root } = ports;
    // The scoreboard's own row of the Config panel: whether it lists bots.
    if (Array.isArray(ports.configRows)) ports.configRows.push(checkboxRow(showBotsSetting));
    this.#hud = new MatchHud({ now: CLOCK });
    this.#announcer = new MatchAnnouncer(ports.team(), { mode: this.matchMode(), myId: client.arenaPlayerId, nameOf: (id) => this.matchLabel(id)?.name });
    this.#alerts = new ObjectiveAlerts();
    this.#eventToasts = new ArenaEventToasts();
    this.#archNotices = new ArchMagusNotices();
    this.#boardEl = dom('div.mw-board.hidden', { role: 'dialog', 'aria-label': resultsUi.boardLabel, hidden: true });
    // On a touch screen a tap on the board closes it.
    this.#boardEl.addEventListener('click', () => {
      if (document.body.classList.contains('touch-play')) this.showScoreboard(false);
    });
    this.#resultsEl = dom('div.res-panel.hidden', { role: 'dialog', 'aria-label': resultsUi.resultsLabel, hidden: true });
    for (const type of ['pointerdown', 'mousedown', 'click', 'wheel']) this.#resultsEl.addEventListener(type, (e) => e.stopPropagation());
    this.#banner = dom('div.match-banner.hidden', { role: 'status' });
    root.append(this.#hud.root, this.#banner, this.#boardEl, this.#resultsEl);
    this.#roster = new PlayerList({ client, character: ports.character, team: ports.team, chatFreeForAll: ports.chatFreeForAll, root });

    const running = ports.running;
    const refresh = () => this.matchStatus(CLOCK());
    this.#offs.push(
      client.news.on('match', (record) => running() && this.onMatch(record)),
      client.news.on('funExpResults', () => running() && this.renderResultsPanel()),
      client.news.on('personalBest', () => running() && this.renderResultsPanel()),
      client.bindResults((result, live) => this.showResults(result, Boolean(live))),
      matchStatusSetting.subscribe(refresh), matchInfoSetting.subscribe(refresh), rosterSetting.subscribe(refresh), onCaptureChange(refresh),
      showBotsSetting.subscribe(() => this.#boardShown && this.renderBoard()),
    );
    if (client.match) {
      this.#announcer.update(client.match, client.now());
      this.#archNotices.update(client.match, client.arenaPlayerId);
    }
  }

  // Every handler off and every piece out of the page.
  dispose() {
    this.#roster.dispose();
    for (const off of this.#offs.splice(0)) off();
    this.#resultsShownFor = undefined;
    this.#p.mwResults(dom('div'), undefined, {}, {}, false);
    this.#hud.dispose();
    this.#banner.remove();
    this.#boardEl.remove();
    this.#resultsEl.remove();
    for (const cls of INFO_CLASSES) document.body.classList.remove(cls);
    // Outside the arena no order is the player's.
    applyTeamColours({ ffa: false, team: 0 });
  }

  // The pieces the panel placement lays out: the status box and the match
  // banner in the top column, the player list, the scoreboard.
  topColumn() {
    return [this.#hud.root, this.#banner];
  }

  rosterEl() {
    return this.#roster.el;
  }

  scoreboardEl() {
    return this.#boardEl;
  }

  // The results the panel shows, or nothing while it is closed.
  get resultsShownFor() {
    return this.#resultsShownFor;
  }

  scoreboardShown() {
    return this.#boardShown;
  }

  rosterRows() {
    return this.#roster.rosterRows();
  }

  renderRoster() {
    this.#roster.renderRoster();
  }

  renderDeadOnly(rows) {
    return this.#roster.renderDeadOnly(rows);
  }

  // From the frame loop: the status pass at most every 250 ms, the player
  // list with every other one.
  matchFrame(now) {
    if (now - this.matchHudAt < MATCH_TIMES.statusEveryMs) return;
    this.matchHudAt = now;
    this.matchStatus(now);
    this.#rosterTurn = !this.#rosterTurn;
    if (this.#rosterTurn) this.#roster.renderRoster();
    if (this.#boardShown && now - this.#boardAt >= resultsUi.boardEveryMs) this.renderBoard();
  }

  matchMode() {
    return matchModeOf(this.#p.client, this.#p.listing);
  }

  // id → {name, level} of a player in the match, the own player included.
  matchLabel(id) {
    const { client, character } = this.#p;
    if (id === client.arenaPlayerId) return { name: character?.name ?? '', level: character?.level };
    const p = client.players.get(id);
    return p ? { name: p.name, level: p.level } : undefined;
  }

  // The banners of the announcer's and the Arch Magus notices.
  matchBanners(items, now) {
    for (const item of items) this.#p.banner({ text: item.text, team: item.team ?? 0, mine: Boolean(item.mine) }, now);
  }

  // An alert in the match info (when its mode is not full), on the match's clock.
  matchAlert(text) {
    this.#alerts.raise(text, this.#p.client.now());
  }

  // The match status pass.
  matchStatus(now = CLOCK()) {
    if (!this.#p.running()) return;
    const { client, listing } = this.#p;
    const wall = client.now();
    const match = client.match;
    const team = this.#p.team();
    const mode = this.matchMode();
    this.#announcer.context.mode = mode;
    this.matchBanners(this.#announcer.tick(wall), Date.now());
    this.arenaFxToasts(wall);
    this.arenaEventToasts(wall);

    const rotation = this.matchRotation(wall);
    const view = matchView({
      match, now: wall, myTeam: team, ctf: Boolean(client.rules?.ctf), orbs: client.orbs ?? [], shrines: client.shrines ?? [],
      mode, myId: client.arenaPlayerId, nameOf: (id) => this.matchLabel(id)?.name, pre: client.matchPhase, guardMs: client.shrineGuardMs(wall),
      rotation: rotation?.forView,
    });
    // "Allies & enemies" follows the order played and the arena's rules.
    applyTeamColours({ ffa: this.#p.chatFreeForAll(), team });
    const info = matchInfoSetting.read();
    const hasObjective = Boolean(client.escort?.on || client.epic?.on);
    // The Shrines panel over the player list: its form in this layout, and
    // whether it already shows the shrines' percentages.
    const panel = panelFor(layoutFor(info, hasObjective, false, false), rosterSetting.read());
    const shrinesForm = panel.panel ? panel.shrines : 'hidden';
    this.#p.sitesForm(shrinesForm);
    const panelShows = shrinesForm !== 'hidden' && this.#p.sitesShowing();
    const layout = layoutFor(info, hasObjective, panelShows, view?.scoreLabel === 'Shrines');
    if (info !== 'full' && match) {
      const own = (client.shrines ?? []).find((s) => s.team === team && s.id !== 255) ?? match.shrines?.find((s) => s.team === team);
      if (own && team > 0 && mode !== MatchMode.FreeForAll) this.#alerts.shrine(own.bias ?? 0, wall);
      if (client.epic?.on) this.#alerts.stones(warfrontStones(client.epic), team, wall);
    }
    // The test-character box stays away while the capture setting hides it.
    const god = captureFlags().hideTestBanner ? undefined : archMagusState(match, client.arenaPlayerId);
    const event = expEventLine(client.expEvent, listing?.id) ?? '';
    const effects = this.arenaFxLines(wall);
    const goblin = client.arenaEvents?.goblin;
    const boss = goblin?.maxHp > 0 ? { name: this.#p.plainName(goblin.id) ?? '', hp: goblin.hp, maxHp: goblin.maxHp } : undefined;
    this.#hud.render(view, matchStatusOn(), god, event, effects, boss, this.#p.compact(), {
      pill: layout.pill, score: layout.score, minimal: view ? this.objectiveMinimal(view, team) ?? minimalLine(view, team) : undefined,
      alert: this.#alerts.now(wall),
    });
    this.#p.objectiveInfo(layout.objective, view);
    const body = document.body;
    for (const c of INFO_CLASSES) body.classList.toggle(c, c === `mi-${info}`);
    if (this.#p.compact()) this.#p.noticeLines(effects.filter((l) => !l.startsWith(FINALE)));
    // The match banner: the status line in the conquering order's colour.
    const line = matchBannerLine(match, mode, wall);
    const order = match ? conqueringOrder(match.state) : 0;
    setText(this.#banner, line);
    setAttr(this.#banner, 'class', `match-banner${line ? '' : ' hidden'}${order ? ` t${order}` : ''}`);
    if (this.#resultsShownFor) {
      const next = this.#resultsEl.querySelector('.res-next');
      const text = rotation?.view.between && !rotation.view.closed ? rotation.view.line : nextMatchText(this.#resultsShownFor, wall);
      if (next && next.textContent !== text) next.textContent = text;
    }
  }

  // The match-info key: the next layout, shown at once (the setting's
  // subscribers redraw the box); gives the layout for the toast.
  nextMatchInfo() {
    return cycleMatchInfo();
  }

  // The player-list key: full → compact → dead only → hidden → full.
  nextRoster() {
    return rosterSetting.save(nextRosterMode(rosterSetting.read()));
  }

  // The arena's rotation: its view, and the record the match view reads.
  matchRotation(now) {
    const { client, listing } = this.#p;
    const view = rotationView(client.rotationOf(listing?.id), now);
    if (!view) return undefined;
    return {
      view,
      forView: {
        name: view.name, size: view.size, skirmish: view.skirmish, modeLong: modeById(view.mode)?.long ?? '', map: view.mapName,
        place: view.place && !view.place.endsWith('/0') ? view.place : '', next: view.nextLine, nextSize: view.nextSize, detail: view.detail,
        closed: view.closed, betweenMaps: view.between, remaining: view.seconds, at: now,
      },
    };
  }

  // The minimal pill of a running Warfront or escort, or nothing.
  objectiveMinimal(view, team) {
    const { client } = this.#p;
    const epic = client.epic;
    if (epic?.on && !epic.ended) {
      const orders = [1, 2, 3].map((t) => ({
        team: t, fallen: ((epic.eliminated ?? 0) & (1 << t)) !== 0, points: epic.scores?.[t] ?? 0,
        stones: (epic.stones ?? []).filter((s) => s.owner === t).length,
      }));
      return warfrontLine(view, team, orders, epic.scoreLimit ?? 0);
    }
    const escort = client.escort;
    const bar = this.#p.escortBar();
    if (!escort?.on || !bar?.state) return undefined;
    const line = escortLine(view, bar.state, escort.progressPm);
    // The escort bar's own clock when it has one.
    if (line && bar.clock) Object.assign(line, { clock: bar.clock, urgent: Boolean(bar.urgent) });
    return line;
  }

  // The arena events' toasts, sounds and the finale's banner.
  arenaEventToasts(now) {
    const { client, sounds } = this.#p;
    const told = this.#eventToasts.update(client.arenaEvents, now, { myId: client.arenaPlayerId, marks: client.eventMarks });
    for (const t of told.toasts) this.#p.toast(t.text, t.tone);
    for (const id of told.sounds) sounds?.play(id);
    if (prefs.get('hud.banners') === '0') return;
    for (const b of told.banners) this.#p.banner({ text: b.text, team: 0, mine: false, finale: true, life: b.life }, Date.now());
  }

  // The status lines: a meteor falling on the player, the bounty, the
  // arena's events, the Wild Hotbar's count, flight, paused spells, the light.
  arenaFxLines(now) {
    const { client } = this.#p;
    const me = client.arenaPlayerId;
    const lines = [];
    const meteor = meteorLeftMs(client.eventMarks, me, now);
    if (meteor !== undefined) lines.push(FX.meteor((meteor / 1000).toFixed(1)));
    const bounty = client.arenaEvents?.bountyId;
    if (bounty > 0) lines.push(bounty === me ? FX.bountyOnYou : FX.bounty(this.#p.plainName(bounty)));
    const events = client.arenaEvents ? eventHudLines(client.arenaEvents, now) : [];
    lines.push(...events);
    const wild = client.wildHotbar ? wildStatusLine(client.wildHotbar.every, client.wildHotbar.deaths) : '';
    if (wild) lines.push(wild);
    const fx = client.arenaFx;
    if (!fx) return lines;
    const eventFlight = events.some((l) => /fl(y|ies)/i.test(l));
    if (fx.flyUntil > now && !eventFlight) lines.push(FX.fly(minutes(fx.flyUntil - now)));
    if (fx.pauseUntil > now) lines.push(FX.paused(minutes(fx.pauseUntil - now)));
    const light = lightLine(fx, now);
    if (light) lines.push(light);
    return lines;
  }

  // The toasts of the arena effects' changes, once per status pass.
  arenaFxToasts(now) {
    const { client } = this.#p;
    const fx = client.arenaFx;
    if (!fx) return;
    const was = this.#fxWas ?? { fly: false, pause: false, light: undefined };
    const is = { fly: fx.flyUntil > now, pause: fx.pauseUntil > now, light: client.arenaLight(fx, now) };
    this.#fxWas = is;
    const told = [];
    if (is.fly !== was.fly && (is.fly || this.#fxSeen)) told.push(is.fly ? FX.flyStart : FX.flyEnd);
    if (is.pause !== was.pause && (is.pause || this.#fxSeen)) told.push(is.pause ? FX.pauseStart : FX.pauseEnd);
    const change = lightChange(this.#fxSeen ? was.light : undefined, is.light);
    if (change && (this.#fxSeen || is.light !== 'normal')) told.push(change);
    this.#fxSeen = true;
    for (const t of told) this.#p.toast(t.text, t.tone);
  }

  // The `match` handler: a new match record.
  onMatch(record) {
    const { client, sounds } = this.#p;
    if (!this.#preloaded) {
      this.#preloaded = true;
      sounds?.preload([...Object.values(announcerLines), ...Object.values(ultimateSounds)]);
    }
    if (record.state !== MatchState.Ended && this.#resultsShownFor) this.hideResults();
    const now = Date.now();
    const wall = client.now();
    const told = this.#announcer.update(record, wall);
    const bannersOn = prefs.get('hud.banners') !== '0';
    if (bannersOn) this.matchBanners(told, now);
    else for (const item of told) if (item.kind === 'begin') this.#p.toast(resultsUi.beginToast(item.text), 'good');
    for (const item of this.#archNotices.update(record, client.arenaPlayerId)) {
      if (bannersOn) this.matchBanners([item], now);
      else this.#p.toast(item.text, item.kind === 'protected' ? 'warn' : 'good');
    }
    if (this.#boardShown) this.renderBoard();
    this.matchStatus(CLOCK());
  }

  // ---- Results ----

  // The results callback: `live` when the match just ended.
  showResults(result, live) {
    if (!this.#p.running()) return;
    const { client, sounds } = this.#p;
    if (document.pointerLockElement) document.exitPointerLock?.();
    this.#p.clearHeld();
    this.#resultsShownFor = result;
    this.renderResultsPanel();
    if (!live) return;
    this.#p.showHudAtMatchEnd();
    sounds?.play(SoundId.shrine);
    const mode = this.matchMode();
    const line = announcerFor(result.winner, mode);
    if (line) sounds?.playAnnouncer(line, resultsUi.announcerDelayS);
    if (this.#resultsMusicFor === result.match) return;
    this.#resultsMusicFor = result.match;
    const outcome = resultsOutcome({ winner: result.winner, team: result.team, mode, me: client.arenaPlayerId, players: result.table?.players });
    const song = outcome ? resultsSong(outcome) : undefined;
    if (song) {
      // The arena's own song comes back when the results close.
      if (!this.#resultsMusic) this.#arenaMusic = sounds?.wanted;
      this.#resultsMusic = true;
      sounds?.music(song, { afterAnnouncer: true });
    }
  }

  renderResultsPanel() {
    const result = this.#resultsShownFor;
    if (!result) return;
    const { client, listing, character } = this.#p;
    const host = this.#resultsEl;
    host.hidden = false;
    host.classList.remove('hidden');
    host.replaceChildren();
    const mode = this.matchMode();
    const bests = client.personalBestFor(result);
    const funRaw = client.funResultsFor(result);
    const fun = funRaw ? funResults(funRaw, character?.name) : undefined;
    const stay = client.stayWrapup;
    const actions = {
      tavern: () => this.#p.leave(),
      stay: () => this.hideResults(),
      yourStay: () => this.showStaySoFar(),
      share: () => ShareDialog(client, result.match, { painted: host.classList.contains('mw-results-host') }),
    };
    const view = { mode, labels: (id) => this.matchLabel(id)?.name, me: client.arenaPlayerId, arenaName: listing?.name ?? listing?.title ?? '' };
    if (this.#p.mwResults(host, result, view, actions, Boolean(stay), fun)) return;
    renderResults(host, result, {
      now: client.now(), label: (id) => this.matchLabel(id), me: client.arenaPlayerId, mode, arenaName: view.arenaName,
      mark: (id, bot) => this.nameBadge(id, bot),
    }, actions, stay, bests, fun);
    host.querySelector('button.primary')?.focus();
  }

  hideResults() {
    if (!this.#resultsShownFor) return;
    this.#resultsShownFor = undefined;
    this.#p.mwResults(dom('div'), undefined, {}, {}, false);
    this.#resultsEl.hidden = true;
    this.#resultsEl.classList.add('hidden');
    this.#resultsEl.classList.remove('mw-results-host');
    this.#resultsEl.replaceChildren();
    if (this.#resultsMusic) {
      this.#resultsMusic = false;
      this.#p.sounds?.music(this.#arenaMusic ?? musicFor('arena', this.#p.arena?.gridId));
    }
  }

  // "Your stay so far": the stay's wrap-up over the results.
  showStaySoFar() {
    const stay = this.#p.client.stayWrapup;
    if (!stay) return;
    showWrapUp(stay, {
      title: resultsUi.staySoFar,
      buttons: [
        { label: resultsUi.backToTavern, run: () => this.#p.leave() },
        { label: resultsUi.backToResults, primary: true },
      ],
    });
  }

  // ---- The scoreboard ----

  // The season badge before a player's name, as the scoreboard and the
  // results show it: {el, dev}.
  nameBadge(id, bot) {
    const name = this.matchLabel(id)?.name;
    const badge = badgeOf(name ? this.#p.client.seasonTitleOf(name) : undefined, { bot });
    return { el: badgeElement(badge) ?? '', dev: badge.dev };
  }

  boardContext() {
    const { client, listing } = this.#p;
    const pools = [0, 0, 0, 0];
    for (const p of client.pools ?? []) if (p.team >= 0 && p.team <= 3) pools[p.team] += 1;
    return {
      me: client.arenaPlayerId, arenaName: listing?.name ?? listing?.title ?? '', now: client.now(), pools,
      showBots: showBotsSetting.read(), mode: this.matchMode(), myExp: client.arenaExp, label: (id) => this.matchLabel(id),
      mark: (id, bot) => this.nameBadge(id, bot),
      voice: (id) => voiceMark(client.voiceMarkOf(VoiceScope.Arena, id)),
      ultOf: (id) => this.#p.ultOf(id),
    };
  }

  renderBoard() {
    this.#boardAt = CLOCK();
    const board = this.#boardEl;
    renderScoreboard(board, this.#p.client.match, this.boardContext());
    const head = [];
    if (this.#p.compact()) {
      const wall = this.#p.client.now();
      const rotation = this.matchRotation(wall)?.view;
      if (rotation && !rotation.closed) head.push(dom('div.mw-rotation', {}, rotation.line));
      const event = expEventLine(this.#p.client.expEvent, this.#p.listing?.id);
      if (event) head.push(dom('div.mw-event', {}, event));
    }
    if (document.body.classList.contains('touch-play')) head.push(dom('div.mw-touch-note', {}, boardExtras.touchNote));
    if (head.length) board.prepend(...head);
    this.boardKeepMine();
  }

  // Unless the player scrolled, the own row stays in view.
  boardKeepMine() {
    if (this.#boardScrolled) return;
    const mine = this.#boardEl.querySelector('tr.me');
    if (!mine?.getBoundingClientRect) return;
    const over = mine.getBoundingClientRect().bottom - this.#boardEl.getBoundingClientRect().bottom;
    if (over > 0) this.#boardEl.scrollTop += over + boardExtras.mineMarginPx;
  }

  showBoard(on) {
    this.#boardShown = Boolean(on);
    this.#boardEl.hidden = !on;
    this.#boardEl.classList.toggle('hidden', !on);
    if (!on) return;
    this.#boardScrolled = false;
    this.#boardEl.scrollTop = 0;
    this.renderBoard();
  }

  // Held open by the scoreboard action.
  showScoreboard(on) {
    if (Boolean(on) === Boolean(this.#boardShown)) return;
    this.showBoard(on);
  }

  scrollScoreboard(by) {
    if (!this.#boardShown) return;
    this.#boardScrolled = true;
    this.#boardEl.scrollTop += Number(by) || 0;
  }
}

// The Warfront's stones as the objective alerts read them: the owner, the
// order capturing and the meter.
function warfrontStones(epic) {
  return (epic.stones ?? []).map((s) => ({ id: s.id, name: s.name, team: s.owner, capturing: s.capturer, meter: s.meter }));
}

// After leaving: the last exit's wrap-up over the tavern, once the server
// has sent it, unless the player left from the results or is back in an
// arena (or offline) by then.
export function showExitWrapUp(client) {
  const exit = client?.lastExit;
  if (!exit || exit.duringResults || !exit.wrapup) return;
  Promise.resolve(exit.wrapup).then((wrapup) => {
    if (!wrapup || !client.conn?.open || client.lastExit !== exit || client.arenaId) return;
    showWrapUp(wrapup, { buttons: [{ label: resultsUi.continue, primary: true }] });
  }, () => {});
}
