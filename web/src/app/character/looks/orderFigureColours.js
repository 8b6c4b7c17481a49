// The orders' colours on the screen art's mage figures. The art gives a
// figure once, in its own colours, with an order mask beside it (red where
// the robe is, green the shade as a level of a 16-colour ramp); a preview
// "in Cinder Vow's colours" paints that order's ramp through the mask, the
// way the arena paints team colours on the bodies.
import { orders } from '../../../../engine/src/game/matches/ordersTable.js';
import { teamNumber, teamRecolour } from '../../../../engine/src/art/portraits.js';
import { colourRamp, hexRgb } from '../../../../engine/src/art/colourRamp.js';

// Where the order's colours sit on the ramp's 16 levels: level 0 its dark
// colour darkened further, then dark, primary (the robe's own level in the
// art), light and glow.
const STOPS = [[0, 'dark', 0.45], [5, 'dark', 1], [10, 'primary', 1], [13, 'light', 1], [15, 'glow', 1]];

const ramps = new Map();

// The 48-byte ramp (16 colours, dark to light) of a palette key ("cinder",
// "moon", "reed"); nothing for "neutral" or a key no order has, which leave
// the figure in its own colours.
export function orderFigureRamp(palette) {
  const team = teamNumber(palette);
  const order = orders.find((o) => o.team === team);
  if (!team || !order) return undefined;
  let ramp = ramps.get(team);
  if (!ramp) {
    ramp = colourRamp(STOPS.map(([level, key, f]) => [level / 15, hexRgb(order[key], f)]), 16);
    ramps.set(team, ramp);
  }
  return ramp;
}

// Paints a palette's order colours into RGBA `pixels` through the order
// `mask` (RGBA of the same size); true when it did, false for a palette
// that keeps the figure's own colours.
export function paintOrderColours(pixels, mask, palette) {
  const ramp = orderFigureRamp(palette);
  if (!ramp) return false;
  teamRecolour(pixels, mask, ramp);
  return true;
}
