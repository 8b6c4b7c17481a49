import { CONTROLLER_PARTS } from '../../../../../web/src/app/arena/controllerPartsTable.js';

// Stand-ins for what the named parts of the arena controller offer the
// others: each method records its name and arguments in `calls` and answers
// nothing. A fake controller spreads them under its own methods, so a part
// under test finds every method the interface promises it.
export function partRecorders(parts, calls = []) {
  const methods = { calls };
  for (const part of parts) {
    for (const name of CONTROLLER_PARTS[part]) {
      methods[name] = (...args) => {
        calls.push([name, ...args]);
      };
    }
  }
  return methods;
}
