// Loading the audio engine's sound table once per page. A failure other than
// an ended sign-in is retried in the background (5, 15, 30, then every 60
// seconds, at most 40 more tries); an ended sign-in stops it, and the next
// call (after signing in again) starts over.
import { failureKind } from '../../../engine/src/files/fetching.js';
import { retryPoller } from '../../../engine/src/files/loadCache.js';

const RETRIES = 40;

// Gives `loadAudioLists`: a promise of whether the table loaded on the first
// try; it never rejects. `poll` options go to the retry poller (tests pass a
// fake timer).
export function audioListsLoader(engine, poll = {}) {
  let run;
  return function loadAudioLists() {
    if (run && !run.over) return run.promise;
    const current = { over: false, poller: undefined };
    run = current;
    current.promise = engine.load().then(() => true, (error) => {
      if (failureKind(error) === 'signed-out') {
        current.over = true;
        return false;
      }
      let tries = 0;
      current.poller = retryPoller(async () => {
        tries += 1;
        try {
          await engine.load();
          return true;
        } catch (retryError) {
          const stop = failureKind(retryError) === 'signed-out' || tries >= RETRIES;
          if (stop) current.over = true;
          return stop;
        }
      }, { ...poll, wait: true, tries: RETRIES });
      return false;
    });
    return current.promise;
  };
}
