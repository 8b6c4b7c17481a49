import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { RemoteMotion, decodeTimeWord } from '../../../../../web/engine/src/rules/remoteMotion.js';

// Page time = server time + OFFSET for a stream that arrives on time.
const OFFSET = 5000;
const FRAME_MS = 16;
const word = (ms, { held = false, epoch = 0 } = {}) => 0x8000 | (epoch ? 0x4000 : 0) | (held ? 0x2000 : 0) | (((ms % 8192) + 8192) % 8192);
const near = (actual, expected, tolerance, message) => assert.ok(Math.abs(actual - expected) <= tolerance, `${message}: ${actual} vs ${expected}`);

function enabled() {
  const m = new RemoteMotion();
  m.configure({ enabled: true });
  return m;
}

// Drives a fake clock from page time `from` to `to`: frames every 16 ms, and
// at each server time of `snaps` (server ms → {x, y, z, late?, held?,
// epoch?, skip?}) the snapshot arrives `late` ms after it was due.
function run(m, { from, to, snapAt, id = 1, snap = 256, onFrame }) {
  const due = [];
  for (let now = from; now <= to; now += 1) {
    const serverNow = now - OFFSET;
    const s = snapAt(serverNow);
    if (s && !s.skip) due.push({ at: now + (s.late ?? 0), t: serverNow, s });
    for (let k = 0; k < due.length;) {
      if (due[k].at <= now) {
        const { t, s: p } = due[k];
        m.push(id, p.x, p.y, p.z ?? 0, word(t, p), now, snap);
        due.splice(k, 1);
      } else k += 1;
    }
    if ((now - from) % FRAME_MS === 0) {
      m.frame(now);
      onFrame?.(now);
    }
  }
}

// A body moving along x at 0.1 units per ms, reporting every 66 ms.
const steady = (speed = 0.1) => (t) => (t >= 0 && t % 66 === 0 ? { x: speed * t, y: 50 } : undefined);

describe('the time word', () => {
  test('valid, epoch, held and 13 bits of milliseconds', () => {
    assert.deepEqual(decodeTimeWord(0x8000 | 0x4000 | 8191), { valid: true, epoch: 1, held: false, ms: 8191 });
    assert.deepEqual(decodeTimeWord(0x2000 | 5), { valid: false, epoch: 0, held: true, ms: 5 });
  });
});

describe('a steady stream', () => {
  test('settles the delay at 80 ms and draws a constant-speed body on its exact path 80 ms behind', () => {
    const m = enabled();
    let checked = 0;
    run(m, {
      from: OFFSET, to: OFFSET + 3000, snapAt: steady(),
      onFrame: (now) => {
        const p = m.sample(1, now);
        if (!p) return;
        // Anywhere it is drawn lies on the path; once settled, 80 ms behind.
        near(p.y, 50, 1e-9, 'on the path');
        if (now >= OFFSET + 2000) {
          near(p.x, 0.1 * (now - OFFSET - 80), 1e-6, `x at ${now}`);
          checked += 1;
        }
      },
    });
    assert.equal(m.delay, 80);
    assert.equal(m.jitter, 0);
    assert.ok(checked > 50);
    const stats = m.stats();
    assert.equal(stats.delayMs, 80);
    assert.equal(stats.frames.interp > 0, true);
    assert.equal(stats.frames.extrap + stats.frames.hold + stats.frames.settle, 0);
    assert.equal(m.reportDelay(), 80);
  });

  test('late arrivals raise the delay by the 95th percentile of lateness, the report takes off the median', () => {
    const m = enabled();
    // Every other snapshot arrives 40 ms late (bin 8, read as 45 ms).
    run(m, { from: OFFSET, to: OFFSET + 4000, snapAt: (t) => (t >= 0 && t % 66 === 0 ? { x: 0, y: 0, late: (t / 66) % 2 ? 40 : 0 } : undefined) });
    assert.equal(m.jitter, 45);
    assert.equal(m.lateMid, 0);
    assert.equal(m.delay, 66 + 45 + 6);
    assert.equal(m.reportDelay(), 117);
  });

  test('a body that sends every 250 ms is played out later by its lag', () => {
    const m = enabled();
    run(m, { from: OFFSET, to: OFFSET + 20000, snapAt: (t) => (t >= 0 && t % 250 === 0 ? { x: t, y: 0 } : undefined) });
    const c = m.tracks.get(1).cadence;
    near(c.mean, 250, 0.01, 'mean gap');
    near(c.lag, 250 - 66, 0.1, 'lag: the gap less a report interval');
  });
});

