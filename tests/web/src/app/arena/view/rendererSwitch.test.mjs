import { describe, test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';

import { installMemoryStorage } from '../../memoryStorage.mjs';
import { installFakeDom } from '../../fakeDom.mjs';
import { GpuView, RendererChoice, scalePercent } from '../../../../../../web/src/app/arena/view/rendererSwitch.js';
import { saveGraphicsPreset, saveRenderChoice } from '../../../../../../web/src/app/display/rendererChoice.js';
import { saveScaleMode } from '../../../../../../web/engine/src/render/viewScale.js';
import { FakeGl } from '../fakeGl.mjs';
import { requireView } from '../../../../../../web/engine/src/render/drawer.js';
import { ghostViewTint } from '../../../../../../web/engine/src/render/gl/shaders.js';
import { withHudOps } from '../fakeParts.mjs';

const HW = { hardware: true, any: true, renderer: 'GeForce', maxTexture: 8192, caveat: false, reason: '' };
const SOFT = { hardware: false, any: true, renderer: 'llvmpipe', maxTexture: 8192, caveat: false, reason: 'software WebGL (llvmpipe)' };

const probeOk = () => ({ ok: true, renderer: 'GeForce', maxTexture: 8192, reason: '' });

// The part over a stand-in controller: its ports read and record the
// stand-in's fields; `start` and the part's operations are reached through
// it, its state (the GPU view, the decision, whether the GPU drew) read
// through the part's operations.
function controller(page, { admin = false, capability = HW, policy = 'everyone', probe = probeOk } = {}) {
  const view = page.document.createElement('canvas');
  view.id = 'view';
  page.document.body.appendChild(view);
  const c = {
    running: true,
    o: {
      client: { isAdmin: admin, reports: [], reportRenderer(kind, code) { this.reports.push([kind, code]); } },
      arena: { sky: 'sky', grid: 'grid', textures: 'tex', sprites: undefined, doors: 'doors', lighting: 'light', translucency: 'trans' },
    },
    view,
    names: page.document.createElement('canvas'),
    columnView: { fov: 1.2, bufferSize: { width: 480, height: 270 } },
    perspective: false,
    renderer: {
      setView(view) { this.view = requireView(view); }, hitscan: () => ({ bodyId: 'cpu' }),
      stats: { frameMs: 9 }, outSize: { width: 480, height: 270 },
    },
    autoScale: { scale: 1 },
    cleanups: [],
    configRows: [],
    lines: [],
    frames: 0,
    presented: 0,
    pool: 0,
    poolStops: 0,
    fits: 0,
    logLine(text, opts) { this.lines.push([text, opts?.tone ?? '']); },
    logParts() {},
    toast() {},
  };
  c.stripWorkers = {
    pool: () => c.parallel,
    poolThreads: () => (c.poolOn ? 3 : 0),
    // Like the real pool: started only when none runs.
    startWorkers() {
      if (c.poolOn) return;
      c.poolOn = true;
      c.pool += 1;
    },
    stopWorkers() {
      c.poolOn = false;
      c.poolStops += 1;
    },
  };
  const part = new RendererChoice({
    client: c.o.client, arena: c.o.arena, view, names: c.names, renderer: c.renderer, stripWorkers: c.stripWorkers, autoScale: c.autoScale,
    running: () => c.running, fit: () => { c.fits += 1; }, columnView: () => c.columnView, nameScale: () => c.nameScale,
    perspective: () => c.perspective, nameShadow: () => undefined, presented: () => {
      c.frames += 1;
      c.presented += 1;
    },
    spellKeys: () => [], logLine: (text, opts) => c.logLine(text, opts), logParts: (parts, opts) => c.logParts(parts, opts),
    toast: (text, tone) => c.toast(text, tone), openMenu: () => {}, toggleOptions: () => {}, menuOpen: () => false, configOpen: () => false,
    root: () => undefined, addConfigRows: (rows) => c.configRows.push(...rows),
  }, { rendererEnv: { flag: null, host: 'mwapp.localhost', policy, capability }, gpuDeps: { probe, Renderer: FakeGl } });
  c.cleanups.push(() => part.dispose());
  Object.defineProperties(c, {
    gpu: { get: () => part.gpuView() },
    gpuDrew: { get: () => part.gpuDrew() },
    renderDecision: { get: () => part.decision() },
    gpuDeps: { get: () => part.gpuDeps },
  });
  for (const name of ['start', 'clientConfigAnswered', 'fitGpu', 'drawGpu', 'drawingRenderer', 'gpuCommand', 'drawerStats', 'scaleFeed']) {
    c[name] = (...args) => part[name](...args);
  }
  made.push(c);
  return c;
}

let page;
let storage;
let made = [];
beforeEach(() => {
  storage = installMemoryStorage();
  page = installFakeDom();
  FakeGl.made = [];
  FakeGl.refuse = undefined;
});
afterEach(() => {
  for (const c of made) {
    c.running = false;
    for (const fn of c.cleanups.splice(0)) fn();
  }
  made = [];
  page.remove();
  delete globalThis.localStorage;
});

describe('GpuView', () => {
  test('a canvas right after the view with its id and classes, shown on demand and removed on dispose', () => {
    const c = controller(page);
    const after = page.document.createElement('div');
    page.document.body.appendChild(after);
    const gpu = new GpuView(c.view, true, c.gpuDeps);
    assert.equal(gpu.name, 'GeForce');
    assert.equal(gpu.canvas.id, 'glview');
    assert.equal(gpu.canvas.getAttribute('aria-hidden'), 'true');
    const kids = [...page.document.body.children];
    assert.equal(kids.indexOf(gpu.canvas), kids.indexOf(c.view) + 1);
    assert.equal(FakeGl.made[0].force, true);
    assert.equal(gpu.usable, true);
    gpu.show(true);
    assert.ok(gpu.canvas.classList.contains('view-gl') && gpu.canvas.classList.contains('on'));
    gpu.show(false);
    assert.equal(gpu.canvas.classList.contains('on'), false);
    FakeGl.made[0].lost = true;
    assert.equal(gpu.usable, false);
    const canvas = gpu.canvas;
    gpu.dispose();
    assert.equal(FakeGl.made[0].disposed, true);
    assert.equal([...page.document.body.children].includes(canvas), false);
  });

  test('a failed probe or a renderer that throws leaves no canvas and tells why', () => {
    const c = controller(page);
    const before = page.document.body.children.length;
    const refused = new GpuView(c.view, false, { probe: () => ({ ok: false, renderer: '', reason: 'no WebGL2' }), Renderer: FakeGl });
    assert.deepEqual([refused.renderer, refused.why], [null, 'no WebGL2']);
    const blank = new GpuView(c.view, false, { probe: () => ({ ok: false, renderer: '' }), Renderer: FakeGl });
    assert.equal(blank.why, 'unavailable');
    FakeGl.refuse = 'WebGL2 unavailable';
    const thrown = new GpuView(c.view, false, c.gpuDeps);
    assert.deepEqual([thrown.renderer, thrown.why], [null, 'WebGL2 unavailable']);
    FakeGl.refuse = undefined;
    // A renderer short of the drawer's methods is never made.
    class NoTranslucency extends FakeGl {}
    NoTranslucency.prototype.setTranslucency = undefined;
    const made = FakeGl.made.length;
    const short = new GpuView(c.view, false, { ...c.gpuDeps, Renderer: NoTranslucency });
    assert.deepEqual([short.renderer, short.why], [null, 'The GPU renderer lacks setTranslucency']);
    assert.equal(FakeGl.made.length, made);
    assert.equal(page.document.body.children.length, before);
  });
});

describe('applying the decision', () => {
  test('a GPU decision starts the view with the world, stops the pool and reports gpu', async () => {
    const c = controller(page);
    c.start();
    const r = FakeGl.made[0];
    assert.ok(c.gpu.usable);
    assert.deepEqual(r.given, { grid: 'grid', doors: 'doors', lighting: 'light', translucency: 'trans' });
    assert.equal(c.poolStops, 1);
    assert.deepEqual(c.o.client.reports, [['gpu', 'auto']]);
    assert.equal(c.lines.length, 0, 'nothing is logged when the arena starts');
    await Promise.resolve();
    assert.equal(c.fits, 1, 'the view is refitted on the next microtask');
    assert.equal(c.configRows.length, 2);
    assert.ok(c.configRows[0].classList.contains('gpu-row'));
    assert.ok(c.configRows[1].classList.contains('graphics-row'));
  });

  test('a change of the stored choice switches with its lines, and the pool starts for the CPU', () => {
    const c = controller(page);
    c.start();
    saveRenderChoice('cpu');
    assert.equal(c.gpu, undefined);
    assert.equal(FakeGl.made[0].disposed, true);
    assert.equal(c.pool, 1);
    assert.deepEqual(c.lines.at(-1), ['Renderer: CPU (CPU: chosen in the settings).', '']);
    assert.deepEqual(c.o.client.reports.at(-1), ['cpu', 'chosen']);
    saveRenderChoice('gpu');
    assert.deepEqual(c.lines.at(-1), ['Renderer: GPU (GeForce).', '']);
    assert.deepEqual(c.o.client.reports.at(-1), ['gpu', 'chosen']);
    saveRenderChoice('gpu');
    assert.equal(FakeGl.made.length, 2, 'a running view is kept');
    for (const fn of c.cleanups) fn();
    assert.equal(FakeGl.made[1].disposed, true);
    saveRenderChoice('cpu');
    assert.equal(c.lines.length, 2, 'after the end, a change does nothing');
  });

  test('a renderer that cannot start turns the decision into CPU "failed" without a pool', () => {
    FakeGl.refuse = 'WebGL2 unavailable';
    const c = controller(page);
    c.start();
    assert.equal(c.gpu, undefined);
    assert.deepEqual([c.renderDecision.gpu, c.renderDecision.code, c.renderDecision.why],
      [false, 'failed', 'CPU: the GPU renderer could not start (WebGL2 unavailable)']);
    assert.equal(c.pool, 0);
    assert.deepEqual(c.o.client.reports, [['cpu', 'failed']]);
    saveRenderChoice('gpu');
    assert.deepEqual(c.lines.at(-1), ['GPU renderer unavailable (WebGL2 unavailable): the CPU renderer draws.', 'warn']);
  });

  test('the first configuration answer decides again and may hint once', () => {
    const c = controller(page, { capability: SOFT });
    c.toast = (text, tone) => c.lines.push([`toast ${text}`, tone]);
    c.logParts = (parts) => c.lines.push([parts.map((p) => (typeof p === 'string' ? p : p.textContent)).join(' | '), 'parts']);
    c.start();
    assert.equal(c.renderDecision.code, 'software');
    c.clientConfigAnswered();
    c.clientConfigAnswered();
    assert.deepEqual(c.lines, [
      ['toast Turn on hardware acceleration in your browser for smoother play.', 'warn'],
      ['Turn on hardware acceleration in your browser for smoother play. | Renderer setting', 'parts'],
    ]);
    assert.equal(storage.items.get('mw.hint.hwaccel'), '1');
  });
});

describe('drawing and the lost context', () => {
  test('the GPU draws; a lost context hands the frame back with its lines and reports', () => {
    const c = controller(page);
    c.start();
    c.fitGpu(1000, 500, 1);
    const r = FakeGl.made[0];
    assert.equal(c.drawGpu({}, [], 0, []), true);
    assert.equal(c.gpuDrew, true);
    assert.ok(c.gpu.canvas.classList.contains('on'));
    assert.equal(c.renderer.view.names.canvas, null, 'the names belong to the GPU while it draws');
    assert.equal(r.view.names.canvas, c.names);
    assert.equal(c.drawingRenderer().hitscan().bodyId, 'gpu');
    assert.deepEqual([c.frames, c.presented], [1, 1]);
    r.lost = true;
    r.onContextChange(true);
    assert.deepEqual(c.lines.at(-1), ['GPU renderer: the graphics context was lost - the CPU renderer draws until it is back.', 'warn']);
    assert.deepEqual(c.o.client.reports.at(-1), ['cpu', 'lost']);
    assert.equal(c.drawGpu({}, [], 16, []), false);
    assert.equal(c.gpu.canvas.classList.contains('on'), false);
    assert.equal(c.renderer.view.names.canvas, c.names);
    assert.equal(c.drawingRenderer().hitscan().bodyId, 'cpu');
    assert.equal(c.pool, 0, 'no pool while a GPU view exists');
    r.lost = false;
    r.onContextChange(false);
    assert.deepEqual(c.lines.at(-1), ['GPU renderer: the graphics context is back.', '']);
    assert.deepEqual(c.o.client.reports.at(-1), ['gpu', 'auto']);
    assert.equal(c.drawGpu({}, [], 32, []), true);
  });

  test('while the player is dead the GPU view draws through the ghost\'s tint; alive again, untinted', () => {
    const c = controller(page);
    c.start();
    c.fitGpu(1000, 500, 1);
    const r = FakeGl.made[0];
    const tints = [];
    for (const vitals of [{ dead: false }, { dead: true }, { dead: true }, { dead: false }, undefined]) {
      c.o.client.vitals = vitals;
      c.drawGpu({}, [], 0, []);
      tints.push(r.view.tint);
    }
    assert.deepEqual(tints, [null, ghostViewTint, ghostViewTint, null, null]);
  });

  test("fitting sizes the GPU's view; each frame hands it one record: preset, size, post settings, field of view, sky, walls and name plates", () => {
    const c = controller(page);
    c.start();
    const r = FakeGl.made[0];
    saveGraphicsPreset('low');
    c.fitGpu(1000, 500, 2);
    assert.equal(r.view, undefined, 'fitting sets nothing on the drawer');
    const walls = [{ id: 1 }];
    c.drawGpu({}, [], 0, walls);
    const { graphics, ...rest } = r.view;
    assert.equal(graphics.id, 'low');
    assert.deepEqual(rest, {
      fov: 1.2, bufferSize: { width: 750, height: 375 }, sky: 'sky', tint: null, post: { on: true, aa: 'fxaa', bloom: 0.9, soft: 24 },
      spellWalls: walls, perspective: true, names: { canvas: c.names, scale: 2, sizeWidth: c.names.width, shadow: '#000' },
    }, "the preset's 75 replaces the scale mode");
    saveGraphicsPreset('enhanced');
    c.fitGpu(1000, 500, 1);
    c.drawGpu({}, [], 16, []);
    assert.equal(r.view.graphics.id, 'enhanced');
    assert.deepEqual(r.view.bufferSize, { width: 1000, height: 500 });
  });
});

describe('the /gpu command', () => {
  const cases = [
    ['/gpu on', true, 'gpu'],
    ['/GPU off', true, 'cpu'],
    ['/gpu auto ', true, undefined],
    ['/gpu fast', false, undefined],
    ['/gpus', false, undefined],
  ];
  for (const [line, handled, stored] of cases) {
    test(`${line} from an administrator`, () => {
      const c = controller(page, { admin: true });
      storage.setItem('mw.render', 'cpu');
      assert.equal(c.gpuCommand(line), handled);
      assert.equal(storage.items.get('mw.render'), handled ? stored : 'cpu');
    });
  }

  test('alone it tells who draws; for a player it is not a command', () => {
    const c = controller(page, { admin: true });
    c.start();
    c.fitGpu(1000, 500, 1);
    c.drawGpu({}, [], 0, []);
    c.gpuCommand('/gpu');
    assert.deepEqual(c.lines.at(-1)[0], 'GPU renderer drawing (GeForce).; /gpu on or off.');
    FakeGl.made[0].answer = false;
    c.drawGpu({}, [], 0, []);
    c.gpuCommand('/gpu');
    assert.deepEqual(c.lines.at(-1)[0], 'CPU renderer drawing (the GPU renderer is on but cannot draw now); /gpu on or off.');
    c.o.client.isAdmin = false;
    assert.equal(c.gpuCommand('/gpu off'), false);
  });
});

describe('what the frame statistics and the scale governor are told', () => {
  test('scale percents of the modes', () => {
    const cases = [['auto', 0.634, 63], ['retail', 0.5, 0], ['75', 0.5, 75], ['100', 0.3, 100], ['bogus', 1, 0]];
    for (const [mode, auto, want] of cases) assert.equal(scalePercent(mode, auto), want, mode);
  });

  test('the summary names the drawer, its buffer, its scale, the GL string and the helping workers', () => {
    const c = controller(page, { capability: HW });
    saveScaleMode('auto');
    c.autoScale.scale = 0.8;
    c.start();
    c.fitGpu(1000, 500, 1);
    const r = FakeGl.made[0];
    r.render = () => {
      r.stats.width = 1280;
      r.stats.height = 720;
      return true;
    };
    assert.deepEqual(c.drawerStats(), { renderer: 'cpu', scale: 80, width: 480, height: 270, gpu: 'GeForce', workers: 0 },
      'before the GPU drew, the column view\'s buffer counts');
    c.drawGpu({}, [], 0, []);
    const rows = [
      ['enhanced', 'auto', { renderer: 'gpu', scale: 80, width: 1280, height: 720, gpu: 'GeForce', workers: 0 }],
      ['low', 'auto', { renderer: 'gpu', scale: 75, width: 1280, height: 720, gpu: 'GeForce', workers: 0 }],
      ['classic', 'retail', { renderer: 'gpu', scale: 0, width: 1280, height: 720, gpu: 'GeForce', workers: 0 }],
    ];
    for (const [preset, mode, want] of rows) {
      saveGraphicsPreset(preset);
      saveScaleMode(mode);
      assert.deepEqual(c.drawerStats(), want, `${preset} ${mode}`);
    }
    // Back on the CPU with a pool: the pool's workers, the fixed mode.
    saveScaleMode('50');
    saveRenderChoice('cpu');
    assert.deepEqual(c.drawerStats(), { renderer: 'cpu', scale: 50, width: 480, height: 270, gpu: '', workers: 3 });
  });

  test('the governor hears the GPU\'s own time only for a frame it drew, and nothing at a preset\'s fixed scale', () => {
    const c = controller(page);
    saveScaleMode('auto');
    c.start();
    c.fitGpu(1000, 500, 1);
    const r = FakeGl.made[0];
    r.stats.ms = 4;
    r.stats.gpuMs = 11;
    assert.deepEqual(c.scaleFeed(false), { drawMs: 9, gpuMs: undefined }, 'not drawn yet: the column renderer\'s time');
    c.drawGpu({}, [], 0, []);
    assert.deepEqual(c.scaleFeed(false), { drawMs: 4, gpuMs: 11 });
    assert.deepEqual(c.scaleFeed(true), { drawMs: 4, gpuMs: undefined }, 'a faked cost hides the GPU time');
    saveGraphicsPreset('low');
    assert.equal(c.scaleFeed(false), null, 'the Low preset draws at its own 75');
    saveGraphicsPreset('classic');
    r.lost = true;
    c.drawGpu({}, [], 16, []);
    assert.deepEqual(c.scaleFeed(false), { drawMs: 9, gpuMs: undefined }, 'a lost context: the page-thread column time');
    saveScaleMode('75');
    assert.equal(c.scaleFeed(false), null, 'a fixed mode is not governed');
    saveScaleMode('auto');
    saveRenderChoice('cpu');
    c.parallel = { ready: true, lastMs: 21 };
    assert.deepEqual(c.scaleFeed(false), { drawMs: 21, gpuMs: undefined }, 'the pool\'s last time first');
  });
});
