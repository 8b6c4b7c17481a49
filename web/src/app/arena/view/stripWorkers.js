// The strip-worker pool of the arena: started when the device has the cores
// for it, fed a frame at each animation frame (two in flight at most), and
// dropped for good once it fails, after which the column renderer draws on
// the page thread. A part of its own, `StripWorkers`, made by the
// controller with its ports:
//
//   arena        the arena played (its grid goes to the workers)
//   renderer     the column renderer whose frames the pool draws
//   hdArt()      the HD art set last applied, or nothing
//   presented()  a frame of the pool landed on screen

import { StripWorkerPool, browserWorkerCount } from '../../../../engine/src/render/stripPool.js';
import { artAuditMode } from '../../../../engine/src/art/spriteBank.js';
import { applyArenaArt } from '../../../../engine/src/art/arenaArt.js';
import { takePorts } from '../../ui/ports.js';

export class StripWorkers {
  static PORTS = Object.freeze(['arena', 'renderer', 'hdArt', 'presented']);

  #p;
  #pool;
  #failed = false;
  // The camera and billboards of a step that found the pool busy.
  #owed = null;

  constructor(ports) {
    this.#p = takePorts('The strip workers', ports, StripWorkers.PORTS);
  }

  // The pool while it runs, or nothing.
  pool() {
    return this.#pool;
  }

  // A count above 0 and no pool: create it for the arena's grid and give it
  // the HD art already loaded.
  // `options.createWorker` replaces the module workers.
  startWorkers(count = browserWorkerCount(), options = {}) {
    if (this.#pool || this.#failed || !(count > 0)) return;
    const { arena, renderer } = this.#p;
    const natives = !artAuditMode().lenient;
    this.#pool = new StripWorkerPool(renderer, arena, arena.gridId, count, { natives, ...options });
    const art = this.#p.hdArt();
    if (art) applyArenaArt({ arena, renderer, parallel: this.#pool }, art);
  }

  stopWorkers() {
    this.#pool?.dispose();
    this.#pool = undefined;
    this.#owed = null;
  }

  // A pool that failed is disposed and not started again.
  dropFailedWorkers() {
    if (!this.#pool?.failed) return;
    this.stopWorkers();
    this.#failed = true;
  }

  // Starts the pool's frame before the billboards are built; true when the
  // pool owns this frame (it started, or it is busy with the two before it
  // and nothing new is drawn now).
  // The pool starts a frame while the one before is still drawn. Where the
  // two take longer than a display frame, the next animation frame finds the
  // pool busy: that step's camera and billboards are then kept, and their
  // frame starts as soon as the oldest in flight lands, instead of a whole
  // display frame later.
  startPoolFrame(cam, time) {
    const pool = this.#pool;
    pool?.watch(time);
    if (!pool?.ready) return false;
    if (pool.busy) {
      this.#owed = { cam, time, billboards: undefined };
      return true;
    }
    this.#owed = null;
    return this.#draw(cam, undefined, time);
  }

  // This step's billboards: to the frame in flight when it started without
  // them, else to the frame kept for when it lands.
  poolSprites(billboards) {
    if (this.#owed) this.#owed.billboards = billboards;
    else this.#pool?.sprites(billboards);
  }

  #draw(cam, billboards, time) {
    return this.#pool.draw(cam, billboards, time, () => {
      this.#p.presented();
      const owed = this.#owed;
      this.#owed = null;
      if (owed && this.#pool?.ready) this.#draw(owed.cam, owed.billboards ?? [], owed.time);
    });
  }

  poolThreads() {
    return this.#pool?.ready ? this.#pool.workers : 0;
  }
}