describe('cuts and tracks', () => {
  test('a word without the valid bit drops the track', () => {
    const m = enabled();
    assert.equal(m.push(1, 0, 0, 0, word(0), OFFSET), true);
    assert.equal(m.push(1, 5, 0, 0, 0x1234, OFFSET + 66), false);
    assert.equal(m.tracks.has(1), false);
    m.frame(OFFSET + 70);
    assert.equal(m.sample(1, OFFSET + 70), undefined);
  });

  const jumps = [
    ['a 300-unit jump of a body cuts: drawn at the new place at once', 256, 300, true],
    ["the goblin's 600-unit jump is interpolated", 1024, 600, false],
    ['an epoch flip cuts even without a jump', 256, 0, true],
  ];
  for (const [name, snap, jump, cuts] of jumps) {
    test(name, () => {
      const m = enabled();
      const flip = jump === 0;
      const jumpAt = 1980;
      const path = (t) => {
        if (t < 0 || t % 66 !== 0) return undefined;
        const after = t >= jumpAt;
        return { x: after ? jump + t * 0.01 : t * 0.01, y: 0, epoch: flip && after ? 1 : 0 };
      };
      const seen = [];
      run(m, { from: OFFSET, to: OFFSET + jumpAt + 200, snapAt: path, snap, onFrame: (now) => seen.push([now, m.sample(1, now)]) });
      assert.equal(m.cuts, cuts ? 1 : 0);
      const arrived = OFFSET + jumpAt;
      const firstAfter = seen.find(([now]) => now > arrived)[1];
      if (cuts) {
        near(firstAfter.x, jump + jumpAt * 0.01, 1e-9, 'drawn where the new snapshot puts it');
      } else {
        assert.ok(firstAfter.x < 30, 'still drawn before the jump');
        const mid = seen.find(([now]) => now - OFFSET - m.delay > jumpAt - 33)[1];
        assert.ok(mid.x > 100 && mid.x < 600, `drawn between the two places: ${mid.x}`);
      }
    });
  }

  test('the 13-bit server time wrapping from 8191 to 0 does not disturb the clock', () => {
    const m = enabled();
    // Server time 7800.. runs through the wrap; x follows the unwrapped time.
    const base = 7800;
    run(m, {
      from: OFFSET + base, to: OFFSET + base + 1500,
      snapAt: (t) => (t >= base && t % 66 === 0 ? { x: 0.1 * t, y: 0 } : undefined),
      onFrame: (now) => {
        const p = m.sample(1, now);
        if (p && now > OFFSET + base + 200) near(p.x, 0.1 * (now - OFFSET - m.delay), 1e-6, `x at ${now}`);
      },
    });
    assert.equal(m.misfits, 0);
    assert.equal(m.resets, 0);
    const times = m.tracks.get(1).snaps.map((s) => s.t);
    assert.ok(times.at(-1) > 8192, 'unwrapped past the period');
    assert.deepEqual(times, [...times].sort((a, b) => a - b));
  });

  test('held snapshots before the clock has started are ignored', () => {
    const m = enabled();
    assert.equal(m.push(1, 0, 0, 0, word(100, { held: true }), OFFSET), false);
    assert.equal(m.synced, false);
    assert.equal(m.tracks.size, 0);
    assert.equal(m.push(1, 0, 0, 0, word(166), OFFSET + 66), true);
    assert.equal(m.synced, true);
    assert.equal(m.offset, OFFSET - 100);
  });

  test('remove and clear drop tracks', () => {
    const m = enabled();
    m.push(1, 0, 0, 0, word(0), OFFSET);
    m.push(2, 0, 0, 0, word(0), OFFSET);
    m.remove(1);
    assert.deepEqual([...m.tracks.keys()], [2]);
    m.clear();
    assert.equal(m.tracks.size, 0);
    assert.equal(m.reportDelay(), 0);
  });
});

