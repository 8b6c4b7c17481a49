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
  'handFree', 'onDispose', 'music', 'showSignIn', 'showClosedGame', 'isConnectionClosed', 'ignoreConnectionClosed', 'packPrefetcher',
  'accountTopBar', 'arenaEntry', 'madeArenaEntry', 'wired',
];

// `shell`, the shell's port:
// - the session: `client()`, `place()` and `setPlace(name)`, `character()`,
//   `slot()` and `setCharacter(character, slot)`, `team()`;
// - the screen: `generation()` (counts screen changes), `setRedo(fn)` (how
//   the screen is built again), `mount(screen)`, `mountPainted(el, screen)`,
//   `handFree()` (a promise: once no button or finger is held on the page,
//   whether one was), `onDispose(fn)` (run when the screen goes),
//   `music(name)`;
// - the way out: `showSignIn(message, error)`, `showClosedGame(text)`;
// - `isConnectionClosed(error)` and `ignoreConnectionClosed(promise)`;
// - the places' wiring: `wired()` (a promise of it), then what it made:
//   `packPrefetcher()`, `accountTopBar(client, character)`, `arenaEntry()`
//   (a promise) and `madeArenaEntry()` (once it resolved);
// - the page's services: `audio`, `gameFiles`, `tour`, `errors`.
// A port missing fails here.
export class Places {
  constructor(shell) {
    for (const name of SHELL_PORTS) {
      if (typeof shell[name] !== 'function') throw new TypeError(`The places need the shell's ${name}`);
    }
    this.shell = shell;
    // The places' screens' modules, which the shell loads ahead once the
    // first card shows.
    this.chunks = placeChunks(shell.wired);
  }

