// The answers the index page asked for before this front end loaded
// (web/public/first-requests.js): the session, the lockdown, the art index
// and the host's graphics, which the sign-in card waits on. `firstFetch` has
// fetch's signature; it hands over such an answer once, to the first ask for
// its address with the same options, and sends every other ask out. Without
// that script (a page that lacks it, the tests' own fetch) it is plain fetch.

// An answer left untaken this long after the page started is not handed out:
// by then it may no longer be true.
export const FIRST_ANSWERS_FOR_MS = 15000;

const pageFetch = (url, init) => globalThis.fetch(url, init);

// Whether an ask may take an early answer made with `early`'s options: a GET
// with the same cache mode and credentials, and nothing else set.
export function sameAsk(early, init) {
  for (const key of Object.keys(init)) {
    if (key !== 'signal' && key !== 'cache' && key !== 'credentials' && !(key === 'method' && init.method === 'GET')) return false;
  }
  return (early.cache ?? 'default') === (init.cache ?? 'default') && (early.credentials ?? 'same-origin') === (init.credentials ?? 'same-origin');
}

// The early request for `url`, taken out of the page's list; undefined when
// there is none.
function takeStarted(url) {
  const started = globalThis.mwFirstRequests;
  if (!(started instanceof Map)) return undefined;
  const early = started.get(url);
  started.delete(url);
  return early;
}

// The early answer for this ask, else fetch's. The ask's signal, when it
// aborts, cancels the early request as it would its own.
export function firstFetch(url, init = {}, now = () => performance.now(), fetchFn = pageFetch) {
  const early = typeof url === 'string' ? takeStarted(url) : undefined;
  if (early === undefined) return fetchFn(url, init);
  const { signal } = init;
  if (!sameAsk(early.init, init) || now() > FIRST_ANSWERS_FOR_MS || signal?.aborted) {
    early.abort.abort();
    return fetchFn(url, init);
  }
  signal?.addEventListener('abort', () => early.abort.abort(signal.reason), { once: true });
  return early.answer;
}
