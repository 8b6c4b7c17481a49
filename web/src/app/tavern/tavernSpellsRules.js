// The working copy of the tavern's spells panel: the 14 readied keys as the
// player edits them, the selected slot, and whether Save has anything to
// send. Pure: `castable (keys)` gives the keys with what the character
// cannot cast emptied.
import { firstSelected, keysOf, nextEmptySlot, readySpell, sameList } from '../character/spells/spellbookRules.js';
import { gameFileMessage } from '../../../engine/src/files/fetching.js';

export const spellsTexts = Object.freeze({
  title: (name) => `${name}'s spells`,
  note: 'Ready spells and use your loadouts here. Research and stat points are in the Sanctum.',
  saved: 'Saved.',
  allEmpty: 'Every readied slot is empty: ready new spells, then Save (or load a loadout).',
  changedOnServer: 'Your character was changed on the server.',
  unsaved: 'Your readied spells have changed and are not saved. Close without saving?',
  question: 'Spells',
  close: 'Close',
  save: 'Save',
  bookFailed: (why) => `Your spells cannot open: ${why}`,
  openFailed: (why) => `Your spells could not open (${why}). Press Spells to try again.`,
});

// The tavern's line when its Spells cannot open, in either style: the spell
// list not loaded (`error` the load's, said in the game files' own words),
// or the panel failing as it opened.
export function spellsFailureText(error, { bookLoaded }) {
  if (!bookLoaded) return spellsTexts.bookFailed(gameFileMessage(error));
  return spellsTexts.openFailed(error?.message || String(error));
}

export class SpellsWorkingCopy {
  constructor(savedKeys, { castable = (keys) => keys, slots = 14 } = {}) {
    this.castable = castable;
    this.slots = slots;
    this.take(savedKeys);
  }

  // The saved keys become the copy (at the start, after a save, a loadout
  // or a change on the server).
  take(savedKeys) {
    this.saved = keysOf(savedKeys);
    this.keys = [...this.saved];
    this.selected = undefined;
    this.settle();
  }

  // Run before each drawing: what cannot be cast is emptied; the selection
  // starts at the first empty slot and returns to the first when it lies
  // beyond the slot count.
  settle(slots = this.slots) {
    this.slots = slots;
    this.keys = this.castable([...this.keys]);
    if (this.selected === undefined) this.selected = firstSelected(this.keys, this.slots);
    else if (this.selected >= this.slots) this.selected = 0;
    return this;
  }

  get dirty() {
    return !sameList(this.keys, this.saved);
  }

  select(slot) {
    if (Number.isInteger(slot) && slot >= 0 && slot < this.slots) this.selected = slot;
  }

  // Readies a spell in the selected slot (other copies emptied) and moves
  // on to the next empty slot, as the spellbook does.
  ready(spell) {
    this.keys = readySpell(this.keys, this.selected, spell);
    const next = nextEmptySlot(this.keys, this.selected, this.slots);
    if (next >= 0) this.selected = next;
  }

  clear(slot) {
    if (!Number.isInteger(slot) || slot < 0 || slot >= this.keys.length) return;
    this.keys[slot] = 0;
    this.selected = slot;
  }

  clearAll() {
    this.keys = this.keys.map(() => 0);
    this.selected = 0;
    return spellsTexts.allEmpty;
  }
}
