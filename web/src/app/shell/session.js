// The sign-in state and game tickets asked of the game server's HTTP side.
// `fetchFn` stands in for the page's fetch in tests.

import { firstFetch } from '../services/firstRequests.js';

const pageFetch = (...a) => globalThis.fetch(...a);
const SIGNED_OFF = Object.freeze({ enabled: false, user: undefined, smoke: false });

// The sign-in card waits on the session check: a server that drops packets
// would otherwise hold it for the whole connect time-out of the host.
export const SESSION_TIMEOUT_MS = 4000;

// The answer of GET /auth/session; anything unusable, and no whole answer
// within `timeoutMs`, counts as sign-in off.
export async function fetchSession(fetchFn = firstFetch, timeoutMs = SESSION_TIMEOUT_MS) {
  const abort = new AbortController();
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => {
      abort.abort();
      resolve({ ...SIGNED_OFF });
    }, timeoutMs);
  });
  try {
    return await Promise.race([askSession(fetchFn, abort.signal), late]);
  } finally {
    clearTimeout(timer);
  }
}

async function askSession(fetchFn, signal) {
  try {
    const answer = await fetchFn('/auth/session', { cache: 'no-store', credentials: 'same-origin', signal });
    if (!answer.ok || !(answer.headers.get('content-type') ?? '').includes('json')) return { ...SIGNED_OFF };
    const doc = await answer.json();
    const user = doc?.user && typeof doc.user === 'object' && typeof doc.user.name === 'string' ? { name: doc.user.name } : undefined;
    return { enabled: doc?.enabled === true, user, smoke: doc?.smoke === true };
  } catch {
    return { ...SIGNED_OFF };
  }
}

export class TicketError extends Error {
  constructor(message, fatal = false) {
    super(message);
    this.name = 'TicketError';
    if (fatal) this.fatal = true;
  }
}

async function bodyOf(answer) {
  try {
    const doc = await answer.json();
    return doc && typeof doc === 'object' ? doc : {};
  } catch {
    return {};
  }
}

const text = (v) => (typeof v === 'string' ? v : '');

// POST /auth/game-ticket: {username, password} (the ticket travels as the
// password). `expired` is told of a 401 so that the session check restarts.
export async function fetchGameTicket(fetchFn = pageFetch, expired = () => {}) {
  let answer;
  try {
    answer = await fetchFn('/auth/game-ticket', { method: 'POST', cache: 'no-store', credentials: 'same-origin' });
  } catch (error) {
    throw new TicketError(`The game server is not reachable (${error?.message || 'network error'}).`);
  }
  const body = await bodyOf(answer);
  const error = text(body.error);
  if (answer.status === 401) {
    expired();
    throw new TicketError(error.includes('deleted') ? error : 'Your sign-in expired; sign in again.', true);
  }
  if (answer.status === 403) throw new TicketError(error || 'Sign-in refused.', true);
  if (!answer.ok || !text(body.username) || !text(body.ticket)) {
    throw new TicketError(error || `The game server is not reachable (${answer.status}).`);
  }
  return { username: body.username, password: body.ticket };
}

// POST /auth/smoke with the smoke-test account.
export async function smokeSignIn(username, password, fetchFn = pageFetch) {
  const answer = await fetchFn('/auth/smoke', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ username, password }),
    credentials: 'same-origin',
  });
  if (!answer.ok) {
    const body = await bodyOf(answer);
    throw new Error(text(body.error) || `Sign-in refused (${answer.status}).`);
  }
}

// The sign-in screen's mode and texts for a sign-in state.
export function signInMode(state, search) {
  const smoke = new URLSearchParams(search || '').has('smoke') && state.smoke === true;
  const discord = state.enabled === true && !smoke;
  let title = 'password';
  if (discord) title = state.user ? 'discord-in' : 'discord';
  return { discord, smoke, title };
}

export const LOCKDOWN_SUFFIX = ' Only administrators and invited testers can sign in.';
export const INVITED_TEXT = 'Invitation accepted: you are a tester. You can sign in and play even while Menhirwarden is closed.';
export const DESKTOP_WAIT_TEXT = 'Finish signing in with Discord in your browser, then come back here.';

// The text of the closed-game screen: from "Sign-in is closed." onwards.
export function closedGameText(text) {
  const t = String(text ?? '');
  const at = t.indexOf('Sign-in is closed.');
  return at < 0 ? t : t.slice(at);
}
