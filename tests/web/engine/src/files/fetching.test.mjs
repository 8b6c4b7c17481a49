import { describe, test, mock } from "node:test";
import assert from "node:assert/strict";

import {
  FetchFailure,
  failureForStatus,
  failureKind,
  fetchGameJson,
  fetchJsonWithRetry,
  fetchNoCache,
  fetchNoStore,
  fetchWithRetry,
  gameFileMessage,
  gameFileMessageIfKnown,
  notifyGameFileRetry,
  onGameFileRetry,
  withAbort,
} from "../../../../../web/engine/src/files/fetching.js";
import { answer, instantSleep, jsonAnswer, scriptedFetch } from "../fixtures/fetch.js";

const URL = "/game/Arenas.dat";
const bytes = (a) => a.arrayBuffer();

const MESSAGES = {
  missing: "The server is missing part of the game's files. Reload the page; if it happens again, please tell us on Discord.",
  connection: "A connection problem stopped the game's files from downloading. Please try again.",
  "signed-out": "Your sign-in has ended. Please sign in again.",
};

describe("fetchWithRetry", () => {
  test("two network errors then a 200: resolved, with retries reported and jittered waits", async () => {
    const fetch = scriptedFetch([new Error("socket hang up"), new Error("socket hang up"), answer(200, "ok")]);
    const sleep = instantSleep();
    const retries = [];
    const randoms = [0.5, 1];
    const body = await fetchWithRetry(URL, bytes, {
      fetch,
      sleep,
      random: () => randoms.shift(),
      onRetry: (...args) => retries.push(args),
    });
    assert.equal(new TextDecoder().decode(body), "ok");
    assert.deepEqual(retries, [
      [1, "socket hang up", 900],
      [2, "socket hang up", 2500],
    ]);
    assert.deepEqual(sleep.delays, [900, 2500]);
    assert.equal(fetch.calls.length, 3);
  });

  test("the waits stay within the back-off and its jitter for any random value", async () => {
    for (const r of [0, 0.3, 0.999, 5, -2, NaN]) {
      const retries = [];
      await fetchWithRetry(URL, bytes, {
        fetch: scriptedFetch([new Error("x"), new Error("x"), answer(200)]),
        sleep: instantSleep(),
        random: () => r,
        onRetry: (attempt, reason, delay) => retries.push(delay),
      });
      assert.ok(retries[0] >= 800 && retries[0] <= 1000, `${r}: ${retries[0]}`);
      assert.ok(retries[1] >= 2000 && retries[1] <= 2500, `${r}: ${retries[1]}`);
    }
  });

  test("three 503 answers: a connection failure that counts its tries", async () => {
    const error = await fetchWithRetry(URL, bytes, {
      fetch: scriptedFetch([answer(503), answer(503), answer(503)]),
      sleep: instantSleep(),
    }).catch((e) => e);
    assert.ok(error instanceof FetchFailure);
    assert.equal(error.name, "FetchFailure");
    assert.equal(error.kind, "connection");
    assert.equal(error.status, 503);
    assert.equal(error.message, `${URL}: status 503 (3 tries)`);
  });

  test("one try reads '(1 try)'", async () => {
    const error = await fetchWithRetry(URL, bytes, { fetch: scriptedFetch([answer(500)]), tries: 1 }).catch((e) => e);
    assert.equal(error.message, `${URL}: status 500 (1 try)`);
  });

  test("tries below 1 still try once", async () => {
    const fetch = scriptedFetch([answer(429)]);
    const error = await fetchWithRetry(URL, bytes, { fetch, tries: 0 }).catch((e) => e);
    assert.equal(fetch.calls.length, 1);
    assert.equal(error.message, `${URL}: status 429 (1 try)`);
  });

  const immediate = [
    [404, "missing"],
    [410, "missing"],
    [302, "missing"],
    [401, "signed-out"],
    [403, "signed-out"],
  ];
  for (const [status, kind] of immediate) {
    test(`${status} fails at once as ${kind}, without a retry`, async () => {
      const fetch = scriptedFetch([answer(status)]);
      const retries = [];
      const error = await fetchWithRetry(URL, bytes, { fetch, sleep: instantSleep(), onRetry: (...a) => retries.push(a) }).catch(
        (e) => e,
      );
      assert.equal(failureKind(error), kind);
      assert.equal(error.status, status);
      assert.equal(error.message, `${URL}: ${status}`);
      assert.equal(fetch.calls.length, 1);
      assert.deepEqual(retries, []);
      assert.equal(gameFileMessage(error), MESSAGES[kind]);
    });
  }

  for (const status of [408, 429, 500, 502, 599]) {
    test(`${status} is retried`, async () => {
      const fetch = scriptedFetch([answer(status), answer(200, "x")]);
      await fetchWithRetry(URL, bytes, { fetch, sleep: instantSleep() });
      assert.equal(fetch.calls.length, 2);
    });
  }

  test("a 200 whose JSON is malformed is a failed try, 'unreadable answer (…)'", async () => {
    const retries = [];
    const error = await fetchJsonWithRetry(URL, {
      fetch: scriptedFetch(() => answer(200, "{not json")),
      sleep: instantSleep(),
      onRetry: (attempt, reason) => retries.push(reason),
    }).catch((e) => e);
    assert.equal(retries.length, 2);
    assert.match(retries[0], /^unreadable answer \(.+\)$/);
    assert.equal(error.kind, "connection");
    assert.match(error.message, /^\/game\/Arenas\.dat: unreadable answer \(.+\) \(3 tries\)$/);
  });

  test("a reader that fails without a message is 'cut short'", async () => {
    const error = await fetchWithRetry(URL, () => Promise.reject(new Error("")), {
      fetch: scriptedFetch(() => answer(200)),
      tries: 1,
    }).catch((e) => e);
    assert.equal(error.message, `${URL}: unreadable answer (cut short) (1 try)`);
  });

  test("a fetch that fails without a message gives 'the request failed'", async () => {
    const error = await fetchWithRetry(URL, bytes, { fetch: scriptedFetch([new Error("")]), tries: 1 }).catch((e) => e);
    assert.equal(error.message, `${URL}: the request failed (1 try)`);
    assert.equal(error.status, undefined);
  });

  test("the back-off list's last entry serves every later wait", async () => {
    const sleep = instantSleep();
    await fetchWithRetry(URL, bytes, {
      fetch: scriptedFetch([answer(500), answer(500), answer(500), answer(200)]),
      tries: 4,
      backoffMs: [10, 20],
      jitter: 0,
      sleep,
    });
    assert.deepEqual(sleep.delays, [10, 20, 20]);
  });

  test("the signal and the caller's request options reach fetch", async () => {
    const controller = new AbortController();
    const fetch = scriptedFetch([answer(200)]);
    await fetchWithRetry(URL, bytes, { fetch, signal: controller.signal, init: { cache: "no-cache" } });
    assert.equal(fetch.calls[0].init.signal, controller.signal);
    assert.equal(fetch.calls[0].init.cache, "no-cache");
  });

  test("cancelling during the back-off wait rejects with the signal's reason and stops", async () => {
    const controller = new AbortController();
    const reason = new Error("left the arena");
    const fetch = scriptedFetch([answer(503), answer(200)]);
    const never = () => new Promise(() => {});
    const pending = fetchWithRetry(URL, bytes, {
      fetch,
      signal: controller.signal,
      sleep: never,
      onRetry: () => queueMicrotask(() => controller.abort(reason)),
    });
    await assert.rejects(pending, (e) => e === reason);
    assert.equal(fetch.calls.length, 1);
    assert.equal(failureKind(reason), undefined);
  });

  test("an already cancelled signal rejects before any fetch; without a reason: 'request cancelled'", async () => {
    const fetch = scriptedFetch([]);
    const signal = { aborted: true, reason: undefined, addEventListener() {}, removeEventListener() {} };
    await assert.rejects(fetchWithRetry(URL, bytes, { fetch, signal }), /request cancelled/);
    assert.equal(fetch.calls.length, 0);
  });

  test("a fetch aborted by the signal rejects with its reason, not a failure", async () => {
    const controller = new AbortController();
    const reason = new Error("stop");
    const fetch = scriptedFetch([
      () => {
        controller.abort(reason);
        return new Error("The operation was aborted");
      },
    ]);
    await assert.rejects(fetchWithRetry(URL, bytes, { fetch, signal: controller.signal }), (e) => e === reason);
    assert.equal(fetch.calls.length, 1);
  });

  test("waits with real timers when no sleep is given", async () => {
    mock.timers.enable({ apis: ["setTimeout"] });
    try {
      const fetch = scriptedFetch([answer(500), answer(200, "late")]);
      let settled = false;
      const pending = fetchWithRetry(URL, bytes, { fetch, random: () => 0 }).then((v) => {
        settled = true;
        return v;
      });
      for (let i = 0; i < 5; i++) await Promise.resolve();
      mock.timers.tick(799);
      for (let i = 0; i < 5; i++) await Promise.resolve();
      assert.equal(fetch.calls.length, 1);
      assert.equal(settled, false);
      mock.timers.tick(1);
      const body = await pending;
      assert.equal(new TextDecoder().decode(body), "late");
      assert.equal(fetch.calls.length, 2);
    } finally {
      mock.timers.reset();
    }
  });
});

