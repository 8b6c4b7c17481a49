import { describe, test } from "node:test";
import assert from "node:assert/strict";

import {
  cutFrame, halveFrame, mipChain, decodeRequest, decodeChecked, DecodeWorkerPool, WorkerLost, createPartQueue, emptyFrame, imageHeaderSize,
} from "../../../../../web/engine/src/art/fxDecode.js";
import { SpellSkinPack } from "../../../../../web/engine/src/art/packs/skinPack.js";
import { LookRgbaPack } from "../../../../../web/engine/src/art/packs/characterPacks.js";
import { PropPack } from "../../../../../web/engine/src/art/packs/propPack.js";
import { readSpellFxPack } from "../../../../../web/engine/src/art/packs/spellFxPack.js";
import { skinPackBytes, lookRgbaPackBytes, propPackBytes, spellFxPackBytes } from "../fixtures/artPacks.js";
import { pngBytes, pngDecoder, redeclaredPng } from "../fixtures/png.js";
import { webpHeader } from "../fixtures/webp.js";

// An RGBA atlas {width, height, data} from a pixel rule.
function atlas(width, height, pixel) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(pixel(x, y), 4 * (y * width + x));
  return { width, height, data };
}

const unpack = (word) => [word & 255, (word >>> 8) & 255, (word >>> 16) & 255, word >>> 24];

describe("cutting a frame", () => {
  test("colour, light and see-through strength of a pixel", () => {
    const cases = [
      // [rgba, light, intensity, colour, strength]
      [[255, 128, 0, 255], 1, 1, [255, 128, 0, 255], 31],
      [[255, 128, 0, 128], 1, 1, [255, 128, 0, 128], 16],
      [[100, 50, 10, 255], 2, 1, [200, 100, 20, 255], 12],
      [[200, 150, 10, 255], 1.5, 1, [255, 225, 15, 255], 24],
      [[255, 255, 255, 255], 1, 0.5, [255, 255, 255, 255], 16],
      [[255, 0, 0, 128], 1, 3, [255, 0, 0, 128], 31],
    ];
    for (const [pixel, light, intensity, colour, strength] of cases) {
      const level = cutFrame(atlas(1, 1, () => pixel), 0, 0, 1, 1, 1, 1, 0, 0, light, intensity);
      assert.deepEqual(unpack(level.rgba[0]), colour, `${pixel} × ${light}`);
      assert.equal(level.inten[0], strength, `${pixel} × ${intensity}`);
    }
  });

  test("the content rectangle is cut column by column with each column's bounds and the mask's glow", () => {
    // 4 × 3 atlas; the crop (1, 0, 2 × 3) has column 0 transparent in row 0
    // and column 1 transparent everywhere but row 1.
    const src = atlas(4, 3, (x, y) => {
      const seen = (x === 1 && y > 0) || (x === 2 && y === 1);
      return seen ? [10 * x, 10 * y, 5, 255] : [9, 9, 9, 0];
    });
    const mask = atlas(4, 3, (x, y) => [50 + 10 * x + y, 0, 0, 255]);
    const level = cutFrame(src, 1, 0, 2, 3, 6, 5, 3, 1, 1, 1, mask);
    assert.deepEqual([level.w, level.h, level.ox, level.oy, level.cw, level.ch], [6, 5, 3, 1, 2, 3]);
    assert.deepEqual([...level.top], [1, 1]);
    assert.deepEqual([...level.bottom], [2, 1]);
    assert.equal(level.rgba[0], 0, "a transparent texel is 0");
    assert.deepEqual(unpack(level.rgba[2]), [10, 20, 5, 255], "column 0, row 2 is atlas (1, 2)");
    assert.deepEqual(unpack(level.rgba[1 * 3 + 1]), [20, 10, 5, 255], "column 1, row 1 is atlas (2, 1)");
    assert.deepEqual([...level.emit], [0, 61, 62, 0, 71, 0]);
  });
});

