// The home-screen tip of iPhone and iPad: one line offered when the tavern
// is built, hidden after a while and when an arena is entered.
import { dom } from '../ui/dom.js';
import { TIP_CLOSED, TIP_HIDE_MS, TIP_KEY, tipCount, tipOffered, tipTexts as T } from './homeScreenTipRules.js';

let shownThisLoad = false;
let tip = null;
let timer;

function read() {
  try {
    return globalThis.localStorage?.getItem(TIP_KEY) ?? null;
  } catch {
    return null;
  }
}

function write(value) {
  try {
    globalThis.localStorage?.setItem(TIP_KEY, value);
  } catch {
    // a tip that cannot count shows again next time
  }
}

function standalone() {
  const media = (q) => globalThis.matchMedia?.(q).matches === true;
  return globalThis.navigator?.standalone === true || media('(display-mode: standalone)') || media('(display-mode: fullscreen)');
}

export function offerHomeScreenTip() {
  const nav = globalThis.navigator ?? {};
  const stored = read();
  if (!tipOffered({ userAgent: nav.userAgent, maxTouchPoints: nav.maxTouchPoints ?? 0, standalone: standalone(), stored, shownThisLoad })) return false;
  shownThisLoad = true;
  write(String(tipCount(stored) + 1));
  const close = dom('button.a2hs-close', { type: 'button', 'aria-label': T.closeLabel, title: T.closeLabel }, T.close);
  tip = dom('div.a2hs-tip', { role: 'note' }, dom('span', null, T.note), ' ', close);
  close.addEventListener('click', () => {
    write(TIP_CLOSED);
    hideHomeScreenTip();
  });
  document.body.appendChild(tip);
  timer = setTimeout(hideHomeScreenTip, TIP_HIDE_MS);
  return true;
}

export function hideHomeScreenTip() {
  clearTimeout(timer);
  tip?.remove();
  tip = null;
}
