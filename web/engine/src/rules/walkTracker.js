// Whether another player's body is to be drawn walking, judged from how often
// its position updates arrive: a body keeps walking for a while after its last
// update, longer when its updates come far apart.

const GAP_CAP = 2000;
const MIN_HOLD = 450;

export class WalkTracker {
  // Body id → {seenAt (its last update seen), gap (between its last two, ms)}.
  #bodies = new Map();

  // body: {id, seenAt (when its last position update arrived, on the game
  // client's clock), speed}; now on the same clock.
  walking(body, now) {
    let known = this.#bodies.get(body.id);
    if (!known) {
      known = { seenAt: body.seenAt, gap: 0 };
      this.#bodies.set(body.id, known);
    } else if (known.seenAt !== body.seenAt) {
      if (body.seenAt > known.seenAt) known.gap = Math.min(GAP_CAP, body.seenAt - known.seenAt);
      known.seenAt = body.seenAt;
    }
    if (!(body.speed > 0)) return false;
    return now - body.seenAt < Math.min(GAP_CAP, Math.max(MIN_HOLD, 2 * known.gap));
  }
}
