import { test } from 'node:test';
import assert from 'node:assert/strict';
import { bigScreen, ownShrineBias, windupNear } from '../../../../../../web/src/app/arena/tips/tipFacts.js';

test('the own shrine\'s bias: only for an order with a shrine that can fall', () => {
  const shrines = [{ id: 3, team: 1, bias: 40 }, { id: 255, team: 2, bias: 0 }, { id: 5, team: 3, bias: 0 }];
  const cases = [
    ['own normal shrine', { shrines }, 1, 40],
    ['a fallen shrine reads 0', { shrines }, 3, 0],
    ['an empty shrine slot is no shrine', { shrines }, 2, undefined],
    ['free-for-all', { shrines }, 0, undefined],
    ['indestructible', { shrines, match: { shrines: [{ team: 1, kind: 2 }] } }, 1, undefined],
    ['closed', { shrines, match: { shrines: [{ team: 1, kind: 1 }] } }, 1, undefined],
    ['normal by the match', { shrines, match: { shrines: [{ team: 1, kind: 0 }] } }, 1, 40],
    ['no shrines yet', {}, 1, undefined],
  ];
  for (const [name, client, team, want] of cases) assert.equal(ownShrineBias(client, team), want, name);
});

test('a wind-up counts only near the body and within four seconds', () => {
  const body = { x: 1000, y: 1000 };
  const shown = new Map([[7, { x: 1500, y: 1000 }], [8, { x: 3000, y: 1000 }]]);
  const base = { body, clientNow: 10000, shownAt: (id) => shown.get(id) };
  const cases = [
    ['a meteor landing in 3 s nearby', { marks: [{ x: 1100, y: 1000, at: 13000 }] }, true],
    ['a meteor landing in 5 s', { marks: [{ x: 1100, y: 1000, at: 15000 }] }, false],
    ['a meteor already down', { marks: [{ x: 1100, y: 1000, at: 9000 }] }, false],
    ['a meteor 1,300 units away', { marks: [{ x: 2300, y: 1000, at: 12000 }] }, false],
    ['a winding monster 500 units away', { monsters: new Map([[7, { winding: true }]]) }, true],
    ['a calm monster nearby', { monsters: new Map([[7, { winding: false }]]) }, false],
    ['a winding monster far off', { monsters: new Map([[8, { winding: true }]]) }, false],
    ['a winding monster not shown', { monsters: new Map([[9, { winding: true }]]) }, false],
  ];
  for (const [name, extra, want] of cases) assert.equal(windupNear({ ...base, ...extra }), want, name);
  assert.equal(windupNear({ ...base, body: undefined, marks: [{ x: 1000, y: 1000, at: 11000 }] }), false, 'no body, nothing near');
});

test('a big screen: a wide window at HUD size 1, no touch, the hint not shown yet', () => {
  const wide = { touch: false, scale: 1, width: 2560, height: 1440, hintShown: false };
  assert.equal(bigScreen(wide), true);
  assert.equal(bigScreen({ ...wide, touch: true }), false);
  assert.equal(bigScreen({ ...wide, scale: 1.5 }), false);
  assert.equal(bigScreen({ ...wide, hintShown: true }), false);
  assert.equal(bigScreen({ ...wide, width: 1280, height: 720 }), false);
});
