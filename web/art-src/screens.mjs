// The SVG sources and layouts of the painted screens' art: the Sanctum
// ("sanctum"), character creation ("new-mage"), the hall of ranks and
// titles ("hall"), a match's results ("results"), the Grimoire's six tabs
// ("grimoire-<tab>"), the settings ("settings"), the tavern ("tavern"), the
// credits ("credits"), the mage figures and the rune table.
// render-screens.mjs turns them into the screen-art tree (index, layouts,
// image lists and pictures) that the game server serves under /mw-art/.
// Everything here is drawn from scratch.
import { runeRows } from '../engine/src/feats/runesTable.js';
import { mages } from '../engine/src/game/classes/magesTable.js';
import { PANELS, RESEARCH, SHELL } from '../src/app/grimoire/grimoireLayout.js';

// Every picture is drawn at twice the stage's units.
export const SCALE = 2;

const NIGHT = '#121923';
const DEEP = '#0b1017';
const SLATE = '#2b3b50';
const STONE = '#41566b';
const STONE_LIGHT = '#657c8b';
const MIST = '#91a4ab';
const SILVER = '#b4c3c7';
const SILVER_LIGHT = '#e2e9e6';
const MOON = '#90d9dd';
const MOON_LIGHT = '#daf8ef';
const EMBER = '#eca875';
const VELLUM = '#d5c8ad';


const svg = (w, h, body) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${w * SCALE}" height="${h * SCALE}" viewBox="0 0 ${w} ${h}">${body}</svg>`;
const serif = (size, weight = 700) => `font-family="'Source Serif 4', serif" font-weight="${weight}" font-size="${size}"`;

// --- Shared pieces.

// The ink of a word or sign on a plate in each state.
const plateInk = (state) => (state === 'disabled' ? '#6d7880' : state === 'hover' ? MOON_LIGHT : SILVER_LIGHT);

// A stone plate with a bevel, for buttons; `state` rest, hover, pressed or
// disabled; `glyph` the outline (path data) of an optional sign on it.
function plate(w, h, state, { glyph = '', accent = MOON } = {}) {
  const top = { rest: '#3a4e63', hover: '#46607a', pressed: '#2b3b50', disabled: '#2e3844' }[state];
  const bottom = { rest: '#243244', hover: '#2d3f55', pressed: '#1d2938', disabled: '#232b35' }[state];
  const rim = { rest: STONE_LIGHT, hover: accent, pressed: MOON_LIGHT, disabled: '#4a5561' }[state];
  const ink = plateInk(state);
  const r = Math.min(6, h / 4);
  return svg(w, h, `
    <defs><linearGradient id="g" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="${top}"/><stop offset="1" stop-color="${bottom}"/></linearGradient></defs>
    <rect x="1" y="1" width="${w - 2}" height="${h - 2}" rx="${r}" fill="url(#g)" stroke="${rim}" stroke-width="1.4"/>
    <rect x="3" y="3" width="${w - 6}" height="${h - 6}" rx="${Math.max(1, r - 2)}" fill="none" stroke="${DEEP}" stroke-opacity=".55" stroke-width=".8"/>
    ${state === 'hover' ? `<rect x="1" y="1" width="${w - 2}" height="${h - 2}" rx="${r}" fill="${accent}" fill-opacity=".08"/>` : ''}
    ${glyph ? `<path d="${glyph}" fill="none" stroke="${ink}" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>` : ''}`);
}

// A plate (default looks) with `marks`, SVG drawn over it.
function markedPlate(w, h, state, marks) {
  return `${plate(w, h, state).replace(/<\/svg>$/, '')}${marks}</svg>`;
}

// A plate with a word in its middle and no sign.
function textPlate(w, h, state, word, size = 12) {
  return markedPlate(w, h, state, `<text x="${w / 2}" y="${h / 2 + 4}" text-anchor="middle" ${serif(size)} fill="${plateInk(state)}">${word}</text>`);
}

const STATES = ['rest', 'hover', 'pressed', 'disabled'];
// The looks of a blank plate: the file's key and the state drawn in it.
const BLANK_LOOKS = [['rest', 'rest'], ['hover', 'hover'], ['disabled', 'disabled'], ['rest-sel', 'selected'], ['hover-sel', 'selected']];

// --- The Sanctum.

const ALCOVES = [0, 1, 2, 3].map((i) => ({ id: String(i + 1), x: 60 + i * 135, y: 74, w: 115, h: 214 }));
const alcoveCentre = (a) => a.x + a.w / 2;
// Where the figures stand, and the name plaques below them.
const FLOOR_Y = 236;
const PANEL_Y = 248;

function archPath(a, inset = 0) {
  const x0 = a.x + inset;
  const x1 = a.x + a.w - inset;
  const top = a.y + inset;
  const spring = a.y + a.w / 2;
  const bottom = a.y + a.h - inset;
  return `M${x0} ${bottom} L${x0} ${spring} A${(x1 - x0) / 2} ${spring - top} 0 0 1 ${x1} ${spring} L${x1} ${bottom} Z`;
}

function sanctumBackground(w = 640) {
  const shift = (w - 640) / 2;
  const stones = [];
  for (let row = 0; row < 12; row++) {
    const y = row * 30;
    for (let col = -2; col < 16; col++) {
      const x = col * 56 + (row % 2 ? 28 : 0) - shift;
      stones.push(`<rect x="${x + 1}" y="${y + 1}" width="54" height="28" rx="3" fill="${(row * 7 + col * 3) % 5 === 0 ? '#1f2b3a' : '#1b2533'}" stroke="${DEEP}" stroke-width="1"/>`);
    }
  }
  const niches = ALCOVES.map((a) => `
    <path d="${archPath(a, -6)}" fill="#2a3746" stroke="${STONE}" stroke-width="2"/>
    <path d="${archPath(a)}" fill="url(#niche)"/>
    <path d="${archPath(a)}" fill="none" stroke="${DEEP}" stroke-width="2"/>
    <ellipse cx="${alcoveCentre(a)}" cy="${FLOOR_Y}" rx="44" ry="8" fill="#31465a" stroke="${STONE_LIGHT}" stroke-width="1"/>
    <path d="M${a.x - 8} ${a.y + a.h + 2} H${a.x + a.w + 8}" stroke="${STONE_LIGHT}" stroke-width="3"/>`).join('');
  return svg(w, 480, `
    <defs>
      <linearGradient id="wall" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="${DEEP}"/><stop offset=".6" stop-color="${NIGHT}"/><stop offset="1" stop-color="#0e141c"/></linearGradient>
      <linearGradient id="niche" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#0d131b"/><stop offset=".7" stop-color="#16212d"/><stop offset="1" stop-color="#1e2c3b"/></linearGradient>
      <radialGradient id="glow" cx=".5" cy=".25" r=".6"><stop offset="0" stop-color="${MOON}" stop-opacity=".16"/><stop offset="1" stop-color="${MOON}" stop-opacity="0"/></radialGradient>
      <linearGradient id="ledge" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#2b3b50"/><stop offset="1" stop-color="#151e29"/></linearGradient>
    </defs>
    <rect width="${w}" height="480" fill="url(#wall)"/>
    <g opacity=".55">${stones.join('')}</g>
    <rect width="${w}" height="480" fill="url(#glow)"/>
    <g transform="translate(${shift} 0)">
      ${niches}
      <path d="M-200 340 H840 V480 H-200 Z" fill="url(#ledge)"/>
      <path d="M-200 340 H840" stroke="${STONE_LIGHT}" stroke-width="2"/>
      <path d="M-200 344 H840" stroke="${DEEP}" stroke-width="2"/>
      <path d="M24 410 H616" stroke="${STONE}" stroke-width="1" stroke-dasharray="2 6"/>
    </g>`);
}

function candles() {
  const flame = (x, y) => `
    <ellipse cx="${x}" cy="${y + 4}" rx="26" ry="30" fill="url(#halo)"/>
    <rect x="${x - 3}" y="${y + 4}" width="6" height="16" rx="1.5" fill="${VELLUM}"/>
    <path d="M${x} ${y - 6} C${x + 4} ${y - 1} ${x + 3} ${y + 3} ${x} ${y + 4} C${x - 3} ${y + 3} ${x - 4} ${y - 1} ${x} ${y - 6} Z" fill="${EMBER}"/>`;
  const spots = [[38, 110], [602, 110], [195, 60], [445, 60]];
  return svg(640, 480, `<defs><radialGradient id="halo"><stop offset="0" stop-color="${EMBER}" stop-opacity=".45"/><stop offset="1" stop-color="${EMBER}" stop-opacity="0"/></radialGradient></defs>${spots.map(([x, y]) => flame(x, y)).join('')}`);
}

function namePanels() {
  const panels = ALCOVES.map((a) => `<rect x="${a.x + 2}" y="${PANEL_Y}" width="${a.w - 4}" height="34" rx="4" fill="${NIGHT}" fill-opacity=".82" stroke="${STONE_LIGHT}" stroke-width="1"/>`).join('');
  return svg(640, 480, panels);
}

function titlePlaque() {
  return svg(200, 36, `
    <path d="M10 2 H190 L198 18 L190 34 H10 L2 18 Z" fill="${SLATE}" stroke="${STONE_LIGHT}" stroke-width="1.5"/>
    <path d="M16 6 H184 L190 18 L184 30 H16 L10 18 Z" fill="none" stroke="${DEEP}" stroke-width="1"/>
    <text x="100" y="25" text-anchor="middle" ${serif(18)} fill="${SILVER_LIGHT}" letter-spacing="2">Sanctum</text>`);
}

