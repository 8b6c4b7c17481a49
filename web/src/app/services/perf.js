// Performance marks, the report a tester reads from window.mwPerf, and the
// overlay that F8 or ?perf=1 shows. The arithmetic is kept in pure functions;
// nothing here touches the page until `installPerf` runs.
import { IS_DESKTOP, desktopStats } from './desktopBridge.js';

const MB = 1048576;
const SAMPLE_WINDOW_MS = 1000;
const REFRESH_MS = 500;
const STORAGE_KEY = 'mw.perf';

// ---- Pure parts.

// Keeps the most recent frame durations whose sum just passes one second.
export class FrameSampler {
  durations = [];
  #sum = 0;

  push(ms) {
    this.durations.push(ms);
    this.#sum += ms;
    while (this.durations.length > 1 && this.#sum - this.durations[0] > SAMPLE_WINDOW_MS) {
      this.#sum -= this.durations.shift();
    }
  }

  reset() {
    this.durations = [];
    this.#sum = 0;
  }
}

// fps and frame times of the sampled durations, or nothing under two frames.
export function frameStats(durations) {
  const count = durations.length;
  if (count < 2) return undefined;
  const sum = durations.reduce((a, b) => a + b, 0);
  const sorted = [...durations].sort((a, b) => a - b);
  return {
    fps: (count * 1000) / sum,
    mean: sum / count,
    p95: sorted[Math.min(count - 1, Math.floor(count * 0.95))],
    max: sorted[count - 1],
  };
}

const ZERO_ART = Object.freeze({ installed: 0, cache: 0, httpCache: 0, network: 0, files: 0 });

// Art loaded since sign-in in the desktop edition: the host's statistics less
// the baseline taken at sign-in (a missing baseline counts as zero).
export function desktopArtSince(stats, baseline) {
  if (!stats) return { ...ZERO_ART };
  const part = (name, field) => (Number(stats?.[name]?.[field]) || 0) - (Number(baseline?.[name]?.[field]) || 0);
  return {
    installed: part('installed', 'bytes'),
    cache: part('cache', 'bytes'),
    network: part('network', 'bytes'),
    httpCache: 0,
    files: part('installed', 'files') + part('cache', 'files') + part('network', 'files'),
  };
}

// Art loaded since sign-in in the browser, from the resource-timing counters.
export function browserArtSince(counters, baseline) {
  const b = baseline ?? { httpCache: 0, network: 0, files: 0 };
  return {
    installed: 0,
    cache: 0,
    httpCache: counters.httpCache - b.httpCache,
    network: counters.network - b.network,
    files: counters.files - b.files,
  };
}

// Counts one resource timing entry when it is art.
export function countArtResource(counters, entry) {
  let path;
  try {
    path = new URL(entry.name, 'http://page.invalid/').pathname;
  } catch {
    return;
  }
  if (!path.startsWith('/art/') && !path.startsWith('/mw-art/')) return;
  counters.files += 1;
  if (entry.transferSize > 0) counters.network += entry.encodedBodySize || entry.transferSize;
  else counters.httpCache += entry.encodedBodySize || 0;
}

const round = (x, places) => Math.round(x * 10 ** places) / 10 ** places;

export function buildPerfReport({ desktop, marks, art, durations }) {
  const report = { mode: desktop ? 'desktop' : 'browser', marks: { ...marks } };
  if (marks.login !== undefined && marks.arenaReady !== undefined) report.loginToArenaMs = Math.round(marks.arenaReady - marks.login);
  if (marks.arenaStart !== undefined && marks.arenaReady !== undefined) report.entryToArenaMs = Math.round(marks.arenaReady - marks.arenaStart);
  report.art = { ...art };
  const stats = frameStats(durations ?? []);
  if (stats) {
    report.fps = round(stats.fps, 1);
    report.frameMs = { mean: round(stats.mean, 2), p95: round(stats.p95, 2), max: round(stats.max, 2) };
  }
  return report;
}

const megabytes = (bytes) => `${(bytes / MB).toFixed(1)} MB`;
const seconds = (ms) => (ms === undefined ? '-' : `${(ms / 1000).toFixed(2)} s`);

