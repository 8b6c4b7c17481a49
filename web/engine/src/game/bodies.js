import { bodyModels, classDefaultWalk, otherClassWalk } from './bodyModelsTable.js';

const frameSets = new Set(bodyModels.flatMap((m) => [m.walk, m.crouch, m.death, m.float]));

export function isBodyFrameSet(n) {
  return frameSets.has(n);
}

export function classDefaultModel(cls) {
  const walk = classDefaultWalk[cls] ?? otherClassWalk;
  return bodyModels.findIndex((m) => m.walk === walk);
}

// The frame sets of `model`, or of the class's default model when no model
// is given; undefined for a model number that does not exist.
export function bodyFrames(cls, model) {
  if (model === undefined || model === null) return bodyModels[classDefaultModel(cls)];
  return Number.isInteger(model) ? bodyModels[model] : undefined;
}

// `body`: {dead, dying, flying, crouching}.
export function bodyPose(body) {
  if (body.dead && body.dying) return 'dying';
  if (body.dead || body.flying) return 'float';
  if (body.crouching) return 'crouch';
  return 'walk';
}

export function bodyFrameSet(cls, model, pose) {
  const frames = bodyFrames(cls, model);
  if (!frames) return undefined;
  switch (pose) {
    case 'crouch': return frames.crouch;
    case 'float': return frames.float;
    case 'dying': return frames.death;
    default: return frames.walk;
  }
}
