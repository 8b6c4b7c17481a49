// The minimap: where it fits among the HUD's panels, its stored settings and
// key, what its scene holds, and when it draws everything, only the arrow or
// nothing.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { installMemoryStorage } from '../../memoryStorage.mjs';
import { fitMinimap, minimapSize } from '../../../../../../web/src/app/arena/minimap/minimapFit.js';
import {
  forgetMinimapSettings, minimapSettings, onMinimapSettings, parseMinimapSettings, saveMinimapSettings,
} from '../../../../../../web/src/app/arena/minimap/minimapSettings.js';
import { Minimap, gridPlan, minimapOptionRows } from '../../../../../../web/src/app/arena/minimap/minimap.js';
import { compareRecords, minimapScene, redrawRecord } from '../../../../../../web/src/app/arena/minimap/minimapScene.js';
import { buildArena } from '../../../../engine/src/fixtures/arena.js';

let page;
let storage;
// The contexts the map asked its canvases for.
let contextsAsked;
beforeEach(() => {
  contextsAsked = [];
  page = installFakeDom({ width: 1280, height: 800 });
  storage = installMemoryStorage();
  forgetMinimapSettings();
  // Canvases whose context takes every drawing call and counts the copies.
  const make = page.document.createElement.bind(page.document);
  page.document.createElement = (tag) => {
    const el = make(tag);
    if (tag === 'canvas') {
      // Each call and each setting, in order, in `ops`.
      const ctx = new Proxy({ copies: 0, ops: [] }, {
        get: (target, key) => (key in target ? target[key] : (...args) => {
          target.ops.push([key, ...args]);
          if (key === 'drawImage') target.copies += 1;
        }),
        set: (target, key, value) => { target[key] = value; target.ops.push([`${key} =`, value]); return true; },
      });
      el.getContext = (kind, options) => {
        contextsAsked.push({ kind, options });
        return ctx;
      };
    }
    return el;
  };
});
afterEach(() => {
  page.remove();
  delete globalThis.localStorage;
});

const WIN = { width: 1280, height: 800 };
const box = (left, top, right, bottom) => ({ left, top, right, bottom });

test('the fit places the map in the corner, above what is in the way, smaller or nowhere', () => {
  assert.deepEqual(minimapSize('m', 1), { width: 234, height: 156 });
  assert.deepEqual(minimapSize('xl', 1.25), { width: 486, height: 324 });
  const cases = [
    ['nothing in the way', 'm', [], undefined, WIN, { left: 1034, top: 632, width: 234, height: 156 }],
    ['a chat box in the corner', 'm', [box(900, 600, 1280, 800)], undefined, WIN, { left: 1034, top: 436, width: 234, height: 156 }],
    ['no room even at 60 %', 'm', [box(0, 0, 1280, 800)], undefined, WIN, undefined],
    ['a narrow window shrinks it', 'm', [], undefined, { width: 230, height: 400 }, { left: 19, top: 255, width: 199, height: 133 }],
  ];
  for (const [what, size, obstacles, roster, win, want] of cases) {
    const fit = fitMinimap(size, 1, obstacles, roster, win, {});
    if (!want) assert.equal(fit.box, undefined, what);
    else assert.deepEqual({ left: fit.box.left, top: fit.box.top, width: fit.box.width, height: fit.box.height }, want, what);
  }
  const safe = fitMinimap('m', 1, [], undefined, WIN, { r: 10, b: 20 });
  assert.deepEqual([safe.box.left, safe.box.top], [1024, 612]);
});

test('extra large takes the largest size that fits and says so', () => {
  const roomy = fitMinimap('xl', 1, [], undefined, WIN, {});
  assert.deepEqual([roomy.box.width, roomy.smaller], [389, false]);
  const small = fitMinimap('xl', 1, [], undefined, { width: 400, height: 400 }, {});
  assert.deepEqual([small.box.width, small.box.bottom, small.smaller], [370, 388, true]);
  assert.deepEqual(fitMinimap('xl', 1, [box(0, 0, 1280, 800)], undefined, WIN, {}), { box: undefined, smaller: true });
});

