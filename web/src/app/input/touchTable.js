// The touch controls' setting, key codes, sizes and texts.

export const TOUCH_KEY = 'touch';
export const touchChoices = Object.freeze([
  Object.freeze({ id: 'auto', label: 'Auto' }),
  Object.freeze({ id: 'on', label: 'On' }),
  Object.freeze({ id: 'off', label: 'Off' }),
]);
export const TOUCH_CLASS = 'touch-ui';
export const COARSE_POINTER = '(pointer: coarse)';

export const touchSettingTexts = Object.freeze({
  label: 'Touch controls',
  title: 'On-screen stick and buttons for phones and tablets. Auto: on for a touch screen',
});

// Codes the touch controls hold (the cast code is read by the controller as
// holding cast).
export const TOUCH_KEYS = Object.freeze({
  up: 'KeyW', down: 'KeyS', left: 'KeyA', right: 'KeyD', run: 'ShiftLeft', jump: 'Space', crouch: 'KeyC', cast: 'TouchCast',
});
export const ALL_TOUCH_CODES = Object.freeze(Object.values(TOUCH_KEYS));

export const STICK = Object.freeze({ radius: 56, dead: 0.2, run: 1.15, threshold: Math.sin(Math.PI / 8) });
export const LOOK = Object.freeze({ scale: 0.0025, boost: 1.3, assist: 0.5 });
export const BOARD_TAP = Object.freeze({ px: 12, ms: 600 });
// The ULT button's icon: its size in pixels, and the look it has while the
// ultimate charges (the full-colour look once it is ready).
export const ULT_ICON_PX = 30;
export const ULT_ICON_MONO = 'mono';

// The buttons: label, class, title (and accessible label), behaviour
// ("hold", "toggle" or "press"), code and hook.
export const touchButtons = Object.freeze([
  Object.freeze({ label: 'CAST', cls: 'tc-cast', title: 'Cast the readied spell (hold to keep casting)', kind: 'hold', code: TOUCH_KEYS.cast, hook: 'cast', group: 'cluster' }),
  Object.freeze({ label: 'JUMP', cls: 'tc-jump', title: 'Jump / up (Space, hold)', kind: 'hold', code: TOUCH_KEYS.jump, group: 'cluster' }),
  Object.freeze({ label: 'DUCK', cls: 'tc-crouch', title: 'Crouch / down (C, toggles)', kind: 'toggle', code: TOUCH_KEYS.crouch, group: 'cluster' }),
  Object.freeze({ label: 'USE', cls: 'tc-use', title: 'Use: doors, lifts, rise as a ghost (E)', kind: 'press', hook: 'use', group: 'cluster' }),
  Object.freeze({ label: 'ULT', cls: 'tc-ult', title: 'Fire your ultimate when it is charged (Q)', kind: 'press', hook: 'ultimate', group: 'cluster' }),
  Object.freeze({ label: 'B', cls: 'tc-bias', title: 'How the shrine or pool here stands (B)', kind: 'press', hook: 'bias', group: 'top' }),
  Object.freeze({ label: 'CHAT', cls: 'tc-chat', title: 'Chat (Enter)', aria: 'Chat', kind: 'click', hook: 'chat', group: 'top' }),
  Object.freeze({ label: 'TAB', cls: 'tc-board', title: 'Scoreboard (Tab)', kind: 'board', group: 'top' }),
  Object.freeze({ label: '☰', cls: 'tc-menu', title: 'Menu', aria: 'Menu', kind: 'menu', group: 'top' }),
]);

export const touchTexts = Object.freeze({
  portrait: 'Turn your device sideways to play.',
  portraitAnyway: 'Play in portrait anyway',
  close: 'Close',
  ult: 'ULT',
  lookProjection: (retail) => `Look projection: ${retail ? 'retail' : 'horizon shift'}`,
  matchInfoMode: (mode, next) => `Match info: ${mode} (tap for ${next})`,
  hide: 'Hide touch controls',
});
