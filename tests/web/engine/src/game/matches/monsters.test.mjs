import test from 'node:test';
import assert from 'node:assert/strict';
import {
  monsterByCode, monsterByArt, isMonsterKind, monsterLabel, slainByText, slewText, monsterTheName,
  monsterHitText, monsterSkin, monsterSkinFallback, pulseArt,
} from '../../../../../../web/engine/src/game/matches/monsters.js';

const ghoul = monsterByCode(1);
const turkey = monsterByCode(5);
const scarecrow = monsterByCode(4);
const gobbler = monsterByCode(6);
const witch = monsterByCode(3);

test('look-ups', () => {
  assert.equal(monsterByCode(7).kind, 'pilgrim-musketeer');
  assert.equal(monsterByCode(0), undefined);
  assert.equal(monsterByCode(8), undefined);
  assert.equal(monsterByArt('banshee').code, 2);
  assert.equal(monsterByArt(''), undefined);
  assert.equal(monsterByArt(undefined), undefined);
  assert.equal(monsterByArt('monster-spawn'), undefined);
  assert.deepEqual(['gobbler', 'ghoul', 'goblin', 1].map(isMonsterKind), [true, true, false, false]);
});

test('monsterLabel', () => {
  const cases = [
    [{ hpPct: 0.4, winding: true }, false, 'Ghoul 1% !'],
    [{ hpPct: 57.5, winding: false }, false, 'Ghoul 58%'],
    [{ hpPct: 140 }, false, 'Ghoul 100%'],
    [{ hpPct: -3 }, false, 'Ghoul 1%'],
    [{ hpPct: 50, winding: true }, true, 'Ghoul'],
    [undefined, false, 'Ghoul'],
    [{ hpPct: NaN }, false, 'Ghoul'],
  ];
  for (const [status, bare, text] of cases) assert.equal(monsterLabel(ghoul, status, bare), text, JSON.stringify(status));
});

test('combat-log sentences', () => {
  assert.equal(slainByText('Mora', witch, true), 'You were slain by a Pumpkin Witch.');
  assert.equal(slainByText('Mora', witch, false), 'Mora was slain by a Pumpkin Witch.');
  assert.equal(slewText('Mora', ghoul, true), 'You slew a Ghoul!');
  assert.equal(slewText('Mora', ghoul, false), 'Mora slew a Ghoul.');
  assert.equal(monsterTheName(gobbler, true), 'The Gobbler');
  assert.equal(monsterTheName(gobbler, false), 'the Gobbler');
  const cases = [
    [turkey, 7, undefined, { subject: 'Wild Turkey', rest: ' pecks you for 7.' }],
    [scarecrow, 7, undefined, { subject: "Scarecrow's", rest: ' harvest pulse hits you for 7.' }],
    [ghoul, 12, ' (resisted)', { subject: 'Ghoul', rest: ' claws you for 12 (resisted).' }],
    [monsterByCode(7), 3, '', { subject: "Pilgrim Musketeer's", rest: ' musket shot hits you for 3.' }],
    [{ name: 'Thing' }, 1, '', { subject: 'Thing', rest: ' hits you for 1.' }],
  ];
  for (const [monster, damage, suffix, parts] of cases) assert.deepEqual(monsterHitText(monster, damage, suffix), parts, monster.name);
});

test('attack skins and pulse art', () => {
  assert.equal(monsterSkin(turkey, 32), 'monster-spawn');
  assert.equal(monsterSkin(turkey, 5), 'turkey-peck');
  assert.equal(monsterSkinFallback(turkey, 32), undefined);
  assert.equal(monsterSkinFallback(turkey, 5), 'ghoul-claw');
  assert.equal(monsterSkinFallback(ghoul, 1), undefined);
  assert.deepEqual(pulseArt(gobbler), { art: 'gobble-pulse', fallback: 'harvest-pulse' });
  assert.deepEqual(pulseArt(scarecrow), { art: 'harvest-pulse' });
  assert.deepEqual(pulseArt(ghoul), { art: 'harvest-pulse' });
});
