// The app shell: boots the page-wide services, asks whether the visitor is
// signed in, shows the first screen, and from then on owns the current game
// client, the current place (study, tavern or arena), the screen in #app and
// the sign-in flow. Other screens are opened only through its place
// operations.
import { prefs } from '../services/prefs.js';
import {
  IS_DESKTOP, desktopSocketUrl, installDesktopFullscreenKeys, installLeaveGuard, installLinkInterception,
  syncLeaveGuards, watchDesktopUpdates,
} from '../services/desktopBridge.js';
import { installPerf, perfMark } from '../services/perf.js';
import { ErrorReporter } from '../services/errorReporter.js';
import { BuildWatch, pageBuildId, watchServerBuild } from '../services/buildWatch.js';
import { IdleWatch } from '../services/idleWatch.js';
import { Announcements } from '../banners/announcements.js';
import { LockdownBanner, fetchLockdown } from '../services/lockdown.js';
import {
  InterfaceReporter, cycleInterfaceStyle, isClassic, onInterfaceStyle,
} from '../services/interfaceStyle.js';
import { paintedHudSkin } from '../services/screenArt.js';
import { openDialog } from '../ui/dialogs/dialog.js';
import { frameArt, pagedPanelWatcher } from '../ui/dialogs/overlay.js';
import { afterShown } from '../ui/afterShown.js';
import { pageHand } from '../ui/heldRedraws.js';
import { fetchSession } from './session.js';
import { PageTimerWatch, ReconnectMachine, SHELL_RECONNECT, backlogStart, reconnectReportText, reconnectReporter } from './reconnect.js';
import { ReconnectOverlay } from './reconnectOverlay.js';
import { saveChatDraft } from '../chat/chatDraft.js';
import { bindVoiceClient } from '../chat/voice.js';
import { keyboardLockCodes } from '../input/keyBindings.js';
import { onTouchChange, touchEnabled } from '../input/touchSetting.js';
import { GameFileStore } from '../../../engine/src/files/gameFileStore.js';
import { notifyGameFileRetry } from '../../../engine/src/files/fetching.js';
import { gameDerivedData } from '../../../engine/src/files/gameDerivedData.js';
import { AudioEngine } from '../audio/audioEngine.js';
import { DmBanners } from '../banners/dmBanners.js';
import { audioListsLoader } from '../audio/loadAudioLists.js';
import { musicFor } from '../audio/soundRules.js';
import { closeFeedbackPanel } from '../feedback/feedbackPanel.js';
import { attachOnboarding } from './pagesWiring.js';
import { pageTipsAccount } from '../display/tipsAccount.js';
import { hdArt, spellArt } from '../display/displayPrefs.js';
import { Places } from './places.js';
import { SignIn } from './signIn.js';

// The title of the dialog that says a link the host could not open.
const LINK_NOT_OPENED = 'The link could not be opened';

const AWAY_TOO_LONG = 'You were away too long: your place in the arena was given up.';
const noop = () => {};

// The places past the sign-in card and the screens they open come in their
// own chunks: the card paints from the boot code alone, and a place's first
// opening waits for its chunk (fetched in the background once the card shows,
// see preloadPlaces) and for the wiring that only the places use. The
// places' own chunks are in places.js; the arena entry's is here.
// The game client comes with the first sign-in (its failures are its own
// classes, so code that tells them apart loads it first), and the socket's
// module with it: only a client's work meets a closed socket, so `connection`
// is set wherever one is told apart.
let gameClientChunk;
let connection;
const gameClientModule = () => {
  gameClientChunk ??= Promise.all([import('../client/gameClient.js'), import('../client/connection.js')]).then(([game, socket]) => {
    if (IS_DESKTOP) socket.Connection.resolveUrl = () => desktopSocketUrl();
    connection = socket;
    return game;
  });
  return gameClientChunk;
};
const isConnectionClosed = (error) => error instanceof connection.ConnectionClosed;
const arenaEntryChunk = () => wirePlaces().then(() => import('./arenaEntry.js'));

