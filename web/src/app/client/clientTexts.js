// Texts the game client shows as they stand.

export const loginErrorTexts = Object.freeze({
  1: 'Wrong password (or the sign-in ticket expired).',
  2: 'Invalid account name (3-12 letters, digits or _).',
  3: 'Sign-in is closed. Only administrators and testers can sign in right now.',
  4: 'Unknown error.',
  5: 'This client is out of date - reload the page.',
  6: 'The login service is unavailable.',
  7: 'No such account.',
  8: 'The server is full.',
  9: 'No access to this game.',
  10: 'This account is banned.',
  11: 'Already logged in.',
});

export const noAnswerNote = "The server didn't answer. Try again in a moment.";
export const unreadableAccount = "The server's answer could not be read.";
export const loadoutNameMissing = 'Name the loadout (1-24 letters, digits or signs).';
export const loadoutNameTooLong = (max) => `A loadout name is at most ${max} characters.`;
export const accountNotDeleted = 'The server did not delete the account.';
export const refusedText = 'Refused.';
export const reportsNotLoaded = 'Your reports could not be loaded.';
export const followupDropped = 'The connection dropped. Your comment is kept - try again in a moment.';
export const followupNoAnswer = 'No answer from the server. Your comment is kept - try again after reloading the page.';
export const followupFailed = 'Your comment could not be added.';
