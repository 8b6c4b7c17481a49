// The guide's Controls section, built from the bindings and the pad family.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { layoutDefaultKeys } from '../../../../../web/src/app/input/keyBindings.js';
import { defaultPadBinds } from '../../../../../web/src/app/input/gamepadTable.js';
import { controlsHelpPage } from '../../../../../web/src/app/input/controlsHelp.js';

const standard = () => layoutDefaultKeys('standard');
const paragraphs = (page) => page.blocks.filter((b) => b.p).map((b) => b.p);
const tables = (page) => page.blocks.filter((b) => b.table);

test('the section keeps its id, title and block order', () => {
  const page = controlsHelpPage();
  assert.deepEqual([page.id, page.title], ['controls', 'Controls']);
  assert.deepEqual(page.blocks.map((b) => (b.p ? 'p' : 'table')), ['p', 'p', 'p', 'p', 'p', 'p', 'p', 'table', 'p', 'p', 'table']);
  assert.deepEqual(tables(page).map((t) => t.head), [['Key', 'Does'], ['Button', 'Does']]);
});

test('the paragraphs name the keys that work now', () => {
  const cases = [
    { name: 'the defaults', keys: standard(), cast: '**Left click / F** casts', lock: '**Y** toggles it in the arena, or change it in', info: '**I** cycles' },
    { name: 'cast on F alone', keys: { ...standard(), cast: ['KeyF'] }, cast: '; **F** casts, the wheel', lock: '**Y** toggles', info: '**I** cycles' },
    {
      name: 'nothing bound', keys: { ...standard(), cast: [], pitchLock: [], matchInfo: [] },
      cast: 'mouse; nothing casts yet (give Cast a key or a mouse button), the wheel', lock: 'Standard leaves it off; change it in **Config',
      info: 'work). The Match info key cycles',
    },
  ];
  for (const c of cases) {
    const text = paragraphs(controlsHelpPage(c.keys)).join('\n');
    for (const part of [c.cast, c.lock, c.info]) assert.ok(text.includes(part), `${c.name}: ${part}`);
  }
});

test('the layouts paragraph always names the Classic defaults', () => {
  const moved = { ...standard(), jump: ['KeyP'], chat: ['KeyO'] };
  for (const keys of [standard(), moved]) {
    const text = paragraphs(controlsHelpPage(keys))[2];
    assert.ok(text.includes('(**↑ / Right click** walks forward), **Q** / **W** step left and right, **A** jumps, **Z** crouches'), text);
    assert.ok(text.includes("**Left click / Enter** casts, **Space / E** uses, **G** fires the ultimate and **' / /** chats."), text);
  }
});

test('the key table: Move and Act, the slot row, Other, then the fixed keys; unbound ones say so', () => {
  const [keysTable] = tables(controlsHelpPage({ ...standard(), jump: [] }));
  const rows = keysTable.table;
  const row = (label) => rows.find((r) => r[1] === label);
  assert.deepEqual(row('Move forward'), ['W / ↑', 'Move forward']);
  assert.deepEqual(row('Jump / fly up'), ['none yet (Controls)', 'Jump / fly up']);
  assert.deepEqual(row('Look up (hold)'), ['none yet (Controls)', 'Look up (hold)']);
  const labels = rows.map((r) => r[1]);
  assert.ok(labels.indexOf('Carry a light (on / off)') < labels.indexOf('Ready spell 1 to 12 ([ and ] for 13 and 14)'));
  assert.ok(labels.indexOf('Ready spell 1 to 12 ([ and ] for 13 and 14)') < labels.indexOf('Chat'));
  assert.ok(!labels.some((l) => l.startsWith('Spell slot')), 'no spell slot rows');
  assert.deepEqual(rows.slice(-8).map((r) => r.join(' = ')), [
    'Escape = Close menus', 'F1 = Settings (Modern: the Config menu)', 'K = Character', 'H = Show / hide the key help (remembered)',
    'L = Leave the arena', 'M = Mute', 'V = Look projection', 'R = Always run',
  ]);
});

test('the button table names the buttons of the pad family', () => {
  const padRows = (family, binds = defaultPadBinds) => tables(controlsHelpPage(standard(), binds, family))[1].table;
  const ps = padRows('ps');
  assert.deepEqual(ps.slice(0, 4), [
    ['Left stick', 'Move and step sideways (push to the edge to run)'],
    ['Right stick', 'Turn and look up/down (Mouse sensitivity scales it)'],
    ['R2, L2', 'Cast the readied spell'],
    ['Cross', 'Jump / fly up (hold)'],
  ]);
  assert.ok(ps.some(([b, does]) => b === 'Circle' && does === 'Crouch / fly down (hold)'));
  assert.deepEqual(padRows(undefined)[3], ['A / Cross', 'Jump / fly up (hold)'], 'neutral names by default');
  assert.ok(!padRows('xbox', { ...defaultPadBinds, jump: [] }).some(([, does]) => does === 'Jump / fly up (hold)'), 'an action without a button is left out');
});
