// The orders' colours on the screen art's mage figures. The art gives a
// figure once, in its own colours, with an order mask beside it (red where
// the robe is, green the shade as a level of a 16-colour ramp); a preview
// "in Cinder Vow's colours" paints that order's ramp through the mask, the
// way the arena paints team colours on the bodies.
import { orders } from '../../../engine/src/ordersTable.js';
import { teamNumber, teamRecolour } from '../../../engine/src/art/figures.js';

// Where the order's colours sit on the ramp: level 0 its dark colour
// darkened further, then dark, primary (the robe's own level in the art),
// light and glow.
const STOPS = [[0, 'dark', 0.45], [5, 'dark', 1], [10, 'primary', 1], [13, 'light', 1], [15, 'glow', 1]];

const rgb = (hex, f = 1) => {
  const n = parseInt(hex.slice(1), 16);
  return [n >> 16, (n >> 8) & 255, n & 255].map((c) => Math.round(c * f));
};

const ramps = new Map();

// The 48-byte ramp (16 colours, dark to light) of a palette key ("cinder",
// "moon", "reed"); nothing for "neutral" or a key no order has, which leave
// the figure in its own colours.
export function orderFigureRamp(palette) {
  const team = teamNumber(palette);
  const order = orders.find((o) => o.team === team);
  if (!team || !order) return undefined;
  let ramp = ramps.get(team);
  if (ramp) return ramp;
  ramp = new Uint8Array(48);
  for (let level = 0; level < 16; level++) {
    const s = STOPS.findIndex(([at], i) => level <= at || i === STOPS.length - 1);
    const [at, key, f] = STOPS[s];
    const [from, fromKey, fromF] = STOPS[Math.max(0, s - 1)];
    const t = at === from ? 1 : (level - from) / (at - from);
    const a = rgb(order[fromKey], fromF);
    const b = rgb(order[key], f);
    for (let c = 0; c < 3; c++) ramp[3 * level + c] = Math.round(a[c] * (1 - t) + b[c] * t);
  }
  ramps.set(team, ramp);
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