test('the player list is cut when at least 140 pixels remain above the map', () => {
  // A panel above the list leaves no room over it.
  const above = [box(1000, 0, 1280, 470)];
  const roster = (top) => ({ ...box(1100, top, 1270, 700) });
  // With less room the list stays whole and the map shrinks under it.
  const cases = [[484, 140, 632, 234], [100, 524, 632, 234], [485, undefined, 710, 117]];
  for (const [top, cut, boxTop, width] of cases) {
    const fit = fitMinimap('m', 1, above, roster(top), WIN, {});
    assert.equal(fit.cut, cut, `roster from ${top}`);
    assert.deepEqual([fit.box.top, fit.box.width], [boxTop, width]);
  }
  const beside = fitMinimap('m', 1, [], box(12, 100, 200, 790), WIN, {});
  assert.deepEqual([beside.box.left, beside.cut], [1034, undefined]);
});

test('settings read each field only when valid and tell listeners when saved', () => {
  const cases = [
    [null, { on: true, size: 'm', rotate: false }],
    ['not json', { on: true, size: 'm', rotate: false }],
    ['[1]', { on: true, size: 'm', rotate: false }],
    ['{"on":false,"size":"xl","rotate":true}', { on: false, size: 'xl', rotate: true }],
    ['{"on":"no","size":"huge","rotate":1}', { on: true, size: 'm', rotate: false }],
  ];
  for (const [text, want] of cases) assert.deepEqual(parseMinimapSettings(text), want, String(text));
  const heard = [];
  const off = onMinimapSettings((s) => heard.push(s.size));
  saveMinimapSettings({ size: 'l' });
  off();
  saveMinimapSettings({ size: 's' });
  assert.deepEqual(heard, ['l']);
  assert.equal(JSON.parse(storage.items.get('vq.minimap')).size, 's');
  storage.items.set('vq.minimap', '{"size":"xl"}');
  assert.equal(minimapSettings().size, 's', 'read once and cached');
});

test('the minimap key turns it on and off and cycles sizes, with its toasts', () => {
  const toasts = [];
  let touch = false;
  const map = new Minimap({ state: () => ({}), touch: () => touch, toast: (t) => toasts.push(t) });
  map.key(false);
  map.key(false);
  map.key(true);
  map.key(true);
  assert.deepEqual(toasts, ['Minimap off', 'Minimap: Medium', 'Minimap: Large', 'Minimap: Extra large']);
  map.key(false);
  touch = true;
  page.resize(800, 600);
  map.key(false);
  assert.equal(toasts.at(-1), "Minimap on (hidden on a phone's screen)");
  map.place(0);
  assert.ok(map.root.classList.contains('hidden'));
  assert.equal(map.rect, undefined);
});

test('a minimap made without one of its ports fails as it is made, naming the port', () => {
  for (const port of Minimap.PORTS) {
    const host = { state: () => ({}), touch: () => false, toast: () => {} };
    delete host[port];
    assert.throws(() => new Minimap(host), new RegExp(` made without ${port}$`), port);
  }
});

test('the layout keeps clear of a chat box and cuts the player list it must', () => {
  const chat = page.document.createElement('div');
  chat.className = 'game-chat';
  chat.rect = { left: 900, top: 620, right: 1280, bottom: 800, width: 380, height: 180 };
  const players = page.document.createElement('div');
  players.id = 'hud-players';
  players.rect = { left: 1100, top: 100, right: 1270, bottom: 600, width: 170, height: 500 };
  page.document.body.append(chat, players);
  const map = new Minimap({ state: () => ({}), touch: () => false, toast: () => {} });
  page.document.body.append(map.root);
  map.place(0);
  assert.deepEqual(map.rect, { left: 1034, top: 456, width: 234, height: 156 });
  assert.equal(players.style.getPropertyValue('max-height'), '348px');
  map.dispose();
  assert.equal(players.style.getPropertyValue('max-height'), '');
});

const state = (over = {}) => ({
  myId: 1, team: 1, me: { x: 640, y: 640, yaw: 0, dead: false },
  players: [{ id: 2, team: 1, placed: true, x: 700, y: 700 }, { id: 3, team: 2, placed: true, x: 100, y: 100 }, { id: 4, team: 1, placed: false }],
  shrines: [{ id: 1, team: 2, bias: 0, power: 0 }], pools: [{ id: 0, team: 3, bias: 50 }],
  shrineCells: new Map([[1, [{ x: 2, y: 2 }, { x: 3, y: 2 }]]]), poolCells: new Map([[0, [[5, 5]]]]),
  orbs: [{ team: 2, state: 0 }, { team: 3, state: 2, x: 50, y: 60 }, { team: 1, state: 1, carrier: 2 }],
  ...over,
});

