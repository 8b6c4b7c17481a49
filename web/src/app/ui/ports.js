// A part of a larger screen (the arena's tips, admin panels, casting, HUD…)
// is an object of its own, made with the few ports it uses: functions or
// small objects of other parts, each named in the part's `PORTS` list. The
// check runs when the part is made, so a part made short of a port fails
// there, naming it, and not in the middle of play when a port is first
// needed.

// `ports` itself, or an error naming every name of `names` it leaves out
// (a port may be null, as a place with nothing in it yet; never missing).
export function takePorts(part, ports, names) {
  const missing = names.filter((name) => ports?.[name] === undefined);
  if (missing.length) throw new Error(`${part} is made without ${missing.join(', ')}`);
  return ports;
}

// `part` itself, or an error naming each operation of `operations` that its
// own class does not define: one that reaches it only from a parent class
// or from Object would answer in play with another function than the
// part's.
export function requireOperations(name, part, operations) {
  const own = Object.getPrototypeOf(part ?? {});
  const missing = operations.filter((op) => typeof part?.[op] !== 'function' || !(Object.hasOwn(own, op) || Object.hasOwn(part, op)));
  if (missing.length) throw new Error(`The part ${name} lacks ${missing.join(', ')}`);
  return part;
}
