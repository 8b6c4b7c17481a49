// Holds the front end's imports to the layers of web/layers.txt: down the
// list only, never sideways between rooms of one line, never up.
import test from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { importsOf, isFrontEnd, root, sourceModules } from './sourceIndex.mjs';
import { arenaRoomOf, includesOf, layerBreaks, readLayers, roomOf, twoWayFolders } from './layers.mjs';

const layersText = readFileSync(join(root, 'web', 'layers.txt'), 'utf8');
const arenaLayersText = readFileSync(join(root, 'web', 'arenaLayers.txt'), 'utf8');
const modulesOf = (files) => Object.entries(files).map(([file, code]) => ({ file, imports: importsOf({ file, code }) }));
const edgesOf = (modules) => modules.flatMap(({ file, imports }) => imports.map(({ target, line }) => ({ file, line, target })));
const pairsListed = (pairs, tree, verb = 'imports') => pairs.map(({ dir, a, b, there, back }) => `  ${tree}${dir ? `${dir}/` : ''}: ${a} and ${b}, `
  + `${tree}${there.file}:${there.line} ${verb} ${tree}${there.target} and ${tree}${back.file}:${back.line} ${verb} ${tree}${back.target}`).join('\n');
const listed = (found) => found.map((f) => `  web/${f.file}:${f.line}${f.target ? ` imports web/${f.target}` : ''}: ${f.why}`).join('\n');

test('every import between the front end\'s rooms runs down the layers of web/layers.txt', () => {
  const { layerOf, errors } = readLayers(layersText);
  assert.deepEqual(errors, [], 'web/layers.txt');
  const modules = sourceModules().filter((m) => isFrontEnd(m.file)).map((m) => ({ file: m.file, imports: importsOf(m) }));
  const found = layerBreaks(modules, layerOf);
  assert.equal(found.length, 0, `imports against web/layers.txt:\n${listed(found)}`);
});

test('the check names an import sideways, one up, one from a room the list lacks, and lets one down pass', () => {
  const { layerOf } = readLayers('app\nsanctum tavern\nui\nengine/game\n');
  const found = layerBreaks(modulesOf({
    'src/app/sanctum/a.js': "import { b } from '../tavern/b.js';\nimport { d } from '../ui/d.js';\nimport '../../../engine/src/game/g.js';",
    'src/app/ui/d.js': "export const d = () => import('../sanctum/a.js');",
    'src/app/chat/c.js': "import { d } from '../ui/d.js';",
    'engine/src/game/g.js': "import x from './h.js?raw';",
    'src/app/main.js': "import './sanctum/a.js';",
  }), layerOf);
  assert.deepEqual(found.map((f) => [f.file, f.line, f.why]), [
    ['src/app/sanctum/a.js', 1, 'sanctum and tavern stand side by side'],
    ['src/app/ui/d.js', 1, 'sanctum stands above ui'],
    ['src/app/chat/c.js', 1, 'its room chat is not in web/layers.txt'],
  ]);
});

test('a re-export is an import: "export … from" and "export * from" going up are named', () => {
  const { layerOf } = readLayers('app\nsanctum tavern\nui\n');
  const found = layerBreaks(modulesOf({
    'src/app/ui/d.js': "export const own = 1;\nexport { a } from '../sanctum/a.js';\nexport * from '../tavern/b.js';\nexport * as all from '../sanctum/c.js';",
    'src/app/sanctum/e.js': "export { d as dee } from '../ui/d.js';",
  }), layerOf);
  assert.deepEqual(found.map((f) => [f.file, f.line, f.target, f.why]), [
    ['src/app/ui/d.js', 2, 'src/app/sanctum/a.js', 'sanctum stands above ui'],
    ['src/app/ui/d.js', 3, 'src/app/tavern/b.js', 'tavern stands above ui'],
    ['src/app/ui/d.js', 4, 'src/app/sanctum/c.js', 'sanctum stands above ui'],
  ]);
});

test('the layers file names each room once', () => {
  assert.deepEqual(readLayers('app\nui tavern\nui\n').errors, ['line 3: ui is named twice']);
});

test('rooms: folders of the app and the engine, and main.js', () => {
  const cases = [
    ['src/app/main.js', 'app'],
    ['src/app/arena/hud/refresh.js', 'arena'],
    ['src/app/services/prefs.js', 'services'],
    ['engine/src/game/orders.js', 'engine/game'],
    ['engine/src/loose.js', 'engine'],
    ['engine/src/render/strip.worker.js', 'engine/render'],
    ['build/wireDecoders.mjs', undefined],
  ];
  for (const [file, room] of cases) assert.equal(roomOf(file), room, file);
});

test('inside the arena every import between its sub-folders runs down web/arenaLayers.txt', () => {
  const { layerOf, errors } = readLayers(arenaLayersText);
  assert.deepEqual(errors, [], 'web/arenaLayers.txt');
  const modules = sourceModules().filter((m) => arenaRoomOf(m.file)).map((m) => ({ file: m.file, imports: importsOf(m) }));
  const found = layerBreaks(modules, layerOf, arenaRoomOf, 'web/arenaLayers.txt');
  assert.equal(found.length, 0, `imports against web/arenaLayers.txt:\n${listed(found)}`);
});

