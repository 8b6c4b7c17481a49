import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { installFakeDom } from '../fakeDom.mjs';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { assembleController, partMade } from '../../../../../web/src/app/arena/controllerParts.js';
import { CONTROLLER_PARTS } from '../../../../../web/src/app/arena/controllerPartsTable.js';

const app = fileURLToPath(new URL('../../../../../web/src/app/', import.meta.url));

// Where each part's methods live (the files whose calls are the part's own).
const PART_MODULES = {};

function arenaFiles(dir = join(app, 'arena'), out = []) {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) arenaFiles(path, out);
    else if (name.endsWith('.js')) out.push(relative(app, path));
  }
  return out;
}

describe('assembling the controller from its parts', () => {
  const table = { controller: ['fit'], hud: ['toast', 'logLine'], casting: ['cast'] };
  const proto = () => ({ fit() {} });
  const hud = { toast() {}, logLine() {}, hudNow() {} };
  const casting = { cast() {} };

  test('installs every handed method when each part offers its list', () => {
    const p = assembleController(proto(), { hud, casting }, table);
    for (const name of ['fit', 'toast', 'logLine', 'hudNow', 'cast']) assert.equal(typeof p[name], 'function', name);
  });

  test('refuses, naming every fault, and installs nothing', () => {
    const cases = [
      [{ hud: { toast() {} }, casting }, /the part hud lacks logLine/],
      [{ hud: { ...hud, logLine: 'text' }, casting }, /the part hud lacks logLine/],
      [{ hud }, /the part casting was not handed in/],
      [{ hud, casting, tips: { tipTick() {} } }, /the part tips is not in the controller's interface/],
      [{ hud, casting: { cast() {}, toast() {} } }, /toast comes from both hud and casting/],
      [{ hud, casting: { cast() {}, fit() {} } }, /fit comes from both controller and casting/],
    ];
    for (const [parts, why] of cases) {
      const p = proto();
      assert.throws(() => assembleController(p, parts, table), why);
      assert.deepEqual(Object.keys(p), ['fit']);
    }
    assert.throws(() => assembleController({}, { hud, casting }, table), /the part controller lacks fit/);
  });

  test('the arena controller assembles at start-up with every listed method', async () => {
    installMemoryStorage();
    installFakeDom();
    const { ArenaController } = await import('../../../../../web/src/app/arena/controller.js');
    for (const [part, offers] of Object.entries(CONTROLLER_PARTS)) {
      for (const name of offers) assert.equal(typeof ArenaController.prototype[name], 'function', `${part}: ${name}`);
    }
  });
});

describe('the parts made as objects', () => {
  const table = { tips: ['tipTick', 'trigger'] };
  class Tips {
    tipTick() {}
    trigger() {}
  }

  test('a part that defines each listed operation itself is taken', () => {
    const tips = new Tips();
    assert.equal(partMade('tips', tips, table), tips);
  });

  test('a part short of an operation, or one that has it only from a parent or from Object, is refused naming it', () => {
    class Listless { tipTick() {} }
    class Inheriting extends Tips {}
    class Half extends Tips { tipTick() {} }
    const cases = [
      [new Listless(), /^Error: The part tips lacks trigger$/],
      [new Inheriting(), /^Error: The part tips lacks tipTick, trigger$/],
      [new Half(), /^Error: The part tips lacks trigger$/],
      [Object.assign(new Listless(), { trigger: 'soon' }), /^Error: The part tips lacks trigger$/],
    ];
    for (const [part, why] of cases) assert.throws(() => partMade('tips', part, table), why);
    assert.throws(() => partMade('toString', new Tips(), { toString: ['toString'] }), /^Error: The part toString lacks toString$/);
    assert.throws(() => partMade('sheet', new Tips(), table), /^Error: The part sheet is not in the controller's interface$/);
  });
});

describe("the calls between the controller's parts", () => {
  test('go only to methods the interface lists, and never optionally from the input', async () => {
    const owner = new Map();
    const partOf = new Map([['arena/controller.js', 'controller']]);
    for (const name of CONTROLLER_PARTS.controller) owner.set(name, 'controller');
    for (const [part, modules] of Object.entries(PART_MODULES)) {
      for (const [file, exported] of modules) {
        partOf.set(file, part);
        const methods = (await import(join(app, file)))[exported];
        for (const name of Object.keys(methods)) owner.set(name, part);
      }
    }
    assert.deepEqual(Object.keys(PART_MODULES).sort(), Object.keys(CONTROLLER_PARTS).filter((p) => p !== 'controller').sort());
    const unlisted = [];
    const optional = [];
    for (const file of arenaFiles()) {
      const code = readFileSync(join(app, file), 'utf8');
      for (const m of code.matchAll(/\b(?:this|c)\.([A-Za-z_]\w*)(\?\.)?\(/g)) {
        const part = owner.get(m[1]);
        if (!part || part === partOf.get(file)) continue;
        if (!CONTROLLER_PARTS[part].includes(m[1])) unlisted.push(`${file}: ${m[1]} of ${part}`);
        if (m[2] && file === 'arena/input/input.js') optional.push(`${file}: ${m[1]}?.()`);
      }
    }
    assert.deepEqual(unlisted, []);
    assert.deepEqual(optional, []);
  });
});
