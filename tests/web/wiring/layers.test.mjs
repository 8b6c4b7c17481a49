// Holds the front end's imports to the layers of web/layers.txt: down the
// list only, never sideways between rooms of one line, never up.
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { importsOf, isFrontEnd, root, sourceModules } from './sourceIndex.mjs';
import { arenaRoomOf, layerBreaks, readLayers, roomOf } from './layers.mjs';

const layersText = readFileSync(join(root, 'web', 'layers.txt'), 'utf8');
const arenaLayersText = readFileSync(join(root, 'web', 'arenaLayers.txt'), 'utf8');
const modulesOf = (files) => Object.entries(files).map(([file, code]) => ({ file, imports: importsOf({ file, code }) }));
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

test('rooms: folders of the app and the engine, main.js and the workers', () => {
  const cases = [
    ['src/app/main.js', 'app'],
    ['src/app/arena/hud/refresh.js', 'arena'],
    ['src/app/services/prefs.js', 'services'],
    ['engine/src/game/orders.js', 'engine/game'],
    ['engine/src/loose.js', 'engine'],
    ['workers/strip.worker.js', 'workers'],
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
