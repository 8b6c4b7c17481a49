import { before, describe, test } from "node:test";
import assert from "node:assert/strict";

import { DRAWER_METHODS, VIEW_FIELDS, missingDrawerMethods, requireDrawer } from "../../../../../web/engine/src/render/drawer.js";
import { ColumnRenderer } from "../../../../../web/engine/src/render/column/columnRenderer.js";
import { GlRenderer } from "../../../../../web/engine/src/render/gl/glRenderer.js";
import { renderArena } from "../fixtures/renderArena.js";
import { stubCanvas } from "../fixtures/canvas.js";
import { worldRenderer } from "../fixtures/pageViews.js";

const CAM = { x: 330.3, y: 250.6, z: 54, yaw: Math.PI + 0.35, pitch: 0.05 };

// A whole view record of one frame.
const view = (over = {}) => ({
  fov: 1.3, bufferSize: { width: 80, height: 60 }, sky: null, tint: null, post: null, graphics: null, spellWalls: [], perspective: false,
  names: { canvas: null, scale: 1, sizeWidth: 0, shadow: "#000" }, ...over,
});

describe("the drawer interface", () => {
  // Every drawer the arena's view can be handed; a new one goes here.
  const drawers = [
    ["the column renderer", ColumnRenderer],
    ["the WebGL2 renderer", GlRenderer],
  ];

  for (const [name, Drawer] of drawers) {
    test(`${name} offers every declared method`, () => {
      assert.deepEqual(missingDrawerMethods(Drawer.prototype), []);
      assert.equal(requireDrawer(Drawer.prototype, name), Drawer.prototype);
    });

    test(`${name} refuses a view record short of a declared field, naming each`, () => {
      for (const field of VIEW_FIELDS) {
        const { [field]: gone, ...short } = view();
        assert.throws(() => Drawer.prototype.setView.call({}, short), new RegExp(`lacks ${field}$`), field);
      }
      assert.throws(() => Drawer.prototype.setView.call({}, undefined), new RegExp(`lacks ${VIEW_FIELDS.join(", ")}$`));
    });
  }

  test("a drawer short of methods is refused with what it lacks", () => {
    const partial = { setWorld() {}, render() {}, dispose: "not a method" };
    assert.deepEqual(missingDrawerMethods(partial), ["setDoors", "setLighting", "setTranslucency", "setMood", "setView", "dispose"]);
    assert.throws(() => requireDrawer(partial, "The test drawer"), /^Error: The test drawer lacks setDoors, setLighting, setTranslucency, setMood, setView, dispose$/);
    assert.deepEqual(missingDrawerMethods(undefined), [...DRAWER_METHODS]);
  });
});

describe("the column renderer as a drawer", () => {
  let arena;
  before(async () => {
    arena = await renderArena();
  });

  test("render answers whether it drew: not before a world, not after dispose", () => {
    const bare = new ColumnRenderer(stubCanvas(96, 72));
    assert.equal(bare.render(CAM), false);
    const r = worldRenderer(arena, stubCanvas(96, 72));
    assert.equal(r.translucency, arena.translucency);
    assert.equal(r.render(CAM), true);
    r.dispose();
    assert.equal(r.ready, false);
    assert.equal(r.translucency, null);
    assert.equal(r.render(CAM), false);
  });
});

test("the column renderer draws at the buffer size of the frame's record, taken anew each frame", async () => {
  const arena = await renderArena();
  const r = worldRenderer(arena, stubCanvas(96, 72));
  const sizes = [];
  for (const bufferSize of [{ width: 80, height: 60 }, { width: 120, height: 90 }]) {
    r.setView(view({ bufferSize }));
    assert.equal(r.render(CAM), true);
    sizes.push({ ...r.outSize });
  }
  assert.deepEqual(sizes, [{ width: 80, height: 60 }, { width: 120, height: 90 }]);
});
