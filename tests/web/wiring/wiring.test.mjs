// Holds the front end's wiring: an optional call must name something that
// exists, and an export must have a reader the page runs (or a reason, in
// unusedExports.txt, why it has none).
import test from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import {
  indexModule, readAllowList, sourceModules, undefinedOptionalCalls, unusedExports,
} from './sourceIndex.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const platformNames = new Set(readFileSync(`${here}platformNames.txt`, 'utf8').split('\n').filter((l) => l && !l.startsWith('#')));
const allowText = readFileSync(`${here}unusedExports.txt`, 'utf8');

let indexes;
const sourceIndexes = () => (indexes ??= sourceModules().map(indexModule));

const listed = (items) => items.map((i) => `  web/${i.file}:${i.line} ${i.name}${i.why ? ` ${i.why}` : ''}`).join('\n');
const index = (files) => Object.entries(files).map(([file, code]) => indexModule({ file, code }));

test('every optional call in the front end names something a module defines or the platform offers', () => {
  const found = undefinedOptionalCalls(sourceIndexes(), platformNames);
  assert.equal(found.length, 0, `optional calls that reach nothing:\n${listed(found)}`);
});

test('every export has a reader reachable from the page\'s entries, or a reason in unusedExports.txt', () => {
  const { allowed, errors } = readAllowList(allowText);
  assert.deepEqual(errors, [], 'unusedExports.txt lines');
  const { unused, stale } = unusedExports(sourceIndexes(), allowed);
  assert.equal(unused.length, 0, `exports nothing reads (wire them, or list them with the reason):\n${listed(unused)}`);
  assert.equal(stale.length, 0, `unusedExports.txt lists:\n${listed(stale)}`);
});

test('the platform list comes from a real page: interfaces, their members and the engine built-ins', () => {
  for (const name of ['focus', 'requestPointerLock', 'getContext', 'texImage3D', 'structuredClone', 'at', 'catch', 'exitPointerLock', 'getGamepads']) {
    assert.ok(platformNames.has(name), name);
  }
  for (const name of ['closeOverlays', 'refreshHud', 'unref']) assert.ok(!platformNames.has(name), name);
});

test('an optional call counts only what defines its name: methods, keys, fields, assignments, functions', () => {
  const found = undefinedOptionalCalls(index({
    'src/a.js': [
      'export class A { field = 1; method() { this.gone?.(); this.method?.(); this.field?.(); this.assigned?.(); } }',
      'export const o = { key() {}, other: 1 };',
      'export function run(done, { hook }) { done?.(); hook?.(); o.key?.(); o.other?.(); document.body.focus?.(); missing?.(); }',
      'const x = {}; x.assigned = () => {};',
      'function named() {} named?.();',
    ].join('\n'),
    'src/b.js': 'export const b = (host) => host.done?.();',
    'build/tool.mjs': 'export const t = (o) => o.buildOnly?.();',
  }), new Set(['focus']));
  assert.deepEqual(found.map((f) => `${f.file}:${f.line} ${f.name}`), [
    'src/a.js:1 gone', 'src/a.js:3 hook', 'src/a.js:3 missing', 'src/b.js:1 done',
  ]);
});

test('an export counts as read through named, default and namespace imports, re-exports and its own module', () => {
  const { unused, stale } = unusedExports(index({
    'src/m.js': [
      'export const named = 1;', 'export const viaNamespace = 2;', 'export const own = 3;', 'export const loose = 4;',
      'export function alsoLoose() {}', 'export default function main() {}', 'export const passed = 5;',
      'const local = own + 1;', 'export { local as renamed };',
      'export const shadowOnly = 6;', 'function f(o) { return o.shadowOnly; }',
    ].join('\n'),
    'src/n.js': [
      "import main, { named, renamed } from './m.js';", "import * as m from './m.js';",
      'export const use = () => [main, named, renamed, m.viaNamespace];', "export { passed } from './m.js';",
    ].join('\n'),
    'src/o.js': "import { use, passed } from './n.js'; use(passed);",
  }), new Map([['src/m.js alsoLoose', 'tests: reached only by its tests'], ['src/m.js named', 'stale'], ['src/m.js gone', 'stale']]), { entries: (f) => f === 'src/o.js' });
  assert.deepEqual(unused.map((u) => `${u.file}:${u.line} ${u.name}`), ['src/m.js:4 loose', 'src/m.js:10 shadowOnly']);
  assert.deepEqual(stale.map((s) => `${s.name} ${s.why}`), ['named is used now', 'gone is no export']);
});