describe("halving", () => {
  test("a 3 × 3 content at (1, 1) halves to 2 × 2 at (0, 0), averaging what lies inside", () => {
    const level = cutFrame(atlas(3, 3, (x, y) => [40 * x, 40 * y, 90, x === 2 && y === 2 ? 100 : 200]), 0, 0, 3, 3, 4, 4, 1, 1);
    const half = halveFrame(level);
    assert.deepEqual([half.w, half.h, half.ox, half.oy, half.cw, half.ch], [2, 2, 0, 0, 2, 2]);
    // Cell (0, 0) holds only the source texel (0, 0) of the content: alpha
    // round(200 / 4) = 50, strength round(s / 4).
    const s00 = level.inten[0];
    assert.deepEqual(unpack(half.rgba[0]), [0, 0, 90, 50]);
    assert.equal(half.inten[0], Math.floor(s00 / 4 + 0.5));
    // Cell (1, 1) holds content texels (1..2, 1..2): alpha (3 × 200 + 100)/4,
    // red weighted by alpha.
    const red = Math.floor((40 * 200 + 80 * 200 + 40 * 200 + 80 * 100) / 700 + 0.5);
    const cell = unpack(half.rgba[3]);
    assert.equal(cell[0], red);
    assert.equal(cell[3], 175);
    assert.deepEqual([...half.top], [0, 0]);
    assert.deepEqual([...half.bottom], [1, 1]);
  });

  test("faint cells vanish, the largest glow of a visible source survives", () => {
    const src = atlas(2, 2, (x, y) => [200, 200, 200, x === 0 && y === 0 ? 255 : x === 1 && y === 1 ? 1 : 0]);
    const mask = atlas(2, 2, (x, y) => [x === 1 && y === 1 ? 250 : 30, 0, 0, 255]);
    const half = halveFrame(cutFrame(src, 0, 0, 2, 2, 2, 2, 0, 0, 1, 1, mask));
    assert.equal(half.rgba[0] >>> 24, 64);
    assert.equal(half.emit[0], 250, "the faint texel still has alpha and its glow is the largest");
    const faint = halveFrame(cutFrame(atlas(2, 2, () => [255, 0, 0, 1]), 0, 0, 1, 1, 2, 2, 0, 0));
    assert.equal(faint.rgba[0], 0);
    assert.equal(faint.top[0], -1, "a cell with no alpha and no strength stays empty");
  });

  test("the mip chain: one more level while the remaining scale is above 1", () => {
    const base = cutFrame(atlas(16, 16, () => [1, 2, 3, 255]), 0, 0, 16, 16, 16, 16, 0, 0);
    for (const [scale, levels] of [[1, 1], [2, 2], [3, 3], [4, 3], [8, 4]]) {
      assert.equal(mipChain(base, scale).levels.length, levels, `scale ${scale}`);
    }
    assert.deepEqual(mipChain(base, 4).levels.map((l) => l.w), [16, 8, 4]);
    const empty = emptyFrame(8, 6, 2);
    assert.deepEqual(empty.levels.map((l) => [l.w, l.h, l.cw, l.ch, l.top[0]]), [[8, 6, 1, 1, -1], [4, 3, 1, 1, -1]]);
  });
});

describe("decoding a request on the page", () => {
  test("both images decoded, each job cut with its gains and scale", async () => {
    const png = pngBytes(4, 2, (x, y) => [10 * x, 20 * y, 30, 255]);
    const glow = pngBytes(4, 2, (x) => [x * 60, 0, 0, 255]);
    const frames = await decodeRequest({
      atlas: { bytes: png, codec: "png", width: 4, height: 2 },
      mask: { bytes: glow, codec: "png", width: 4, height: 2 },
      jobs: [{ x: 2, y: 0, cw: 2, ch: 2, w: 4, h: 4, ox: 1, oy: 1, light: 2, scale: 2 }, { x: 0, y: 1, cw: 1, ch: 1, w: 1, h: 1, ox: 0, oy: 0, scale: 1 }],
    }, pngDecoder);
    assert.equal(frames.length, 2);
    assert.equal(frames[0].levels.length, 2);
    assert.deepEqual(unpack(frames[0].levels[0].rgba[1]), [40, 40, 60, 255], "atlas (2, 1) at light 2");
    assert.equal(frames[0].levels[0].emit[2], 180);
    assert.deepEqual(unpack(frames[1].levels[0].rgba[0]), [0, 20, 30, 255]);
  });

  test("an image that decodes to another size than declared fails", async () => {
    const png = pngBytes(4, 2, () => [1, 1, 1, 255]);
    await assert.rejects(decodeChecked(pngDecoder, { bytes: png, codec: "png", width: 4, height: 3 }), { message: "the image is 4x2, the pack declares 4x3" });
    await assert.rejects(decodeChecked(async () => ({ width: 4, height: 2, data: new Uint8Array(31) }), { bytes: png, codec: "png", width: 4, height: 2 }), {
      message: "decoded size differs",
    });
  });
});

