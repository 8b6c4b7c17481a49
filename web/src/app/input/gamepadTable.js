// The gamepad's actions and default buttons, the button names of each pad
// family, the pads whose right stick sits on other axes, the stored items
// (under the shell's "vq." prefix) and the texts of the pad model.

// The Gamepad interface's standard button numbers.
export const PadButton = Object.freeze({
  A: 0, B: 1, X: 2, Y: 3, LB: 4, RB: 5, LT: 6, RT: 7, Back: 8, Start: 9, LStick: 10, RStick: 11,
  Up: 12, Down: 13, Left: 14, Right: 15,
});

// Back buttons and paddles come after the standard seventeen.
export const PAD_BUTTON_COUNT = 32;
export const MAX_BUTTONS_PER_ACTION = 2;
export const PAD_SLOT_COUNT = 14;

const B = PadButton;
const action = (id, label, buttons, group) => Object.freeze({ id, label, buttons: Object.freeze(buttons), ...(group ? { group } : {}) });

export const padActions = Object.freeze([
  action('cast', 'Cast the readied spell', [B.RT, B.LT]),
  action('jump', 'Jump / fly up (hold)', [B.A]),
  action('crouch', 'Crouch / fly down (hold)', [B.B]),
  action('use', 'Use: doors, lifts, levers; rise as a ghost', [B.X]),
  action('run', 'Run (hold; the left stick at its edge runs too)', [B.LStick]),
  action('scoreboard', 'Scoreboard (hold; the right stick scrolls it)', [B.Y, B.Back]),
  action('nextSlot', 'Next spell', [B.RB, B.Right]),
  action('prevSlot', 'Previous spell', [B.LB, B.Left]),
  action('bias', 'How the shrine or pool here stands', [B.Up]),
  action('autoRun', 'Always run on / off', [B.Down]),
  action('torch', 'Carry a light (on / off)', []),
  action('minimap', 'Minimap on / off', []),
  action('view', 'Look projection', []),
  action('menu', 'Config menu', [B.Start]),
  action('ultimate', 'Fire your ultimate (when charged)', [B.RStick]),
  action('lookCenter', 'Look ahead (level the view)', []),
  ...Array.from({ length: PAD_SLOT_COUNT }, (_, i) =>
    action(`slot${i}`, `Spell slot ${i + 1}${i >= 12 ? ' (Memory)' : ''}`, [], 'spells')),
]);

export const defaultPadBinds = Object.freeze(Object.fromEntries(padActions.map((a) => [a.id, a.buttons])));

// The actions a frame reports as newly pressed (the slots apart).
export const PRESSED_ACTIONS = Object.freeze([
  'cast', 'use', 'bias', 'nextSlot', 'prevSlot', 'autoRun', 'menu', 'torch', 'minimap', 'view', 'ultimate', 'lookCenter',
]);

// Names of buttons 0 to 16 by family; any other button is "Button <n>".
export const padButtonNames = Object.freeze({
  xbox: Object.freeze(['A', 'B', 'X', 'Y', 'LB', 'RB', 'LT', 'RT', 'View', 'Menu', 'L3', 'R3',
    'D-pad up', 'D-pad down', 'D-pad left', 'D-pad right', 'Xbox button']),
  ps: Object.freeze(['Cross', 'Circle', 'Square', 'Triangle', 'L1', 'R1', 'L2', 'R2', 'Share', 'Options', 'L3', 'R3',
    'D-pad up', 'D-pad down', 'D-pad left', 'D-pad right', 'PS button']),
  neutral: Object.freeze(['A / Cross', 'B / Circle', 'X / Square', 'Y / Triangle', 'LB / L1', 'RB / R1', 'LT / L2', 'RT / R2',
    'Select / Back', 'Start / Menu', 'L3', 'R3', 'D-pad up', 'D-pad down', 'D-pad left', 'D-pad right', 'Home / Guide']),
});

// Telling a pad's family from its id text (lower-cased first).
export const PS_ID = /054c|playstation|dualshock|dualsense|sony|ps[345](?![a-z0-9_])/;
export const XBOX_ID = /045e|xbox|xinput|x-box/;

// Pads the browser does not lay out in the standard way but whose right
// stick is known, tried in order.
export const knownPads = Object.freeze([
  Object.freeze({
    why: 'PlayStation pad (HID order)', test: /054c|sony|playstation|dualshock|dualsense|wireless controller/, axes: 6, x: 2, y: 5,
  }),
  Object.freeze({ why: 'Xbox pad (evdev order)', test: /045e|xinput|xbox/, axes: 6, x: 3, y: 4 }),
]);

// Sticks and axes.
export const STICK = Object.freeze({
  // A left stick direction counts for a way beyond sin(22.5 degrees).
  sector: Math.sin(Math.PI / 8),
  runAt: 0.92,
  yawRate: 3,
  pitchRate: 1.6,
  buttonHalf: 0.5,
  defaultTrigger: 0.35,
});

// Watching the axes of a pad the browser does not map.
export const AXIS_WATCH = Object.freeze({
  near: 0.15,
  low: -0.9,
  moved: 0.6,
  lowFrames: 30,
  lowOverCentred: 3,
  minAxesToGuess: 6,
  strongest: 0.5,
  maxAxis: 63,
});

export const PAD_ITEMS = Object.freeze({
  binds: 'pad',
  axes: 'pad.axes',
  invertY: 'pad.invertY',
});

export const padTexts = Object.freeze({
  button: (n) => `Button ${n}`,
  none: '-',
  joiner: ', ',
  cannotBind: 'That button cannot be bound.',
  menuOnly: (button, menuLabel) => `${button} is the menu's only button - give "${menuLabel}" a second one first.`,
  menuNeedsButton: 'Not cleared: the menu needs a button (a pad alone could not reach the settings otherwise).',
  leftStick: Object.freeze(['Left stick', 'Move and step sideways (push to the edge to run)']),
  rightStick: Object.freeze(['Right stick', 'Turn and look up/down (Mouse sensitivity scales it)']),
  standard: 'standard layout',
  calibrated: 'calibrated in this browser',
  fewAxes: (n) => `${n} axes: the usual 2 and 3`,
  triggers25: 'triggers on axes 2 / 5 (they rest at -1)',
  triggers34: 'triggers on axes 3 / 4 (they rest at -1)',
  moves25: 'axes 2 and 5 move',
  moves34: 'axes 3 and 4 move',
  usual: 'the usual non-standard layout (Z / Rz)',
});

// Moving about menus with a pad: fixed buttons, whatever the arena's are.
// The left stick counts for a way after a 0.5 round dead zone, beyond 0.7.
export const PAD_NAV = Object.freeze({
  stickZone: 0.5,
  stickAt: 0.7,
  ways: Object.freeze({ up: PadButton.Up, down: PadButton.Down, left: PadButton.Left, right: PadButton.Right }),
  buttons: Object.freeze({ press: PadButton.A, back: PadButton.B, nextTab: PadButton.RB, prevTab: PadButton.LB, open: PadButton.Y }),
  // How often a panel driven by the pad is checked for still being shown.
  shownCheckMs: 500,
});