let app;
let errors;
let buildWatch;
let idleWatch;
let announcements;
let reporter;
// The spell-effect packs, fetched in the background for the page while the
// spell-effect art is on and no arena has started yet: an arena asks for
// them itself, and once it stops the page asks for no arena art; made with
// the places' wiring.
let packPrefetcher;
let arenaStarted = false;
// That wiring, made once.
let placeWiring;
// The account panels' module, loaded with that wiring: before it no account
// panel can be open.
let accountPanels;
let wireSettings;
// The first card's lockdown check, started with the session check.
let firstLockdown;
let overlay;
let timerWatch;
let lockdownBanner;
let sendReconnectReport;
let gameFiles;
let audio;
// The private-message banners, made at the first message.
const dmBanners = { banners: null, show(from, text) { this.banners ??= new DmBanners(); return this.banners.show(from, text); } };
let audioLists;
// The arena entry, made from its chunk at its first use.
let arenaEntry;
let arenaEntryMade;
let madeArenaEntry;
// The first-time guide: told of every place the shell moves to.
let tour;
// The places past the sign-in (places.js) and the sign-in (signIn.js), made at boot.
let places;
// The player's hand on the page, which a place built again waits on.
let hand;
let signIn;
const showSignIn = (message, error) => signIn.showSignIn(message, error);
const showClosedGame = (text) => signIn.showClosedGame(text);

let client;
let place = 'study';
let screenGeneration = 0;
let screenDisposers = [];
let redoScreen = noop;
let ticketSource;
let currentCharacter;
let currentSlot = 0;
let reconnect;
let arenaController;
let sessionCheck;
let invited = false;

const team = () => {
  const t = Number(prefs.get('team'));
  return t >= 1 && t <= 3 ? t : 1;
};
const inMatch = () => document.body.classList.contains('playing');
const account = () => (client?.playerId ? `session:${client.playerId}` : undefined);
// The music of a place; asking again for the song that plays keeps it going.
const placeMusic = (name) => audio.music(musicFor(name));
const restartSessionCheck = () => {
  sessionCheck = fetchSession();
  return sessionCheck;
};

// A rejection that is only a lost socket passes silently: the reconnect
// machine deals with it. Anything else reaches the page's error reporting.
export function ignoreConnectionClosed(promise) {
  return Promise.resolve(promise).catch((error) => {
    if (isConnectionClosed(error)) return undefined;
    throw error;
  });
}

// The audio engine's sound table, loaded once (retried in the background).
export function loadAudioLists() {
  return audioLists();
}

// --- Screens -----------------------------------------------------------------

export function replaceScreen(...elements) {
  screenGeneration += 1;
  buildWatch.safePoint();
  syncLeaveGuards();
  for (const dispose of screenDisposers.splice(0)) dispose();
  app.classList.remove('mw-boot');
  app.replaceChildren(...elements);
  reporter.changed();
}

export function mountPaintedScreen(el, screen) {
  replaceScreen(el);
  pagedPanelWatcher();
  frameArt();
  document.body.classList.add('mw-screen');
  screenDisposers.push(() => {
    screen?.dispose?.();
    document.body.classList.remove('mw-screen');
  });
}

function mountPlace(screen) {
  replaceScreen(screen.el);
  screenDisposers.push(() => screen.dispose());
}

// --- Teardown and the sign-in screen ------------------------------------------

function teardown() {
  screenGeneration += 1;
  reconnect?.cancel();
  reconnect = undefined;
  // A match still running would go on drawing over the next screen.
  if (arenaController) {
    const running = arenaController;
    arenaController = undefined;
    running.handOff();
    paintedHudSkin(false);
  }
  idleWatch.unbind();
  bindVoiceClient(undefined);
  ticketSource = undefined;
  if (client) {
    const old = client;
    client = undefined;
    old.news.clear();
    old.onLost = undefined;
    old.onServerBuild = undefined;
    old.onAnnouncement = undefined;
    old.onDirectMessage = undefined;
    old.close();
  }
  currentCharacter = undefined;
  // Signed out, the place is the first one again: never a left arena.
  place = 'study';
  pageTipsAccount().unbindClient();
  if (accountPanels) accountPanels.closeAccountPanels();
  lockdownBanner.stop();
}

// What only the places use: the settings' hooks, the account panels, the art
// error reports, the feats' art and the spell-effect packs' prefetcher.
function wirePlaces() {
  placeWiring ??= Promise.all([
    import('../../../engine/src/art/spriteBank.js'), import('../feats/featArt.js'), import('./artPrefetch.js'),
    import('../account/accountParts.js'), wireSettings(),
  ]).then(([sprites, feats, prefetch, account]) => {
    accountPanels = account;
    // Art that fails to load reaches the same error reports as the page's own faults.
    sprites.setArtErrorReporter((text) => errors.report(errors.record({ message: text }, 'error')));
    feats.installFeatArt(gameFiles);
    packPrefetcher = prefetch.spellPackPrefetcher(() => spellArt.on() && !arenaStarted);
    for (const art of [spellArt, hdArt]) art.onChange((on) => on && packPrefetcher.kick());
  });
  return placeWiring;
}

