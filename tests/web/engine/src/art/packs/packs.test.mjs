// Art manifests and packs: the manifest readers, the checked pack loaders,
// the request wrappers under a fake clock, the retry scheduler, the pack
// toggle, gzip with limits and the three header families.
import { test, mock } from "node:test";
import assert from "node:assert/strict";
import {
  readPackList, readLenientList, readSingleEntry, readCharacterList, loadArtPack, fetchListedPack, stallWatchFetch,
  retryOnceFetch, lastArtProgress, onNetworkChange, networkChanged, RetryScheduler, PackToggle, gunzipLimited,
  gunzipByTrailer, readHeader8, readHeader12, readHeader16, refusePlaceholder, placeholdersAllowed, gridKey, gridArtKeys,
  keptRead, networkSignal,
} from "../../../../../../web/engine/src/art/packs/packs.js";
import { getEventListeners } from "node:events";
import { lenientManifests, singleManifests, MIB } from "../../../../../../web/engine/src/art/artManifestsTable.js";
import { gzip, sha256, manifestEntry, siteFetch, header8Pack, header12Pack, header16Pack } from "../../fixtures/artPacks.js";

const flush = () => new Promise((resolve) => setImmediate(resolve));
const SHA = "a".repeat(64);
const entry = (key, extra = {}) => ({ key, url: `/art/${key}.pack`, sha256: SHA, bytes: 100, ...extra });

// ------------------------------------------------------------------ manifests

test("a strict manifest: 404 is an empty list, other failures and any flaw refuse it whole", async () => {
  const read = (doc) => readPackList(undefined, siteFetch({ "/art/textures.json": doc }), "/art/textures.json", 64 * MIB);
  assert.deepEqual(await read(404), []);
  await assert.rejects(read(503), { message: "HD textures unavailable (503)" });
  const many = (n) => ({ packs: Array.from({ length: n }, (_, i) => entry(`grid${i}`)) });
  assert.equal((await read(many(64))).length, 64);
  const invalid = {
    "65 entries": many(65),
    "a key in upper case": { packs: [entry("Grid07")] },
    "a key of 25 characters": { packs: [entry("g".repeat(25))] },
    "a key starting with a hyphen": { packs: [entry("-grid07")] },
    "a repeated key": { packs: [entry("grid07"), entry("grid07")] },
    "a url outside /art/": { packs: [entry("grid07", { url: "/game/x.pack" })] },
    "a url with a slash inside": { packs: [entry("grid07", { url: "/art/a/b.pack" })] },
    "a short sha256": { packs: [entry("grid07", { sha256: "ab" })] },
    "bytes past the limit": { packs: [entry("grid07", { bytes: 64 * MIB + 1 })] },
    "zero bytes": { packs: [entry("grid07", { bytes: 0 })] },
    "no list": { entries: [] },
    "not JSON": new TextEncoder().encode("{"),
  };
  for (const [name, doc] of Object.entries(invalid)) {
    await assert.rejects(read(doc), { message: "HD textures manifest invalid" }, name);
  }
});

test("manifests are always fetched past the HTTP cache", async () => {
  const fetch = siteFetch({ "/art/bodies.json": { bodies: [] }, "/art/shrine.json": entry("x") });
  await readLenientList(undefined, fetch, lenientManifests.bodies);
  await readSingleEntry(undefined, fetch, singleManifests.shrine);
  assert.deepEqual(fetch.calls.map((c) => c.init.cache), ["no-store", "no-store"]);
});

test("a lenient manifest skips bad entries and serves the others", async () => {
  const cases = [
    [lenientManifests.bodies, { bodies: [entry("male"), entry("nobody"), entry("female", { bytes: -1 }), entry("seer")] }, ["male", "seer"]],
    [lenientManifests.hdBodies, { packs: [entry("male-2x"), entry("male-3x"), entry("nobody-4x"), entry("seer-4x")] }, ["male-2x", "seer-4x"]],
    [lenientManifests.hdObjects, { packs: [entry("shrine-4x"), entry("tree-2x"), entry("cradle-2x")] }, ["shrine-4x", "cradle-2x"]],
    [lenientManifests.looks, { looks: [entry("ghoul"), entry("Ghoul"), entry("evil-op", { bytes: 9 * MIB })] }, ["ghoul"]],
  ];
  for (const [manifest, doc, keys] of cases) {
    const list = await readLenientList(undefined, siteFetch({ [manifest.path]: doc }), manifest);
    assert.deepEqual(list.map((e) => e.key), keys, manifest.path);
  }
  const bodies = (doc) => readLenientList(undefined, siteFetch({ "/art/bodies.json": doc }), lenientManifests.bodies);
  await assert.rejects(bodies(500), { message: "no body packs (500)" });
  await assert.rejects(bodies(404), { message: "no body packs (404)" });
  await assert.rejects(bodies({ packs: [] }), { message: "body manifest invalid" });
});

