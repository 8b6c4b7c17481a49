// The arena's choice of drawer: the GPU view (a WebGL2 renderer on its own
// canvas right after the software view), the strip-worker pool, or the
// column renderer on the page thread. The controller decides when the arena
// starts, again when the client configuration first answers (and when the
// desktop host's word on its GL comes in after the start), and whenever
// the stored choice changes (the choice itself is display/rendererChoice.js);
// a GPU view and the pool never run together, so while a GPU context is lost
// the page-thread column renderer draws. The pack art (packArt.js) goes with
// it. A part of its own, `RendererChoice`, made by the controller with its
// ports:
//
//   client, arena       the game client (isAdmin, vitals, reportRenderer) and the arena played
//   view, names         the software view's canvas and the name plates' canvas
//   renderer            the column renderer
//   stripWorkers        the strip-worker pool's part
//   autoScale           the render-scale governor (its scale)
//   running(), fit()    whether the arena runs; refits the view
//   columnView()        the column view's field of view and buffer, as fitted
//   nameScale(), perspective(), nameShadow()
//                       the name plates' scale, the look projection, the plates' shadow colour
//   presented()         a frame of the GPU view landed on screen
//   spellKeys()         the readied spells (their art is warmed)
//   logLine, logParts, toast
//                       the HUD's log and toasts
//   openMenu(), toggleOptions(), menuOpen(), configOpen(), root()
//                       the gear menu and its Config panel, for the hint's button
//   addConfigRows(rows) rows for the Config panel

import { dom } from '../../ui/dom.js';
import { takePorts } from '../../ui/ports.js';
import { IS_DESKTOP } from '../../services/desktopBridge.js';
import { GlRenderer } from '../../../../engine/src/render/gl/glRenderer.js';
import { ghostViewTint } from '../../../../engine/src/render/gl/shaders.js';
import { requireDrawer } from '../../../../engine/src/render/drawer.js';
import { crispUpscale, readScaleMode, viewSize } from '../../../../engine/src/render/viewScale.js';
import {
  decideRenderer, detectWebGl2, graphicsCapability, graphicsPreset, hostWordToCome, onGraphicsPreset, onRenderChoice, postFxSettings, probeWebGl2, readGraphicsPreset,
  graphicsRow, rendererRow, saveRenderChoice, takeHwAccelHint,
} from '../../display/rendererChoice.js';
import { HINT_FLASH_MS, choiceTexts as t } from '../../display/rendererChoiceTable.js';
import { initPackArt } from './packArt.js';

const GL_CANVAS_ID = 'glview';

// A WebGL2 renderer on a canvas of its own. `why` tells why there is none.
// `deps` stands in for the probe and the renderer class in tests.
export class GpuView {
  renderer = null;
  canvas = null;
  name = '';
  why = '';

  constructor(viewCanvas, force, { probe = probeWebGl2, Renderer = GlRenderer } = {}, onContextChange = null) {
    const probed = probe(force);
    this.name = probed.renderer ?? '';
    if (!probed.ok) {
      this.why = probed.reason || t.unavailable;
      return;
    }
    const doc = viewCanvas?.ownerDocument ?? globalThis.document;
    const canvas = doc.createElement('canvas');
    canvas.id = GL_CANVAS_ID;
    canvas.className = 'view-gl';
    canvas.setAttribute('aria-hidden', 'true');
    if (viewCanvas?.parentNode) viewCanvas.after(canvas);
    else doc.body?.appendChild(canvas);
    try {
      requireDrawer(Renderer.prototype, 'The GPU renderer');
      this.renderer = new Renderer(canvas, { force, onContextChange });
      this.canvas = canvas;
    } catch (error) {
      this.why = error?.message || t.unavailable;
      canvas.remove();
    }
  }

  get usable() {
    return Boolean(this.renderer) && !this.renderer.isLost;
  }

  show(on) {
    this.canvas?.classList.toggle('on', Boolean(on));
  }

