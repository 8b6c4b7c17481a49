// The Controls panel's constants and texts: its tabs, the keyboard, gamepad
// and touch tabs, the right-stick calibration and the dead-zone pictures.

export const CONTROL_TABS = Object.freeze([
  Object.freeze({ id: 'keyboard', label: 'Keyboard' }),
  Object.freeze({ id: 'gamepad', label: 'Gamepad' }),
  Object.freeze({ id: 'touch', label: 'Touch' }),
]);

// The last tab shown, under the shell's "vq." prefix.
export const TAB_ITEM = 'controls.tab';

export const BOXES = 2;
export const CLICK_SUPPRESS_MS = 800;
export const PAD_LISTEN_MS = 8000;
export const PAD_STATUS_MS = 500;

export const CALIBRATION = Object.freeze({
  startMs: 10_000,
  holdMs: 400,
  pushAt: 0.6,
  releasedWithin: 0.25,
});

// The dead-zone pictures: CSS pixels square, drawn in a 96-unit square.
export const PICTURE = Object.freeze({
  size: 96,
  minRatio: 1,
  maxRatio: 2,
  centre: 48,
  radius: 42,
  dot: 4.5,
  ring: 6,
  ringWidth: 2,
  barWidth: 18,
  barTop: 8,
  barFoot: 18,
  barInset: 3,
  belowZoneAlpha: 0.45,
  labelFont: '11px sans-serif',
  labelRise: 4,
  bars: Object.freeze([Object.freeze({ name: 'LT', at: 0.3, button: 6 }), Object.freeze({ name: 'RT', at: 0.7, button: 7 })]),
  colours: Object.freeze({ text: '#ccc', accent: '#4fc3f7', zone: 'rgba(128,128,128,0.3)' }),
});

export const DEAD_ZONE_ROWS = Object.freeze([
  Object.freeze({
    side: 'left', name: 'Left stick', title: 'How far the left stick moves before you walk. Raise it if you creep along on your own.',
  }),
  Object.freeze({
    side: 'right', name: 'Right stick', title: 'How far the right stick moves before you turn or look. Raise it if the view drifts; lower it for finer aim.',
  }),
  Object.freeze({ side: 'trigger', name: 'Triggers', title: 'How far a trigger (LT / RT) is pulled before it counts as pressed.' }),
]);

export const DEAD_ZONE_PICTURES = Object.freeze([
  Object.freeze({ side: 'left', name: 'Left stick', className: 'ctl-dz-left-pic', label: 'The left stick: its dead zone shaded, the stick a ring, what the game reads a dot' }),
  Object.freeze({ side: 'right', name: 'Right stick', className: 'ctl-dz-right-pic', label: 'The right stick: its dead zone shaded, the stick a ring, what the game reads a dot' }),
  Object.freeze({ side: 'trigger', name: 'Triggers', className: 'ctl-dz-trig-pic', label: 'The triggers: how far each is pulled, the dead zone marked' }),
]);

export const DEAD_ZONE_LIMIT = 50;

export const panelTexts = Object.freeze({
  heading: 'Controls',
  close: 'Close',
  cancelled: 'Cancelled.',
});

