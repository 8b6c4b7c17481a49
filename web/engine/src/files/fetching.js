// Fetching the game's files: bounded retries with jittered back-off,
// cancellation, and failures sorted into the three kinds the page knows.

import { FILE_FAILURE_MESSAGES } from "./failureMessages.js";

const KINDS = new Set(["missing", "connection", "signed-out"]);

export class FetchFailure extends Error {
  constructor(message, kind, status) {
    super(message);
    this.name = "FetchFailure";
    this.kind = kind;
    this.status = status;
  }
}

// Errors cross worker boundaries as plain objects, so anything shaped like a
// FetchFailure counts as one.
export function failureKind(error) {
  if (error && typeof error === "object" && error.name === "FetchFailure" && KINDS.has(error.kind)) {
    return error.kind;
  }
  return undefined;
}

export function gameFileMessage(error) {
  return FILE_FAILURE_MESSAGES[failureKind(error) ?? "connection"];
}

export function gameFileMessageIfKnown(error) {
  const kind = failureKind(error);
  return kind === undefined ? undefined : FILE_FAILURE_MESSAGES[kind];
}

export function isRetriedStatus(status) {
  return status >= 500 || status === 408 || status === 429;
}

export function failureForStatus(message, status) {
  let kind = "missing";
  if (status === 401 || status === 403) kind = "signed-out";
  else if (isRetriedStatus(status)) kind = "connection";
  return new FetchFailure(message, kind, status);
}

function cancelReason(signal) {
  return signal.reason ?? new Error("request cancelled");
}

// The promise, or a rejection with the cancellation reason as soon as the signal fires.
export function withAbort(promise, signal) {
  if (!signal) return promise;
  if (signal.aborted) {
    // The work goes on without us; its later failure must not surface as unhandled.
    Promise.resolve(promise).catch(() => {});
    return Promise.reject(cancelReason(signal));
  }
  return new Promise((resolve, reject) => {
    const onAbort = () => {
      Promise.resolve(promise).catch(() => {});
      reject(cancelReason(signal));
    };
    signal.addEventListener("abort", onAbort, { once: true });
    Promise.resolve(promise).then(
      (value) => {
        signal.removeEventListener("abort", onAbort);
        resolve(value);
      },
      (error) => {
        signal.removeEventListener("abort", onAbort);
        reject(error);
      },
    );
  });
}

function defaultSleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function clamp01(value) {
  if (!(value > 0)) return 0;
  return value > 1 ? 1 : value;
}

export const RETRY_DEFAULTS = Object.freeze({
  tries: 3,
  backoffMs: Object.freeze([800, 2000]),
  jitter: 0.25,
});

export async function fetchWithRetry(url, read, options = {}) {
  const tries = Math.max(1, Math.floor(options.tries ?? RETRY_DEFAULTS.tries));
  const backoff = options.backoffMs?.length ? options.backoffMs : RETRY_DEFAULTS.backoffMs;
  const jitter = Math.max(0, options.jitter ?? RETRY_DEFAULTS.jitter);
  const random = options.random ?? Math.random;
  const sleep = options.sleep ?? defaultSleep;
  const doFetch = options.fetch ?? ((...args) => globalThis.fetch(...args));
  const signal = options.signal;
  const init = signal ? { ...options.init, signal } : { ...options.init };
  const onRetry = options.onRetry;

  let reason = "the request failed";
  let status;
  for (let attempt = 1; attempt <= tries; attempt++) {
    if (signal?.aborted) throw cancelReason(signal);
    status = undefined;
    let answer;
    try {
      answer = await doFetch(url, init);
    } catch (error) {
      if (signal?.aborted) throw cancelReason(signal);
      reason = error?.message || "the request failed";
    }
    if (answer) {
      if (answer.status >= 200 && answer.status <= 299) {
        try {
          return await read(answer);
        } catch (error) {
          if (signal?.aborted) throw cancelReason(signal);
          reason = `unreadable answer (${error?.message || "cut short"})`;
        }
      } else if (answer.status === 401 || answer.status === 403) {
        throw new FetchFailure(`${url}: ${answer.status}`, "signed-out", answer.status);
      } else if (isRetriedStatus(answer.status)) {
        reason = `status ${answer.status}`;
        status = answer.status;
      } else {
        throw new FetchFailure(`${url}: ${answer.status}`, "missing", answer.status);
      }
    }
    if (attempt < tries) {
      const base = backoff[Math.min(attempt - 1, backoff.length - 1)];
      const delay = Math.round(base * (1 + jitter * clamp01(random())));
      onRetry?.(attempt, reason, delay);
      await withAbort(sleep(delay, signal), signal);
    }
  }
  throw new FetchFailure(`${url}: ${reason} (${tries} ${tries === 1 ? "try" : "tries"})`, "connection", status);
}

export function fetchJsonWithRetry(url, options = {}) {
  return fetchWithRetry(url, (answer) => answer.json(), options);
}

const retryListeners = new Set();

export function onGameFileRetry(listener) {
  retryListeners.add(listener);
  return () => {
    retryListeners.delete(listener);
  };
}

// Tells every download-retry listener that a game file is being tried again.
// A listener's failure never disturbs the download.
export function notifyGameFileRetry(label, attempt, reason) {
  for (const listener of [...retryListeners]) {
    try {
      listener(label, attempt, reason);
    } catch {
      // ignored: a broken indicator must not stop the download
    }
  }
}

export function fetchGameJson(url, options = {}) {
  return fetchJsonWithRetry(url, {
    ...options,
    init: { ...options.init, cache: "no-cache" },
    onRetry: (attempt, reason, delay) => {
      notifyGameFileRetry(url, attempt, reason);
      options.onRetry?.(attempt, reason, delay);
    },
  });
}

export function fetchNoStore(url, init = {}, fetchFn = globalThis.fetch) {
  return fetchFn(url, { ...init, cache: "no-store" });
}

export function fetchNoCache(url, init = {}, fetchFn = globalThis.fetch) {
  return fetchFn(url, { ...init, cache: "no-cache" });
}