test('the scene holds team-mates, shrines, pools, orbs at home and on the ground', () => {
  const scene = minimapScene(state());
  assert.deepEqual(scene.mates, [{ x: 700, y: 700, team: 1, ghost: false, orb: 1 }]);
  assert.deepEqual(scene.shrines.map((s) => [s.team, s.fallen]), [[2, true]]);
  assert.deepEqual(scene.pools, [{ cells: [[5, 5]], team: 3 }]);
  assert.deepEqual(scene.orbs, [{ x: 192, y: 160, team: 2, home: true }, { x: 50, y: 60, team: 3, home: false }]);
  assert.equal(scene.stones, undefined);
  const view = { canvasWidth: 234, canvasHeight: 156, boxWidth: 234, boxHeight: 156, ratio: 1, zoom: 1.3, rotate: false, imageVersion: 0, paletteVersion: 1, art: 0 };
  const a = redrawRecord(view, scene);
  const turned = redrawRecord(view, minimapScene(state({ me: { x: 640, y: 640, yaw: 1 } })));
  assert.deepEqual(compareRecords(a, turned), { whole: false, moved: false, changed: false }, 'north-up: yaw is not in the record');
  const rotating = { ...view, rotate: true };
  assert.equal(compareRecords(redrawRecord(rotating, scene), redrawRecord(rotating, minimapScene(state({ me: { x: 640, y: 640, yaw: 1 } })))).moved, true);
  assert.equal(compareRecords(a, redrawRecord({ ...view, boxWidth: 300 }, scene)).whole, true);
  assert.equal(compareRecords(a, redrawRecord(view, minimapScene(state({ pools: [] })))).changed, true);
});

test('turning on the spot on a north-up map redraws only the arrow', () => {
  let s = state();
  const map = new Minimap({ state: () => s, touch: () => false, toast: () => {}, grid: buildArena().grid, gridId: 7 });
  page.document.body.append(map.root);
  map.place(0);
  const counts = () => { const { draws, arrows, frames, current } = map.drawStats; return { draws, arrows, frames, current }; };
  map.frame(0);
  assert.deepEqual(counts(), { draws: 1, arrows: 0, frames: 1, current: true });
  map.frame(16);
  assert.deepEqual(counts(), { draws: 1, arrows: 0, frames: 2, current: true }, 'nothing changed, nothing drawn');
  s = state({ me: { x: 640, y: 640, yaw: 0.5 } });
  map.frame(32);
  s = state({ me: { x: 640, y: 640, yaw: 1 } });
  map.frame(48);
  assert.deepEqual(counts(), { draws: 1, arrows: 2, frames: 4, current: true });
  // A turn of less than a degree waits for the arrow's pause: meanwhile the
  // canvas is behind the scene.
  s = state({ me: { x: 640, y: 640, yaw: 1.001 } });
  map.frame(64);
  assert.deepEqual(counts(), { draws: 1, arrows: 2, frames: 5, current: false });
  map.frame(48 + 150);
  assert.deepEqual(counts(), { draws: 1, arrows: 3, frames: 6, current: true });
  s = state({ me: { x: 700, y: 640, yaw: 1 } });
  map.frame(214);
  assert.equal(map.drawStats.draws, 2, 'a move of map pixels draws it all');
  saveMinimapSettings({ rotate: true });
  map.frame(230);
  s = state({ me: { x: 700, y: 640, yaw: 1.5 } });
  map.frame(246);
  assert.deepEqual([map.drawStats.draws, map.drawStats.arrows], [4, 3], 'a turning map draws everything');
});

// The map's pictures are small and read back by its self-test: its
// canvases are drawn on the processor, never through GL.
test('the map and its kept base drawing are canvases drawn on the processor', () => {
  const map = new Minimap({ state: () => state(), touch: () => false, toast: () => {}, grid: buildArena().grid, gridId: 7 });
  page.document.body.append(map.root);
  map.place(0);
  map.frame(0);
  assert.equal(map.drawStats.draws, 1);
  assert.ok(contextsAsked.length >= 2, JSON.stringify(contextsAsked));
  for (const asked of contextsAsked) assert.deepEqual(asked, { kind: '2d', options: { willReadFrequently: true } });
});

