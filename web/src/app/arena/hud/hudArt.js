// The HUD's art from manifests, shared by the HUD's pieces (the death banner,
// buff icons, map images): each manifest read once with the strict pack-list
// reader (a failure gives an empty list and is forgotten, so a later use
// asks again), an entry found by key, its file fetched and made an image.
// Each url is loaded once; a failed one is forgotten so a later use retries.

import { readPackList } from '../../../../engine/src/art/packs/packs.js';

const MIB = 1024 * 1024;

export class HudArt {
  #fetch;
  #bitmap;
  #lists = new Map();
  #images = new Map();

  constructor({ fetch: fetchFn = (...a) => globalThis.fetch(...a), bitmap = globalThis.createImageBitmap?.bind(globalThis) } = {}) {
    this.#fetch = fetchFn;
    this.#bitmap = bitmap;
  }

  list(path, limit = 4 * MIB) {
    let p = this.#lists.get(path);
    if (!p) {
      p = readPackList(undefined, this.#fetch, path, limit).catch(() => {
        this.#lists.delete(path);
        return [];
      });
      this.#lists.set(path, p);
    }
    return p;
  }

  async entry(path, key, limit) {
    return (await this.list(path, limit)).find((e) => e.key === key);
  }

  // The image of a manifest's entry, or nothing without one (or without
  // image-bitmap support). A failed fetch rejects with "<url>: <status>".
  async image(path, key, limit) {
    if (typeof this.#bitmap !== 'function') return undefined;
    const entry = await this.entry(path, key, limit);
    if (!entry) return undefined;
    return this.load(entry.url);
  }

  load(url) {
    let p = this.#images.get(url);
    if (!p) {
      p = (async () => {
        const answer = await this.#fetch(url);
        if (!answer.ok) throw new Error(`${url}: ${answer.status}`);
        const bytes = await answer.arrayBuffer();
        const type = url.endsWith('.webp') ? 'image/webp' : 'image/png';
        return this.#bitmap(new Blob([bytes], { type }));
      })();
      p.catch(() => this.#images.delete(url));
      this.#images.set(url, p);
    }
    return p;
  }
}

let shared;
export function hudArt() {
  shared ??= new HudArt();
  return shared;
}
