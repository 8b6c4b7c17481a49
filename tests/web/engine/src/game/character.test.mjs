import test from 'node:test';
import assert from 'node:assert/strict';
import { validCharacterName, slotAllowed, withArticle, mayPlayArchMagus, archMagusLocked } from '../../../../../web/engine/src/game/character.js';

test('validCharacterName', () => {
  const cases = [
    ['Ab1', true], ['A_b', true], ['ab__c', false], ['1abc', false],
    ['Abcdefghijk', true], ['Abcdefghijkl', false], ['Ab', false], ['_Abc', false],
    ['Abc_', true], ['Ab_c_d', false], ['Ab c', false], ['Abé', false], ['', false], [undefined, false],
  ];
  for (const [name, ok] of cases) assert.equal(validCharacterName(name), ok, String(name));
});

test('slotAllowed', () => {
  assert.deepEqual([0, 7, 8, -1, 1.5, '1'].map(slotAllowed), [true, true, false, false, false, false]);
});

test('withArticle', () => {
  const cases = [['Ghoul', 'a Ghoul'], ['owl', 'an owl'], ['Ember', 'an Ember'], ['Ur', 'an Ur'], ['yew', 'a yew']];
  for (const [word, text] of cases) assert.equal(withArticle(word), text);
});

test('Arch Magus permission', () => {
  const cases = [
    // account, locked, may play, class-4 locked
    [{ isAdmin: true }, true, true, false],
    [{ isGodTester: true }, false, true, false],
    [{ isGodTester: true }, true, false, false],
    [{ inGodEvent: true }, false, true, false],
    [{ inGodEvent: true }, true, false, false],
    [{}, false, false, true],
    [undefined, false, false, true],
  ];
  for (const [account, locked, may, isLocked] of cases) {
    assert.equal(mayPlayArchMagus(account, locked), may, JSON.stringify([account, locked]));
    assert.equal(archMagusLocked(4, account), isLocked, JSON.stringify(account));
    assert.equal(archMagusLocked(0, account), false);
  }
});
