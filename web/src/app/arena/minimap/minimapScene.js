// What the minimap shows, made from the controller's state record, and the
// flat list of numbers that decides whether it must be drawn again.

import { stoneLetter } from '../../../../engine/src/rules/warfront.js';
import { StoneState } from '../../../../engine/src/rules/warfront.js';
import { OrbState } from '../../../../engine/src/rules/shrinesTable.js';

const CELL = 64;
const SHRINE_NONE = 255;
const NONE = Object.freeze([]);

// The middle of a list of cells in world units.
export function cellsCentre(cells) {
  if (!cells?.length) return undefined;
  let x = 0;
  let y = 0;
  for (const c of cells) {
    x += c.x ?? c[0];
    y += c.y ?? c[1];
  }
  return { x: (x / cells.length + 0.5) * CELL, y: (y / cells.length + 0.5) * CELL };
}

const cellXY = (c) => [c.x ?? c[0], c.y ?? c[1]];

// Letters and their hashes by stone name and id, kept: they are asked for
// every frame.
const letters = new Map();
const hashes = new Map();
const letterOf = (name) => {
  let l = letters.get(name);
  if (l === undefined) {
    l = stoneLetter(name);
    if (letters.size > 256) letters.clear();
    letters.set(name, l);
  }
  return l;
};
const hashOf = (text) => {
  let h = hashes.get(text);
  if (h === undefined) {
    h = hash(text);
    if (hashes.size > 512) hashes.clear();
    hashes.set(text, h);
  }
  return h;
};

export function minimapScene(s) {
  const players = s.players ?? [];
  const orbList = s.orbs ?? NONE;
  const orbOf = (id) => {
    for (const o of orbList) if (o.state === OrbState.Carried && o.carrier === id) return o.team;
    return 0;
  };
  const me = { x: s.me?.x ?? 0, y: s.me?.y ?? 0, yaw: s.me?.yaw ?? 0, orb: orbOf(s.myId) };
  const mates = [];
  for (const p of players) {
    if (p.id === s.myId || p.team !== s.team || !(s.team > 0) || !p.placed) continue;
    mates.push({ x: p.x, y: p.y, team: p.team, ghost: Boolean(p.dead), orb: orbOf(p.id) });
  }
  const shrines = [];
  for (const sh of s.shrines ?? []) {
    if (sh.id === SHRINE_NONE) continue;
    const cells = s.shrineCells?.get?.(sh.id);
    if (!cells?.length) continue;
    shrines.push({ cells, team: sh.team ?? 0, fallen: !((sh.power ?? sh.bias ?? 0) > 0), id: sh.id });
  }
  const pools = [];
  const poolList = s.pools ?? NONE;
  for (const [id, cells] of s.poolCells ?? NONE) {
    let pool = poolList[id]?.id === id ? poolList[id] : undefined;
    if (!pool) for (const p of poolList) if (p.id === id) pool = p;
    pools.push({ cells, team: pool && pool.bias > 0 ? pool.team ?? 0 : 0 });
  }
  const orbs = [];
  for (const o of s.orbs ?? []) {
    if (o.state === OrbState.Ground) orbs.push({ x: o.x, y: o.y, team: o.team, home: false });
    else if (o.state === OrbState.Home) {
      const sh = (s.shrines ?? []).find((x) => x.team === o.team && x.id !== SHRINE_NONE);
      const at = sh ? cellsCentre(s.shrineCells?.get?.(sh.id)) : undefined;
      if (at) orbs.push({ ...at, team: o.team, home: true });
    }
  }
  const alive = (id) => {
    const p = players.find((q) => q.id === id);
    return p && id !== s.myId && p.placed && !p.dead ? { x: p.x, y: p.y } : undefined;
  };
  const stones = s.stones ? s.stones.map((st) => ({
    x: st.x, y: st.y, radius: st.radius, team: st.owner ?? 0, meterTeam: st.owner || st.capturer || 0, meter: st.meter ?? 0,
    letter: letterOf(st.name), contested: st.state === StoneState.Contested, flash: st.state === StoneState.Contested && Boolean(s.blink), id: st.id,
  })) : undefined;
  return {
    me, mates, shrines, pools, orbs,
    bounty: s.bountyId !== undefined ? alive(s.bountyId) : undefined,
    goblin: s.goblinId !== undefined ? alive(s.goblinId) : undefined,
    cradle: s.cradle, stones, elysium: Boolean(s.elysium),
  };
}

const hash = (text) => {
  let h = 0;
  for (const ch of String(text ?? '')) h = (Math.imul(h, 31) + ch.codePointAt(0)) | 0;
  return h;
};

// The scene and its view as numbers: 10 of the view, 3 of the player's
// place, then the content. `r`, when given, is emptied and filled.
export function redrawRecord(view, scene, r = []) {
  r.length = 0;
  r.push(
    view.canvasWidth, view.canvasHeight, view.boxWidth, view.boxHeight, view.ratio, view.zoom, view.rotate ? 1 : 0,
    view.imageVersion, view.paletteVersion, view.art,
    scene.me.x, scene.me.y, view.rotate ? scene.me.yaw : 0,
  );
  if (view.rotate) r.push(scene.me.orb);
  r.push(scene.mates.length);
  for (const m of scene.mates) r.push(m.x, m.y, m.team, m.ghost ? 1 : 0, m.orb);
  const cells = (list) => {
    const [fx, fy] = cellXY(list[0]);
    const [lx, ly] = cellXY(list[list.length - 1]);
    r.push(list.length, fx, fy, lx, ly);
  };
  r.push(scene.shrines.length);
  for (const s of scene.shrines) {
    cells(s.cells);
    r.push(s.team, s.fallen ? 1 : 0);
  }
  r.push(scene.pools.length);
  for (const p of scene.pools) {
    cells(p.cells);
    r.push(p.team);
  }
  r.push(scene.orbs.length);
  for (const o of scene.orbs) r.push(o.x, o.y, o.team, o.home ? 1 : 0);
  for (const spot of [scene.bounty, scene.goblin]) {
    if (spot) r.push(1, spot.x, spot.y);
    else r.push(0);
  }
  if (scene.cradle) r.push(1, scene.cradle.x, scene.cradle.y, scene.cradle.team ?? 0);
  else r.push(0);
  if (!scene.stones) r.push(-1);
  else {
    r.push(scene.stones.length);
    for (const s of scene.stones) r.push(s.x, s.y, s.radius, s.team, s.meterTeam, s.meter, s.flash ? 1 : 0, hashOf(s.letter), hashOf(s.id));
  }
  return r;
}

// How a new record compares with the last drawn one: {whole, moved, changed}.
export function compareRecords(last, next) {
  if (!last) return { whole: true, moved: true, changed: true };
  let whole = false;
  for (let i = 0; i < 10; i++) if (last[i] !== next[i]) whole = true;
  let moved = false;
  for (let i = 10; i < 13; i++) if (last[i] !== next[i]) moved = true;
  let changed = last.length !== next.length;
  for (let i = 13; !changed && i < next.length; i++) if (last[i] !== next[i]) changed = true;
  return { whole, moved, changed };
}
