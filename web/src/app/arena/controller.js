// One match on the client: the `ArenaController`. The shell builds it when
// the player enters an arena and drops it when the arena ends; exactly one
// exists at a time. It owns the player's own body and view, the renderer
// chosen for the arena and the objects of the HUD, and runs the
// requestAnimationFrame loop whose step keeps a fixed order: panels, time,
// governors, input and movement, world, mood, camera, sound, drawing, the
// once-a-half-second lines, the HUD, and the next frame.
//
// Every object the controller makes registers its disposal in `cleanups`;
// `stop`, the only way a controller ends, runs them in the order added, so
// nothing of a match outlives it.

import { dom, syncChildren } from '../ui/dom.js';
import { ColumnRenderer, fovForAspect } from '../../../engine/src/render/column/columnRenderer.js';
import {
  SCALE_MODES, SETTLE_MODES, autoFloor, readScaleMode, readSettleMode, saveBodyDetail, saveScaleMode, saveSettleMode, viewSize,
} from '../../../engine/src/render/viewScale.js';
import { AutoScale, ShownFrames, poolFrameCost } from '../../../engine/src/render/autoScale.js';
import { BodyDetail } from '../../../engine/src/render/bodyDetail.js';
import { FrameSampler } from '../../../engine/src/render/frameSampler.js';
import { MoodController, moodWithFlicker } from '../../../engine/src/world/mood.js';
import { startYaw } from '../../../engine/src/world/arena.js';
import { hhmmssText } from '../../../engine/src/game/matches/clockText.js';
import { TEAM_KEYS } from '../../../engine/src/world/worldInfo.js';
import { CROUCH_EYE_HEIGHT, EYE_HEIGHT } from '../../../engine/src/world/walker.js';
import { moodSpots } from '../../../engine/src/rules/aim.js';
import { bodyPacks, hdArenaBodies } from '../../../engine/src/art/packs/bodyPacks.js';
import { characterArtSet, lookArtLibrary } from '../../../engine/src/art/packs/characterPacks.js';
import { ArtAudit, artAuditMode } from '../../../engine/src/art/spriteBank.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { closeText } from '../client/connection.js';
import { confirmLeaveEnabled, fullscreenButton } from '../services/desktopBridge.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { prefs } from '../services/prefs.js';
import { musicFor } from '../audio/soundRules.js';
import { prefersReducedMotion, reduceDarkSetting } from '../display/hudSettings.js';
import { applyHudScale, hudScale, hudScaleChoice, onHudScaleChoice } from '../display/hudScale.js';
import { modeOnMap, teamSizeText } from '../client/records/rotation.js';
import { RotationFlag, RotationPhase } from '../client/records/rotationTable.js';
import { arenaExpMultiplier, expEventLine } from './hud/expEvent.js';
import { adminBanner } from './combat/hitFeedback.js';
import { ArenaInput } from './input/input.js';
import { OwnMovement, poseOf } from './input/ownMovement.js';
import { RemotePlayers } from './remotePlayers.js';
import { FrameBillboards } from './view/frameBillboards.js';
import { ArenaHud } from './hud/refresh.js';
import { ArenaCasting } from './combat/casting.js';
import { EffectDrawers } from './view/effectDrawers.js';
import { ServerEvents } from './serverEvents.js';
import { ArenaFeed } from './combat/feed.js';
import { feedSettings } from '../display/arenaHudSettings.js';
import { ArtReadiness } from './view/artReadiness.js';
import { StripWorkers } from './view/stripWorkers.js';
import { RendererChoice } from './view/rendererSwitch.js';
import { saveRenderChoice } from '../display/rendererChoice.js';
import { ArenaMatch } from './match/matchWiring.js';
import { ArenaPanels } from './hud/panelPlacement.js';
import { initConfigPanel } from './hud/configPanel.js';
import { initDisplayHooks } from './displayHooks.js';
import { initTouch } from './touch/touchWiring.js';
import { ArenaObjectives } from './objectives/objectivesWiring.js';
import { ArenaAdmin } from '../admin/arenaAdmin.js';
import { ArenaTips } from './tips/tipsWiring.js';
import { ArenaSheet } from './sheet/characterSheet.js';
import { initPrivatePill } from './privatePill.js';
import { assembleController, partMade } from './controllerParts.js';
import {
  CONTROLLER_TIMES, HEAP_PRESSURE, QUICK_INTERVAL_MS, controllerTexts as texts, gearTexts, reportTexts, scaleRowTexts,
  topBarTexts,
} from './controllerTable.js';

const SPELL_SLOTS = 14;
const MIN_WINDOW = Object.freeze({ width: 320, height: 200 });

const clock = () => globalThis.performance.now();

// The first renderer report of the page is the only one.
let rendererReported = false;
// The first settling of the automatic render scale in a page is told once.
let settleTold = false;

// The yaw an order starts with: its start angle in the arena's world, 0
// without one.
export function orderStartYaw(arena, team) {
  const start = arena?.world?.teams?.[TEAM_KEYS[team]];
  return start ? startYaw(start.startA) : 0;
}

// The 14 readied spell slots: spell ids 1 to 65,535, anything else 0. The
// character record from the server holds them as {spell} entries.
export function readiedSlots(keys) {
  const out = [];
  for (let i = 0; i < SPELL_SLOTS; i++) {
    const entry = Array.isArray(keys) ? keys[i] : undefined;
    const k = typeof entry === 'object' && entry !== null ? entry.spell : entry;
    out.push(Number.isInteger(k) && k >= 1 && k <= 65535 ? k : 0);
  }
  return out;
}

// Every grid object whose type has an ambient sound with a range, as a
// candidate for the audio engine's one ambient sound.
export function ambientSounds(arena) {
  const out = [];
  for (const object of arena?.grid?.objects ?? []) {
    const def = arena.olist?.byType(object.type);
    if (def && def.ambientSound > 0 && def.soundRange > 0) out.push({ id: def.ambientSound, x: object.x, y: object.y, range: def.soundRange });
  }
  return out;
}

// The match line of the top bar, or nothing when the match has no clock.
export function matchClockLine(match, now) {
  if (!match || !(match.timeLimit > 0)) return undefined;
  if (match.state === 1) return topBarTexts.matchOver(match.match);
  const left = (match.remaining ?? 0) - (now - (match.at ?? now)) / 1000;
  return topBarTexts.timeLeft(hhmmssText(Math.ceil(left)), match.match);
}

// The rotation notice when a rotation goes into its cooldown.
export function rotationNoticeText(state) {
  const skirmish = ((state.flags ?? 0) & RotationFlag.Skirmish) !== 0;
  const next = state.next ?? '';
  let text = skirmish ? texts.nextRound(modeOnMap(next, state.nextMode)) : texts.nextMap(next);
  const size = teamSizeText(state.nextTeamSize || state.teamSize, state.nextTeams, state.nextMode);
  if (size) text += texts.rotationSize(size);
  return text + texts.rotationIn(Math.max(0, Math.ceil(state.remaining ?? 0)));
}