// A stand-in worker: records what it is sent; the test answers.
class FakeWorker {
  sent = [];
  terminated = false;
  postMessage(message, transfer) {
    if (this.refuse) throw new Error("cannot post");
    this.sent.push({ message, transfer });
  }
  terminate() {
    this.terminated = true;
  }
  answer(i, fields) {
    this.onmessage({ data: { id: this.sent[i].message.id, ...fields } });
  }
}

const request = (low = false) => ({ atlas: { bytes: Uint8Array.of(1, 2, 3), codec: "png", width: 1, height: 1 }, jobs: [], low });
const settle = (promise) => promise.then((v) => ({ value: v }), (e) => ({ error: e }));

describe("the decode worker pool", () => {
  test("three urgent requests in the worker at once; the fourth waits for an answer", async () => {
    const worker = new FakeWorker();
    let made = 0;
    const pool = new DecodeWorkerPool(() => {
      made += 1;
      return worker;
    });
    const results = [1, 2, 3, 4].map(() => pool.cut(request()));
    assert.equal(worker.sent.length, 3);
    assert.equal(made, 1, "one worker, started with the first request");
    worker.answer(0, { frames: ["a"] });
    assert.equal(worker.sent.length, 4);
    worker.answer(1, { error: "bad image" });
    worker.answer(2, {});
    worker.answer(3, { frames: [] });
    assert.deepEqual(await results[0], ["a"]);
    await assert.rejects(results[1], { message: "bad image" });
    await assert.rejects(results[2], { message: "decode failed" });
    assert.deepEqual(pool.stats, { done: 2, failed: 2, lost: 0 });
    worker.onmessage({ data: { id: 99, frames: [] } });
    assert.deepEqual(pool.stats, { done: 2, failed: 2, lost: 0 }, "an answer for no request is ignored");
  });

  test("a background request waits until every urgent one has answered", () => {
    const worker = new FakeWorker();
    const pool = new DecodeWorkerPool(() => worker);
    pool.cut(request());
    pool.cut(request(true));
    pool.cut(request());
    assert.deepEqual(worker.sent.map((s) => s.message.id), [1, 3]);
    worker.answer(0, { frames: [] });
    assert.equal(worker.sent.length, 2);
    worker.answer(1, { frames: [] });
    assert.deepEqual(worker.sent.map((s) => s.message.id), [1, 3, 2]);
    pool.cut(request());
    assert.equal(worker.sent.length, 4, "urgent requests join a background one in the worker");
  });

  test("the image bytes are copies, transferred; the caller's stay intact", () => {
    const worker = new FakeWorker();
    const pool = new DecodeWorkerPool(() => worker);
    const req = { ...request(), mask: { bytes: Uint8Array.of(9), codec: "png", width: 1, height: 1 } };
    pool.cut(req);
    const { message, transfer } = worker.sent[0];
    assert.notEqual(message.req.atlas.bytes, req.atlas.bytes);
    assert.deepEqual([...message.req.atlas.bytes], [1, 2, 3]);
    assert.deepEqual(transfer, [message.req.atlas.bytes.buffer, message.req.mask.bytes.buffer]);
    assert.equal(message.req.low, undefined);
  });

  test("a lost worker rejects everything with WorkerLost, and every later cut at once", async () => {
    const cases = [
      ["answers lost", (w) => w.answer(0, { lost: true })],
      ["raises an error", (w) => w.onerror(new Event("error"))],
      ["sends an unreadable message", (w) => w.onmessageerror(new Event("messageerror"))],
    ];
    for (const [name, lose] of cases) {
      const worker = new FakeWorker();
      const pool = new DecodeWorkerPool(() => worker);
      const results = [request(), request(), request(), request(), request(true)].map((r) => settle(pool.cut(r)));
      lose(worker);
      const outcomes = await Promise.all(results);
      assert.ok(outcomes.every((o) => o.error instanceof WorkerLost && o.error.message === "the decode worker was lost"), name);
      assert.equal(pool.alive, false);
      assert.equal(worker.terminated, true);
      assert.equal(pool.stats.lost, 5);
      await assert.rejects(pool.cut(request()), (e) => e instanceof WorkerLost && e.message === "no decode worker");
    }
  });

  test("a worker that cannot be made or posted to loses the pool", async () => {
    const unmade = new DecodeWorkerPool(() => {
      throw new Error("no workers here");
    });
    await assert.rejects(unmade.cut(request()), (e) => e instanceof WorkerLost);
    assert.equal(unmade.lost, true);
    const worker = new FakeWorker();
    worker.refuse = true;
    const refusing = new DecodeWorkerPool(() => worker);
    await assert.rejects(refusing.cut(request()), (e) => e instanceof WorkerLost && e.message === "the decode worker was lost");
    assert.equal(worker.terminated, true);
  });
});

