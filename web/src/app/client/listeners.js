import { reportCaught } from '../services/errorReporter.js';

// A set of listeners. `isolated` keeps one failing listener from stopping
// the others; `backlog` keeps up to that many calls made while nobody
// listened and hands them to the next registration.
export class Listeners {
  #set = new Set();
  #isolated;
  #backlogMax;
  #waiting = [];
  // Isolated listeners whose failure was reported: one line each is enough.
  #reported = new WeakSet();

  constructor({ isolated = false, backlog = 0 } = {}) {
    this.#isolated = isolated;
    this.#backlogMax = backlog;
  }

  add(listener) {
    this.#set.add(listener);
    if (this.#waiting.length) {
      const waiting = this.#waiting;
      this.#waiting = [];
      for (const args of waiting) listener(...args);
    }
    return () => this.#set.delete(listener);
  }

  get size() {
    return this.#set.size;
  }

  clear() {
    this.#set.clear();
    this.#waiting = [];
  }

  call(...args) {
    if (this.#set.size === 0) {
      if (this.#backlogMax > 0) {
        this.#waiting.push(args);
        if (this.#waiting.length > this.#backlogMax) this.#waiting.shift();
      }
      return;
    }
    for (const listener of [...this.#set]) {
      if (!this.#isolated) {
        listener(...args);
        continue;
      }
      try {
        listener(...args);
      } catch (error) {
        // One failing view does not stop the others, but its fault is named.
        if (!this.#reported.has(listener)) {
          this.#reported.add(listener);
          reportCaught(error);
        }
      }
    }
  }
}