// The renderer report's line.
export function rendererReportLine(r) {
  const ms = (v) => `${(Number(v) || 0).toFixed(1)} ms`;
  let line = `[renderer] ${r.gpu ? 'gpu' : 'cpu'} (${r.why ?? reportTexts.unknown}); `;
  line += `${Math.round(r.fps)} fps, frame ${ms(r.frameMs)}, draw ${ms(r.drawMs)}, ${r.width}x${r.height}`;
  if (r.workers > 0) line += `, ${r.workers} workers`;
  line += `; webgl2 ${r.webgl ?? '?'}: ${r.glRenderer || reportTexts.unknown}`;
  if (r.maxTexture > 0) line += `, max texture ${r.maxTexture}`;
  line += `; ${r.cores > 0 ? r.cores : '?'} cores, ${r.windowWidth}x${r.windowHeight}@${(Number(r.dpr) || 1).toFixed(2)}`;
  return line.slice(0, reportTexts.limit);
}

function scaleRow(label, title, modes, read, save, onChange) {
  const select = dom('select.hud-opt-select', {
    'aria-label': label,
    onchange: () => {
      save(select.value);
      onChange();
    },
  }, modes.map((m) => dom('option', { value: m.value }, m.label)));
  select.value = read();
  return dom('div.hud-opt-row', { title }, dom('span.hud-opt-label', null, label), select);
}

export class ArenaController {
  running = true;
  pitch = 0;
  crouching = false;
  touchKeys = new Set();
  // The spell bar's selected slot: the input moves it, casting casts from it.
  selected = 0;
  parallel = undefined;
  frames = 0;
  fps = 0;
  frameMs = 0;
  presented = 0;
  dt = 0;
  hudAt = 0;
  helpAt = -Infinity;
  aimTarget = undefined;
  viewOverride = undefined;
  cleanups = [];
  compact = false;
  menuOpen = false;
  #handingOff = false;
  #leaving = false;
  #askingLeave = false;
  #rafId = 0;
  #placeDue = true;
  #heapAt = -Infinity;
  #fakeCost = undefined;
  #shown = new ShownFrames();
  #fakeHeap = undefined;
  #startedAt;
  #rotationPhase;
  #expMultiplier;

