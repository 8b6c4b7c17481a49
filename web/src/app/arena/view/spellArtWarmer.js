// Decodes spell-effect atlases ahead of the first cast, while the arena runs
// and the machine has time: the spells the people present can cast, most
// likely first, one atlas at a time, within a byte budget shared by every
// arena of the page.
//
// Host: `pack()` (the spell-effect pack when ready), `spells()` (the spell
// ids to warm, in order), `imagesOf(id)` (the spell's image fields),
// `allowed()`, optional `sleep(ms)`.

import { spellProp } from '../../../../engine/src/game/spells/spellBook.js';
import {
  FOLLOW_UP_FIELDS, IMAGE_FIELDS, WARM_BUDGET, WARM_DEPTH, WARM_LEFT_MIN, WARM_MEMORY_GB, WARM_TIMES,
} from './spellArtWarmerTable.js';

// Bytes warmed by every warmer of the page; it never goes down.
let pageWarmed = 0;
export const warmedBytes = {
  get value() {
    return pageWarmed;
  },
  add(n) {
    pageWarmed += Math.max(0, n);
  },
};

// The spells to warm for a list of bodies ({class, level}), most likely
// first: per class its highest level, the spells known there ordered by
// their place in the lists, each followed by its follow-up effects.
export function warmOrder(book, bodies) {
  const top = new Map();
  for (const body of bodies ?? []) {
    if (!body || body.class === undefined || !(body.level > 0)) continue;
    top.set(body.class, Math.max(top.get(body.class) ?? 0, body.level));
  }
  const noted = [];
  let turn = 0;
  for (const cls of [...top.keys()].sort((a, b) => a - b)) {
    const level = top.get(cls);
    const lists = book.classLists(cls).filter((list) => list > 0);
    const known = book.known({ class: cls, level, lists, listLevels: lists.map(() => level) });
    for (const { spell, level: position } of known) noted.push({ spell, position, turn: turn++ });
  }
  noted.sort((a, b) => a.position - b.position || a.turn - b.turn);
  const out = [];
  const seen = new Set();
  const add = (id, depth) => {
    if (!(id > 0) || seen.has(id)) return;
    seen.add(id);
    out.push(id);
    if (depth >= WARM_DEPTH) return;
    const spell = book.get(id);
    for (const field of FOLLOW_UP_FIELDS) add(spellProp(spell, field), depth + 1);
  };
  for (const { spell } of noted) add(spell, 0);
  return out;
}

// A spell's image fields whose value is above 0 ({field → image}).
export function spellImages(spell) {
  const out = {};
  for (const field of IMAGE_FIELDS) {
    const image = spellProp(spell, field);
    if (image > 0) out[field] = image;
  }
  return out;
}

// The atlases still to decode for the spells, in order, that fit in the
// budget: [{blob, bytes}].
export function nextAtlases(pack, spellIds, imagesOf, budget) {
  const out = [];
  const seen = new Set();
  let left = budget;
  for (const id of spellIds) {
    for (const blob of pack.blobsOf(id, imagesOf(id))) {
      if (seen.has(blob)) continue;
      seen.add(blob);
      if (pack.blobStarted(blob)) continue;
      const bytes = pack.blobBytes(blob);
      if (bytes > left) continue;
      left -= bytes;
      out.push({ blob, bytes });
    }
  }
  return out;
}

// Warming is for devices with room: no touch controls, and a device memory
// unknown or at least 8 GB.
export function warmAllowed(touchShows, deviceMemory) {
  if (touchShows) return false;
  return deviceMemory === undefined || deviceMemory === null || !(deviceMemory < WARM_MEMORY_GB);
}

const wait = (ms) => new Promise((resolve) => { setTimeout(resolve, ms); });

export class SpellArtWarmer {
  started = false;
  stopped = false;
  #host;
  #stats = { atlases: 0, bytes: 0, done: false };

  constructor(host, budget = WARM_BUDGET) {
    this.#host = host;
    this.budget = budget;
  }

  get stats() {
    return { ...this.#stats };
  }

  start() {
    if (this.started) return;
    this.started = true;
    // A warm-up only: an atlas it could not warm is decoded when first drawn,
    // and a pack that failed says so in the art status.
    this.#run().catch(() => {});
  }

  stop() {
    this.stopped = true;
  }

  async #run() {
    const host = this.#host;
    const sleep = host.sleep ?? wait;
    await sleep(WARM_TIMES.firstMs);
    while (!this.stopped) {
      const left = this.budget - warmedBytes.value;
      const pack = host.allowed() ? host.pack() : undefined;
      const atlas = pack ? nextAtlases(pack, host.spells(), host.imagesOf, left)[0] : undefined;
      if (!atlas) {
        if (pack && left < WARM_LEFT_MIN) {
          this.#stats.done = true;
          return;
        }
        await sleep(WARM_TIMES.idleMs);
        continue;
      }
      warmedBytes.add(atlas.bytes);
      this.#stats.bytes += atlas.bytes;
      this.#stats.atlases += 1;
      await pack.warmBlob(atlas.blob, true);
      await sleep(WARM_TIMES.afterAtlasMs);
    }
  }
}
