// The strip-worker pool of the arena controller (`parallel`): started when
// the device has the cores for it, fed a frame at each animation frame (two
// in flight at most), and dropped for good once it fails, after which the
// column renderer draws on the page thread.

import { StripWorkerPool, browserWorkerCount } from '../../../../engine/src/render/stripPool.js';
import { artAuditMode } from '../../../../engine/src/art/spriteBank.js';
import { applyArenaArt } from '../../../../engine/src/art/arenaArt.js';

export const stripWorkerMethods = {
  // A count above 0 and no pool: create it for the arena's grid and give it
  // the HD art already loaded.
  // `options.createWorker` replaces the module workers.
  startWorkers(count = browserWorkerCount(), options = {}) {
    if (this.parallel || this.parallelFailed || !(count > 0)) return;
    const { arena } = this.o;
    const natives = !artAuditMode().lenient;
    this.parallel = new StripWorkerPool(this.renderer, arena, arena.gridId, count, { natives, ...options });
    if (this.hdArt) applyArenaArt({ arena, renderer: this.renderer, parallel: this.parallel }, this.hdArt);
  },

  stopWorkers() {
    this.parallel?.dispose();
    this.parallel = undefined;
    this.poolOwed = null;
  },

  // A pool that failed is disposed and not started again.
  dropFailedWorkers() {
    if (!this.parallel?.failed) return;
    this.stopWorkers();
    this.parallelFailed = true;
  },

  // Starts the pool's frame before the billboards are built; true when the
  // pool owns this frame (it started, or it is busy with the two before it
  // and nothing new is drawn now).
  // The pool starts a frame while the one before is still drawn. Where the
  // two take longer than a display frame, the next animation frame finds the
  // pool busy: that step's camera and billboards are then kept, and their
  // frame starts as soon as the oldest in flight lands, instead of a whole
  // display frame later.
  startPoolFrame(cam, time) {
    const pool = this.parallel;
    pool?.watch(time);
    if (!pool?.ready) return false;
    if (pool.busy) {
      this.poolOwed = { cam, time, billboards: undefined };
      return true;
    }
    this.poolOwed = null;
    return this.drawPoolFrame(cam, undefined, time);
  },

  // This step's billboards: to the frame in flight when it started without
  // them, else to the frame kept for when it lands.
  poolSprites(billboards) {
    if (this.poolOwed) this.poolOwed.billboards = billboards;
    else this.parallel?.sprites(billboards);
  },

  drawPoolFrame(cam, billboards, time) {
    return this.parallel.draw(cam, billboards, time, () => {
      this.frames += 1;
      this.presented += 1;
      const owed = this.poolOwed;
      this.poolOwed = null;
      if (owed && this.parallel?.ready) this.drawPoolFrame(owed.cam, owed.billboards ?? [], owed.time);
    });
  },

  poolThreads() {
    return this.parallel?.ready ? this.parallel.workers : 0;
  },
};

export function initStripWorkers(c) {
  c.parallelFailed = false;
  c.poolOwed = null;
  c.cleanups.push(() => c.stopWorkers());
  c.startWorkers();
}
