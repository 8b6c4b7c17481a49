// The places past the sign-in: the study (the Sanctum and character
// creation), the tavern and the way into and out of the arena. Each opening
// builds its screen and hands it to the shell, which owns the client, the
// screen in #app and the place; a screen change while one loads leaves the
// opening stale, and it shows nothing.
import { interfaceStyle } from '../services/interfaceStyle.js';
import { saveChatDraft } from '../chat/chatDraft.js';
import { FeedbackNotice } from '../feedback/feedbackBell.js';
import { withFeedbackParts } from '../feedback/feedbackParts.js';
import { sanctumTopBarParts, withPagesParts } from './pagesWiring.js';

// The tavern's parts with more top-bar parts added.
function withTopBarParts(parts, ...more) {
  return { ...parts, topBar: Object.assign({}, parts.topBar, ...more) };
}

// The places' screens come in their own chunks, each loaded after the
// wiring that only the places use (`wired()`).
function placeChunks(wired) {
  const after = (load) => () => wired().then(load);
  return {
    sanctum: after(() => import('../sanctum/sanctum.js')),
    tavern: after(() => import('../tavern/tavernPage.js')),
    paintedTavern: after(() => import('../tavern/painted/paintedTavernPage.js')),
    tavernTexts: after(() => import('../tavern/painted/paintedTavernTable.js')),
    homeScreenTip: after(() => import('../tavern/homeScreenTip.js')),
    tavernSpells: after(() => import('../tavern/tavernSpells.js')),
    progressParts: after(() => import('./progressParts.js')),
    settingsPlaces: after(() => import('../settings/settingsPlaces.js')),
    configMenu: after(() => import('../settings/configMenu.js')),
    openers: after(() => import('./openers.js')),
  };
}

const SHELL_PORTS = [
  'client', 'place', 'setPlace', 'character', 'slot', 'setCharacter', 'team', 'generation', 'setRedo', 'mount', 'mountPainted',
  'onDispose', 'music', 'showSignIn', 'showClosedGame', 'isConnectionClosed', 'ignoreConnectionClosed', 'packPrefetcher',
  'accountTopBar', 'arenaEntry', 'madeArenaEntry', 'wired',
];