  constructor(o) {
    this.o = o;
    const { client, arena, spawn, listing } = o;
    const now = clock();
    this.#startedAt = now;
    this.lastFrame = now;
    this.fpsSince = now;

    // 1. The own body where the server put it.
    this.body = { x: spawn?.x ?? 0, y: spawn?.y ?? 0, z: spawn?.z ?? 0, vz: 0, grounded: true };
    // The arena feed before the HUD: the HUD's first lines (the entry line,
    // the lines heard before the arena) are written before the server's
    // events are made, and the feed keeps them for its first frame.
    const arenaFeed = new ArenaFeed(feedSettings.read());
    this.cleanups.push(() => arenaFeed.dispose());
    // The HUD next: every part may log a line or show a toast; until it is
    // started in the page, it drops them.
    this.hud = partMade('hud', new ArenaHud({
      client, book: o.book ?? null, listing: listing ?? null, character: o.character ?? null, team: o.team ?? null, arena,
      running: () => this.running, body: () => this.body, aimTarget: () => this.aimTarget, matchExpGap: () => this.serverEvents.matchExpGap(),
      feed: () => arenaFeed.queue, clearKeys: () => this.controls.clearKeys(), layoutMinimap: () => this.objectives.layoutMinimap(),
      runningNow: () => this.casting.runningNow(), castFreeForAll: () => this.casting.castFreeForAll(), feedCasting: () => this.casting.feedCasting(),
      openSlotMenu: (i) => this.casting.openSlotMenu(i), selectSlot: (i) => this.controls.selectSlot(i), requestLock: () => this.controls.requestLock(),
      hudCommand: (text) => this.hudCommand(text), adminCommand: (text) => this.admin.adminCommand(text),
      gpuCommand: (text) => this.rendererChoice.gpuCommand(text), ownShrineFallen: () => this.objectives.ownShrineFallen(),
    }));
    this.movement = partMade('movement', new OwnMovement({
      client, arena, book: o.book ?? null, character: o.character ?? null, team: o.team ?? null, sounds: o.sounds ?? null, pose: poseOf(this),
      input: () => this.controls.input(), held: (action) => this.controls.held(action), lookKeys: (at, dt) => this.controls.lookKeys(at, dt),
      lookBy: (radians) => this.controls.lookBy(radians), toast: (text) => this.hud.toast(text), clock, launchRunes: () => this.effectDrawers.runeLauncher(),
      running: () => this.running,
    }));
    this.cleanups.push(() => this.movement.dispose());

    // 2. Facing the order's start; the readied spells.
    this.yaw = orderStartYaw(arena, o.team);
    this.spellKeys = readiedSlots(o.character?.spellKeys);

    // 3. The names canvas and the render-scale rows of the Config panel.
    this.view = document.getElementById('view');
    this.names = dom('canvas.view-names', { 'aria-hidden': 'true' });
    this.autoScale = new AutoScale({ renderer: 'cpu' });
    this.configRows = [
      scaleRow(scaleRowTexts.scaleLabel, scaleRowTexts.scaleTitle, SCALE_MODES, readScaleMode, saveScaleMode, () => this.fit()),
      scaleRow(scaleRowTexts.settleLabel, scaleRowTexts.settleTitle, SETTLE_MODES, readSettleMode, (v) => {
        saveSettleMode(v);
        this.autoScale.settle = readSettleMode();
      }, () => {}),
    ];

    // 4. The world, the doors, the light and its moods, the sky.
    this.renderer = new ColumnRenderer(this.view);
    this.cleanups.push(() => this.renderer.dispose());
    this.renderer.setWorld(arena.grid, arena.textures, arena.sprites);
    this.renderer.setDoors(arena.doors);
    this.renderer.setLighting(arena.lighting);
    const mood = moodSpots(arena);
    arena.lighting?.setMoodSpots(mood.spots, mood.seed);
    this.mood = new MoodController();
    this.mood.reduce = Boolean(reduceDarkSetting.read());
    this.mood.reducedMotion = prefersReducedMotion();
    this.mood.snap(client.arenaLight());
    this.renderer.transposed = true;
    this.renderer.resolutionScale = 1;

    // 6. Body art, its packs warmed, and strict sprites: missing art is not
    // replaced by the original art.
    arena.sprites?.setBodyArt(bodyPacks);
    arena.sprites?.setLookArt(lookArtLibrary());
    arena.sprites?.setCharArt(characterArtSet());
    // A body pack that fails is kept failed in the set, shown by the art
    // line and tried again by the art ticker: the warm-up loses nothing.
    bodyPacks.warm().catch(() => {});
    this.bodyDetail = new BodyDetail(hdArenaBodies);
    this.bodyDetail.onChange = (tier, old, why) => console.info(texts.bodies(old, tier, why));
    this.cleanups.push(() => hdArenaBodies.setTier(1));
    const audit = artAuditMode();
    if (arena.sprites && !audit.lenient) arena.sprites.strict = true;
    // The art audit (a developer switch) records every legacy-art decision
    // of this arena's sprite bank.
    if (arena.sprites) arena.sprites.audit = audit.enabled ? new ArtAudit() : null;
    this.frameSampler = new FrameSampler(now);
    // 7, 8. Spell-effect packs and the arena's HD textures, sky and props.
    this.stripWorkers = partMade('stripWorkers', new StripWorkers({
      arena, renderer: this.renderer, hdArt: () => this.rendererChoice.hdArt(), presented: () => this.#framePresented(),
    }));
    this.cleanups.push(() => this.stripWorkers.stopWorkers());
    this.rendererChoice = partMade('rendererChoice', new RendererChoice({
      client, arena, view: this.view, names: this.names, renderer: this.renderer, stripWorkers: this.stripWorkers, autoScale: this.autoScale,
      running: () => this.running, fit: () => this.fit(), columnView: () => this.columnView, nameScale: () => this.nameScale,
      perspective: () => this.controls.lookProjection(), nameShadow: () => this.frameBillboards.nameShadow(), presented: () => this.#framePresented(),
      spellKeys: () => this.spellKeys, logLine: (text, opts) => this.hud.logLine(text, opts), logParts: (parts, opts) => this.hud.logParts(parts, opts),
      toast: (text, tone) => this.hud.toast(text, tone), openMenu: () => this.openMenu(), toggleOptions: () => this.toggleOptions(),
      menuOpen: () => this.menuOpen, configOpen: () => this.configOpen, root: () => this.root, addConfigRows: (rows) => this.configRows.push(...rows),
    }));
    this.cleanups.push(() => this.rendererChoice.dispose());
    this.stripWorkers.startWorkers();
    this.rendererChoice.start();
    // 6, 9. The body-detail governor on both HD pack sets, the buff icons,
    // the art-retry ticker and the idle spell-art warmer.
    this.artReadiness = partMade('artReadiness', new ArtReadiness({
      arena, client, character: o.character ?? null, book: o.book ?? null, bodyDetail: this.bodyDetail, running: () => this.running,
      artRetries: () => this.rendererChoice.artRetries(), presented: () => this.presented,
    }));
    this.cleanups.push(() => this.artReadiness.dispose());

    // 10. The see-through surfaces and the ambient sounds.
    this.renderer.setTranslucency(arena.translucency ?? null);
    this.ambient = ambientSounds(arena);

    // The other players' bodies, the shrine, waystone and Cradle art, the
    // name plates.
    this.remotePlayers = partMade('remotePlayers', new RemotePlayers({
      client, running: () => this.running, clientConfigAnswered: () => this.rendererChoice.clientConfigAnswered(),
    }, { now }));
    this.frameBillboards = partMade('frameBillboards', new FrameBillboards({
      client, arena, book: o.book ?? null, character: o.character ?? null, team: o.team ?? null, pose: poseOf(this), eye: () => this.viewOverride ?? this.body,
      clientConfigTick: (now) => this.remotePlayers.clientConfigTick(now), placeRemotes: (now, dt) => this.remotePlayers.placeRemotes(now, dt),
      shownAt: (id) => this.remotePlayers.shownAt(id), monsterOf: (id) => this.serverEvents.monsterOf(id),
      bodyBillboards: (now, placed, mask) => this.effectDrawers.bodyBillboards(now, placed, mask),
      spellBillboards: (now, blending) => this.effectDrawers.spellBillboards(now, blending), drawsMark: (ultimate, key) => this.effectDrawers.drawsMark(ultimate, key),
      orbBillboards: (now, positionOf) => this.objectives.orbBillboards(now, positionOf), waystoneBillboards: (now) => this.objectives.waystoneBillboards(now),
    }));
    this.cleanups.push(() => this.frameBillboards.dispose());
    // The casting state and the pool sites.
    this.casting = partMade('casting', new ArenaCasting({
      client, arena, book: o.book ?? null, character: o.character ?? null, team: o.team ?? null, slot: o.slot, sounds: o.sounds ?? null,
      pose: poseOf(this), autoRun: () => this.controls.alwaysRun(), shownAt: (id) => this.remotePlayers.shownAt(id), movement: this.movement, renderer: this.renderer,
      view: this.view, clock, spellKeys: () => this.spellKeys, setSpellKeys: (keys) => { this.spellKeys = keys; },
      selected: () => this.selected, setSelected: (index) => { this.selected = index; }, held: (action) => this.controls.held(action),
      panelOpen: () => this.admin.panelOpen(), menuOpen: () => this.menuOpen, trigger: (id, now) => this.tips.trigger(id, now),
      toast: (text, tone) => this.hud.toast(text, tone), logLine: (text, cls, category) => this.hud.logLine(text, cls, category),
      refreshHud: () => this.hud.refreshHud(performance.now(), true), spellBar: (slots, selected, recovery, delay) => this.hud.spellBar(slots, selected, recovery, delay),
      castBlock: (text) => this.hud.castBlock(text), refreshSheet: () => this.sheet.refreshSheet(),
      fx: () => this.effectDrawers.spellFx(), spellObjects: () => this.effectDrawers.spellObjects(),
    }));
    this.cleanups.push(() => this.casting.dispose());
    // The spell-effect drawers the server's spell events feed.
    this.effectDrawers = partMade('effectDrawers', new EffectDrawers({
      client, arena, book: o.book ?? null, sounds: o.sounds ?? null, character: o.character ?? null, team: () => o.team, pose: poseOf(this),
      shownAt: (id) => this.remotePlayers.shownAt(id),
    }));
    this.cleanups.push(() => this.effectDrawers.dispose());

    // 11. The rotation notice and the experience-event watcher.
    this.#rotationPhase = client.rotationOf(listing?.id)?.phase;
    this.cleanups.push(client.onRotation((state) => this.#rotationChanged(state)));
    this.#expMultiplier = arenaExpMultiplier(client.expEvent, listing?.id);
    this.cleanups.push(client.onExpEvent((event) => this.#expEventChanged(event)));

    // 12. The root of the arena's page.
    this.#buildRoot();

    // 13. The input, the client's events and the arena's music.
    this.controls = partMade('controls', new ArenaInput({
      client, sounds: o.sounds ?? null, view: this.view, root: this.root, pose: poseOf(this), selected: () => this.selected,
      select: (index) => { this.selected = index; }, slotCount: () => this.casting.castSlotCount(), barKeys: () => this.casting.syncBar(),
      touchKeys: () => this.touchKeys, panelOpen: () => this.admin.panelOpen(), menuOpen: () => this.menuOpen, running: () => this.running,
      resultsShown: () => this.resultsShown, boardShown: () => this.match.scoreboardShown(), boardHeight: () => this.boardHeight,
      showScoreboard: (on) => this.match.showScoreboard(on), scrollScoreboard: (by) => this.match.scrollScoreboard(by),
      nextMatchInfo: () => this.match.nextMatchInfo(), nextRoster: () => this.match.nextRoster(), warfrontKey: (code) => this.objectives.warfrontKey(code),
      refreshHud: () => this.hud.refreshHud(performance.now(), true), toast: (text) => this.hud.toast(text), logLine: (text, how) => this.hud.logLine(text, how),
      openChat: () => this.hud.openChat(), cycleChatTab: (back) => this.hud.cycleChatTab(back), cast: (tapped) => this.casting.cast(tapped),
      fireUltimate: () => this.casting.fireUltimate(), use: () => this.casting.use(), bias: () => this.casting.bias(), toggleTorch: () => this.casting.toggleTorch(),
      minimapKey: (shift) => this.objectives.minimapKey(shift), toggleSheet: () => this.sheet.toggleSheet(), askLeave: () => this.askLeave(),
      closeMenu: () => this.closeMenu(), closeOverlays: () => this.closeOverlays(), toggleOptions: () => this.toggleOptions(),
      openConfig: () => this.configButton?.click(),
    }));
    this.cleanups.push(() => this.controls.dispose());
    this.controls.bindInput();
    this.bindClient();
    this.hud.start(this.root);
    this.cleanups.push(() => this.hud.dispose());
    // The server's events, once the HUD is in the page: they draw on its layer.
    this.serverEvents = partMade('serverEvents', new ServerEvents({
      client, book: o.book ?? null, sounds: o.sounds ?? null, arena, listing: listing ?? null, team: o.team ?? null, character: o.character ?? null,
      slot: o.slot, root: this.root, topBar: this.topBar, running: () => this.running, leaving: () => this.leaving, compact: () => this.compact,
      body: () => this.body, camera: () => this.camera, takeSpellKeys: (keys) => { this.spellKeys = readiedSlots(keys); },
      pieces: () => this.hud.pieces(), feedbackWith: (feedback) => this.hud.feedbackWith(feedback), sinkToasts: (sink) => this.hud.sinkToasts(sink),
      logLine: (text, cls, category) => this.hud.logLine(text, cls, category), logParts: (parts, cls, category, source) => this.hud.logParts(parts, cls, category, source),
      toast: (text, tone) => this.hud.toast(text, tone), who: (id, cap, text) => this.hud.who(id, cap, text), orderOf: (id) => this.hud.orderOf(id),
      chatFreeForAll: () => this.hud.chatFreeForAll(), hudNow: () => this.hud.hudNow(), refreshHud: (now, force) => this.hud.refreshHud(now, force),
      effectLanded: (id) => this.hud.effectLanded(id), healNote: (text, cls, ms) => this.hud.healNote(text, cls, ms),
      spellBarWild: (wild, flash) => this.hud.spellBarWild(wild, flash), chatPanel: () => this.hud.chatPanel(),
      shownAt: (id) => this.remotePlayers.shownAt(id), forgetShown: (id) => this.remotePlayers.forget(id), lastCastAt: () => this.casting.lastCastAt(),
      poolUnder: () => this.casting.poolUnder(), syncBar: () => this.casting.syncBar(), cast: (tapped) => this.casting.cast(tapped),
      selectSlot: (index) => this.controls.selectSlot(index), refreshSheet: () => this.sheet.refreshSheet(), trigger: (id, now) => this.tips.trigger(id, now),
      matchAlert: (text) => this.match.matchAlert(text), playerListEl: () => this.panels.playerListEl(),
      shrineChanged: (ev, now) => this.objectives.shrineChanged(ev, now), touchUltState: (...a) => this.touch.ultState(...a),
      fxProjectile: (ev, now) => this.effectDrawers.fxProjectile(ev, now), fxImpact: (ev, now) => this.effectDrawers.fxImpact(ev, now),
      fxTargeted: (ev, now) => this.effectDrawers.fxTargeted(ev, now), fxBolt: (ev, now) => this.effectDrawers.fxBolt(ev, now),
      fxEffect: (ev, now, keep) => this.effectDrawers.fxEffect(ev, now, keep), fxStatus: (st, now) => this.effectDrawers.fxStatus(st, now),
      fxUltimate: (ev, now) => this.effectDrawers.fxUltimate(ev, now), aegis: (id, ms, now) => this.effectDrawers.aegis(id, ms, now),
      bardSong: (song, now) => this.effectDrawers.bardSong(song, now), spellObjects: (list, now) => this.effectDrawers.applySpellObjects(list, now),
      runePlaced: (object, body, castAt) => this.effectDrawers.runePlaced(object, body, castAt), runeGone: (id) => this.effectDrawers.runeGone(id),
      arenaFeed,
    }));
    this.cleanups.push(() => this.serverEvents.dispose());
    this.match = partMade('match', new ArenaMatch({
      client, listing: listing ?? null, character: o.character ?? null, arena, sounds: o.sounds ?? null, mwResults: o.mwResults ?? (() => false),
      team: () => o.team, root: this.root, configRows: this.configRows, running: () => this.running, compact: () => this.compact,
      leave: () => this.leave(), clearHeld: () => this.#clearHeld(), toast: (text, tone) => this.hud.toast(text, tone),
      chatFreeForAll: () => this.hud.chatFreeForAll(), sitesForm: (form) => this.hud.sitesForm(form), sitesShowing: () => this.hud.sitesShowing(),
      plainName: (id) => this.serverEvents.plainName(id), banner: (item, now) => this.serverEvents.showBanner(item, now),
      noticeLines: (lines) => this.serverEvents.noticeLines(lines), ultOf: (id) => this.serverEvents.ultimateFiredBy(id), showHudAtMatchEnd: () => this.showHudAtMatchEnd(),
      objectiveInfo: (mode, view) => this.objectives.objectiveInfo(mode, view), escortBar: () => this.objectives.escortBar(),
    }));
    this.cleanups.push(() => this.match.dispose());
    this.objectives = partMade('objectives', new ArenaObjectives({
      client, arena, character: o.character ?? null, sounds: o.sounds ?? null, src: o.src ?? null, team: () => o.team, pose: poseOf(this),
      camera: () => this.camera, renderer: this.renderer, bodyDetail: this.bodyDetail, shownAt: (id) => this.remotePlayers.shownAt(id),
      bodyAt: (id) => this.frameBillboards.bodyAt(id), cradleAt: () => this.frameBillboards.cradleAt(), plainName: (id, cap) => this.serverEvents.plainName(id, cap),
      who: (id, cap) => this.hud.who(id, cap), logParts: (parts, cls, category) => this.hud.logParts(parts, cls, category),
      toast: (text, tone) => this.hud.toast(text, tone), poolMeter: (view) => this.hud.poolMeter(view), sites: (view, orbs) => this.hud.sites(view, orbs),
      root: this.root, addConfigRows: (rows) => this.configRows.push(...rows), ambient: this.ambient,
    }));
    this.cleanups.push(() => this.objectives.dispose());
    this.sheet = partMade('sheet', new ArenaSheet({
      client, slot: o.slot, character: o.character ?? null, book: o.book ?? null, spellKeys: () => this.spellKeys,
      assign: (keys) => this.casting.assign(keys), toast: (text, tone) => this.hud.toast(text, tone),
    }));
    this.cleanups.push(() => this.sheet.close());
    this.admin = partMade('admin', new ArenaAdmin({
      client, title: listing?.title ?? listing?.name ?? '', clearHeld: () => this.#clearHeld(), clearKeys: () => this.controls.clearKeys(),
      hideScoreboard: () => this.match.showScoreboard(false), statusLines: (now) => this.match.arenaFxLines(now),
    }));
    this.cleanups.push(() => this.admin.dispose());
    initConfigPanel(this, { openMenu: () => this.openMenu() });
    initDisplayHooks(this);
    initTouch(this);
    this.tips = partMade('tips', new ArenaTips({
      client, team: o.team, character: o.character, body: () => this.body, shownAt: (id) => this.remotePlayers.shownAt(id),
      lastCastAt: () => this.casting.lastCastAt(), touchActive: () => this.touch?.active, ownShrineFallen: () => this.objectives.ownShrineFallen(),
      root: this.root, logLine: (text, cls, category) => this.hud.logLine(text, cls, category),
    }));
    this.cleanups.push(() => this.tips.dispose());
    initPrivatePill(this);
    this.panels = partMade('panels', new ArenaPanels({
      root: this.root, topBar: this.topBar, gear: this.gear,
      column: [...this.match.topColumn(), ...this.objectives.topColumn(), this.serverEvents.noticesElement()],
      chatPanel: () => this.hud.chatPanel(), helpPanel: () => this.controls.helpPanel(), minimap: () => this.objectives.minimapEl(),
      hudPieces: () => this.hud.pieces(),
      touchTop: () => this.touch?.top, rosterEl: () => this.match.rosterEl(),
    }));
    this.cleanups.push(() => this.panels.dispose());
    o.sounds?.music(musicFor('arena', arena.gridId));

    // 17. Fit the view, note the stat points, and start the loop.
    this.#watchPage();
    this.syncHudScale();
    this.fit();
    this.statPointsAtEntry = o.character?.statPoints ?? 0;
    this.#rafId = requestAnimationFrame((t) => this.frame(t));
    globalThis.window.vqGame = this.#debugView();
    Object.defineProperties(globalThis.window.vqGame, Object.getOwnPropertyDescriptors(this.artReadiness.artDebugEntries()));
    Object.defineProperties(globalThis.window.vqGame, Object.getOwnPropertyDescriptors(this.frameBillboards.billboardDebugEntries()));
    Object.defineProperties(globalThis.window.vqGame, Object.getOwnPropertyDescriptors(this.objectives.objectivesDebugEntries()));
    Object.defineProperties(globalThis.window.vqGame, Object.getOwnPropertyDescriptors(this.casting.castingDebugEntries()));
    Object.defineProperties(globalThis.window.vqGame, Object.getOwnPropertyDescriptors(this.controls.inputDebugEntries()));
  }

  // ---- The page ----

  #buildRoot() {
    this.topBar = dom('div.hud-top-text#hud-top-text', { role: 'status' });
    const leave = dom('button.arena-leave', { type: 'button', role: 'menuitem', onclick: () => this.askLeave() }, gearTexts.leave);
    const full = fullscreenButton('button.arena-fullscreen');
    if (full) {
      full.setAttribute('role', 'menuitem');
      full.addEventListener('click', () => this.closeMenu());
    }
    // The menu's items in a list of their own: the Config panel that opens
    // beside them is a dialog, not an item.
    this.menuItems = dom('div.arena-menu-items', { role: 'menu', 'aria-label': gearTexts.label }, full, leave);
    this.menu = dom('div.arena-menu', { hidden: true }, this.menuItems);
    this.gear = dom('button.arena-gear', {
      type: 'button', title: gearTexts.title, 'aria-label': gearTexts.label, 'aria-haspopup': 'menu', 'aria-expanded': 'false',
      onclick: () => (this.menuOpen ? this.closeMenu() : this.openMenu()),
    }, gearTexts.glyph);
    this.root = dom('div.arena-root', null, this.names, this.topBar, this.gear, this.menu);
    const app = document.getElementById('app');
    app?.replaceChildren(this.root);
    document.body.classList.add('playing');
    this.view?.classList.remove('hidden');
    const outside = (event) => {
      if (this.menuOpen && !this.menu.contains(event.target) && !this.gear.contains(event.target)) this.closeMenu();
    };
    const escape = (event) => {
      if (!this.menuOpen || event.key !== 'Escape' || this.configOpen) return;
      event.preventDefault();
      this.closeMenu();
      this.gear.focus();
    };
    document.addEventListener('mousedown', outside, true);
    document.addEventListener('keydown', escape, true);
    this.cleanups.push(() => {
      document.removeEventListener('mousedown', outside, true);
      document.removeEventListener('keydown', escape, true);
      this.root.remove();
    });
  }

  #watchPage() {
    const resized = () => {
      this.fit();
      this.syncHudScale();
      this.#placeDue = true;
    };
    const visibility = () => this.frameSampler.gap();
    addEventListener('resize', resized);
    document.addEventListener('visibilitychange', visibility);
    const offChoice = onHudScaleChoice(() => this.syncHudScale());
    this.cleanups.push(() => {
      removeEventListener('resize', resized);
      document.removeEventListener('visibilitychange', visibility);
      offChoice();
    });
  }

  #releasePointer() {
    if (document.pointerLockElement) document.exitPointerLock?.();
  }

  #clearHeld() {
    this.controls.clearKeys();
    this.touchKeys.clear();
    this.releaseTouch?.();
  }

