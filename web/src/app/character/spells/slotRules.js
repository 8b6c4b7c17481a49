// What the Sanctum shows of the account's slots: one descriptor per slot,
// the selection, the pages of alcoves and the words of each alcove. Pure:
// the painted and the plain screens draw from these.

import { classById, classLevelLabel } from '../../../../engine/src/game/classes/classes.js';
import { ARCH_MAGUS } from '../../../../engine/src/game/classes/classesTable.js';
import { archMagusLockedText } from '../../../../engine/src/game/characterConstants.js';
import { fallbackMage, mageByWire, toneByWire } from '../../../../engine/src/game/classes/mages.js';
import { FIGURE_OF_MAGE, PLACEHOLDER_KEYS, SLOT_COUNT, sanctumTexts as T } from '../sanctumTable.js';

// The reason a character may not be played now, or nothing. `client` gives
// `godLocked` (class) and `godFromEventOnly`.
export function lockedReason(character, client) {
  if (!character || !client?.godLocked?.(character.class)) return undefined;
  return client.godFromEventOnly ? T.lockedEvent : archMagusLockedText;
}

// The character's mage: the one it chose, else the default of its body.
export function mageOf(character) {
  return mageByWire(character?.mage) ?? fallbackMage(character?.model);
}

// The skin tone key the character chose, or nothing for the mage's own.
export function toneOf(character) {
  return toneByWire(character?.tone);
}

// The real level: the record's when it is above the level (level-synced).
export function realLevelOf(character) {
  const level = character?.level ?? 0;
  return character?.realLevel > level ? character.realLevel : level;
}

export const isSynced = (character) => realLevelOf(character) > (character?.level ?? 0);

// The descriptor of a slot's character for the painted Sanctum, or null.
export function slotDescriptor(character, client) {
  if (!character) return null;
  const row = classById(character.class);
  const mage = mageOf(character);
  const out = {
    name: character.name,
    class: character.class,
    discipline: row?.name ?? '',
    short: row?.short ?? '',
    level: character.level,
    realLevel: character.realLevel ?? 0,
    figure: FIGURE_OF_MAGE[mage?.id] ?? 'archmage',
    figureName: mage?.name ?? '',
    mage: mage?.id,
    tone: toneOf(character),
  };
  const locked = lockedReason(character, client);
  if (locked) out.locked = locked;
  return out;
}

export const filled = (slots, slot) => Boolean(slots[slot]);

// The slot selected first: the remembered one, else the one last entered,
// else the first filled slot; nothing for an empty account.
export function firstSelection(slots, remembered, lastEntered) {
  for (const slot of [remembered, lastEntered]) if (Number.isInteger(slot) && filled(slots, slot)) return slot;
  const first = slots.findIndex(Boolean);
  return first < 0 ? undefined : first;
}

// The next (step 1) or previous (step −1) filled slot after `from`,
// wrapping; nothing when no slot is filled.
export function nextFilled(slots, from, step) {
  const n = slots.length;
  if (!slots.some(Boolean)) return undefined;
  let at = Number.isInteger(from) ? from : step > 0 ? -1 : n;
  for (let i = 0; i < n; i++) {
    at = (((at + step) % n) + n) % n;
    if (slots[at]) return at;
  }
  return undefined;
}

// The pages of the alcoves: `visible` alcoves a page, `accountSlots` slots
// the account has (never fewer than one page).
export function pagingOf(layoutPaging, alcoves) {
  const visible = Number.isInteger(layoutPaging?.visibleSlots) && layoutPaging.visibleSlots > 0 ? layoutPaging.visibleSlots : alcoves;
  const asked = Number.isInteger(layoutPaging?.accountSlots) ? layoutPaging.accountSlots : visible;
  const accountSlots = Math.max(visible, asked);
  return { visible, accountSlots, pages: Math.max(1, Math.ceil(accountSlots / visible)) };
}

export const slotAt = (paging, page, alcove) => page * paging.visible + alcove;
export const pageOf = (paging, slot) => (Number.isInteger(slot) ? Math.floor(slot / paging.visible) : 0);

// Where "create" makes a mage: the first empty slot below both limits.
export function createTarget(slots, slotCount, accountSlots) {
  const limit = Math.min(slotCount, accountSlots);
  for (let slot = 0; slot < limit; slot++) if (!slots[slot]) return slot;
  return undefined;
}

// The level as the Sanctum writes it: "10 (24)" while level-synced.
export function levelText(level, realLevel) {
  return realLevel > level ? `${level} (${realLevel})` : `${level}`;
}

// The second line's candidates, longest first.
export function classLevelCandidates(d) {
  return [
    classLevelLabel(d.class, d.level, false, d.realLevel), classLevelLabel(d.class, d.level, true, d.realLevel),
    classLevelLabel(undefined, d.level, false, d.realLevel),
  ];
}

// The words of one alcove: its name, its second-line candidates, the label
// and the title of its hit area.
export function alcoveWords(d, { slot, sealed, seasonLine = '' }) {
  if (sealed) return { name: T.sealed, lines: [''], label: T.sealedAlcove, title: '' };
  if (!d) return { name: T.empty, lines: [T.createHere], label: T.emptyAlcove, title: T.emptyTitle };
  let label = `${d.name}, ${d.discipline}, level ${d.level}`;
  if (d.locked) label += ` (${d.locked})`;
  const title = [d.locked ?? T.select(d.name)];
  if (d.realLevel > d.level) title.push(T.synced(d.level, d.realLevel));
  if (seasonLine) title.push(seasonLine);
  return { name: d.name, lines: classLevelCandidates(d), label, title: title.join('\n'), slot };
}

export function enterTitle(d) {
  if (!d) return T.chooseFirst;
  return d.locked ?? T.enterAs(d.name);
}

// The placeholder figure key of a slot: its own, else by slot number.
export function placeholderKey(d, slot) {
  return d?.figure ?? PLACEHOLDER_KEYS[slot % PLACEHOLDER_KEYS.length];
}

export const placeholderFile = (key) => `characters/character-placeholder-${key}.png`;

// Whether a slot holds an Arch Magus.
export const isArch = (character) => character?.class === ARCH_MAGUS;

export { SLOT_COUNT };