  dispose() {
    this.renderer?.dispose();
    this.renderer = null;
    this.canvas?.remove();
    this.canvas = null;
  }
}

export class RendererChoice {
  static PORTS = Object.freeze([
    'client', 'arena', 'view', 'names', 'renderer', 'stripWorkers', 'autoScale', 'running', 'fit', 'columnView', 'nameScale', 'perspective',
    'nameShadow', 'presented', 'spellKeys', 'logLine', 'logParts', 'toast', 'openMenu', 'toggleOptions', 'menuOpen', 'configOpen', 'root',
    'addConfigRows',
  ]);

  // What the decision reads of the page and how a GPU view is made; tests
  // put their own in.
  rendererEnv;
  gpuDeps;

  #p;
  #gpu;
  #gpuDrew = false;
  #fitted;
  #decision;
  #configDecided = false;
  #rowFlashTimer;
  #packArt;
  #cleanups = [];

  constructor(ports, { rendererEnv, gpuDeps } = {}) {
    this.#p = takePorts('The renderer choice', ports, RendererChoice.PORTS);
    this.rendererEnv = rendererEnv;
    this.gpuDeps = gpuDeps;
  }

  // The decision when the arena starts, and again at every change of the
  // stored choice; a preset change refits the view. Then the pack art.
  // `packOptions` replace the pack art's loaders (tests).
  start(packOptions) {
    const p = this.#p;
    this.applyRenderer(false);
    // A host without a word changes nothing: no second decision then.
    const hostWord = hostWordToCome();
    if (hostWord) {
      hostWord.then((word) => {
        if (word && p.running()) this.applyRenderer(false);
      });
    }
    // The "Renderer" and "Graphics" rows of the Config panel.
    const rows = [rendererRow(), graphicsRow()];
    p.addConfigRows(rows.map((row) => row.el));
    const offChoice = onRenderChoice(() => {
      if (p.running()) this.applyRenderer(true);
    });
    const offPreset = onGraphicsPreset(() => {
      if (p.running()) p.fit();
    });
    this.#cleanups.push(() => {
      offChoice();
      offPreset();
      for (const row of rows) row.dispose();
      clearTimeout(this.#rowFlashTimer);
      this.#gpu?.dispose();
      this.#gpu = undefined;
      this.#gpuDrew = false;
    });
    this.#packArt = initPackArt({
      arena: p.arena, renderer: p.renderer, pool: () => p.stripWorkers.pool(), spellKeys: () => p.spellKeys(), logLine: p.logLine,
    }, packOptions);
    if (this.#packArt) this.#cleanups.push(() => this.#packArt.dispose());
  }

  dispose() {
    for (const cleanup of this.#cleanups.splice(0)) cleanup();
  }

  // The GPU view while there is one; the decision last taken; whether the
  // GPU view drew the last frame.
  gpuView() {
    return this.#gpu;
  }

  decision() {
    return this.#decision;
  }

  gpuDrew() {
    return this.#gpuDrew;
  }

  // The HD art set last applied, for a strip-worker pool started later;
  // the pack art's retries for the art-retry ticker.
  hdArt() {
    return this.#packArt?.hdArt();
  }

  artRetries() {
    return this.#packArt?.retries;
  }

  // ---- Deciding.

  applyRenderer(log) {
    const decision = decideRenderer(Boolean(this.#p.client.isAdmin), this.rendererEnv);
    this.#decision = decision;
    if (decision.gpu) {
      const had = Boolean(this.#gpu?.renderer);
      const started = this.#startGpu(decision.force, log);
      if (started && !had && log) this.#p.logLine(t.gpuLine(this.#gpu.name), { category: 'system' });
    } else {
      const had = Boolean(this.#gpu);
      this.#stopGpu();
      if (log && had) this.#p.logLine(t.cpuLine(decision.why), { category: 'system' });
      this.#p.stripWorkers.startWorkers();
    }
    this.#reportRendererKind();
  }

  #startGpu(force, log) {
    if (this.#gpu?.renderer) return true;
    const view = new GpuView(this.#p.view, force, this.gpuDeps, (lost) => this.#gpuContextChanged(lost));
    if (!view.renderer) {
      view.dispose();
      const why = view.why;
      this.#decision = { ...this.#decision, gpu: false, why: t.failed(why), code: 'failed' };
      if (log) this.#p.logLine(t.unavailableLine(why), { tone: 'warn', category: 'system' });
      return false;
    }
    this.#gpu = view;
    const { arena } = this.#p;
    const r = view.renderer;
    r.setWorld(arena.grid, arena.textures, arena.sprites);
    r.setDoors(arena.doors);
    r.setLighting(arena.lighting);
    r.setTranslucency(arena.translucency ?? null);
    this.#p.stripWorkers.stopWorkers();
    queueMicrotask(() => {
      if (this.#p.running() && this.#gpu === view) this.#p.fit();
    });
    return true;
  }

  #stopGpu() {
    if (this.#gpu) {
      this.#gpu.dispose();
      this.#gpu = undefined;
      this.#gpuDrew = false;
      this.#clearNames();
    }
    this.#p.stripWorkers.startWorkers();
  }

  #clearNames() {
    const names = this.#p.names;
    names?.getContext?.('2d')?.clearRect(0, 0, names.width, names.height);
  }

  #gpuContextChanged(lost) {
    if (lost) {
      this.#gpu?.show(false);
      this.#p.logLine(t.lostLine, { tone: 'warn', category: 'system' });
    } else {
      this.#p.logLine(t.backLine, { category: 'system' });
    }
    this.#reportRendererKind(lost);
  }

  #reportRendererKind(lost = false) {
    const decision = this.#decision;
    const runs = Boolean(this.#gpu?.renderer);
    const contextLost = runs && (lost || this.#gpu.renderer.isLost);
    const drawing = runs && !contextLost;
    let code = decision?.code ?? 'auto';
    if (contextLost) code = 'lost';
    else if (!drawing && decision?.gpu) code = 'failed';
    this.#p.client.reportRenderer(drawing ? 'gpu' : 'cpu', code);
  }

  // "gpu" while a usable GPU view exists: the render-scale governor keeps a
  // scale of its own for each.
  rendererKind() {
    return this.#gpu?.usable ? 'gpu' : 'cpu';
  }

  // The GPU's part of fitting the view (window width and height in CSS
  // pixels, `k` the name scale).
  fitGpu(width, height, k) {
    const gpu = this.#gpu;
    if (!gpu?.usable) return;
    const preset = graphicsPreset(readGraphicsPreset());
    const size = viewSize(preset.scale ?? readScaleMode(), width, height, this.#p.autoScale.scale, this.#gpuDevice());
    this.#fitted = { graphics: preset, bufferSize: { width: size.width, height: size.height }, scale: k, sizeWidth: this.#p.names?.width ?? 0, post: postFxSettings() };
    gpu.canvas?.classList.toggle('crisp', crispUpscale(size.width, width, Number(globalThis.devicePixelRatio) || 1));
  }

  // The column view's record of this frame: the name plates go on the
  // names canvas unless the GPU view drew the last frame.
  columnViewRecord(spellWalls) {
    return {
      ...this.#p.columnView(), sky: this.#p.arena.sky ?? null, tint: null, post: null, graphics: null, spellWalls, perspective: this.#p.perspective(),
      names: { canvas: this.#gpuDrew ? null : this.#p.names ?? null, scale: this.#p.nameScale(), sizeWidth: 0, shadow: this.#p.nameShadow() ?? '#000' },
    };
  }

  // The GPU device the governor sizes for.
  #gpuDevice() {
    const dpr = Math.min(4, Math.max(0.5, Number(globalThis.devicePixelRatio) || 1));
    return { kind: 'gpu', dpr, coarse: this.#coarsePointer(), maxSide: detectWebGl2().maxTexture };
  }

  #coarsePointer() {
    try {
      return Boolean(globalThis.matchMedia?.('(pointer: coarse)')?.matches);
    } catch {
      return false;
    }
  }

  // The frame's drawing by the GPU view; whether it drew. A change shows or
  // hides its canvas and gives the names canvas back to the column renderer.
  drawGpu(cam, billboards, time, spellWalls) {
    const gpu = this.#gpu;
    let drew = false;
    if (gpu?.usable && this.#fitted) {
      const r = gpu.renderer;
      const { graphics, bufferSize, scale, sizeWidth, post } = this.#fitted;
      r.setView({
        fov: this.#p.columnView().fov, bufferSize, sky: this.#p.arena.sky ?? null, graphics, post, spellWalls,
        // A dead player sees the world through the ghost's tint.
        tint: this.#p.client.vitals?.dead ? ghostViewTint : null,
        perspective: true,
        names: { canvas: this.#p.names ?? null, scale, sizeWidth, shadow: this.#p.nameShadow() ?? '#000' },
      });
      r.setMood(this.#p.renderer.mood ?? 0);
      drew = r.render(cam, billboards, time) === true;
    }
    if (drew !== this.#gpuDrew) {
      this.#gpuDrew = drew;
      gpu?.show(drew);
      this.#clearNames();
      // The column view takes the name plates back, or gives them up, at once.
      this.#p.renderer.setView(this.columnViewRecord(spellWalls));
    }
    if (drew) this.#p.presented();
    return drew;
  }

  // Loses the GPU view's context on purpose (support and tests); answers
  // {restore} to bring it back, or nothing without a GPU view.
  loseGpuContext() {
    const ext = this.#gpu?.canvas?.getContext('webgl2')?.getExtension('WEBGL_lose_context');
    if (!ext) return undefined;
    ext.loseContext();
    return { restore: () => ext.restoreContext() };
  }

  // The WebGL2 part of the renderer report.
  webglReport() {
    const cap = graphicsCapability();
    return { webgl: cap.hardware ? 'hardware' : cap.any ? 'software' : 'none', glRenderer: cap.renderer, maxTexture: cap.maxTexture };
  }

  // The drawer's part of the frame statistics: who drew, the scale in
  // percent (the GPU preset's own scale while it draws at one), the drawn
  // buffer, the WebGL2 renderer string and the strip workers that helped.
  drawerStats() {
    const drew = Boolean(this.#gpuDrew && this.#gpu?.renderer);
    const fixed = drew ? graphicsPreset(readGraphicsPreset()).scale : null;
    const stats = drew ? this.#gpu.renderer.stats : null;
    const size = stats?.width > 0 ? stats : this.#p.renderer.outSize ?? {};
    return {
      renderer: drew ? 'gpu' : 'cpu',
      scale: scalePercent(fixed ?? readScaleMode(), this.#p.autoScale.scale),
      width: size.width,
      height: size.height,
      gpu: this.#gpu?.name || detectWebGl2().renderer || '',
      workers: drew ? 0 : this.#p.stripWorkers.poolThreads(),
    };
  }

  // What the auto-scale governor hears of this frame's drawing, or null
  // when it must not step: outside "auto", and while the GPU draws at its
  // preset's fixed scale. The GPU's own time counts only for a frame it drew
  // and never under a faked frame cost (it would contradict the fake).
  scaleFeed(faked = false) {
    if (readScaleMode() !== 'auto') return null;
    const drew = Boolean(this.#gpuDrew && this.#gpu?.renderer);
    if (drew && graphicsPreset(readGraphicsPreset()).scale != null) return null;
    return { drawMs: this.lastDrawMs(), gpuMs: drew && !faked ? this.#gpu.renderer.stats.gpuMs : undefined };
  }

  // The last draw time: the pool's while it runs, else the GPU's for a frame
  // it drew, else the page-thread column renderer's.
  lastDrawMs() {
    const pool = this.#p.stripWorkers.pool();
    if (pool?.ready) return pool.lastMs;
    if (this.#gpuDrew && this.#gpu?.renderer) return this.#gpu.renderer.stats.ms;
    return this.#p.renderer.stats.frameMs;
  }

  // The renderer that drew, for the hit scan under the crosshair.
  drawingRenderer() {
    return this.#gpuDrew && this.#gpu?.renderer ? this.#gpu.renderer : this.#p.renderer;
  }

  // ---- The hint to turn on hardware acceleration.

  #hwAccelHint() {
    if (!takeHwAccelHint(this.#decision)) return false;
    const hint = IS_DESKTOP ? t.appHint : t.hint;
    this.#p.toast(hint, 'warn');
    const button = dom('button.hw-hint-go', { type: 'button', title: t.hintButtonTitle, onclick: () => this.#showRendererRow() }, t.hintButton);
    this.#p.logParts([hint, button], { category: 'system' });
    return true;
  }

  // Opens the options panel if hidden and points at the renderer row.
  #showRendererRow() {
    if (!this.#p.menuOpen()) this.#p.openMenu();
    if (!this.#p.configOpen()) this.#p.toggleOptions();
    const row = this.#p.root()?.querySelector?.('.gpu-row');
    if (!row) return;
    row.scrollIntoView?.({ block: 'nearest' });
    row.querySelector?.('select')?.focus();
    row.classList.add('row-flash');
    clearTimeout(this.#rowFlashTimer);
    this.#rowFlashTimer = setTimeout(() => row.classList.remove('row-flash'), HINT_FLASH_MS);
  }

  // The first answer of the client configuration decides again.
  clientConfigAnswered() {
    if (!this.#p.running() || this.#configDecided) return;
    this.#configDecided = true;
    this.applyRenderer(false);
    this.#hwAccelHint();
  }

  // ---- The administrators' "/gpu" command; true when the line was one.

  gpuCommand(raw) {
    const m = /^\/gpu(?:\s+(on|off|auto|stats))?\s*$/i.exec(String(raw ?? '').trim());
    if (!m || !this.#p.client.isAdmin) return false;
    const word = m[1]?.toLowerCase();
    if (word === 'stats') {
      this.#p.logLine(this.#gpuStatsLine(), { category: 'system' });
    } else if (word) {
      saveRenderChoice({ on: 'gpu', off: 'cpu', auto: 'auto' }[word]);
    } else {
      let line = this.#gpuDrew ? `GPU renderer drawing (${this.#gpu?.name ?? ''}).` : 'CPU renderer drawing';
      if (!this.#gpuDrew && this.#gpu) line += ' (the GPU renderer is on but cannot draw now)';
      this.#p.logLine(`${line}; /gpu on or off.`, { category: 'system' });
    }
    return true;
  }

  #gpuStatsLine() {
    const s = this.#gpu?.renderer?.stats;
    const d = this.#decision;
    if (!s) return `CPU renderer (${d?.why ?? ''})`;
    const ms = (v) => (Number(v) || 0).toFixed(1);
    return `GPU ${s.width}x${s.height}: ${ms(s.ms)} ms, gpu ${Number.isNaN(s.gpuMs) ? '?' : ms(s.gpuMs)} ms, ${s.drawCalls} draws, `
      + `${Math.round(s.triangles)} triangles, ${s.sprites} sprites (${s.fxSprites} fx), ${s.chunksDrawn} chunks, post ${s.post}`;
  }
}

// A render-scale mode as the percent the frame statistics carry: the auto
// governor's scale, 0 for the retail height, else the fixed number.
export function scalePercent(mode, autoScale) {
  if (mode === 'auto') return Math.round(autoScale * 100);
  if (mode === 'retail') return 0;
  return Number(mode) || 0;
}