// `shell`, the shell's port:
// - the session: `client()`, `place()` and `setPlace(name)`, `character()`,
//   `slot()` and `setCharacter(character, slot)`, `team()`;
// - the screen: `generation()` (counts screen changes), `setRedo(fn)` (how
//   the screen is built again), `mount(screen)`, `mountPainted(el, screen)`,
//   `onDispose(fn)` (run when the screen goes), `music(name)`;
// - the way out: `showSignIn(message, error)`, `showClosedGame(text)`;
// - `isConnectionClosed(error)` and `ignoreConnectionClosed(promise)`;
// - the places' wiring: `wired()` (a promise of it), then what it made:
//   `packPrefetcher()`, `accountTopBar(client, character)`, `arenaEntry()`
//   (a promise) and `madeArenaEntry()` (once it resolved);
// - the page's services: `audio`, `gameFiles`, `tour`, `errors`.
// Gives the places' operations and `chunks`, their screens' modules, which
// the shell loads ahead once the first card shows.
// A port missing fails here.
export function createPlaces(shell) {
  for (const name of SHELL_PORTS) {
    if (typeof shell[name] !== 'function') throw new TypeError(`The places need the shell's ${name}`);
  }
  const chunks = placeChunks(shell.wired);

  // The place study's screens (the Sanctum and character creation) reach the
  // shell through this host; a screen change while one loads leaves it stale.
  function studyHost(redo, { configMenu }, { openers }) {
    const c = shell.client();
    shell.setPlace('study');
    shell.setRedo(redo);
    shell.packPrefetcher().kick();
    shell.music('characters');
    let generation = shell.generation();
    return {
      client: c,
      style: interfaceStyle(),
      stale: () => generation !== shell.generation() || shell.client() !== c,
      // Mounting is itself a change of screen: from then on the mounted one
      // is the screen that must still be shown.
      mount: (screen, painted) => {
        if (painted) {
          shell.mountPainted(screen.el, screen);
          staffNotice(c, screen.el);
        } else {
          shell.mount(screen);
        }
        generation = shell.generation();
      },
      onDispose: (dispose) => {
        if (typeof dispose === 'function') shell.onDispose(dispose);
      },
      enter: (slot, character) => shell.ignoreConnectionClosed(openTavern(character, slot)),
      showSanctum: (message) => shell.ignoreConnectionClosed(enterStudy(message)),
      create: (slot) => shell.ignoreConnectionClosed(startCreation(slot)),
      signOut: (message) => shell.showSignIn(message, false),
      // The settings: the painted screen's control and the plain top bar.
      settings: (anchor) => openSettingsOrMenu(anchor),
      configMenu: () => configMenu(shell.audio, 'button.link-button'),
      topBarParts: () => sanctumTopBarParts(),
      guide: () => shell.tour.open(0),
      at: (name) => {
        if (shell.place() === 'study' && shell.client() === c) shell.tour.at(name);
      },
      spellBook: () => loadSpellBook(),
      // Asked after spellBook(), so the arena entry is made by then.
      spellBookError: () => shell.madeArenaEntry().spellBookError(),
      // A failure the screen has shown the player in its own words, kept for us.
      report: (what, error) => reportHandled(what, error),
      // The game files the screens draw bodies and looks from.
      gameFiles: shell.gameFiles,
      // What the screens open of one another.
      openers,
      // A screen opened from this place becomes the one the shell redraws.
      redraw: (fn) => {
        if (shell.place() === 'study' && shell.client() === c) shell.setRedo(() => shell.ignoreConnectionClosed(fn()));
      },
    };
  }

  // For an administrator, on a painted screen: the toasts of new feedback
  // reports and the pill with their count, at the top right, for as long as
  // the screen shows.
  function staffNotice(c, el) {
    const notice = FeedbackNotice(c, { pill: true });
    if (!notice) return;
    notice.el.classList.add('mw-staff-notice');
    Object.assign(notice.el.style, { position: 'fixed', top: '8px', right: '8px', zIndex: '50' });
    el.append(notice.el);
    shell.onDispose(() => notice.dispose());
  }

  // The study's screens and the Config menu they show; nothing when the
  // screen moved on while they loaded.
  async function studyScreens() {
    const c = shell.client();
    const generation = shell.generation();
    const [sanctum, menus, openers] = await Promise.all([chunks.sanctum(), chunks.configMenu(), chunks.openers()]);
    return generation === shell.generation() && shell.client() === c ? { sanctum, menus, openers } : undefined;
  }

  async function enterStudy(message = '') {
    if (!shell.client()) return;
    const c = shell.client();
    const screens = await studyScreens();
    if (!screens) return;
    await screens.sanctum.openSanctum(studyHost(() => shell.ignoreConnectionClosed(enterStudy(message)), screens.menus, screens.openers), message);
    if (shell.place() === 'study' && shell.client() === c) shell.tour.at('study');
  }

  async function startCreation(slot) {
    if (!shell.client()) return;
    const c = shell.client();
    const screens = await studyScreens();
    if (!screens) return;
    await screens.sanctum.openCreation(studyHost(() => shell.ignoreConnectionClosed(startCreation(slot)), screens.menus, screens.openers), slot);
    if (shell.place() === 'study' && shell.client() === c) shell.tour.at('create');
  }

  // The settings screen, or the Config menu beside `anchor` when its art is
  // missing.
  async function openSettingsOrMenu(anchor) {
    const { openSettingsOrMenu: open } = await chunks.settingsPlaces();
    return open(shell.audio, anchor);
  }

  async function openTavern(character, slot) {
    const c = shell.client();
    shell.setCharacter(character, slot);
    try {
      await c.enterTavern(character.name, shell.team());
    } catch (error) {
      if (shell.isConnectionClosed(error)) throw error;
      return enterStudy(error?.message ?? String(error));
    }
    return showLobby();
  }

  // The tavern page, built on a fresh arena list; nothing is shown when the
  // screen moved on while the list was on its way.
  async function buildTavern(message) {
    const c = shell.client();
    const generation = shell.generation();
    const [listings, plain, painted, { tavernTexts }, { offerHomeScreenTip }, { tavernProgressParts }, { tavernConfigMenu }, { openers }] = await Promise.all([
      c.arenas(), chunks.tavern(), chunks.paintedTavern(), chunks.tavernTexts(), chunks.homeScreenTip(),
      chunks.progressParts(), chunks.settingsPlaces(), chunks.openers(),
    ]);
    if (generation !== shell.generation() || shell.client() !== c) return;
    if (shell.place() === 'tavern') saveChatDraft();
    shell.setPlace('tavern');
    shell.setRedo(() => showLobby(message));
    shell.packPrefetcher().kick();
    shell.music('lobby');
    const options = {
      client: c,
      character: shell.character(),
      slot: shell.slot(),
      message,
      listings,
      sounds: shell.audio,
      enter: (listing, arenaTeam) => enterArena(listing, arenaTeam),
      prefetch: (listing) => prefetchArenaWorld(listing),
      rebuild: () => shell.ignoreConnectionClosed(showLobby(message)),
      back: () => {
        if (c.conn.open) c.conn.send({ type: 'enterWorld', worldId: 0, team: 0, name: '' });
        shell.ignoreConnectionClosed(enterStudy());
      },
      logOut: (text) => shell.showSignIn(text, false),
      // What the tavern opens of other screens.
      openers,
      parts: withPagesParts(withFeedbackParts(withTopBarParts(tavernProgressParts(c, shell.slot(), shell.gameFiles), shell.accountTopBar(c, shell.character()), { configMenu: tavernConfigMenu(c, shell.audio) }), c)),
    };
    // The painted styles try the painted tavern first; without its art the
    // plain page stands in.
    let page;
    if (interfaceStyle() !== 'modern') {
      page = await painted.paintedTavernPage({
        ...options, settings: () => openSettingsOrMenu(), spellBook: () => loadSpellBook(), spellBookError: () => shell.madeArenaEntry().spellBookError(), gameFiles: shell.gameFiles,
      });
      if (generation !== shell.generation() || shell.client() !== c) {
        page?.dispose();
        return;
      }
      if (!page) console.warn(tavernTexts.artUnavailable);
    }
    page ??= plain.tavernPage({ ...options, parts: { ...options.parts, spells: () => openTavernSpells(c, page) } });
    if (page.painted) shell.mountPainted(page.el, page);
    else shell.mount(page);
    offerHomeScreenTip();
    page.start();
    shell.tour.at('tavern');
  }

  // The plain top bar's Spells: the panel opens once the spell book has
  // loaded, while the tavern of this shell.client() still shows; leaving the tavern
  // closes it. When it cannot open, the tavern says why and the button stays
  // for another try; a panel that throws is reported with its cause too.
  function openTavernSpells(c, page) {
    const generation = shell.generation();
    const here = () => generation === shell.generation() && shell.client() === c && shell.place() === 'tavern';
    let bookLoaded = false;
    Promise.all([loadSpellBook(), chunks.tavernSpells()]).then(([book, { tavernSpells }]) => {
      if (!book) throw shell.madeArenaEntry().spellBookError();
      bookLoaded = true;
      if (!here()) return;
      shell.onDispose(tavernSpells(c, book, shell.character(), shell.slot()));
    }).catch((error) => {
      if (!here()) return;
      page.spellsFailed(error, { bookLoaded });
      if (bookLoaded) reportHandled('tavern spells', error);
    });
  }

  async function showLobby(message = '') {
    const c = shell.client();
    let failure;
    for (let attempt = 0; attempt < 2; attempt++) {
      try {
        await buildTavern(message);
        return;
      } catch (error) {
        if (shell.isConnectionClosed(error) || !c?.conn.open) return;
        failure = error;
      }
    }
    const text = failure?.message ?? String(failure);
    reportHandled('showLobby (handled)', failure);
    await enterStudy(`The tavern did not answer in time (${text}). Press Play to try again.`);
  }

  // A failure a screen has handled and told the player about, reported with
  // its cause (the reporter keeps each message once).
  function reportHandled(what, error) {
    shell.errors.report(shell.errors.record({ message: `${what}: ${error?.message ?? error}`, error }, 'error'));
  }

  // The place `arena`: resolves once the match has the page; fails with a
  // `Refused` whose text the caller shows, or with another error.
  async function enterArena(listing, arenaTeam, resume = false) {
    return (await shell.arenaEntry()).enterArena(listing, arenaTeam, { resume });
  }

  // The tavern's selection: the arena's world starts loading in the background.
  function prefetchArenaWorld(listing) {
    const rotation = shell.client()?.rotationOf(listing.id);
    shell.arenaEntry().then((entry) => entry.prefetchArenaWorld(listing, rotation));
  }

  // The character's spell book, loaded once per character by the arena entry.
  async function loadSpellBook() {
    return (await shell.arenaEntry()).loadSpellBook();
  }

  // Where a left match goes: with the socket closed to the sign-in (or the
  // closed-game screen), else back to the tavern with the reason.
  function afterArena(reason) {
    const c = shell.client();
    if (!c) return;
    if (!c.conn.open) {
      if (reason.includes('Sign-in is closed.')) shell.showClosedGame(reason);
      else shell.showSignIn(reason || 'Disconnected.', !reason.startsWith('Signed out after'));
      return;
    }
    showLobby(reason);
  }

  return {
    enterStudy, startCreation, openTavern, showLobby, enterArena, prefetchArenaWorld, loadSpellBook, afterArena,
    openSettingsOrMenu, reportHandled, chunks,
  };
}
