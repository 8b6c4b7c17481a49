// Whether sign-in is closed to ordinary players: the check, the
// administrators' lockdown banner and the closed-game screen.

import { fetchNoStore } from '../../../engine/src/files/fetching.js';
import { firstFetch } from './firstRequests.js';

const CLOSED = { on: false, message: '', text: '' };

// Reads a lockdown answer; anything unusable counts as open.
export async function readLockdown(answer) {
  if (!answer?.ok || !(answer.headers.get('content-type') ?? '').includes('json')) return { ...CLOSED };
  const doc = await answer.json();
  return {
    on: doc?.on === true,
    message: typeof doc?.message === 'string' ? doc.message : '',
    text: typeof doc?.text === 'string' ? doc.text : '',
  };
}

export async function fetchLockdown(timeoutMs = 2500, fetchFn = firstFetch) {
  const abort = new AbortController();
  const timer = setTimeout(() => abort.abort(), timeoutMs);
  try {
    return await readLockdown(await fetchNoStore('/api/lockdown', { signal: abort.signal }, fetchFn));
  } catch {
    return { ...CLOSED };
  } finally {
    clearTimeout(timer);
  }
}

export function lockdownTitle(message) {
  return `Sign-in lockdown is ON${message ? `: ${message}` : ''} (only administrators can sign in)`;
}

const POLL_MS = 20000;

// The administrators' reminder that the lockdown is on.
export class LockdownBanner {
  #el;
  #timer;
  #check;

  constructor(check = () => fetchLockdown()) {
    this.#check = check;
  }

  get element() {
    return this.#el;
  }

  start() {
    if (!this.#el) {
      this.#el = document.createElement('div');
      this.#el.className = 'mw-lockdown-banner';
      this.#el.setAttribute('role', 'status');
      this.#el.hidden = true;
    }
    if (!this.#el.isConnected) document.body.appendChild(this.#el);
    clearInterval(this.#timer);
    this.#poll();
    this.#timer = setInterval(() => this.#poll(), POLL_MS);
  }

  stop() {
    clearInterval(this.#timer);
    this.#timer = undefined;
    this.#hide();
  }

  async #poll() {
    const state = await this.#check();
    if (this.#timer === undefined || !this.#el) return;
    if (state.on) {
      const title = lockdownTitle(state.message);
      this.#el.textContent = 'Lockdown on';
      this.#el.title = title;
      this.#el.setAttribute('aria-label', title);
      this.#el.hidden = false;
    } else {
      this.#hide();
    }
  }

  #hide() {
    if (!this.#el) return;
    this.#el.textContent = '';
    this.#el.removeAttribute('title');
    this.#el.removeAttribute('aria-label');
    this.#el.hidden = true;
  }
}

const two = (n) => String(n).padStart(2, '0');
export const clockTime = (date) => `${two(date.getHours())}:${two(date.getMinutes())}`;

function make(tag, className, text) {
  const el = document.createElement(tag);
  if (className) el.className = className;
  if (text !== undefined) el.textContent = text;
  return el;
}

// The screen shown while sign-in is closed. `check` is the lockdown check.
export function closedGameScreen(text, { retry, back }, check = () => fetchLockdown()) {
  const root = make('div', 'mw-closed');
  const panel = make('div', 'mw-closed-panel');
  const logo = make('img', 'mw-closed-logo');
  Object.assign(logo, { src: '/mw/logo-960.webp', alt: 'Menhirwarden', width: 480, height: 145 });
  const heading = make('h1', 'mw-closed-title', 'Sign-in is closed');
  const say = make('p', 'mw-closed-text', text || 'Sign-in is closed.');
  say.setAttribute('role', 'alert');
  const note = make('p', 'mw-closed-note', '');
  note.setAttribute('role', 'status');
  const actions = make('div', 'mw-closed-actions');
  const again = make('button', 'mw-closed-retry primary', 'Retry');
  again.type = 'button';
  const leave = make('button', 'mw-closed-back', 'Back to sign-in');
  leave.type = 'button';
  leave.title = 'Administrators can still sign in';
  again.addEventListener('click', async () => {
    again.disabled = true;
    note.textContent = 'Checking…';
    const state = await check();
    if (!state.on) {
      note.textContent = '';
      again.disabled = false;
      retry?.();
      return;
    }
    say.textContent = state.text || 'Sign-in is closed.';
    note.textContent = `Still closed (checked ${clockTime(new Date())}).`;
    again.disabled = false;
  });
  leave.addEventListener('click', () => back?.());
  actions.append(again, leave);
  panel.append(logo, heading, say, note, actions);
  root.append(panel);
  return root;
}