function pageIndicator() {
  return svg(104, 18, `<rect x="1" y="1" width="102" height="16" rx="8" fill="${NIGHT}" fill-opacity=".85" stroke="${STONE}" stroke-width="1"/>`);
}

function contextStrip() {
  return svg(580, 40, `<rect x="0" y="0" width="580" height="40" rx="6" fill="${NIGHT}" fill-opacity=".55"/>`);
}

function alcoveState(a, state) {
  const local = { ...a, x: 0, y: 0 };
  const path = archPath(local, 1);
  const cx = a.w / 2;
  let body = '';
  if (state === 'empty') {
    body = `<path d="${path}" fill="${DEEP}" fill-opacity=".35"/>
      <g transform="translate(${cx} ${FLOOR_Y - a.y})" fill="none" stroke="${MOON}" stroke-opacity=".55" stroke-width="1.2">
        <ellipse rx="30" ry="6"/><ellipse rx="20" ry="4" stroke-dasharray="3 3"/>
      </g>
      <path d="M${cx} ${FLOOR_Y - a.y - 62} V${FLOOR_Y - a.y - 38} M${cx - 12} ${FLOOR_Y - a.y - 50} H${cx + 12}" stroke="${MOON}" stroke-opacity=".6" stroke-width="2.4" stroke-linecap="round"/>`;
  } else if (state === 'hover') {
    body = `<path d="${path}" fill="${MOON}" fill-opacity=".06" stroke="${MOON}" stroke-opacity=".7" stroke-width="2"/>`;
  } else {
    body = `<defs><linearGradient id="beam" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="${MOON_LIGHT}" stop-opacity=".28"/><stop offset="1" stop-color="${MOON}" stop-opacity=".04"/></linearGradient></defs>
      <path d="${path}" fill="url(#beam)" stroke="${MOON_LIGHT}" stroke-width="2.6"/>
      <ellipse cx="${cx}" cy="${FLOOR_Y - a.y}" rx="40" ry="8" fill="${MOON}" fill-opacity=".3"/>`;
  }
  return svg(a.w, a.h, body);
}

function hoverMark() {
  return svg(40, 14, `<path d="M2 7 H14 M26 7 H38" stroke="${MOON}" stroke-width="1.5"/><path d="M20 1 L26 7 L20 13 L14 7 Z" fill="${MOON_LIGHT}"/>`);
}

function modalPanel() {
  return svg(300, 200, `
    <rect x="1" y="1" width="298" height="198" rx="8" fill="${NIGHT}" fill-opacity=".97" stroke="${EMBER}" stroke-width="2"/>
    <rect x="6" y="6" width="288" height="188" rx="6" fill="none" stroke="${STONE}" stroke-width="1"/>`);
}

// --- Figures: a robed mage drawn at an angle (0 the front, 180 the back).

const FIGURE_W = 96;
const FIGURE_H = 128;
const MAGE_LOOKS = {
  male: { robe: '#3d5a80', trim: '#e0b75a', head: 'hat', staff: 'orb', own: '#d9a77e' },
  female: { robe: '#6b4a8a', trim: '#c9d1da', head: 'hair', staff: 'rune', own: '#e1b792' },
  warden: { robe: '#4a5a3c', trim: '#b7d08a', head: 'hood', staff: 'crook', own: '#c68e64' },
  seer: { robe: '#5e5e68', trim: '#eca875', head: 'veil', staff: 'orb', own: '#b98560' },
  ember: { robe: '#8a3b2a', trim: '#ffc9a0', head: 'circlet', staff: 'flame', own: '#a86b48' },
  tide: { robe: '#2d6b73', trim: '#90d9dd', head: 'hair', staff: 'crook', own: '#8a5a3e' },
  'harvest-mage': { robe: '#7a6a2e', trim: '#e8c048', head: 'hat', staff: 'crook', own: '#c99870' },
  'frostveil-oracle': { robe: '#8fb3c9', trim: '#f5f1dd', head: 'veil', staff: 'rune', own: '#efd2bd' },
};
export const FIGURE_MAGES = Object.keys(MAGE_LOOKS);
const DRAWN_VIEWS = [['front', 0], ['front-right', 45], ['right', 90], ['back-right', 135], ['back', 180]];
export const FIGURE_VIEWS = [
  { view: 'front' }, { view: 'front-right' }, { view: 'right' }, { view: 'back-right' }, { view: 'back' },
  { view: 'back-right', mirror: true }, { view: 'right', mirror: true }, { view: 'front-right', mirror: true },
];
// Views in which skin shows, and so have a skin mask.
const SKIN_VIEWS = new Set(['front', 'front-right', 'right']);

const shade = (hex, f) => {
  const n = parseInt(hex.slice(1), 16);
  const c = [n >> 16, (n >> 8) & 255, n & 255].map((v) => Math.max(0, Math.min(255, Math.round(v * f))));
  return `#${c.map((v) => v.toString(16).padStart(2, '0')).join('')}`;
};

// The figure's parts; `skinOnly` draws only the skin in shades of grey (the
// mask a chosen tone is painted through), `tone` the skin's own colour.
function figureBody(look, angle, { female, skinOnly = false }) {
  const rad = (angle * Math.PI) / 180;
  const facing = Math.cos(rad);
  const side = Math.sin(rad);
  const cx = FIGURE_W / 2;
  const skin = skinOnly ? '#f2f2f2' : look.own;
  const skinShade = skinOnly ? '#c4c4c4' : shade(look.own, 0.82);
  const hide = skinOnly ? 'opacity="0"' : '';
  const shoulder = (female ? 15 : 18) * (0.7 + 0.3 * Math.abs(facing));
  const hem = 30 * (0.72 + 0.28 * Math.abs(facing));
  const robeDark = shade(look.robe, 0.7);
  const staffX = cx + 24 * facing - 4 * side;
  const freeX = cx - 20 * facing;
  const leftHand = Math.min(staffX, freeX);
  const rightHand = Math.max(staffX, freeX);
  const behind = facing < -0.2;
  const headX = cx + 2 * side;
  const faceX = headX + 5 * side;

  const staff = () => {
    const top = { orb: `<circle cx="${staffX}" cy="20" r="5" fill="${look.trim}" stroke="${DEEP}" stroke-width="1"/>`,
      rune: `<path d="M${staffX - 5} 22 L${staffX} 12 L${staffX + 5} 22 Z" fill="${MOON}" stroke="${DEEP}" stroke-width="1"/>`,
      crook: `<path d="M${staffX} 30 V18 Q${staffX} 10 ${staffX + 7} 12 Q${staffX + 10} 18 ${staffX + 5} 20" fill="none" stroke="#6b4f36" stroke-width="3"/>`,
      flame: `<path d="M${staffX} 10 C${staffX + 6} 18 ${staffX + 4} 24 ${staffX} 26 C${staffX - 4} 24 ${staffX - 6} 18 ${staffX} 10 Z" fill="${EMBER}"/>` }[look.staff];
    return `<g ${hide}><path d="M${staffX} 24 V122" stroke="#5a4330" stroke-width="3" stroke-linecap="round"/>${top}</g>`;
  };
  const hand = (x) => `<ellipse cx="${x}" cy="72" rx="4" ry="4.5" fill="${skin}" stroke="${skinOnly ? 'none' : DEEP}" stroke-width=".8"/>`;
  const hands = facing > -0.2 ? `${hand(staffX)}${Math.abs(side) < 0.8 ? hand(freeX) : ''}` : '';

  const robe = `<g ${hide}>
    <path d="M${cx - shoulder} 44 Q${cx} 36 ${cx + shoulder} 44 L${cx + hem} 122 Q${cx} 127 ${cx - hem} 122 Z" fill="${look.robe}" stroke="${DEEP}" stroke-width="1.4"/>
    <path d="M${cx + side * 10} 44 L${cx + side * 14} 122" stroke="${facing > 0 ? look.trim : robeDark}" stroke-width="${facing > 0 ? 3 : 1.5}"/>
    <path d="M${cx - hem} 122 Q${cx} 127 ${cx + hem} 122" fill="none" stroke="${look.trim}" stroke-width="2.4"/>
    <path d="M${cx - shoulder} 46 Q${cx - shoulder - 8} 60 ${leftHand - 3} 70 M${cx + shoulder} 46 Q${cx + shoulder + 8} 60 ${rightHand + 3} 70" fill="none" stroke="${robeDark}" stroke-width="7" stroke-linecap="round"/>
    <path d="M${cx - 8} 62 H${cx + 8}" stroke="${look.trim}" stroke-width="2" opacity="${facing > 0 ? 1 : 0.3}"/>
  </g>`;

  const face = facing > -0.1 ? `
    <ellipse cx="${faceX}" cy="30" rx="${8.5 * (0.75 + 0.25 * Math.abs(facing))}" ry="10" fill="${skin}" stroke="${skinOnly ? 'none' : DEEP}" stroke-width="1"/>
    <path d="M${faceX - 6 * facing} 30 q2 6 6 8" fill="none" stroke="${skinShade}" stroke-width="2" opacity=".8"/>
    <circle cx="${faceX - 3.2 * facing + 2 * side}" cy="29" r="1.2" fill="#262a30"/>
    ${facing > 0.3 ? `<circle cx="${faceX + 3.2 * facing + 2 * side}" cy="29" r="1.2" fill="#262a30"/>` : ''}
    <path d="M${faceX - 2 + 2 * side} 35 h4" stroke="#6b3f35" stroke-width="1" stroke-linecap="round"/>` : '';
  const backHead = `<ellipse cx="${headX}" cy="29" rx="9" ry="10.5" fill="${shade(look.robe, 0.55)}" stroke="${DEEP}" stroke-width="1"/>`;

  const headwear = {
    hat: `<path d="M${headX - 16} 22 Q${headX} 18 ${headX + 16} 22 L${headX + 12} 24 Q${headX} 21 ${headX - 12} 24 Z" fill="${look.robe}" stroke="${DEEP}" stroke-width="1"/>
      <path d="M${headX - 9} 21 L${headX + 6 * side - 2} -2 L${headX + 9} 21 Z" fill="${look.robe}" stroke="${DEEP}" stroke-width="1"/>
      <path d="M${headX - 9} 20 Q${headX} 18 ${headX + 9} 20" stroke="${look.trim}" stroke-width="2" fill="none"/>`,
    hood: `<path d="M${headX - 13} 44 Q${headX - 15} 16 ${headX - 4 * side} 14 Q${headX + 15} 16 ${headX + 13} 44" fill="none" stroke="${look.robe}" stroke-width="6"/>
      <path d="M${headX - 13} 44 Q${headX - 15} 16 ${headX - 4 * side} 14 Q${headX + 15} 16 ${headX + 13} 44" fill="none" stroke="${DEEP}" stroke-width="1"/>`,
    hair: `<path d="M${headX - 10} 28 Q${headX - 11} 16 ${headX} 17 Q${headX + 11} 16 ${headX + 10} 28 L${headX + 11 - 4 * side} 50 M${headX - 10} 28 L${headX - 11 - 4 * side} 50" fill="none" stroke="#3b2a22" stroke-width="5" stroke-linecap="round"/>`,
    veil: `<path d="M${headX - 12} 22 Q${headX} 12 ${headX + 12} 22 L${headX + 15} 48 L${headX - 15} 48 Z" fill="${look.trim}" fill-opacity=".35" stroke="${look.trim}" stroke-width="1"/>`,
    circlet: `<path d="M${headX - 9} 22 Q${headX} 18 ${headX + 9} 22" stroke="${look.trim}" stroke-width="2.4" fill="none"/><circle cx="${headX + 3 * side}" cy="20" r="1.8" fill="${MOON}"/>`,
  }[look.head];

  const head = facing > -0.1 ? face : backHead;
  const wear = `<g ${hide}>${headwear}</g>`;
  const backHair = look.head === 'hair' && !skinOnly ? `<path d="M${headX - 10} 24 Q${headX} 12 ${headX + 10} 24 L${headX + 10} 48 L${headX - 10} 48 Z" fill="#3b2a22"/>` : '';
  return `${behind ? staff() : ''}${backHair}${robe}${head}${wear}${hands}${behind ? '' : staff()}`;
}

