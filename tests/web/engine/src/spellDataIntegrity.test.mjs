import test from 'node:test';
import assert from 'node:assert/strict';
import { derivedSpells, upgradeDescriptions, breathRanks, holyFlowers, stormOrbs, rankFamilies } from '../../../../web/engine/src/game/spells/spellRanksTable.js';
import { legacySpellNames, legacyAltSpellNames, fallbackSpellNames } from '../../../../web/engine/src/game/spells/spellNamesTable.js';
import { druidSpells, druidSpellNames, druidDescriptions, DruidSpell, DruidSpell2, DruidExtra } from '../../../../web/engine/src/game/classes/druidTable.js';
import { bardSpells, bardSpellNames, bardDescriptions, bardEchoes, bardSongs, bardDamageRolls, crescendoHelp, songsHelp, BardSpell, BardSpell2, BardSpell3 } from '../../../../web/engine/src/game/classes/bardTable.js';
import { spellNames } from '../../../../web/engine/src/game/spells/spellNames.js';
import { rankFamilyProblems, isDerivedSpell } from '../../../../web/engine/src/game/spells/spellRanks.js';
import { spellPropertyNames, runeAuras } from '../../../../web/engine/src/game/spells/spellBookTable.js';

const ids = (o) => Object.keys(o).map(Number);

test('table sizes are those of the game data', () => {
  assert.equal(ids(legacySpellNames).length, 209);
  assert.equal(ids(legacyAltSpellNames).length, 53);
  assert.equal(ids(fallbackSpellNames).length, 7);
  assert.equal(derivedSpells.length, 227);
  assert.equal(druidSpells.length, 33);
  assert.equal(ids(druidSpellNames).length, 38);
  assert.equal(bardSpells.length, 41);
  assert.equal(ids(bardSpellNames).length, 33);
  assert.equal(ids(upgradeDescriptions).length, 56);
  assert.equal(spellPropertyNames.length, 77);
});

test('the rank families hold every spell once', () => {
  assert.deepEqual(rankFamilyProblems(rankFamilies), []);
});

test('derived spells: ids unique, bases known', () => {
  const seen = new Set();
  for (const d of derivedSpells) {
    assert.ok(!seen.has(d.id), `derived ${d.id} twice`);
    seen.add(d.id);
    assert.ok(d.base < 355 || isDerivedSpell(d.base), `${d.id} is built on unknown ${d.base}`);
  }
});

test('every Druid and Bard spell is a derived spell and named', () => {
  const druidIds = [...druidSpells.map((s) => s.id), ...ids(druidSpellNames)];
  const bardIds = [...bardSpells.map((s) => s.id), ...ids(bardSpellNames)];
  assert.deepEqual(Object.values({ ...DruidSpell, ...DruidSpell2, ...DruidExtra }).sort((a, b) => a - b), [...druidIds].sort((a, b) => a - b));
  assert.deepEqual([...bardIds].sort((a, b) => a - b), Array.from({ length: 74 }, (_, i) => 530 + i));
  for (const id of [...druidIds, ...bardIds]) {
    assert.ok(isDerivedSpell(id), `${id} not derived`);
    assert.ok(spellNames[id], `${id} has no name`);
  }
  const named = Object.values({ ...BardSpell, ...BardSpell2, ...BardSpell3 });
  for (const id of bardIds.filter((i) => i < 546 || i > 564)) assert.ok(named.includes(id), `${id} has no id name`);
});

test('descriptions, echoes, songs and damage rolls point at real spells', () => {
  const druidIds = druidSpells.map((s) => s.id);
  const bardIds = bardSpells.map((s) => s.id);
  for (const id of ids(druidDescriptions)) assert.ok(druidIds.includes(id), String(id));
  assert.deepEqual(ids(bardDescriptions).sort(), [...bardIds].sort());
  for (const [spell, echo] of Object.entries(bardEchoes)) {
    assert.equal(bardSpellNames[echo], spellNames[spell], `echo ${echo}`);
  }
  for (const song of bardSongs) assert.equal(bardSpells.find((s) => s.id === song.id).kind, 'song', String(song.id));
  for (const [spell, roll] of Object.entries(bardDamageRolls)) {
    assert.ok(bardIds.includes(Number(spell)) && spellNames[roll.roll], spell);
  }
});

test('rank rows agree with the names and the derived table', () => {
  for (const row of [...breathRanks, ...holyFlowers, ...stormOrbs]) {
    assert.equal(spellNames[row.id] ?? fallbackSpellNames[row.id], row.name, String(row.id));
  }
  for (const row of holyFlowers) assert.equal(fallbackSpellNames[row.effectId] ?? spellNames[row.effectId], row.name);
  for (const orb of stormOrbs) assert.equal(derivedSpells.find((d) => d.id === orb.id).base, orb.base);
  for (const rune of [432, 453, 491]) assert.equal(runeAuras[rune].casterEffect, 445);
});

test('help texts carry their exact words', () => {
  assert.ok(crescendoHelp.startsWith('Crescendo: +1 stack every 3 s while this song plays (2.5 s with Opus; up to 5)'));
  assert.ok(crescendoHelp.endsWith('damage never takes stacks.'));
  assert.ok(songsHelp.startsWith('**Songs.** A Bard holds one song at a time.'));
  assert.ok(songsHelp.includes('**Crescendo:** every 3 s'));
  assert.ok(songsHelp.endsWith('In a free for all a song works on the Bard alone, at 60%.'));
});
