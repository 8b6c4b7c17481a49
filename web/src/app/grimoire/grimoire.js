// Opening the painted Grimoire from a place: the spell book, the host of
// the character, the screen, and what its buttons open (the stats screen,
// the readied list, the spell-skin page, the season screens and the framed
// reset-research panel).
import { dom } from '../ui/dom.js';
import { confirmAction, openDialog } from '../ui/dialogs/dialog.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { mageFigures } from '../services/screenArt.js';
import { figureSources, lookFigure } from '../character/looks/figures.js';
import { researchResetBox } from '../character/resetBoxes.js';
import { openRanksScreen, openTitleChooser } from '../seasons/seasonScreens.js';
import { spellSkinPage } from '../character/spells/spellSkinPage.js';
import { inPlayOf, isAdminRow, isUsable, skinLabel } from '../character/spells/rowRules.js';
import { RowFlag } from '../character/spells/spellbookTable.js';
import { magesOffered } from '../../../engine/src/game/classes/mages.js';
import { lookRegistry } from '../../../engine/src/game/lookRegistry.js';
import { spellSkinRegistry } from '../../../engine/src/game/spells/spellSkins.js';
import { GrimoireScreen } from './grimoireScreen.js';
import { grimoireHost } from './grimoireHost.js';
import { openStats } from './statsScreen.js';
import { tabOf } from './grimoireEditor.js';
import { grimoireTexts as T } from './grimoireTable.js';

// The skin page's view of a spell-skins answer.
export function skinPageView(answer) {
  return {
    rows: (answer?.rows ?? []).map((row) => ({
      id: row.id,
      name: row.name,
      art: spellSkinRegistry.byId?.(row.id)?.art,
      tag: skinLabel(row),
      usable: isUsable(row),
      current: ((Number(row.flags) || 0) & RowFlag.current) !== 0,
      admin: isAdminRow(row),
    })),
    current: answer?.current ?? '',
    inPlay: inPlayOf(answer),
    note: answer?.note ?? '',
  };
}

// The mages whose art is ready: a figure in the screen art or a body pack.
async function readyMages(client) {
  const offered = magesOffered(client.isAdmin).map((m) => m.id);
  const [figures, listed] = await Promise.all([
    mageFigures().catch(() => undefined),
    Promise.resolve().then(() => figureSources.listed()).catch(() => []),
  ]);
  return offered.filter((id) => figures?.has?.(id) || (listed ?? []).includes(id));
}

// The framed panel of the reset-research box; a dialog when the box is not
// offered. After a reset the place shows the character again.
function respecPanel(place, book, slot, name, dirty) {
  const { client } = place;
  const box = researchResetBox({
    client, book, slot, character: () => client.characters?.get(slot), dirty,
    done: (note) => {
      panel?.close();
      place.showSanctum(note);
    },
  });
  if (!box) {
    openDialog({ kind: 'info', title: T.respecOffTitle, text: T.respecOff, primary: T.ok, cancel: null });
    return undefined;
  }
  let panel;
  // Esc stays with a confirmation or the reset's own scrim while one is open.
  panel = openModalPanel({
    className: 'mw-framed-respec', label: T.respecPanel(name),
    closable: () => !document.querySelector('.mw-dialog-stage, .mw-reset-dialog'),
  });
  panel.box.append(
    dom('h2', null, T.respecPanel(name)),
    box,
    dom('div.mw-modal-buttons', null, dom('button', { type: 'button', onclick: () => panel.close() }, T.close)),
  );
  return panel;
}

// Opens the Grimoire of the character in `slot` on a tab (by name or
// alias); false when there is no spell book or character, or without art.
// options: tabs, overlay (the tavern's form), onLeave (instead of the
// Sanctum), readied (opens the plain readied list).
export async function openGrimoire(place, character, slot, tab, options = {}) {
  const book = await place.spellBook?.();
  const { client } = place;
  const current = () => client.characters?.get(slot) ?? character;
  if (place.stale?.() || !book || !current()) return false;
  let screen;
  let figures;
  mageFigures().then((f) => { figures = f; }, () => {});
  const host = grimoireHost(place, book, current(), slot, {
    back: () => (options.onLeave ? options.onLeave() : place.showSanctum('')),
    confirm: (text, title, primary) => confirmAction(text, { title, primary }),
    openStats: () => openStats(client, current(), slot, { onClose: () => screen?.redraw() }),
    openReadied: () => options.readied?.(),
    openSkin: () => spellSkinPage({
      name: current().name,
      state: () => client.spellSkins(slot).then(skinPageView),
      equip: (id) => client.spellSkins(slot, id).then(skinPageView),
    }),
    openRanks: (view) => openRanksScreen(client, { view, gameFiles: place.gameFiles, cls: () => current()?.class }),
    openTitles: (view) => openTitleChooser(client, { view, gameFiles: place.gameFiles, cls: () => current()?.class }),
    openRespec: (dirty) => respecPanel(place, book, slot, current().name, dirty),
    figureName: (id) => figures?.get?.(id)?.name,
  });
  screen = await GrimoireScreen(host, tabOf(tab), {
    tabs: options.tabs,
    overlay: options.overlay,
    readyMages: () => readyMages(client),
    lookFigure: (row, big) => {
      const id = row?.id ?? lookRegistry.byWire?.(row?.wire)?.id;
      return lookFigure(place.gameFiles, current()?.class, id, { big, label: row?.name ?? '' });
    },
    onChanged: (listener) => client.onCharacterUpdate((update) => {
      if (update.slot === slot && (!update.character || update.character.name === current()?.name)) listener(update);
    }),
  });
  if (!screen) {
    console.warn(T.artMissing);
    return false;
  }
  // The character was left while the screen was built.
  if (place.stale?.()) {
    screen.dispose();
    return true;
  }
  place.mount(screen, true);
  return true;
}
