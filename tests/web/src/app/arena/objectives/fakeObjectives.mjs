// The objectives made over stand-in ports, on the page the test has put up:
// every port does nothing unless `given` names it (the body at `body`, the
// player in order 1, a fresh root). `options` go to the part as they are.
import { ArenaObjectives } from '../../../../../../web/src/app/arena/objectives/objectivesWiring.js';

export function objectivesOver(given = {}, options = {}, body = { x: 0, y: 0, z: 0 }) {
  const stand = Object.fromEntries(ArenaObjectives.PORTS.map((name) => [name, () => {}]));
  return new ArenaObjectives({
    ...stand, client: {}, arena: {}, character: null, sounds: null, src: null, team: () => 1, pose: { body, yaw: 0, crouching: false },
    renderer: null, bodyDetail: null, root: document.createElement('div'), ambient: [], ...given,
  }, options);
}
