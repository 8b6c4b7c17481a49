// Which standing objects are solid (trees, barrels, shrine pedestals, ...),
// and an index of their collision cylinders by grid cell.

import { PROP_REACH, PROP_SAFETY_FIXES, PROP_SHAPES } from "./propTable.js";

const CELL = 64;
const EMPTY = Object.freeze([]);

function listed(world, key, slot) {
  return world?.props?.[key]?.includes(slot) ?? false;
}

function safetyFixed(gridId, object) {
  return (PROP_SAFETY_FIXES.get(gridId) ?? EMPTY).some(
    (fix) => fix.slot === object.slot && fix.type === object.type && fix.x === object.x && fix.y === object.y,
  );
}

// One verdict per grid object: its sprite's base name, its world height and
// how far its foot floats above the floor, and whether it is solid.
export function classifyProps(grid, olist, images, world, gridId) {
  return grid.objects.map((object) => {
    const def = olist.byType(object.type);
    const image = def && def.imagenum > 0 ? images?.byNumber(def.imagenum) : undefined;
    const base = image?.base ? String(image.base).toLowerCase() : "";
    const placed = def !== undefined && grid.objectPlaced(object, def.height);
    const z = placed ? grid.objectWorldZ(object) : undefined;
    const floor = placed ? grid.floorAtHeight(object.x, object.y, z) - grid.waterDepthAt(object.x, object.y) : 0;
    const gap = placed ? Math.max(0, z - floor) : 0;
    const shape = PROP_SHAPES.get(base);
    let solid;
    if (!placed || listed(world, "nonsolid", object.slot)) solid = false;
    else if (listed(world, "solid", object.slot)) solid = shape !== undefined;
    else solid = shape !== undefined && gap <= shape.floatGap && !safetyFixed(gridId, object);
    return {
      slot: object.slot,
      type: object.type,
      base,
      x: object.x,
      y: object.y,
      z,
      gap,
      solid,
      r: solid ? shape.r : 0,
      h: solid ? shape.h : 0,
      blocksProjectiles: solid ? shape.blocksProjectiles : false,
    };
  });
}

// The solid props as cylinders reaching down to the floor, listed in every
// cell their radius plus `PROP_REACH` touches. `on` switches prop collision,
// `projectiles` whether props stop spells; `excluded` is the slot of a prop
// that the queries leave out.
export class PropIndex {
  constructor(props, gridWidth, gridHeight) {
    this.props = props;
    this.width = gridWidth;
    this.height = gridHeight;
    this.on = true;
    this.projectiles = true;
    this.excluded = null;
    this.cells = new Map();
    this.blockers = props.filter((prop) => prop.blocksProjectiles);
    for (const prop of props) {
      const reach = prop.r + PROP_REACH;
      const cx0 = Math.max(0, Math.floor((prop.x - reach) / CELL));
      const cy0 = Math.max(0, Math.floor((prop.y - reach) / CELL));
      const cx1 = Math.min(gridWidth - 1, Math.floor((prop.x + reach) / CELL));
      const cy1 = Math.min(gridHeight - 1, Math.floor((prop.y + reach) / CELL));
      for (let cy = cy0; cy <= cy1; cy++) {
        for (let cx = cx0; cx <= cx1; cx++) {
          const k = cy * gridWidth + cx;
          const list = this.cells.get(k);
          if (list) list.push(prop);
          else this.cells.set(k, [prop]);
        }
      }
    }
  }

  #without(list) {
    if (this.excluded === null || this.excluded === undefined) return list;
    return list.filter((prop) => prop.slot !== this.excluded);
  }

  // The props whose reach touches the cell of (x, y).
  at(x, y) {
    if (!this.on) return EMPTY;
    const cx = Math.floor(x / CELL);
    const cy = Math.floor(y / CELL);
    if (cx < 0 || cy < 0 || cx >= this.width || cy >= this.height) return EMPTY;
    return this.#without(this.cells.get(cy * this.width + cx) ?? EMPTY);
  }

  spellBlockers() {
    if (!this.on || !this.projectiles) return EMPTY;
    return this.#without(this.blockers);
  }
}

export function buildPropIndex(grid, olist, images, world, gridId) {
  const props = [];
  for (const verdict of classifyProps(grid, olist, images, world, gridId)) {
    if (!verdict.solid || verdict.z === undefined) continue;
    props.push({
      slot: verdict.slot,
      x: verdict.x,
      y: verdict.y,
      z: verdict.z - verdict.gap,
      r: verdict.r,
      h: verdict.h + verdict.gap,
      blocksProjectiles: verdict.blocksProjectiles,
    });
  }
  return new PropIndex(props, grid.width, grid.height);
}
