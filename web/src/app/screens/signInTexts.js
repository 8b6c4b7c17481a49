// Texts and small rules shared by the sign-in screens. Pure.

export const CREDITS_LINE = 'Menhirwarden — an independent three-order arena battle game.';
export const PROJECT_NOTICE = 'Menhirwarden - an independent three-order arena battle game.';
export const RIGHTS_NOTICE = 'Menhirwarden, its name, art and world are the property of their makers; all rights reserved.';
export const LICENCES_LINE = 'Outside music and sounds are used under their licences; see Credits.';

const INACTIVITY = /Signed out after \d+ minutes? of inactivity/;

export function isInactivitySignOut(message) {
  return INACTIVITY.test(String(message || ''));
}

export function goLabelFor(message) {
  return isInactivitySignOut(message) ? 'Sign back in' : 'Sign in';
}

// The plain screens' primary button: "Sign back in" after an inactivity
// sign-out, else "Enter".
export function enterLabelFor(message) {
  return isInactivitySignOut(message) ? 'Sign back in' : 'Enter';
}

// The Discord flow returns with `login` in the query: it leaves the address,
// and a cancelled flow with no other message says so.
export function loginFlag(search, message, error) {
  const params = new URLSearchParams(search || '');
  if (!params.has('login')) return { strip: false, message, error };
  if (!message && params.get('login') === 'cancelled') return { strip: true, message: 'Discord sign-in was cancelled.', error: false };
  return { strip: true, message, error };
}
