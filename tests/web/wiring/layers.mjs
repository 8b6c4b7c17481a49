// The front end's rooms and the layers they stand in, read from web/layers.txt:
// each line is one layer, top first, naming its rooms; a module may import
// from its own room and from rooms on lower lines, never from a room on its
// own line or above.
//
// A room is a folder: `src/app/<folder>` under the app, `engine/src/<folder>`
// under the engine, `workers`; a module at the root of one of those trees is
// in the room `app` (only main.js lives there) or `engine`.
export function roomOf(file) {
  const parts = file.split('/');
  if (parts[0] === 'src' && parts[1] === 'app') return parts.length > 3 ? parts[2] : 'app';
  if (parts[0] === 'engine' && parts[1] === 'src') return parts.length > 3 ? `engine/${parts[2]}` : 'engine';
  if (parts[0] === 'workers') return 'workers';
  return undefined;
}

// The arena's own rooms, read from web/arenaLayers.txt: its sub-folders
// (`arena/<folder>`) and its root (`arena`, the controller and what it
// assembles). Nothing outside the arena has one.
export function arenaRoomOf(file) {
  const parts = file.split('/');
  if (parts[0] !== 'src' || parts[1] !== 'app' || parts[2] !== 'arena') return undefined;
  return parts.length > 4 ? `arena/${parts[3]}` : 'arena';
}

// { layerOf: Map room → layer index, errors: [text] }
export function readLayers(text) {
  const layerOf = new Map();
  const errors = [];
  let layer = 0;
  text.split('\n').forEach((raw, i) => {
    const line = raw.replace(/#.*/, '').trim();
    if (!line) return;
    for (const room of line.split(/\s+/)) {
      if (layerOf.has(room)) errors.push(`line ${i + 1}: ${room} is named twice`);
      layerOf.set(room, layer);
    }
    layer += 1;
  });
  return { layerOf, errors };
}

// Every import that runs sideways or up, and every module whose room the
// layers do not name: [{ file, line, target, why }]. `roomIn` tells a file's
// room (undefined: outside the rooms checked), `list` names the list.
export function layerBreaks(modules, layerOf, roomIn = roomOf, list = 'web/layers.txt') {
  const found = [];
  for (const { file, imports } of modules) {
    const from = roomIn(file);
    if (from === undefined) continue;
    if (!layerOf.has(from)) {
      found.push({ file, line: 1, target: '', why: `its room ${from} is not in ${list}` });
      continue;
    }
    for (const { target, line } of imports) {
      const to = roomIn(target);
      if (to === undefined || to === from) continue;
      if (!layerOf.has(to)) found.push({ file, line, target, why: `the room ${to} is not in ${list}` });
      else if (layerOf.get(to) === layerOf.get(from)) found.push({ file, line, target, why: `${from} and ${to} stand side by side` });
      else if (layerOf.get(to) < layerOf.get(from)) found.push({ file, line, target, why: `${to} stands above ${from}` });
    }
  }
  return found;
}
