// The controller's pool-meter feed over the small test arena: the pool under
// the body, an inert pool, a pool beside the body, the shrine when no pool
// is near, the reasons a player cannot bias and the pace; the shrines
// panel's view; the custom maps behind grid ids.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arenaCells, buildArena } from '../../../../engine/src/fixtures/arena.js';
import { poolSites } from '../../../../../../web/src/app/arena/combat/casting.js';
import { customMapOf, poolAt, poolMeterView, sitesView } from '../../../../../../web/src/app/arena/objectives/objectivesWiring.js';
import { installFakeDom } from '../../fakeDom.mjs';
import { objectivesOver } from './fakeObjectives.mjs';

// Pool 0 lies on cells (9,5) and (10,5); cell (3,2) of room A holds pool 1,
// which the world does not declare: an inert pool.
const cells = arenaCells();
cells['3,2'] = { ...cells['3,2'], special: 121 };
const arena = buildArena({ cells });
const sites = poolSites(arena);
const at = (cx, cy, z = 0) => ({ x: cx * 64 + 32, y: cy * 64 + 32, z });

test('the pool at the body: under it, inert, beside it, or none', () => {
  const cases = [
    [at(9, 5), { id: 0, inside: true }],
    [at(9, 5, 90), { id: 0, inside: true }],
    [at(9, 5, 100), undefined],
    [at(9, 6), { id: 0, inside: false }],
    [at(3, 2), { id: -1, inside: true, inert: true }],
    [at(2, 2), undefined],
    [at(9, 3), { id: 0, inside: false }],
    [at(8, 2), undefined],
  ];
  for (const [body, want] of cases) assert.deepEqual(poolAt(arena.grid, sites, body), want, JSON.stringify(body));
});

function feed({ body = at(9, 5), vitals = {}, character = { class: 2 }, rules = {}, pools = [{ id: 0, team: 2, bias: 40, power: 10 }], biasPace, shrine } = {}) {
  return poolMeterView({ client: { vitals, rules, pools, biasPace }, arena, character, team: 1, body, sites, shrine });
}

test('the feed gives the pool under the body, biasing while the vitals say so', () => {
  const v = feed({ vitals: { biasing: true } });
  assert.deepEqual([v.kind, v.id, v.team, v.bias, v.inside, v.biasing, v.cannot], ['pool', 0, 2, 40, true, true, undefined]);
  assert.equal(feed({ pools: [] }).team, 0, 'an unknown pool is neutral');
  assert.equal(feed({ body: at(3, 2) }).inert, true);
  const cannot = [
    [{ vitals: { dead: true } }, 'Ghosts cannot bias pools'],
    [{ character: { class: 1 } }, 'Runewrights cannot bias pools'],
    [{ rules: { bits: 8 } }, 'Pools cannot be biased in this arena'],
  ];
  for (const [over, text] of cannot) assert.equal(feed(over).cannot, text);
  const pace = { pools: new Map([[0, 10]]), poolTickS: 1, poolClassPace: true, poolBelowAverage: false, average: 0 };
  assert.equal(feed({ biasPace: pace }).pace, '~14 s for you');
  assert.equal(feed({ biasPace: pace, vitals: { dead: true } }).pace, undefined);
});

test('a shrine in range comes first; away from pools the shrine met further off shows', () => {
  const inside = { kind: 'shrine', id: 1, inside: true };
  const outside = { kind: 'shrine', id: 1, inside: false };
  assert.equal(feed({ shrine: inside }), inside);
  assert.equal(feed({ shrine: outside }).kind, 'pool');
  assert.equal(feed({ shrine: outside, body: at(2, 2) }), outside);
  assert.equal(feed({ body: at(2, 2) }), undefined);
});

test('the shrines panel leaves closed shrines out and counts pools by order', () => {
  const client = {
    shrines: [{ id: 0, team: 1, bias: 70 }, { id: 1, team: 2, bias: 0 }, { id: 255, team: 3, bias: 0 }],
    match: { shrines: [{ team: 1, kind: 0 }, { team: 2, kind: 2 }, { team: 3, kind: 1 }] },
    pools: [{ team: 1, bias: 10 }, { team: 2, bias: 0 }, { team: 0, bias: 0 }, { team: 3, bias: 100 }],
  };
  assert.deepEqual(sitesView(client, 1), {
    shrines: [{ team: 1, bias: 70, kind: 'normal' }, { team: 2, bias: 0, kind: 'indestructible' }],
    pools: [2, 1, 0, 1],
    myTeam: 1,
  });
});

test('before the shrines\' own state the panel shows the match record\'s bias, as the status box does', () => {
  const client = { shrines: [{ id: 0, team: 2, bias: 40 }], match: { shrines: [{ team: 1, kind: 0, bias: 100 }, { team: 2, kind: 0, bias: 100 }, { team: 3, kind: 0 }] } };
  assert.deepEqual(sitesView(client, 1).shrines, [
    { team: 1, bias: 100, kind: 'normal' }, { team: 2, bias: 40, kind: 'normal' }, { team: 3, bias: 0, kind: 'normal' },
  ]);
});

test('grid ids name custom maps and their test copies', () => {
  const cases = [[7, undefined], [100, undefined], [101, 1], [107, 7], [170, 70], [171, undefined], [187, 7], [250, 70], [251, undefined]];
  for (const [grid, map] of cases) assert.equal(customMapOf(grid), map, String(grid));
});