describe("the part queue", () => {
  // A fake clock and timer: `tick` runs the timers that are due.
  function fakeTime() {
    let t = 0;
    const timers = [];
    return {
      now: () => t,
      later: (fn) => timers.push(fn),
      advance: (ms) => {
        t += ms;
      },
      pending: () => timers.length,
      async tick() {
        const due = timers.splice(0);
        for (const fn of due) fn();
        for (let i = 0; i < 5; i++) await Promise.resolve();
      },
    };
  }

  test("tasks run one at a time, each after a turn of the event loop, whatever the one before did", async () => {
    const time = fakeTime();
    const queue = createPartQueue(time);
    const log = [];
    const first = queue(async () => {
      log.push("first");
      throw new Error("broken part");
    });
    const second = queue(async () => {
      log.push("second");
      return 2;
    });
    await Promise.resolve();
    assert.deepEqual(log, [], "nothing runs before the timer");
    await time.tick();
    assert.deepEqual(log, ["first"]);
    await assert.rejects(first, { message: "broken part" });
    await time.tick();
    assert.deepEqual(log, ["first", "second"]);
    assert.equal(await second, 2);
  });

  test("yieldIfDue gives the event loop back once 6 ms have passed since the task started or last yielded", async () => {
    const time = fakeTime();
    const queue = createPartQueue(time);
    const marks = [];
    const done = queue(async (yieldIfDue) => {
      for (const spend of [2, 3, 1, 5, 6]) {
        time.advance(spend);
        const before = time.pending();
        const step = yieldIfDue();
        marks.push(time.pending() > before ? "yield" : "go on");
        await step;
      }
    });
    await time.tick();
    for (let i = 0; i < 10 && time.pending(); i++) await time.tick();
    await done;
    // 2, 5 (under 6), 6 → yield; then 5 → go on, 11 → yield.
    assert.deepEqual(marks, ["go on", "go on", "yield", "go on", "yield"]);
  });
});

// ------------------------------------------------------------ image headers