function figure(mage, angle, skinOnly = false) {
  const look = MAGE_LOOKS[mage];
  const female = Boolean(mages.find((m) => m.id === mage)?.female);
  const groundShadow = skinOnly ? '' : `<ellipse cx="48" cy="123" rx="26" ry="4" fill="#000" fill-opacity=".35"/>`;
  return svg(FIGURE_W, FIGURE_H, `${groundShadow}${figureBody(look, angle, { female, skinOnly })}`);
}

// The robe's shades as an order mask: red where an order's colours go, green
// the level (17 a step) of the order's 16-colour ramp; whatever is in front
// of the robe is black, so that it keeps its own colours.
const ROBE_LEVELS = [[1, 10], [0.7, 7], [0.55, 5]];
function teamMask(mage, angle) {
  const look = MAGE_LOOKS[mage];
  const female = Boolean(mages.find((m) => m.id === mage)?.female);
  const robe = new Map(ROBE_LEVELS.map(([f, level]) => [f === 1 ? look.robe : shade(look.robe, f), `rgb(255,${17 * level},0)`]));
  const body = figureBody(look, angle, { female }).replace(/(fill|stroke)="(#[0-9a-f]{3,6})"/g, (all, attr, colour) => `${attr}="${robe.get(colour) ?? '#000'}"`);
  return svg(FIGURE_W, FIGURE_H, body);
}

// A placeholder figure: a mage carved in stone, dim, for slots whose mage
// figure is not there.
function placeholder(key) {
  const heads = { archmage: 'hat', 'rune-weaver': 'hair', warden: 'hood', seer: 'veil' };
  const look = { robe: '#4b5d70', trim: '#8097a8', head: heads[key], staff: key === 'warden' ? 'crook' : 'orb', own: '#7d8f9e' };
  return svg(FIGURE_W, FIGURE_H, `<g opacity=".9" filter="url(#stone)">${figureBody(look, 10, { female: key === 'rune-weaver' || key === 'seer' })}</g>
    <defs><filter id="stone"><feColorMatrix type="saturate" values=".15"/></filter></defs>`);
}

// --- Character creation.

function newMageBackground(w = 640) {
  const shift = (w - 640) / 2;
  const shelves = [0, 1, 2, 3, 4].map((i) => `<rect x="${-shift - 60 + i * 10}" y="${80 + i * 70}" width="${w + 120}" height="6" fill="#1d2938"/>`).join('');
  return svg(w, 480, `
    <defs>
      <linearGradient id="wall" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="${DEEP}"/><stop offset="1" stop-color="${NIGHT}"/></linearGradient>
      <radialGradient id="lamp" cx=".78" cy=".3" r=".5"><stop offset="0" stop-color="${MOON}" stop-opacity=".18"/><stop offset="1" stop-color="${MOON}" stop-opacity="0"/></radialGradient>
    </defs>
    <rect width="${w}" height="480" fill="url(#wall)"/>
    <g opacity=".45">${shelves}</g>
    <rect width="${w}" height="480" fill="url(#lamp)"/>
    <g transform="translate(${shift} 0)">
      <path d="M0 468 H640" stroke="${STONE}" stroke-width="2"/>
    </g>`);
}

function panel(w, h, { fill = NIGHT, opacity = 0.88, rim = STONE_LIGHT } = {}) {
  return svg(w, h, `<rect x="1" y="1" width="${w - 2}" height="${h - 2}" rx="8" fill="${fill}" fill-opacity="${opacity}" stroke="${rim}" stroke-width="1.5"/>
    <rect x="5" y="5" width="${w - 10}" height="${h - 10}" rx="6" fill="none" stroke="${DEEP}" stroke-width="1"/>`);
}

function nameField() {
  return svg(308, 27, `<rect x="1" y="1" width="306" height="25" rx="4" fill="${DEEP}" stroke="${STONE_LIGHT}" stroke-width="1.2"/>
    <path d="M4 24 H304" stroke="${MOON}" stroke-opacity=".5" stroke-width="1"/>`);
}

function figurePlinth() {
  return svg(140, 140, `<defs><radialGradient id="p" cx=".5" cy=".85" r=".6"><stop offset="0" stop-color="${MOON}" stop-opacity=".25"/><stop offset="1" stop-color="${MOON}" stop-opacity="0"/></radialGradient></defs>
    <rect width="140" height="140" rx="10" fill="url(#p)"/>
    <ellipse cx="70" cy="126" rx="46" ry="8" fill="${SLATE}" stroke="${STONE_LIGHT}" stroke-width="1"/>`);
}

const ARROW_LEFT = 'M20 14 L12 30 L20 46';
const ARROW_RIGHT = 'M14 14 L22 30 L14 46';

// --- The screens.

// One screen's art as it is gathered: its image list, the pictures to draw
// (in drawing order) and its layers.
function screenSheet() {
  const images = {};
  const files = [];
  const layers = [];
  const add = (file, rect, src) => {
    images[file] = { src: file, rect };
    files.push({ file, rect, src });
  };
  // A control drawn in its four states by `draw` (state → picture).
  const drawn = (id, label, rect, draw) => {
    const states = {};
    for (const state of STATES) {
      const file = `controls/${id}-${state}.png`;
      add(file, rect, draw(state));
      states[state] = { full: file };
    }
    return { id, label, hitRect: rect, states };
  };
  return {
    images,
    files,
    layers,
    add,
    control: drawn,
    // The 4:3 background and its wider 16:9 companion.
    backgrounds(draw) {
      images['background.png'] = { src: 'background.png', rect: [0, 0, 640, 480] };
      files.push({ file: 'background.png', rect: [0, 0, 640, 480], src: draw(640) });
      images['background-16x9.png'] = { src: 'background-16x9.png', size: [854, 480] };
      files.push({ file: 'background-16x9.png', rect: [0, 0, 854, 480], src: draw(854) });
    },
    layer(kind, file, rect, src, z, extra = {}) {
      add(file, rect, src);
      layers.push({ kind, file, rect, ...(z ? { z } : {}), ...extra });
    },
    // Stone plates from a list of [id, label, rect, plate options]; a
    // `bare` one is only a hit rectangle.
    controls(list) {
      return list.map(([id, label, [x, y, w, h], options = {}]) => {
        if (options.bare) return { id, label, hitRect: [x, y, w, h] };
        const spec = drawn(id, label, [x, y, w, h], (state) => plate(w, h, state, options));
        if (options.text) spec.text = options.text;
        if (options.group) spec.group = options.group;
        return spec;
      });
    },
    // A set of blank plates, blanks/{name}-{look}.png. The image list gives
    // them no rectangle: a blank is stretched over whatever button wears it.
    blanks(name, rect = [0, 0, 120, 26]) {
      const looks = {};
      for (const [key, state] of BLANK_LOOKS) {
        const file = `blanks/${name}-${key}.png`;
        files.push({ file, rect, src: blankPlate(state) });
        looks[key] = { src: file };
      }
      return looks;
    },
  };
}