// Once the first card is on the screen, the places' chunks load in the
// background, so that a first opening seldom waits for one; fetched and
// compiled sooner, they would hold the card's first frame back.
let placesPreloaded = false;
function preloadPlaces() {
  if (placesPreloaded) return;
  placesPreloaded = true;
  const load = () => {
    gameClientModule().catch(noop);
    for (const module of [...Object.values(places.chunks), arenaEntryChunk]) module().catch(noop);
  };
  afterShown(load);
}

// --- Signing in ----------------------------------------------------------------

function socketUrl() {
  return `${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/ws`;
}

export async function signInWith(username, password, source) {
  perfMark('login');
  const { GameClient, LoginFailed } = await gameClientModule();
  const fresh = new GameClient(socketUrl());
  const unregister = reporter.signingIn(fresh);
  try {
    await fresh.login(username, password);
  } catch (error) {
    fresh.close();
    if (error instanceof LoginFailed) throw error;
    throw new Error(`Could not reach the game server (${error?.message ?? error}).`);
  } finally {
    unregister();
  }
  loadAudioLists();
  if (client && client !== fresh) teardown();
  client = fresh;
  // The account's tips (and the first-time guide's marks) from the start.
  pageTipsAccount().bind(fresh);
  idleWatch.bind(fresh);
  bindVoiceClient(fresh);
  fresh.botFill = prefs.get('botFill') !== '0';
  ticketSource = source ?? (async () => ({ username, password }));
  fresh.news.on('closed', (reason) => {
    // A running arena hears it after the shell, ends and hands it back.
    if (arenaController?.running) return;
    if (connection.signInClosed(reason)) showClosedGame(reason);
    else showSignIn(connection.closeText(reason), connection.inactiveMinutes(reason) === undefined);
  });
  fresh.onLost = (reason, code) => lost(fresh, reason, code);
  if (!IS_DESKTOP) fresh.onServerBuild = (build) => buildWatch.server(build);
  // During a match the arena shows it as its own banner, over the view.
  fresh.onAnnouncement = ({ text, at }) => {
    if (arenaController?.running) arenaController.announce(text);
    else announcements.show(text, at);
  };
  fresh.onDirectMessage = (from, text) => dmBanners.show(from, text);
  if (fresh.isAdmin) lockdownBanner.start();
  else lockdownBanner.stop();
  if (!IS_DESKTOP && fresh.serverBuild) buildWatch.server(fresh.serverBuild);
  try {
    if (fresh.heldPlace) {
      const message = await resumeHeldPlace(fresh);
      if (message === undefined) return;
      await places.enterStudy(message);
    } else {
      await places.enterStudy();
    }
  } catch (error) {
    if (!isConnectionClosed(error)) throw error;
  }
}

// Gives undefined when the held arena place was re-entered, else the text
// for the study.
async function resumeHeldPlace(c) {
  const held = c.heldPlace;
  let slots;
  let arenas;
  try {
    slots = await c.slots();
    arenas = await c.arenas();
  } catch (error) {
    if (isConnectionClosed(error)) return '';
    throw error;
  }
  const slot = slots.findIndex((ch) => ch?.name === held.name);
  const arena = arenas.find((a) => a.id === held.arenaId);
  if (slot < 0 || !arena) return '';
  currentCharacter = slots[slot];
  currentSlot = slot;
  try {
    await places.enterArena(arena, held.team, true);
    return undefined;
  } catch (error) {
    currentCharacter = undefined;
    const { Refused } = await gameClientModule();
    if (isConnectionClosed(error)) return '';
    if (error instanceof Refused) return error.message;
    return `Could not go back to ${arena.title}: ${error?.message ?? error}`;
  }
}

// --- Reconnecting ------------------------------------------------------------------