// The map's canvas is a layer of its own, which its box does not clip: each
// picture it shows, whole or the arrow alone, north-up or turning, ends with
// its corners cut to the box's rounded ones.
test('every picture on the map cuts its own rounded corners last', () => {
  let s = state();
  const map = new Minimap({ state: () => s, touch: () => false, toast: () => {}, grid: buildArena().grid, gridId: 7 });
  page.document.body.append(map.root);
  map.place(0);
  const { ops } = map.canvas.getContext('2d');
  const { width, height } = map.rect;
  const cut = [
    ['globalCompositeOperation =', 'destination-in'], ['beginPath'], ['roundRect', 0, 0, width, height, 6], ['fill'],
    ['globalCompositeOperation =', 'source-over'],
  ];
  const pictures = [
    ['whole, north-up', 0, state()],
    ['the arrow alone', 16, state({ me: { x: 640, y: 640, yaw: 0.5 } })],
    ['whole, turning', 32, state({ me: { x: 640, y: 640, yaw: 1 } }), { rotate: true }],
  ];
  for (const [what, now, next, settings] of pictures) {
    if (settings) saveMinimapSettings(settings);
    s = next;
    ops.length = 0;
    map.frame(now);
    assert.ok(ops.length > cut.length, `${what}: drawn`);
    assert.deepEqual(ops.slice(-cut.length), cut, what);
  }
  assert.deepEqual([map.drawStats.draws, map.drawStats.arrows], [2, 1]);
});

test('a minimap turned off and on again draws everything on its first frame shown', () => {
  const map = new Minimap({ state: () => state(), touch: () => false, toast: () => {}, grid: buildArena().grid, gridId: 7 });
  page.document.body.append(map.root);
  map.place(0);
  map.frame(0);
  map.frame(16);
  assert.equal(map.drawStats.draws, 1);
  map.key(false);
  map.place(32);
  map.frame(32);
  assert.ok(map.root.classList.contains('hidden'));
  map.key(false);
  map.place(48);
  map.frame(48);
  assert.ok(!map.root.classList.contains('hidden'));
  assert.deepEqual([map.drawStats.draws, map.drawStats.current], [2, true], 'the scene did not change, yet it is drawn again');
});

test('the plan drawn from the grid paints open cells with edges toward closed ones', () => {
  const grid = buildArena().grid;
  const plan = gridPlan(grid, [1, 2, 3], [9, 9, 9]);
  assert.deepEqual([plan.width, plan.height], [36, 30]);
  const px = (x, y) => Array.from(plan.rgba.slice((y * plan.width + x) * 4, (y * plan.width + x) * 4 + 4));
  assert.deepEqual(px(0, 0), [0, 0, 0, 0], 'void stays clear');
  assert.deepEqual(px(4, 4), [1, 2, 3, 255], 'the middle of room A cell (1,1)');
  assert.deepEqual(px(3, 4), [9, 9, 9, 255], 'its west side faces the void');
});

test('the option rows follow the settings and read "Extra large (fit)" while shown smaller', () => {
  saveMinimapSettings({ on: false });
  const { rows, dispose } = minimapOptionRows(() => 'N');
  const [sizeRow, mapRow] = rows;
  const select = sizeRow.querySelector('select');
  const rotate = mapRow.querySelector('select');
  assert.equal(select.value, 'off');
  assert.equal(rotate.disabled, true);
  saveMinimapSettings({ on: true, size: 'xl' });
  assert.equal(select.value, 'xl');
  assert.equal(rotate.disabled, false);
  const map = new Minimap({ state: () => ({}), touch: () => false, toast: () => {} });
  page.document.body.append(map.root);
  page.resize(400, 400);
  map.place(0);
  assert.equal(map.smaller, true);
  assert.equal(select.children.at(-1).textContent, 'Extra large (fit)');
  assert.match(sizeRow.title, /shown at the largest size that fits\.$/);
  dispose();
  map.dispose();
});
