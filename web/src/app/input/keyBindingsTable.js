// The arena's key actions with their default keys in both layouts, the keys
// no one may bind, the key labels, the key look choices and the stored items
// (under the shell's "vq." prefix). Key names are `KeyboardEvent.code`
// values, and "Mouse0" to "Mouse4" for the mouse buttons.

const action = (id, label, group, standard, classic = standard) =>
  Object.freeze({ id, label, group, standard: Object.freeze(standard), classic: Object.freeze(classic) });

// The fourteen readied-spell slots' keys, in slot order, in both layouts.
const SLOT_KEYS = Object.freeze([
  'Digit1', 'Digit2', 'Digit3', 'Digit4', 'Digit5', 'Digit6', 'Digit7', 'Digit8', 'Digit9', 'Digit0',
  'Minus', 'Equal', 'BracketLeft', 'BracketRight',
]);
export const SPELL_SLOT_COUNT = SLOT_KEYS.length;

// The last two slots come with the memory stat.
const slotLabel = (index) => `Spell slot ${index + 1}${index >= 12 ? ' (Memory)' : ''}`;

export const keyActions = Object.freeze([
  action('forward', 'Move forward', 'Move', ['KeyW', 'ArrowUp'], ['ArrowUp', 'Mouse2']),
  action('back', 'Move back', 'Move', ['KeyS', 'ArrowDown'], ['ArrowDown']),
  action('strafeLeft', 'Step left', 'Move', ['KeyA'], ['KeyQ']),
  action('strafeRight', 'Step right', 'Move', ['KeyD'], ['KeyW']),
  action('turnLeft', 'Turn left', 'Move', ['ArrowLeft']),
  action('turnRight', 'Turn right', 'Move', ['ArrowRight']),
  action('lookUp', 'Look up (hold)', 'Move', [], ['KeyS']),
  action('lookDown', 'Look down (hold)', 'Move', [], ['KeyX']),
  action('lookCenter', 'Look ahead (level the view)', 'Move', [], ['KeyD']),
  action('pitchLock', 'Mouse up/down lock (on / off)', 'Move', ['KeyY']),
  action('run', 'Run (hold)', 'Move', ['ShiftLeft', 'ShiftRight']),
  action('jump', 'Jump / fly up', 'Move', ['Space'], ['KeyA']),
  action('crouch', 'Crouch / fly down', 'Move', ['KeyC'], ['KeyZ']),
  action('cast', 'Cast the readied spell', 'Act', ['Mouse0', 'KeyF'], ['Mouse0', 'Enter']),
  action('ultimate', 'Fire your ultimate (when charged)', 'Act', ['KeyQ'], ['KeyG']),
  action('use', 'Use (doors, lifts; rise as a ghost)', 'Act', ['KeyE'], ['Space', 'KeyE']),
  action('bias', 'How the shrine or pool stands', 'Act', ['KeyB']),
  action('torch', 'Carry a light (on / off)', 'Act', ['KeyT']),
  action('chat', 'Chat', 'Other', ['Enter', 'NumpadEnter'], ['Quote', 'Slash']),
  action('chatTab', 'Next chat tab (Shift: back)', 'Other', ['Backquote']),
  action('scoreboard', 'Scoreboard (hold)', 'Other', ['Tab']),
  action('minimap', 'Minimap on / off (with Shift: its size)', 'Other', ['KeyN']),
  action('roster', 'Player list: full / compact / dead only / hidden', 'Other', ['KeyP']),
  action('matchInfo', 'Match info: full / compact / minimal', 'Other', ['KeyI']),
  ...SLOT_KEYS.map((code, i) => action(`slot${i}`, slotLabel(i), 'Spells', [code])),
]);

export const keyLayouts = Object.freeze([
  Object.freeze({
    id: 'standard',
    label: 'Standard (WASD)',
    title: 'W A S D move and step, Space jumps, the mouse looks, Q fires the ultimate',
  }),
  Object.freeze({
    id: 'classic',
    label: 'Classic',
    title: "The old arena layout: the arrows move and turn (right click walks too), Q / W step, A jumps, Z crouches, S / X look up and down, D levels the view, Enter casts, Space uses, G fires the ultimate, ' chats",
  }),
]);

export const DEFAULT_LAYOUT = 'standard';

// Shown beside the actions the classic layout moves.
export const classicMovedKeys = Object.freeze({
  forward: 'also on right click (held)',
  ultimate: 'on G (Q steps left)',
  cast: 'also on Enter (F is free)',
  chat: "on ' and / (Enter casts)",
  use: 'on Space and E (A jumps)',
  crouch: 'on Z (under A)',
});

