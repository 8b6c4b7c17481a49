// The "render-<n>" strip workers: each loads its own copy of the arena from
// the game files under /game (the page's listing) and draws the column strips
// the page's pool asks for. The logic lives in the engine; this file only
// wires it to the worker's messages.

import { stripWorkerHost } from './stripWorker.js';
import { loadArena } from '../world/arena.js';
import { GameFileStore } from '../files/gameFileStore.js';
import { loadNatives } from '../art/packs/bodyPacks.js';
import { retryOnceFetch } from '../art/packs/packs.js';

const files = new GameFileStore('/game', 'manifest');

const onMessage = stripWorkerHost({
  load: (gridId, natives) => loadArena(files, gridId, {
    natives: natives ? () => loadNatives(gridId, retryOnceFetch()) : undefined,
  }),
  post: (message, transfer) => self.postMessage(message, transfer ?? []),
});

self.onmessage = (event) => {
  onMessage(event.data);
};