test('the arena\'s check names an import sideways, one up, one from a sub-folder the list lacks, and lets the rest pass', () => {
  const { layerOf } = readLayers('arena\narena/view arena/objectives\narena/hud\n');
  const found = layerBreaks(modulesOf({
    'src/app/arena/view/a.js': "import { b } from '../objectives/b.js';\nimport { h } from '../hud/h.js';\nimport { d } from '../../ui/d.js';",
    'src/app/arena/hud/h.js': "export const h = () => import('../view/a.js');",
    'src/app/arena/tips/t.js': "import { h } from '../hud/h.js';",
    'src/app/arena/controller.js': "import './view/a.js';\nimport './hud/h.js';",
    'src/app/arena/hud/k.js': "import { c } from '../controller.js';",
    'src/app/ui/d.js': "import '../arena/view/a.js';",
  }), layerOf, arenaRoomOf, 'web/arenaLayers.txt');
  assert.deepEqual(found.map((f) => [f.file, f.line, f.why]), [
    ['src/app/arena/view/a.js', 1, 'arena/view and arena/objectives stand side by side'],
    ['src/app/arena/hud/h.js', 1, 'arena/view stands above arena/hud'],
    ['src/app/arena/tips/t.js', 1, 'its room arena/tips is not in web/arenaLayers.txt'],
    ['src/app/arena/hud/k.js', 1, 'arena stands above arena/hud'],
  ]);
});

test('arena rooms: its root and its sub-folders, nothing outside it', () => {
  const cases = [
    ['src/app/arena/controller.js', 'arena'],
    ['src/app/arena/hud/refresh.js', 'arena/hud'],
    ['src/app/arena/objectives/sites/x.js', 'arena/objectives'],
    ['src/app/arenaList.js', undefined],
    ['src/app/tavern/arenaList.js', undefined],
    ['engine/src/game/arena.js', undefined],
  ];
  for (const [file, room] of cases) assert.equal(arenaRoomOf(file), room, file);
});

test('no two folders side by side import each other, at any depth of web/', () => {
  const pairs = twoWayFolders(edgesOf(sourceModules().map((m) => ({ file: m.file, imports: importsOf(m) }))));
  assert.equal(pairs.length, 0, `folders that import each other:\n${pairsListed(pairs, 'web/')}`);
});

test('no two of the host\'s components include each other, nor two folders of src/', () => {
  const src = join(root, 'src');
  const files = readdirSync(src, { recursive: true }).filter((name) => /\.(cpp|hpp|h)$/.test(name));
  const modules = files.map((file) => ({ file, imports: includesOf({ file, code: readFileSync(join(src, file), 'utf8') }, (path) => existsSync(join(src, path))) }));
  assert.ok(modules.some((m) => m.imports.length > 0), 'the host\'s includes were read');
  const pairs = twoWayFolders(edgesOf(modules), { files: true });
  assert.equal(pairs.length, 0, `components that include each other:\n${pairsListed(pairs, 'src/', 'includes')}`);
});

test('two-way folders: sub-folders at any depth, workers started by URL, files at a shared root only as components', () => {
  const web = twoWayFolders(edgesOf(modulesOf({
    'engine/src/game/classes/a.js': "import { s } from '../spells/s.js';",
    'engine/src/game/spells/s.js': "export { a } from '../classes/a.js';\nimport '../root.js';",
    'engine/src/game/root.js': "import './spells/s.js';",
    'engine/src/render/pool.js': "export const w = () => new Worker(new URL('../../../workers/w.js', import.meta.url));",
    'workers/w.js': "import '../engine/src/world/x.js';",
    'src/app/tavern/t.js': "import '../ui/u.js';",
    'src/app/ui/u.js': "import './v.js';",
  })));
  assert.deepEqual(web.map(({ dir, a, b, there, back }) => [dir, a, b, `${there.file}:${there.line}`, `${back.file}:${back.line}`]), [
    ['engine/src/game', 'classes', 'spells', 'engine/src/game/classes/a.js:1', 'engine/src/game/spells/s.js:1'],
    ['', 'engine', 'workers', 'engine/src/render/pool.js:1', 'workers/w.js:1'],
  ]);
  const host = { 'auth.hpp': '#include "handler.hpp"\n#include <string>', 'auth.cpp': '#include "auth.hpp"',
    'handler.cpp': '#include "handler.hpp"\n// two\n#include "auth.hpp"', 'handler.hpp': '#include "generated/x.hpp"',
    'platform/loopback.hpp': '#include "../result.hpp"\n#include "thread.hpp"', 'platform/thread.hpp': '', 'result.hpp': '' };
  const read = (file) => includesOf({ file, code: host[file] }, (path) => path in host);
  assert.deepEqual(read('platform/loopback.hpp'), [{ target: 'result.hpp', line: 1 }, { target: 'platform/thread.hpp', line: 2 }]);
  const pairs = twoWayFolders(edgesOf(Object.keys(host).map((file) => ({ file, imports: read(file) }))), { files: true });
  assert.deepEqual(pairs.map(({ a, b, there, back }) => [a, b, `${there.file}:${there.line}`, `${back.file}:${back.line}`]), [
    ['auth', 'handler', 'auth.hpp:1', 'handler.cpp:3'],
  ]);
});
