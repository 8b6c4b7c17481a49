// What only the desktop edition's host offers the page, through its JSON API
// under /__desktop/: sign-in in the system browser, the socket address, web
// links opened outside, the update prompt and the art statistics. Also the
// page's fullscreen keys and leave protection, which differ between editions.
//
// The desktop web view cannot take Blob or File request bodies (the host would
// crash reading them): every request here sends text or nothing, and so must
// every other request the front end makes to its own origin.
import { firstFetch } from './firstRequests.js';
import { prefs } from './prefs.js';

export function isDesktopLocation(loc) {
  return !!loc && (loc.hostname === 'mwapp.localhost' || loc.protocol === 'mwapp:');
}

export const IS_DESKTOP = typeof location !== 'undefined' && isDesktopLocation(location);

export const DESKTOP_LEAVE_HINT = 'Press F11 or hold Esc to leave fullscreen';
export const BROWSER_LEAVE_HINT = 'Press and hold Esc to leave fullscreen';
export const leaveFullscreenHint = IS_DESKTOP ? DESKTOP_LEAVE_HINT : BROWSER_LEAVE_HINT;

export async function callDesktop(command, options = {}) {
  const response = await firstFetch(`/__desktop/${command}`, { ...options, cache: 'no-store' });
  let body = {};
  try {
    const parsed = await response.json();
    if (parsed && typeof parsed === 'object') body = parsed;
  } catch {
    body = {};
  }
  if (!response.ok) {
    const message = typeof body.error === 'string' && body.error ? body.error : `The app could not do that (${response.status}).`;
    throw new Error(message);
  }
  return body;
}

export async function desktopSignIn() {
  return (await callDesktop('sign-in', { method: 'POST' })).name;
}

export async function desktopSocketUrl() {
  return (await callDesktop('ws-url', { method: 'POST' })).url;
}

// Answers nothing when the host opened the link, else why not (the host's
// words, logged here too): the caller says it where the player asked.
export async function openExternal(url) {
  try {
    await callDesktop('open', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ url: String(url) }),
    });
    return undefined;
  } catch (error) {
    const why = error?.message || String(error);
    console.warn(`[links] ${url} was not opened: ${why}`);
    return why;
  }
}

export async function postDesktop(command) {
  try {
    const response = await fetch(`/__desktop/${command}`, { method: 'POST', cache: 'no-store' });
    return response.ok;
  } catch {
    return false;
  }
}

export async function desktopStats() {
  if (!IS_DESKTOP) return undefined;
  try {
    const response = await fetch('/__desktop/stats', { cache: 'no-store' });
    if (!response.ok) return undefined;
    return await response.json();
  } catch {
    return undefined;
  }
}

// ---- What draws the host's GL (desktop edition only).

// The web view may hide its renderer's name from the page and grant a
// context that a software rasteriser draws, so the host looks for itself.
// Its answer as the page keeps it: {kind: "software" or "hardware",
// renderer}, or null when it could not tell.
export function readGraphicsWord(body) {
  if (!body || (body.kind !== 'software' && body.kind !== 'hardware')) return null;
  return { kind: body.kind, renderer: typeof body.renderer === 'string' ? body.renderer : '' };
}

let graphicsWord = null;
let graphicsHeard = false;
let graphicsLoad = null;

// Asks the host once per page; every later call shares that answer. A
// failed call counts as no word.
export function loadDesktopGraphics(call = callDesktop) {
  graphicsLoad ??= call('graphics')
    .then(readGraphicsWord, () => null)
    .then((word) => {
      graphicsWord = word;
      graphicsHeard = true;
      return word;
    });
  return graphicsLoad;
}

// The host's word once it came; null before that and when it had none.
export const desktopGraphics = () => graphicsWord;
// Whether the host's answer (or its failure) came in.
export const desktopGraphicsHeard = () => graphicsHeard;

// ---- Link interception (desktop edition only).