test("single-entry and character manifests", async () => {
  const shrine = (doc) => readSingleEntry(undefined, siteFetch({ "/art/shrine.json": doc }), singleManifests.shrine);
  assert.deepEqual(await shrine(entry("x")), { url: "/art/x.pack", sha256: SHA, bytes: 100 });
  await assert.rejects(shrine(404), { message: "no shrine pack (404)" });
  for (const bad of [{ url: "/art/x", sha256: SHA }, entry("x", { bytes: 4 * MIB + 1 }), entry("x", { sha256: SHA.toUpperCase() })]) {
    await assert.rejects(shrine(bad), { message: "shrine manifest invalid" });
  }
  const chars = (models) => readCharacterList(undefined, siteFetch({ "/art/chars.json": { models } }));
  const model = (m) => ({ model: m, url: `/art/char-${m}.gz`, sha256: SHA, bytes: 10 });
  assert.deepEqual((await chars([model(0), model(7)])).map((e) => e.model), [0, 7]);
  for (const bad of [[model(0), model(0)], [model(8)], Array.from({ length: 9 }, (_, i) => model(i % 8))]) {
    await assert.rejects(chars(bad), { message: "Character artwork manifest invalid" });
  }
  await assert.rejects(readCharacterList(undefined, siteFetch({ "/art/chars.json": 502 })), { message: "Character artwork unavailable (502)" });
});

test("a kept manifest read is shared while it stands and read again after a failure", async () => {
  let reads = 0;
  let fail = true;
  const read = keptRead(async () => {
    reads += 1;
    if (fail) throw new Error("down");
    return ["male"];
  });
  await assert.rejects(read(), /down/);
  fail = false;
  assert.deepEqual(await read(), ["male"]);
  assert.deepEqual(await read(), ["male"]);
  assert.equal(reads, 2);
});

test("a kept read is one read for every caller while it runs and once it is done; a failure goes to its callers and is forgotten", async () => {
  // Each case: how the first load ends, and the loads started after the
  // second round of calls.
  const cases = [
    { name: 'loaded', first: (settle) => settle.resolve('code'), loadsAfter: 1 },
    { name: 'refused', first: (settle) => settle.reject(new Error('503')), loadsAfter: 2 },
    { name: 'thrown before a promise', throws: true, loadsAfter: 2 },
  ];
  for (const { name, first, throws, loadsAfter } of cases) {
    const settles = [];
    const load = keptRead(() => {
      if (throws && settles.length === 0) {
        settles.push(null);
        throw new Error('no import');
      }
      return new Promise((resolve, reject) => settles.push({ resolve, reject }));
    });
    const calls = [load(), load()];
    // The read starts on the next turn.
    await null;
    assert.equal(calls[0], calls[1], `${name}: the second caller shares the load in flight`);
    if (first) first(settles[0]);
    const outcomes = await Promise.allSettled(calls);
    assert.equal(new Set(outcomes.map((o) => o.status)).size, 1, `${name}: both callers hear one outcome`);
    const next = load();
    await null;
    assert.equal(settles.length, loadsAfter, name);
    if (loadsAfter === 1) {
      assert.equal(next, calls[0], `${name}: a done load is handed out again`);
    } else {
      settles.at(-1).resolve('code');
      assert.equal(await next, 'code', `${name}: the next call loads afresh`);
      assert.equal(load(), next, `${name}: and that load is shared in turn`);
    }
  }
});

test("grid keys have at least two digits; arenas from 100 up also use their base grid's", async () => {
  assert.equal(gridKey(7), "grid07");
  assert.equal(gridKey(112), "grid112");
  const fetch = siteFetch({ "/game/Grids/Grid181/base.json": { base: 7 }, "/game/Grids/Grid150/base.json": { base: 120 } });
  assert.deepEqual(await gridArtKeys(181, fetch), ["grid181", "grid07"]);
  assert.deepEqual(await gridArtKeys(150, fetch), ["grid150"]);
  assert.deepEqual(await gridArtKeys(160, fetch), ["grid160"]);
  assert.deepEqual(await gridArtKeys(7, fetch), ["grid07"]);
});

