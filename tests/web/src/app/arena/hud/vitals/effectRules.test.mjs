import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { druidRows, effectListRows, effectName, mergeFamilies, statusRows } from '../../../../../../../web/src/app/arena/hud/vitals/effectRules.js';
import { StatusKind } from '../../../../../../../web/src/app/arena/hud/vitals/effectsTable.js';

// Druid spells by number: 432 Grove (a mark), 444 Regrowth (a mark) with its
// pulse 445, 433 the Spirit Companion (a companion) with the wolf's bite 456,
// 427 Thorn Shot (castable, no mark), 434 Barkskin with its effect 435.
const row = (spellId, extra = {}) => ({ spellId, name: `#${spellId}`, remainingMs: 0, ...extra });

describe('Druid marks and companions', () => {
  test('an unlisted regrowth pulse is dropped while marks are known, and kept while they are not', () => {
    assert.deepEqual(druidRows([row(445), row(432)]).map((r) => r.spellId), [432]);
    assert.deepEqual(druidRows([row(445)], { marksKnown: true }).map((r) => r.spellId), []);
    assert.deepEqual(druidRows([row(445)]).map((r) => r.spellId), [445]);
  });

  test('a listed mark takes its name and its spell as own', () => {
    const [grove] = druidRows([row(432, { name: 'Grove Effect' })]);
    assert.deepEqual([grove.name, grove.own], ['Grove', 432]);
  });

  const health = [[62.4, 'Spirit Wolf 62%', 62], [0.2, 'Spirit Wolf 1%', 1], [180, 'Spirit Wolf 100%', 100], [0, 'Spirit Wolf', undefined], [undefined, 'Spirit Wolf', undefined]];
  for (const [hp, name, p] of health) {
    test(`a companion with health ${hp} is named "${name}"`, () => {
      const [wolf] = druidRows([row(433)], { companionHp: hp });
      assert.deepEqual([wolf.name, wolf.hp, wolf.own], [name, p, 433]);
    });
  }

  test("the wolf's own rows go while a companion is listed; rows of no spell and other spells stay", () => {
    const rows = [row(456), { name: 'Haste', remainingMs: 5000 }, row(427), row(433)];
    assert.deepEqual(druidRows(rows).map((r) => r.name), ['Haste', '#427', 'Spirit Wolf']);
    assert.deepEqual(druidRows([row(456)]).map((r) => r.spellId), [456]);
  });
});

describe('merging by family', () => {
  test('the own row is kept at the place of the first and takes the other one\'s image', () => {
    const rows = [row(445, { image: 77, step: 3 }), row(12), row(444, { own: 444, name: 'Regrowth' })];
    const merged = mergeFamilies(rows);
    assert.deepEqual(merged.map((r) => r.spellId), [444, 12]);
    assert.deepEqual([merged[0].image, merged[0].step, merged[0].own], [77, 3, 444]);
  });

  test('without an own row: the effect spell beats the castable one, then more time left, then the higher id', () => {
    assert.equal(mergeFamilies([row(434, { remainingMs: 9000 }), row(435, { remainingMs: 100 })])[0].spellId, 435);
    assert.equal(mergeFamilies([row(437, { remainingMs: 100 }), row(438, { remainingMs: 900 })])[0].spellId, 438);
    assert.equal(mergeFamilies([row(438, { remainingMs: 500 }), row(437, { remainingMs: 500 })])[0].spellId, 438);
  });

  test('a kept row with an image keeps it; rows of no Druid family pass untouched', () => {
    const merged = mergeFamilies([row(434, { own: 434, image: 5 }), row(435, { image: 9 }), row(1, { image: 3 }), row(2)]);
    assert.deepEqual(merged.map((r) => [r.spellId, r.image]), [[434, 5], [1, 3], [2, undefined]]);
  });

  test('the whole rule set: marks named, pieces folded, one row per family', () => {
    const rows = [row(446, { image: 4 }), row(444, { remainingMs: 3000 }), row(427)];
    assert.deepEqual(effectListRows(rows).map((r) => r.name), ['Regrowth', '#427']);
  });

  test('a trailing " Effect…" leaves the name', () => {
    assert.deepEqual(['Haste Effect', 'Bless Effect II', 'Effectual'].map(effectName), ['Haste', 'Bless', 'Effectual']);
  });
});

describe('status rows', () => {
  const s = (kind, until) => ({ kind, until });
  test('pull and swap never show, Steadfast hides under a hard control, fear alerts, the ended are gone', () => {
    const rows = statusRows([s(StatusKind.Pull, 2000), s(StatusKind.Swap, 2000), s(StatusKind.Steadfast, 5000), s(StatusKind.Fear, 1500), s(StatusKind.Root, 900)], 1000);
    assert.deepEqual(rows.map((r) => [r.name, r.remainingMs, r.status.alert]), [['Feared!', 500, true]]);
  });

  test('Steadfast shows alone; its icon set comes from the icon key, the help text with it', () => {
    const rows = statusRows([s(StatusKind.Steadfast, 3000), s(StatusKind.Silenced, 3000)], 1000, (key) => `/art/${key}.png 1x`);
    assert.deepEqual(rows.map((r) => [r.name, r.status.srcset, r.status.alert]), [['Steadfast', '/art/steadfast.png 1x', false], ['Silenced', undefined, false]]);
    assert.equal(rows[0].status.help, 'Immune to stun, root, fear, knock-up and being swapped.');
  });
});
