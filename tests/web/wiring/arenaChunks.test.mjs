// Holds the menus apart from the arena's code: the page's entry and every
// module loaded later (import(), a worker) reach the arena's controller by
// no chain of static imports; only the arena entry's own load brings it,
// when the player goes into an arena.
import test from 'node:test';
import assert from 'node:assert/strict';
import { importsOf, isFrontEnd, sourceModules } from './sourceIndex.mjs';

const PAGE = 'src/app/main.js';
const CONTROLLER = 'src/app/arena/controller.js';
const ENTRY = 'src/app/shell/arenaEntry.js';

// The chains of static imports that load `target` with a module of their
// own: from the page's entry, and from every module loaded later except
// through `loader`'s own import(). `modules`: file → [{ target, later }].
function chainsTo(modules, target, loader) {
  const roots = new Set([PAGE]);
  for (const [file, imports] of modules) {
    for (const { target: to, later } of imports) if (later && file !== loader) roots.add(to);
  }
  const chains = [];
  for (const root of roots) {
    const from = new Map([[root, undefined]]);
    const queue = [root];
    while (queue.length && !from.has(target)) {
      const file = queue.shift();
      for (const { target: to, later } of modules.get(file) ?? []) {
        if (later || from.has(to)) continue;
        from.set(to, file);
        queue.push(to);
      }
    }
    if (!from.has(target)) continue;
    const chain = [];
    for (let at = target; at !== undefined; at = from.get(at)) chain.unshift(at);
    chains.push(chain.join(' -> '));
  }
  return chains;
}

test('the page and every chunk the menus load reach the arena controller by no static import; the arena entry loads it later', () => {
  const modules = new Map(sourceModules().filter((m) => isFrontEnd(m.file)).map((m) => [m.file, importsOf(m)]));
  assert.deepEqual(chainsTo(modules, CONTROLLER, ENTRY), []);
  assert.ok(modules.get(ENTRY).some(({ target, later }) => later && target === CONTROLLER), 'the arena entry loads the controller');
});

test('the check names a static chain from the page or from a later chunk, and lets the entry\'s own load pass', () => {
  const at = (target, later = false) => ({ target, later });
  const cases = [
    { name: 'the entry loads it later', modules: { [PAGE]: [at(ENTRY, true)], [ENTRY]: [at(CONTROLLER, true)] }, chains: [] },
    { name: 'the page imports it', modules: { [PAGE]: [at('src/app/shell/shell.js')], 'src/app/shell/shell.js': [at(CONTROLLER)] }, chains: [`${PAGE} -> src/app/shell/shell.js -> ${CONTROLLER}`] },
    { name: 'a menu chunk imports it', modules: { [PAGE]: [at('src/app/sanctum/sanctum.js', true)], 'src/app/sanctum/sanctum.js': [at(CONTROLLER)] }, chains: [`src/app/sanctum/sanctum.js -> ${CONTROLLER}`] },
    { name: 'the entry imports it', modules: { [PAGE]: [at(ENTRY, true)], [ENTRY]: [at(CONTROLLER)] }, chains: [`${ENTRY} -> ${CONTROLLER}`] },
  ];
  for (const { name, modules, chains } of cases) {
    assert.deepEqual(chainsTo(new Map(Object.entries(modules)), CONTROLLER, ENTRY), chains, name);
  }
});
