// Entering an arena: the place switch to `arena`. Before the server is asked
// to let the player in, the entry loads the arena's world, the spell book and
// the sound lists under a loading panel that can be cancelled until the join
// begins, and beside them the arena's own code, which the menus never load;
// then it hands the page to a new `ArenaController`, follows a
// rotating arena from map to map, and brings the player back to the tavern
// (or the sign-in) when the match is left.
//
// The shell hands in what it owns (`shell`): `client`, `character`, `slot`,
// `audio`, `gameFiles`, `loadAudioLists`, `reportMode`, `beginArena` (runs
// the screen's clean-ups and makes the place `arena`), `arenaController` and
// `setArenaController`, `replaceScreen`, `showLobby` and `afterArena` (where
// a left match goes).

import { dom } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { perfMark } from '../services/perf.js';
import { interfaceStyle, isClassic, isPainted } from '../services/interfaceStyle.js';
import { orderBanners, paintedHudSkin, preloadScreenArt } from '../services/screenArt.js';
import { openLoadingStage } from '../screens/loadingStage.js';
import { ConnectionClosed, Refused } from '../client/gameClient.js';
import { gameFileMessage, gameFileMessageIfKnown, onGameFileRetry } from '../../../engine/src/files/fetching.js';
import { modeById } from '../../../engine/src/game/matches/matchModes.js';
import { archMagusEnterQuestion, archMagusListing } from '../banners/archMagus.js';
import { isFreeForAllListing, modeOnMap, teamSizeText } from '../client/records/rotation.js';
import { RotationFlag, RotationPhase } from '../client/records/rotationTable.js';
import { ArenaLoadingPanel } from './arenaLoading.js';
import {
  arenaLoadsInFlight, arenaWorldCache, assembleArenaWorld, currentGridOf, networkAllowsPrefetch, spellBookLoader, worldPrefetcher,
} from './arenaWorld.js';
import { resultsHost } from './resultsHost.js';
import { configMenu, updatesRow } from '../settings/configMenu.js';
import { hideHomeScreenTip } from '../tavern/homeScreenTip.js';
import { privateClock } from '../tavern/privateMatchDialog.js';
import { godEventEndedText } from '../client/records/godEvent.js';
import { ArenaArtPrefetch, artSummary, entryArtWait, texturesShown } from './artPrefetch.js';
import { keptRead, placeholdersAllowed } from '../../../engine/src/art/packs/packs.js';
import { artAuditMode } from '../../../engine/src/art/spriteBank.js';
import { FEATS_KEPT, LOADING_TIMES, OPENING_FLAGS, entryTexts, rotationHandOffTexts as handOffTexts } from './arenaEntryTable.js';

const messageOf = (error) => error?.message ?? String(error);

// The arena's own code (the controller with every part it assembles, and the
// match's closing dialogs), which no menu needs: it comes in chunks of its
// own, fetched when the player chooses an arena in the tavern, or else when
// an entry starts, beside the arena's world.
export async function loadArenaCode() {
  const [{ ArenaController }, { showExitWrapUp }, { showResultsDialog }] = await Promise.all([
    import('../arena/controller.js'), import('../arena/match/matchWiring.js'), import('../arena/match/resultsDialog.js'),
  ]);
  return { ArenaController, showExitWrapUp, showResultsDialog };
}

// Whether the arena opens afresh: not a rotation, and its tavern summary is
// missing, flagged to open, or shows nobody on any team.
export function opensAfresh(listing, summary) {
  if (listing?.rotation) return false;
  if (!summary || ((summary.flags ?? 0) & OPENING_FLAGS) !== 0) return true;
  return (summary.teams ?? []).every((t) => !(t?.players > 0) && !(t?.bots > 0));
}

// The heading and line of the panel shown while the next map of a rotation
// loads.
export function handOffText(state) {
  const skirmish = ((state.flags ?? 0) & RotationFlag.Skirmish) !== 0;
  const map = state.current || handOffTexts.noMap;
  let line = skirmish ? handOffTexts.nextRound(modeOnMap(map, state.mode)) : handOffTexts.nextMap(map);
  const size = teamSizeText(state.teamSize, state.teams, state.mode);
  if (size) line += handOffTexts.size(size);
  line += handOffTexts.loading;
  return { heading: state.name || handOffTexts.defaultName, line, tip: skirmish ? modeById(state.mode).tip : undefined };
}

