// Remote players' bodies, played out a short adaptive delay behind the newest
// data. Every `moveState` of another player carries the server's time word;
// from it this estimates the offset between the page clock and the server
// clock, measures how late snapshots arrive, and draws each body between its
// snapshots a little in the past: interpolating, running on briefly past the
// newest, holding, and settling back onto the last report. It also gives the
// delay this client plays others at, for the own move reports.
//
// `frame` and `sample` run every drawn frame for every visible body: they
// allocate nothing but the position they return.

const VALID = 0x8000;
const EPOCH = 0x4000;
const HELD = 0x2000;
const TIME_MASK = 0x1fff;
const PERIOD = 8192;

const MISFIT_MS = 1500;
const RESET_RUN = 8;
const RESET_SPAN_MS = 1000;
const CLOCK_BUCKET_MS = 2000;
const CLOCK_BUCKET_KEEP = 5;
const CLOCK_BUCKETS_MAX = 8;
const LATE_BUCKET_MS = 1000;
const LATE_BUCKETS = 6;
const LATE_BINS = 64;
const LATE_BIN_MS = 5;
const LATE_BIN_FULL = 65535;
const LATE_END_MS = 320;
const PERCENTILE_EVERY_MS = 250;

const MAX_SNAPS = 32;
const HISTORY_MS = 1000;
const CADENCE_START_MS = 66;
const CADENCE_LEARN = 0.15;
const CADENCE_GAP_MAX = 400;
const LAG_FREE = 150;
const LAG_BASE = 66;
const LAG_MAX = 300;
const LAG_RATE = 0.1;

const ELAPSED_MAX = 250;
const OFFSET_JUMP = 250;
const OFFSET_RATE = 0.05;
const DELAY_BASE = 66;
const DELAY_MARGIN = 6;
const DELAY_MIN_JITTER = 14;
const DELAY_GROW = 0.1;
const DELAY_SHRINK = 0.02;

const EXTRAP_MS = 33;
const HOLD_MS = 133;
const SEGMENT_MAX = 500;
const RAMP_SPEED = 0.4;
const RAMP_MIN = 33;
const RAMP_MAX = 250;
const OUT_GAP_MAX = 250;
const ERROR_TAU = 70;

const DEFAULT_MIN_DELAY = 80;
const DEFAULT_MAX_DELAY = 150;
const DELAY_FLOOR = 40;
const DELAY_CEIL = 300;
const REPORT_MAX = 32767;

export const BODY_SNAP_DISTANCE = 256;
export const GOBLIN_SNAP_DISTANCE = 1024;

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
// Faster than Math.hypot, which matters once per body per frame.
const flat = (dx, dy) => Math.sqrt(dx * dx + dy * dy);
const finite = (v, fallback) => (typeof v === 'number' && Number.isFinite(v) ? v : fallback);

// The parts of a server time word.
export function decodeTimeWord(word) {
  return {
    valid: (word & VALID) !== 0,
    epoch: (word & EPOCH) !== 0 ? 1 : 0,
    held: (word & HELD) !== 0,
    ms: word & TIME_MASK,
  };
}

// The 95th and 50th percentiles of lateness over `buckets` whose index is at
// least `from`, into `out` [p95, p50]: the first bin whose running count
// reaches the share; bin 0 reads 0, bin i (i > 0) reads (i + 1) × 5.
function percentiles(buckets, from, out) {
  let total = 0;
  for (const b of buckets) if (b.index >= from) total += b.total;
  if (total === 0) {
    out[0] = 0;
    out[1] = 0;
    return out;
  }
  const want95 = 0.95 * total;
  const want50 = 0.5 * total;
  let p95 = LATE_END_MS;
  let p50 = LATE_END_MS;
  let found50 = false;
  let sum = 0;
  for (let i = 0; i < LATE_BINS; i++) {
    for (const b of buckets) if (b.index >= from) sum += b.bins[i];
    const value = i === 0 ? 0 : (i + 1) * LATE_BIN_MS;
    if (!found50 && sum >= want50) {
      p50 = value;
      found50 = true;
    }
    if (sum >= want95) {
      p95 = value;
      break;
    }
  }
  out[0] = p95;
  out[1] = p50;
  return out;
}