// ------------------------------------------------------------- loadArtPack

const PACK = new Uint8Array(300).map((_, i) => i % 251);

function spellSite(manifest, pack = PACK) {
  return siteFetch({ "/art/spells.json": manifest, "/art/spells.vsfx": pack });
}

const load = (fetch, extra = {}, signal) => loadArtPack(
  { label: "Spell effects", manifestUrl: "/art/spells.json", maxBytes: 1000, decode: (b) => ({ size: b.length }), ...extra },
  signal,
  fetch,
);

test("the single-entry loader checks the manifest, the size limit and the checksum", async () => {
  const good = { url: "/art/spells.vsfx", sha256: sha256(PACK), bytes: PACK.length };
  assert.deepEqual(await load(spellSite(good)), { size: 300 });
  await assert.rejects(load(spellSite(404)), { message: "Spell effects unavailable (404)" });
  await assert.rejects(load(spellSite({ ...good, url: "spells.vsfx" })), { message: "Spell effects manifest invalid" });
  await assert.rejects(load(spellSite({ ...good, bytes: 1001 })), { message: "Spell effects exceeds size limit" });
  await assert.rejects(load(spellSite({ ...good, bytes: 299 })), { message: "Spell effects exceeds size limit" }, "longer than listed");
  await assert.rejects(load(siteFetch({ "/art/spells.json": good })), { message: "Spell effects unavailable" });
  await assert.rejects(load(spellSite({ ...good, sha256: SHA })), { message: "Spell effects checksum mismatch" });
  // Without a platform digest (an insecure page) the checksum cannot be checked.
  assert.deepEqual(await load(spellSite({ ...good, sha256: SHA }), { subtle: null }), { size: 300 });
});

// A body of `count` chunks of 100 bytes that counts how many were pulled.
function countedBody(count) {
  const seen = { pulled: 0, cancelled: false };
  const body = new ReadableStream({
    pull(controller) {
      if (seen.pulled === count) {
        controller.close();
        return;
      }
      seen.pulled += 1;
      controller.enqueue(new Uint8Array(100));
    },
    cancel() {
      seen.cancelled = true;
    },
  }, { highWaterMark: 0 });
  return { body, seen };
}

test("a pack is cut off as soon as it passes the limit while reading", async () => {
  const { body, seen } = countedBody(50);
  const fetch = async (url) => (url === "/art/spells.json"
    ? Response.json({ url: "/art/spells.vsfx", sha256: SHA })
    : new Response(body));
  await assert.rejects(load(fetch, { maxBytes: 250 }), { message: "Spell effects exceeds size limit" });
  assert.equal(seen.cancelled, true);
  assert.ok(seen.pulled <= 4, `pulled ${seen.pulled} chunks of 50`);
});

test("a cancelled load says so", async () => {
  const controller = new AbortController();
  const fetch = async (url, init) => {
    if (url === "/art/spells.json") return Response.json({ url: "/art/spells.vsfx", sha256: SHA });
    const body = new ReadableStream({
      start(c) {
        c.enqueue(new Uint8Array(10));
        init.signal.addEventListener("abort", () => c.error(init.signal.reason));
      },
    });
    queueMicrotask(() => controller.abort());
    return new Response(body);
  };
  await assert.rejects(load(fetch, {}, controller.signal), { message: "Spell effects request cancelled" });
});

// ----------------------------------------------------------- fetchListedPack

function listed(served, { listedBytes = served.length, sha = sha256(served), pack } = {}) {
  const fetch = siteFetch({ "/art/body-male.gz": served });
  const digests = [];
  const subtle = { digest: async (algo, bytes) => { digests.push(bytes.length); return crypto.subtle.digest(algo, bytes); } };
  const run = (extra = {}) => fetchListedPack({
    entries: [{ key: "male", url: "/art/body-male.gz", sha256: sha, bytes: listedBytes }],
    key: "male",
    limit: 1000,
    read: async (bytes) => pack ?? { mage: "male", size: bytes.length },
    is: (p) => (p.mage === "male" ? undefined : p.mage),
    fetch,
    subtle,
    ...extra,
  });
  return { run, fetch, digests };
}

test("a listed pack one byte off its manifest size is refused before hashing", async () => {
  const bytes = new Uint8Array(200).fill(3);
  for (const listedBytes of [199, 201]) {
    const { run, digests } = listed(bytes, { listedBytes });
    await assert.rejects(run(), { message: "pack size differs from the manifest" }, `listed as ${listedBytes}`);
    assert.deepEqual(digests, [], "never hashed");
  }
  const exact = listed(bytes);
  const got = await exact.run();
  assert.equal(got.pack.size, 200);
  assert.equal(got.downloadBytes, 200);
  assert.deepEqual(exact.digests, [200]);
});

