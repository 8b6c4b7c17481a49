// The painted Grimoire laid over the painted tavern, with only the tabs the
// tavern offers. One overlay at a time: a second request while one is open
// (or still loading) counts as shown. Leaving the tavern closes it.
import { openGrimoire } from '../grimoire/grimoire.js';
import { OVERLAY_TABS } from '../grimoire/grimoireTable.js';

// place: client, spellBook (), gameFiles. options: readied () opens the
// plain spells panel (the Grimoire's "ready" view), parent () the element the
// overlay goes into, open (the Grimoire opener, for tests).
export function tavernGrimoire(place, { readied, parent = () => document.body, open = openGrimoire } = {}) {
  let screen;
  let loading = false;
  let gone = false;

  const close = () => {
    const shown = screen;
    screen = undefined;
    shown?.dispose();
  };

  // Resolves true when the Grimoire shows (or already did); otherwise the
  // fallback has run and it resolves false.
  async function openTavernGrimoire(character, slot, tab, fallback) {
    if (gone) return false;
    if (loading || screen) return true;
    loading = true;
    let shown = false;
    try {
      shown = await open({
        client: place.client,
        spellBook: place.spellBook,
        gameFiles: place.gameFiles,
        stale: () => gone,
        mount: (s) => {
          screen = s;
          parent().appendChild(s.el);
        },
        showSanctum: close,
      }, character, slot, tab, {
        tabs: OVERLAY_TABS,
        overlay: true,
        onLeave: close,
        readied: () => {
          close();
          readied?.();
        },
      });
    } catch (error) {
      console.warn('Grimoire unavailable', error);
      shown = false;
    } finally {
      loading = false;
    }
    if (!shown && !gone) fallback?.();
    return Boolean(shown);
  }

  return {
    openTavernGrimoire,
    get open() { return Boolean(screen); },
    close,
    dispose() {
      gone = true;
      close();
    },
  };
}
