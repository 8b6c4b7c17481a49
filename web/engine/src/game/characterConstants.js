// Fixed numbers and words of a character and an account.

export const levelCap = 50;
// Used when the server's arena rules give no maximum level.
export const defaultMaxLevel = 30;
export const statBase = 80;
export const statCap = 200;
export const characterSlots = 8;
export const archTag = '[ARCH]';

// Account flags of the sign-in answer, as bit values.
export const AccountFlag = Object.freeze({
  Admin: 1,
  GodTester: 2,
  CommunityManager: 4,
  MayCreateDruid: 8,
  MayCreateBard: 16,
});

export const characterNameRule = '3-11 letters or digits, starting with a letter, with at most one underscore';

export const archMagusLockedText = 'an Arch Magus character needs the Arch Magus tester permission or an Arch Magus Arena event: it is kept, locked, until the next Arch Magus Arena event (or until an administrator grants the permission)';

// Storage keys of the "What's new" panel; the older key is read as a
// fallback and its value moved.
export const whatsNewSeenKey = 'mw.whatsNew.seen';
export const whatsNewSeenKeyOld = 'menhir.whatsNew.seen';