test("a listed pack: not listed, not served, tampered with, or another pack", async () => {
  const bytes = new Uint8Array(50).fill(1);
  await assert.rejects(listed(bytes).run({ key: "seer" }), { message: "no pack on this server" });
  await assert.rejects(listed(bytes).run({ fetch: siteFetch({}) }), { message: "pack unavailable (404)" });
  await assert.rejects(listed(bytes, { sha: SHA }).run(), { message: "pack checksum differs" });
  await assert.rejects(listed(bytes, { pack: { mage: "female" } }).run(), { message: "pack is female" });
  await assert.rejects(listed(bytes, { listedBytes: 1001 }).run(), { message: "pack size differs from the manifest" });
});

test("a pack listed twice is fetched and parsed once", async () => {
  const bytes = new Uint8Array(50).fill(1);
  const cache = new Map();
  const { run, fetch } = listed(bytes);
  const first = await run({ cache });
  const second = await run({ cache });
  assert.equal(second.pack, first.pack);
  assert.equal(fetch.calls.length, 1);
});

// ------------------------------------------------- stalls and network changes

// A fetch whose answer body is fed by the test; `feed.chunk(n)` sends n bytes.
function fedFetch() {
  const feed = { calls: 0 };
  const fetch = async () => {
    feed.calls += 1;
    return new Response(new ReadableStream({
      start(c) {
        feed.chunk = (n) => c.enqueue(new Uint8Array(n));
        feed.close = () => c.close();
      },
    }));
  };
  return { fetch, feed };
}

test("a body that sends nothing for longer than the stall limit fails, and each chunk resets the clock", async (t) => {
  t.mock.timers.enable({ apis: ["setInterval", "setTimeout", "Date"], now: 1_000_000 });
  const { fetch, feed } = fedFetch();
  const answer = await stallWatchFetch(fetch)("/art/a.gz");
  let failure;
  const reading = answer.arrayBuffer().catch((error) => { failure = error; });
  feed.chunk(10);
  await flush();
  t.mock.timers.tick(10_000);
  feed.chunk(10);
  await flush();
  assert.equal(lastArtProgress(), 1_010_000);
  t.mock.timers.tick(14_000);
  await flush();
  assert.equal(failure, undefined, "24 s in, but only 14 s since the last chunk");
  t.mock.timers.tick(2_000);
  await reading;
  assert.equal(failure?.message, "stalled: nothing for 15s");
});

test("a body its reader leaves alone is no stall: read a minute later it comes whole, and no timer ran meanwhile", async (t) => {
  t.mock.timers.enable({ apis: ["setInterval", "setTimeout", "Date"], now: 1_000_000 });
  // The page's timers that stay set: a watch left running on an unread
  // answer would fire for as long as the page lives.
  const live = new Set();
  const { setInterval: set, clearInterval: clear } = globalThis;
  t.mock.method(globalThis, "setInterval", (...args) => {
    const id = set(...args);
    live.add(id);
    return id;
  });
  t.mock.method(globalThis, "clearInterval", (id) => {
    live.delete(id);
    clear(id);
  });
  const { fetch, feed } = fedFetch();
  const answer = await stallWatchFetch(fetch)("/art/a.gz");
  assert.equal(live.size, 0, "nothing is being waited for once the headers are in");
  feed.chunk(4);
  t.mock.timers.tick(60_000);
  await flush();
  feed.chunk(6);
  feed.close();
  assert.equal((await answer.arrayBuffer()).byteLength, 10);
  assert.equal(live.size, 0);
});

test("a body that arrives whole is passed on unchanged", async () => {
  const bytes = new Uint8Array([1, 2, 3, 4]);
  const answer = await stallWatchFetch(siteFetch({ "/art/a": bytes }))("/art/a");
  assert.deepEqual(new Uint8Array(await answer.arrayBuffer()), bytes);
  assert.equal(answer.status, 200);
});

