// Stand-ins for the arena's own input in node: the socket's move link, and
// a controller's input fields as a match starts.
import { layoutDefaultKeys } from '../../../../../../web/src/app/input/keyBindings.js';
import { KeyLook } from '../../../../../../web/src/app/arena/input/keyLook.js';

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
