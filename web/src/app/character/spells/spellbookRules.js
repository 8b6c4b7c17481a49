// The spellbook's pure rules: readied keys, the working character the
// progression rules see, what is unsaved, the loadouts as the screen reads
// them and the Spirit Companion's forms. No page here.
import { impliedBonusPicks, picksLeft, readiedSlotCount, statPointsLeft } from '../../../../engine/src/rules/progressionRules.js';
import { STAT_NAMES, statValue } from '../../../../engine/src/rules/vitals.js';
import { companionCommand, companionForms, nextFreeSlot, placeSpellKey } from '../../../../engine/src/spells/spellText.js';
import { companionFormTable } from '../../../../engine/src/spells/spellTextTable.js';
import { ARCH_MAGUS } from '../../../../engine/src/game/classes/classesTable.js';
import { LOADOUT_COUNT, NO_ACTIVE_LOADOUT, READIED_KEYS } from './spellbookTable.js';

const whole = (n) => (Number.isInteger(n) && n > 0 ? n : 0);

// The readied keys of a record (entries {spell} or bare ids) as 14 ids, 0
// for an empty slot.
export function keysOf(spellKeys) {
  const out = [];
  for (let i = 0; i < READIED_KEYS; i++) {
    const k = spellKeys?.[i];
    out.push(whole(typeof k === 'object' && k !== null ? k.spell : k));
  }
  return out;
}

// The keys with every copy of the spell emptied and the slot set to it.
export function readySpell(keys, slot, spell) {
  const out = placeSpellKey(keys, slot, spell);
  return out.length < READIED_KEYS ? [...out, ...Array(READIED_KEYS - out.length).fill(0)] : out;
}

// The first empty slot after `from` and before `end`, or -1.
export function nextEmptySlot(keys, from, end) {
  return nextFreeSlot(keys, from, end);
}

// The ten stats of a record in record order.
export function statsOf(character) {
  return STAT_NAMES.map((name) => statValue(character, name));
}

export const isArch = (character) => character?.class === ARCH_MAGUS;

export function sameList(a = [], b = []) {
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; i++) if ((a[i] ?? 0) !== (b[i] ?? 0)) return false;
  return true;
}

// The character the rules see while list levels are being edited: its
// stored levels give the bonus picks the server granted beyond the rule.
export function workingCharacter(character, listLevels) {
  const stored = character?.listLevels ?? [];
  const lists = character?.lists ?? [];
  const level = character?.level ?? 1;
  return {
    level,
    lists,
    listLevels: listLevels ?? stored,
    bonusPicks: impliedBonusPicks(level, lists, stored, character?.spellPicks),
    class: character?.class,
  };
}

export function picksLeftOf(working) {
  return picksLeft(working.level, working.lists, working.listLevels, working.bonusPicks);
}

// Unspent stat points as the server counts them.
export function statPointsOf(character) {
  if (Number.isInteger(character?.statPoints)) return Math.max(0, character.statPoints);
  return statPointsLeft(character?.level, statsOf(character).map((v) => v - 80));
}

// The tab a screen opens on when none is asked for.
export function defaultTab(character) {
  if (!isArch(character) && picksLeftOf(workingCharacter(character)) > 0) return 'lists';
  if (!isArch(character) && statPointsOf(character) > 0) return 'stats';
  return 'ready';
}

// The keys with every spell the working character cannot cast emptied.
export function castableKeys(keys, book, working, isAdmin = false) {
  if (!book) return [...keys];
  return keys.map((id) => (id > 0 && book.canCast(id, working, isAdmin) ? id : 0));
}

// The readied slot count for edited stats.
export function slotCount(stats, rules) {
  return Math.min(READIED_KEYS, readiedSlotCount(stats, rules));
}

// The slot a screen selects first: the first empty one, else 0.
export function firstSelected(keys, slots) {
  const at = keys.slice(0, slots).findIndex((k) => !(k > 0));
  return at < 0 ? 0 : at;
}

// --- Loadouts ---------------------------------------------------------------

// One loadout of the client's state: null when empty, else {name, keys}.
export function loadoutOf(entry) {
  if (!entry) return null;
  const keys = keysOf(entry.keys);
  const name = String(entry.name ?? '');
  if (!name && keys.every((k) => k === 0)) return null;
  return { name, keys };
}

// The client's loadout state for a slot as the cards read it.
export function loadoutView(state) {
  if (!state) return undefined;
  const loadouts = Array.from({ length: LOADOUT_COUNT }, (_, i) => loadoutOf(state.loadouts?.[i]));
  const active = Number.isInteger(state.active) && state.active !== NO_ACTIVE_LOADOUT && loadouts[state.active] ? state.active : -1;
  return { loadouts, active, note: state.note ?? '' };
}

// Whether the edited keys differ, in the first `slots` slots, from a
// loadout's keys as they would be readied.
export function changedSince(current, readied, slots) {
  return !sameList(current.slice(0, slots), readied.slice(0, slots));
}

// --- The Spirit Companion -----------------------------------------------------

// The choice a companion byte gives: the open forms {key, name}, the chosen
// one's key (or undefined for the strongest) and the strongest's name; or
// undefined when the byte opens no form.
export function companionChoice(byte) {
  const forms = companionForms(byte);
  if (!forms) return undefined;
  const open = forms.open.map((key) => companionFormTable.find((f) => f.key === key));
  return { open, chosen: forms.chosen, strongest: open[open.length - 1].name };
}

// The chat command that picks a form for a slot; only the fixed form names
// (or "best") and a whole slot number ever make it up.
export function companionChat(form, slot) {
  const known = form === undefined || form === null || form === '' || companionFormTable.some((f) => f.key === form);
  if (!known || !Number.isInteger(slot) || slot < 0 || slot > 255) return undefined;
  return companionCommand(form || undefined, String(slot));
}
