import { posix } from 'node:path';

// The front end's rooms and the layers they stand in, read from web/layers.txt:
// each line is one layer, top first, naming its rooms; a module may import
// from its own room and from rooms on lower lines, never from a room on its
// own line or above.
//
// A room is a folder: `src/app/<folder>` under the app, `engine/src/<folder>`
// under the engine; a module at the root of one of those trees is in the room
// `app` (only main.js lives there) or `engine`. A worker's module lives in the
// room of the code that starts it.
export function roomOf(file) {
  const parts = file.split('/');
  if (parts[0] === 'src' && parts[1] === 'app') return parts.length > 3 ? parts[2] : 'app';
  if (parts[0] === 'engine' && parts[1] === 'src') return parts.length > 3 ? `engine/${parts[2]}` : 'engine';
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

// Folders side by side, at any depth, that import each other, each pair once
// with one import each way: [{ dir, a, b, there, back }], where `there` is an
// import from a into b and `back` one from b into a ({ file, line, target },
// paths relative to the tree's root). An import counts between the sub-folders
// of the deepest folder both files share; a file at that folder's own root
// stands in no sub-folder, unless `files` is set, where each file there is a
// unit by its name less the extension (the host's components, whose header and
// source are one: auth.hpp and auth.cpp are `auth`).
export function twoWayFolders(imports, { files = false } = {}) {
  const first = new Map();
  for (const edge of imports) {
    const from = edge.file.split('/');
    const to = edge.target.split('/');
    let depth = 0;
    while (depth < from.length - 1 && depth < to.length - 1 && from[depth] === to[depth]) depth += 1;
    const unit = (parts) => (parts.length - depth > 1 ? parts[depth] : files ? parts[depth].replace(/\.[^.]*$/, '') : undefined);
    const a = unit(from);
    const b = unit(to);
    if (a === undefined || b === undefined || a === b) continue;
    const key = [from.slice(0, depth).join('/'), a, b].join('\n');
    if (!first.has(key)) first.set(key, edge);
  }
  const pairs = [];
  for (const [key, there] of first) {
    const [dir, a, b] = key.split('\n');
    const back = first.get([dir, b, a].join('\n'));
    if (a < b && back) pairs.push({ dir, a, b, there, back });
  }
  return pairs;
}

// The host's own headers one C++ file includes, each with its line:
// [{ target (relative to src/), line }]. A quoted include is looked for beside
// the file, then from src/ (the one include folder of the host's own);
// `exists` answers for a path relative to src/. Angle-bracket includes and
// what the build writes (generated/) are nobody's component.
export function includesOf({ file, code }, exists) {
  const out = [];
  code.split('\n').forEach((text, i) => {
    const m = text.match(/^\s*#\s*include\s*"([^"]+)"/);
    if (!m) return;
    const beside = posix.normalize(posix.join(posix.dirname(file), m[1]));
    const target = [beside, posix.normalize(m[1])].find((path) => !path.startsWith('..') && exists(path));
    if (target) out.push({ target, line: i + 1 });
  });
  return out;
}
