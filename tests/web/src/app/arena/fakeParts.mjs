import { CONTROLLER_PARTS, PART_OPERATIONS } from '../../../../../web/src/app/arena/controllerPartsTable.js';

// Stand-ins for what the named parts of the arena controller offer the
// others: each method records its name and arguments in `calls` and answers
// nothing. A fake controller spreads them under its own methods, so a part
// under test finds every method the interface promises it; a part made as an
// object of its own stands under its name (`c.sheet.toggleSheet`).
export function partRecorders(parts, calls = []) {
  const methods = { calls };
  const recorder = (name) => (...args) => {
    calls.push([name, ...args]);
  };
  for (const part of parts) {
    if (Object.hasOwn(PART_OPERATIONS, part)) {
      methods[part] = Object.fromEntries(PART_OPERATIONS[part].map((name) => [name, recorder(name)]));
      continue;
    }
    for (const name of CONTROLLER_PARTS[part]) methods[name] = recorder(name);
  }
  return methods;
}