  // The place study's screens (the Sanctum and character creation) reach the
  // shell through this host; a screen change while one loads leaves it stale.
  #studyHost(redo, { configMenu }, { openers }) {
    const c = this.shell.client();
    this.shell.setPlace('study');
    this.shell.setRedo(redo);
    this.shell.packPrefetcher().kick();
    this.shell.music('characters');
    let generation = this.shell.generation();
    return {
      client: c,
      style: interfaceStyle(),
      stale: () => generation !== this.shell.generation() || this.shell.client() !== c,
      handFree: () => this.shell.handFree(),
      // Mounting is itself a change of screen: from then on the mounted one
      // is the screen that must still be shown.
      mount: (screen, painted) => {
        if (painted) {
          this.shell.mountPainted(screen.el, screen);
          this.#staffNotice(c, screen.el);
        } else {
          this.shell.mount(screen);
        }
        generation = this.shell.generation();
      },
      onDispose: (dispose) => {
        if (typeof dispose === 'function') this.shell.onDispose(dispose);
      },
      enter: (slot, character) => this.shell.ignoreConnectionClosed(this.openTavern(character, slot)),
      showSanctum: (message) => this.shell.ignoreConnectionClosed(this.enterStudy(message)),
      create: (slot) => this.shell.ignoreConnectionClosed(this.startCreation(slot)),
      signOut: (message) => this.shell.showSignIn(message, false),
      // The settings: the painted screen's control and the plain top bar.
      settings: (anchor) => this.openSettingsOrMenu(anchor),
      configMenu: () => configMenu(this.shell.audio, 'button.link-button'),
      topBarParts: () => sanctumTopBarParts(),
      guide: () => this.shell.tour.open(0),
      at: (name) => {
        if (this.shell.place() === 'study' && this.shell.client() === c) this.shell.tour.at(name);
      },
      spellBook: () => this.loadSpellBook(),
      // Asked after spellBook(), so the arena entry is made by then.
      spellBookError: () => this.shell.madeArenaEntry().spellBookError(),
      // A failure the screen has shown the player in its own words, kept for us.
      report: (what, error) => this.reportHandled(what, error),
      // The game files the screens draw bodies and looks from.
      gameFiles: this.shell.gameFiles,
      // What the screens open of one another.
      openers,
      // A screen opened from this place becomes the one the shell redraws.
      redraw: (fn) => {
        if (this.shell.place() === 'study' && this.shell.client() === c) this.shell.setRedo(() => this.shell.ignoreConnectionClosed(fn()));
      },
    };
  }

  // For an administrator, on a painted screen: the toasts of new feedback
  // reports and the pill with their count, at the top right, for as long as
  // the screen shows.
  #staffNotice(c, el) {
    const notice = FeedbackNotice(c, { pill: true });
    if (!notice) return;
    notice.el.classList.add('mw-staff-notice');
    Object.assign(notice.el.style, { position: 'fixed', top: '8px', right: '8px', zIndex: '50' });
    el.append(notice.el);
    this.shell.onDispose(() => notice.dispose());
  }

  // The study's screens and the Config menu they show; nothing when the
  // screen moved on while they loaded.
  async #studyScreens() {
    const c = this.shell.client();
    const generation = this.shell.generation();
    const [sanctum, menus, openers] = await Promise.all([this.chunks.sanctum(), this.chunks.configMenu(), this.chunks.openers()]);
    return generation === this.shell.generation() && this.shell.client() === c ? { sanctum, menus, openers } : undefined;
  }

  enterStudy(message = '') {
    return this.#intoStudy((sanctum, host) => sanctum.openSanctum(host, message), () => this.enterStudy(message), 'study');
  }

  startCreation(slot) {
    return this.#intoStudy((sanctum, host) => sanctum.openCreation(host, slot), () => this.startCreation(slot), 'create');
  }

  // The Sanctum's screens opened by `open` (with the study's host, whose
  // retry is `redo`), and the tour told of `stop` once the player is there.
  async #intoStudy(open, redo, stop) {
    const c = this.shell.client();
    if (!c) return;
    const screens = await this.#studyScreens();
    if (!screens) return;
    await open(screens.sanctum, this.#studyHost(() => this.shell.ignoreConnectionClosed(redo()), screens.menus, screens.openers));
    if (this.shell.place() === 'study' && this.shell.client() === c) this.shell.tour.at(stop);
  }

  // The settings screen, or the Config menu beside `anchor` when its art is
  // missing.
  async openSettingsOrMenu(anchor) {
    const { openSettingsOrMenu: open } = await this.chunks.settingsPlaces();
    return open(this.shell.audio, anchor);
  }

  async openTavern(character, slot) {
    const c = this.shell.client();
    this.shell.setCharacter(character, slot);
    try {
      await c.enterTavern(character.name, this.shell.team());
    } catch (error) {
      if (this.shell.isConnectionClosed(error)) throw error;
      return this.enterStudy(error?.message ?? String(error));
    }
    return this.showLobby();
  }

  // The tavern page, built on a fresh arena list; nothing is shown when the
  // screen moved on while the list was on its way.
  async #buildTavern(message) {
    const c = this.shell.client();
    const generation = this.shell.generation();
    const [listings, plain, painted, { tavernTexts }, { offerHomeScreenTip }, { tavernProgressParts }, { tavernConfigMenu }, { openers }] = await Promise.all([
      c.arenas(), this.chunks.tavern(), this.chunks.paintedTavern(), this.chunks.tavernTexts(), this.chunks.homeScreenTip(),
      this.chunks.progressParts(), this.chunks.settingsPlaces(), this.chunks.openers(),
    ]);
    if (generation !== this.shell.generation() || this.shell.client() !== c) return;
    if (this.shell.place() === 'tavern') saveChatDraft();
    this.shell.setPlace('tavern');
    this.shell.setRedo(() => this.showLobby(message));
    this.shell.packPrefetcher().kick();
    this.shell.music('lobby');
    const options = {
      client: c,
      character: this.shell.character(),
      slot: this.shell.slot(),
      message,
      listings,
      sounds: this.shell.audio,
      enter: (listing, arenaTeam) => this.enterArena(listing, arenaTeam),
      prefetch: (listing) => this.prefetchArenaWorld(listing),
      arenaChosen: (listing) => this.arenaChosen(listing),
      rebuild: () => this.shell.ignoreConnectionClosed(this.showLobby(message)),
      back: () => {
        if (c.conn.open) c.conn.send({ type: 'enterWorld', worldId: 0, team: 0, name: '' });
        this.shell.ignoreConnectionClosed(this.enterStudy());
      },
      logOut: (text) => this.shell.showSignIn(text, false),
      // What the tavern opens of other screens.
      openers,
      parts: withPagesParts(withFeedbackParts(withTopBarParts(tavernProgressParts(c, this.shell.slot(), this.shell.gameFiles), this.shell.accountTopBar(c, this.shell.character()), { configMenu: tavernConfigMenu(c, this.shell.audio) }), c)),
    };
    // The painted styles try the painted tavern first; without its art the
    // plain page stands in.
    let page;
    if (interfaceStyle() !== 'modern') {
      page = await painted.paintedTavernPage({
        ...options, settings: () => this.openSettingsOrMenu(), spellBook: () => this.loadSpellBook(), spellBookError: () => this.shell.madeArenaEntry().spellBookError(), gameFiles: this.shell.gameFiles,
      });
      if (generation !== this.shell.generation() || this.shell.client() !== c) {
        page?.dispose();
        return;
      }
      if (!page) console.warn(tavernTexts.artUnavailable);
    }
    page ??= plain.tavernPage({ ...options, parts: { ...options.parts, spells: () => this.#openTavernSpells(c, page) } });
    // The tavern built again on the server's news replaces the one under the
    // player's hand: not while a row or a button is held there, which would
    // lose the click the release makes. That click goes first, and may have
    // chosen another arena: the tavern is then built on it.
    const held = await this.shell.handFree();
    const stale = generation !== this.shell.generation() || this.shell.client() !== c;
    if (held || stale) {
      page.dispose();
      if (!stale) await this.#buildTavern(message);
      return;
    }
    if (page.painted) this.shell.mountPainted(page.el, page);
    else this.shell.mount(page);
    offerHomeScreenTip();
    page.start();
    this.shell.tour.at('tavern');
  }

  // The plain top bar's Spells: the panel opens once the spell book has
  // loaded, while the tavern of this this.shell.client() still shows; leaving the tavern
  // closes it. When it cannot open, the tavern says why and the button stays
  // for another try; a panel that throws is reported with its cause too.
  #openTavernSpells(c, page) {
    const generation = this.shell.generation();
    const here = () => generation === this.shell.generation() && this.shell.client() === c && this.shell.place() === 'tavern';
    let bookLoaded = false;
    Promise.all([this.loadSpellBook(), this.chunks.tavernSpells()]).then(([book, { tavernSpells }]) => {
      if (!book) throw this.shell.madeArenaEntry().spellBookError();
      bookLoaded = true;
      if (!here()) return;
      this.shell.onDispose(tavernSpells(c, book, this.shell.character(), this.shell.slot()));
    }).catch((error) => {
      if (!here()) return;
      page.spellsFailed(error, { bookLoaded });
      if (bookLoaded) this.reportHandled('tavern spells', error);
    });
  }

  async showLobby(message = '') {
    const c = this.shell.client();
    let failure;
    for (let attempt = 0; attempt < 2; attempt++) {
      try {
        await this.#buildTavern(message);
        return;
      } catch (error) {
        if (this.shell.isConnectionClosed(error) || !c?.conn.open) return;
        failure = error;
      }
    }
    const text = failure?.message ?? String(failure);
    this.reportHandled('showLobby (handled)', failure);
    await this.enterStudy(`The tavern did not answer in time (${text}). Press Play to try again.`);
  }

  // A failure a screen has handled and told the player about, reported with
  // its cause (the reporter keeps each message once).
  reportHandled(what, error) {
    this.shell.errors.report(this.shell.errors.record({ message: `${what}: ${error?.message ?? error}`, error }, 'error'));
  }

  // The place `arena`: resolves once the match has the page; fails with a
  // `Refused` whose text the caller shows, or with another error.
  async enterArena(listing, arenaTeam, resume = false) {
    return (await this.shell.arenaEntry()).enterArena(listing, arenaTeam, { resume });
  }

  // The tavern's selection: the arena's world starts loading in the background.
  prefetchArenaWorld(listing) {
    const rotation = this.shell.client()?.rotationOf(listing.id);
    this.shell.arenaEntry().then((entry) => entry.prefetchArenaWorld(listing, rotation), (error) => this.entryNotLoaded(error));
  }

  // The player's own choice of an arena in the tavern: its world and the
  // arena's code start loading in the background. The tavern's own selection
  // when it opens loads only the world: the menus alone never fetch the
  // arena's code.
  arenaChosen(listing) {
    const rotation = this.shell.client()?.rotationOf(listing.id);
    this.shell.arenaEntry().then((entry) => {
      entry.prefetchArenaWorld(listing, rotation);
      entry.preloadArenaCode();
    }, (error) => this.entryNotLoaded(error));
  }

  // The background loads' own failure: the entry's code did not load. The
  // arena's entry says so to the player when it is asked for.
  entryNotLoaded(error) {
    console.warn(`the arena's entry did not load for the background loads: ${error?.message ?? error}`);
  }

  // The character's spell book, loaded once per character by the arena entry.
  async loadSpellBook() {
    return (await this.shell.arenaEntry()).loadSpellBook();
  }

  // Where a left match goes: with the socket closed to the sign-in (or the
  // closed-game screen), else back to the tavern with the reason.
  afterArena(reason) {
    const c = this.shell.client();
    if (!c) return;
    if (!c.conn.open) {
      if (reason.includes('Sign-in is closed.')) this.shell.showClosedGame(reason);
      else this.shell.showSignIn(reason || 'Disconnected.', !reason.startsWith('Signed out after'));
      return;
    }
    this.showLobby(reason);
  }
}