export function createArenaEntry(shell, {
  worlds = arenaWorldCache({ assemble: (gridId, progress) => assembleArenaWorld(shell.gameFiles, gridId, progress) }),
  books = spellBookLoader(),
  // The arena's art fetched during the entry (none while the art audit
  // draws the original art).
  prefetchArt = (gridId) => (artAuditMode().lenient ? undefined : new ArenaArtPrefetch(gridId, { allowPlaceholder: placeholdersAllowed() })),
  arenaCode = loadArenaCode,
} = {}) {
  const prefetchArenaWorld = worldPrefetcher({ loadArenaWorld: worlds.loadArenaWorld });
  // The tavern's early load and every entry share one load of the arena's
  // code; after a failure the next of them loads it afresh.
  const loadCode = keptRead(arenaCode);

  // The arena's code from the load started with the entry. A load that fails
  // (the network, the host) stays on the loading panel, which says so and
  // offers "Try again" (a fresh load) and "Back to the tavern" (the entry's
  // cancel); its cause goes to the log.
  async function arenaCodeFor(first, panel, cancelled) {
    let load = first;
    for (;;) {
      try {
        return await Promise.race([cancelled, load]);
      } catch (error) {
        if (error instanceof Refused) throw error;
        console.error(entryTexts.codeLog(messageOf(error)));
        await Promise.race([cancelled, panel.failed(entryTexts.codeFailed)]);
        load = loadCode();
      }
    }
  }

  async function enterArena(listing, team, { resume = false } = {}) {
    perfMark('arenaStart');
    // Read once the world is in (arenaCodeFor), which logs a failure and
    // shows it on the panel. Until then the failure waits for that read:
    // this handler only keeps the page from calling it unhandled meanwhile.
    // An entry that ends before the read (cancelled, or failed on its world)
    // needs no arena code, and the next entry loads it afresh. A load the
    // tavern started when the arena was chosen is this one.
    const code = loadCode();
    code.catch(() => {});
    const client = shell.client();
    const character = shell.character();
    const rotation = listing.rotation ? client.rotationOf(listing.id) : undefined;
    const gridId = currentGridOf(listing, rotation);
    if (gridId !== listing.gridId) listing = { ...listing, gridId };
    const rotationId = rotation && rotation.phase !== RotationPhase.Closed ? rotation.currentId : undefined;
    const title = listing.title;

    if (!resume) {
      const question = archMagusEnterQuestion(archMagusListing(client.arenaSummaries?.get(listing.id), character?.level ?? 0), title);
      if (question && !(await confirmAction(question, { primary: entryTexts.enter }))) throw new Refused(entryTexts.archMagus(title));
    }

    let cancel;
    const cancelled = new Promise((_, reject) => {
      cancel = () => reject(new Refused(entryTexts.cancelled(title)));
    });
    // Read by the race below; a cancel before the race starts must not
    // surface as an unhandled rejection.
    cancelled.catch(() => {});

    const art = prefetchArt(listing.gridId);
    const panel = new ArenaLoadingPanel({
      title,
      onCancel: () => cancel(),
      onRetry: art ? () => art.retry() : undefined,
      artIdleMs: art ? () => art.stalledMs() : undefined,
    });
    if (isPainted(interfaceStyle())) {
      preloadScreenArt('results');
      orderBanners();
      // Without its painted stage the loading panel still shows and cancels.
      openLoadingStage(panel, title, () => panel.cancel()).catch((error) => console.warn(`the painted loading stage did not open: ${error?.message ?? error}`));
    }

    let textures = 0;
    const ticker = setInterval(() => {
      if (panel.isClosed) {
        clearInterval(ticker);
        return;
      }
      panel.art(artSummary(art));
      if (textures > 0) panel.stage('textures', texturesShown(textures, art));
    }, LOADING_TIMES.tickMs);
    const offRetry = onGameFileRetry(() => panel.retrying(LOADING_TIMES.retryShowMs));
    arenaLoadsInFlight.add(1);
    shell.reportMode();
    try {
      const progress = (event) => {
        if (event.stage === 'map') {
          panel.files('map', event.done, event.total);
          return;
        }
        textures = Math.max(textures, event.total > 0 ? event.done / event.total : 0);
        panel.stage('textures', texturesShown(textures, art));
      };
      const [world, book] = await Promise.race([
        cancelled,
        Promise.all([worlds.loadArenaWorld(listing.gridId, progress), books.loadSpellBook(), shell.loadAudioLists()]),
      ]);
      if (!book) throw new Refused(gameFileMessage(books.error));
      textures = 1;
      panel.stage('textures', texturesShown(1, art));
      // The art never stops an entry: what is missing is drawn plain.
      await entryArtWait(art, { resume, cancelled });
      panel.art(artSummary(art));
      const arena = await arenaCodeFor(code, panel, cancelled);

      panel.stage(opensAfresh(listing, client.arenaSummaries?.get(listing.id)) ? 'opening' : 'joining', 0);
      panel.joining = true;
      const spawn = resume ? await client.resumeInto() : await client.joinArena(listing.id, team, character.name);
      if (!spawn) throw new Refused(entryTexts.placeGone(title));
      panel.stage('joining', 0.4);
      const controller = startArena({ arena, listing, team: spawn.team ?? team, spawn, world, book, panel, rotationId });
      panel.stage('joining', 0.8);
      setTimeout(() => panel.close(), LOADING_TIMES.closeAfterStartMs);
      return controller;
    } catch (error) {
      panel.close(false);
      const text = gameFileMessageIfKnown(error);
      if (text === undefined) throw error;
      console.warn(entryTexts.filesLog(messageOf(error)));
      throw new Refused(text);
    } finally {
      clearInterval(ticker);
      offRetry();
      art?.dispose();
      arenaLoadsInFlight.add(-1);
      shell.reportMode();
    }
  }

  function startArena({ arena: { ArenaController, showExitWrapUp, showResultsDialog }, listing, team, spawn, world, book, panel, rotationId }) {
    const client = shell.client();
    shell.beginArena();
    hideHomeScreenTip();
    if (isClassic(interfaceStyle())) paintedHudSkin(true);
    const feats = [];
    const ends = [];
    const finish = () => {
      for (const end of ends.splice(0)) end();
    };
    let controller;
    const options = {
      client,
      arena: world,
      listing,
      team,
      character: shell.character(),
      slot: shell.slot(),
      spawn,
      book,
      sounds: shell.audio,
      menus: { configMenu, updatesRow },
      src: shell.gameFiles,
      onFirstFrame: () => {
        perfMark('arenaReady');
        panel.close();
      },
      mwResults: resultsHost({ style: () => interfaceStyle(), feats: () => feats, show: showResultsDialog }),
      privateClock,
      onLeave: (reason) => {
        finish();
        paintedHudSkin(false);
        if (shell.arenaController() === controller) shell.setArenaController(undefined);
        shell.afterArena(reason);
        if (client.conn?.open) showExitWrapUp(client);
      },
    };
    try {
      controller = new ArenaController(options);
    } catch (error) {
      // The tavern's screen is gone already: the player lands in a fresh one.
      paintedHudSkin(false);
      shell.showLobby(entryTexts.couldNot(messageOf(error)));
      throw error;
    }
    shell.setArenaController(controller);
    // Feats the client kept back for a listener arrived before this match;
    // only the ones earned from now on are collected.
    let live = false;
    ends.push(client.onFeatEarned((feat) => {
      if (!live) return;
      feats.push({ name: feat.name, text: feat.goal, at: Date.now() });
      if (feats.length > FEATS_KEPT) feats.shift();
    }));
    live = true;
    if (listing.rotation) ends.push(watchRotation({ listing, team, controller, rotationId, finish }));
    return controller;
  }

  // Follows a rotating arena while this controller is the current one.
  function watchRotation({ listing, team, controller, rotationId, finish }) {
    const client = shell.client();
    let remembered = rotationId;
    const off = client.onRotation((state) => {
      if (state.arenaId !== listing.id) return;
      if (shell.arenaController() !== controller || !controller.running) {
        off();
        return;
      }
      if (state.phase === RotationPhase.Closed) {
        off();
        controller.end(listing.godArena ? godEventEndedText : handOffTexts.closed(state.name || handOffTexts.defaultName));
        return;
      }
      if (state.phase === RotationPhase.Cooldown && state.nextGrid && state.nextGrid !== listing.gridId && networkAllowsPrefetch()) {
        // Only a head start: a world that fails here is loaded again, and
        // its failure shown, when the match moves on to it.
        worlds.loadArenaWorld(state.nextGrid).catch(() => {});
      }
      // Entered before the rotation said where it was: the map entered is
      // the current one unless its grid differs.
      if (remembered === undefined && state.phase === RotationPhase.Playing && state.currentGrid === listing.gridId) remembered = state.currentId;
      if (state.phase === RotationPhase.Rotated || (state.phase === RotationPhase.Playing && state.currentId !== remembered)) {
        off();
        finish();
        handOff(listing, team, controller, state);
      }
    });
    return off;
  }

  function handOff(listing, team, controller, state) {
    controller.handOff();
    shell.setArenaController(undefined);
    paintedHudSkin(false);
    const text = handOffText(state);
    shell.replaceScreen(dom('div.rotation-loading', { role: 'status' },
      dom('h2.rl-heading', null, text.heading),
      dom('p.rl-line', null, text.line),
      text.tip ? dom('p.rl-tip', null, text.tip) : null));
    const next = { ...listing, gridId: state.currentGrid || listing.gridId };
    if (((state.flags ?? 0) & RotationFlag.Skirmish) !== 0) {
      next.mode = state.mode;
      next.modeName = modeById(state.mode).short;
    }
    const nextTeam = isFreeForAllListing(next, state) ? 0 : state.team || team || 1;
    enterArena(next, nextTeam).catch((error) => {
      if (error instanceof ConnectionClosed) return;
      shell.showLobby(entryTexts.nextMapFailed(messageOf(error)));
    });
  }

  // The player chose an arena in the tavern: beside its world, the arena's
  // code starts loading, so that the entry usually finds it in. Only a head
  // start, on the terms of the world's early load: a failure here is
  // forgotten (its cause logged), and the entry loads the code again and
  // shows its own failure to the player.
  function preloadArenaCode() {
    if (!networkAllowsPrefetch()) return;
    loadCode().catch((error) => console.warn(entryTexts.earlyCodeLog(messageOf(error))));
  }

  return {
    enterArena,
    prefetchArenaWorld,
    preloadArenaCode,
    loadArenaWorld: worlds.loadArenaWorld,
    loadSpellBook: () => books.loadSpellBook(),
    // Why the last load gave no book (nothing once one has loaded).
    spellBookError: () => books.error,
  };
}