function newTrack(t, x, y, z, epoch, snapDistance) {
  return {
    snaps: [{ t, x, y, z }],
    spare: [],
    epoch,
    cutT: -Infinity,
    cadence: { t, mean: CADENCE_START_MS, dev: 0, lag: 0, lagAt: t },
    snapDistance,
    err: { x: 0, y: 0, z: 0 },
    mode: 'interp',
    hasOut: false,
    out: { x: 0, y: 0, z: 0 },
    outAt: 0,
    lastT: t,
    cut: false,
    vel: { x: 0, y: 0, z: 0 },
  };
}

// The lag of a body that sends rarely, brought up to date at server time u.
function updateLag(c, u) {
  if (!(u > c.lagAt)) return;
  const spread = c.mean + 2 * c.dev;
  const target = spread < LAG_FREE ? 0 : Math.min(LAG_MAX, spread - LAG_BASE);
  const step = LAG_RATE * (u - c.lagAt);
  c.lag = c.lag < target ? Math.min(target, c.lag + step) : Math.max(target, c.lag - step);
  c.lagAt = u;
}

function learnCadence(c, t) {
  const s = t - c.t;
  if (!(s > 0)) return;
  updateLag(c, t);
  c.t = t;
  if (s <= CADENCE_GAP_MAX) {
    c.dev += (Math.abs(s - c.mean) - c.dev) * CADENCE_LEARN;
    c.mean += (s - c.mean) * CADENCE_LEARN;
  }
}

export class RemoteMotion {
  enabled = false;
  minDelay = DEFAULT_MIN_DELAY;
  maxDelay = DEFAULT_MAX_DELAY;
  tracks = new Map();
  synced = false;
  offset = 0;
  offsetTarget = 0;
  mins = [];
  badRun = 0;
  badSince = 0;
  late = [];
  jitter = 0;
  lateMid = 0;
  jitterAt = -Infinity;
  delay = 100;
  frameAt = -Infinity;
  counts = { interp: 0, extrap: 0, hold: 0, settle: 0 };
  cuts = 0;
  misfits = 0;
  resets = 0;
  #pcts = [0, 0];
  #lateNow = undefined;

  // {enabled, minDelayMs, maxDelayMs}: the client configuration's settings.
  configure({ enabled, minDelayMs, maxDelayMs } = {}) {
    this.minDelay = clamp(finite(minDelayMs, DEFAULT_MIN_DELAY), DELAY_FLOOR, DELAY_CEIL);
    this.maxDelay = Math.max(this.minDelay, Math.min(DELAY_CEIL, finite(maxDelayMs, DEFAULT_MAX_DELAY)));
    this.delay = clamp(this.delay, this.minDelay, this.maxDelay);
    const on = enabled === true;
    if (on !== this.enabled) {
      this.enabled = on;
      this.tracks.clear();
    }
  }