  openMenu() {
    if (!this.running || this.menuOpen) return;
    this.#releasePointer();
    this.#clearHeld();
    this.menuOpen = true;
    this.menu.hidden = false;
    this.gear.setAttribute('aria-expanded', 'true');
    this.menu.querySelector('button')?.focus();
  }

  closeMenu() {
    if (!this.menuOpen) return;
    this.menuOpen = false;
    this.menu.hidden = true;
    this.menu.classList.remove('cfg-open');
    this.gear.setAttribute('aria-expanded', 'false');
  }

  // Escape: the character sheet and the results panel close with the menu.
  closeOverlays() {
    this.sheet.close();
    this.match.hideResults();
  }

  // F1: the Config panel, through its own button once the panel is there.
  toggleOptions() {
    this.#releasePointer();
    this.#clearHeld();
    this.configButton?.click();
  }

  // ---- The game client ----

  bindClient() {
    const client = this.o.client;
    const offs = [
      // The shell hears a closed connection first and leaves it to a running
      // arena, which ends and hands the reason back.
      client.news.on('closed', (reason) => this.stop(closeText(reason))),
      client.news.on('yanked', (x, y, z) => this.movement.yanked(x, y, z)),
      // The server's refusals of the player's own casts.
      client.news.on('combat', (record) => {
        if (record?.type === 'castFailed') this.casting.castFailed(record);
      }),
      client.news.on('ultimateFailed', (code, wait) => this.casting.ultimateFailed(code, wait)),
    ];
    client.resumePlace = () => this.movement.resumePlace();
    this.cleanups.push(() => {
      for (const off of offs) off();
      client.resumePlace = undefined;
    });
  }