export function sanctumScreen() {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(sanctumBackground);
  layer('lighting', 'layers/candles.png', [0, 0, 640, 480], candles(), 12);
  layer('name-panels', 'layers/name-panels.png', [0, 0, 640, 480], namePanels(), 14);
  layer('title', 'layers/title.png', [220, 6, 200, 36], titlePlaque(), 16);
  layer('page-indicator', 'layers/page-indicator.png', [268, 289, 104, 18], pageIndicator(), 16);
  layer('character-context', 'layers/context.png', [30, 302, 580, 40], contextStrip(), 11);
  const slots = ALCOVES.map((a) => {
    const rect = [a.x, a.y, a.w, a.h];
    const states = {};
    for (const state of ['empty', 'hover', 'selected']) {
      const file = `alcoves/${a.id}-${state}.png`;
      sheet.add(file, rect, alcoveState(a, state));
      states[state] = file;
    }
    const cx = alcoveCentre(a);
    layer('hover-label', `layers/hover-slot-${a.id}-label.png`, [cx - 20, a.y - 14, 40, 14], hoverMark(), 55);
    return {
      id: a.id,
      states,
      characterCellLogical: [FIGURE_W, FIGURE_H],
      characterCellAnchorLogical: [48, 124],
      characterScale: 1.1,
      characterAnchor: [cx, FLOOR_Y + 2],
      labelAnchors: { name: [cx, PANEL_Y + 10], classLevel: [cx, PANEL_Y + 25] },
      labelFontSize: { name: 12, classLevel: 9.5 },
      textColour: SILVER_LIGHT,
      textMaxWidth: { name: a.w - 10, classLevel: a.w - 8 },
      hitRect: rect,
      hoverLabel: `Alcove ${a.id}`,
    };
  });
  layer('modal', 'layers/modal-delete.png', [170, 140, 300, 200], modalPanel());
  for (const key of ['archmage', 'rune-weaver', 'warden', 'seer']) {
    sheet.add(`characters/character-placeholder-${key}.png`, [0, 0, FIGURE_W, FIGURE_H], placeholder(key));
  }
  const specs = sheet.controls([
    ['prev', 'Previous alcoves', [14, 150, 34, 60], { glyph: ARROW_LEFT }],
    ['next', 'Next alcoves', [592, 150, 34, 60], { glyph: ARROW_RIGHT }],
    ['create', 'Create a mage in the first empty alcove', [40, 356, 150, 36], { text: 'Create a mage' }],
    ['delete', 'Delete the chosen mage', [200, 356, 110, 36], { text: 'Delete' }],
    ['enter', 'Enter the tavern', [430, 350, 170, 46], { text: 'Enter the Tavern', accent: EMBER }],
    ['settings', 'Settings', [40, 424, 96, 24], { text: 'Settings' }],
    ['hall', 'Hall of Honours', [146, 424, 120, 24], { text: 'Hall of Honours' }],
    ['credits', 'Credits', [276, 424, 90, 24], { text: 'Credits' }],
    ['sign-out', 'Sign out', [510, 424, 90, 24], { text: 'Sign out' }],
    ['confirm-delete', 'Delete this mage for good', [330, 300, 110, 28], { text: 'Delete', accent: EMBER }],
    ['cancel', 'Keep this mage', [200, 300, 110, 28], { text: 'Cancel' }],
  ]);
  const layout = {
    controls: specs,
    layers,
    text: [{ text: 'Sanctum', anchor: [332, 24], size: 17, color: SILVER_LIGHT }],
    slots,
    paging: { visibleSlots: 4, accountSlots: 8, numeralAnchors: [[302, 298], [338, 298], [374, 298], [410, 298]] },
    characterActionBar: { contextAnchor: [320, 312] },
  };
  return { name: 'sanctum', layout, images, files };
}

export function newMageScreen() {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(newMageBackground);
  layer('panel', 'layers/title.png', [220, 6, 224, 36], panel(224, 36, { fill: SLATE, opacity: 1 }), 12);
  layer('panel', 'layers/form-panel.png', [18, 52, 406, 290], panel(406, 290), 11);
  layer('panel', 'layers/look-panel.png', [432, 52, 194, 254], panel(194, 254), 11);
  layer('panel', 'layers/about-panel.png', [432, 316, 194, 108], panel(194, 108, { opacity: 0.8 }), 11);
  layer('field', 'layers/name-field.png', [84, 80, 308, 27], nameField(), 20);
  layer('plinth', 'layers/figure-plinth.png', [458, 82, 140, 140], figurePlinth(), 15);
  const specs = sheet.controls([
    ['input-name', 'Name', [84, 80, 308, 27], { bare: true }],
    ['class-invoker', 'Elementalist', [32, 156, 86, 46], {}],
    ['class-scholar', 'Mindweaver', [124, 156, 86, 46], {}],
    ['class-keeper', 'Runewright', [216, 156, 86, 46], {}],
    ['class-warden', 'Warden', [308, 156, 86, 46], {}],
    ['male', 'Show the male mages only', [446, 276, 76, 22], { text: 'Male' }],
    ['female', 'Show the female mages only', [532, 276, 76, 22], { text: 'Female' }],
    ['create', 'Create this mage', [440, 430, 176, 38], { text: 'Create mage', accent: EMBER }],
    ['back', 'Back to the Sanctum', [14, 10, 96, 26], { text: 'Back' }],
  ]);
  const layout = {
    controls: specs,
    layers,
    text: [
      { text: 'New mage', anchor: [332, 24], size: 17, color: SILVER_LIGHT },
      { text: 'Create your mage', anchor: [30, 70], size: 15, color: SILVER_LIGHT },
      { text: 'Appearance', anchor: [444, 73], size: 12, color: MOON_LIGHT },
      { text: 'Name', anchor: [32, 94], size: 11, color: SILVER },
      { text: 'Discipline', anchor: [32, 140], size: 11, color: SILVER },
      { text: 'Choose your order in the Tavern before each match.', anchor: [32, 322], size: 9.5, color: MIST },
      { text: '', anchor: [32, 251], size: 10.5, color: SILVER_LIGHT },
      { text: '', anchor: [32, 259], size: 10.5, color: SILVER_LIGHT },
      { text: '', anchor: [444, 346], size: 9.5, color: MIST },
      { text: '', anchor: [32, 296], size: 10, color: MOON_LIGHT },
      { text: '', anchor: [32, 305], size: 10, color: MOON_LIGHT },
      { text: '', anchor: [444, 337], size: 12, color: SILVER_LIGHT },
      { text: '', anchor: [528, 233], size: 9.5, color: SILVER_LIGHT },
      { text: '', anchor: [20, 457], size: 10, color: SILVER_LIGHT },
    ],
  };
  return { name: 'new-mage', layout, images, files };
}

// --- The hall: the pages of season ranks, titles and honours. A vaulted
// gallery with the orders' banners between its pillars, a vellum sheet for
// the page's content, a heading plaque, and a blank plate that labelled
// buttons (and the plain frames elsewhere on the page) are dressed with.

const BANNERS = [
  { main: '#cc7048', dark: '#633e38', sign: 'flame' },
  { main: '#9079c1', dark: '#453653', sign: 'moon' },
  { main: '#87c175', dark: '#3c583e', sign: 'reed' },
];

function bannerSign(kind, cx, cy) {
  if (kind === 'flame') return `<path d="M${cx} ${cy - 11} C${cx + 7} ${cy - 2} ${cx + 7} ${cy + 6} ${cx} ${cy + 9} C${cx - 7} ${cy + 6} ${cx - 7} ${cy - 2} ${cx} ${cy - 11} Z" fill="${MOON_LIGHT}" fill-opacity=".8"/>`;
  if (kind === 'moon') return `<path d="M${cx + 4} ${cy - 10} A10 10 0 1 0 ${cx + 4} ${cy + 10} A12 12 0 0 1 ${cx + 4} ${cy - 10} Z" fill="${MOON_LIGHT}" fill-opacity=".8"/>`;
  return `<path d="M${cx} ${cy + 10} V${cy - 10} M${cx - 6} ${cy + 10} V${cy - 4} M${cx + 6} ${cy + 10} V${cy - 4}" stroke="${MOON_LIGHT}" stroke-opacity=".8" stroke-width="2.4" stroke-linecap="round"/>`;
}

