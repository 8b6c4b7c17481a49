import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GrimoireEditor, tabOf } from '../../../../../web/src/app/grimoire/grimoireEditor.js';
import { filterKey } from '../../../../../web/src/app/grimoire/spellFilter.js';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { gate, scriptedHost } from './scriptedHost.mjs';

const keys = (...filled) => {
  const out = Array(14).fill(0);
  for (const [slot, spell] of filled) out[slot] = spell;
  return out;
};

function editor(options = {}, tab = 'spells', extras = {}) {
  const storage = extras.storage ?? installMemoryStorage();
  const host = scriptedHost(options);
  const ed = new GrimoireEditor(host, tab, { storage, ...extras });
  return { ed, host, storage };
}

// Presses each action in turn; gives the answers.
const pressAll = (ed, actions) => actions.map((a) => (Array.isArray(a) ? ed.press(...a) : ed.press(a)));

test('tab names, aliases and the tabs allowed in the overlay', () => {
  assert.deepEqual(['lists', 'look', 'ready', 'feats', 'nonsense'].map(tabOf), ['research', 'appearance', 'spells', 'feats', 'spells']);
  const { ed } = editor({}, 'research', { tabs: ['spells', 'loadouts', 'quests', 'feats'], overlay: true });
  assert.equal(ed.tab, 'spells', 'a tab the overlay does not allow opens the first allowed one');
  assert.equal(ed.press('tab-research'), 'none');
  assert.equal(ed.press('tab-loadouts'), 'tab');
  assert.equal(ed.stepTab(1), 'tab');
  assert.equal(ed.tab, 'quests');
  assert.equal(ed.stepTab(-1), 'tab');
  assert.equal(ed.tab, 'loadouts');
  const tabs = ed.tabsView();
  assert.equal(tabs.find((t) => t.tab === 'research').title, 'Research: in the Grimoire, from the Sanctum');
  assert.equal(tabs.find((t) => t.tab === 'feats').title, 'Feats (6)');
  const stats = ed.spellsView().stats;
  assert.equal(stats.disabled, true);
  assert.equal(stats.title, 'Stats: stat points are spent in the Sanctum');
});

test('arming: the first empty socket at first, the next empty one after each readied spell', () => {
  const { ed } = editor({ keys: keys([0, 101], [3, 201], [4, 102]), levels: [3, 3] });
  assert.equal(ed.armed, 1, 'the first empty socket is armed at creation');
  // Socket 2 (index 1) armed, index 2 empty: Fire Bolt lands on 1, index 2 armed next.
  assert.equal(ed.press('spell-103'), 'draw');
  assert.deepEqual(ed.keys.slice(0, 6), [101, 103, 0, 201, 102, 0]);
  assert.equal(ed.armed, 2);
  // Index 2 armed, 3 and 4 full: the next armed is 5.
  ed.press('spell-202');
  assert.equal(ed.armed, 5);
  assert.equal(ed.spellSel, 202);
  assert.equal(ed.dirty, true);
  // With no empty socket after it, nothing stays armed.
  const { ed: small } = editor({ keys: keys([0, 101], [1, 102], [2, 103]), levels: [3, 3], slotCount: 4 });
  assert.equal(small.armed, 3);
  small.press('spell-202');
  assert.equal(small.armed, null);
});

test('a spell is readied on one socket only: moving it empties its old socket', () => {
  const { ed } = editor({ keys: keys([2, 103]) });
  pressAll(ed, ['socket-5', 'spell-103']);
  assert.equal(ed.keys[2], 0);
  assert.equal(ed.keys[4], 103);
  // A drop readies a whole spell number the character may ready; other text is ignored.
  const table = [['drop-1', '101', 'draw', 101], ['drop-2', '<b>102</b>', 'none', 0], ['drop-2', '104', 'none', 0], ['drop-2', ' 201 ', 'draw', 201], ['drop-13', '202', 'none', 0]];
  for (const [action, text, answer, placed] of table) {
    assert.equal(ed.press(action, text), answer, `${action} ${text}`);
    const at = Number(action.slice(5)) - 1;
    if (at < 12) assert.equal(ed.keys[at], placed, `${action} ${text}`);
  }
});