  #startClock(offset, now) {
    this.synced = true;
    this.badRun = 0;
    this.offsetTarget = offset;
    this.offset = offset;
    this.mins.length = 0;
    this.mins.push({ index: Math.floor(now / CLOCK_BUCKET_MS), min: offset });
  }

  #recordOffset(offset, now) {
    const index = Math.floor(now / CLOCK_BUCKET_MS);
    const last = this.mins[this.mins.length - 1];
    if (last && last.index === index) last.min = Math.min(last.min, offset);
    else {
      this.mins.push({ index, min: offset });
      if (this.mins.length > CLOCK_BUCKETS_MAX) this.mins.shift();
    }
    if (offset < this.offsetTarget) this.offsetTarget = offset;
  }

  #recordLateness(lateness, now) {
    const index = Math.floor(now / LATE_BUCKET_MS);
    let bucket = this.#lateNow;
    if (!bucket || bucket.index !== index) bucket = this.#lateBucket(index);
    const bin = Math.min(LATE_BINS - 1, Math.floor(lateness / LATE_BIN_MS));
    if (bucket.bins[bin] < LATE_BIN_FULL) {
      bucket.bins[bin] += 1;
      bucket.total += 1;
    }
  }

  // The lateness bucket of second `index`: found, new, or the oldest reused.
  #lateBucket(index) {
    let bucket;
    let oldest;
    for (let k = 0; k < this.late.length; k++) {
      const b = this.late[k];
      if (b.index === index) bucket = b;
      if (!oldest || b.index < oldest.index) oldest = b;
    }
    if (!bucket) {
      if (this.late.length < LATE_BUCKETS) {
        bucket = { index, bins: new Uint16Array(LATE_BINS), total: 0 };
        this.late.push(bucket);
      } else {
        bucket = oldest;
        bucket.index = index;
        bucket.bins.fill(0);
        bucket.total = 0;
      }
    }
    this.#lateNow = bucket;
    return bucket;
  }

  // A snapshot of a remote body at page time `now`; answers whether the
  // body has a track. `snapDistance`: a jump further than this cuts.
  push(id, x, y, z, word, now, snapDistance = BODY_SNAP_DISTANCE) {
    if (!this.enabled) return false;
    if (!(word & VALID)) {
      this.tracks.delete(id);
      return false;
    }
    const held = (word & HELD) !== 0;
    const epoch = (word & EPOCH) !== 0 ? 1 : 0;
    const ms = word & TIME_MASK;
    if (!this.synced) {
      if (held) return false;
      this.#startClock(now - ms, now);
    }
    // The server time nearest to where the clock says it should be.
    let t = ms + PERIOD * Math.round((now - this.offsetTarget - ms) / PERIOD);
    const lateness = now - t - this.offsetTarget;
    // A snapshot that fits no clock tells nothing of the clock. One that came
    // late (the page or the network stalled) and is newer than all its body's
    // others still tells where the body went: play-out is past it, so it
    // shows as the place the body settles on. A body that stopped during the
    // stall stands where it stopped, not where the last timely report left it.
    let lateFit = false;
    if (Math.abs(lateness) > MISFIT_MS) {
      this.misfits += 1;
      if (!held) {
        if (this.badRun === 0) this.badSince = now;
        this.badRun += 1;
      }
      if (held || this.badRun < RESET_RUN || now - this.badSince < RESET_SPAN_MS) {
        const track = this.tracks.get(id);
        if (!(lateness > 0) || !track || !(t > track.snaps[track.snaps.length - 1].t)) return track !== undefined;
        lateFit = true;
      } else {
        // The clock is wrong (the server restarted, the page slept): start over.
        this.resets += 1;
        this.tracks.clear();
        this.late.length = 0;
        this.#lateNow = undefined;
        this.jitter = 0;
        this.lateMid = 0;
        this.#startClock(now - ms, now);
        t = ms;
      }
    }
    if (!held && !lateFit) {
      this.badRun = 0;
      this.#recordOffset(now - t, now);
      this.#recordLateness(Math.max(0, now - t - this.offsetTarget), now);
    }
    const track = this.tracks.get(id);
    if (!track) {
      this.tracks.set(id, newTrack(t, x, y, z, epoch, snapDistance));
      return true;
    }
    learnCadence(track.cadence, t);
    track.snapDistance = snapDistance;
    if (t < track.cutT) return true;
    const snaps = track.snaps;
    const newest = snaps[snaps.length - 1];
    if (t >= newest.t && (epoch !== track.epoch || flat(x - newest.x, y - newest.y) > snapDistance)) {
      // A teleport or a respawn: the body is drawn at the new place at once.
      snaps.length = 1;
      const s = snaps[0];
      s.t = t;
      s.x = x;
      s.y = y;
      s.z = z;
      track.epoch = epoch;
      track.cutT = t;
      track.hasOut = false;
      track.mode = 'interp';
      track.cut = true;
      track.err.x = track.err.y = track.err.z = 0;
      track.vel.x = track.vel.y = track.vel.z = 0;
      this.cuts += 1;
      return true;
    }
    if (t < newest.t && epoch !== track.epoch) return true;
    let at = snaps.length;
    while (at > 0 && snaps[at - 1].t > t) at -= 1;
    if (at > 0 && snaps[at - 1].t === t) {
      const s = snaps[at - 1];
      s.x = x;
      s.y = y;
      s.z = z;
    } else {
      // Snapshots trimmed before are used again: a body's stream allocates
      // nothing once its history is full.
      const s = track.spare.pop() ?? { t: 0, x: 0, y: 0, z: 0 };
      s.t = t;
      s.x = x;
      s.y = y;
      s.z = z;
      if (at === snaps.length) snaps.push(s);
      else snaps.splice(at, 0, s);
    }
    const last = snaps[snaps.length - 1].t;
    while (snaps.length > 2 && (snaps.length > MAX_SNAPS || last - snaps[1].t > HISTORY_MS)) track.spare.push(snaps.shift());
    return true;
  }

  remove(id) {
    this.tracks.delete(id);
  }

  clear() {
    this.tracks.clear();
  }

  // Once per drawn frame, before any `sample`.
  frame(now) {
    const elapsed = clamp(now - this.frameAt, 0, ELAPSED_MAX);
    this.frameAt = now;
    if (!this.synced) return;
    const gap = this.offsetTarget - this.offset;
    if (Math.abs(gap) > OFFSET_JUMP) this.offset = this.offsetTarget;
    else this.offset += clamp(gap, -OFFSET_RATE * elapsed, OFFSET_RATE * elapsed);
    if (now - this.jitterAt >= PERCENTILE_EVERY_MS) {
      this.jitterAt = now;
      const pcts = percentiles(this.late, Math.floor(now / LATE_BUCKET_MS) - (LATE_BUCKETS - 1), this.#pcts);
      this.jitter = pcts[0];
      this.lateMid = pcts[1];
      const oldest = Math.floor(now / CLOCK_BUCKET_MS) - CLOCK_BUCKET_KEEP;
      while (this.mins.length > 1 && this.mins[0].index <= oldest) this.mins.shift();
      let min = Infinity;
      for (const b of this.mins) min = Math.min(min, b.min);
      if (Number.isFinite(min)) this.offsetTarget = min;
    }
    const target = clamp(DELAY_BASE + Math.max(DELAY_MIN_JITTER, this.jitter + DELAY_MARGIN), this.minDelay, this.maxDelay);
    if (target > this.delay) this.delay = Math.min(target, this.delay + DELAY_GROW * elapsed);
    else this.delay = Math.max(target, this.delay - DELAY_SHRINK * elapsed);
  }

  // Where to draw body `id` at page time `now`, or nothing; `shown` is where
  // it was drawn last frame.
  sample(id, now, shown) {
    const track = this.tracks.get(id);
    if (!track || !this.synced || !this.enabled) return undefined;
    const serverNow = now - this.offset;
    updateLag(track.cadence, serverNow);
    const i = serverNow - this.delay - track.cadence.lag;
    const snaps = track.snaps;
    const n = snaps.length;
    const newest = snaps[n - 1];
    let mode = 'interp';
    let bx;
    let by;
    let bz;
    if (n === 1 || i <= snaps[0].t) {
      bx = snaps[0].x;
      by = snaps[0].y;
      bz = snaps[0].z;
    } else if (i >= newest.t) {
      const m = snaps[n - 2];
      const g = newest.t - m.t;
      const over = i - newest.t;
      const v = g > 0 && g <= SEGMENT_MAX ? Math.min(over, EXTRAP_MS, g) / g : 0;
      mode = over <= EXTRAP_MS ? 'extrap' : over <= HOLD_MS ? 'hold' : 'settle';
      if (mode === 'settle' || v === 0) {
        bx = newest.x;
        by = newest.y;
        bz = newest.z;
      } else {
        bx = newest.x + (newest.x - m.x) * v;
        by = newest.y + (newest.y - m.y) * v;
        bz = newest.z + (newest.z - m.z) * v;
      }
    } else {
      // The play-out time is close to the newest snapshot: look from there.
      let j = n - 1;
      while (snaps[j - 1].t > i) j -= 1;
      const a = snaps[j - 1];
      const b = snaps[j];
      const gap = b.t - a.t;
      let k;
      if (gap > SEGMENT_MAX) {
        // After a long still spell the move is played at the end of the gap,
        // not crept over all of it.
        const r = clamp(flat(b.x - a.x, b.y - a.y) / RAMP_SPEED, RAMP_MIN, RAMP_MAX);
        k = Math.max(0, (i - (b.t - r)) / r);
      } else {
        k = (i - a.t) / gap;
      }
      bx = a.x + (b.x - a.x) * k;
      by = a.y + (b.y - a.y) * k;
      bz = a.z + (b.z - a.z) * k;
    }

    const err = track.err;
    const vel = track.vel;
    const out = track.out;
    let rx;
    let ry;
    let rz;
    let hasRef = false;
    if (track.hasOut) {
      rx = out.x;
      ry = out.y;
      rz = out.z;
      hasRef = true;
    } else if (shown && flat(shown.x - bx, shown.y - by) <= track.snapDistance) {
      rx = shown.x;
      ry = shown.y;
      rz = shown.z ?? bz;
      hasRef = true;
    }
    const u = track.hasOut ? now - track.outAt : 0;
    if (!hasRef || track.cut || u > OUT_GAP_MAX || u < 0) {
      err.x = err.y = err.z = 0;
    } else {
      const before = track.mode;
      const smoothChange = (before === 'interp' && mode === 'extrap') || (before === 'extrap' && mode === 'hold');
      const restart = !track.hasOut
        || (mode !== before && !smoothChange)
        || (mode !== 'interp' && newest.t !== track.lastT);
      if (restart) {
        // The shown body is carried on at its speed no longer than it may run
        // past a report: over the whole gap of a late frame (a busy page) it
        // would be put where no report and no drawn frame ever had it.
        const lead = Math.min(u, EXTRAP_MS);
        err.x = rx + vel.x * lead - bx;
        err.y = ry + vel.y * lead - by;
        err.z = rz + vel.z * lead - bz;
      } else {
        const f = Math.exp(-u / ERROR_TAU);
        err.x *= f;
        err.y *= f;
        err.z *= f;
      }
    }
    if (flat(err.x, err.y) > track.snapDistance) err.x = err.y = err.z = 0;

    const x = bx + err.x;
    const y = by + err.y;
    const z = bz + err.z;
    if (track.hasOut && u > 0 && u <= OUT_GAP_MAX) {
      vel.x = (x - out.x) / u;
      vel.y = (y - out.y) / u;
      vel.z = (z - out.z) / u;
    } else {
      vel.x = vel.y = vel.z = 0;
    }
    out.x = x;
    out.y = y;
    out.z = z;
    track.hasOut = true;
    track.outAt = now;
    track.mode = mode;
    track.lastT = newest.t;
    track.cut = false;
    const counts = this.counts;
    if (mode === 'interp') counts.interp += 1;
    else if (mode === 'extrap') counts.extrap += 1;
    else if (mode === 'hold') counts.hold += 1;
    else counts.settle += 1;
    return { x, y, z };
  }

  // The time word of the own move reports: how far behind the newest data
  // this client shows others, less the median lateness; 0 when it does not
  // interpolate.
  reportDelay() {
    if (!this.enabled || !this.synced || this.tracks.size === 0) return 0;
    return clamp(Math.round(Math.max(1, this.delay - this.lateMid)), 1, REPORT_MAX);
  }

  stats() {
    return {
      enabled: this.enabled,
      synced: this.synced,
      delayMs: Math.round(this.delay * 10) / 10,
      jitterMs: this.jitter,
      bodies: this.tracks.size,
      frames: { ...this.counts },
      cuts: this.cuts,
      misfits: this.misfits,
      resets: this.resets,
    };
  }
}