// What a click on a link should do: 'signIn', 'external' or nothing.
export function linkAction(href, target, pageOrigin) {
  if (href === '/auth/discord') return 'signIn';
  if (target === '_blank') return 'external';
  if (/^https?:\/\//i.test(href)) {
    try {
      if (new URL(href).origin !== pageOrigin) return 'external';
    } catch {
      return undefined;
    }
  }
  return undefined;
}

let linksInstalled = false;
// `notOpened(url, why)` tells the player a link the host could not open.
export function installLinkInterception(signIn, notOpened) {
  if (!IS_DESKTOP || linksInstalled) return;
  linksInstalled = true;
  const openOutside = async (url) => {
    const why = await openExternal(url);
    if (why) notOpened(url, why);
  };
  document.documentElement.classList.add('desktop-app');
  document.addEventListener(
    'click',
    (event) => {
      const link = event.target instanceof Element ? event.target.closest('a[href]') : null;
      if (!link || event.defaultPrevented) return;
      const href = link.getAttribute('href');
      const action = linkAction(href, link.getAttribute('target'), location.origin);
      if (!action) return;
      event.preventDefault();
      if (action === 'signIn') signIn();
      else openOutside(href);
    },
    true,
  );
  const nativeOpen = window.open.bind(window);
  window.open = (url, ...rest) => {
    if (url === undefined || url === null || url === '') return nativeOpen(url, ...rest);
    openOutside(String(url));
    return null;
  };
  document.addEventListener(
    'keydown',
    (event) => {
      if ((event.ctrlKey || event.metaKey) && (event.key === 'p' || event.key === 'P')) event.preventDefault();
    },
    true,
  );
}

// ---- Update prompt (desktop edition only).

// Whether a polled update status calls for a banner.
export function updateBannerWanted(status, inMatch, shownVersions) {
  return (
    !!status &&
    status.state === 'ready' &&
    typeof status.version === 'string' &&
    status.version !== '' &&
    status.deferred === false &&
    !inMatch &&
    !shownVersions.has(status.version)
  );
}

const UPDATE_CSS = `
.mw-update{position:fixed;top:10px;left:50%;transform:translateX(-50%);z-index:2147482001;max-width:calc(100vw - 24px);
display:flex;flex-wrap:wrap;align-items:center;gap:12px;padding:9px 14px;box-sizing:border-box;
font:600 15px/1.35 "Source Serif 4",Georgia,serif;color:#e2e9e6;background:rgba(18,25,35,.95);
border:1px solid #77868c;border-radius:8px;box-shadow:0 0 18px rgba(144,217,221,.25),0 4px 14px rgba(0,0,0,.5)}
.mw-update-rune{color:#90d9dd;font-size:17px}
.mw-update button{font:inherit;color:#e2e9e6;border-radius:6px;padding:4px 12px;cursor:pointer}
.mw-update-now{border:1px solid #90d9dd;background:linear-gradient(#1d4a4e,#0f2c30)}
.mw-update-later{border:1px solid #77868c;background:rgba(30,38,48,.9);font-weight:400}
.mw-update button:disabled{opacity:.55;cursor:default}
.mw-update-note{color:#91a4ab;font-weight:400}`;

export function showUpdateBanner(version) {
  document.querySelector('.mw-update')?.remove();
  if (!document.getElementById('mw-update-css')) {
    const style = document.createElement('style');
    style.id = 'mw-update-css';
    style.textContent = UPDATE_CSS;
    document.head.appendChild(style);
  }
  const banner = document.createElement('div');
  banner.className = 'mw-update';
  banner.setAttribute('role', 'status');
  const rune = document.createElement('span');
  rune.className = 'mw-update-rune';
  rune.setAttribute('aria-hidden', 'true');
  rune.textContent = '✦';
  const text = document.createElement('span');
  text.className = 'mw-update-text';
  text.textContent = `Update ${version} is ready`;
  const now = document.createElement('button');
  now.type = 'button';
  now.className = 'mw-update-now';
  now.textContent = 'Restart now';
  const later = document.createElement('button');
  later.type = 'button';
  later.className = 'mw-update-later';
  later.textContent = 'Later';
  const settle = (message, removeAfterMs) => {
    now.remove();
    later.remove();
    text.classList.add('mw-update-note');
    text.textContent = message;
    if (removeAfterMs) setTimeout(() => banner.remove(), removeAfterMs);
  };
  now.addEventListener('click', async () => {
    now.disabled = true;
    later.disabled = true;
    if (await postDesktop('update/restart')) {
      settle(`Installing ${version}… Menhirwarden will start again in a moment.`);
    } else {
      settle('The update could not start; it will be installed when you close Menhirwarden.', 8000);
    }
  });
  later.addEventListener('click', () => {
    postDesktop('update/later');
    settle(`Update ${version} will be installed when you close Menhirwarden.`, 6000);
  });
  banner.append(rune, text, now, later);
  document.body.appendChild(banner);
  return banner;
}

