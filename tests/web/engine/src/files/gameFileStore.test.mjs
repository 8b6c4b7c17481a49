import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { FetchFailure, failureKind } from "../../../../../web/engine/src/files/fetching.js";
import {
  CaseInsensitiveFiles,
  GameFileStore,
  gridFolderNumber,
  readLatin1,
  readRequired,
} from "../../../../../web/engine/src/files/gameFileStore.js";
import { answer, instantSleep, jsonAnswer, scriptedFetch } from "../fixtures/fetch.js";

// A server of game files: `files` by URL, anything else 404. Counts asks per URL.
function fileServer(files) {
  const asks = new Map();
  const fetch = scriptedFetch((url) => {
    asks.set(url, (asks.get(url) ?? 0) + 1);
    const body = files[url];
    if (body === undefined) return answer(404);
    if (typeof body === "function") return body();
    if (body instanceof Error || typeof body.status === "number") return body;
    return typeof body === "string" || body instanceof Uint8Array ? answer(200, body) : jsonAnswer(body);
  });
  fetch.asks = asks;
  return fetch;
}

const quick = { sleep: instantSleep(), random: () => 0 };

describe("GameFileStore.read", () => {
  test("fetches the percent-encoded path under the base as bytes", async () => {
    const fetch = fileServer({ "/game/Images/Big%20Tree.cim": new Uint8Array([1, 2, 3]) });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    assert.deepEqual(await store.read("Images/Big Tree.cim"), new Uint8Array([1, 2, 3]));
  });

  test("a missing file is nothing, and a later read asks again", async () => {
    const fetch = fileServer({});
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    assert.equal(await store.read("Sounds/none.wav"), undefined);
    assert.equal(await store.read("Sounds/none.wav"), undefined);
    assert.equal(fetch.asks.get("/game/Sounds/none.wav"), 2);
  });

  test("paths differing only in letter case share one fetch; grid-folder files are fetched every time", async () => {
    const fetch = fileServer({
      "/game/Images/Foo.cim": "foo",
      "/game/images/foo.cim": "foo",
      "/game/Grids/Grid105/GRID.DAT": "grid",
    });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    const [a, b] = await Promise.all([store.read("Images/Foo.cim"), store.read("images/foo.cim")]);
    assert.equal(a, b);
    await store.read("Images/Foo.cim");
    assert.equal(fetch.calls.length, 1);

    await store.read("Grids/Grid105/GRID.DAT");
    await store.read("Grids/Grid105/GRID.DAT");
    assert.equal(fetch.asks.get("/game/Grids/Grid105/GRID.DAT"), 2);
  });

  test("a failed fetch is tried again on the next read", async () => {
    let calls = 0;
    const fetch = fileServer({ "/game/Misc.dat": () => (++calls === 1 ? new Error("offline") : answer(200, "m")) });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: { ...quick, tries: 1 } });
    const error = await store.read("Misc.dat").catch((e) => e);
    assert.equal(failureKind(error), "connection");
    assert.equal(new TextDecoder().decode(await store.read("Misc.dat")), "m");
  });

  test("a signed-out answer propagates", async () => {
    const fetch = fileServer({ "/game/World.dat": answer(401) });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    await assert.rejects(store.read("World.dat"), (e) => failureKind(e) === "signed-out");
  });

  test("retries go to the store's onRetry with a label, and its failure is ignored", async () => {
    const heard = [];
    const fetch = fileServer({ "/game/Arenas.dat": (() => { let n = 0; return () => (n++ ? answer(200, "a") : answer(503)); })() });
    const store = new GameFileStore("/game", "manifest", {
      fetch,
      retry: quick,
      onRetry: (...args) => {
        heard.push(args);
        throw new Error("indicator broke");
      },
    });
    assert.equal(new TextDecoder().decode(await store.read("Arenas.dat")), "a");
    assert.deepEqual(heard, [["Arenas.dat", 1, "status 503"]]);
  });

  test("a read with a signal rejects with its reason when cancelled", async () => {
    const fetch = fileServer({ "/game/Slow.dat": () => new Promise(() => {}) });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    const controller = new AbortController();
    const pending = store.read("Slow.dat", { signal: controller.signal });
    controller.abort(new Error("closed"));
    await assert.rejects(pending, /closed/);
  });

  test('"." and ".." segments, also percent-encoded, are refused without a fetch', async () => {
    const fetch = fileServer({});
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    for (const path of ["../secret", "Grids/../../etc", "./Arenas.dat", "a/%2e%2E/b", "%2E", "Textures/..", "x/%2e"]) {
      await assert.rejects(store.read(path), /refused path/, path);
    }
    await assert.rejects(store.list("Grids/.."), /refused path/);
    assert.equal(fetch.calls.length, 0);
    // Dots inside a name are ordinary, and so are bad escapes.
    await store.read("a/..b/c.d/%zz");
    assert.deepEqual(fetch.calls.map((c) => c.url), ["/game/a/..b/c.d/%25zz"]);
  });
});

