// Decoding spell-effect art: an atlas image (WebP or PNG) and its frame
// rectangles become compact column-major frames with see-through strengths,
// an optional glow, per-column bounds and a chain of 2 × 2 mip levels. The
// same steps run in the "fx-decode" worker and, without it, on the page.
// Decoding a whole atlas is too slow for a frame, so the spell-effect packs
// hand their jobs to the worker through `DecodeWorkerPool`; spell skins
// always decode on the page, one part at a time through `partQueue`.

// Rounds to the nearest integer, halves upwards.
const round = (v) => Math.floor(v + 0.5);

const URGENT_IN_FLIGHT = 3;
const SLICE_MS = 6;

// ------------------------------------------------------------ images

// The page's image decoder: bytes of a WebP or PNG image → {width, height,
// data} with straight (not premultiplied) RGBA bytes, row-major.
export async function decodeImage(bytes, codec) {
  const type = codec === 'webp' ? 'image/webp' : 'image/png';
  const bitmap = await createImageBitmap(new Blob([bytes], { type }), { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  try {
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    if (!context) throw new Error('no 2D context');
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, bitmap.width, bitmap.height);
    return { width: bitmap.width, height: bitmap.height, data };
  } finally {
    bitmap.close();
  }
}

const PNG_SIGNATURE = [137, 80, 78, 71, 13, 10, 26, 10];
const fourcc = (bytes, at) => String.fromCharCode(bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);

// The codec and size an image declares in its header ({codec, width,
// height}), read without decoding anything. Browsers decode whatever format
// they recognise, whatever type the blob is given, so anything that is not a
// PNG or a WebP is refused here rather than handed on.
export function imageHeaderSize(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length >= 24 && PNG_SIGNATURE.every((b, i) => bytes[i] === b)) {
    if (fourcc(bytes, 12) !== 'IHDR' || view.getUint32(8) !== 13) throw new Error('unreadable image header');
    return { codec: 'png', width: view.getUint32(16), height: view.getUint32(20) };
  }
  if (bytes.length >= 30 && fourcc(bytes, 0) === 'RIFF' && fourcc(bytes, 8) === 'WEBP') {
    const chunk = fourcc(bytes, 12);
    if (chunk === 'VP8 ' && bytes[23] === 0x9d && bytes[24] === 0x01 && bytes[25] === 0x2a) {
      return { codec: 'webp', width: view.getUint16(26, true) & 0x3fff, height: view.getUint16(28, true) & 0x3fff };
    }
    if (chunk === 'VP8L' && bytes[20] === 0x2f) {
      const bits = view.getUint32(21, true);
      return { codec: 'webp', width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
    }
    if (chunk === 'VP8X') {
      const u24 = (at) => bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
      return { codec: 'webp', width: u24(24) + 1, height: u24(27) + 1 };
    }
    throw new Error('unreadable image header');
  }
  throw new Error('not a PNG or WebP image');
}

// The cap on either side of an image whose size no pack index declares (the
// HUD's icon sheets): the largest side any pack format allows its atlases.
export const IMAGE_MAX_SIDE = 8192;

// The header of an image that should be of `codec`, or the refusal.
function headerOf(bytes, codec) {
  const head = imageHeaderSize(bytes);
  if (head.codec !== codec) throw new Error(`a ${head.codec} image where ${codec} was declared`);
  return head;
}

// The header's size of an image of `codec`, refused past `maxSide` a side
// before anything decodes it.
export function checkedImageHeader(bytes, codec, maxSide = IMAGE_MAX_SIDE) {
  const head = headerOf(bytes, codec);
  if (!(head.width >= 1 && head.height >= 1 && head.width <= maxSide && head.height <= maxSide)) {
    throw new Error(`the image is ${head.width}x${head.height}, more than ${maxSide} a side`);
  }
  return head;
}

// Decodes `image` ({bytes, codec, width, height}) with `decoder` and insists
// on its declared size: every frame rectangle was checked against it, and
// the pack's reader bounded it by its format's limit. The image's own header
// is held to that size before the decoder sees the bytes, since the decoder
// allocates whatever the header asks for.
export async function decodeChecked(decoder, image) {
  const head = headerOf(image.bytes, image.codec);
  if (head.width !== image.width || head.height !== image.height) {
    throw new Error(`the image is ${head.width}x${head.height}, the pack declares ${image.width}x${image.height}`);
  }
  const out = await decoder(image.bytes, image.codec);
  if (!out || out.width !== image.width || out.height !== image.height || out.data?.length !== image.width * image.height * 4) {
    throw new Error('decoded size differs');
  }
  return out;
}

// ------------------------------------------------------------ frames

// One frame cut out of an atlas ({width, height, data}): the content
// rectangle (x, y, cw, ch) placed at (ox, oy) in a w × h frame. Colours are
// scaled by `light`, strengths by `intensity`; `mask`'s red channel is the
// glow.
export function cutFrame(atlas, x, y, cw, ch, w, h, ox, oy, light = 1, intensity = 1, mask = undefined) {
  const rgba = new Uint32Array(cw * ch);
  const inten = new Uint8Array(cw * ch);
  const top = new Int16Array(cw).fill(-1);
  const bottom = new Int16Array(cw).fill(-1);
  const emit = mask ? new Uint8Array(cw * ch) : undefined;
  const src = atlas.data;
  const stride = atlas.width;
  for (let c = 0; c < cw; c++) {
    for (let r = 0; r < ch; r++) {
      const p = ((y + r) * stride + x + c) * 4;
      const a = src[p + 3];
      if (a === 0) continue;
      const red = src[p];
      const green = src[p + 1];
      const blue = src[p + 2];
      const at = c * ch + r;
      const s = round((Math.max(red, green, blue) * a * 31) / 65025);
      inten[at] = Math.min(31, round(s * intensity));
      rgba[at] = ((a << 24) | (Math.min(255, round(blue * light)) << 16) | (Math.min(255, round(green * light)) << 8) | Math.min(255, round(red * light))) >>> 0;
      if (emit) emit[at] = mask.data[p];
      if (top[c] < 0) top[c] = r;
      bottom[c] = r;
    }
  }
  const level = { w, h, ox, oy, cw, ch, rgba, inten, top, bottom };
  if (emit) level.emit = emit;
  return level;
}

// The next mip level: every cell averages its 2 × 2 sources (colour weighted
// by alpha; cells outside the content count as empty).
export function halveFrame(level) {
  const { ox, oy, cw, ch } = level;
  const ox2 = Math.floor(ox / 2);
  const oy2 = Math.floor(oy / 2);
  const cw2 = Math.max(1, Math.floor((ox + cw + 1) / 2) - ox2);
  const ch2 = Math.max(1, Math.floor((oy + ch + 1) / 2) - oy2);
  const n = cw2 * ch2;
  const rgba = new Uint32Array(n);
  const inten = new Uint8Array(n);
  const top = new Int16Array(cw2).fill(-1);
  const bottom = new Int16Array(cw2).fill(-1);
  const emit = level.emit ? new Uint8Array(n) : undefined;
  for (let c = 0; c < cw2; c++) {
    for (let r = 0; r < ch2; r++) {
      let sr = 0;
      let sg = 0;
      let sb = 0;
      let p = 0;
      let s = 0;
      let glow = 0;
      for (let i = 0; i < 2; i++) {
        const sc = 2 * (ox2 + c) + i - ox;
        if (sc < 0 || sc >= cw) continue;
        for (let j = 0; j < 2; j++) {
          const sr0 = 2 * (oy2 + r) + j - oy;
          if (sr0 < 0 || sr0 >= ch) continue;
          const at = sc * ch + sr0;
          const texel = level.rgba[at];
          const a = texel >>> 24;
          sr += (texel & 255) * a;
          sg += ((texel >>> 8) & 255) * a;
          sb += ((texel >>> 16) & 255) * a;
          p += a;
          s += level.inten[at];
          if (emit && a > 0 && level.emit[at] > glow) glow = level.emit[at];
        }
      }
      const alpha = round(p / 4);
      const strength = round(s / 4);
      if (alpha === 0 && strength === 0) continue;
      const at = c * ch2 + r;
      inten[at] = strength;
      if (alpha > 0) rgba[at] = ((alpha << 24) | (round(sb / p) << 16) | (round(sg / p) << 8) | round(sr / p)) >>> 0;
      if (emit) emit[at] = glow;
      if (top[c] < 0) top[c] = r;
      bottom[c] = r;
    }
  }
  const out = { w: Math.max(1, Math.floor(level.w / 2)), h: Math.max(1, Math.floor(level.h / 2)), ox: ox2, oy: oy2, cw: cw2, ch: ch2, rgba, inten, top, bottom };
  if (emit) out.emit = emit;
  return out;
}

// A frame with its mip chain: one more level while the remaining scale is
// above 1 (scale 1 → one level, 2 → two, 3 or 4 → three, 8 → four).
export function mipChain(level0, scale) {
  const levels = [level0];
  for (let d = scale; d > 1; d /= 2) levels.push(halveFrame(levels[levels.length - 1]));
  return { levels };
}

// A transparent frame of a w × h cell: one empty content texel at the origin.
export function emptyFrame(w, h, scale) {
  const level = { w, h, ox: 0, oy: 0, cw: 1, ch: 1, rgba: new Uint32Array(1), inten: new Uint8Array(1), top: Int16Array.of(-1), bottom: Int16Array.of(-1) };
  return mipChain(level, scale);
}

// Cuts one job ({x, y, cw, ch, w, h, ox, oy, light?, intensity?, scale}).
export function cutJob(atlas, mask, job) {
  const level = cutFrame(atlas, job.x, job.y, job.cw, job.ch, job.w, job.h, job.ox, job.oy, job.light ?? 1, job.intensity ?? 1, mask);
  return mipChain(level, job.scale ?? 1);
}

// The whole of a decode request on this thread: both images decoded
// together, then every job cut and halved. The worker runs exactly this.
export async function decodeRequest(req, decoder = decodeImage) {
  const [atlas, mask] = await Promise.all([decodeChecked(decoder, req.atlas), req.mask ? decodeChecked(decoder, req.mask) : undefined]);
  return req.jobs.map((job) => cutJob(atlas, mask, job));
}

// The buffers of decoded frames, to be transferred rather than copied.
export function frameBuffers(frames) {
  const out = [];
  for (const frame of frames) {
    for (const level of frame.levels) {
      out.push(level.rgba.buffer, level.inten.buffer, level.top.buffer, level.bottom.buffer);
      if (level.emit) out.push(level.emit.buffer);
    }
  }
  return out;
}

// ------------------------------------------------------------ the worker pool

// The decode worker is gone (or was never there): the caller decodes on the
// page instead. Every other rejection is a real decoding failure.
export class WorkerLost extends Error {
  constructor(message) {
    super(message);
    this.name = 'WorkerLost';
  }
}

const copyImage = (image) => image && { ...image, bytes: image.bytes.slice() };

// One decode worker behind two queues: at most three urgent requests in it at
// once, background (`low`) requests only when nothing else is in flight.
// `createWorker` () gives an object with `postMessage`, `terminate` and the
// `onmessage`, `onerror` and `onmessageerror` handlers.
export class DecodeWorkerPool {
  lost = false;
  stats = { done: 0, failed: 0, lost: 0 };
  #createWorker;
  #worker;
  #nextId = 0;
  #urgent = [];
  #low = [];
  #flight = new Map();

  constructor(createWorker) {
    this.#createWorker = createWorker;
  }

  get alive() {
    return !this.lost;
  }

  cut(request) {
    if (this.lost) return Promise.reject(new WorkerLost('no decode worker'));
    return new Promise((resolve, reject) => {
      const entry = { id: ++this.#nextId, request, resolve, reject };
      (request.low ? this.#low : this.#urgent).push(entry);
      this.#pump();
    });
  }

  #pump() {
    while (!this.lost) {
      let entry;
      if (this.#urgent.length && this.#flight.size < URGENT_IN_FLIGHT) entry = this.#urgent.shift();
      else if (this.#low.length && this.#flight.size === 0) entry = this.#low.shift();
      else return;
      if (!this.#worker && !this.#start()) {
        this.#urgent.unshift(entry);
        this.#lose();
        return;
      }
      this.#flight.set(entry.id, entry);
      const { atlas, mask, jobs } = entry.request;
      const req = { atlas: copyImage(atlas), jobs };
      if (mask) req.mask = copyImage(mask);
      const transfer = [req.atlas.bytes.buffer];
      if (req.mask) transfer.push(req.mask.bytes.buffer);
      try {
        this.#worker.postMessage({ id: entry.id, req }, transfer);
      } catch {
        this.#lose();
        return;
      }
    }
  }

  #start() {
    let worker;
    try {
      worker = this.#createWorker();
    } catch {
      return false;
    }
    if (!worker) return false;
    worker.onmessage = (event) => this.#answer(event.data);
    worker.onerror = () => this.#lose();
    worker.onmessageerror = () => this.#lose();
    this.#worker = worker;
    return true;
  }

  #answer(message) {
    const entry = this.#flight.get(message?.id);
    if (!entry) return;
    if (message.lost) {
      this.#lose();
      return;
    }
    this.#flight.delete(entry.id);
    if (Array.isArray(message.frames)) {
      this.stats.done += 1;
      entry.resolve(message.frames);
    } else {
      this.stats.failed += 1;
      entry.reject(new Error(typeof message.error === 'string' && message.error ? message.error : 'decode failed'));
    }
    this.#pump();
  }

  #lose() {
    if (this.lost) return;
    this.lost = true;
    try {
      this.#worker?.terminate();
    } catch {
      // a worker that will not stop is dropped all the same
    }
    this.#worker = undefined;
    const pending = [...this.#flight.values(), ...this.#urgent, ...this.#low];
    this.#flight.clear();
    this.#urgent = [];
    this.#low = [];
    for (const entry of pending) {
      this.stats.lost += 1;
      entry.reject(new WorkerLost('the decode worker was lost'));
    }
  }
}

let pagePool;

// The page-wide decode pool, or nothing when the page cannot run the worker
// (no Worker, OffscreenCanvas or createImageBitmap): callers then decode on
// the page.
export function decodePool() {
  if (pagePool !== undefined) return pagePool ?? undefined;
  const g = globalThis;
  if (typeof g.Worker !== 'function' || typeof g.OffscreenCanvas !== 'function' || typeof g.createImageBitmap !== 'function') {
    pagePool = null;
    return undefined;
  }
  pagePool = new DecodeWorkerPool(
    () => new Worker(new URL('./spellFxDecode.worker.js', import.meta.url), { type: 'module', name: 'fx-decode' }),
  );
  return pagePool;
}

// ------------------------------------------------------------ the part queue

// A chain of page tasks run one after another, each after the event loop
// had a turn, whatever the previous outcome. A task gets `yieldIfDue` ():
// once `sliceMs` passed since the task started or last yielded, it waits for
// a zero-delay timer. `now` and `later` (callback) are the clock and the
// timer, replaceable for tests.
export function createPartQueue({ now = () => performance.now(), later = (fn) => setTimeout(fn, 0), sliceMs = SLICE_MS } = {}) {
  let tail = Promise.resolve();
  const turn = () => new Promise((resolve) => later(resolve));
  return (task) => {
    const run = tail.then(turn).then(() => {
      let mark = now();
      const yieldIfDue = async () => {
        if (now() - mark < sliceMs) return;
        await turn();
        mark = now();
      };
      return task(yieldIfDue);
    });
    tail = run.then(() => undefined, () => undefined);
    return run;
  };
}

// The page-wide part queue of the spell-skin packs.
export const partQueue = createPartQueue();
