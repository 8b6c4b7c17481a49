// Stand-ins for the arena's own input in node: the socket's move link, a
// controller's side of the input as a match starts, and the input and the
// own movement made on a fake controller as the controller makes them.
import { layoutDefaultKeys } from '../../../../../../web/src/app/input/keyBindings.js';
import { ArenaInput } from '../../../../../../web/src/app/arena/input/input.js';
import { OwnMovement, poseOf } from '../../../../../../web/src/app/arena/input/ownMovement.js';
import { objectivesOf } from '../fakeParts.mjs';

// A move link, open with nothing waiting until a test says otherwise; each
// move is kept as it was when sent.
export function fakeMoveLink() {
  const link = {
    isOpen: true,
    waiting: 0,
    sent: [],
    open: () => link.isOpen,
    buffered: () => link.waiting,
    send: (move) => link.sent.push({ ...move }),
  };
  return link;
}

// What a controller keeps for its input as a match starts: no touch key
// held, facing `yaw`.
export const startingInput = (yaw = 0) => ({
  touchKeys: new Set(),
  yaw,
  pitch: 0,
  cleanups: [],
});

// The input's own state as a test starts it: the standard key layout, the
// mouse and the key look as they come.
const STARTING_CONTROLS = () => ({
  binds: layoutDefaultKeys('standard'),
  mouse: { sensitivity: 1, invertY: false, steepLook: false },
  lookSettings: { rate: 60, step: 3 },
});

// The ports that reach other parts, each by the part that answers it on a
// fake controller (`null`: the controller itself).
const CALLED = {
  showScoreboard: 'match', scrollScoreboard: 'match', nextMatchInfo: 'match', nextRoster: 'match',
  refreshHud: 'hud', toast: 'hud', logLine: 'hud', openChat: 'hud', cycleChatTab: 'hud',
  cast: 'casting', fireUltimate: 'casting', use: 'casting', bias: 'casting', toggleTorch: 'casting',
  askLeave: null, closeMenu: null, closeOverlays: null, toggleOptions: null,
};

// The arena's input made on a fake controller `c`, as the controller makes
// it: its view, selection, slots, scoreboard and panels are c's, each port
// of CALLED calls the operation of that name on c's part that answers it,
// read when a test reaches it. `state`
// is laid over the input's own starting state.
export function controlsOf(c, state = {}) {
  const called = Object.fromEntries(Object.entries(CALLED).map(([name, part]) => [name, (...args) => (part ? c[part] : c)[name](...args)]));
  c.controls = new ArenaInput({
    ...called,
    client: c.o.client, sounds: c.o.sounds ?? null, view: c.view ?? null, root: c.root ?? null, pose: poseOf(c),
    selected: () => c.selected, select: (index) => { c.selected = index; }, slotCount: () => c.casting?.castSlotCount() ?? c.slotCount,
    barKeys: () => c.casting?.syncBar() ?? c.barKeys ?? c.spellKeys, touchKeys: () => c.touchKeys, panelOpen: () => c.admin.panelOpen(), menuOpen: () => c.menuOpen,
    running: () => c.running, resultsShown: () => c.resultsShown, boardShown: () => c.match?.scoreboardShown() ?? c.boardShown, boardHeight: () => c.boardHeight,
    warfrontKey: (code) => objectivesOf(c).warfrontKey(code), minimapKey: (shift) => objectivesOf(c).minimapKey(shift), toggleSheet: () => c.sheet.toggleSheet(),
    openConfig: () => c.configButton?.click(),
  });
  Object.assign(c.controls, STARTING_CONTROLS(), state);
  return c.controls;
}

// The own movement of a fake controller `c` whose input is `c.controls`: its
// body (the spawn when it has none yet), view, toasts and running are c's;
// `clock` gives page time.
export function movementOf(c, clock = () => globalThis.performance.now()) {
  const { client, arena, book, character, team, sounds, spawn = {} } = c.o;
  c.body ??= { x: spawn.x ?? 0, y: spawn.y ?? 0, z: spawn.z ?? 0, vz: 0, grounded: true };
  c.crouching ??= false;
  c.movement = new OwnMovement({
    client, arena, book: book ?? null, character: character ?? null, team, sounds: sounds ?? null, pose: poseOf(c),
    input: () => c.controls.input(), held: (action) => c.controls.held(action), lookKeys: (now, dt) => c.controls.lookKeys(now, dt),
    lookBy: (radians) => c.controls.lookBy(radians), toast: (text) => c.toast(text), clock, launchRunes: () => c.launchRunes,
    running: () => c.running,
  });
  return c.movement;
}