let updatesWatched = false;
export function watchDesktopUpdates(inMatch = () => false, intervalMs = 60000) {
  if (!IS_DESKTOP || updatesWatched) return;
  updatesWatched = true;
  const shown = new Set();
  const poll = async () => {
    try {
      const response = await fetch('/__desktop/update', { cache: 'no-store' });
      if (!response.ok) return;
      const status = await response.json();
      if (updateBannerWanted(status, inMatch(), shown)) {
        shown.add(status.version);
        showUpdateBanner(status.version);
      }
    } catch {
      // the next poll tries again
    }
  };
  setTimeout(poll, 4000);
  setInterval(poll, intervalMs);
}

// ---- Fullscreen.

export function fullscreenAllowed() {
  return typeof document !== 'undefined' && document.fullscreenEnabled === true;
}

export function toggleFullscreen() {
  // A refused change (no user gesture, or the host's policy) leaves the
  // window as it was, which the player sees; there is nothing else to say.
  if (document.fullscreenElement) {
    document.exitFullscreen?.().catch(() => {});
  } else {
    document.documentElement.requestFullscreen?.().catch(() => {});
  }
}

function keyboardLockAvailable() {
  const kb = typeof navigator !== 'undefined' ? navigator.keyboard : undefined;
  const coarse = typeof matchMedia === 'function' && matchMedia('(pointer: coarse)').matches;
  return !!kb && typeof kb.lock === 'function' && typeof kb.unlock === 'function' && !coarse;
}

export function fullscreenButton(selector = 'button.link-button') {
  if (!fullscreenAllowed()) return undefined;
  const [tag, ...classes] = selector.split('.');
  const button = document.createElement(tag || 'button');
  if (button instanceof HTMLButtonElement) button.type = 'button';
  button.classList.add(...classes.filter(Boolean), 'fullscreen-button');
  button.title = IS_DESKTOP
    ? 'Fill the screen (F11, or press and hold Esc, leaves)'
    : keyboardLockAvailable()
      ? 'Fill the screen and keep Ctrl+Tab and the other keys in the game (press and hold Esc, or this button, leaves)'
      : 'Fill the screen (Esc leaves)';
  button.textContent = document.fullscreenElement ? 'Exit fullscreen' : 'Fullscreen';
  button.addEventListener('click', (event) => {
    event.stopPropagation();
    toggleFullscreen();
  });
  return button;
}

if (typeof document !== 'undefined') {
  document.addEventListener('fullscreenchange', () => {
    for (const b of document.querySelectorAll('.fullscreen-button')) {
      b.textContent = document.fullscreenElement ? 'Exit fullscreen' : 'Fullscreen';
    }
  });
}

export function showHoldEscHint(durationMs = 4000, text = leaveFullscreenHint) {
  document.querySelector('.hold-esc-hint')?.remove();
  const hint = document.createElement('div');
  hint.className = 'hold-esc-hint';
  hint.setAttribute('role', 'status');
  hint.textContent = text;
  Object.assign(hint.style, {
    position: 'fixed', left: '50%', bottom: '12%', transform: 'translateX(-50%)', zIndex: '2147483000',
    pointerEvents: 'none', padding: '8px 14px', borderRadius: '6px', background: 'rgba(12,14,20,0.82)',
    color: '#e8ecf2', font: '15px system-ui, sans-serif',
  });
  document.body.appendChild(hint);
  setTimeout(() => hint.remove(), durationMs);
  return hint;
}

