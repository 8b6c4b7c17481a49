// The three graphics presets of the GPU view: what it smooths, whether the
// post-effect chain may run, stippled see-through surfaces, a draw limit in
// cells (64 units each, with a stippled fade over its last fifth) and a
// render-scale mode that replaces the player's. The column view ignores them.

export const GRAPHICS_PRESETS = Object.freeze({
  enhanced: Object.freeze({ id: "enhanced", smoothLight: true, smoothTextures: true, postFx: true, stipple: false, drawCells: 0, scale: null }),
  classic: Object.freeze({ id: "classic", smoothLight: false, smoothTextures: false, postFx: false, stipple: false, drawCells: 0, scale: null }),
  low: Object.freeze({ id: "low", smoothLight: false, smoothTextures: false, postFx: false, stipple: true, drawCells: 40, scale: "75" }),
});
