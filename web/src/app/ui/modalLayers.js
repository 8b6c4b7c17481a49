// What lies beneath a modal layer (a painted page, a panel over the place)
// is out of play while the layer is open: the page's other top-level parts
// become inert, so neither the pointer, nor Tab, nor assistive technology
// reaches the screen the player cannot act on. Layers stack; the newest
// open one is the live one, and closing it brings back the one before.
// Only the inertness set here is ever taken off again.

const layers = [];
const heldHere = new Set();

function settle(doc) {
  for (const el of heldHere) el.inert = false;
  heldHere.clear();
  const top = layers[layers.length - 1];
  if (!top) return;
  for (const el of [...doc.body.children]) {
    if (el === top || el.contains(top) || el.inert) continue;
    el.inert = true;
    heldHere.add(el);
  }
}

// Holds the page beneath `layer` until the returned release is called. The
// layer is in the page already, or about to be added straight to the body.
export function holdBeneath(layer) {
  const doc = layer?.ownerDocument ?? globalThis.document;
  if (!layer || !doc?.body) return () => {};
  layers.push(layer);
  settle(doc);
  let held = true;
  return () => {
    if (!held) return;
    held = false;
    const at = layers.lastIndexOf(layer);
    if (at >= 0) layers.splice(at, 1);
    settle(doc);
  };
}