function hallBackground(w = 640) {
  const shift = (w - 640) / 2;
  const pillars = [];
  const banners = [];
  for (let i = -2; i <= 8; i++) {
    const x = 8 + i * 104;
    pillars.push(`
      <rect x="${x}" y="0" width="26" height="420" fill="url(#pillar)"/>
      <rect x="${x - 4}" y="396" width="34" height="14" fill="${SLATE}" stroke="${DEEP}" stroke-width="1"/>
      <rect x="${x - 4}" y="70" width="34" height="10" fill="${SLATE}" stroke="${DEEP}" stroke-width="1"/>`);
    if (i < 8) {
      const a = x + 26;
      pillars.push(`<path d="M${a} 80 Q${a + 39} 18 ${a + 78} 80" fill="none" stroke="${STONE}" stroke-width="5"/>
        <path d="M${a} 80 Q${a + 39} 24 ${a + 78} 80" fill="none" stroke="${DEEP}" stroke-width="1.2"/>`);
      const b = BANNERS[((i % 3) + 3) % 3];
      const cx = a + 39;
      banners.push(`
        <path d="M${cx - 18} 96 H${cx + 18} V196 L${cx} 184 L${cx - 18} 196 Z" fill="${b.main}" stroke="${b.dark}" stroke-width="2"/>
        <path d="M${cx - 18} 96 H${cx + 18} V104 H${cx - 18} Z" fill="${b.dark}"/>
        <path d="M${cx - 22} 94 H${cx + 22}" stroke="#6b4f36" stroke-width="3" stroke-linecap="round"/>
        ${bannerSign(b.sign, cx, 140)}`);
    }
  }
  const flags = [];
  for (let row = 0; row < 3; row++) {
    for (let col = -3; col < 16; col++) {
      const x = col * 60 + (row % 2 ? 30 : 0);
      flags.push(`<path d="M${x} ${420 + row * 20} h58 v19 h-58 Z" fill="${(row + col) % 3 === 0 ? '#1a2430' : '#17202b'}" stroke="${DEEP}" stroke-width="1"/>`);
    }
  }
  return svg(w, 480, `
    <defs>
      <linearGradient id="wall" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#0a0e14"/><stop offset=".7" stop-color="${NIGHT}"/><stop offset="1" stop-color="#0e141c"/></linearGradient>
      <linearGradient id="pillar" x1="0" x2="1" y1="0" y2="0"><stop offset="0" stop-color="#1b2533"/><stop offset=".45" stop-color="${STONE}"/><stop offset="1" stop-color="#1b2533"/></linearGradient>
      <radialGradient id="glow" cx=".5" cy=".1" r=".7"><stop offset="0" stop-color="${MOON}" stop-opacity=".18"/><stop offset="1" stop-color="${MOON}" stop-opacity="0"/></radialGradient>
    </defs>
    <rect width="${w}" height="480" fill="url(#wall)"/>
    <g transform="translate(${shift} 0)">
      <g opacity=".8">${pillars.join('')}</g>
      <g opacity=".7">${banners.join('')}</g>
      ${flags.join('')}
      <path d="M-200 420 H840" stroke="${STONE_LIGHT}" stroke-width="2"/>
    </g>
    <rect width="${w}" height="480" fill="url(#glow)"/>`);
}

// The vellum sheet: worn edges, faint ruling, a darker rim.
function vellum(w, h) {
  const lines = [];
  for (let y = 40; y < h - 20; y += 24) lines.push(`<path d="M24 ${y} H${w - 24}" stroke="#a8977a" stroke-opacity=".22" stroke-width=".8"/>`);
  return svg(w, h, `
    <defs>
      <radialGradient id="sheet" cx=".5" cy=".45" r=".75"><stop offset="0" stop-color="#e4d9c0"/><stop offset=".8" stop-color="${VELLUM}"/><stop offset="1" stop-color="#b9a784"/></radialGradient>
    </defs>
    <path d="M6 4 Q${w / 2} 10 ${w - 6} 4 Q${w - 2} ${h / 2} ${w - 6} ${h - 4} Q${w / 2} ${h - 10} 6 ${h - 4} Q2 ${h / 2} 6 4 Z" fill="url(#sheet)" stroke="#7d6a4c" stroke-width="2"/>
    <path d="M14 12 Q${w / 2} 17 ${w - 14} 12 Q${w - 10} ${h / 2} ${w - 14} ${h - 12} Q${w / 2} ${h - 17} 14 ${h - 12} Q10 ${h / 2} 14 12 Z" fill="none" stroke="#8f7b58" stroke-opacity=".55" stroke-width="1"/>
    ${lines.join('')}`);
}

function headingPlaque() {
  return svg(300, 34, `
    <path d="M14 2 H286 L298 17 L286 32 H14 L2 17 Z" fill="${SLATE}" stroke="${STONE_LIGHT}" stroke-width="1.5"/>
    <path d="M20 6 H280 L289 17 L280 28 H20 L11 17 Z" fill="none" stroke="${DEEP}" stroke-width="1"/>
    <path d="M30 17 h14 M256 17 h14" stroke="${MOON}" stroke-opacity=".6" stroke-width="1.2"/>`);
}

// A small standing stone with its rune, and the game's name beside it.
function hallLogo() {
  return svg(120, 40, `
    <path d="M12 36 L10 14 Q11 5 18 3 Q25 5 26 14 L24 36 Z" fill="${STONE_LIGHT}" stroke="${DEEP}" stroke-width="1.2"/>
    <path d="M18 10 V28 M18 15 L14 12 M18 15 L22 12 M18 22 L14 25 M18 22 L22 25" stroke="${MOON}" stroke-width="1.6" stroke-linecap="round" fill="none"/>
    <path d="M6 37 H30" stroke="${DEEP}" stroke-width="1.6" stroke-linecap="round"/>
    <text x="34" y="25" ${serif(12)} fill="${SILVER_LIGHT}" textLength="82" lengthAdjust="spacingAndGlyphs">Menhirwarden</text>`);
}

// A blank plate (no sign): the look of every labelled button on hall
// pages; `state` rest, hover, disabled or selected.
function blankPlate(state) {
  const w = 120;
  const h = 26;
  const top = { rest: '#3a4e63', hover: '#46607a', disabled: '#2e3844', selected: '#2f5663' }[state];
  const bottom = { rest: '#243244', hover: '#2d3f55', disabled: '#232b35', selected: '#1f3a45' }[state];
  const rim = { rest: STONE_LIGHT, hover: MOON, disabled: '#4a5561', selected: MOON_LIGHT }[state];
  return svg(w, h, `
    <defs><linearGradient id="g" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="${top}"/><stop offset="1" stop-color="${bottom}"/></linearGradient></defs>
    <rect x="1" y="1" width="${w - 2}" height="${h - 2}" rx="5" fill="url(#g)" stroke="${rim}" stroke-width="1.4"/>
    <rect x="3" y="3" width="${w - 6}" height="${h - 6}" rx="3" fill="none" stroke="${DEEP}" stroke-opacity=".55" stroke-width=".8"/>
    ${state === 'selected' ? `<path d="M8 ${h - 5} H${w - 8}" stroke="${MOON}" stroke-width="1.5" stroke-opacity=".8"/>` : ''}`);
}

// A plate with an arrow on it: the previous and next page controls.
function arrowPlate(w, h, state, dir) {
  const x = w / 2;
  const tip = dir < 0 ? x - 4 : x + 4;
  const tail = dir < 0 ? x + 3 : x - 3;
  return markedPlate(w, h, state, `<path d="M${tail} ${h / 2 - 6} L${tip} ${h / 2} L${tail} ${h / 2 + 6}" fill="none" stroke="${plateInk(state)}" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>`);
}

// The strip under the list that carries the page controls and the counter.
function pageStrip(w, h) {
  return svg(w, h, `
    <rect x="1" y="1" width="${w - 2}" height="${h - 2}" rx="6" fill="${DEEP}" fill-opacity=".62" stroke="${STONE_LIGHT}" stroke-width="1.2"/>
    <path d="M10 ${h - 4} H${w - 10}" stroke="${MOON}" stroke-opacity=".35" stroke-width="1"/>`);
}

// A plate with a word on it: the back control's four looks.
function wordPlate(w, h, state, word) {
  const ink = plateInk(state);
  return markedPlate(w, h, state, `<path d="M14 ${h / 2 - 5} L9 ${h / 2} L14 ${h / 2 + 5}" fill="none" stroke="${ink}" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"/>
    <text x="${w / 2 + 5}" y="${h / 2 + 4}" text-anchor="middle" ${serif(12)} fill="${ink}">${word}</text>`);
}

export function hallScreen() {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(hallBackground);
  layer('logo', 'layers/logo.png', [20, 4, 120, 40], hallLogo(), 12);
  layer('heading', 'layers/heading.png', [182, 8, 300, 34], headingPlaque(), 12);
  layer('panel', 'layers/rankings.png', [30, 46, 580, 392], vellum(580, 392), 11);
  const back = sheet.control('back', 'Back', [540, 444, 90, 26], (state) => wordPlate(90, 26, state, 'Back'));
  layer('page-strip', 'layers/page-strip.png', [226, 438, 188, 30], pageStrip(188, 30), 11);
  const blanks = { back: sheet.blanks('back') };
  // The four view filters: wordless plates (each page writes its own view
  // names on them) with a look for the chosen one.
  const filters = [0, 1, 2, 3].map((i) => ({ id: `filter-${i + 1}`, group: 'filter', hitRect: [38 + i * 142, 80, 136, 24] }));
  const filterLooks = sheet.blanks('filter', [0, 0, 136, 24]);
  for (const f of filters) blanks[f.id] = filterLooks;
  const turns = [['previous', 'Previous page', [234, 442, 32, 22], -1], ['next', 'Next page', [374, 442, 32, 22], 1]]
    .map(([id, label, rect, dir]) => sheet.control(id, label, rect, (state) => arrowPlate(rect[2], rect[3], state, dir)));
  const layout = {
    controls: [back, ...filters, ...turns],
    layers,
    text: [{ text: 'Hall of Honours', anchor: [332, 24], size: 17, color: SILVER_LIGHT }],
  };
  return { name: 'hall', layout, images, blanks, files };
}