test("the caller's cancel and a network change abort a request in flight", async () => {
  const { fetch, feed } = fedFetch();
  const caller = new AbortController();
  const cancelled = await stallWatchFetch(fetch)("/art/a", { signal: caller.signal });
  const reading = cancelled.arrayBuffer();
  feed.chunk(1);
  caller.abort();
  await assert.rejects(reading, { message: "request cancelled" });

  const heard = [];
  const stopBroken = onNetworkChange(() => { throw new Error("broken listener"); });
  const stop = onNetworkChange((reason) => heard.push(reason));
  const before = await stallWatchFetch(fedFetch().fetch)("/art/b");
  const pending = before.arrayBuffer();
  networkChanged("offline");
  await assert.rejects(pending, { message: "network changed (offline)" });
  assert.deepEqual(heard, ["offline"]);
  // The page-wide signal is fresh again: later requests are not aborted.
  const { fetch: later, feed: laterFeed } = fedFetch();
  const after = await stallWatchFetch(later)("/art/c");
  const done = after.arrayBuffer();
  laterFeed.chunk(3);
  laterFeed.close();
  assert.equal((await done).byteLength, 3);
  stop();
  stopBroken();
});

test("answers refused unread leave no listener on the page's network signal or the caller's; a cancel between reads fails the next", async () => {
  const listening = (signal) => getEventListeners(signal, "abort").length;
  const caller = new AbortController();
  const watched = stallWatchFetch(siteFetch({}));
  const before = listening(networkSignal());
  // A manifest answered 404 is refused without its body being read, as an
  // art part retried all session long would be.
  for (let i = 0; i < 12; i++) {
    await assert.rejects(readSingleEntry(caller.signal, watched, singleManifests.shrine), { message: `${singleManifests.shrine.unavailable} (404)` });
  }
  assert.equal(listening(networkSignal()), before, "the page's network signal");
  assert.equal(listening(caller.signal), 0, "the caller's signal");

  const { fetch, feed } = fedFetch();
  const answer = await stallWatchFetch(fetch)("/art/a", { signal: caller.signal });
  assert.equal(listening(caller.signal), 0, "nothing is waited for once the headers are in");
  caller.abort();
  feed.chunk(2);
  await assert.rejects(answer.arrayBuffer(), { message: "request cancelled" });

  const left = await stallWatchFetch(fedFetch().fetch)("/art/b");
  networkChanged("offline");
  await assert.rejects(left.arrayBuffer(), { message: "network changed (offline)" });
});

test("a network change aborts an art download, and the scheduler retries every failed part at once", async (t) => {
  t.mock.timers.enable({ apis: ["setInterval", "setTimeout", "Date"], now: 0 });
  const state = { failed: false, retried: 0 };
  const scheduler = new RetryScheduler([
    { name: "mage bodies", failed: () => state.failed, retry: () => { state.retried += 1; } },
    { name: "looks", failed: () => false, retry: () => assert.fail("not failed") },
  ], () => Date.now());
  const stop = onNetworkChange((reason) => {
    if (reason !== "offline") scheduler.networkChanged();
  });
  const answer = await stallWatchFetch(fedFetch().fetch)("/art/body.gz");
  const download = answer.arrayBuffer().catch((error) => { state.failed = true; return error; });
  networkChanged("online");
  assert.equal((await download).message, "network changed (online)");
  assert.equal(state.retried, 0, "the listener ran before the part failed");
  networkChanged("online");
  assert.equal(state.retried, 1);
  assert.equal(scheduler.tries("mage bodies"), 0);
  stop();
});

// --------------------------------------------------------------- retry once

test("a brief server error is tried once more after 1.5 s; the second answer is final", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const cases = [
    [[503, 503], 503],
    [[503, 200], 200],
    [[408, 200], 200],
    [[429, 200], 200],
    [[new Error("reset"), 200], 200],
  ];
  for (const [script, final] of cases) {
    const calls = [];
    const fetch = async (url) => {
      const step = script[calls.length];
      calls.push(url);
      if (step instanceof Error) throw step;
      return new Response("x", { status: step });
    };
    const answered = retryOnceFetch(fetch)("/art/a");
    await flush();
    t.mock.timers.tick(1_499);
    await flush();
    assert.equal(calls.length, 1, `${script}: not before the pause`);
    t.mock.timers.tick(1);
    assert.equal((await answered).status, final, String(script));
    assert.equal(calls.length, 2);
  }
  for (const status of [200, 404, 401]) {
    let calls = 0;
    const answer = await retryOnceFetch(async () => { calls += 1; return new Response("", { status }); })("/art/a");
    assert.equal(answer.status, status);
    assert.equal(calls, 1, `${status} is not tried again`);
  }
});

