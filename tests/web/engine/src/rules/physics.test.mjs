import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { defaultPhysics, isDefaultPhysics, physicsFromRules } from '../../../../../web/engine/src/rules/physics.js';

describe('physics from the arena rules', () => {
  const cases = [
    // [what, rules, physics, default]
    ['no factors at all', {}, defaultPhysics, true],
    ['gravity without jump', { gravityPm: 500, jumpPm: 0, projectileGravityPm: 300 }, defaultPhysics, true],
    ['jump without gravity', { gravityPm: 0, jumpPm: 1500 }, defaultPhysics, true],
    ['a speed of 1000 is no speed', { gravityPm: 0, jumpPm: 0, speedPm: 1000 }, defaultPhysics, true],
    ['speed alone', { speedPm: 1200 }, { gravity: 1, jump: 1, projectileGravity: 1, speed: 1.2 }, false],
    ['an absent projectile gravity reads 1', { gravityPm: 500, jumpPm: 1000 }, { gravity: 0.5, jump: 1, projectileGravity: 1 }, false],
    ['a projectile gravity of 0 stays 0', { gravityPm: 1000, jumpPm: 1000, projectileGravityPm: 0 }, { gravity: 1, jump: 1, projectileGravity: 0 }, false],
    ['every factor', { gravityPm: 800, jumpPm: 1250, projectileGravityPm: 500, speedPm: 900 },
      { gravity: 0.8, jump: 1.25, projectileGravity: 0.5, speed: 0.9 }, false],
    ['factors that all come out 1', { gravityPm: 1000, jumpPm: 1000, projectileGravityPm: 1000, speedPm: 1000 },
      { gravity: 1, jump: 1, projectileGravity: 1 }, true],
  ];
  for (const [what, rules, physics, isDefault] of cases) {
    test(what, () => {
      const got = physicsFromRules(rules);
      assert.deepEqual(got, physics);
      assert.equal(isDefaultPhysics(got), isDefault);
    });
  }

  test('default rules give the one frozen default record', () => {
    assert.equal(physicsFromRules({ gravityPm: 0, jumpPm: 0 }), defaultPhysics);
    assert.ok(Object.isFrozen(defaultPhysics));
    assert.throws(() => { defaultPhysics.gravity = 2; }, TypeError);
    assert.notEqual(physicsFromRules({ speedPm: 500 }), defaultPhysics, 'a speed builds its own record');
    assert.deepEqual(defaultPhysics, { gravity: 1, jump: 1, projectileGravity: 1 });
  });
});

describe('default physics', () => {
  const cases = [
    [undefined, true],
    [null, true],
    [{ gravity: 1, jump: 1, projectileGravity: 1, speed: 1 }, true],
    [{ gravity: 1, jump: 1, projectileGravity: 1, speed: 1.01 }, false],
    [{ gravity: 1, jump: 1, projectileGravity: 0 }, false],
    [{ gravity: 1, jump: 0.999, projectileGravity: 1 }, false],
  ];
  for (const [physics, isDefault] of cases) {
    test(JSON.stringify(physics) ?? 'undefined', () => assert.equal(isDefaultPhysics(physics), isDefault));
  }
});
