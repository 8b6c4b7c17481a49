// When the home-screen tip is offered: iPhone, iPad and iPod (an iPad may
// call itself a Macintosh with touch points), not already stand-alone,
// fewer than three showings and never after the player closed it. Pure.

export const TIP_KEY = 'mw.a2hsTip';
export const TIP_CLOSED = 'x';
export const TIP_SHOWINGS = 3;
export const TIP_HIDE_MS = 20000;
export const tipTexts = Object.freeze({
  note: 'Tip: Share → Add to Home Screen for full screen',
  close: '×',
  closeLabel: 'Close the tip',
});

export function appleTouchDevice(userAgent, maxTouchPoints = 0) {
  const ua = String(userAgent ?? '');
  return /iPhone|iPad|iPod/.test(ua) || (/Macintosh/.test(ua) && maxTouchPoints > 1);
}

// The stored count: a whole number of showings, or "x" once closed; any
// other value counts as none.
export function tipCount(stored) {
  if (stored === TIP_CLOSED) return TIP_CLOSED;
  const n = Number.parseInt(stored ?? '', 10);
  return Number.isInteger(n) && n > 0 ? n : 0;
}

// {userAgent, maxTouchPoints, standalone, stored, shownThisLoad}.
export function tipOffered({ userAgent, maxTouchPoints, standalone, stored, shownThisLoad }) {
  if (shownThisLoad || standalone || !appleTouchDevice(userAgent, maxTouchPoints)) return false;
  const count = tipCount(stored);
  return count !== TIP_CLOSED && count < TIP_SHOWINGS;
}
