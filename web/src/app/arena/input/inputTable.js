// The arena input's words, keys and timings: toasts of the fixed keys and
// the pad, the help panel, the resume button and the gamepad line.

// Touch controls hold these codes for their actions.
export const TOUCH_CODES = Object.freeze({
  forward: 'KeyW',
  back: 'KeyS',
  strafeLeft: 'KeyA',
  strafeRight: 'KeyD',
  run: 'ShiftLeft',
  jump: 'Space',
  crouch: 'KeyC',
  cast: 'TouchCast',
});

// The pad frame's held flag of each action.
export const PAD_HELD = Object.freeze({
  forward: 'forward',
  back: 'back',
  strafeLeft: 'left',
  strafeRight: 'right',
  run: 'run',
  jump: 'jump',
  crouch: 'crouch',
  cast: 'castHeld',
});

// A key repeat keeps only these held (a key the recovery let go comes back
// while it is still down).
export const REPEAT_HELD = Object.freeze(['forward', 'back', 'strafeLeft', 'strafeRight', 'turnLeft', 'turnRight', 'run', 'crouch']);

// Bound or not, these keys never scroll or move the page in the arena.
export const PAGE_KEYS = Object.freeze(['Space', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);

// Keys that scroll the scoreboard while it shows, and by how much (null:
// the board's visible height less 60, at least 120).
export const BOARD_SCROLL = Object.freeze({
  ArrowDown: 40,
  ArrowUp: -40,
  PageDown: null,
  PageUp: null,
  End: 100000,
  Home: -100000,
});
export const BOARD_PAGE = Object.freeze({ min: 120, less: 60 });
export const WHEEL_LINE_PX = 20;
export const PAD_BOARD = Object.freeze({ axis: 3, beyond: 0.25, pxPerS: 900 });

export const MOUSE_BUTTONS = 5;
export const FIRST_SLOTS = 12;
export const BASE_SLOT_COUNT = 12;

export const HELP_ITEM = 'hud.help';
export const HELP_FADE_MS = 20000;
export const LOOK_ITEM = 'mw.view.look';

export const inputTexts = Object.freeze({
  alwaysRun: 'Always run',
  walk: 'Walk (hold Shift to run)',
  padWalk: 'Walk (push the stick to the edge to run)',
  soundOff: 'Sound off (M)',
  soundOn: 'Sound on',
  lookRetail: 'Look up/down: retail projection (V)',
  lookShift: 'Look up/down: horizon shift (V)',
  pitchLocked: 'Mouse up/down locked',
  pitchUnlocked: 'Mouse up/down unlocked',
  chatTab: (tab) => `Chat: ${tab}`,
  matchInfo: (mode) => `Match info: ${mode}`,
  roster: (mode) => `Player list: ${mode}`,
  resume: 'Click to resume',
  resumeAgain: 'Click again to resume',
  padConnected: (name, casts) => `Gamepad connected${name ? ` (${name})` : ''}: left stick moves, right stick looks, ${casts}. Controls in the Config menu.`,
  padCasts: (buttons) => `${buttons} casts`,
  padNoCast: 'no button casts (Controls)',
  released: (reason) => `[input] let go of the held keys (${reason})`,
});

// The help panel: text runs and key boxes. `key` names an action (its
// binding text) and `fixed` a fixed key's code.
export const helpTexts = Object.freeze({
  lead: 'Click the view to look. ',
  move: ' move, ',
  turn: ' turn, ',
  look: ' look up/down, ',
  lookAhead: ' look ahead, ',
  pitchLock: ' mouse up/down lock, ',
  run: ' run (',
  runToggle: ' toggles), ',
  jump: ' jump/up, ',
  crouch: ' crouch/down, ',
  cast: ' cast, ',
  ultimate: ' ultimate (when charged), ',
  slotsDash: '-',
  spells: ' spells',
  memoryOpen: ' (',
  memoryClose: ' with Memory)',
  use: ', ',
  useText: ' use / rise (as a ghost), ',
  bias: ' how a shrine or pool stands (stand near a shrine or in a pool to bias it), ',
  torch: ' carry a light, ',
  scoreboard: ' (hold) scoreboard, ',
  character: ' character, ',
  chat: ' chat, ',
  chatTab: ' chat tab, ',
  minimap: ' minimap (Shift: size), ',
  roster: ' player list size, ',
  matchInfo: ' match info (full / compact / minimal), ',
  settings: ' settings, ',
  mute: ' mute, ',
  view: ' look projection, ',
  leave: ' leave, ',
  hide: ' hides this help. Keys and gamepad: Config -> Controls. ',
  note: "If the mouse stops responding, click the game to resume; some keyboards can't register 3-4 keys at once.",
});