describe('past the newest snapshot', () => {
  test('a body that stops sending runs on 33 ms, holds until 133 ms, then decays home with a 70 ms time constant', () => {
    const m = enabled();
    const last = 1980;
    const samples = [];
    run(m, {
      from: OFFSET, to: OFFSET + last + 900,
      snapAt: (t) => (t >= 0 && t <= last && t % 66 === 0 ? { x: 0.1 * t, y: 0 } : undefined),
      onFrame: (now) => samples.push({ now, i: now - m.offset - m.delay, p: m.sample(1, now), mode: m.tracks.get(1)?.mode }),
    });
    const c = 0.1 * last;
    const step = 0.1 * 66;
    const extrap = samples.filter((s) => s.i > last && s.i <= last + 33);
    assert.ok(extrap.length > 0);
    for (const s of extrap) {
      assert.equal(s.mode, 'extrap');
      near(s.p.x, c + step * ((s.i - last) / 66), 1e-6, 'running on along the last segment');
    }
    const hold = samples.filter((s) => s.i > last + 33 && s.i <= last + 133);
    for (const s of hold) {
      assert.equal(s.mode, 'hold');
      near(s.p.x, c + step * (33 / 66), 1e-6, 'standing at the end of the run');
    }
    const settle = samples.filter((s) => s.i > last + 133);
    assert.equal(settle[0].mode, 'settle');
    near(settle[0].p.x, c + step / 2, 1e-6, 'the settle starts where the hold stood');
    const held = c + step / 2;
    for (const s of settle.slice(1)) {
      near(s.p.x - c, (held - c) * Math.exp(-(s.now - settle[0].now) / 70), 1e-6, `decay at ${s.now}`);
    }
    near(settle.at(-1).p.x, c, 0.01, 'home at the last report');
  });

  test('a body still for 2 s that then moves 200 units starts 250 ms before the new snapshot plays out', () => {
    const m = new RemoteMotion();
    // A long delay, so that the new snapshot is there before its ramp starts.
    m.configure({ enabled: true, minDelayMs: 300, maxDelayMs: 300 });
    const moveAt = 3000;
    const seen = [];
    run(m, {
      from: OFFSET, to: OFFSET + moveAt + 400,
      snapAt: (t) => {
        if (t >= 0 && t <= 1000 && t % 50 === 0) return { x: 0, y: 0 };
        return t === moveAt ? { x: 200, y: 0 } : undefined;
      },
      onFrame: (now) => seen.push({ i: now - m.offset - m.delay, p: m.sample(1, now) }),
    });
    assert.deepEqual(m.tracks.get(1).snaps.map((s) => s.t), [1000, moveAt], 'the still spell leaves two snapshots');
    const ramp = seen.filter((s) => s.i > moveAt - 400 && s.i <= moveAt);
    assert.ok(ramp.length > 10);
    for (const { i, p } of ramp) {
      const k = Math.max(0, (i - (moveAt - 250)) / 250);
      near(p.x, 200 * k, 1e-6, `x at play-out time ${i}`);
    }
  });
  test('a frame drawn late, as the body stops, shows it no further than its short run past the last report', () => {
    // The page draws nothing for 200 ms (a busy machine) while the play-out
    // passes the last report: the next frame must not carry the body on at
    // its old speed for all of the missed time.
    const m = enabled();
    const last = 1980;
    const speed = 0.12;
    const drawn = [];
    run(m, {
      from: OFFSET, to: OFFSET + last + 900,
      snapAt: (t) => (t >= 0 && t <= last && t % 66 === 0 ? { x: speed * t, y: 0 } : undefined),
      onFrame: (now) => {
        const i = now - m.offset - m.delay;
        if (i > last - 40 && i < last + 160) return;
        drawn.push(m.sample(1, now).x);
      },
    });
    const runOn = speed * 33;
    const furthest = Math.max(...drawn);
    assert.ok(furthest <= speed * last + runOn + 1e-6, `at most ${runOn.toFixed(2)} past the last report: ${(furthest - speed * last).toFixed(2)}`);
    near(drawn.at(-1), speed * last, 0.01, 'home at the last report');
  });
});

