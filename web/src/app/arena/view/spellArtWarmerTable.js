// The numbers of warming spell art ahead of its first cast.

export const WARM_TIMES = Object.freeze({
  firstMs: 4000,
  afterAtlasMs: 150,
  idleMs: 5000,
});

// The bytes of decoded atlases a page warms at most, over all its arenas.
export const WARM_BUDGET = 96 * 1024 * 1024;
// Less than this left and the warmer is done.
export const WARM_LEFT_MIN = 256 * 1024;
// How deep follow-up effects are followed.
export const WARM_DEPTH = 4;
// Below this device memory (GB) nothing is warmed.
export const WARM_MEMORY_GB = 8;

export const IMAGE_FIELDS = Object.freeze(['imagenum', 'death_imagenum', 'effect_imagenum', 'leading_edge_imagenum', 'overlay_imagenum']);
export const FOLLOW_UP_FIELDS = Object.freeze(['death_effect', 'bolt_death_effect', 'creation_effect']);