test("cancelling during the pause ends the request without a second try", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  let calls = 0;
  const controller = new AbortController();
  const fetch = async () => { calls += 1; return new Response("", { status: 503 }); };
  const answered = retryOnceFetch(fetch)("/art/a", { signal: controller.signal });
  await flush();
  controller.abort();
  await assert.rejects(answered, { message: "request cancelled" });
  t.mock.timers.tick(5_000);
  assert.equal(calls, 1);

  const caller = new AbortController();
  caller.abort();
  let tried = 0;
  const failing = async () => { tried += 1; throw new Error("aborted by the caller"); };
  await assert.rejects(retryOnceFetch(failing)("/art/a", { signal: caller.signal }), { message: "aborted by the caller" });
  assert.equal(tried, 1);
});

// ------------------------------------------------------------ the scheduler

test("a failed part is retried 2 s after it is seen, then after 5, 15, 30 and 60 s", () => {
  let now = 0;
  const times = [];
  let failed = true;
  const scheduler = new RetryScheduler([
    { name: "throws", failed: () => { throw new Error("broken"); }, retry: () => assert.fail("never failed") },
    { name: "mage bodies", failed: () => failed, retry: () => { times.push(now); throw new Error("retry failed"); } },
  ], () => now);
  for (now = 0; now <= 180_000; now += 1_000) scheduler.tick();
  assert.deepEqual(times, [2_000, 7_000, 22_000, 52_000, 112_000, 172_000]);
  assert.equal(scheduler.tries("mage bodies"), 6);
  failed = false;
  scheduler.tick();
  assert.equal(scheduler.tries("mage bodies"), 0, "a part that recovers loses its schedule");
  failed = true;
  now = 200_000;
  assert.deepEqual(scheduler.tick(), []);
  now = 202_000;
  assert.deepEqual(scheduler.tick(), ["mage bodies"]);
});

test("after a network change a failed part starts its back-off over: 2 s, then 5 s, not a minute", () => {
  let now = 0;
  const times = [];
  const scheduler = new RetryScheduler([
    { name: "mage bodies", failed: () => true, retry: () => { times.push(now); } },
  ], () => now);
  for (now = 0; now < 60_000; now += 1_000) scheduler.tick();
  assert.deepEqual(times, [2_000, 7_000, 22_000, 52_000], "the back-off had grown before the change");
  now = 60_000;
  assert.deepEqual(scheduler.networkChanged(), ["mage bodies"]);
  for (now = 60_000; now <= 90_000; now += 1_000) scheduler.tick();
  assert.deepEqual(times.slice(4), [60_000, 62_000, 67_000, 82_000]);
});

// ------------------------------------------------------------- pack toggle

function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}

test("switching a pack on and at once off ends off, and the first call is stale", async () => {
  const installed = [];
  const loads = [];
  const toggle = new PackToggle((pack) => installed.push(pack), (signal) => {
    const d = deferred();
    loads.push({ ...d, signal });
    return d.promise;
  });
  const on = toggle.setEnabled(true);
  assert.equal(toggle.status, "loading");
  assert.equal(await toggle.setEnabled(false), "off");
  assert.equal(loads[0].signal.aborted, true);
  loads[0].resolve("pack-1");
  assert.equal(await on, "stale");
  assert.equal(toggle.status, "off");
  assert.deepEqual(installed, [null, null]);

  const again = toggle.setEnabled(true);
  loads[1].resolve("pack-2");
  assert.equal(await again, "ready");
  assert.equal(installed.at(-1), "pack-2");
  assert.equal(await toggle.setEnabled(false), "off");
  assert.equal(await toggle.setEnabled(true), "ready", "the cached pack comes back without a load");
  assert.equal(loads.length, 2);
  assert.equal(installed.at(-1), "pack-2");

  toggle.forget();
  const failing = toggle.setEnabled(true);
  loads[2].reject(new Error("down"));
  assert.equal(await failing, "failed");
  assert.equal(installed.at(-1), null);

  toggle.dispose();
  assert.equal(toggle.status, "off");
  assert.equal(await toggle.setEnabled(true), "off", "a disposed toggle loads nothing");
  assert.equal(loads.length, 3);
});

// ---------------------------------------------------------------------- gzip

test("gzip with limits", async () => {
  const data = new Uint8Array(5000).map((_, i) => i % 7);
  const packed = gzip(data);
  assert.deepEqual(await gunzipLimited(packed, 10_000, 5_000, "Body pack"), data);
  const cases = [
    [new Uint8Array(0), 10_000, 5_000, "Body pack: invalid compressed size"],
    [packed, packed.length - 1, 5_000, "Body pack: invalid compressed size"],
    [packed, 10_000, 4_999, "Body pack: decompressed size limit"],
    [new Uint8Array(40).fill(9), 10_000, 5_000, /^Body pack: unreadable gzip data/],
  ];
  for (const [bytes, compressed, inflated, message] of cases) {
    await assert.rejects(gunzipLimited(bytes, compressed, inflated, "Body pack"), { message });
  }
});