test('sockets beyond the slot count do nothing; right-click or Delete empties a socket', () => {
  const { ed } = editor({ keys: keys([0, 101], [1, 102]), slotCount: 12 });
  assert.equal(ed.press('socket-13'), 'none');
  assert.equal(ed.press('empty-13'), 'none');
  assert.equal(ed.press('empty-1'), 'draw');
  assert.equal(ed.keys[0], 0);
  assert.equal(ed.press('empty-1'), 'none', 'an empty socket stays as it is');
  // Clicking a socket arms it (or disarms it) and selects its spell.
  assert.equal(ed.press('socket-2'), 'draw');
  assert.equal(ed.armed, 1);
  assert.equal(ed.spellSel, 102);
  ed.press('socket-2');
  assert.equal(ed.armed, null);
  const { ed: small } = editor({ slotCount: 10 });
  const sockets = small.spellsView().sockets;
  assert.deepEqual(sockets.slice(9, 12).map((s) => [s.disabled, s.title]), [[false, 'Empty - key 0'], [true, 'Not available'], [true, 'Not available']]);
  assert.equal(small.press('socket-11'), 'none');
});

test('"clear" empties every socket, arms socket 1 and leaves the editor dirty; "save" then stores empty sockets', async () => {
  const { ed, host } = editor({ keys: keys([0, 101], [5, 102], [12, 201]), slotCount: 14 });
  assert.equal(ed.press('save'), 'none', 'nothing to save while clean');
  assert.equal(host.calls.length, 0);
  ed.press('clear');
  assert.equal(ed.note, 'Cleared: ready spells from socket 1, then Save.');
  assert.deepEqual(ed.keys, keys());
  assert.equal(ed.armed, 0);
  assert.equal(ed.dirty, true);
  assert.equal(ed.press('save'), 'draw');
  await ed.idle();
  assert.deepEqual(host.calls[0], ['save', [3, 1], keys()]);
  assert.equal(ed.dirty, false);
  assert.equal(ed.note, 'Saved.');
});

test('a failed save says why and keeps the pending state', async () => {
  const { ed, host } = editor({ keys: keys([0, 101]) });
  host.fail.save = new Error('Not while in a match.');
  ed.press('empty-1');
  ed.press('save');
  await ed.idle();
  assert.deepEqual([ed.note, ed.bad, ed.dirty, ed.busy], ['Not while in a match.', true, true, false]);
});

test('leaving: asks only while dirty, unsaved research included; a "no" stays', async () => {
  const { ed, host } = editor({ answers: [false, true] }, 'research');
  ed.press('back');
  assert.deepEqual(host.calls, [['back']], 'nothing pending: leaves at once');
  host.calls.length = 0;
  ed.press('learn');
  assert.equal(ed.dirty, true, 'research alone makes the editor dirty');
  ed.press('back');
  await ed.idle();
  assert.deepEqual(host.calls, [['confirm', 'Leave without saving? Your readied spells and research changes are not saved.', 'Unsaved changes', 'Leave']]);
  ed.press('back');
  await ed.idle();
  assert.deepEqual(host.calls.at(-1), ['back']);
});

test('outside changes reload and say so; the editor\'s own save does not', () => {
  const { ed, host } = editor({ keys: keys([0, 101]) });
  ed.press('empty-1');
  assert.equal(ed.outsideChange({ reason: 2 }), false);
  assert.equal(ed.keys[0], 0, 'the own save leaves the pending state');
  assert.equal(ed.note, '');
  host.setRecord({ keys: keys([0, 201]), levels: [3, 1] });
  assert.equal(ed.outsideChange({ reason: 0 }), true);
  assert.equal(ed.keys[0], 201);
  assert.equal(ed.note, 'Your character was changed on the server.');
});

