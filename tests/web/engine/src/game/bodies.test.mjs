import test from 'node:test';
import assert from 'node:assert/strict';
import { bodyFrames, bodyPose, bodyFrameSet, isBodyFrameSet, classDefaultModel } from '../../../../../web/engine/src/game/bodies.js';

test('default body model per class', () => {
  const cases = [[0, 0, 10], [1, 3, 52], [2, 4, 60], [3, 2, 46], [4, 0, 10], [5, 0, 10], [6, 0, 10]];
  for (const [cls, model, walk] of cases) {
    assert.equal(classDefaultModel(cls), model, `class ${cls}`);
    assert.equal(bodyFrames(cls).walk, walk, `class ${cls}`);
  }
});

test('bodyFrames takes a given model over the class default', () => {
  assert.deepEqual(bodyFrames(1, 5), { name: 'Hazel', walk: 113, crouch: 115, death: 6, float: 114 });
  assert.equal(bodyFrames(1, 0).walk, 10);
  assert.equal(bodyFrames(1, null).walk, 52);
  assert.equal(bodyFrames(1, 8), undefined);
  assert.equal(bodyFrameSet(1, 8, 'walk'), undefined);
});

test('bodyPose', () => {
  const cases = [
    [{ dead: true, dying: true }, 'dying'],
    [{ dead: true, dying: false, crouching: true }, 'float'],
    [{ flying: true, crouching: true }, 'float'],
    [{ crouching: true }, 'crouch'],
    [{ dying: true }, 'walk'],
    [{}, 'walk'],
  ];
  for (const [body, pose] of cases) assert.equal(bodyPose(body), pose, JSON.stringify(body));
});

test('bodyFrameSet by pose', () => {
  const cases = [[6, 'walk', 212], [6, 'crouch', 213], [6, 'dying', 214], [6, 'float', 215], [5, 'dying', 6], [7, 'float', 219]];
  for (const [model, pose, set] of cases) assert.equal(bodyFrameSet(0, model, pose), set, `${model} ${pose}`);
  assert.equal(bodyFrameSet(3, undefined, 'crouch'), 51);
});

test('isBodyFrameSet knows the 32 frame sets and nothing else', () => {
  const sets = [10, 39, 21, 87, 4, 40, 36, 91, 46, 51, 47, 89, 52, 54, 53, 88, 60, 62, 61, 90, 113, 115, 6, 114, 212, 213, 214, 215, 216, 217, 218, 219];
  assert.equal(new Set(sets).size, 32);
  for (const n of sets) assert.equal(isBodyFrameSet(n), true, String(n));
  for (const n of [0, 5, 11, 211, 220, '10']) assert.equal(isBodyFrameSet(n), false, String(n));
});
