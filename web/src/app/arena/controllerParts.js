// Assembling the `ArenaController` from its parts. A part still made of
// methods on the controller hands in its set of methods; every method the
// written interface (controllerPartsTable.js) lists for it must be there,
// no two parts may bring the same name (the later one would silently win),
// and every part handed in must be listed. The check runs once, when the
// controller's module loads. A part made as an object of its own is held to
// its operations when the controller makes it (`partMade`).

import { CONTROLLER_PARTS, PART_OPERATIONS } from './controllerPartsTable.js';
import { requireOperations } from '../ui/ports.js';

// Installs `parts` ({name: methods}) on `proto` (the controller class's
// prototype, which offers the `controller` part itself); throws naming every
// fault found.
export function assembleController(proto, parts, table = CONTROLLER_PARTS) {
  const faults = [];
  const owner = new Map(Object.getOwnPropertyNames(proto).map((name) => [name, 'controller']));
  for (const [part, methods] of Object.entries(parts)) {
    if (!Object.hasOwn(table, part)) faults.push(`the part ${part} is not in the controller's interface`);
    for (const name of Object.keys(methods)) {
      if (owner.has(name)) faults.push(`${name} comes from both ${owner.get(name)} and ${part}`);
      else owner.set(name, part);
    }
  }
  for (const [part, offers] of Object.entries(table)) {
    const methods = part === 'controller' ? proto : parts[part];
    if (!methods) {
      faults.push(`the part ${part} was not handed in`);
      continue;
    }
    const missing = offers.filter((name) => typeof methods[name] !== 'function' || (part !== 'controller' && !Object.hasOwn(methods, name)));
    if (missing.length) faults.push(`the part ${part} lacks ${missing.join(', ')}`);
  }
  if (faults.length) throw new Error(`The arena controller cannot be assembled: ${faults.join('; ')}`);
  Object.assign(proto, ...Object.values(parts));
  return proto;
}

// A part made as an object (`part`, named `name`), held to its written
// operations: each must be its own class's, not one it inherits. Throws
// naming what it lacks; answers the part.
export function partMade(name, part, table = PART_OPERATIONS) {
  if (!Object.hasOwn(table, name)) throw new Error(`The part ${name} is not in the controller's interface`);
  return requireOperations(name, part, table[name]);
}
