import { test } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../../fakeDom.mjs';
import { LoadoutCards } from '../../../../../../web/src/app/character/spells/loadoutCards.js';

const keys = (...ids) => Array.from({ length: 14 }, (_, i) => ({ spell: ids[i] ?? 0 }));

// A client whose loadout answers wait until the test settles them.
function fakeClient(state) {
  const calls = [];
  const client = {
    loadouts: new Map(state ? [[0, state]] : []),
    loadoutAction(slot, action, index, fields) {
      return new Promise((resolve, reject) => {
        calls.push({ action, index, fields, resolve, reject });
      });
    },
  };
  return { client, calls };
}

function cards(client, overrides = {}) {
  const notes = [];
  let edited = [10, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0];
  const host = {
    client,
    slot: 0,
    current: () => edited,
    effective: (k) => k.map((x) => x?.spell ?? x),
    slots: () => 12,
    nameOf: (id) => `Spell ${id}`,
    dirty: () => false,
    loaded: () => {},
    clearAll: () => { edited = edited.map(() => 0); },
    rerender: () => {},
    notify: (text, bad) => notes.push([text, bad]),
    confirm: async () => true,
    ...overrides,
  };
  return { panel: new LoadoutCards(host), notes };
}

const settle = () => new Promise((resolve) => setImmediate(resolve));
const buttons = (el) => el.querySelectorAll('button');

test('without a state the cards ask for the list once, quietly, and say they are loading', async (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const { client, calls } = fakeClient();
  const { panel, notes } = cards(client);
  assert.equal(panel.el().querySelector('.mw-loadouts-status').textContent, 'Loading your loadouts...');
  await settle();
  assert.deepEqual(calls.map((c) => c.action), ['list']);
  client.loadouts.set(0, { loadouts: [{ name: 'Fire', keys: keys(10, 11) }], active: 0, note: 'Here are your loadouts.' });
  calls[0].resolve(client.loadouts.get(0));
  await settle();
  assert.deepEqual(notes, [], 'the first list shows no note');
  const el = panel.el();
  assert.equal(el.querySelector('.mw-loadouts-status').textContent, 'Active: Fire');
  assert.equal(el.querySelector('.mw-loadout-spells').textContent, 'Spell 10, Spell 11');
  assert.equal(el.querySelector('.mw-loadout-count').textContent, '2 spells');
});

test('one action at a time: while it runs every button is disabled; a refusal becomes the note', async (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const { client, calls } = fakeClient({ loadouts: [{ name: 'Fire', keys: keys(10) }, null], active: 255 });
  const { panel, notes } = cards(client);
  await settle();
  assert.equal(calls.length, 0, 'a state is there: no list asked');
  panel.el().querySelector('.mw-loadout-delete').click();
  await settle();
  assert.deepEqual(calls.map((c) => [c.action, c.index]), [['delete', 0]]);
  assert.equal(panel.busy, true);
  const during = panel.el();
  assert.ok(buttons(during).length > 3);
  assert.ok(buttons(during).every((b) => b.disabled), 'every button waits');
  during.querySelector('.mw-loadout-load').click();
  await settle();
  assert.equal(calls.length, 1, 'a second action does not start');
  calls[0].reject(new Error('That loadout is in use.'));
  await settle();
  assert.equal(panel.busy, false);
  assert.deepEqual(notes, [['That loadout is in use.', true]]);
  const after = panel.el();
  assert.equal(after.querySelector('.mw-loadouts-note').textContent, 'That loadout is in use.');
  assert.equal(after.querySelector('.mw-loadouts-note').classList.contains('error'), true);
  assert.equal(after.querySelector('.mw-loadout-load').disabled, false);
});

test('Clear all asks, empties the readied keys and says what next; with nothing readied it is disabled', async (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const { client } = fakeClient({ loadouts: [], active: 255 });
  const asked = [];
  const { panel, notes } = cards(client, { confirm: async (q, b) => { asked.push([q, b]); return asked.length > 1; } });
  const clear = () => panel.el().querySelector('.mw-loadouts-clear');
  clear().click();
  await settle();
  assert.equal(clear().disabled, false, 'declined: still something to clear');
  clear().click();
  await settle();
  assert.deepEqual(asked[1], ['Clear all readied spells? Every slot will be empty.', 'Clear all']);
  assert.deepEqual(notes, [['Every readied slot is empty: ready new spells, then Save (or load a loadout).', false]]);
  assert.equal(clear().disabled, true);
});

test('a host that saves the clearing: the cards wait, say its note only once the server agreed, and say a refusal', async (t) => {
  const page = installFakeDom();
  t.after(() => page.remove());
  const { client } = fakeClient({ loadouts: [], active: 255 });
  const saves = [];
  const { panel, notes } = cards(client, {
    clearAll: () => new Promise((resolve, reject) => { saves.push({ resolve, reject }); }),
  });
  const clear = () => panel.el().querySelector('.mw-loadouts-clear');
  clear().click();
  await settle();
  assert.equal(saves.length, 1);
  assert.deepEqual(notes, [], 'nothing said while the server has not answered');
  assert.equal(clear().disabled, true, 'one action at a time');
  saves[0].reject(new Error('The readied spells were not cleared.'));
  await settle();
  assert.deepEqual(notes, [['The readied spells were not cleared.', true]]);
  assert.equal(panel.el().querySelector('.mw-loadouts-note').textContent, 'The readied spells were not cleared.');
  assert.equal(clear().disabled, false, 'usable again: the spells stand');
  clear().click();
  await settle();
  saves[1].resolve('Every readied slot is empty.');
  await settle();
  assert.deepEqual(notes.at(-1), ['Every readied slot is empty.', false]);
});
