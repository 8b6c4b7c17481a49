// Notices that the server runs a newer build than the page and offers a
// reload, at most once per page and never in the middle of a match.
import { allowLeave } from './desktopBridge.js';

export function pageBuildId() {
  if (typeof document === 'undefined') return 'dev';
  return document.querySelector('meta[name="build-id"]')?.getAttribute('content') || 'dev';
}

const unknown = (id) => !id || id === 'dev';

const BANNER_CSS = {
  position: 'fixed', top: '8px', left: '50%', transform: 'translateX(-50%)', zIndex: '2147482000',
  maxWidth: 'calc(100vw - 32px)', display: 'flex', alignItems: 'center', gap: '0.75em', padding: '0.4em 0.8em',
  borderRadius: '6px', font: '14px/1.3 system-ui, sans-serif', background: 'var(--build-banner-bg, rgba(10,20,30,.92))',
  color: 'var(--build-banner-fg, #e8f4ff)', border: '1px solid var(--build-banner-accent, #7fdbff)',
  boxShadow: '0 2px 8px rgba(0,0,0,.35)', boxSizing: 'border-box',
};
const BUTTON_CSS = {
  background: 'transparent', color: 'var(--build-banner-accent, #7fdbff)', border: '1px solid var(--build-banner-accent, #7fdbff)',
  borderRadius: '4px', font: 'inherit', cursor: 'pointer', padding: '0.1em 0.6em',
};

export function showBuildBanner() {
  const existing = document.querySelector('.build-banner');
  if (existing) return existing;
  const banner = document.createElement('div');
  banner.className = 'build-banner';
  banner.setAttribute('role', 'status');
  Object.assign(banner.style, BANNER_CSS);
  const text = document.createElement('span');
  text.textContent = 'A new version is available —';
  const reload = document.createElement('button');
  reload.type = 'button';
  reload.className = 'build-banner-reload';
  reload.textContent = 'Reload';
  Object.assign(reload.style, BUTTON_CSS);
  reload.addEventListener('click', () => {
    allowLeave();
    location.reload();
  });
  const close = document.createElement('button');
  close.type = 'button';
  close.className = 'build-banner-close';
  close.textContent = '×';
  close.setAttribute('aria-label', 'Dismiss');
  Object.assign(close.style, BUTTON_CSS, { border: 'none' });
  close.addEventListener('click', () => banner.remove());
  banner.append(text, reload, close);
  document.body.appendChild(banner);
  return banner;
}

export class BuildWatch {
  #page;
  #inMatch;
  #show;
  #pending = false;
  #shown = false;

  constructor({ page = pageBuildId(), inMatch = () => false, show = showBuildBanner } = {}) {
    this.#page = page;
    this.#inMatch = inMatch;
    this.#show = show;
  }

  get isPending() {
    return this.#pending;
  }

  get isShown() {
    return this.#shown;
  }

  server(build) {
    if (this.#shown) return;
    if (unknown(build) || unknown(this.#page) || build === this.#page) return;
    this.#pending = true;
    if (!this.#inMatch()) this.#fire();
  }

  // Called on every screen swap.
  safePoint() {
    if (this.#pending && !this.#shown) this.#fire();
  }

  #fire() {
    this.#shown = true;
    this.#pending = false;
    this.#show();
  }
}

// The browser edition's poll of the server's build (the desktop edition is
// updated as a whole and never polls).
export function watchServerBuild(watch, url = '/api/build', intervalMs = 300000, fetchFn = (...a) => globalThis.fetch(...a)) {
  const timer = setInterval(async () => {
    try {
      const answer = await fetchFn(url, { cache: 'no-store' });
      if (!answer.ok) return;
      const doc = await answer.json();
      if (typeof doc?.build === 'string') watch.server(doc.build);
    } catch {
      // skipped: the next poll tries again
    }
  }, intervalMs);
  return () => clearInterval(timer);
}