// ---- Keyboard lock.

const ALWAYS_LOCKED = ['Tab', 'Escape', 'ControlLeft', 'ControlRight', 'AltLeft', 'AltRight', 'KeyW', 'KeyT', 'KeyN', 'KeyQ', 'KeyR'];
const NEVER_LOCKED = new Set(['F11', 'MetaLeft', 'MetaRight', 'OSLeft', 'OSRight']);

// The sorted key codes to lock: the fixed set, the bound keys (mouse buttons
// excluded) and the arena's fixed keys, less the keys the system keeps.
export function keyboardLockSet(boundCodes = [], fixedCodes = []) {
  const set = new Set(ALWAYS_LOCKED);
  for (const code of [...boundCodes, ...fixedCodes]) {
    if (typeof code === 'string' && code && !/^Mouse/.test(code)) set.add(code);
  }
  for (const code of NEVER_LOCKED) set.delete(code);
  return [...set].sort();
}

// Keeps the browser's keyboard lock in step with fullscreen. `codes` gives the
// key codes bound to actions (empty until bindings exist).
export function createKeyboardLock(codes = () => []) {
  let locked = '';
  async function syncOnce() {
    if (!keyboardLockAvailable()) return false;
    const wanted = document.fullscreenElement ? keyboardLockSet(codes()) : [];
    const joined = wanted.join(',');
    if (joined === locked) return false;
    if (!wanted.length) {
      navigator.keyboard.unlock();
      locked = '';
      return false;
    }
    const wasLocked = locked !== '';
    try {
      await navigator.keyboard.lock(wanted);
      locked = joined;
    } catch {
      locked = '';
      return false;
    }
    if (!wasLocked && wanted.includes('Escape')) showHoldEscHint();
    return !wasLocked;
  }
  // Syncs run one at a time: two that overlapped would both see nothing
  // locked and both report a new lock. Calls made while one runs share a
  // single follow-up, which sees the state the running one left.
  let running;
  let queued;
  function sync() {
    if (running) {
      const next = () => {
        queued = undefined;
        return sync();
      };
      queued ??= running.then(next, next);
      return queued;
    }
    running = syncOnce().finally(() => {
      running = undefined;
    });
    return running;
  }
  return {
    get locked() {
      return locked;
    },
    sync,
  };
}

// ---- Leave guard.

export function confirmLeaveEnabled() {
  return prefs.get('confirmLeave') !== 'false';
}

// Stores the choice and puts the page's leave guards in line with it.
export function setConfirmLeave(on) {
  prefs.set('confirmLeave', on ? 'true' : 'false');
  syncLeaveGuards();
  return Boolean(on);
}

// Whether a key press is a Ctrl+letter browser shortcut to swallow in a match.
export function blocksShortcut(event, playing, inEditable) {
  return (
    playing &&
    (event.ctrlKey || event.metaKey) &&
    !event.altKey &&
    !event.shiftKey &&
    /^Key[A-Z]$/.test(event.code) &&
    !inEditable
  );
}

function isEditable(target) {
  if (!(target instanceof Element)) return false;
  return target.matches('input, textarea, select') || target.isContentEditable;
}

const guards = [];
function preventUnload(event) {
  event.preventDefault();
  event.returnValue = '';
}

export function installLeaveGuard(playing = () => false, boundCodes = () => []) {
  const guard = { playing, leaving: false, registered: false, lock: createKeyboardLock(boundCodes) };
  guard.sync = () => {
    const wanted = !guard.leaving && confirmLeaveEnabled() && guard.playing();
    if (wanted && !guard.registered) window.addEventListener('beforeunload', preventUnload);
    if (!wanted && guard.registered) window.removeEventListener('beforeunload', preventUnload);
    guard.registered = wanted;
    // A refused or failed lock only means the keys stay with the browser.
    guard.lock.sync().catch(() => {});
  };
  guards.push(guard);
  document.addEventListener(
    'keydown',
    (event) => {
      if (blocksShortcut(event, guard.playing(), isEditable(event.target))) event.preventDefault();
      if (event.key === 'Escape' && guard.lock.locked.split(',').includes('Escape') && document.pointerLockElement) {
        document.exitPointerLock?.();
      }
    },
    true,
  );
  document.addEventListener('fullscreenchange', guard.sync);
  setInterval(guard.sync, 500);
  guard.sync();
  return guard;
}