describe('the clock', () => {
  const cases = [
    ['8 non-held misfits over a second reset the clock', { count: 8, spacing: 150 }, 1],
    ['8 misfits within half a second do not', { count: 8, spacing: 60 }, 0],
    ['7 misfits over two seconds do not', { count: 7, spacing: 300 }, 0],
    ['held misfits never do', { count: 10, spacing: 150, held: true }, 0],
  ];
  for (const [name, { count, spacing, held = false }, resets] of cases) {
    test(name, () => {
      const m = enabled();
      m.push(1, 0, 0, 0, word(0), OFFSET);
      m.push(2, 0, 0, 0, word(0), OFFSET);
      const start = OFFSET + 100;
      let last;
      for (let k = 0; k < count; k++) {
        const now = start + k * spacing;
        // The server says 4,000 ms later than the clock expects.
        last = { now, ms: now - OFFSET + 4000 };
        m.push(1, 10, 0, 0, word(last.ms, { held }), now);
      }
      assert.equal(m.misfits, count);
      assert.equal(m.resets, resets);
      if (resets) {
        assert.deepEqual([...m.tracks.keys()], [1], 'every track dropped, the resetting body starts one');
        assert.equal(m.offset, last.now - last.ms);
        assert.equal(m.tracks.get(1).snaps[0].t, last.ms);
      } else {
        assert.equal(m.offset, OFFSET);
        assert.equal(m.tracks.size, 2);
        assert.equal(m.tracks.get(1).snaps.length, 1, 'misfits are ignored');
      }
    });
  }

  // A body walking along x reports every 66 ms until it stops at 1980; one
  // report arrives 2 s late (the page or the network stalled). The clock
  // takes nothing from it; the body settles where its newest report put it.
  const lateCases = [
    ['the stopping report arriving 2 s late still stands the body where it stopped', 1980, 0.1 * 1980],
    ['a report overtaken by newer ones changes nothing when it comes 2 s late', 1914, 0.1 * 1980],
  ];
  for (const [name, lateT, endX] of lateCases) {
    test(name, () => {
      const m = enabled();
      const last = 1980;
      let drawn;
      run(m, {
        from: OFFSET, to: OFFSET + last + 3000,
        snapAt: (t) => (t >= 0 && t <= last && t % 66 === 0 ? { x: 0.1 * t, y: 0, late: t === lateT ? 2000 : 0 } : undefined),
        onFrame: (now) => { drawn = m.sample(1, now); },
      });
      assert.equal(m.misfits, 1);
      assert.equal(m.offsetTarget, OFFSET, 'the clock is untouched');
      assert.equal(m.jitter, 0, 'its lateness is not counted');
      near(drawn.x, endX, 0.01, 'settled at the newest report');
      assert.equal(m.tracks.get(1).mode, 'settle');
    });
  }

  test('the offset glides toward a lower estimate and takes a jump above 250 ms at once', () => {
    const m = enabled();
    m.push(1, 0, 0, 0, word(0), OFFSET);
    m.push(1, 0, 0, 0, word(66), OFFSET + 66 - 30);
    assert.equal(m.offsetTarget, OFFSET - 30, 'a smaller offset is the target at once');
    m.frame(OFFSET + 100);
    assert.equal(m.offset, OFFSET - 12.5, 'at most 0.05 ms per ms of a (capped) 250 ms frame');
    m.frame(OFFSET + 200);
    assert.equal(m.offset, OFFSET - 17.5);
    m.push(1, 0, 0, 0, word(400), OFFSET + 400 - 330);
    m.frame(OFFSET + 216);
    assert.equal(m.offset, OFFSET - 330);
  });

  test('a raised offset is taken once the old clock buckets have aged out', () => {
    const m = enabled();
    // From 2 s on, every snapshot arrives 100 ms later than before.
    run(m, { from: OFFSET, to: OFFSET + 14000, snapAt: (t) => (t >= 0 && t % 66 === 0 ? { x: 0, y: 0, late: t >= 2000 ? 100 : 0 } : undefined) });
    assert.equal(m.offsetTarget, OFFSET + 100);
    near(m.offset, OFFSET + 100, 1e-9, 'the offset followed');
    assert.equal(m.misfits, 0);
  });
});

describe('configure and the report', () => {
  const bounds = [
    [{}, 80, 150],
    [{ minDelayMs: 10 }, 40, 150],
    [{ minDelayMs: 500 }, 300, 300],
    [{ minDelayMs: 200, maxDelayMs: 100 }, 200, 200],
    [{ maxDelayMs: 1000 }, 80, 300],
    [{ minDelayMs: '120', maxDelayMs: null }, 80, 150],
    [{ minDelayMs: 120 }, 120, 150],
  ];
  for (const [settings, min, max] of bounds) {
    test(`configure ${JSON.stringify(settings)} gives ${min}..${max}`, () => {
      const m = new RemoteMotion();
      m.configure({ enabled: true, ...settings });
      assert.deepEqual([m.minDelay, m.maxDelay], [min, max]);
      assert.ok(m.delay >= min && m.delay <= max, 'the delay is clamped into the bounds');
    });
  }

  test('only exactly true switches it on, and every switch drops the tracks', () => {
    const m = new RemoteMotion();
    m.configure({ enabled: 'true' });
    assert.equal(m.enabled, false);
    assert.equal(m.push(1, 0, 0, 0, word(0), OFFSET), false, 'off: snapshots are ignored');
    m.configure({ enabled: true });
    m.push(1, 0, 0, 0, word(0), OFFSET);
    m.configure({ enabled: true, minDelayMs: 90 });
    assert.equal(m.tracks.size, 1, 'new bounds keep the tracks');
    m.configure({ enabled: false });
    assert.equal(m.tracks.size, 0);
    assert.equal(m.sample(1, OFFSET), undefined);
  });

  test('reportDelay is 0 while off, unsynced or without tracks', () => {
    const m = new RemoteMotion();
    assert.equal(m.reportDelay(), 0);
    m.configure({ enabled: true });
    assert.equal(m.reportDelay(), 0);
    m.push(1, 0, 0, 0, word(0), OFFSET);
    assert.equal(m.reportDelay(), 100);
    m.configure({ enabled: false });
    assert.equal(m.reportDelay(), 0);
  });
});