describe("GameFileStore.list", () => {
  test("manifest mode: a grid folder reads its own index, with no-cache", async () => {
    const fetch = fileServer({
      "/game-derived/files/105.json": { "grids/grid105": ["GRID.DAT", "World.dat"], "grids/grid105/light": ["a.col"] },
    });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    assert.deepEqual(await store.list("/Grids/Grid105/"), ["GRID.DAT", "World.dat"]);
    assert.deepEqual(await store.list("Grids/Grid105/Light"), ["a.col"]);
    assert.equal(fetch.calls[0].init.cache, "no-cache");
    assert.ok(fetch.calls.every((c) => c.url === "/game-derived/files/105.json"));
  });

  test("manifest mode: other folders share one fetch of the files' index", async () => {
    const fetch = fileServer({
      "/game-derived/files.json": { "grids/grid171": ["GRID.DAT"], sounds: ["boom.wav"], "grids/grid07": ["x"] },
    });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    const [a, b, c, d] = await Promise.all([
      store.list("grids/grid171"),
      store.list("Sounds"),
      store.list("Grids/Grid07"),
      store.list("nowhere"),
    ]);
    assert.deepEqual([a, b, c, d], [["GRID.DAT"], ["boom.wav"], ["x"], []]);
    assert.equal(fetch.calls.length, 1);
    assert.equal(fetch.calls[0].url, "/game-derived/files.json");
    assert.equal(fetch.calls[0].init.cache, "no-cache");
  });

  test("manifest mode: a missing index lists nothing and is asked again; a missing grid index too", async () => {
    const fetch = fileServer({});
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    assert.deepEqual(await store.list("sounds"), []);
    assert.deepEqual(await store.list("sounds"), []);
    assert.deepEqual(await store.list("grids/grid200"), []);
    assert.equal(fetch.asks.get("/game-derived/files.json"), 2);
  });

  test("manifest mode: a failed index fetch propagates and is dropped", async () => {
    let n = 0;
    const fetch = fileServer({ "/game-derived/files.json": () => (n++ ? jsonAnswer({ sounds: ["a"] }) : answer(403)) });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    await assert.rejects(store.list("sounds"), (e) => failureKind(e) === "signed-out");
    assert.deepEqual(await store.list("sounds"), ["a"]);
  });

  test("manifest mode: an index that is not a map of arrays lists nothing", async () => {
    const fetch = fileServer({ "/game-derived/files.json": { sounds: "boom.wav", constructor: ["x"] } });
    const store = new GameFileStore("/game", "manifest", { fetch, retry: quick });
    assert.deepEqual(await store.list("sounds"), []);
    assert.deepEqual(await store.list("toString"), []);
  });

  test("dir mode: asks the folder's listing URL; a missing listing is empty", async () => {
    const fetch = fileServer({ "/game/Grids/Grid07/Light%20Maps/?list": ["a.col", "B.COL"] });
    const store = new GameFileStore("/game/", "dir", { fetch, retry: quick });
    assert.deepEqual(await store.list("Grids/Grid07/Light Maps"), ["a.col", "B.COL"]);
    assert.deepEqual(await store.list("Grids/Grid08"), []);
  });
});

