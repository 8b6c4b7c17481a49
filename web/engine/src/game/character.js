import { characterSlots } from './characterConstants.js';
import { ARCH_MAGUS } from './classes/classesTable.js';

const NAME_PATTERN = /^[A-Za-z][A-Za-z0-9]*_?[A-Za-z0-9]*$/;

export function validCharacterName(name) {
  return typeof name === 'string' && name.length >= 3 && name.length <= 11 && NAME_PATTERN.test(name);
}

export function slotAllowed(index) {
  return Number.isInteger(index) && index >= 0 && index < characterSlots;
}

export function withArticle(word) {
  return (/^[aeiou]/i.test(word) ? 'an ' : 'a ') + word;
}

// `account`: {isAdmin, isGodTester, inGodEvent} (the last: an Arch Magus
// Arena event is running for the account).
export function mayPlayArchMagus(account, locked) {
  if (account?.isAdmin) return true;
  return !locked && Boolean(account?.isGodTester || account?.inGodEvent);
}

export function archMagusLocked(cls, account) {
  return cls === ARCH_MAGUS && !(account?.isAdmin || account?.isGodTester || account?.inGodEvent);
}