describe("failure kinds and messages", () => {
  test("failureForStatus sorts statuses into kinds", () => {
    const cases = [
      [401, "signed-out"],
      [403, "signed-out"],
      [408, "connection"],
      [429, "connection"],
      [500, "connection"],
      [503, "connection"],
      [404, "missing"],
      [400, "missing"],
      [418, "missing"],
    ];
    for (const [status, kind] of cases) {
      const failure = failureForStatus("label", status);
      assert.equal(failure.kind, kind, String(status));
      assert.equal(failure.status, status);
      assert.equal(failure.message, "label");
    }
  });

  test("failureKind accepts FetchFailure-shaped objects and nothing else", () => {
    assert.equal(failureKind(new FetchFailure("m", "missing")), "missing");
    assert.equal(failureKind({ name: "FetchFailure", kind: "signed-out" }), "signed-out");
    assert.equal(failureKind({ name: "FetchFailure", kind: "other" }), undefined);
    assert.equal(failureKind({ name: "Error", kind: "missing" }), undefined);
    assert.equal(failureKind(new Error("x")), undefined);
    assert.equal(failureKind(null), undefined);
    assert.equal(failureKind("missing"), undefined);
  });

  test("gameFileMessage gives the connection text for an error of no kind; IfKnown gives nothing", () => {
    assert.equal(gameFileMessage(new Error("boom")), MESSAGES.connection);
    assert.equal(gameFileMessageIfKnown(new Error("boom")), undefined);
    for (const kind of Object.keys(MESSAGES)) {
      assert.equal(gameFileMessage(new FetchFailure("m", kind)), MESSAGES[kind]);
      assert.equal(gameFileMessageIfKnown(new FetchFailure("m", kind)), MESSAGES[kind]);
    }
  });
});

