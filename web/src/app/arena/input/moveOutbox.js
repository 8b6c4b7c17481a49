// The own body's move reports on their way to the socket. At most one move
// waits; a newer one replaces it. Unforced moves go out no more often than
// every 33 ms and only while the socket has at most 1,024 bytes waiting, so
// a slow link carries the newest position rather than a queue of old ones.
// A closed link drops the waiting move: nothing stale goes out after a
// reconnect.
//
// `link` is the game client's move link: `open()`, `buffered()` (bytes
// waiting in the socket) and `send(move)`.

export const OUTBOX = Object.freeze({
  spacingMs: 33,
  maxBuffered: 1024,
});

export class MoveOutbox {
  pending = undefined;
  lastAt = -Infinity;
  sent = 0;
  coalesced = 0;

  constructor(link) {
    this.link = link;
  }

  get waiting() {
    return this.pending !== undefined;
  }

  offer(move, now, force = false) {
    if (this.pending !== undefined) this.coalesced += 1;
    this.pending = move;
    this.#trySend(now, force);
  }

  flush(now) {
    this.#trySend(now, false);
  }

  clear() {
    this.pending = undefined;
  }

  #trySend(now, force) {
    const move = this.pending;
    if (move === undefined) return;
    if (!this.link.open()) {
      this.pending = undefined;
      return;
    }
    if (!force && (now - this.lastAt < OUTBOX.spacingMs || this.link.buffered() > OUTBOX.maxBuffered)) return;
    this.pending = undefined;
    this.lastAt = now;
    this.sent += 1;
    this.link.send(move);
  }
}