// The mage figures: every drawn view, and a skin mask where skin shows.
export function mageFigureSet() {
  const files = [];
  const doc = { bbox: [0, 0, FIGURE_W, FIGURE_H], mages: {} };
  for (const mage of FIGURE_MAGES) {
    const entry = { name: mages.find((m) => m.id === mage)?.name ?? mage, views: FIGURE_VIEWS, files: {}, skin: {}, team: {} };
    for (const [view, angle] of DRAWN_VIEWS) {
      const file = `mages/${mage}-${view}.png`;
      files.push({ file, rect: [0, 0, FIGURE_W, FIGURE_H], src: figure(mage, angle) });
      entry.files[view] = { neutral: file };
      const team = `mages/${mage}-${view}-team.png`;
      files.push({ file: team, rect: [0, 0, FIGURE_W, FIGURE_H], src: teamMask(mage, angle) });
      entry.team[view] = team;
      if (SKIN_VIEWS.has(view)) {
        const mask = `mages/${mage}-${view}-skin.png`;
        files.push({ file: mask, rect: [0, 0, FIGURE_W, FIGURE_H], src: figure(mage, angle, true) });
        entry.skin[view] = mask;
      }
    }
    doc.mages[mage] = entry;
  }
  return { doc, files };
}

// The rune table: the sixteen runes of the spell alphabet, then the glyphs
// of the crown, the branch and the lyre.
export function runeTableRows() {
  return [
    ...runeRows.map(([name, , strokes, dot]) => [name.toLowerCase(), strokes, dot]),
    ['crown', '1,5 5,5 5,2 4,3 3,1 2,3 1,2 1,5', '3,0'],
    ['branch', '3,5 3,1; 3,3 1,2; 3,2 5,1', '1,2'],
    ['lyre', '1,1 1,4 3,5 5,4 5,1; 2,2 2,4; 3,2 3,4; 4,2 4,4', '3,0'],
  ];
}

// --- The results: a match's end over the arena. A night sky above a ring of
// standing stones, a crest for the heading, a niche for the winning banner,
// a long vellum roll for the standings and three plates for the way on.

function resultsBackground(w = 640) {
  const shift = (w - 640) / 2;
  const stars = [];
  for (let i = 0; i < 60; i++) {
    const x = (i * 137) % 900 - 130;
    const y = (i * 53) % 150 + 6;
    stars.push(`<circle cx="${x}" cy="${y}" r="${i % 5 === 0 ? 1.3 : 0.7}" fill="${MOON_LIGHT}" fill-opacity="${0.3 + (i % 4) * 0.15}"/>`);
  }
  const stones = [];
  for (let i = -3; i <= 9; i++) {
    const x = 20 + i * 72;
    const h = 90 + ((i * 37) % 3 + 3) % 3 * 18;
    stones.push(`<path d="M${x} 440 L${x + 4} ${440 - h} Q${x + 16} ${428 - h} ${x + 30} ${440 - h + 6} L${x + 34} 440 Z" fill="url(#stone)" stroke="${DEEP}" stroke-width="1.5"/>`);
  }
  return svg(w, 480, `
    <defs>
      <linearGradient id="sky" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#080c12"/><stop offset=".55" stop-color="${NIGHT}"/><stop offset="1" stop-color="#1a2533"/></linearGradient>
      <linearGradient id="stone" x1="0" x2="1" y1="0" y2="0"><stop offset="0" stop-color="#1b2533"/><stop offset=".5" stop-color="${STONE}"/><stop offset="1" stop-color="#18212d"/></linearGradient>
      <radialGradient id="moonglow" cx=".5" cy=".12" r=".5"><stop offset="0" stop-color="${MOON}" stop-opacity=".22"/><stop offset="1" stop-color="${MOON}" stop-opacity="0"/></radialGradient>
    </defs>
    <rect width="${w}" height="480" fill="url(#sky)"/>
    <rect width="${w}" height="480" fill="url(#moonglow)"/>
    <g transform="translate(${shift} 0)">
      ${stars.join('')}
      <circle cx="560" cy="54" r="20" fill="${MOON_LIGHT}" fill-opacity=".85"/>
      <circle cx="552" cy="48" r="20" fill="#0b1119" fill-opacity=".9"/>
      <g opacity=".75">${stones.join('')}</g>
      <path d="M-200 440 H840 V480 H-200 Z" fill="#0e141c"/>
      <path d="M-200 440 H840" stroke="${STONE_LIGHT}" stroke-width="2"/>
    </g>`);
}

// The crest behind the caption: a shield of stone between two pennants.
function resultsCrest() {
  const pennant = (x, b) => `<path d="M${x - 14} 4 H${x + 14} V52 L${x} 44 L${x - 14} 52 Z" fill="${b.main}" stroke="${b.dark}" stroke-width="1.6"/>${bannerSign(b.sign, x, 24)}`;
  return svg(360, 56, `
    <path d="M40 10 H320 L344 28 L320 46 H40 L16 28 Z" fill="${SLATE}" stroke="${STONE_LIGHT}" stroke-width="1.5"/>
    <path d="M46 14 H314 L334 28 L314 42 H46 L26 28 Z" fill="none" stroke="${DEEP}" stroke-width="1"/>
    <path d="M60 28 h18 M282 28 h18" stroke="${EMBER}" stroke-opacity=".7" stroke-width="1.4"/>
    ${pennant(16, BANNERS[0])}${pennant(344, BANNERS[2])}`);
}

// The roll holds the summary, the standings and the lower box; the niche on
// the left the winning order's banner with the caption under it.
const RESULTS_ROLL = [172, 62, 452, 352];
const RESULTS_NICHE = [16, 56, 144, 352];

function resultsNiche() {
  const [, , w, h] = RESULTS_NICHE;
  return svg(w, h, `
    <rect x="1" y="1" width="${w - 2}" height="${h - 2}" rx="8" fill="${DEEP}" fill-opacity=".72" stroke="${STONE_LIGHT}" stroke-width="1.5"/>
    <rect x="5" y="5" width="${w - 10}" height="${h - 10}" rx="6" fill="none" stroke="${STONE}" stroke-width="1"/>
    <path d="M14 ${h - 62} H${w - 14}" stroke="${EMBER}" stroke-opacity=".6" stroke-width="1.2"/>`);
}

export function resultsScreen() {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(resultsBackground);
  layer('heading', 'layers/crest.png', [140, 6, 360, 56], resultsCrest(), 12);
  layer('frame', 'layers/niche.png', RESULTS_NICHE, resultsNiche(), 11);
  layer('panel', 'layers/roll.png', RESULTS_ROLL, vellum(RESULTS_ROLL[2], RESULTS_ROLL[3]), 11);
  const layoutControls = sheet.controls([
    ['your-stay', 'Your stay', [180, 436, 128, 30], { accent: MOON }],
    ['back-tavern', 'Back to the tavern', [316, 436, 146, 30], { accent: EMBER }],
    ['back', 'Stay for the next match', [470, 436, 156, 30], { accent: MOON }],
  ]);
  const ink = '#2a2118';
  const faded = '#5a4a36';
  const layout = {
    controls: layoutControls,
    layers,
    text: [
      { id: 'heading', text: '', anchor: [320, 34], size: 16, color: SILVER_LIGHT, align: 'mm' },
      { id: 'caption', text: '', anchor: [88, 362], size: 13, color: SILVER_LIGHT, align: 'mm' },
      { id: 'summary', text: '', anchor: [184, 78], size: 12, color: '#3b2f22', align: 'lm' },
      { id: 'head-mage', text: 'Mage', anchor: [186, 104], size: 11, color: faded, align: 'lm' },
      { id: 'head-team', text: 'Team', anchor: [346, 104], size: 11, color: faded, align: 'lm' },
      { id: 'head-score', text: 'Score', anchor: [433, 104], size: 11, color: faded, align: 'lm' },
      { id: 'head-kd', text: 'Kills / deaths', anchor: [501, 104], size: 11, color: faded, align: 'lm' },
      { id: 'you', text: '', anchor: [610, 326], size: 10, color: ink, align: 'rm' },
      { id: 'note', text: '', anchor: [610, 340], size: 8, color: faded, align: 'rm' },
      { id: 'next', text: '', anchor: [88, 392], size: 11, color: SILVER_LIGHT, align: 'mm' },
    ],
    slots: { banner: [22, 62, 132, 282] },
  };
  return { name: 'results', layout, images, files };
}

// --- The Grimoire: one screen per tab, the same shell around different
// panels. Its panels sit where the page's layout table puts its pieces.

function grimoireBackground(w = 640) {
  const shift = (w - 640) / 2;
  const shelves = [];
  for (let y = 70; y < 470; y += 62) {
    shelves.push(`<path d="M0 ${y} H${w}" stroke="${DEEP}" stroke-width="3"/><path d="M0 ${y + 2} H${w}" stroke="${STONE}" stroke-opacity=".5" stroke-width="1"/>`);
    for (let x = 6, i = 0; x < w - 8; i++) {
      const bw = 7 + ((i * 7 + y) % 9);
      const bh = 34 + ((i * 13 + y) % 20);
      const hue = [SLATE, '#3b2f3f', '#2f3b2f', '#403427', STONE][(i + y) % 5];
      shelves.push(`<rect x="${x}" y="${y - bh}" width="${bw}" height="${bh}" fill="${hue}" fill-opacity=".55"/>`);
      x += bw + 2;
    }
  }
  return svg(w, 480, `
    <defs><radialGradient id="lamp" cx=".5" cy=".3" r=".8"><stop offset="0" stop-color="#26384a"/><stop offset="1" stop-color="${DEEP}"/></radialGradient></defs>
    <rect width="${w}" height="480" fill="url(#lamp)"/>
    ${shelves.join('')}
    <rect width="${w}" height="480" fill="${NIGHT}" fill-opacity=".35"/>
    <g transform="translate(${shift} 0)"><path d="M0 472 H640" stroke="${STONE}" stroke-width="2"/></g>`);
}

