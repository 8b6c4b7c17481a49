// Debug lineups: rows of bodies, or of Cradle and Keystone looks, stood on
// the floor in front of the eye so art can be checked side by side without a
// match. They are set from the debug view (`vqGame.bodyLineup`,
// `vqGame.objectLineup`) and drawn every frame until cleared.

import { bodyFrameSet } from '../../../../engine/src/game/bodies.js';
import {
  CRADLE_FRAMES, CRADLE_PERIODS, CRADLE_STATES, SHRINE_FRAMES, SHRINE_STATES,
} from '../../../../engine/src/art/packs/objectivePacksTable.js';

const TURN = 4096;
export const LINEUP = Object.freeze({ ahead: 192, spacing: 96, max: 32, stepMs: 110, shrineLoopMs: 120, bodyHeight: 64, fallbackColor: 15 });

const num = (v, fallback = 0) => (Number.isFinite(Number(v)) ? Number(v) : fallback);

// A lineup of `items` in front of `eye` (x, y, z) looking along `yaw`
// (radians, 0 = +x, as the camera's): the row crosses the view, centred.
export function makeLineup(items, eye, yaw) {
  const list = (Array.isArray(items) ? items : []).slice(0, LINEUP.max);
  if (list.length === 0) return undefined;
  const ahead = { x: Math.cos(yaw), y: Math.sin(yaw) };
  const across = { x: -Math.sin(yaw), y: Math.cos(yaw) };
  const centre = { x: eye.x + ahead.x * LINEUP.ahead, y: eye.y + ahead.y * LINEUP.ahead };
  const half = (list.length - 1) / 2;
  return list.map((item, i) => ({
    item,
    x: centre.x + across.x * (i - half) * LINEUP.spacing,
    y: centre.y + across.y * (i - half) * LINEUP.spacing,
    eye: { x: eye.x, y: eye.y },
    z: eye.z,
  }));
}

// The facing (in turn units) from a spot toward the eye.
function facingToward(spot) {
  const a = Math.atan2(-(spot.eye.x - spot.x), spot.eye.y - spot.y);
  return Math.round(((a / (2 * Math.PI)) * TURN + TURN) % TURN);
}

// The bodies of a lineup. Items: {class, model, art, mage, tone, team, pose
// ("walk", "float", "crouch" or "dying"), label}. `floorAt` (x, y, z) gives
// the floor under a spot.
export function bodyLineupBillboards(spots, now, floorAt) {
  const out = [];
  for (const spot of spots ?? []) {
    const it = spot.item ?? {};
    const pose = ['walk', 'float', 'crouch', 'dying'].includes(it.pose) ? it.pose : 'walk';
    const b = {
      x: spot.x, y: spot.y, z: floorAt(spot.x, spot.y, spot.z), facing: facingToward(spot),
      imagenum: bodyFrameSet(num(it.class), num(it.model), pose), step: pose === 'walk' ? Math.floor(now / LINEUP.stepMs) : 0,
      height: pose === 'crouch' ? LINEUP.bodyHeight / 2 : LINEUP.bodyHeight, dying: pose === 'dying',
      fallbackColor: LINEUP.fallbackColor, noTarget: true,
      body: { mage: num(it.mage), tone: num(it.tone), team: num(it.team) },
    };
    if (typeof it.art === 'string' && it.art) b.art = it.art;
    b.nameplate = { text: String(it.label ?? it.art ?? `model ${num(it.model)}`), color: '#fff', minor: true };
    out.push(b);
  }
  return out;
}

// Cradle and Keystone looks of a lineup. Items: {kind "cradle" or
// "keystone", state, team}.
export function objectLineupBillboards(spots, now, floorAt) {
  const out = [];
  for (const spot of spots ?? []) {
    const it = spot.item ?? {};
    const team = num(it.team);
    const z = floorAt(spot.x, spot.y, spot.z);
    const b = { x: spot.x, y: spot.y, z, facing: facingToward(spot), imagenum: 0, step: 0, height: 0, noTarget: true };
    if (it.kind === 'cradle') {
      const state = CRADLE_STATES.includes(it.state) ? it.state : CRADLE_STATES[0];
      b.escort = { kind: 'body', state, frame: Math.floor(now / CRADLE_PERIODS[state]) % CRADLE_FRAMES, team };
    } else {
      const state = SHRINE_STATES.includes(String(it.state)) ? String(it.state) : SHRINE_STATES[0];
      b.keystone = { state, frame: Math.floor(now / LINEUP.shrineLoopMs) % SHRINE_FRAMES, team };
    }
    b.nameplate = { text: `${it.kind === 'cradle' ? 'cradle' : 'keystone'} ${b.escort?.state ?? b.keystone.state}`, color: '#fff', minor: true };
    out.push(b);
  }
  return out;
}
