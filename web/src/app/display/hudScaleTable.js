// The HUD scale's settings and limits.

// Stored under the shell's "vq." prefix.
export const HUD_SCALE_KEY = 'hud.scale';
export const HUD_SIZE_HINT_KEY = 'tip.hudsize';

// The sizes a player may choose; anything else stored reads as 1.
export const HUD_SCALE_CHOICES = Object.freeze([1, 1.25, 1.5, 2, 3]);

// A scaled HUD keeps at least this many HUD pixels of window.
export const HUD_ROOM = Object.freeze({ width: 1000, height: 560 });

// Scales are kept to multiples of a twentieth.
export const HUD_SCALE_STEPS = 20;

// Below this many HUD pixels of width a scaled HUD is narrow.
export const HUD_NARROW_WIDTH = 1500;

// The size the HUD-size hint suggests.
export const HUD_HINT_SCALE = 1.5;

export const HUD_SCALE_CLASSES = Object.freeze({ scaled: 'hud-scaled', narrow: 'hud-narrow' });
export const HUD_SCALE_PROPERTY = '--hud-scale';