test('research: 47 → 49, 48 → 49, refused at 49; undo stops at the stored level and empties a socket that needed it', async () => {
  for (const [from, to] of [[47, 49], [48, 49], [49, 49]]) {
    const { ed } = editor({ levels: [from, 1], picks: 2 }, 'research');
    assert.equal(ed.press('learn'), from === 49 ? 'none' : 'draw');
    assert.equal(ed.levels[0], to);
    assert.equal(ed.researchView().learn.enabled, false, `at ${to} the button is off`);
  }
  const { ed } = editor({ levels: [1, 1], picks: 3, keys: keys() }, 'research');
  ed.press('research-1');
  pressAll(ed, ['learn', 'learn']);
  assert.deepEqual(ed.levels, [1, 5]);
  assert.equal(ed.researchView().buttons[1].sub, 'List level 5 (+4 not saved)');
  ed.press('tab-spells');
  ed.press('spell-202');
  assert.equal(ed.keys.indexOf(202), 0, 'Ice Lance (level 3) readied on the pending research');
  ed.press('tab-research');
  ed.press('undo');
  assert.deepEqual(ed.levels, [1, 3]);
  ed.press('undo');
  assert.deepEqual(ed.levels, [1, 1]);
  assert.equal(ed.keys.indexOf(202), -1, 'the socket that needed the undone levels is empty');
  assert.equal(ed.press('undo'), 'none', 'never below the stored level');
  // Out of picks: refused.
  const { ed: none } = editor({ levels: [3, 1], picks: 0 }, 'research');
  assert.equal(none.press('learn'), 'none');
  assert.equal(none.researchView().picks, 'No picks left: one a level, +1 at 35, 40, 45, 50.');
});

test('loadouts: the list is asked for once; saving into an empty one names it with no question', async () => {
  const { ed, host } = editor({ keys: keys([0, 101], [1, 102]), loadoutList: { loadouts: [{ name: 'Duel', keys: [201] }], active: 0 } }, 'loadouts');
  assert.equal(ed.loadoutsView().loading, 'Loading your loadouts…');
  ed.askLoadouts();
  ed.askLoadouts();
  await ed.idle();
  assert.deepEqual(host.calls.map((c) => c[0]), ['list']);
  const view = ed.loadoutsView();
  assert.deepEqual(view.buttons.map((b) => b.label), ['Duel', 'Empty', 'Empty', 'Empty']);
  assert.equal(view.buttons[0].title, 'Duel (active)');
  assert.equal(view.line, 'Duel · 1 spells · active');
  ed.press('preset-1');
  assert.equal(ed.press('save'), 'draw');
  assert.deepEqual(ed.naming, { index: 1, mode: 'new' });
  assert.equal(ed.loadoutsView().naming.value, 'Loadout 2');
  assert.equal(ed.loadoutsView().description[5], 'Type a name, then Enter:');
  ed.press('name-enter', '  Ranged  ');
  await ed.idle();
  assert.deepEqual(host.calls.filter((c) => c[0] !== 'list'), [['lo-save', 1, keys([0, 101], [1, 102]), 'Ranged']]);
  assert.equal(ed.naming, null);
  assert.equal(ed.note, 'Done.');
});

test('loadouts: loading while dirty asks first, and a "no" changes nothing', async () => {
  const loadouts = { loadouts: [{ name: 'Duel', keys: [201] }], active: 255 };
  const { ed, host } = editor({ keys: keys([0, 101]), loadouts, answers: [false, true] }, 'loadouts');
  ed.press('tab-spells');
  ed.press('empty-1');
  ed.press('tab-loadouts');
  ed.press('lo-load');
  await ed.idle();
  assert.deepEqual(host.calls, [['confirm', 'Load "Duel"? It replaces the readied spells you have not saved.', 'Load loadout', 'Load']]);
  assert.deepEqual(ed.keys, keys());
  ed.press('lo-load');
  await ed.idle();
  assert.deepEqual(host.calls.at(-1), ['load', 0]);
  assert.equal(ed.keys[0], 201, 'the stored keys come back from the character');
  assert.equal(ed.dirty, false);
  assert.equal(ed.note, 'Loaded.');
  // Deleting asks; the socket action describes a socket on this tab.
  ed.press('socket-1');
  assert.deepEqual(ed.loadoutsView().description.slice(0, 4), ['Chill', 'Frost · level 1', 'Projectile · 3 SP', 'On key 1']);
});

