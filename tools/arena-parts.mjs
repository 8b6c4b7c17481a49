#!/usr/bin/env node
// Counts how far the arena is from parts that meet only through their
// ports: the names on the controller's prototype, the calls between parts
// that guard a part's operation with `?.(`, the `typeof … === 'function'`
// guards on one, and the calls on the shared `this` that go up
// web/arenaLayers.txt. `--list` prints each call counted.
//
//   node tools/arena-parts.mjs [--list]

import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const app = join(root, 'web/src/app');
const list = process.argv.includes('--list');

const { installMemoryStorage } = await import(pathToFileURL(join(root, 'tests/web/src/app/memoryStorage.mjs')));
const { installFakeDom } = await import(pathToFileURL(join(root, 'tests/web/src/app/fakeDom.mjs')));
installMemoryStorage();
installFakeDom();
const { ArenaController } = await import(pathToFileURL(join(app, 'arena/controller.js')));
const { PART_OPERATIONS } = await import(pathToFileURL(join(app, 'arena/controllerPartsTable.js')));

const { sourceModules } = await import(pathToFileURL(join(root, 'tests/web/wiring/sourceIndex.mjs')));
// The arena's modules, named from web/src/app as the controller names them.
const source = new Map(sourceModules().filter((m) => m.file.startsWith('src/app/arena/')).map((m) => [m.file.slice('src/app/'.length), m.code]));
const files = [...source.keys()];

// The rooms, top first (rank 0 is the arena's root).
const rank = new Map();
readFileSync(join(root, 'web/arenaLayers.txt'), 'utf8').split('\n').filter((l) => l.trim() && !l.startsWith('#'))
  .forEach((line, i) => { for (const room of line.trim().split(/\s+/)) rank.set(room, i); });
const roomOf = (file) => {
  const parts = file.split('/');
  return parts.length > 2 ? `arena/${parts[1]}` : 'arena';
};

// The parts still copied onto the prototype: the `name: xMethods` lines of
// the controller's assembly, each with the names of its method set.
const controllerCode = source.get('arena/controller.js');
const assembly = controllerCode.slice(controllerCode.indexOf('assembleController(ArenaController.prototype'));
const partOfName = new Map();
const fileOfName = new Map();
for (const [, part, exported] of assembly.matchAll(/(\w+): (\w+Methods)/g)) {
  const from = controllerCode.match(new RegExp(`import \\{[^}]*\\b${exported}\\b[^}]*\\} from '\\./([^']+)'`));
  const mod = await import(pathToFileURL(join(app, 'arena', from[1])));
  for (const name of Object.keys(mod[exported])) partOfName.set(name, part);
}
// The controller's own: what the assembly did not bring.
for (const name of Object.getOwnPropertyNames(ArenaController.prototype)) {
  if (!partOfName.has(name)) partOfName.set(name, 'controller');
}
// Where each method is written: the file whose object literal defines it.
const partOfFile = new Map([['arena/controller.js', 'controller']]);
for (const [file, code] of source) {
  for (const m of code.matchAll(/^ {2}(?:async )?(\w+)\(.*\) \{$/gm)) {
    const part = partOfName.get(m[1]);
    if (!part || part === 'controller') continue;
    fileOfName.set(m[1], file);
    if (!partOfFile.has(file)) partOfFile.set(file, part);
  }
}
for (const [name, part] of partOfName) if (part === 'controller') fileOfName.set(name, 'arena/controller.js');

// The parts made as objects: their operations and their ports.
const operations = new Set(Object.values(PART_OPERATIONS).flat());
const portsOfFile = new Map();
for (const [file, code] of source) {
  for (const m of code.matchAll(/static PORTS = Object\.freeze\(\[([^\]]*)\]/g)) {
    const names = [...m[1].matchAll(/'(\w+)'/g)].map((x) => x[1]);
    portsOfFile.set(file, new Set([...(portsOfFile.get(file) ?? []), ...names]));
  }
}

const guarded = [];
const typeofs = [];
const up = [];
for (const [file, code] of source) {
  const own = partOfFile.get(file);
  const ports = portsOfFile.get(file) ?? new Set();
  const lineOf = (i) => code.slice(0, i).split('\n').length;
  // A class of the file calling a method it defines itself calls its own,
  // whatever part offers a method of that name.
  const defined = new Set([...code.matchAll(/^ {2}(?:async )?(\w+)\(.*\) \{$/gm)].map((d) => d[1]));
  for (const m of code.matchAll(/\b(this|c)\.(\w+)(\?\.)?\(/g)) {
    const part = partOfName.get(m[2]);
    if (!part || part === own) continue;
    if (m[1] === 'this' && defined.has(m[2])) continue;
    if (m[3]) guarded.push(`${file}:${lineOf(m.index)} ${m[2]} of ${part}`);
    const to = roomOf(fileOfName.get(m[2]) ?? 'arena/controller.js');
    if (rank.get(to) < rank.get(roomOf(file))) up.push(`${file}:${lineOf(m.index)} ${m[2]} of ${part} (${to})`);
  }
  // A port or a made part's operation, guarded.
  for (const m of code.matchAll(/(#p|\bports|\bp)\.(\w+)\?\.\(/g)) {
    if (ports.has(m[2])) guarded.push(`${file}:${lineOf(m.index)} port ${m[2]}`);
  }
  for (const m of code.matchAll(/\.(\w+)\?\.\(/g)) {
    if (operations.has(m[1]) && !partOfName.has(m[1])) guarded.push(`${file}:${lineOf(m.index)} operation ${m[1]}`);
  }
  for (const m of code.matchAll(/typeof ([\w.#]+) === 'function'/g)) {
    const name = m[1].split('.').pop();
    const between = (partOfName.has(name) && partOfName.get(name) !== own) || operations.has(name) || ports.has(name);
    if (between) typeofs.push(`${file}:${lineOf(m.index)} ${m[1]}`);
  }
}

const protoNames = Object.getOwnPropertyNames(ArenaController.prototype).filter((n) => n !== 'constructor');
const copied = [...assembly.matchAll(/(\w+): (\w+Methods)/g)].map((m) => m[1]);
if (list) {
  for (const [title, rows] of [['guarded', guarded], ['typeof', typeofs], ['up', up]]) {
    console.log(`-- ${title}`);
    for (const row of rows) console.log(row);
  }
}
console.log(`parts copied onto the prototype: ${copied.length} (${copied.join(', ')})`);
console.log(`parts made as objects: ${Object.keys(PART_OPERATIONS).length} (${Object.keys(PART_OPERATIONS).join(', ')})`);
console.log(`names on the controller's prototype: ${protoNames.length}`);
console.log(`guarded ?.( calls between parts: ${guarded.length}`);
console.log(`typeof … === 'function' guards between parts: ${typeofs.length}`);
console.log(`calls up the arena's layers: ${up.length}`);
