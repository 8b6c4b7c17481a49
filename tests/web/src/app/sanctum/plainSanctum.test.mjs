import { test } from 'node:test';
import assert from 'node:assert/strict';
import { experienceWords, vitalsText } from '../../../../../web/src/app/sanctum/plainSanctum.js';

test('a card\'s experience bar: the way to the next level, at the higher of level and real level', () => {
  const table = [
    // [record, level limit, fraction, title, text]
    [{ level: 10, experience: 265000 }, 50, 0.5, '35,000 / 70,000 to level 11', '265,000 experience, 35,000 to level 11'],
    [{ level: 10, realLevel: 24, experience: 2200000 }, 50, 80000 / 210000, '80,000 / 210,000 to level 25', '2,200,000 experience, 130,000 to level 25'],
    [{ level: 30, experience: 3600000 }, 30, 1, 'Max level', '3,600,000 experience'],
    // Past the next level's start (a record the server has yet to level up):
    // full, and nothing negative to go.
    [{ level: 7, experience: 190000 }, 50, 1, '40,000 / 40,000 to level 8', '190,000 experience, 0 to level 8'],
  ];
  for (const [record, limit, fraction, title, text] of table) {
    assert.deepEqual(experienceWords(record, limit), { fraction, title, text }, JSON.stringify(record));
  }
});

test('a card\'s health and spell points, Exceptional Health included', () => {
  const stats = (constitution) => ({ agility: 80, constitution, memory: 80, reasoning: 80, discipline: 80, empathy: 80, intuition: 80, presence: 80, quickness: 80, strength: 80 });
  const rules = { enabled: true, exceptionalHealthPct: 5 };
  // Level 10 Elementalist: base 65, +9 for constitution 80; at 120, +22 and
  // the perk's round(65 × 5 %) = 3 while stat effects are on.
  assert.equal(vitalsText({ class: 0, level: 10, ...stats(80) }, rules), '  ·  74 HP  ·  31.05 SP');
  assert.equal(vitalsText({ class: 0, level: 10, ...stats(120) }, rules), '  ·  90 HP  ·  31.05 SP');
  assert.equal(vitalsText({ class: 0, level: 10, ...stats(120) }, { enabled: false }), '  ·  87 HP  ·  31.05 SP');
});
