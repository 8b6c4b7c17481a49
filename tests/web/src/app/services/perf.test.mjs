// The performance report's arithmetic and the overlay's lines.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { FrameSampler, frameStats, desktopArtSince, browserArtSince, countArtResource, buildPerfReport, overlayLines } from '../../../../../web/src/app/services/perf.js';

test('the sampler keeps the recent durations whose sum just passes one second', () => {
  const s = new FrameSampler();
  for (let i = 0; i < 100; i++) s.push(16);
  assert.equal(s.durations.length, 63); // 63 × 16 = 1008 > 1000, 62 × 16 = 992
  s.push(2000);
  assert.deepEqual(s.durations, [2000]);
});

test('frame statistics: fps, mean, the 95th percentile and the worst frame', () => {
  assert.equal(frameStats([16]), undefined);
  const durations = [...Array(19).fill(10), 50];
  const stats = frameStats(durations);
  assert.equal(stats.fps, (20 * 1000) / 240);
  assert.equal(stats.mean, 12);
  assert.equal(stats.p95, 50); // index min(19, floor(19)) of the sorted list
  assert.equal(stats.max, 50);
  assert.equal(frameStats([10, 30]).p95, 30);
});

test('desktop art since sign-in is the statistics less the baseline', () => {
  const stats = { installed: { bytes: 500, files: 5 }, cache: { bytes: 300, files: 3 }, network: { bytes: 200, files: 2 } };
  const baseline = { installed: { bytes: 100, files: 1 }, cache: { bytes: 0, files: 0 }, network: { bytes: 50, files: 1 } };
  assert.deepEqual(desktopArtSince(stats, baseline), { installed: 400, cache: 300, network: 150, httpCache: 0, files: 8 });
  assert.deepEqual(desktopArtSince(stats, undefined), { installed: 500, cache: 300, network: 200, httpCache: 0, files: 10 });
  assert.deepEqual(desktopArtSince(undefined, baseline), { installed: 0, cache: 0, httpCache: 0, network: 0, files: 0 });
});

test('browser art counts only /art/ and /mw-art/ resources, by transfer', () => {
  const counters = { httpCache: 0, network: 0, files: 0 };
  countArtResource(counters, { name: 'http://x/art/a.bin', transferSize: 900, encodedBodySize: 800 });
  countArtResource(counters, { name: 'http://x/mw-art/b.png', transferSize: 300, encodedBodySize: 0 });
  countArtResource(counters, { name: 'http://x/art/c.bin', transferSize: 0, encodedBodySize: 700 });
  countArtResource(counters, { name: 'http://x/assets/main.js', transferSize: 5000, encodedBodySize: 5000 });
  countArtResource(counters, { name: 'http://x/artwork/d.png', transferSize: 10, encodedBodySize: 10 });
  assert.deepEqual(counters, { httpCache: 700, network: 1100, files: 3 });
  assert.deepEqual(browserArtSince(counters, { httpCache: 700, network: 100, files: 1 }), { installed: 0, cache: 0, httpCache: 0, network: 1000, files: 2 });
});

test('the report has timings only when both marks exist, frame figures only from two frames', () => {
  const art = { installed: 0, cache: 0, httpCache: 0, network: 0, files: 0 };
  const early = buildPerfReport({ desktop: false, marks: { login: 100 }, art, durations: [16] });
  assert.deepEqual(early, { mode: 'browser', marks: { login: 100 }, art });
  const marks = { login: 100.2, arenaStart: 1000, arenaReady: 3500.7 };
  const report = buildPerfReport({ desktop: true, marks, art, durations: [10, 20, 30] });
  assert.equal(report.mode, 'desktop');
  assert.equal(report.loginToArenaMs, 3401);
  assert.equal(report.entryToArenaMs, 2501);
  assert.equal(report.fps, 50);
  assert.deepEqual(report.frameMs, { mean: 20, p95: 30, max: 30 });
  marks.login = 0;
  assert.equal(report.marks.login, 100.2, 'the marks are copied');
});

test('overlay lines: browser before any art, and desktop with the arena report', () => {
  const empty = { installed: 0, cache: 0, httpCache: 0, network: 0, files: 0 };
  const fresh = buildPerfReport({ desktop: false, marks: {}, art: empty, durations: [] });
  assert.deepEqual(overlayLines(fresh, undefined), [
    'WEB  - fps',
    'frame -',
    'sign-in -> arena -',
    'entry -> arena   -',
    'art: http cache 0.0 MB  net 0.0 MB',
    '0 art files since sign-in',
  ]);
  const live = buildPerfReport({ desktop: true, marks: {}, art: empty, durations: [16, 17, 16, 18] });
  const last = {
    mode: 'desktop',
    loginToArenaMs: 4321,
    entryToArenaMs: 1500,
    art: { installed: 3 * 1048576, cache: 1572864, network: 0, httpCache: 0, files: 12 },
  };
  assert.deepEqual(overlayLines(live, last), [
    'APP  60 fps',
    'frame 16.8 ms  p95 18.0  max 18.0',
    'sign-in -> arena 4.32 s',
    'entry -> arena   1.50 s',
    'art: disk 3.0 MB  cache 1.5 MB  net 0.0 MB',
    '12 art files since sign-in',
  ]);
});