// The largest typed array of bytes that `run` asks for by length (the
// modules look `Uint8Array` up when they call it).
async function largestByteArray(run) {
  const Real = globalThis.Uint8Array;
  let largest = 0;
  globalThis.Uint8Array = new Proxy(Real, {
    construct(target, args, newTarget) {
      if (typeof args[0] === "number") largest = Math.max(largest, args[0]);
      return Reflect.construct(target, args, newTarget);
    },
  });
  try {
    await run();
  } finally {
    globalThis.Uint8Array = Real;
  }
  return largest;
}

test("a trailer that claims more than the file holds allocates no more than the data inflates to", async () => {
  const data = new Uint8Array(3000).map((_, i) => i % 11);
  const packed = gzip(data);
  for (const claim of [73 * MIB, 96 * MIB]) {
    const bytes = packed.slice();
    new DataView(bytes.buffer).setUint32(bytes.length - 4, claim, true);
    const largest = await largestByteArray(() => assert.rejects(gunzipByTrailer(bytes, 10_000, 96 * MIB, "HD object pack"), {
      message: /^HD object pack: (decompressed size differs from the trailer|unreadable gzip data)/,
    }));
    assert.ok(largest <= data.length, `${claim}: asked for ${largest} bytes`);
  }
});

test("a trailer that claims less than the file inflates to stops the inflation at its claim", async () => {
  // Many inflated chunks, so that holding them all would mean gathering them.
  const data = new Uint8Array(4 * MIB).map((_, i) => i % 13);
  const bytes = gzip(data);
  new DataView(bytes.buffer).setUint32(bytes.length - 4, 1000, true);
  const largest = await largestByteArray(() => assert.rejects(gunzipByTrailer(bytes, 1 * MIB, 96 * MIB, "HD object pack"), {
    message: /^HD object pack: decompressed size differs from the trailer$/,
  }));
  assert.ok(largest <= 1000, `asked for ${largest} bytes`);
});

test("the trailer variant is capped by the trailer and checks it exactly", async () => {
  const data = new Uint8Array(3000).map((_, i) => i % 11);
  const packed = gzip(data);
  assert.deepEqual(await gunzipByTrailer(packed, 10_000, 96 * MIB, "HD object pack"), data);
  const withTrailer = (size) => {
    const out = packed.slice();
    new DataView(out.buffer).setUint32(out.length - 4, size, true);
    return out;
  };
  const cases = [
    [packed.slice(0, 17), "HD object pack: invalid compressed size"],
    [withTrailer(0xffffffff), "HD object pack: decompressed size limit"],
    [withTrailer(4), "HD object pack: wrong byte length"],
    // Two gzip members: the trailer counts only the last one.
    [new Uint8Array([...packed, ...gzip(data.subarray(0, 100))]), "HD object pack: decompressed size differs from the trailer"],
  ];
  for (const [bytes, message] of cases) {
    await assert.rejects(gunzipByTrailer(bytes, 10_000, 96 * MIB, "HD object pack"), { message: new RegExp(`^${message}`) });
  }
});

// ------------------------------------------------------------ header families

test("the 12-byte header family", () => {
  const index = { format: "VSFX", version: 1, scale: 2 };
  const data = new Uint8Array([9, 8, 7]);
  const read = (bytes, limit = 1000) => readHeader12(bytes, { magic: "VSFX", prefix: "spell fx pack", limit, indexLimit: 500 });
  const good = read(header12Pack("VSFX", index, data));
  assert.deepEqual(good.index, index);
  assert.deepEqual(good.data, data);
  const cases = [
    [new Uint8Array(11), "invalid size"],
    [header12Pack("VSFX", index, new Uint8Array(2000)), "invalid size"],
    [header12Pack("VPR1", index, data), "bad magic"],
    [header12Pack("VSFX", index, data, { version: 2 }), "unsupported version"],
    [header12Pack("VSFX", index, data, { zero: 1 }), "unsupported version"],
    [header12Pack("VSFX", index, data, { indexLength: 1 }), "truncated index"],
    [header12Pack("VSFX", index, data, { indexLength: 501 }), "truncated index"],
    [header12Pack("VSFX", index, data, { indexLength: 200 }), "truncated index"],
    [header12Pack("VSFX", new Uint8Array([0x22, 0xff, 0x22]), data), "unreadable index"],
    [header12Pack("VSFX", "{not json", data), "unreadable index"],
    [header12Pack("VSFX", { ...index, format: "VPR1" }, data), "unsupported index"],
    [header12Pack("VSFX", { ...index, version: 2 }, data), "unsupported index"],
  ];
  for (const [bytes, reason] of cases) assert.throws(() => read(bytes), { message: `spell fx pack: ${reason}` }, reason);
});