// A progress bar's empty groove.
function groove(w, h) {
  return svg(w, h, `<rect x=".5" y=".5" width="${w - 1}" height="${h - 1}" rx="${h / 2}" fill="${DEEP}" stroke="${STONE}" stroke-width="1"/>`);
}

const GRIMOIRE_TABS = [['spells', 'Spells'], ['research', 'Research'], ['loadouts', 'Loadouts'], ['appearance', 'Appearance'], ['quests', 'Quests'], ['feats', 'Feats']];

export function grimoireScreen(tab) {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(grimoireBackground);
  layer('heading', 'layers/heading.png', [182, 8, 300, 34], headingPlaque(), 12);
  PANELS[tab].forEach((rect, i) => layer('panel', `layers/panel-${i + 1}.png`, rect, panel(rect[2], rect[3]), 11));
  // The groove of a progress bar: the screen draws its own bars.
  layer('bar', 'layers/bar.png', RESEARCH.bar, groove(RESEARCH.bar[2], RESEARCH.bar[3]), 13);
  // The tabs: plates with their word.
  const layoutControls = [
    sheet.control('back', 'Back', SHELL.back, (state) => wordPlate(94, 24, state, 'Back')),
    ...GRIMOIRE_TABS.map(([id, word], i) => sheet.control(`tab-${id}`, word, SHELL.tab(i), (state) => textPlate(98, 22, state, word, 11))),
  ];
  const blanks = { plate: sheet.blanks('plate'), socket: sheet.blanks('socket') };
  const layout = {
    controls: layoutControls,
    layers,
    text: [{ text: 'The Grimoire', anchor: [332, 24], size: 17, color: SILVER_LIGHT }],
  };
  return { name: `grimoire-${tab}`, layout, images, blanks, files };
}

export const GRIMOIRE_SCREENS = GRIMOIRE_TABS.map(([tab]) => () => grimoireScreen(tab));

// --- The settings: a study at night, shelves of books under a lamp's glow,
// the vellum sheet of settings rows with its category tabs across the top.

function settingsBackground(w = 640) {
  const shift = (w - 640) / 2;
  const shelves = [];
  for (let i = 0; i < 6; i++) {
    const y = 70 + i * 62;
    shelves.push(`<path d="M-200 ${y} H840" stroke="${STONE}" stroke-width="3"/>`);
    for (let k = 0; k < 40; k++) {
      const x = -190 + k * 26 + ((i * 7 + k * 3) % 9);
      const h = 30 + ((i * 11 + k * 5) % 20);
      const tone = [SLATE, '#3a3345', '#2f4038', '#4a3a2e'][(i + k) % 4];
      shelves.push(`<rect x="${x}" y="${y - h}" width="${14 + ((k + i) % 3) * 4}" height="${h}" fill="${tone}" stroke="${DEEP}" stroke-width=".8"/>`);
    }
  }
  return svg(w, 480, `
    <defs>
      <linearGradient id="wall" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#0c1118"/><stop offset="1" stop-color="${NIGHT}"/></linearGradient>
      <radialGradient id="lamp" cx=".5" cy=".2" r=".7"><stop offset="0" stop-color="${EMBER}" stop-opacity=".28"/><stop offset="1" stop-color="${EMBER}" stop-opacity="0"/></radialGradient>
    </defs>
    <rect width="${w}" height="480" fill="url(#wall)"/>
    <g transform="translate(${shift} 0)" opacity=".55">${shelves.join('')}</g>
    <rect width="${w}" height="480" fill="url(#lamp)"/>
    <g transform="translate(${shift} 0)">
      <path d="M-200 452 H840 V480 H-200 Z" fill="#1a1410"/>
      <path d="M-200 452 H840" stroke="#5a4632" stroke-width="2"/>
    </g>`);
}

export const SETTINGS_CATEGORIES = ['display', 'audio', 'controls', 'access'];

export function settingsScreen() {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(settingsBackground);
  layer('logo', 'layers/logo.png', [20, 4, 120, 40], hallLogo(), 12);
  layer('heading', 'layers/heading.png', [182, 8, 300, 34], headingPlaque(), 12);
  layer('panel', 'layers/sheet.png', [60, 56, 530, 384], vellum(530, 384), 11);
  const controls = [
    sheet.control('back', 'Back', [40, 446, 90, 26], (state) => wordPlate(90, 26, state, 'Back')),
    sheet.control('restore', 'Restore defaults', [346, 446, 116, 26], (state) => textPlate(116, 26, state, 'Restore')),
    sheet.control('apply', 'Done', [472, 446, 100, 26], (state) => textPlate(100, 26, state, 'Done')),
  ];
  const blankIds = [];
  SETTINGS_CATEGORIES.forEach((id, i) => {
    controls.push({ id: `tab-${id}`, label: id, hitRect: [86 + i * 120, 100, 112, 24] });
    blankIds.push(`tab-${id}`);
  });
  for (let slot = 1; slot <= 8; slot++) {
    controls.push({ id: `value-${slot}`, label: '', hitRect: [368, 149 + 30 * (slot - 1), 200, 24] });
    blankIds.push(`value-${slot}`);
  }
  // One set of blank plates, stretched over every tab and value plate.
  const plates = sheet.blanks('plate');
  const layout = {
    controls,
    layers,
    text: [
      { text: 'Settings', anchor: [332, 24], size: 17, color: SILVER_LIGHT },
      { text: '', anchor: [86, 84], size: 15, color: '#3b2f22' },
      { text: '', anchor: [94, 161], size: 12, color: '#292C31' },
    ],
  };
  return { name: 'settings', layout, images, blanks: Object.fromEntries(blankIds.map((id) => [id, plates])), files };
}

// --- The tavern.

// A low timbered hall: beams, a hearth glowing at the right, tables in the
// gloom. The page draws its own panels over it, so the middle stays quiet.
function tavernBackground(w = 640) {
  const shift = (w - 640) / 2;
  const beams = [];
  for (let i = 0; i < 14; i++) {
    const x = -200 + i * 80;
    beams.push(`<rect x="${x}" y="0" width="14" height="480" fill="#2a1d14" opacity=".55"/>`);
  }
  const tables = [];
  for (let i = 0; i < 6; i++) {
    const x = -150 + i * 190;
    tables.push(`<ellipse cx="${x}" cy="468" rx="60" ry="10" fill="#1e150f" stroke="#4a3624" stroke-width="1.5"/>`);
  }
  return svg(w, 480, `
    <defs>
      <linearGradient id="wall" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#17110d"/><stop offset="1" stop-color="#241912"/></linearGradient>
      <radialGradient id="hearth" cx=".86" cy=".78" r=".55"><stop offset="0" stop-color="${EMBER}" stop-opacity=".42"/><stop offset="1" stop-color="${EMBER}" stop-opacity="0"/></radialGradient>
    </defs>
    <rect width="${w}" height="480" fill="url(#wall)"/>
    <g transform="translate(${shift} 0)">
      ${beams.join('')}
      <path d="M-200 44 H840" stroke="#3b2a1c" stroke-width="10"/>
      <path d="M-200 82 H840" stroke="#3b2a1c" stroke-width="4"/>
      ${tables.join('')}
    </g>
    <rect width="${w}" height="480" fill="url(#hearth)"/>`);
}

// A dark board with a brass rim: the matches, chat, team-heading and online
// panels.
function board(w, h, { rim = '#8a6a3e', fill = '#120d0a', opacity = 0.86 } = {}) {
  return svg(w, h, `<rect x="1" y="1" width="${w - 2}" height="${h - 2}" rx="6" fill="${fill}" fill-opacity="${opacity}" stroke="${rim}" stroke-width="1.4"/>
    <rect x="4" y="4" width="${w - 8}" height="${h - 8}" rx="4" fill="none" stroke="${DEEP}" stroke-width="1"/>`);
}

// An order's crest: a small shield in the order's colour.
function crestShield(colour) {
  return svg(14, 15, `<path d="M1 1 H13 V7 C13 11 10 13.5 7 14.5 C4 13.5 1 11 1 7 Z" fill="${colour}" stroke="${DEEP}" stroke-width="1"/>
    <path d="M7 3 V12" stroke="${SILVER_LIGHT}" stroke-opacity=".6" stroke-width="1"/>`);
}

export const TAVERN_JOINS = [[404, 143, 46, 22], [404, 171, 46, 22], [404, 199, 46, 22]];

