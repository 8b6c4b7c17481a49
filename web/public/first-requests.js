// The requests the sign-in card waits on, started as the page starts rather
// than once the front end's module (some hundred kilobytes) has loaded and
// run. A plain script from the page's own origin, so the page's security
// policy needs no hash for it. Each answer waits in `mwFirstRequests` for the
// boot code, which takes it once (web/src/app/services/firstRequests.js): a
// later ask, or one with other options, goes out afresh.
(() => {
  const desktop = location.hostname === 'mwapp.localhost' || location.protocol === 'mwapp:';
  const asks = [
    ['/auth/session', { cache: 'no-store', credentials: 'same-origin' }],
    ['/api/lockdown', { cache: 'no-store' }],
    ['/mw-art/index.json', { cache: 'no-cache' }],
  ];
  if (desktop) asks.push(['/__desktop/graphics', { cache: 'no-store' }]);
  const started = new Map();
  for (const [url, init] of asks) {
    const abort = new AbortController();
    const answer = fetch(url, { ...init, signal: abort.signal });
    // A failure is the taker's to read; one nobody takes is no page error.
    answer.catch(() => {});
    started.set(url, { init, answer, abort });
  }
  window.mwFirstRequests = started;
})();
