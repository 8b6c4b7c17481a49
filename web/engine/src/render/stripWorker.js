// What runs inside a strip worker: its own copy of the arena, a transposed
// column renderer on a headless canvas, and the handler of the pool's
// messages. No DOM: the worker entry supplies the arena loader and the way
// answers are posted.

import { ColumnRenderer } from "./column/columnRenderer.js";
import { FIELDS } from "../world/gridMap.js";
import { moodSpots } from "../rules/aim.js";
import { HdTexturePack } from "../art/packs/hdTexturePack.js";
import { stripViews } from "./stripLayout.js";

const THIN_RECORD = 9;

function clock() {
  return globalThis.performance?.now() ?? Date.now();
}

// A canvas whose 2D context does nothing: pixel buffers are made in memory,
// drawing and putting pixels are ignored. The worker only reads the
// renderer's column buffers.
export function headlessCanvas(width = 64, height = 48) {
  const context = {
    canvas: null,
    imageSmoothingEnabled: false,
    createImageData(w, h) {
      return { width: w, height: h, data: new Uint8ClampedArray(w * h * 4) };
    },
    putImageData() {},
    drawImage() {},
    clearRect() {},
    fillRect() {},
  };
  const canvas = { width, height, getContext: (kind) => (kind === "2d" ? context : null) };
  context.canvas = canvas;
  return canvas;
}

// `load` (gridId, natives) → promise of the arena; `post` (message,
// transfer list) answers the page. Gives the message handler.
export function stripWorkerHost({ load, post }) {
  let arena = null;
  let renderer = null;
  let nativeSky = null;
  let loading = null;
  let dead = false;
  const pending = [];

  const fail = (error) => post({ type: "error", message: String(error?.message ?? error) });

  async function init(message) {
    try {
      const a = await load(message.gridId, message.natives !== false);
      const r = new ColumnRenderer(headlessCanvas(64, 48));
      r.resolutionScale = 1;
      r.transposed = true;
      r.setWorld(a.grid, a.textures, a.sprites);
      r.setDoors(a.doors);
      r.setLighting(a.lighting);
      const mood = moodSpots(a);
      a.lighting?.setMoodSpots(mood.spots, mood.seed);
      r.sky = a.sky ?? null;
      r.setTranslucency(a.translucency ?? null);
      arena = a;
      renderer = r;
      nativeSky = a.sky ?? null;
      post({ type: "ready" });
    } catch (error) {
      dead = true;
      fail(error);
    }
  }

  function hdTextures(message) {
    if (message.index && message.data) {
      arena.textures?.setHd(new HdTexturePack(message.index, message.data, { allowPlaceholder: true }));
    } else {
      arena.textures?.setHd(null);
    }
  }

  // The page matched the HD sky to the native one already; a picture whose
  // pixels do not fill its size is refused.
  function hdSky(message) {
    const sky = message.sky;
    if (!sky) {
      renderer.sky = nativeSky;
      return;
    }
    if (!nativeSky) return;
    if (!(sky.width > 0 && sky.height > 0 && sky.abgr?.length === sky.width * sky.height)) throw new Error("HD sky: bad picture");
    renderer.sky = sky;
  }

  function frame(m) {
    const grid = arena.grid;
    const cells = grid.cells;
    if (m.heights) {
      const count = Math.min(grid.width * grid.height, m.heights.length / 3);
      for (let k = 0; k < count; k++) {
        cells[k * FIELDS + 3] = m.heights[3 * k];
        cells[k * FIELDS + 4] = m.heights[3 * k + 1];
        cells[k * FIELDS + 5] = m.heights[3 * k + 2];
      }
    }
    if (m.cells) {
      for (let i = 0; i + 3 < m.cells.length; i += 4) {
        const f = m.cells[i] * FIELDS;
        cells[f + 3] = m.cells[i + 1];
        cells[f + 4] = m.cells[i + 2];
        cells[f + 5] = m.cells[i + 3];
      }
    }
    const doors = arena.doors;
    if (m.thins && doors) {
      const moved = [];
      for (let i = 0; i + THIN_RECORD <= m.thins.length; i += THIN_RECORD) {
        const slot = m.thins[i];
        const t = doors.thin(slot);
        if (!t) continue;
        const [x1, y1, x2, y2, z, texture, openness, managed] = m.thins.subarray(i + 1, i + THIN_RECORD);
        if (t.x1 !== x1 || t.y1 !== y1 || t.x2 !== x2 || t.y2 !== y2) {
          t.x1 = x1;
          t.y1 = y1;
          t.x2 = x2;
          t.y2 = y2;
          moved.push(slot);
        }
        t.z = z;
        t.texture = texture;
        const door = doors.door(slot);
        if (door) {
          door.openness = openness;
          door.managed = managed === 1;
        }
      }
      if (moved.length) doors.reindex(moved);
    }
    const lighting = arena.lighting;
    if (lighting) {
      if (m.levels) {
        lighting.levels.set(m.levels.subarray(0, lighting.levels.length));
        lighting.adoptMood(m.mood);
      } else {
        lighting.setMood(m.mood);
      }
      const light = m.light;
      if (light) {
        let at = 0;
        while (at + 3 < light.length) {
          const [x0, y0, x1, y1] = light.subarray(at, at + 4);
          at += 4;
          const n = (x1 - x0 + 1) * (y1 - y0 + 1);
          lighting.patch(x0, y0, x1, y1, light.subarray(at, at + n));
          at += n;
        }
      }
    }
    renderer.setMood(m.mood);
    if (m.anim) arena.textures?.setAnimationState(m.anim, m.now);

    const r = renderer;
    r.canvas.width = m.H;
    r.canvas.height = m.W;
    r.fov = m.fov;
    r.perspective = Boolean(m.perspective);
    r.steepView = m.steepView !== false;
    if (m.steepBudget > 0) r.steepBudget = m.steepBudget;
    r.torch = Boolean(m.torch);
    const started = clock();
    if (!r.prepare(m.cam, m.now)) throw new Error("the renderer is not ready");
    r.columns(m.x0, m.x1);
    const ms = clock() - started;
    const n = m.x1 - m.x0;
    const H = r.size.height;
    const v = stripViews(m.strip, n, H);
    r.stripOut(m.x0, m.x1, v.cols, v.depth, v.colDepth, v.trans);
    post(
      { type: "strip", id: m.id, x0: m.x0, x1: m.x1, strip: m.strip, ms, steps: r.stats.cellSteps, walls: r.stats.walls },
      [m.strip],
    );
  }

  function apply(message) {
    try {
      if (message.type === "hdtex") hdTextures(message);
      else if (message.type === "hdsky") hdSky(message);
      else if (message.type === "frame") frame(message);
    } catch (error) {
      fail(error);
    }
  }

  // Messages before the arena is ready wait for it, in order; a frame sent
  // before any "init" has nothing to wait for and is dropped.
  return function onMessage(message) {
    if (!message || typeof message !== "object") return undefined;
    if (message.type === "init") {
      if (!loading) {
        loading = init(message).then(() => {
          for (const m of pending.splice(0)) if (renderer) apply(m);
        });
      }
      return loading;
    }
    if (dead) return undefined;
    if (!renderer) {
      if (message.type !== "frame" || loading) pending.push(message);
      return loading ?? undefined;
    }
    apply(message);
    return undefined;
  };
}
