// The Config menu's words and titles.

export const configTexts = Object.freeze({
  button: 'Config',
  buttonTitle: 'Config: sound, view, controls and help (M mutes)',
  panelLabel: 'Config',
  muteCueLabel: 'sound off',
  muteCueTitle: 'Sound off (M)',
  interface: 'Interface',
  volumes: Object.freeze([['Master', 'master'], ['Effects', 'effects'], ['Music', 'music']]),
  mute: 'Mute all ',
  muteKey: 'M',
  screams: 'Death screams',
  screamsTitle: 'Mine & nearby: your own death, deaths you caused and deaths close to you',
  screamLimit: 'Scream limit',
  screamLimitTitle: 'At most 4 death screams at once, nearest first (ours). Auto: above 24 bodies in the arena',
  featSounds: 'Feat sounds',
  featSoundsTitle: 'The chime of a Feat earned and the fanfare of a level-up',
  featPopups: 'Feat pop-ups',
  featPopupsTitle: "How long a Feat's and a level-up's pop-ups stay (Default: the server's, 4 s and 7 s unless an admin changed them)",
  screen: 'Screen',
  hudSize: 'HUD size',
  hudSizeNote: (scale, choice) => `${scale}x here: the window is too small for ${choice}x`,
  hudPanels: 'HUD panels',
  hudPanelsLabel: 'Arena HUD panels',
  crosshair: 'Crosshair',
  bodyDetail: 'Character detail',
  keyLayout: 'Key layout',
  keyLayoutTitle: (label, title) => `${label}: ${title}`,
  help: 'Help',
  controls: 'Controls',
  controlsTitle: 'Keys, mouse buttons and gamepad buttons (rebind), and touch controls',
  updates: 'Updates',
  tips: 'Tips',
  tipsTitle: 'Short tips in the arena when they help, each once on this account',
  tipsReset: 'Start over',
  tipsResetTitle: 'Show every tip again, from the start',
  tipsServerOff: 'Tips are switched off on this server.',
  on: 'On',
  off: 'Off',
});

export const featPopupMenuLabels = Object.freeze({
  shorter: 'Shorter (x0.5)', default: 'Default', longer: 'Longer (x2)', longest: 'Much longer (x3)',
});
export const hudSizeMenuLabels = Object.freeze({ 1: '1x (default)', 1.25: '1.25x', 1.5: '1.5x', 2: '2x', 3: '3x' });

export const mouseTexts = Object.freeze({
  mouse: 'Mouse',
  sensitivityLabel: 'Mouse sensitivity',
  invert: 'Invert mouse Y',
  pitchLock: 'Mouse turns only (keys aim up/down)',
  pitchLockTitle: 'On: the mouse only turns you; its up/down (and Invert mouse Y) is ignored and Look up / Look down / Look ahead aim. On by default in the Classic key layout',
  lookStep: 'Key look step',
  lookRate: 'Key look speed',
  lookRateTitle: 'How fast Look up / Look down turn the view while held',
  rateOption: (rate) => `${rate}°/s${rate === 60 ? ' (original)' : ''}`,
  stepDefault: ' (default)',
  steepTitle: "Off: the original's 30° up and down, drawn as ever. On: as far as the arena allows, with the experimental steep view past 30°.",
  autocast: 'Hold to keep casting',
});

export const SENSITIVITY_RANGE = Object.freeze({ min: 0.2, max: 4, step: 0.05 });

// The crossed-out speaker of the mute cue: constant path data.
export const MUTE_CUE_PATHS = Object.freeze(['M11 5 6 9H2v6h4l5 4z', 'm23 9-6 6', 'm17 9 6 6']);
