// Play-out buffer of remote players' snapshots. This holds each body's
// snapshots as they arrive, keyed by player id; the adaptive play-out delay
// and the server-clock estimate that smooth them are not built yet, so a
// body's position is its newest snapshot.

const VALID = 0x8000;
const KEEP = 8;

export class RemoteMotion {
  tracks = new Map();

  // A snapshot of a remote body; answers whether the body has a track. A word
  // without the valid bit drops the track.
  push(id, x, y, z, word, now, snapDistance = 256) {
    if (!(word & VALID)) {
      this.tracks.delete(id);
      return false;
    }
    let track = this.tracks.get(id);
    const last = track?.samples[track.samples.length - 1];
    if (!track || (last && Math.hypot(x - last.x, y - last.y) > snapDistance)) {
      // A jump further than the snap distance starts the track afresh.
      track = { samples: [] };
      this.tracks.set(id, track);
    }
    track.samples.push({ x, y, z, word, at: now });
    if (track.samples.length > KEEP) track.samples.shift();
    return true;
  }

  latest(id) {
    const samples = this.tracks.get(id)?.samples;
    return samples ? samples[samples.length - 1] : undefined;
  }

  remove(id) {
    this.tracks.delete(id);
  }

  clear() {
    this.tracks.clear();
  }
}