  // The socket is down: nothing stays held. The loop goes on drawing.
  suspend() {
    this.#clearHeld();
  }

  // L and the gear menu's "Leave arena": with "Confirm leaving an arena" on,
  // the page's own dialog asks first (the pointer is let go so that it can
  // be answered with the mouse as well as with the keys).
  async askLeave() {
    if (!this.running || this.#askingLeave) return;
    if (confirmLeaveEnabled()) {
      this.#askingLeave = true;
      this.closeMenu();
      if (document.pointerLockElement) document.exitPointerLock();
      let sure;
      try {
        sure = await confirmAction(gearTexts.leaveQuestion, { primary: gearTexts.leave });
      } finally {
        this.#askingLeave = false;
      }
      if (!sure) return;
    }
    this.leave();
  }

  leave() {
    if (!this.running) return;
    this.#leaving = true;
    try {
      this.o.client.leaveArena();
    } catch {
      // leaving always stops the match here
    }
    this.stop('');
  }

  get leaving() {
    return this.#leaving;
  }

  end(reason) {
    this.stop(reason);
  }

  // The next rotation map takes over: stop without leaving the match.
  handOff() {
    if (!this.running) return;
    this.#handingOff = true;
    this.stop('');
  }

  // A server announcement during the match: an administrator's banner,
  // shown even while event banners are off.
  announce(text) {
    if (!this.running) return;
    this.serverEvents.showBanner(adminBanner(text), Date.now());
  }

  stop(reason) {
    if (!this.running) return;
    this.running = false;
    cancelAnimationFrame(this.#rafId);
    for (const cleanup of this.cleanups.splice(0)) {
      try {
        cleanup();
      } catch (error) {
        console.error(error);
      }
    }
    this.o.sounds?.stopAmbient();
    this.#releasePointer();
    applyHudScale(false);
    document.body.classList.remove('playing', 'ghost', 'hud-compact');
    document.body.style.removeProperty('--tc-hud-scale');
    if (this.view) {
      this.view.style.removeProperty('filter');
      this.view.classList.add('hidden');
      this.view.classList.remove('transposed');
    }
    if (!this.#handingOff) this.o.onLeave?.(reason);
  }

  // ---- Notices ----

  // A banner when banners show, else a toast, through the HUD's pieces.
  #notice(text, tone) {
    if (this.serverEvents && prefs.get('hud.banners') !== '0') this.serverEvents.showBanner({ text, team: 0, mine: false }, Date.now());
    else this.hud.toast(text, tone);
  }

  #rotationChanged(state) {
    if (!this.running || state.arenaId !== this.o.listing?.id) return;
    const before = this.#rotationPhase;
    this.#rotationPhase = state.phase;
    if (state.phase !== RotationPhase.Cooldown || before === RotationPhase.Cooldown) return;
    const text = rotationNoticeText(state);
    this.#notice(text, 'good');
    this.hud.logLine(texts.rotationLog(state.name || texts.rotationDefaultName, text), { tone: 'good', category: 'objectives' });
  }

  #expEventChanged(event) {
    if (!this.running) return;
    const id = this.o.listing?.id;
    const m = arenaExpMultiplier(event, id);
    if (m === this.#expMultiplier) return;
    this.#expMultiplier = m;
    const line = expEventLine(event, id);
    this.#notice(line ? texts.expHere(line) : texts.expOver, 'good');
  }

  // ---- The view ----

  // A frame of the GPU view or of the strip workers landed on screen.
  #framePresented() {
    this.frames += 1;
    this.presented += 1;
  }

