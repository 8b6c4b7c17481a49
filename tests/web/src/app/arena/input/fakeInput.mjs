// Stand-ins for the arena's own input in node: the socket's move link, and
// a controller's input fields as a match starts.
import { layoutDefaultKeys } from '../../../../../../web/src/app/input/keyBindings.js';
import { KeyLook } from '../../../../../../web/src/app/arena/input/keyLook.js';
import { OwnMovement, poseOf } from '../../../../../../web/src/app/arena/input/ownMovement.js';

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

// A controller's input fields as a match starts: no key held, the standard
// key layout, the mouse and the key look as they come, facing `yaw`.
export const startingInput = (yaw = 0) => ({
  keys: new Set(),
  touchKeys: new Set(),
  binds: layoutDefaultKeys('standard'),
  mouse: { sensitivity: 1, invertY: false, steepLook: false },
  keyLook: new KeyLook(),
  lookSettings: { rate: 60, step: 3 },
  autoRun: false,
  yaw,
  pitch: 0,
  cleanups: [],
});

// The own movement of a fake controller `c` made of the input's methods: its
// body (the spawn when it has none yet), view, input, toasts and running are
// c's; `clock` gives page time.
export function movementOf(c, clock = () => globalThis.performance.now()) {
  const { client, arena, book, character, team, sounds, spawn = {} } = c.o;
  c.body ??= { x: spawn.x ?? 0, y: spawn.y ?? 0, z: spawn.z ?? 0, vz: 0, grounded: true };
  c.crouching ??= false;
  c.movement = new OwnMovement({
    client, arena, book: book ?? null, character: character ?? null, team, sounds: sounds ?? null, pose: poseOf(c),
    input: () => c.input(), held: (action) => c.held(action), lookKeys: (now, dt) => c.lookKeys(now, dt), lookBy: (radians) => c.lookBy(radians),
    toast: (text) => c.toast(text), clock, launchRunes: () => c.launchRunes, running: () => c.running,
  });
  return c.movement;
}
