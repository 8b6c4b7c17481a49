import { test } from 'node:test';
import assert from 'node:assert/strict';
import { studyNote, topBarLabel } from '../../../../../web/src/app/tavern/tavernPage.js';

test('the study note: new spells, picks and points to spend, and where "Go to the Sanctum" leads', () => {
  const cases = [
    [{ spellPicks: 0, statPoints: 0 }, 0, undefined],
    [{ spellPicks: 2, statPoints: 0 }, 0, { text: 'New spells available - visit the Sanctum. ✦ 2 spell picks ready to spend in the Grimoire.', stats: false }],
    [{ spellPicks: 1, statPoints: 3 }, 4, { text: 'New spells available - 4 known now. ✦ 1 spell pick and 3 stat points ready to spend in the Grimoire.', stats: false }],
    [{ spellPicks: 0, statPoints: 1 }, 0, { text: '✦ 1 stat point ready to spend in the Grimoire.', stats: true }],
    [{ spellPicks: 0, statPoints: 0 }, 2, { text: 'New spells available - 2 known now. ', stats: false }],
  ];
  for (const [character, fresh, want] of cases) assert.deepEqual(studyNote(character, fresh), want, JSON.stringify([character, fresh]));
});

test('the top bar names the character with its level, the real one beside a synced level', () => {
  assert.equal(topBarLabel({ name: 'Mira', level: 7, class: 2 }), 'Mira · level 7 Mindweaver');
  assert.equal(topBarLabel({ name: 'Mira', level: 7, realLevel: 24, class: 2 }), 'Mira · level 7 (24) Mindweaver');
  assert.equal(topBarLabel({ name: 'Vex', level: 30, realLevel: 30, class: 4 }), 'Vex · level 30 Arch Magus');
});