  fit() {
    const width = Math.max(MIN_WINDOW.width, Number(globalThis.innerWidth) || 0);
    const height = Math.max(MIN_WINDOW.height, Number(globalThis.innerHeight) || 0);
    this.autoScale.setRenderer(this.rendererChoice.rendererKind());
    this.autoScale.setFloor(autoFloor(width, height));
    const size = viewSize(readScaleMode(), width, height, this.autoScale.scale);
    this.columnView = { fov: fovForAspect(size.width, size.height), bufferSize: { width: size.width, height: size.height } };
    // Written only when they change: the automatic scale fits the view again
    // on each step, and a canvas given its own size anew is cleared.
    if (this.view && !this.view.classList.contains('transposed')) this.view.classList.add('transposed');
    const k = Math.min(2, Number(globalThis.devicePixelRatio) || 1);
    const namesWidth = Math.round(width * k);
    const namesHeight = Math.round(height * k);
    if (this.names.width !== namesWidth) this.names.width = namesWidth;
    if (this.names.height !== namesHeight) this.names.height = namesHeight;
    this.nameScale = k;
    this.rendererChoice.fitGpu(width, height, k);
  }

  // Compact on a small touch screen; then the HUD scale for the window.
  syncHudScale() {
    const body = document.body;
    const touch = body.classList.contains('touch-play');
    const side = Math.min(Number(globalThis.innerWidth) || 0, Number(globalThis.innerHeight) || 0);
    const compact = touch && side > 0 && side < 560;
    if (compact !== this.compact) {
      this.compact = compact;
      body.classList.toggle('hud-compact', compact);
    }
    const choice = hudScaleChoice();
    const small = compact ? Math.min(1.5, Math.max(1, choice)) : 1;
    if (small > 1) body.style.setProperty('--tc-hud-scale', String(small));
    else body.style.removeProperty('--tc-hud-scale');
    const before = hudScale();
    if (applyHudScale(true, touch ? 1 : choice) !== before) this.#placeDue = true;
  }

