// The arena's physics factors as the server's arena rules give them. The
// walker reads `gravity`, `jump` and `speed`, the flights `projectileGravity`;
// each counts as 1 when absent.

export const defaultPhysics = Object.freeze({ gravity: 1, jump: 1, projectileGravity: 1 });

const given = (pm) => pm !== undefined && pm !== null && pm !== 0;

// The physics record of an arena-rules message (factors in thousandths).
// A gravity or jump of 0 (or none) means the arena keeps default gravity,
// jump and projectile gravity; speed stands on its own.
export function physicsFromRules(rules) {
  const speedPart = given(rules.speedPm) && rules.speedPm !== 1000 ? { speed: rules.speedPm / 1000 } : undefined;
  if (!given(rules.gravityPm) || !given(rules.jumpPm)) {
    return speedPart ? { ...defaultPhysics, ...speedPart } : defaultPhysics;
  }
  const pg = rules.projectileGravityPm;
  return {
    gravity: rules.gravityPm / 1000,
    jump: rules.jumpPm / 1000,
    // Absent reads 1; a 0 that the server sends means lobs fly straight.
    projectileGravity: pg === undefined || pg === null ? 1 : pg / 1000,
    ...speedPart,
  };
}

export function isDefaultPhysics(physics) {
  if (!physics) return true;
  return physics.gravity === 1 && physics.jump === 1 && physics.projectileGravity === 1 && (physics.speed ?? 1) === 1;
}
