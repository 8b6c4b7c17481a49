// The derived-data loaders: one request per table per page, a failed one
// asked again, and the shapes the page's readers take.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createGameDerivedData, derivedDataUrl } from '../../../../../web/engine/src/files/gameDerivedData.js';
import { SpellBook } from '../../../../../web/engine/src/game/spells/spellBook.js';
import { answer, jsonAnswer, scriptedFetch, instantSleep } from '../fixtures/fetch.js';
import { spellFile } from '../spellFileFixture.mjs';

const loaders = (script) => {
  const fetch = scriptedFetch(script);
  return { data: createGameDerivedData({ fetch, sleep: instantSleep() }), fetch };
};

test('two calls for a table share one request, each table its own address', async () => {
  const { data, fetch } = loaders((url) => jsonAnswer({ version: 1, records: [], lists: [], classLists: {}, declared: 0, defs: [] }));
  const [a, b] = await Promise.all([data.spells(), data.spells()]);
  assert.equal(a, b);
  assert.equal(await data.spells(), a, 'a finished load is kept');
  await data.images();
  assert.deepEqual(fetch.calls.map((c) => c.url), [derivedDataUrl('spells'), derivedDataUrl('images')]);
  assert.equal(derivedDataUrl('walls'), '/game-derived/data/walls.json');
});

test('a failed table (404) is asked again on the next call, and then kept', async () => {
  const { data, fetch } = loaders([answer(404), jsonAnswer({ count: 1, dir: 'Sounds', sounds: [{ id: 20, file: 'Heal.wav' }] })]);
  await assert.rejects(data.sounds(), (error) => error.name === 'FetchFailure' && error.kind === 'missing');
  const table = await data.sounds();
  assert.equal(table.sounds.get(20).file, 'Heal.wav');
  await data.sounds();
  assert.equal(fetch.calls.length, 2);
});

test('a table is asked past the browser cache and tried again after a server error', async () => {
  const { data, fetch } = loaders([answer(503), jsonAnswer([{ index: 1, name: 'Ring', grid: 'GRID07' }])]);
  assert.deepEqual(await data.arenas(), [{ index: 1, name: 'Ring', grid: 'GRID07' }]);
  assert.equal(fetch.calls.length, 2);
  assert.ok(fetch.calls.every((c) => c.init.cache === 'no-cache'));
});

test('a signed-out answer rejects with that kind, for the boot code to tell apart', async () => {
  const { data } = loaders([answer(401)]);
  await assert.rejects(data.arenas(), (error) => error.kind === 'signed-out');
});

test('the spell table is the spell file the spell book reads, with the legacy name fields', async () => {
  const file = spellFile({
    spells: { 10: { name: 'Fire Bolt', type: 1, range: 300 } },
    lists: { 1: { name: 'Fire Lore', levels: [10] }, 2: { name: `Long ${'é'.repeat(60)}`, levels: [] } },
    classLists: { thaumaturge: [1] },
  });
  const { data } = loaders([jsonAnswer(file)]);
  const spells = await data.spells();
  assert.equal(spells.count, 1);
  assert.equal(spells.listCount, 2);
  assert.deepEqual([spells.records[0].offset, spells.records[0].size], [0, 0]);
  assert.deepEqual([spells.checksum, spells.fileSize, spells.recordsOffset, spells.listsOffset], [0, 0, 0, 0]);
  const [fire, long] = spells.lists;
  assert.deepEqual([fire.index, fire.id, fire.offset], [0, 1, 0]);
  assert.equal(fire.nameField.length, 56);
  assert.equal(new TextDecoder().decode(fire.nameField.subarray(0, 9)), 'Fire Lore');
  assert.equal(fire.nameField[9], 0);
  // 55 characters at most, each masked to one byte (é is 0xe9), then a zero.
  assert.equal(long.nameField[54], 0xe9);
  assert.equal(long.nameField[55], 0);

  const book = new SpellBook(spells);
  assert.equal(book.get(10).installName, 'Fire Bolt');
  assert.equal(book.places.get(10)[0].list, 1);
  assert.deepEqual(book.classLists(0), [1]);
});

test('sounds and walls become maps by id, arenas a list, images a definition table', async () => {
  const docs = {
    [derivedDataUrl('sounds')]: { count: 2, dir: 'Sounds', sounds: { 3: { file: 'Groan.wav', volume: 4 }, 9: { id: 9, file: 'Clerrune.wav' } } },
    [derivedDataUrl('walls')]: { walls: [{ id: 154, height: 128 }, { height: 1 }] },
    [derivedDataUrl('arenas')]: { arenas: [{ index: 1, name: 'Ring', grid: 'GRID07' }] },
    [derivedDataUrl('images')]: { declared: 5, defs: [{ index: 4, base: 'shrine', numviews: 1 }] },
  };
  const { data } = loaders((url) => jsonAnswer(docs[url]));
  const sounds = await data.sounds();
  assert.deepEqual([sounds.count, sounds.dir], [2, 'Sounds']);
  assert.deepEqual(sounds.sounds.get(3), { file: 'Groan.wav', volume: 4, id: 3 });
  assert.equal(sounds.sounds.get(9).file, 'Clerrune.wav');
  const walls = await data.walls();
  assert.deepEqual([...walls.keys()], [154], 'a wall without an id is left out');
  assert.deepEqual(await data.arenas(), [{ index: 1, name: 'Ring', grid: 'GRID07' }]);
  const images = await data.images();
  assert.equal(images.declared, 5);
  assert.equal(images.byName('SHRINE').index, 4);
});