export const keyTexts = Object.freeze({
  layoutGroup: 'Key layout',
  layout: 'Layout',
  withChanges: 'with your changes',
  classicNote: Object.freeze(['Classic: the arrows move and turn, ', 'Q', ' / ', 'W', ' step, ', 'A', ' jumps, ', 'S', ' / ', 'X',
    ' look up / down, ', 'D', ' looks ahead']),
  classicLock: ' locks the mouse\'s up/down (on by default)',
  classicMoved: '. Moved to make room: ',
  intro: 'Pick a layout, then click any key to change it and press the new key - or click the mouse button you want (left, middle, right, back, forward) on that box. Changes apply at once, in the arena too, and are kept in this browser. The mouse turns and looks once you click the view (the keys turn and look too) and its wheel picks a spell; Config -> Mouse sets its speed.',
  conflicts: 'Conflicts: ',
  fixed: 'Fixed keys: ',
  autocast: 'Hold to keep casting',
  autocastOn: 'Hold Cast to keep casting the readied spell.',
  autocastOff: 'One cast per press of Cast.',
  reset: (layout) => `Reset to ${layout}`,
  resetTitle: (layout) => `Every key back to the ${layout} layout`,
  resetAsk: (layout) => `Put every key back to the ${layout} layout?`,
  resetPrimary: 'Reset',
  resetDone: (layout) => `Keys reset to the ${layout} layout.`,
  listening: 'Press a key or click...',
  unbound: 'unbound',
  add: '+',
  boundTitle: (label, key) => `${label}: ${key} - click, then press another key or click a mouse button here (Backspace clears)`,
  emptyTitle: (label) => `${label}: click, then press a key or click a mouse button here`,
  listen: (label) => `Press a key for "${label}", or click a mouse button on its box - Escape cancels, Backspace clears.`,
  cleared: (label, box) => `"${label}" key ${box} cleared.`,
  bound: (key, label) => `${key} now does "${label}".`,
  took: (key, label, lost) => `${key} now does "${label}" - it was on "${lost}", which lost it.`,
  keyLook: 'Keyboard look',
  lookStep: 'Key look step (one press of Look up / Look down)',
  lookStepLabel: 'Key look step',
  layoutDefault: (layout) => ` (${layout} default)`,
  stepSaid: (step) => `Look up / Look down: ${step}° a press, then the speed while held.`,
  smoothSaid: 'Look up / Look down: smooth, at the speed while held.',
  lookRate: 'Key look speed (Look up / Look down held)',
  lookRateLabel: 'Key look speed',
  lookRateTitle: 'How fast Look up / Look down turn the view while held',
  rate: (rate) => `${rate}°/s`,
  original: ' (original)',
  originalRate: 60,
  rateSaid: (rate) => `Look up / Look down: ${rate}° a second.`,
  pitchLock: 'Mouse turns only (keys aim up/down)',
  pitchToggles: (keys) => ` - ${keys} toggles`,
  pitchTitle: (onOff, layout) => `On: moving the mouse only turns you; its up/down (and Invert mouse Y) is ignored and the view stays where the look keys leave it. ${onOff} by default in ${layout}.`,
  pitchTitleKeys: (keys) => ` ${keys} toggles it in the arena.`,
  on: 'On',
  off: 'Off',
  pitchOn: 'The mouse turns only; aim up and down with Look up / Look down.',
  pitchOff: 'The mouse turns and looks up and down.',
  keysJoiner: ' / ',
  already: (layout) => `Already the ${layout} layout.`,
  switched: (layout, lock) => `Keys set to the ${layout} layout (mouse up/down ${lock}). Change any key below; Reset goes back to this layout.`,
  locked: 'locked',
  unlocked: 'on',
});