// The overlay's six lines: frame figures from the fresh report, timings and
// art from the report taken when the arena was ready, when there is one.
export function overlayLines(fresh, last) {
  const timed = last ?? fresh;
  const desktop = fresh.mode === 'desktop';
  const fps = fresh.fps === undefined ? '-' : fresh.fps.toFixed(0);
  const frame = fresh.frameMs
    ? `frame ${fresh.frameMs.mean.toFixed(1)} ms  p95 ${fresh.frameMs.p95.toFixed(1)}  max ${fresh.frameMs.max.toFixed(1)}`
    : 'frame -';
  const art = timed.art;
  return [
    `${desktop ? 'APP' : 'WEB'}  ${fps} fps`,
    frame,
    `sign-in -> arena ${seconds(timed.loginToArenaMs)}`,
    `entry -> arena   ${seconds(timed.entryToArenaMs)}`,
    desktop
      ? `art: disk ${megabytes(art.installed)}  cache ${megabytes(art.cache)}  net ${megabytes(art.network)}`
      : `art: http cache ${megabytes(art.httpCache)}  net ${megabytes(art.network)}`,
    `${art.files} art files since sign-in`,
  ];
}

// ---- The page's marks, report and overlay.

const marks = {};
const counters = { httpCache: 0, network: 0, files: 0 };
const sampler = new FrameSampler();
let browserBaseline;
let desktopBaseline;
let lastReport;
let overlay;

async function currentArt() {
  if (IS_DESKTOP) {
    const [stats, baseline] = await Promise.all([desktopStats(), desktopBaseline]);
    return desktopArtSince(stats, baseline);
  }
  return browserArtSince(counters, browserBaseline);
}

export async function perfReport() {
  return buildPerfReport({ desktop: IS_DESKTOP, marks, art: await currentArt(), durations: sampler.durations });
}

export function perfMark(name) {
  marks[name] = performance.now();
  if (name === 'login') {
    browserBaseline = { ...counters };
    desktopBaseline = IS_DESKTOP ? desktopStats() : undefined;
  } else if (name === 'arenaReady') {
    perfReport().then((report) => {
      lastReport = report;
      console.info(`[mw-perf] ${JSON.stringify(report)}`);
    });
  }
}

const OVERLAY_STYLE = {
  position: 'fixed', top: '6px', right: '6px', zIndex: '2147483000', margin: '0', padding: '6px 8px',
  font: '12px/1.35 ui-monospace, Consolas, monospace', color: '#d8f3ff', background: 'rgba(8,12,20,0.78)',
  border: '1px solid rgba(120,200,255,0.35)', borderRadius: '4px', pointerEvents: 'none', whiteSpace: 'pre',
};

function startOverlay() {
  const el = document.createElement('pre');
  el.className = 'mw-perf-overlay';
  el.setAttribute('aria-hidden', 'true');
  Object.assign(el.style, OVERLAY_STYLE);
  document.body.appendChild(el);
  sampler.reset();
  let previous;
  let frame = 0;
  const sample = (t) => {
    if (previous !== undefined) sampler.push(t - previous);
    previous = t;
    frame = requestAnimationFrame(sample);
  };
  frame = requestAnimationFrame(sample);
  const refresh = async () => {
    const fresh = await perfReport();
    if (overlay?.el === el) el.textContent = overlayLines(fresh, lastReport).join('\n');
  };
  refresh();
  const timer = setInterval(refresh, REFRESH_MS);
  overlay = {
    el,
    stop() {
      cancelAnimationFrame(frame);
      clearInterval(timer);
      el.remove();
    },
  };
}

export function showPerfOverlay(on) {
  try {
    if (on) localStorage.setItem(STORAGE_KEY, '1');
    else localStorage.removeItem(STORAGE_KEY);
  } catch {
    // storage unavailable: the overlay follows this page only
  }
  if (on && !overlay) startOverlay();
  if (!on && overlay) {
    overlay.stop();
    overlay = undefined;
  }
}

function storedOn() {
  try {
    return localStorage.getItem(STORAGE_KEY) === '1';
  } catch {
    return false;
  }
}

let installed = false;
// Start-up: the art counters (browser only), window.mwPerf, the F8 key and the
// overlay when ?perf=1 or the stored choice asks for it.
export function installPerf() {
  if (installed) return;
  installed = true;
  if (!IS_DESKTOP && typeof PerformanceObserver === 'function') {
    try {
      const observer = new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) countArtResource(counters, entry);
      });
      observer.observe({ type: 'resource', buffered: true });
    } catch {
      // no resource timings: the art figures stay at zero
    }
  }
  window.mwPerf = {
    report: perfReport,
    get last() {
      return lastReport;
    },
    show: (on = true) => showPerfOverlay(on),
    marks,
  };
  document.addEventListener(
    'keydown',
    (event) => {
      if (event.key !== 'F8' || event.repeat) return;
      event.preventDefault();
      showPerfOverlay(!overlay);
    },
    true,
  );
  const wanted = new URLSearchParams(location.search).get('perf') === '1' || storedOn();
  if (wanted) {
    if (document.body) showPerfOverlay(true);
    else document.addEventListener('DOMContentLoaded', () => showPerfOverlay(true), { once: true });
  }
}