export function tavernScreen() {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(tavernBackground);
  // The plaque without the Sanctum's word: the page writes the title.
  layer('title', 'layers/title.png', [220, 6, 200, 36], titlePlaque().replace(/<text[^>]*>Sanctum<\/text>/, ''), 16);
  layer('online', 'layers/online.png', [474, 88, 150, 324], board(150, 324), 11);
  // Drawn by the page at its own places.
  layer('matches-panel', 'layers/matches.png', [16, 88, 440, 143], board(440, 143), 11);
  layer('team-heading', 'layers/team-heading.png', [16, 234, 440, 18], board(440, 18, { opacity: 0.7 }), 11);
  layer('chat-panel', 'layers/chat.png', [16, 286, 440, 131], board(440, 131), 11);
  [['#c8553d', 1], ['#6f8fd6', 2], ['#6aa86b', 3]].forEach(([colour, order]) => {
    layer('crest', `layers/crest-${order}.png`, [0, 0, 14, 15], crestShield(colour), 50, { order });
  });
  const specs = sheet.controls([
    ['tab-matches', 'Matches', [16, 56, 46, 22], { text: 'Matches' }],
    ['tab-hall', 'Hall', [578, 56, 46, 22], { text: 'Hall' }],
    ...TAVERN_JOINS.map((rect, i) => [`join-${i + 1}`, 'Join', rect, { glyph: 'M16 6 L30 11 L16 16', accent: EMBER }]),
    ['enter', 'Enter the chosen arena', [346, 253, 104, 30], { text: 'Enter', accent: EMBER }],
    ['back', 'Back to the Sanctum', [560, 446, 64, 26], { glyph: 'M36 7 L28 13 L36 19' }],
  ]);
  const blanks = {};
  const plates = sheet.blanks('plate');
  for (const id of ['order', 'auto', 'tab-matches', 'tab-spells', 'tab-create', 'tab-guild', 'tab-tourney', 'tab-leaderboard', 'tab-feedback',
    'tab-quests', 'tab-feats', 'tab-hall', 'tab-calendar', 'tab-settings']) blanks[id] = plates;
  const layout = {
    controls: specs,
    layers,
    panels: [
      { id: 'matches', rect: [16, 88, 440, 143], textArea: [22, 118, 428, 108] },
      { id: 'online', rect: [474, 88, 150, 324], textArea: [480, 98, 134, 309] },
    ],
    text: [
      { text: 'The Tavern', anchor: [332, 24], size: 17, color: SILVER_LIGHT },
      { text: 'Arena', anchor: [30, 128], size: 10, color: VELLUM },
      { text: 'Mode', anchor: [186, 128], size: 10, color: VELLUM },
      { text: 'Players', anchor: [252, 128], size: 10, color: VELLUM },
      { text: 'Time', anchor: [328, 128], size: 10, color: VELLUM },
      { text: 'Online', anchor: [484, 106], size: 11, color: VELLUM },
    ],
  };
  return { name: 'tavern', layout, images, blanks, files };
}

// --- The credits: a moonlit heath between two carved standing stones, and
// an unrolled scroll for the names, under the heading plaque.

function creditsBackground(w = 640) {
  const shift = (w - 640) / 2;
  const stars = [];
  for (let i = 0; i < 80; i++) {
    const x = (i * 211) % 1000 - 180;
    const y = (i * 71) % 300 + 4;
    stars.push(`<circle cx="${x}" cy="${y}" r="${i % 7 === 0 ? 1.2 : 0.6}" fill="${MOON_LIGHT}" fill-opacity="${0.25 + (i % 5) * 0.12}"/>`);
  }
  // A tall stone with its rune, its foot at (x, 440).
  const menhir = (x, h) => `
    <path d="M${x - 22} 440 L${x - 26} ${440 - h * 0.7} Q${x - 20} ${440 - h} ${x} ${440 - h - 6} Q${x + 22} ${440 - h} ${x + 26} ${440 - h * 0.6} L${x + 22} 440 Z" fill="url(#menhir)" stroke="${DEEP}" stroke-width="2"/>
    <path d="M${x} ${440 - h * 0.78} V${440 - h * 0.38} M${x} ${440 - h * 0.68} l-9 -8 M${x} ${440 - h * 0.68} l9 -8 M${x} ${440 - h * 0.52} l-8 8 M${x} ${440 - h * 0.52} l8 8" stroke="${MOON}" stroke-opacity=".55" stroke-width="2.4" stroke-linecap="round" fill="none"/>`;
  const far = [];
  for (let i = -3; i <= 11; i++) {
    const x = 10 + i * 66;
    const h = 16 + ((i * 29) % 5 + 5) % 5 * 4;
    far.push(`<path d="M${x} 404 L${x + 2} ${404 - h} Q${x + 7} ${398 - h} ${x + 12} ${404 - h} L${x + 14} 404 Z" fill="#16202b"/>`);
  }
  return svg(w, 480, `
    <defs>
      <linearGradient id="sky" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#070b11"/><stop offset=".6" stop-color="${NIGHT}"/><stop offset="1" stop-color="#1c2a36"/></linearGradient>
      <linearGradient id="menhir" x1="0" x2="1" y1="0" y2="0"><stop offset="0" stop-color="#18212d"/><stop offset=".45" stop-color="${STONE}"/><stop offset="1" stop-color="#151d28"/></linearGradient>
      <radialGradient id="moonglow" cx=".5" cy=".06" r=".55"><stop offset="0" stop-color="${MOON}" stop-opacity=".2"/><stop offset="1" stop-color="${MOON}" stop-opacity="0"/></radialGradient>
    </defs>
    <rect width="${w}" height="480" fill="url(#sky)"/>
    <rect width="${w}" height="480" fill="url(#moonglow)"/>
    <g transform="translate(${shift} 0)">
      ${stars.join('')}
      <path d="M-200 410 Q60 388 320 402 T840 396 V480 H-200 Z" fill="#111922"/>
      ${far.join('')}
      ${menhir(52, 300)}${menhir(588, 270)}
      <path d="M-200 436 Q120 428 320 436 T840 432 V480 H-200 Z" fill="${DEEP}"/>
      <path d="M-200 436 Q120 428 320 436 T840 432" fill="none" stroke="${STONE}" stroke-width="1.5"/>
    </g>`);
}

// The unrolled scroll: a vellum sheet between two wooden rods, with a
// flourish under the heading's place.
function creditsScroll(w, h) {
  const lines = [];
  for (let y = 80; y < h - 40; y += 26) lines.push(`<path d="M40 ${y + 8} H${w - 40}" stroke="#a8977a" stroke-opacity=".18" stroke-width=".8"/>`);
  const rod = (y) => `<rect x="6" y="${y}" width="${w - 12}" height="14" rx="7" fill="url(#rod)" stroke="#3b2a1c" stroke-width="1.2"/>
    <circle cx="8" cy="${y + 7}" r="7" fill="#8a6a3e" stroke="#3b2a1c" stroke-width="1.2"/><circle cx="${w - 8}" cy="${y + 7}" r="7" fill="#8a6a3e" stroke="#3b2a1c" stroke-width="1.2"/>`;
  const c = w / 2;
  return svg(w, h, `
    <defs>
      <radialGradient id="sheet" cx=".5" cy=".45" r=".75"><stop offset="0" stop-color="#e6dcc4"/><stop offset=".8" stop-color="${VELLUM}"/><stop offset="1" stop-color="#b9a784"/></radialGradient>
      <linearGradient id="rod" x1="0" x2="0" y1="0" y2="1"><stop offset="0" stop-color="#9a7648"/><stop offset=".5" stop-color="#6b4f36"/><stop offset="1" stop-color="#3b2a1c"/></linearGradient>
    </defs>
    <path d="M22 10 Q${c} 16 ${w - 22} 10 L${w - 24} ${h - 10} Q${c} ${h - 16} 24 ${h - 10} Z" fill="url(#sheet)" stroke="#7d6a4c" stroke-width="1.6"/>
    <path d="M30 20 Q${c} 25 ${w - 30} 20 L${w - 32} ${h - 20} Q${c} ${h - 25} 32 ${h - 20} Z" fill="none" stroke="#8f7b58" stroke-opacity=".5" stroke-width="1"/>
    ${lines.join('')}
    <path d="M${c - 96} 58 H${c - 12} M${c + 12} 58 H${c + 96}" stroke="#7d6a4c" stroke-width="1.2"/>
    <path d="M${c} 52 L${c + 6} 58 L${c} 64 L${c - 6} 58 Z" fill="#7d6a4c"/>
    ${rod(1)}${rod(h - 15)}`);
}

// The scroll's ruling spans the lines' 400 units.
const CREDITS_SCROLL = [80, 52, 480, 352];
const CREDITS_INK = '#3b2f22';

export function creditsScreen() {
  const sheet = screenSheet();
  const { images, files, layers, layer } = sheet;
  sheet.backgrounds(creditsBackground);
  layer('logo', 'layers/logo.png', [20, 4, 120, 40], hallLogo(), 12);
  layer('heading', 'layers/heading.png', [182, 8, 300, 34], headingPlaque(), 12);
  layer('panel', 'layers/scroll.png', CREDITS_SCROLL, creditsScroll(CREDITS_SCROLL[2], CREDITS_SCROLL[3]), 11);
  const layout = {
    controls: [
      sheet.control('back', 'Back', [40, 440, 96, 28], (state) => wordPlate(96, 28, state, 'Back')),
      sheet.control('licenses', 'Licences and acknowledgements', [504, 440, 96, 28], (state) => textPlate(96, 28, state, 'Licences')),
    ],
    layers,
    // The heading, and the first two of the centred lines: the screen steps
    // the rest on from them.
    text: [
      { text: 'Credits', anchor: [332, 24], size: 17, color: SILVER_LIGHT },
      { id: 'heading', text: '', anchor: [320, 88], size: 19, color: '#2a2118', align: 'mm' },
      { id: 'line-1', text: '', anchor: [320, 131], size: 11, color: CREDITS_INK, align: 'mm' },
      { id: 'line-2', text: '', anchor: [320, 157], size: 11, color: CREDITS_INK, align: 'mm' },
    ],
  };
  return { name: 'credits', layout, images, files };
}

export const SCREENS = [sanctumScreen, newMageScreen, hallScreen, resultsScreen, ...GRIMOIRE_SCREENS, settingsScreen, tavernScreen, creditsScreen];
