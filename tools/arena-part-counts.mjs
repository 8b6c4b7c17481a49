#!/usr/bin/env node
// How far the arena controller is from parts of their own, in four figures:
//
//   prototype     names on ArenaController.prototype (its own and the ones
//                 its method sets copy there), `constructor` left out
//   guarded       `?.(` calls from one part to an operation of another
//   typeof        `typeof this.x… === 'function'` guards in the arena
//   up            calls from one part to an operation of a part in a
//                 higher room of web/arenaLayers.txt
//
// A call is `this.op(`, `c.op(` or `this.part.op(` / `c.part.op(` (the
// object of a part made on its own); `op` is an operation of a part when
// its method set or its class offers it. Run from anywhere:
// `node tools/arena-part-counts.mjs`.
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { installFakeDom } from '../tests/web/src/app/fakeDom.mjs';
import { installMemoryStorage } from '../tests/web/src/app/memoryStorage.mjs';
import { arenaRoomOf, readLayers } from '../tests/web/wiring/layers.mjs';

const web = fileURLToPath(new URL('../web/', import.meta.url));
const app = join(web, 'src/app');

installMemoryStorage();
installFakeDom();
const { ArenaController } = await import(join(app, 'arena/controller.js'));
const { CONTROLLER_PARTS, PART_OPERATIONS } = await import(join(app, 'arena/controllerPartsTable.js'));

function arenaFiles(dir = join(app, 'arena'), out = []) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) arenaFiles(path, out);
    else if (name.endsWith('.js')) out.push(path);
  }
  return out;
}

// The part a file belongs to: the exports it offers as a method set
// (`…Methods`) or the part class it defines (`static PORTS`); the
// controller's own file is `controller`.
const files = arenaFiles();
const partOfFile = new Map([[join(app, 'arena/controller.js'), 'controller']]);
const ownerOf = new Map(CONTROLLER_PARTS.controller.map((name) => [name, 'controller']));
const partFields = new Set(Object.keys(PART_OPERATIONS));
for (const file of files) {
  const code = readFileSync(file, 'utf8');
  const module = await import(file);
  for (const [exported, value] of Object.entries(module)) {
    if (/Methods$/.test(exported) && value && typeof value === 'object') {
      const part = Object.entries(CONTROLLER_PARTS).find(([, offers]) => offers.some((op) => Object.hasOwn(value, op)))?.[0];
      if (!part) continue;
      partOfFile.set(file, part);
      for (const name of Object.keys(value)) ownerOf.set(name, part);
    }
    if (typeof value === 'function' && Array.isArray(value.PORTS) && /static PORTS/.test(code)) {
      const part = Object.entries(PART_OPERATIONS).find(([, ops]) => ops.every((op) => typeof value.prototype[op] === 'function'))?.[0];
      if (!part) continue;
      partOfFile.set(file, part);
      for (const op of PART_OPERATIONS[part]) ownerOf.set(op, part);
    }
  }
}
// The parts made outside the arena's folder (the admin panels) stand below it.
const roomOfPart = new Map();
for (const [file, part] of partOfFile) roomOfPart.set(part, arenaRoomOf(relative(web, file)));
const { layerOf } = readLayers(readFileSync(join(web, 'arenaLayers.txt'), 'utf8'));
const layer = (room) => (room === undefined ? Infinity : layerOf.get(room));

let guarded = 0;
let guards = 0;
let up = 0;
const lists = { guarded: [], typeof: [], up: [] };
const call = /\b(?:this|c)\.(?:([A-Za-z_]\w*)(\?)?\.)?([A-Za-z_]\w*)(\?\.)?\(/g;
for (const file of files) {
  const code = readFileSync(file, 'utf8');
  const where = relative(web, file);
  const own = partOfFile.get(file);
  const room = arenaRoomOf(where);
  for (const m of code.matchAll(call)) {
    const [, field, , name, optional] = m;
    if (field !== undefined && !partFields.has(field)) continue;
    const part = ownerOf.get(name);
    if (!part || part === own) continue;
    const line = code.slice(0, m.index).split('\n').length;
    if (optional) {
      guarded += 1;
      lists.guarded.push(`${where}:${line} ${m[0]}`);
    }
    if (part !== 'controller' && layer(roomOfPart.get(part)) < layer(room)) {
      up += 1;
      lists.up.push(`${where}:${line} ${m[0]} (${part})`);
    }
  }
  for (const m of code.matchAll(/typeof\s+(?:this|c)\.[\w.?]+\s*[!=]==\s*'function'/g)) {
    guards += 1;
    lists.typeof.push(`${where}:${code.slice(0, m.index).split('\n').length} ${m[0]}`);
  }
}

const prototype = Object.getOwnPropertyNames(ArenaController.prototype).filter((n) => n !== 'constructor').length;
const methodParts = Object.keys(CONTROLLER_PARTS).filter((p) => p !== 'controller');
if (process.argv.includes('--list')) {
  for (const [kind, entries] of Object.entries(lists)) for (const e of entries) console.log(`${kind}\t${e}`);
}
console.log(`parts still methods on the prototype (${methodParts.length}): ${methodParts.join(', ')}`);
console.log(`parts made as objects (${Object.keys(PART_OPERATIONS).length}): ${Object.keys(PART_OPERATIONS).join(', ')}`);
console.log(`prototype ${prototype}, guarded ${guarded}, typeof ${guards}, up ${up}`);
process.exit(0);