// The key codes the page's keyboard locks hold now.
export function keyboardLockedCodes() {
  const codes = new Set();
  for (const g of guards) for (const code of g.lock.locked.split(',')) if (code) codes.add(code);
  return [...codes];
}

// Syncs every guard; the shell calls this on every screen swap.
export function syncLeaveGuards() {
  for (const g of guards) g.sync();
}

// For a reload the page itself asks for.
export function allowLeave() {
  for (const g of guards) {
    g.leaving = true;
    g.sync();
  }
}

export function confirmLeaveToggle() {
  const label = document.createElement('label');
  label.title = 'In an arena the browser asks before Ctrl+W, closing or reloading the tab takes you out';
  const box = document.createElement('input');
  box.type = 'checkbox';
  box.id = 'confirm-leave';
  box.checked = confirmLeaveEnabled();
  box.addEventListener('change', () => setConfirmLeave(box.checked));
  label.append(box, ' Confirm before closing the tab while playing');
  return label;
}

// ---- Desktop fullscreen keys: F11 toggles, holding Esc for a second leaves.

let fullscreenKeysInstalled = false;
export function installDesktopFullscreenKeys(inMatch = () => false) {
  if (!IS_DESKTOP || !fullscreenAllowed() || fullscreenKeysInstalled) return;
  fullscreenKeysInstalled = true;
  let holdTimer = null;
  const cancelHold = () => {
    if (holdTimer !== null) clearTimeout(holdTimer);
    holdTimer = null;
  };
  document.addEventListener(
    'keydown',
    (event) => {
      if (event.key === 'F11') {
        event.preventDefault();
        event.stopPropagation();
        if (!event.repeat) toggleFullscreen();
        return;
      }
      if (event.key === 'Escape' && document.fullscreenElement && holdTimer === null) {
        holdTimer = setTimeout(() => {
          holdTimer = null;
          // Refused: the window stays full screen, as the player sees.
          if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
        }, 1000);
      }
    },
    true,
  );
  document.addEventListener('keyup', (event) => {
    if (event.key === 'Escape') cancelHold();
  });
  window.addEventListener('blur', cancelHold);

  const syncCornerButton = () => {
    const wanted = !!document.fullscreenElement && !inMatch();
    let button = document.querySelector('.desktop-exit-fullscreen');
    if (wanted && !button) {
      button = document.createElement('button');
      button.type = 'button';
      button.className = 'desktop-exit-fullscreen';
      button.textContent = 'Exit fullscreen';
      button.title = DESKTOP_LEAVE_HINT;
      Object.assign(button.style, {
        position: 'fixed', right: '12px', bottom: '12px', zIndex: '2147482000', padding: '5px 11px',
        borderRadius: '6px', border: '1px solid rgba(150,215,235,0.45)', background: 'rgba(12,16,24,0.78)',
        color: '#dcecf4', font: '13px system-ui, sans-serif', opacity: '0.7', cursor: 'pointer',
      });
      button.addEventListener('mouseenter', () => { button.style.opacity = '1'; });
      button.addEventListener('mouseleave', () => { button.style.opacity = '0.7'; });
      // Refused: the window stays full screen, as the player sees.
      button.addEventListener('click', () => document.exitFullscreen().catch(() => {}));
      document.body.appendChild(button);
    } else if (!wanted && button) {
      button.remove();
    }
  };
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement) showHoldEscHint(4000, DESKTOP_LEAVE_HINT);
    else cancelHold();
    syncCornerButton();
  });
  setInterval(syncCornerButton, 500);
}