  placePanels(now) {
    if (!this.#placeDue && now - this.helpAt < CONTROLLER_TIMES.placeMs) return;
    this.#placeDue = false;
    this.helpAt = now;
    // The top column first: the top bar and the key help keep clear of it.
    if (this.panels.placeTopCol()) this.#placeDue = true;
    // The gear, the top bar and the key help among the other panels.
    this.panels.placeCorner();
  }

  // ---- The loop ----

  frame(time) {
    if (!this.running) return;
    const started = clock();
    const { arena, client } = this.o;

    // 2. Panels.
    this.placePanels(time);
    this.controls.pollRecovery(time);
    this.controls.syncResume();

    // 3. Time: whatever passed, at most a tenth of a second is simulated.
    const delta = time - this.lastFrame;
    this.dt = Math.min(CONTROLLER_TIMES.maxStepS, Math.max(0, delta / 1000));
    this.lastFrame = time;
    this.frameSampler.frame(delta);
    if (this.frameSampler.due(time)) this.#sendFrameStats(time);

    // 4-5. What the frame cost, for the governors.
    const { interval, cost } = this.#governorCosts(time);
    this.bodyDetail.frame(interval, cost, this.#scaleSpent(), time);
    if (time - this.#heapAt >= CONTROLLER_TIMES.heapMs) this.#checkHeap(time);

    // 6. The render scale.
    this.#stepScale(interval, cost, time);

    // 7. Input and movement: held touch keys, the pad, the autocast tick,
    // the outbox, then the body.
    this.applyTouchKeys?.();
    this.controls.pollPad(this.dt);
    this.casting.autocastTick(time);
    this.movement.flush(time);
    this.movement.move(this.dt, time);

    // 8. The world.
    arena.doors?.update(time);
    arena.lighting?.update(time);
    this.casting.carryLight(time);

    // 9. The mood of the light.
    const mood = this.mood.update(client.arenaLight(), time);
    arena.lighting?.setMood(mood);
    this.renderer.setMood(moodWithFlicker(mood));

    // 10. The camera; a lowered look limit takes effect at once.
    this.controls.lookBy(0);
    const eye = this.viewOverride ?? this.body;
    const cam = { x: eye.x, y: eye.y, z: eye.z + (this.crouching ? CROUCH_EYE_HEIGHT : EYE_HEIGHT), yaw: this.yaw, pitch: this.pitch };
    this.camera = cam;
    // This frame's spell walls, then the column view's record: the strip
    // pool reads it as it starts the frame.
    const spellWalls = this.effectDrawers.spellWalls(time);
    this.renderer.setView(this.rendererChoice.columnViewRecord(spellWalls));

    // 11. Sound.
    this.o.sounds?.setListener(cam.x, cam.y, cam.yaw);
    this.o.sounds?.ambient(this.objectives.objectiveAmbients());
    this.stripWorkers.dropFailedWorkers();
    const pooled = this.stripWorkers.startPoolFrame(cam, time);

    // 12-15. This frame's billboards and the drawing.
    this.effectDrawers.stepEffects(this.dt, time);
    const billboards = this.frameBillboards.billboards(time, this.dt);
    if (pooled) this.stripWorkers.poolSprites(billboards);
    const gpuDrew = !pooled && this.rendererChoice.drawGpu(cam, billboards, time, spellWalls);
    if (!pooled && !gpuDrew && this.renderer.ready) {
      this.renderer.render(cam, billboards, time);
      this.frames += 1;
      this.presented += 1;
    }

    // 16. The body under the crosshair.
    this.aimTarget = this.rendererChoice.drawingRenderer().hitscan(billboards.filter((b) => b.bodyId !== undefined), cam)?.bodyId;

    // 17. Twice a second: the art audit of the world textures (when on), the
    // rate, the one renderer report, the top bar.
    if (time - this.fpsSince > CONTROLLER_TIMES.fpsMs) {
      this.fps = (this.frames * 1000) / (time - this.fpsSince);
      this.frames = 0;
      this.fpsSince = time;
      arena.sprites?.audit?.recordWorldTextures(arena.textures);
      this.artReadiness.warmPresentBodies();
      if (!rendererReported && time - this.#startedAt >= CONTROLLER_TIMES.reportAfterMs) this.#reportRenderer();
      this.#drawTopBar();
    }

    // 18. The HUD.
    this.hud.refreshHud(time);
    this.serverEvents.eventsFrame(time);
    this.match.matchFrame(time);
    this.objectives.objectivesFrame(time);
    this.tips.tipTick(time);

    this.frameMs = clock() - started;

    // 20. The first frame on screen.
    if (this.presented > 0 && this.o.onFirstFrame) {
      const first = this.o.onFirstFrame;
      this.o.onFirstFrame = undefined;
      first();
    }

    // 21. The idle spell-art warmer once a frame is on screen; the next frame.
    this.artReadiness.startArtWarmer();
    if (this.running) this.#rafId = requestAnimationFrame((t) => this.frame(t));
  }

  #governorCosts(time) {
    const fake = this.#fakeCost;
    const pool = this.stripWorkers.pool();
    // The governors see a frame each time a new picture reached the canvas,
    // at the interval the player saw it; the previous step's cost.
    const shown = this.#shown.frame(time, this.presented);
    if (!fake) return { interval: shown, cost: pool?.ready ? poolFrameCost(this.frameMs, pool) : this.frameMs };
    const cycle = fake.slowForMs + fake.quickForMs;
    const at = cycle > 0 ? (time - fake.since) % cycle : 0;
    if (at < fake.slowForMs) {
      const scale = readScaleMode() === 'auto' ? 0.5 + 0.5 * this.autoScale.scale ** 1.5 : 1;
      const interval = fake.slowMs * scale;
      return { interval, cost: 0.9 * interval };
    }
    return { interval: QUICK_INTERVAL_MS, cost: fake.quickMs };
  }

  #scaleSpent() {
    return readScaleMode() !== 'auto' || this.autoScale.spent;
  }

  #checkHeap(time) {
    this.#heapAt = time;
    let share = this.#fakeHeap;
    if (share === undefined) {
      const memory = globalThis.performance?.memory;
      if (!(memory?.jsHeapSizeLimit > 0)) return;
      share = memory.usedJSHeapSize / memory.jsHeapSizeLimit;
    }
    if (share > HEAP_PRESSURE) this.bodyDetail.memoryPressure(time, texts.heap(Math.round(share * 100)));
  }

  #stepScale(interval, cost, time) {
    if (this.autoScale.renderer !== this.rendererChoice.rendererKind()) this.fit();
    const feed = this.rendererChoice.scaleFeed(Boolean(this.#fakeCost));
    if (!feed) return;
    const settles = this.autoScale.settles;
    if (this.autoScale.update(interval, feed.drawMs, cost, time, feed.gpuMs)) this.fit();
    if (!settleTold && settles === 0 && this.autoScale.settles > 0) {
      settleTold = true;
      this.hud.logLine(texts.autoSettled(Math.round(this.autoScale.scale * 100)), { cls: texts.autoSettledClass });
    }
  }

  #sendFrameStats(time) {
    const summary = this.frameSampler.take(time, {
      ...this.rendererChoice.drawerStats(),
      cores: globalThis.navigator?.hardwareConcurrency,
      dpr: globalThis.devicePixelRatio,
    });
    if (summary) this.o.client.reportFrames(summary);
  }

  #reportRenderer() {
    rendererReported = true;
    const drawn = this.rendererChoice.drawerStats();
    const line = rendererReportLine({
      gpu: this.rendererChoice.gpuDrew(),
      why: this.rendererChoice.decision()?.why,
      fps: this.fps,
      frameMs: this.frameMs,
      drawMs: this.rendererChoice.lastDrawMs(),
      width: drawn.width,
      height: drawn.height,
      workers: drawn.workers,
      cores: globalThis.navigator?.hardwareConcurrency,
      windowWidth: globalThis.innerWidth,
      windowHeight: globalThis.innerHeight,
      dpr: globalThis.devicePixelRatio,
      ...this.rendererChoice.webglReport(),
    });
    const record = { kind: 'other', message: line, source: reportTexts.source, stack: '', page: '/' };
    const id = this.o.client.playerId;
    if (id) record.account = `session:${id}`;
    Promise.resolve()
      .then(() => fetch('/api/client-error', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(record), keepalive: true, credentials: 'same-origin',
      }))
      .catch(() => {}); // a report lost on its way has nowhere else to go
  }

  // The arena, the order and id, the place, the clock and the frame rate.
  topBarLines(now = Date.now()) {
    const { client, listing } = this.o;
    const b = this.body;
    const lines = [
      topBarTexts.where(Math.round(b.x), Math.round(b.y), Math.round(b.z), Math.floor(b.x / 64), Math.floor(b.y / 64)),
    ];
    const match = matchClockLine(client.match, now);
    if (match) lines.push(match);
    // The figures of the renderer that drew: the GPU's, the pool's or the column view's.
    const size = this.rendererChoice.drawerStats();
    const mode = readScaleMode();
    let scale;
    if (mode === 'auto') scale = topBarTexts.auto(Math.round(this.autoScale.scale * 100), this.autoScale.isHeld(this.lastFrame));
    else if (mode === 'retail') scale = topBarTexts.retail;
    else scale = topBarTexts.fixed(mode);
    let rate = topBarTexts.fps(Math.round(this.fps), (Number(this.rendererChoice.lastDrawMs()) || 0).toFixed(1)) + topBarTexts.size(size.width, size.height) + scale;
    rate += topBarTexts.mages(this.bodyDetail.tier);
    if (this.stripWorkers.poolThreads() > 0) rate += topBarTexts.threads(this.stripWorkers.poolThreads());
    const { corrections } = this.movement.motion();
    if (corrections > 0) rate += topBarTexts.corrections(corrections);
    lines.push(rate);
    return {
      title: listing?.title ?? '',
      who: topBarTexts.who(orderNames[this.o.team] ?? orderNames[0], client.arenaPlayerId),
      lines,
    };
  }

  #drawTopBar() {
    const { title, who, lines } = this.topBarLines(this.o.client.now());
    const parts = [dom('b', null, title), who];
    for (const line of lines) parts.push(dom('br'), line);
    // Redrawn every frame: only a line that changed (the place, the clock,
    // the rate) is put in anew.
    syncChildren(this.topBar, parts);
  }

  // ---- The debug view ----

  #debugView() {
    const c = this;
    const { client, arena } = this.o;
    return {
      get pos() { return { x: c.body.x, y: c.body.y, z: c.body.z }; },
      get remoteMotion() { return client.motion; },
      get remoteShown() { return c.remotePlayers.shownBodies(); },
      get yaw() { return c.yaw; },
      get pitch() { return c.pitch; },
      get players() { return [...client.players.values()]; },
      get corrections() { return c.movement.motion().corrections; },
      get effects() { return client.effects; },
      get rules() { return client.rules; },
      get epic() { return client.epic; },
      get matchInfo() { return client.match; },
      get myTeam() { return c.o.team; },
      get escort() { return client.escort; },
      get fps() { return c.fps; },
      get bodies() { return bodyPacks.state; },
      get arenaEvents() { return client.arenaEvents; },
      get arenaFx() { return client.arenaFx; },
      get eventMarks() { return client.eventMarks; },
      get monsters() { return [...client.monsters.values()]; },
      get render() { return { ...c.renderer.stats }; },
      get gpu() { return c.rendererChoice.gpuView(); },
      setGpu(choice) { saveRenderChoice(choice); },
      loseGpuContext() { return c.rendererChoice.loseGpuContext(); },
      get renderDecision() { return c.rendererChoice.decision(); },
      get frameMs() { return c.frameMs; },
      get presented() { return c.presented; },
      get workers() { return c.stripWorkers.poolThreads(); },
      get renderBuffer() { return c.renderer.outSize; },
      get renderScale() { return { mode: readScaleMode(), auto: c.autoScale.scale }; },
      get autoScaleState() { return c.autoScale.state(c.lastFrame); },
      get bodyDetail() { return c.bodyDetail.state(c.lastFrame); },
      setBodyDetail(detail) {
        saveBodyDetail(detail);
      },
      resetBodyDetail() { c.bodyDetail.reset(); },
      // A pretend share of the heap in use (0..1), or nothing to measure it.
      fakeHeapUse(share) { c.#fakeHeap = Number.isFinite(share) ? share : undefined; },
      setScale(mode) {
        saveScaleMode(mode);
        c.fit();
      },
      // {slowMs, slowForMs, quickMs, quickForMs}, or nothing to stop it.
      fakeFrameCost(spec) {
        c.#fakeCost = spec ? {
          slowMs: Number(spec.slowMs) || 0, slowForMs: Number(spec.slowForMs) || 0,
          quickMs: Number(spec.quickMs) || 0, quickForMs: Number(spec.quickForMs) || 0, since: c.lastFrame,
        } : undefined;
      },
      // A free camera, for administrators only; nothing goes back to the body.
      viewFrom(x, y, z) {
        if (!client.isAdmin) return false;
        c.viewOverride = Number.isFinite(x) && Number.isFinite(y) ? { x, y, z: Number(z) || 0 } : undefined;
        return true;
      },
      get arenaPlayerId() { return client.arenaPlayerId; },
      get client() { return client; },
      get team() { return c.o.team; },
      get gridId() { return arena.gridId; },
      get arenaId() { return client.arenaId; },
      get vitals() { return client.vitals; },
      get selected() { return c.selected; },
      get spellKeys() { return [...c.spellKeys]; },
      get shown() { return c.remotePlayers.shownBodies(); },
      get aimTarget() { return c.aimTarget; },
      lightAt(x, y) { return arena.lighting?.level(x, y); },
      get mood() { return c.mood.value(); },
      get spellObjects() { return [...client.spellObjects.values()]; },
      get crouching() { return c.crouching; },
      get gait() { return { ...c.movement.motion().gait }; },
      get forward() { return c.movement.motion().gait.forward ?? 0; },
      get predicted() { return c.movement.motion().pendingLaunch; },
      get touch() { return [...c.touchKeys]; },
      get doorNear() { return arena.doors?.nearest(c.body.x, c.body.y); },
      select(slot) { c.controls.selectSlot(slot); },
    };
  }
}

assembleController(ArenaController.prototype, {
});