test("the 16-byte header family", () => {
  const index = { format: "VTX1", version: 1 };
  const read = (bytes) => readHeader16(bytes, { magic: "VTX1", prefix: "HD texture pack", indexLimit: 500 });
  const good = read(header16Pack("VTX1", index, new Uint8Array([5, 6])));
  assert.deepEqual(good.index, index);
  assert.equal(good.dataOffset % 4, 0);
  assert.deepEqual(good.data, new Uint8Array([5, 6]));
  const cases = [
    [new Uint8Array(15), "too short"],
    [header16Pack("VSY1", index), "bad magic"],
    [header16Pack("VTX1", index, undefined, { version: 3 }), "unknown version"],
    [header16Pack("VTX1", index, undefined, { indexLength: 0 }), "bad index length"],
    [header16Pack("VTX1", index, undefined, { indexLength: 501 }), "bad index length"],
    [header16Pack("VTX1", index, undefined, { indexLength: 400 }), "bad index length"],
    [header16Pack("VTX1", index, undefined, { dataOffset: 18 }), "bad data offset"],
    [header16Pack("VTX1", index, new Uint8Array(8), { dataOffset: 42 }), "bad data offset"],
    [header16Pack("VTX1", index, undefined, { dataOffset: 400 }).slice(0, 60), "bad data offset"],
    [header16Pack("VTX1", "nope"), "index is not JSON"],
  ];
  for (const [bytes, reason] of cases) assert.throws(() => read(bytes), { message: `HD texture pack: ${reason}` }, reason);
});

test("the 8-byte header family, with the HD packs' body aligned to 4", () => {
  const read = (bytes, align) => readHeader8(bytes, { magic: "MWB1", prefix: "Body pack", limit: 1000, align });
  const body = new Uint8Array([1, 2, 3]);
  const header = { v: 1, mage: "x" };
  assert.deepEqual(read(header8Pack("MWB1", header, body)).body, body);
  const aligned = read(header8Pack("MWB1", header, body, { align: 4 }), 4);
  assert.equal(aligned.bodyOffset % 4, 0);
  assert.deepEqual(aligned.body, body);
  const cases = [
    [new Uint8Array(7), "wrong byte length"],
    [header8Pack("MWB1", header, new Uint8Array(1000)), "wrong byte length"],
    [header8Pack("MWH1", header, body), "unsupported magic"],
    [header8Pack("MWB1", header, body, { headerLength: 500 }), "truncated header"],
    [header8Pack("MWB1", "{v:1}", body), "header is not JSON"],
    [header8Pack("MWB1", { v: 2 }, body), "unsupported version"],
    [header8Pack("MWB1", "1", body), "unsupported version"],
  ];
  for (const [bytes, reason] of cases) assert.throws(() => read(bytes), { message: `Body pack: ${reason}` }, reason);
});

test("a placeholder pack is refused unless the page allows placeholders", () => {
  const storage = (value) => ({ getItem: (key) => (key === "vq.art.texPlaceholder" ? value : null) });
  assert.equal(placeholdersAllowed(storage("1")), true);
  assert.equal(placeholdersAllowed(storage("0")), false);
  assert.equal(placeholdersAllowed({ getItem: () => { throw new Error("denied"); } }), false);
  assert.throws(() => refusePlaceholder({ placeholder: true }, "HD prop pack"), { message: "HD prop pack: a placeholder pack (never shipped) - refused" });
  refusePlaceholder({ placeholder: true }, "HD prop pack", true);
  refusePlaceholder({ placeholder: false }, "HD prop pack");
});

test("manifest entries written by the fixture pass the readers", async () => {
  const bytes = gzip(new Uint8Array(10));
  const e = manifestEntry("male", "/art/body-male.mwb.gz", bytes);
  const list = await readLenientList(undefined, siteFetch({ "/art/bodies.json": { bodies: [e] } }), lenientManifests.bodies);
  assert.deepEqual(list, [e]);
});