describe("an image's own header, read before decoding", () => {
  test("the codec and size of PNG and of the three WebP kinds; other images are refused", () => {
    const png = pngBytes(5, 3, () => [1, 2, 3, 255]);
    const cases = [
      [png, { codec: "png", width: 5, height: 3 }],
      [redeclaredPng(png, 12000, 12000), { codec: "png", width: 12000, height: 12000 }],
      [webpHeader("VP8 ", 640, 480), { codec: "webp", width: 640, height: 480 }],
      [webpHeader("VP8L", 16384, 1), { codec: "webp", width: 16384, height: 1 }],
      [webpHeader("VP8X", 12000, 9000), { codec: "webp", width: 12000, height: 9000 }],
      [Uint8Array.of(0xff, 0xd8, 0xff, 0xe0, ...new Uint8Array(40)), "not a PNG or WebP image"],
      [new TextEncoder().encode("GIF89a" + "\0".repeat(40)), "not a PNG or WebP image"],
      [png.subarray(0, 20), "not a PNG or WebP image"],
      [webpHeader("VP8 ", 1, 1).map((b, i) => (i === 23 ? 0 : b)), "unreadable image header"],
      [webpHeader("VP8X", 1, 1).map((b, i) => (i === 12 ? 65 : b)), "unreadable image header"],
    ];
    for (const [bytes, expected] of cases) {
      if (typeof expected === "string") assert.throws(() => imageHeaderSize(bytes), { message: expected });
      else assert.deepEqual(imageHeaderSize(bytes), expected);
    }
  });

  test("an image whose header differs from its declared codec or size never reaches the decoder", async () => {
    const png = pngBytes(16, 8, () => [1, 2, 3, 255]);
    const seen = [];
    const decoder = async (bytes, codec) => {
      seen.push(codec);
      return pngDecoder(bytes, codec);
    };
    const cases = [
      [{ bytes: redeclaredPng(png, 12000, 12000), codec: "png" }, "the image is 12000x12000, the pack declares 16x8"],
      [{ bytes: webpHeader("VP8X", 12000, 12000), codec: "webp" }, "the image is 12000x12000, the pack declares 16x8"],
      [{ bytes: webpHeader("VP8L", 16, 8), codec: "png" }, "a webp image where png was declared"],
      [{ bytes: png, codec: "webp" }, "a png image where webp was declared"],
    ];
    for (const [image, message] of cases) {
      await assert.rejects(decodeChecked(decoder, { ...image, width: 16, height: 8 }), { message });
    }
    assert.deepEqual(seen, []);
    assert.equal((await decodeChecked(decoder, { bytes: png, codec: "png", width: 16, height: 8 })).width, 16);
  });

  // A copy of a 12-byte-family pack whose blob `blob` declares width ×
  // height in its PNG header, the index unchanged.
  function withHugeBlob(pack, blob, width, height) {
    const out = pack.slice();
    const length = new DataView(out.buffer).getUint32(8, true);
    const entry = JSON.parse(new TextDecoder().decode(out.subarray(12, 12 + length))).blobs[blob];
    const at = 12 + length + entry.offset;
    out.set(redeclaredPng(out.subarray(at, at + entry.length), width, height), at);
    return out;
  }

  test("every atlas pack reader refuses a small PNG that declares 12000 x 12000 before decoding it", async () => {
    const queue = (task) => Promise.resolve().then(() => task(async () => {}));
    const readers = [
      ["spell skin", skinPackBytes(), async (bytes, decoder) => {
        const pack = new SpellSkinPack(bytes, decoder, { queue });
        pack.warm();
        await pack.settled();
        return pack.failures;
      }, "flight: the image is 12000x12000, the pack declares 16x8"],
      ["look rgba", lookRgbaPackBytes(), async (bytes, decoder) => {
        const pack = new LookRgbaPack(bytes, decoder);
        pack.warm();
        await pack.settled();
        return pack.failures;
      }, "walk: the image is 12000x12000, the pack declares 16x6"],
      ["props", propPackBytes(), async (bytes, decoder) => {
        const pack = new PropPack(bytes, decoder);
        await pack.warm(["tree"]);
        return pack.failures;
      }, "tree: the image is 12000x12000, the pack declares 8x6"],
      ["spell effects", spellFxPackBytes(), async (bytes, decoder) => {
        const pack = readSpellFxPack(bytes, decoder);
        await pack.warmBlob(0);
        return pack.failures;
      }, "blob 0: the image is 12000x12000, the pack declares 16x6"],
    ];
    for (const [name, bytes, decodeAll, failure] of readers) {
      const huge = [];
      const decoder = async (png, codec) => {
        const width = new DataView(png.buffer, png.byteOffset).getUint32(16);
        if (width > 8192) huge.push(width);
        return width > 8192 ? Promise.reject(new Error("the decoder was handed the huge image")) : pngDecoder(png, codec);
      };
      const failures = await decodeAll(withHugeBlob(bytes, 0, 12000, 12000), decoder);
      assert.deepEqual(huge, [], name);
      assert.ok(failures.includes(failure), `${name}: ${failures}`);
    }
  });
});