function lost(c, reason, code) {
  if (c !== client) return false;
  if (reconnect) return true;
  if (connection.signedInElsewhere(reason, code) || !ticketSource) return false;
  c.conn.quiet = true;
  arenaController?.suspend();
  const redo = redoScreen;
  const lostPlace = place;
  const lostAt = Date.now();
  const last = c.conn.lastClose ?? { code, reason, clean: false, sinceDataMs: -1 };
  const loss = {
    code: last.code, reason: last.reason, clean: last.clean, sinceDataMs: last.sinceDataMs,
    hidden: document.visibilityState === 'hidden', online: navigator.onLine !== false, pageLateMs: timerWatch.worst(),
  };
  if (last.byPage !== undefined) loss.byPage = last.byPage;
  const since = backlogStart(lostAt, c.conn.lastDataAt);
  let outcome = 'back';
  // The screen built again by the attempt: the notice waits for it.
  let rebuilt;
  const source = ticketSource;
  const back = () => {
    c.conn.quiet = false;
    c.flushHeld();
  };
  // After a sign-out (or a new sign-in) the attempt in flight belongs to a
  // dropped client: it stops at its next step instead of rebuilding screens.
  const current = () => reconnect === machine && client === c;
  const machine = new ReconnectMachine({
    ...SHELL_RECONNECT,
    ui: overlay,
    attempt: async () => {
      const arena = lostPlace === 'arena' && c.arenaId !== 0;
      let result;
      try {
        result = await c.signInAgain(source, { resume: arena });
      } catch (error) {
        const { LoginFailed } = await gameClientModule();
        if (error instanceof LoginFailed && error.code !== 8) {
          const fatal = new Error(error.message);
          fatal.fatal = true;
          throw fatal;
        }
        throw error;
      }
      if (!current()) return;
      if (arena) {
        if (result.resumed) {
          outcome = `back in the arena (${result.via})`;
          back();
          return;
        }
        outcome = 'arena place given up';
        c.forgetArena();
        await c.enterTavern(currentCharacter.name, team());
        if (!current()) return;
        back();
        if (arenaController) arenaController.end(AWAY_TOO_LONG);
        else places.showLobby(AWAY_TOO_LONG);
        return;
      }
      if (lostPlace === 'tavern' && currentCharacter) {
        await c.rejoinTavern(currentCharacter.name, team(), since);
        if (!current()) return;
      }
      back();
      if (lostPlace === 'tavern') saveChatDraft();
      rebuilt = redo();
    },
    onResumed: () => {
      sendReconnectReport(reconnectReportText(loss, outcome, Date.now() - lostAt, machine.attempts), account());
      if (reconnect === machine) reconnect = undefined;
      c.conn.quiet = false;
      if (!IS_DESKTOP) buildWatch.server(c.serverBuild);
      // The Sanctum built again empties the tavern lines as it starts
      // watching the tavern: a notice told before it would be wiped with
      // them. Not after a sign-out, nor while a later loss is being mended.
      Promise.resolve(rebuilt).finally(() => {
        if (client === c && !reconnect) c.notice('Reconnected.');
      });
      // Art requests made on the lost connection are dropped and asked
      // again (the art's module is in by now: the places load it).
      import('../../../engine/src/art/packs/packs.js').then((packs) => packs.networkChanged('reconnect'));
    },
    onGiveUp: (why) => {
      sendReconnectReport(reconnectReportText(loss, `gave up (${why})`, Date.now() - lostAt, machine.attempts), account());
    },
  });
  reconnect = machine;
  machine.lost();
  return true;
}

// What the arena entry reaches of the shell (arenaEntry.js reads each).
function arenaShellPort() {
  return {
    client: () => client,
    character: () => currentCharacter,
    slot: () => currentSlot,
    audio,
    gameFiles,
    loadAudioLists,
    reportMode: () => reporter.changed(),
    beginArena: () => {
      arenaStarted = true;
      for (const dispose of screenDisposers.splice(0)) dispose();
      closeFeedbackPanel();
      redoScreen = noop;
      place = 'arena';
      tour.at('arena');
    },
    arenaController: () => arenaController,
    setArenaController: (controller) => {
      arenaController = controller;
    },
    replaceScreen: (...elements) => replaceScreen(...elements),
    showLobby: (message) => places.showLobby(message),
    afterArena: (reason) => places.afterArena(reason),
  };
}

// What the places reach of the shell (places.js names each call).
function placesPort() {
  return {
    client: () => client,
    place: () => place,
    setPlace: (name) => {
      place = name;
    },
    character: () => currentCharacter,
    slot: () => currentSlot,
    setCharacter: (character, slot) => {
      currentCharacter = character;
      currentSlot = slot;
    },
    team,
    generation: () => screenGeneration,
    setRedo: (redo) => {
      redoScreen = redo;
    },
    mount: mountPlace,
    mountPainted: mountPaintedScreen,
    handFree: () => hand.free(),
    onDispose: (dispose) => screenDisposers.push(dispose),
    music: placeMusic,
    showSignIn: (message, error) => showSignIn(message, error),
    showClosedGame,
    isConnectionClosed,
    ignoreConnectionClosed,
    packPrefetcher: () => packPrefetcher,
    accountTopBar: (c, character) => accountPanels.accountTopBarParts(c, character),
    wired: wirePlaces,
    arenaEntry,
    madeArenaEntry: () => madeArenaEntry,
    audio,
    gameFiles,
    tour,
    errors,
  };
}