test('the filter: an unknown stored law shows every law and stays stored; a 40-character search keeps 32', () => {
  const storage = installMemoryStorage();
  const key = filterKey('acct', 'Mira');
  storage.setItem(key, JSON.stringify({ law: '77', sort: 'bogus', q: 7 }));
  const { ed } = editor({ levels: [5, 3] }, 'spells', { storage });
  assert.deepEqual(ed.spellFilter, { law: '77', sort: 'law', q: '' }, 'each bad field falls back on its own');
  const rows = ed.spellsView().rows;
  assert.equal(rows[0].head, true, 'every law, each under its head');
  assert.equal(ed.spellFilter.law, 'all');
  assert.equal(JSON.parse(storage.getItem(key)).law, '77', 'the stored law is kept until the filter changes');
  ed.press('search', 'x'.repeat(40));
  assert.equal(ed.spellFilter.q.length, 32);
  assert.deepEqual(JSON.parse(storage.getItem(key)), { law: 'all', sort: 'law', q: 'x'.repeat(32) });
  storage.setItem(key, '{not json');
  const { ed: again } = editor({}, 'spells', { storage });
  assert.deepEqual(again.spellFilter, { law: 'all', sort: 'law', q: '' });
  storage.broken = true;
  const { ed: broken } = editor({}, 'spells', { storage });
  assert.equal(broken.press('sort-az'), 'draw', 'failing storage is ignored');
});

test('row orders: by law with heads (GM last), by level, A–Z; search matches a law label too', () => {
  const { ed } = editor({ levels: [5, 3], god: true });
  const labels = () => ed.rows().map((r) => (r.head ? `#${r.head}` : r.spell.name));
  assert.deepEqual(labels(), ['#Flame Law', 'Spark', 'Flare', 'Fire Bolt', 'Inferno Cascade Wave', '#Frost', 'Chill', 'Ice Lance', '#GM Law', 'Godly Gift']);
  assert.equal(ed.spellsView().rows.length, 8, 'eight rows shown at once');
  ed.press('sort-level');
  assert.deepEqual(labels(), ['Chill', 'Godly Gift', 'Spark', 'Flare', 'Fire Bolt', 'Ice Lance', 'Inferno Cascade Wave']);
  ed.press('sort-az');
  assert.deepEqual(labels(), ['Chill', 'Fire Bolt', 'Flare', 'Godly Gift', 'Ice Lance', 'Inferno Cascade Wave', 'Spark']);
  ed.press('sort-law');
  ed.press('law-5');
  assert.deepEqual(labels(), ['Chill', 'Ice Lance'], 'one law: no heads');
  ed.press('law-all');
  ed.press('search', 'FROST');
  assert.deepEqual(labels(), ['#Frost', 'Chill', 'Ice Lance']);
  // Scrolling stays within the rows.
  ed.press('search', '');
  assert.equal(ed.press('list-up'), 'none');
  assert.deepEqual(pressAll(ed, ['list-down', 'list-down', 'list-down']), ['draw', 'draw', 'none'], '10 rows, 8 shown: two steps');
  assert.deepEqual([ed.spellsView().canUp, ed.spellsView().canDown], [true, false]);
  const laws = ed.spellsView().laws;
  assert.deepEqual(laws.map((l) => [l.label, l.title]), [['All', 'All: 7 spells'], ['Flame', 'Flame Law: 4 spells'], ['Frost', 'Frost: 2 spells'], ['GM', 'GM Law: 1 spell']]);
});

test('sockets and the status line: name, key label, rune, "long" names', () => {
  const { ed } = editor({ levels: [5, 1], keys: keys([0, 104], [1, 101]), keyLabels: ['Q', ''] });
  const [a, b, c] = ed.spellsView().sockets;
  assert.deepEqual([a.name, a.sub, a.rune, a.long, a.title], ['Inferno Cascade Wave', 'Q', 104 % 16, true, 'Inferno Cascade Wave on key Q (right-click or Delete empties it)']);
  assert.deepEqual([b.sub, b.long], ['', false], 'an unbound key shows empty');
  assert.equal(c.sub, '3', 'no label entry: the socket number');
  assert.equal(ed.spellsView().status.text, '5 spells known.');
  ed.press('empty-2');
  assert.equal(ed.spellsView().status.text, 'Changes not saved yet.');
});