test("gridFolderNumber knows the rebuilt grid folders only", () => {
  const cases = [
    ["grids/grid101", "101"],
    ["/Grids/Grid170/x", "170"],
    ["GRIDS/GRID181", "181"],
    ["grids/grid250/light/a.col", "250"],
    ["grids/grid100", undefined],
    ["grids/grid171", undefined],
    ["grids/grid180", undefined],
    ["grids/grid251", undefined],
    ["grids/grid07", undefined],
    ["grids/grid1050", undefined],
    ["x/grids/grid105", undefined],
  ];
  for (const [path, n] of cases) assert.equal(gridFolderNumber(path), n, path);
});

// A source made of a folder listing and files, counting listings.
function memorySource(listings, files = {}) {
  const lists = [];
  const reads = [];
  return {
    lists,
    reads,
    async list(dir) {
      lists.push(dir);
      const entry = listings[dir];
      if (entry instanceof Error) throw entry;
      return entry ?? [];
    },
    async read(path) {
      reads.push(path);
      return files[path];
    },
  };
}

describe("CaseInsensitiveFiles", () => {
  test("matches names without regard to case and reads under the listed name", async () => {
    const source = memorySource({ sounds: ["boom.wav"] }, { "sounds/boom.wav": new Uint8Array([0x41, 0xe9]) });
    const files = new CaseInsensitiveFiles(source);
    assert.equal(await files.has("sounds/Boom.WAV"), true);
    assert.equal(await files.has("Sounds/other.wav"), false);
    assert.equal(await files.readText("sounds/BOOM.wav"), "A\u00e9");
    assert.deepEqual(source.reads, ["sounds/boom.wav"]);
    assert.deepEqual(source.lists, ["sounds"]);
  });

  test("an unlisted file is nothing, without asking the source", async () => {
    const source = memorySource({ sounds: [] });
    const files = new CaseInsensitiveFiles(source);
    assert.equal(await files.read("sounds/x.wav"), undefined);
    assert.equal(await files.readText("sounds/x.wav"), undefined);
    assert.deepEqual(source.reads, []);
  });

  test("a connection or sign-in failure of the listing propagates and is asked again; others give an empty folder", async () => {
    const down = new FetchFailure("x", "connection");
    const listings = { a: down, b: new Error("odd") };
    const source = memorySource(listings);
    const files = new CaseInsensitiveFiles(source);
    await assert.rejects(files.has("a/x"), (e) => e === down);
    listings.a = ["x"];
    assert.equal(await files.has("a/X"), true);
    assert.equal(await files.has("b/x"), false);
    listings.b = ["x"];
    assert.equal(await files.has("b/x"), false);
    assert.deepEqual(source.lists, ["a", "a", "b"]);
  });

  test("a name without a folder is looked up in the root listing", async () => {
    const source = memorySource({ "": ["Arenas.dat"] }, { "Arenas.dat": new Uint8Array([65]) });
    const files = new CaseInsensitiveFiles(source);
    assert.equal(await files.readText("ARENAS.DAT"), "A");
  });
});

describe("readLatin1 and readRequired", () => {
  test("readLatin1 gives one character per byte, or nothing for a missing file", async () => {
    const all = new Uint8Array(256).map((_, i) => i);
    const source = memorySource({}, { "a.txt": all });
    const text = await readLatin1(source, "a.txt");
    assert.equal(text.length, 256);
    assert.equal(text.charCodeAt(255), 255);
    assert.equal(text.charCodeAt(0), 0);
    assert.equal(await readLatin1(source, "missing.txt"), undefined);
  });

  test("readRequired turns absence into a missing failure", async () => {
    const source = memorySource({}, { "Grids/Grid07/GRID.DAT": new Uint8Array([1]) });
    assert.deepEqual(await readRequired(source, "Grids/Grid07/GRID.DAT"), new Uint8Array([1]));
    const error = await readRequired(source, "Grids/Grid07/Misc.dat").catch((e) => e);
    assert.equal(failureKind(error), "missing");
    assert.equal(error.message, "missing game file: Grids/Grid07/Misc.dat");
  });
});
