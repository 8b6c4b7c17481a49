import test from 'node:test';
import assert from 'node:assert/strict';
import { spellNames, listLabel, installNameKey, resolveSpellNames } from '../../../../../../web/engine/src/game/spells/spellNames.js';
import { SpellBook } from '../../../../../../web/engine/src/game/spells/spellBook.js';
import { spellFile } from '../../spellFileFixture.mjs';

test('spellNames: legacy names win over the alternatives; Druid and Bard names are in', () => {
  const cases = [
    [232, 'Rime Wraith'], [259, 'Ember Burst'], [217, 'Blessing VIII'], [1, 'Ember Orb I'],
    [433, 'Spirit Companion'], [456, 'Spirit Wolf'], [546, 'Marching Haste'], [603, 'Opus'], [105, undefined], [200, undefined],
  ];
  for (const [id, name] of cases) assert.equal(spellNames[id], name, String(id));
});

test('installNameKey cuts an effect suffix and what follows it', () => {
  const cases = [
    ['Firestorm Effect', 'firestorm'], ['Firestorm eff 2', 'firestorm'], ['FIRESTORM EFFEC', 'firestorm'],
    ['Firestorm effe x y', 'firestorm'], ['Firestorm', 'firestorm'], ['Firestorm Effigy', 'firestorm effigy'],
    ['Effect', 'effect'], ['  Ice Bolt   effect  ', 'ice bolt'],
  ];
  for (const [name, key] of cases) assert.equal(installNameKey(name), key, name);
});

test('the naming chain: own names, fallbacks, install names, then effects', () => {
  const book = new SpellBook(spellFile({
    spells: {
      1: { name: 'Firestorm   ' },
      200: { name: 'Firestorm Effect' },
      206: { name: 'Firestorm eff 2' },
      207: { name: 'FIRESTORM effect' },
      208: { name: 'Firestorm Effigy' },
      105: { name: 'Shock Effect' },
      // A derived spell is never named by install name, and a derived spell's
      // install name names nothing.
      364: { name: 'Firestorm Effect' },
      355: { name: 'Lance' },
      215: { name: 'Lance Effect' },
      // A named Target spell and a chain of five effect links.
      122: { name: 'Shackle install', type: 7, target_spell_effect: 209 },
      209: { name: 'link one', type: 7, target_spell_effect: 210 },
      210: { name: 'link two', type: 7, target_spell_effect: 211 },
      211: { name: 'link three', type: 7, target_spell_effect: 212 },
      212: { name: 'link four', type: 7, target_spell_effect: 214 },
      214: { name: 'link five', type: 7 },
      // Projectile area effects and rune auras pass names on too.
      259: { name: 'burst', type: 1 },
      308: { name: 'burst area' },
      322: { name: 'sigil', type: 10 },
      326: { name: 'sigil caster' },
      327: { name: 'sigil target' },
    },
  }));
  const cases = [
    [1, 'Ember Orb I'], [200, 'Ember Orb I'], [206, 'Ember Orb I'], [207, 'Ember Orb I'], [208, 'Firestorm Effigy'],
    [105, 'Mind Shock'], [364, 'Firestorm Effect'], [355, 'Ember Lance IV'], [215, 'Lance Effect'],
    [122, 'Shackle'], [209, 'Shackle'], [210, 'Shackle'], [211, 'Shackle'], [212, 'Shackle'], [214, 'link five'],
    [308, 'Ember Burst'], [326, 'Mending Sigil'], [327, 'Mending Sigil'],
  ];
  for (const [id, name] of cases) assert.equal(book.get(id).name, name, String(id));
  assert.equal(book.get(1).installName, 'Firestorm');
});

test('resolveSpellNames leaves out what it cannot name', () => {
  const spells = [];
  spells[300] = { id: 300, installName: 'nothing known', rec: {} };
  assert.equal(resolveSpellNames(spells, () => false).size, 0);
});

test('list labels', () => {
  const file = spellFile({ lists: { 2: { name: 'Frost Lore' }, 40: { name: 'Frost Lore [Beta]' }, 41: { name: 'Frost Lore   [Test 2]' }, 42: { name: 'Other [Beta]' }, 30: { name: 'Godly Gifts' }, 43: { name: 'Frost Lore[Beta]' } } });
  const cases = [
    [2, 'Rime Law'], [55, 'Discord'], [51, 'Thorn Law'], [40, 'Rime Law [Beta]'], [41, 'Rime Law [Test 2]'],
    [43, 'Rime Law [Beta]'], [42, 'Other [Beta]'], [30, 'Godly Gifts'], [80, 'List 80'], [17, 'Ley Wards'],
  ];
  for (const [list, label] of cases) assert.equal(listLabel(list, file), label, String(list));
  assert.equal(listLabel(80, undefined), 'List 80');
});