export const padTabTexts = Object.freeze({
  connected: (id) => `Connected: ${id}`,
  noPad: 'No gamepad found. Connect one (USB or Bluetooth) and press any button on it.',
  calibrateHelp: 'Looking up and down does nothing, or the wrong stick looks? Calibrate: push the right stick right and hold it, then up. B or Escape cancels.',
  invert: (onOff) => `Invert look (gamepad): ${onOff}`,
  invertTitle: 'Push the right stick up to look down (the gamepad only; until set here it follows Config -> Mouse -> Invert mouse Y)',
  inverted: 'Gamepad look inverted: push up to look down.',
  upright: 'Gamepad look: push up to look up.',
  calibrate: 'Calibrate right stick',
  calibrateTitle: "Find the right stick's axes yourself: push it right, then up. Kept for this pad in this browser.",
  pushRight: 'Push the right stick RIGHT...',
  pushUp: 'Now push it UP...',
  calReset: 'Reset calibration',
  calResetTitle: "Forget this pad's calibration (the layout is found again by itself)",
  calResetDone: 'Calibration reset: the right stick is found by itself again.',
  boxesHelp: "Press a button's box (A on the pad, or a click), then press the new pad button. A button does one thing: one another action had is taken from it. Kept in this browser.",
  sticksGroup: 'Sticks (fixed)',
  leftStick: 'Left stick',
  leftStickDoes: 'Move and step sideways (push to the edge to run)',
  rightStick: 'Right stick',
  rightStickDoes: 'Turn and look up/down (Mouse sensitivity scales it; Invert look below)',
  buttonsGroup: 'Buttons',
  slotsGroup: 'Spell slots (ready that slot, as its key does)',
  extra: "Back buttons and paddles: any button your pad reports to the browser can be bound - press it while a box waits (extra ones show as Button 17 and up). Many pads do not report their back buttons or paddles to a browser at all, or only through their own software: map them in Steam Input or the pad maker's app to another pad button or to a keyboard key, then bind that here or on the Keyboard tab.",
  fixed: (a, b, lb, rb, y) => `Fixed: the sticks and moving about menus (here, the tavern, the panels): d-pad or left stick move, ${a} presses, ${b} goes back, ${lb} / ${rb} switch tabs, ${y} opens Quests in the tavern - whatever the arena's buttons are. The menu action always keeps a button. The pad works alongside the keyboard and mouse.`,
  reset: 'Reset gamepad to defaults',
  resetAsk: 'Put every gamepad button back to the defaults?',
  resetPrimary: 'Reset',
  resetDone: 'Gamepad buttons reset to the defaults.',
  listening: 'Press a button...',
  unbound: 'unbound',
  add: '+',
  boundTitle: (label, button) => `${label}: ${button} - press, then press another pad button (Backspace clears)`,
  emptyTitle: (label) => `${label}: press, then press a pad button`,
  listen: (label) => `Press a gamepad button for "${label}" - Escape cancels, Backspace clears.`,
  listenKey: (label) => `Press a button on the gamepad for "${label}" - Escape cancels, Backspace clears.`,
  noButton: 'No button pressed - cancelled.',
  cleared: (label, box) => `"${label}" button ${box} cleared.`,
  bound: (button, label) => `${button} now does "${label}".`,
  took: (button, label, lost) => `${button} now does "${label}" - it was on "${lost}", which lost it.`,
  // The layout line and the live readout.
  standardLayout: 'Standard layout',
  otherLayout: 'Non-standard layout (the browser does not know this pad)',
  layoutLine: (kind, axes, x, y, flips, source) => `${kind} · ${axes} axes · right stick on axes ${x} and ${y}${flips} (${source})`,
  reversed: (which) => `, ${which} reversed`,
  sources: Object.freeze({
    standard: () => 'standard',
    calibrated: () => 'calibrated',
    known: (why) => `known pad: ${why}`,
    guessed: (why) => `found: ${why}`,
    default: (why) => `default: ${why}`,
  }),
  readout: (x, y) => `Right stick now: x ${x}, y ${y} (right and down positive)`,
  // Dead zones.
  deadZones: 'Dead zones',
  deadZonesHelp: (max, sticks, triggers) => `How far a stick or trigger must move before it counts. Raise one if you drift or turn on your own; lower it for finer control. 0-${max}; the defaults are ${sticks} on the sticks and ${triggers} on the triggers. Applied at once and kept in this browser.`,
  sliderLabel: (name) => `${name} dead zone`,
  zoneSaid: (name, percent, isDefault) => `${name} dead zone: ${percent}%${isDefault ? ' (the default)' : ''}.`,
  picturesHelp: 'Move the sticks to see it: the ring is where the stick is, the dot what the game reads (nothing while the ring is inside the shaded dead zone).',
  dzReset: 'Reset dead zones',
  dzResetTitle: (sticks, triggers) => `Back to ${sticks} on the sticks and ${triggers} on the triggers`,
  dzResetDone: (sticks, triggers) => `Dead zones back to the defaults: ${sticks} on the sticks, ${triggers} on the triggers.`,
  noGamepad: 'no gamepad',
  stickText: (x, y, read) => `x ${x}, y ${y} -> ${read}`,
  stickRead: (x, y) => `x ${x}, y ${y}`,
  inZone: 'nothing (in the dead zone)',
  trigger: (name, value, pressed) => `${name} ${value} ${pressed ? 'pressed' : '-'}`,
  triggersJoiner: ' · ',
  // Calibration.
  noPadFound: 'No gamepad found.',
  calStart: 'Calibrating: push the right stick fully RIGHT and hold it.',
  calCancelled: 'Calibration cancelled.',
  calNoPad: 'No gamepad found - calibration cancelled.',
  calPadChanged: 'The gamepad changed - calibration cancelled.',
  calNoPush: 'No push on the right stick - calibration cancelled.',
  calRight: (axis) => `Right: axis ${axis}. Let go, then push the right stick fully UP and hold it.`,
  calSame: 'The same axis moved both times - try again, pushing straight right, then straight up.',
  calSaved: (x, y, flipped) => `Saved for this pad in this browser: right stick on axes ${x} and ${y}${flipped ? ' (reversed where needed)' : ''}.`,
});

export const touchRows = Object.freeze([
  Object.freeze(['Left thumb', 'Move: the stick appears under your thumb (push to the edge to run)']),
  Object.freeze(['Right side', 'Drag to turn and look (Config -> Mouse sets the speed)']),
  Object.freeze(['CAST', 'Cast the readied spell; tap a spell on the bar to ready it']),
  Object.freeze(['JUMP / DUCK', 'Jump or fly up (hold); crouch or fly down (toggles)']),
  Object.freeze(['USE', 'Doors, lifts, levers; rise as a ghost']),
  Object.freeze(['B, CHAT, TAB, ☰', 'Shrine or pool state, chat, scoreboard, the menu']),
]);
export const touchNote = 'Touch controls show on phones and tablets (Config -> Touch controls: Auto / On / Off).';
