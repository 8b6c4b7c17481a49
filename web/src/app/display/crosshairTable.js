// The arena crosshair's colours, sizes, storage keys and texts.

export const CROSSHAIR_KEYS = Object.freeze({ colour: 'crosshair.colour', size: 'crosshair.size' });

export const crosshairColours = Object.freeze([
  Object.freeze({ id: 'default', label: 'Original' }),
  Object.freeze({ id: 'team', label: 'My order' }),
  Object.freeze({ id: 'white', label: 'White' }),
  Object.freeze({ id: 'black', label: 'Black' }),
  Object.freeze({ id: 'red', label: 'Red' }),
  Object.freeze({ id: 'green', label: 'Green' }),
]);
export const crosshairSizes = Object.freeze([0.5, 1, 1.5, 2]);
export const sizeLabel = (size) => `${size}x`;
export const DEFAULT_COLOUR = 'team';
// The look "default" is stored as this word, since a stored "default" (or
// none) has always meant the order's colour.
export const STORED_ORIGINAL = 'original';

const DARK_OUTLINE = 'rgba(0, 0, 0, 0.85)';
export const fixedColours = Object.freeze({
  white: Object.freeze({ fill: '#ffffff', outline: DARK_OUTLINE }),
  black: Object.freeze({ fill: '#000000', outline: 'rgba(255, 255, 255, 0.8)' }),
  red: Object.freeze({ fill: '#ff3b30', outline: DARK_OUTLINE }),
  green: Object.freeze({ fill: '#3dff6e', outline: DARK_OUTLINE }),
});
export const orderColourProperty = Object.freeze({ 1: '--vq-view-team-sable', 2: '--vq-view-team-argent', 3: '--vq-view-team-vert' });
export const ORDER_OUTLINE = DARK_OUTLINE;

export const CROSSHAIR_PROPERTIES = Object.freeze(['--xh-len', '--xh-stroke', '--xh-offset', '--xh-margin', '--xh-fill', '--xh-opacity', '--xh-edge', '--xh-edge-width']);

export const crosshairTexts = Object.freeze({
  colourLabel: 'Crosshair colour',
  sizeLabel: 'Crosshair size',
  title: "The arena crosshair's colour and size. My order (the default): the colour of the order you fight for; Original: the crosshair's old look; White, Black, Red and Green have a thin outline to read on any background",
});
