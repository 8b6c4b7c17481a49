// The painted Grimoire laid over the painted tavern, with only the tabs the
// tavern offers, or with the one tab "feats" for another player's card. One
// overlay at a time: a second request while one is open (or still loading)
// counts as shown. Leaving the tavern closes it.
import { openGrimoire } from './grimoire.js';
import { GrimoireScreen } from './grimoireScreen.js';
import { OVERLAY_TABS, grimoireTexts as T } from './grimoireTable.js';
import { holdPageUnder } from '../ui/dialogs/modalPanel.js';

const PERSON_TABS = Object.freeze(['feats']);

// The Grimoire's view of another player: nothing of theirs but the feats,
// asked for by name; the heading takes the name as the server writes it.
export function personHost(client, name, back) {
  let shown = String(name);
  return {
    get account() { return client.username ?? ''; },
    get name() { return shown; },
    discipline: '',
    level: 1,
    realLevel: 1,
    god: false,
    statPoints: 0,
    record: { keys: [], levels: [] },
    slotCount: 0,
    canCast: () => false,
    known: () => [],
    get isAdmin() { return Boolean(client.isAdmin); },
    async feats() {
      const answer = await client.feats({ name });
      if (answer?.name) shown = answer.name;
      return answer;
    },
    back: () => back?.(),
    // Another's Feats follow none of the player's own quests.
    onQuests: () => () => {},
  };
}

// place: client, spellBook (), gameFiles.
// options: readied () opens the plain spells panel (the Grimoire's "ready"
// view), parent () the element the overlay goes into, open (the Grimoire
// opener) and show (the screen builder), both for tests.
export function tavernGrimoire(place, { readied, parent = () => document.body, open = openGrimoire, show = GrimoireScreen } = {}) {
  let screen;
  let loading = false;
  let gone = false;
  let release = () => {};

  // The tavern beneath is out of play while the Grimoire lies over it.
  const lay = (built) => {
    screen = built;
    parent().appendChild(built.el);
    release = holdPageUnder(built.el);
  };
  const close = () => {
    const shown = screen;
    screen = undefined;
    shown?.dispose();
    release();
    release = () => {};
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
        mount: lay,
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

  // Another player's Feats with the join strip and, when the client knows
  // the account-sharing state, their account card. Resolves false when the
  // card cannot show (its art is missing): the caller opens the feats panel.
  // join (close) gives the join strip's source, told how to close the card.
  async function openPersonCard(name, join) {
    if (gone) return false;
    if (loading || screen) return true;
    loading = true;
    const { client } = place;
    const cards = client.accountShare?.known && typeof client.accountCard === 'function';
    let built;
    try {
      built = await show(personHost(client, name, close), 'feats', {
        tabs: PERSON_TABS,
        overlay: true,
        join: join ? join(close) : undefined,
        account: cards ? () => client.accountCard(name) : undefined,
        // Nor the player's own mages and character.
        readyMages: () => undefined,
        onChanged: () => () => {},
      });
    } catch (error) {
      // A fault, not missing art: say what it was.
      console.warn('Grimoire unavailable', error);
      return false;
    } finally {
      loading = false;
    }
    if (!built) {
      console.warn(T.artMissing);
      return false;
    }
    if (gone) {
      built.dispose();
      return true;
    }
    lay(built);
    return true;
  }

  return {
    openTavernGrimoire,
    openPersonCard,
    get open() { return Boolean(screen); },
    close,
    dispose() {
      gone = true;
      close();
    },
  };
}