test('opening on readied keys the mage cannot cast: they are off their sockets and the status says why, not "not saved"', () => {
  const cases = [
    { keys: keys([0, 101], [1, 103]), levels: [1, 1], empty: [1], text: 'A readied spell this mage cannot cast was taken off its socket; Save keeps that.' },
    { keys: keys([0, 202], [1, 103], [2, 101]), levels: [1, 1], empty: [0, 1], text: '2 readied spells this mage cannot cast were taken off their sockets; Save keeps that.' },
    { keys: keys([0, 101], [1, 103]), levels: [3, 1], empty: [], text: '4 spells known.' },
  ];
  for (const { keys: k, levels, empty, text } of cases) {
    const { ed } = editor({ keys: k, levels });
    const sockets = ed.spellsView().sockets;
    assert.deepEqual(sockets.slice(0, 3).map((s, i) => (s.empty && k[i] > 0 ? i : -1)).filter((i) => i >= 0), empty, text);
    assert.equal(ed.spellsView().status.text, text);
    assert.equal(ed.dirty, empty.length > 0, 'Save is offered only when a key came off');
  }
});

test('ultimate plaques for a player and an Arch Magus', async () => {
  const { ed, host } = editor({ level: 3, cls: 0, choice: 0 });
  const plaques = ed.spellsView().plaques;
  assert.deepEqual(plaques.map((p) => [p.name, p.line, p.locked]), [['Empower', 'readied', false], ['Cataclysm', 'locked · Lv 5', true]]);
  assert.match(plaques[1].title, /^Cataclysm - Known from level 5 - locked: /);
  ed.press('ult-1');
  assert.equal(ed.note, 'Cataclysm is known from level 5.');
  ed.press('ult-0');
  assert.equal(ed.note, 'Empower is your readied ultimate.');
  assert.equal(ed.spellsView().detail[1].text, 'Ultimate · Known from level 1');
  assert.ok(ed.spellsView().detail.length <= 7);
  const { ed: high, host: h2 } = editor({ level: 9, cls: 0, choice: 0 });
  high.press('ult-1');
  await high.idle();
  assert.deepEqual(h2.calls, [['ultimate', 1]]);
  assert.equal(high.note, 'Cataclysm readied as your ultimate.');

  const { ed: arch, host: h3 } = editor({ god: true, cls: 4, choice: 0, level: 50 });
  let [first, next] = arch.spellsView().plaques;
  assert.equal(first.line, `${first.line.split(' · ')[0]} · readied`);
  assert.equal(next.name, 'Next ›');
  assert.equal(next.line, '1 / 12');
  arch.press('ult-1');
  [first, next] = arch.spellsView().plaques;
  assert.equal(next.line, '2 / 12');
  assert.match(arch.note, /: Cataclysm: click its plaque to ready it\.$/);
  assert.match(first.line, / · click$/);
  arch.press('ult-back');
  arch.press('ult-back');
  assert.equal(arch.spellsView().plaques[1].line, '12 / 12', 'stepping back wraps');
  arch.press('ult-0');
  await arch.idle();
  assert.equal(h3.calls[0][0], 'ultimate');
  assert.ok(h3.calls[0][1] > 16, 'another class\'s ultimate is chosen by its id');
  assert.equal(host.calls.length, 0);
});

test('spell detail: list and level, readied key, cost with fatigue, what a click does', () => {
  const { ed } = editor({ keys: keys([3, 102]) });
  ed.press('socket-4');
  assert.deepEqual(ed.spellsView().detail.map((l) => l.text), [
    'Flare', 'Flame Law [Fire] · level 2', 'Projectile · readied on key 4', 'Cost: 6 SP, 5% fatigue', 'Click a spell to ready it on key 4.',
  ]);
  ed.press('socket-4');
  ed.press('spell-103');
  assert.deepEqual(ed.spellsView().detail.map((l) => l.text).slice(2), ['Bolt · not readied', 'Hurls a bolt of fire.', 'Cost: 9 SP', 'Click a socket, then a spell.']);
});

test('a slow request keeps the editor busy: no second save, Clear off meanwhile', async () => {
  const { ed, host } = editor({ keys: keys([0, 101]) });
  const g = gate();
  host.deferred.save = g.promise;
  ed.press('empty-1');
  ed.press('save');
  assert.equal(ed.busy, true);
  assert.equal(ed.press('save'), 'none');
  assert.equal(ed.press('clear'), 'none');
  assert.equal(ed.spellsView().save.enabled, false);
  g.resolve();
  await ed.idle();
  assert.equal(host.calls.filter((c) => c[0] === 'save').length, 1);
});