// What the sign-in reaches of the shell (signIn.js names each call).
function signInPort() {
  return {
    teardown,
    generation: () => screenGeneration,
    setRedo: (redo) => {
      redoScreen = redo;
    },
    replaceScreen,
    mountPainted: mountPaintedScreen,
    music: placeMusic,
    sessionCheck: () => sessionCheck,
    restartSessionCheck,
    takeFirstLockdown: () => {
      const first = firstLockdown;
      firstLockdown = undefined;
      return first;
    },
    takeInvited: () => {
      const was = invited;
      invited = false;
      return was;
    },
    preloadPlaces,
    gameClientModule,
    signInWith,
    tour,
  };
}

// --- Boot ----------------------------------------------------------------------------

// `wireSettings` sets the settings screens' hooks (once, before the first
// place opens).
export function bootShell(options) {
  wireSettings = options.wireSettings;
  const build = pageBuildId();
  errors = new ErrorReporter({ build: build || 'dev', account });
  buildWatch = new BuildWatch({ page: build, inMatch });
  if (!IS_DESKTOP) watchServerBuild(buildWatch);
  gameFiles = new GameFileStore('/game', 'manifest', { onRetry: notifyGameFileRetry });
  audio = new AudioEngine(gameFiles, () => gameDerivedData.sounds());
  audio.onAudioError = (text) => errors.report(errors.record({ message: text }, 'error'));
  tour = attachOnboarding({ client: () => client, settings: () => places.openSettingsOrMenu() });
  audioLists = audioListsLoader(audio);
  arenaEntry = () => {
    arenaEntryMade ??= arenaEntryChunk().then(({ createArenaEntry }) => {
      madeArenaEntry = createArenaEntry(arenaShellPort());
      return madeArenaEntry;
    });
    return arenaEntryMade;
  };
  hand = pageHand();
  places = new Places(placesPort());
  signIn = new SignIn(signInPort());
  installPerf();
  if (IS_DESKTOP) {
    installLinkInterception(() => signIn.desktopDiscordSignIn(), (url, why) => {
      openDialog({ kind: 'error', title: LINK_NOT_OPENED, text: [url, why], cancel: null });
    });
    watchDesktopUpdates(inMatch);
  }
  app = document.getElementById('app');
  installLeaveGuard(() => inMatch() && client?.match?.state !== 1, () => (inMatch() ? keyboardLockCodes() : []));
  installDesktopFullscreenKeys(inMatch);
  // The touch controls change what the server is told in the modern screens.
  reporter = new InterfaceReporter({ current: () => client, place: () => place, touch: touchEnabled });
  onTouchChange(() => reporter.changed());
  // The first card's server checks start together: neither waits for the other.
  sessionCheck = fetchSession();
  firstLockdown = fetchLockdown(1500);
  invited = new URLSearchParams(location.search).get('invited') === '1';
  overlay = new ReconnectOverlay(document.body, ['--vq-reconnect-bg', '--vq-text', '--vq-accent'], () => {
    reconnect?.cancel();
    reconnect = undefined;
    if (arenaController && inMatch()) arenaController.end('Disconnected.');
    else showSignIn('Disconnected.', true);
  });
  timerWatch = new PageTimerWatch();
  timerWatch.start();
  sendReconnectReport = reconnectReporter();
  lockdownBanner = new LockdownBanner();
  announcements = new Announcements();
  idleWatch = new IdleWatch();
  onInterfaceStyle(() => {
    reporter.changed();
    if (place !== 'arena') redoScreen();
    else if (arenaController) paintedHudSkin(isClassic());
  });
  window.addEventListener('keydown', (event) => {
    if (event.key !== 'F10' || event.repeat || event.ctrlKey || event.altKey || event.metaKey) return;
    event.preventDefault();
    cycleInterfaceStyle();
  });
  audio.install(document);
  sessionCheck.then((state) => {
    if (!state.enabled || state.user) loadAudioLists();
  });
  const theme = prefs.get('theme');
  if (theme === 'light' || theme === 'dark') document.documentElement.dataset.theme = theme;
  showSignIn('', false);
  window.vqApp = {
    get client() { return client; },
    get place() { return place; },
    audio,
    buildWatch,
    get reconnecting() { return reconnect?.state ?? 'idle'; },
    idleWatch,
    mwDialog: openDialog,
  };
}