// Keys with a meaning of their own in the arena, and what they do.
export const fixedKeys = Object.freeze({
  Escape: 'close menus',
  F1: 'settings (Modern: the Config menu)',
  KeyK: 'character',
  KeyH: 'show / hide the key help (remembered)',
  KeyL: 'leave the arena',
  KeyM: 'mute',
  KeyV: 'look projection',
  KeyR: 'always run',
});

export const MAX_KEYS_PER_ACTION = 2;
export const MOUSE_CODES = Object.freeze(['Mouse0', 'Mouse1', 'Mouse2', 'Mouse3', 'Mouse4']);
// Longer than any key code a browser reports: a stored value past it is junk.
export const MAX_CODE_LENGTH = 32;
// The stored format's version; older stored bindings had the cast on the
// left button implicitly and no mouse buttons elsewhere.
export const KEYS_FORMAT = 2;

export const keyLabels = Object.freeze({
  Space: 'Space',
  Enter: 'Enter',
  NumpadEnter: 'Num Enter',
  Tab: 'Tab',
  Backspace: 'Backspace',
  Minus: '-',
  Equal: '=',
  BracketLeft: '[',
  BracketRight: ']',
  Semicolon: ';',
  Quote: "'",
  Backquote: '`',
  Backslash: '\\',
  Comma: ',',
  Period: '.',
  Slash: '/',
  ShiftLeft: 'Shift',
  ShiftRight: 'Right Shift',
  ControlLeft: 'Ctrl',
  ControlRight: 'Right Ctrl',
  AltLeft: 'Alt',
  AltRight: 'Right Alt',
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  CapsLock: 'Caps Lock',
  Insert: 'Ins',
  Delete: 'Del',
  Home: 'Home',
  End: 'End',
  PageUp: 'PgUp',
  PageDown: 'PgDn',
  MetaLeft: 'Meta',
  MetaRight: 'Right Meta',
  ContextMenu: 'Menu',
  NumpadAdd: 'Num +',
  NumpadSubtract: 'Num -',
  NumpadMultiply: 'Num *',
  NumpadDivide: 'Num /',
  NumpadDecimal: 'Num .',
  Mouse0: 'Left click',
  Mouse1: 'Middle click',
  Mouse2: 'Right click',
  Mouse3: 'Mouse back',
  Mouse4: 'Mouse forward',
});

export const bindTexts = Object.freeze({
  fixed: (label, what) => `${label} is fixed (${what}).`,
  mouse: 'That mouse button cannot be bound.',
  key: 'That key cannot be bound.',
  unknownAction: 'There is no such action.',
  none: '-',
  joiner: ' / ',
});

// The question asked before a key layout drops the player's own changes.
export const layoutChoiceTexts = Object.freeze({
  resetLayoutAsk: (layout) => `Put every key back to the ${layout} layout? Your own key changes are dropped.`,
  resetPrimary: 'Reset',
  switchAsk: (layout) => `Switch to the ${layout} layout? Your own key changes are dropped.`,
  switchPrimary: 'Switch',
  lockGoes: (onOff) => ` "Mouse turns only" goes ${onOff} (its default there).`,
  lockOn: 'on',
  lockOff: 'off',
});

// Key look: degrees a second a held look key turns, and degrees one press
// glides (0: no glide, the speed from the start).
export const keyLookRates = Object.freeze([15, 20, 30, 45, 60, 90, 120]);
export const DEFAULT_LOOK_RATE = 60;
export const LOOK_RATE_RANGE = Object.freeze({ min: 15, max: 120 });
export const keyLookSteps = Object.freeze([1, 2, 3, 5, 0]);
export const LAYOUT_LOOK_STEPS = Object.freeze({ standard: 3, classic: 2 });
// The mouse up/down lock each layout starts with.
export const LAYOUT_PITCH_LOCK = Object.freeze({ standard: false, classic: true });

export const lookStepTip =
  'One press of Look up / Look down turns the view this far (gliding, not jumping); held a quarter second, it goes on at the key look speed. Smooth: the speed from the start, no step';
export const SMOOTH_STEP_LABEL = 'Smooth (no step)';

export const KEY_ITEMS = Object.freeze({
  bindings: 'keys',
  lookRate: 'keys.lookRate',
  lookStep: 'keys.lookStep',
  pitchLock: 'keys.pitchLock',
});