describe("retry listeners and fetchGameJson", () => {
  test("fetchGameJson asks with no-cache and tells the listeners before the caller", async () => {
    const heard = [];
    const remove = onGameFileRetry((...args) => heard.push(["listener", ...args]));
    const removeBroken = onGameFileRetry(() => {
      throw new Error("broken indicator");
    });
    try {
      const fetch = scriptedFetch([answer(503), jsonAnswer({ a: 1 })]);
      const value = await fetchGameJson("/game-derived/data/spells.json", {
        fetch,
        sleep: instantSleep(),
        random: () => 0,
        onRetry: (...args) => heard.push(["caller", ...args]),
      });
      assert.deepEqual(value, { a: 1 });
      assert.equal(fetch.calls[0].init.cache, "no-cache");
      assert.deepEqual(heard, [
        ["listener", "/game-derived/data/spells.json", 1, "status 503"],
        ["caller", 1, "status 503", 800],
      ]);
    } finally {
      remove();
      removeBroken();
    }
  });

  test("a removed listener hears nothing more", () => {
    const heard = [];
    const remove = onGameFileRetry((label) => heard.push(label));
    notifyGameFileRetry("a", 1, "x");
    remove();
    notifyGameFileRetry("b", 1, "x");
    assert.deepEqual(heard, ["a"]);
  });
});

describe("plain fetches and withAbort", () => {
  test("fetchNoStore and fetchNoCache set the cache mode over the caller's options", async () => {
    const fetch = scriptedFetch(() => answer(200));
    await fetchNoStore("/api/lockdown", { cache: "default", method: "GET" }, fetch);
    await fetchNoCache("/art.json", {}, fetch);
    assert.deepEqual(fetch.calls[0].init, { cache: "no-store", method: "GET" });
    assert.deepEqual(fetch.calls[1].init, { cache: "no-cache" });
  });

  test("withAbort passes the result through, or rejects as soon as the signal fires", async () => {
    assert.equal(await withAbort(Promise.resolve(7), new AbortController().signal), 7);
    assert.equal(await withAbort(Promise.resolve(8)), 8);

    const controller = new AbortController();
    let fail;
    const slow = new Promise((resolve, reject) => {
      fail = reject;
    });
    const wrapped = withAbort(slow, controller.signal);
    controller.abort(new Error("gone"));
    await assert.rejects(wrapped, /gone/);
    fail(new Error("late failure is ignored"));
  });

  test("withAbort with a fired signal rejects at once", async () => {
    const controller = new AbortController();
    controller.abort(new Error("already"));
    await assert.rejects(withAbort(Promise.reject(new Error("ignored")), controller.signal), /already/);
  });
});
