// The eight legacy body models and their animation frame sets (image
// numbers of the image-definition table), indexed by model number.

const model = (name, walk, crouch, death, float) => Object.freeze({ name, walk, crouch, death, float });

export const bodyModels = Object.freeze([
  model('Ash', 10, 39, 21, 87),
  model('Birch', 4, 40, 36, 91),
  model('Cedar', 46, 51, 47, 89),
  model('Elm', 52, 54, 53, 88),
  model('Fir', 60, 62, 61, 90),
  model('Hazel', 113, 115, 6, 114),
  model('Oak', 212, 213, 214, 215),
  model('Yew', 216, 217, 218, 219),
]);

// The default model of each legacy class, given by its walk set; any other
// class walks as class 0.
export const classDefaultWalk = Object.freeze([10, 52, 60, 46]);
export const otherClassWalk = 10;

// Offered by the look registry as restricted, never as an ordinary body.
export const restrictedBodyModel = 6;