test('a namespace used as a whole hands out every export', () => {
  const { unused } = unusedExports(index({
    'src/texts.js': 'export const a = 1; export const b = 2;',
    'src/use.js': "import * as texts from './texts.js'; export const all = Object.keys(texts); all.push(1);",
  }), new Map(), { entries: (f) => f === 'src/use.js' });
  assert.deepEqual(unused, []);
});

test('a module loaded with import() has the members its importer reads or takes apart read, and no others', () => {
  const { unused } = unusedExports(index({
    'src/place.js': 'export const open = 1; export const close = 2; export const never = 3;',
    'src/shell.js': [
      "const place = () => import('./place.js');",
      'export const go = () => place().then((m) => m.open);',
      'export const stop = async () => { const { close } = await place(); return close; };',
    ].join('\n'),
    'src/main.js': "import { go, stop } from './shell.js'; go(); stop();",
  }), new Map(), { entries: (f) => f === 'src/main.js' });
  assert.deepEqual(unused.map((u) => u.name), ['never']);
});

test('only code the page runs reads: an export read by a listed export, an unread one or a module nothing imports is loose', () => {
  const { unused, stale } = unusedExports(index({
    'src/app/main.js': "import { shown } from './parts.js'; import './sideEffect.js'; shown();",
    'src/app/parts.js': [
      "import { helper, onlyListed } from './lib.js';",
      'export function shown() { return helper(); }',
      'export function listedHere() { return onlyListed(); }',
      'export function unread() { return deadChain(); }',
      'function deadChain() { return 1; }',
    ].join('\n'),
    'src/app/lib.js': 'export const helper = () => 1; export const onlyListed = () => 2; export const orphanRead = 3;',
    'src/app/orphan.js': "import { orphanRead } from './lib.js'; export const orphan = () => orphanRead;",
    'src/app/sideEffect.js': "import { started } from './lib2.js'; started();",
    'src/app/lib2.js': "export const started = () => new Worker(new URL('../../workers/w.js', import.meta.url));",
    'workers/w.js': "import { inWorker } from '../src/app/lib3.js'; inWorker();",
    'src/app/lib3.js': 'export const inWorker = () => 3; export const fromBuild = 4;',
    'build/tool.mjs': "import { helper } from '../src/app/lib.js'; import { fromBuild } from '../src/app/lib3.js'; export const tool = () => helper() + fromBuild;",
  }), new Map([['src/app/parts.js listedHere', 'nothing in the design calls it'], ['src/app/orphan.js orphan', 'tests: reached only by its tests']]));
  assert.deepEqual(unused.map((u) => `${u.file} ${u.name}`).sort(), [
    'src/app/lib.js onlyListed', 'src/app/lib.js orphanRead', 'src/app/lib3.js fromBuild', 'src/app/parts.js unread',
  ]);
  assert.deepEqual(stale, []);
});

test('the allow-list holds a reason on every line', () => {
  const { allowed, errors } = readAllowList('# comment\nsrc/a.js x: tests: reached only by its tests\nsrc/a.js y\n\n');
  assert.deepEqual([...allowed], [['src/a.js x', 'tests: reached only by its tests']]);
  assert.deepEqual(errors, ['line 3: expected "<file> <export>: <reason>"']);
});