test('a painted spawn map that fails to load warns once and the plan stands in', async () => {
  const page = installFakeDom();
  const warned = [];
  const warn = console.warn;
  const fetchBefore = globalThis.fetch;
  const asked = [];
  console.warn = (text) => warned.push(String(text));
  globalThis.fetch = async (url) => {
    asked.push(String(url));
    return new Response('missing', { status: 404 });
  };
  try {
    const c = objectivesOver({ arena: { gridId: 107 }, bodyDetail: { tier: 2 } });
    assert.equal(c.spawnMap(), undefined);
    await new Promise((resolve) => setImmediate(resolve));
    for (let i = 0; i < 200 && !warned.length; i++) await new Promise((resolve) => setImmediate(resolve));
    assert.equal(c.spawnMap(), undefined);
    c.dispose();
    await new Promise((resolve) => setImmediate(resolve));
    assert.deepEqual(warned, ['[warfront] the painted spawn map sundered-marches did not load: the minimap stands in']);
    assert.ok(asked.every((u) => u.includes('/art/spawnmaps.json')), asked.join());
    const plain = objectivesOver({ arena: { gridId: 7 } });
    assert.equal(plain.spawnMap(), undefined);
    plain.dispose();
  } finally {
    console.warn = warn;
    globalThis.fetch = fetchBefore;
    page.remove();
  }
});

test('the rise picker\'s stand-in plan is the arena\'s plan in the picker\'s own floor and edge colours, loaded once', async () => {
  const page = installFakeDom();
  const painted = [];
  const make = document.createElement.bind(document);
  document.createElement = (tag) => {
    const el = make(tag);
    if (tag === 'canvas') el.getContext('2d').putImageData = (image) => painted.push(image.data);
    return el;
  };
  try {
    // Two open cells side by side; the minimap's own art for the grid is missing.
    const grid = { width: 2, height: 1, isVoid: () => false, isOpen: () => true, fields: () => [0, 0, 0, 0, 0, 0, 0, 0, 0] };
    let asked = 0;
    const c = objectivesOver({ arena: { grid, gridId: 7 } }, { art: { image: async () => { asked += 1; return undefined; } } });
    assert.equal(c.pickerPlan(), undefined);
    for (let i = 0; i < 50 && !c.pickerPlan(); i++) await new Promise((resolve) => setImmediate(resolve));
    const plan = c.pickerPlan();
    assert.equal(plan.from, 'grid');
    assert.equal(c.pickerPlan(), plan);
    c.dispose();
    assert.equal(asked, 1, 'loaded once');
    const colours = new Set();
    for (let p = 0; p < painted[0].length; p += 4) colours.add(painted[0].slice(p, p + 3).join(','));
    assert.deepEqual([...colours].sort(), ['150,160,170', '70,78,86']);
  } finally {
    page.remove();
  }
});

// The debug entries over the Warfront state: the objectives with two
// waystones, the body in the first one's ring.
function epicDebug(epic, body = { x: 1000, y: 1000, z: 0 }) {
  const page = installFakeDom();
  try {
    const objectives = objectivesOver({ client: { epic, now: () => 5000 } }, {}, body);
    objectives.dispose();
    return objectives.objectivesDebugEntries();
  } finally {
    page.remove();
  }
}

const STONES = [
  { id: 'mill', name: 'Mill', x: 1000, y: 1000, z: 0, radius: 192, owner: 2, capturer: 0, meter: 50, state: 1, presence: 4 },
  { id: 'ford', name: 'Ford', x: 3000, y: 1000, z: 0, radius: 192, owner: 0, capturer: 0, meter: 0, state: 0, presence: 0 },
];

test('the debug entries name the ring the body stands in and the waystone stand-ins', () => {
  const cases = [
    { why: 'in the first ring', body: { x: 1100, y: 1000, z: 40 }, stone: 'mill' },
    { why: 'between the stones', body: { x: 2000, y: 1000, z: 0 }, stone: undefined },
    { why: 'far above the ring', body: { x: 1000, y: 1000, z: 400 }, stone: undefined },
  ];
  for (const { why, body, stone } of cases) {
    assert.equal(epicDebug({ on: true, stones: STONES }, body).epicStone?.id, stone, why);
  }
  assert.equal(epicDebug({ on: false, stones: STONES }).epicStone, undefined);

  const standIns = epicDebug({ on: true, stones: STONES }).epicStandIns;
  const stones = standIns.filter((b) => b.keystone);
  assert.deepEqual(stones.map((b) => [b.x, b.keystone.state]), [[1000, '66'], [3000, 'broken']]);
  // Without the ring decal each stone is circled by its own flames.
  assert.ok(standIns.length > stones.length);
  assert.deepEqual(epicDebug({ on: false, stones: STONES }).epicStandIns, []);
  assert.deepEqual(epicDebug(undefined).epicPreview, []);
});

test('setMatchInfo stores a known mode and tells the HUD; an unknown one is refused', async () => {
  const { matchInfoSetting } = await import('../../../../../../web/src/app/display/arenaHudSettings.js');
  const heard = [];
  const off = matchInfoSetting.subscribe((mode) => heard.push(mode));
  const debug = epicDebug(undefined);
  try {
    assert.equal(debug.setMatchInfo('minimal'), 'minimal');
    assert.equal(matchInfoSetting.read(), 'minimal');
    for (const bad of ['huge', '', undefined]) {
      assert.throws(() => debug.setMatchInfo(bad), RangeError);
    }
    assert.equal(matchInfoSetting.read(), 'minimal');
    assert.equal(debug.setMatchInfo('compact'), 'compact');
    assert.deepEqual(heard, ['minimal', 'compact']);
  } finally {
    off?.();
    matchInfoSetting.clear();
  }
});
