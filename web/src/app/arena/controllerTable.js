// The arena controller's words and timings: the gear menu, the render-scale
// rows, the top-bar line, the renderer report, the rotation notice and the
// experience-event banner.

export const CONTROLLER_TIMES = Object.freeze({
  maxStepS: 0.1,
  placeMs: 500,
  fpsMs: 500,
  heapMs: 5000,
  reportAfterMs: 30000,
});

// Used share of the script heap's limit at which memory counts as tight.
export const HEAP_PRESSURE = 0.85;

// A fake frame cost's quick part reports a 60 fps interval.
export const QUICK_INTERVAL_MS = 1000 / 60;

export const gearTexts = Object.freeze({
  glyph: '⚙',
  title: 'Menu: Config, Fullscreen, Leave arena (F1 Config, L leave)',
  label: 'Menu',
  leave: 'Leave arena',
  leaveQuestion: 'Leave the arena?',
});

export const scaleRowTexts = Object.freeze({
  scaleLabel: 'Render scale',
  scaleTitle: 'How big the 3D view is drawn before it is scaled to the window',
  settleLabel: 'If Auto keeps changing',
  settleTitle: "When Auto keeps going up and down (a device on the edge), it holds a size for a while: the lower one it was bouncing between, or retail's 313 lines",
});

export const topBarTexts = Object.freeze({
  who: (team, id) => `  ${team} #${id}`,
  where: (x, y, z, cx, cy) => `x ${x} y ${y} z ${z} cell ${cx},${cy}`,
  timeLeft: (clock, match) => `Time Left ${clock} match ${match}`,
  matchOver: (match) => `Match over match ${match}`,
  fps: (fps, drawMs) => `${fps} fps  ${drawMs} ms  `,
  size: (w, h) => `${w}x${h} `,
  auto: (pct, held) => `auto ${pct}%${held ? ' held' : ''}`,
  retail: 'retail',
  fixed: (mode) => `${mode}%`,
  mages: (tier) => `  mages ${tier}x`,
  threads: (n) => `  ${n} threads`,
  corrections: (n) => `  ${n} corrections`,
});

export const reportTexts = Object.freeze({
  source: 'renderer-report',
  limit: 480,
  unknown: '-',
});

export const controllerTexts = Object.freeze({
  autoSettled: (pct) => `Auto render scale settled at ${pct}% for smoother play - change it under Render scale in the Config menu.`,
  autoSettledClass: 'sys auto-scale-note',
  bodies: (from, to, why) => `[bodies] character detail ${from}x -> ${to}x (${why})`,
  heap: (pct) => `the heap is ${pct}% of its limit`,
  rotationDefaultName: 'Battlegrounds',
  nextRound: (modeOnMap) => `Next round: ${modeOnMap}`,
  nextMap: (map) => `Next map: ${map}`,
  rotationSize: (text) => ` (${text})`,
  rotationIn: (s) => ` in ${s} s`,
  rotationLog: (name, text) => `[${name}] ${text}.`,
  expHere: (line) => `${line} experience here!`,
  expOver: 'The experience event is over',
});
