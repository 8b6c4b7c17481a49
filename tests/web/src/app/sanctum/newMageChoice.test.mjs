import { test } from 'node:test';
import assert from 'node:assert/strict';
import { NewMageChoice } from '../../../../../web/src/app/sanctum/newMageChoice.js';
import { mageById, setSeasonInfo } from '../../../../../web/engine/src/game/classes/mages.js';

const ids = (list) => list.map((m) => m.id);

test('markers: what is offered, picked and why the rest cannot be picked', () => {
  setSeasonInfo({ latest: 1, running: true });
  const choice = new NewMageChoice({ admin: false, unlockedMages: ['frostveil-oracle'] });
  choice.setReady(['male', 'female', 'warden', 'harvest-mage', 'frostveil-oracle']);
  const byId = Object.fromEntries(choice.markers.map((m) => [m.id, m]));
  assert.ok(!('hallow-male' in byId) && !('hallow-female' in byId), 'administrator mages are offered to administrators only');
  assert.deepEqual(
    ['male', 'seer', 'harvest-mage', 'frostveil-oracle'].map((id) => [id, byId[id].picked, byId[id].choosable, byId[id].why, choice.tag(mageById(id))]),
    [
      ['male', true, true, '', ''],
      ['seer', false, false, 'coming soon', 'SOON'],
      ['harvest-mage', false, false, 'locked: a season rank 12 reward', 'Locked'],
      ['frostveil-oracle', false, true, '', ''],
    ],
  );
  setSeasonInfo(undefined);
});

test('an administrator sees the administrator mages, tagged Admin once their figures exist', () => {
  const choice = new NewMageChoice({ admin: true });
  choice.setReady(['male', 'hallow-male']);
  const hallow = choice.offered.find((m) => m.id === 'hallow-male');
  const female = choice.offered.find((m) => m.id === 'hallow-female');
  assert.equal(choice.tag(hallow), 'Admin');
  assert.equal(choice.tag(female), 'SOON');
  assert.equal(choice.pickMage('hallow-male'), true);
  assert.equal(choice.pickMage('hallow-female'), false, 'no figure yet');
  assert.equal(new NewMageChoice({ admin: false }).pickMage('hallow-male'), false, 'not offered to others');
});

test('with the female filter, cycling both ways never shows a male mage; the filter off keeps the choice', () => {
  const choice = new NewMageChoice();
  choice.setReady(['male', 'female', 'warden', 'seer', 'ember', 'tide']);
  assert.equal(choice.mage, 'male');
  choice.setFilter('female');
  assert.equal(choice.mage, 'female', 'the male mage gave way to the first female one');
  const seen = [];
  for (let i = 0; i < 7; i++) {
    choice.cycle(1);
    seen.push(choice.mage);
  }
  for (let i = 0; i < 7; i++) {
    choice.cycle(-1);
    seen.push(choice.mage);
  }
  assert.deepEqual([...new Set(seen)].sort(), ['female', 'seer', 'tide']);
  choice.cycle(1);
  const kept = choice.mage;
  choice.setFilter('female');
  assert.equal(choice.filter, undefined, 'pressing the same gender again turns the filter off');
  assert.equal(choice.mage, kept);
  assert.deepEqual(ids(choice.cycleList), ['male', 'female', 'warden', 'seer', 'ember', 'tide']);
});

test('cycling wraps, starts at either end from a mage outside the cycle, and reports the position', () => {
  const choice = new NewMageChoice();
  choice.setReady(['male', 'female', 'warden']);
  choice.cycle(-1);
  assert.equal(choice.mage, 'warden', 'back from the first wraps to the last');
  assert.deepEqual(choice.position, { at: 3, of: 3 });
  choice.cycle(1);
  assert.equal(choice.mage, 'male');

  choice.setFilter('male');
  choice.mage = 'female';
  choice.cycle(1);
  assert.equal(choice.mage, 'male', 'forward from outside the cycle: its first');
  choice.mage = 'female';
  choice.cycle(-1);
  assert.equal(choice.mage, 'warden', 'back from outside the cycle: its last');
});

test('a mage whose figure is missing is replaced when the figures arrive', () => {
  const choice = new NewMageChoice();
  choice.setFilter('female');
  assert.equal(choice.mage, 'female');
  choice.setReady(['male', 'seer']);
  assert.equal(choice.mage, 'seer', 'the first choosable mage inside the filter');
  const none = new NewMageChoice();
  none.setFilter('male');
  none.setReady(['female']);
  assert.equal(none.mage, 'female', 'with none inside the filter, the first offered mage with a figure');
});

test('the body model follows the mage, and the caption names the tone', () => {
  const choice = new NewMageChoice();
  const table = [['male', 0], ['female', 3], ['warden', 0], ['seer', 3], ['tide', 3]];
  for (const [mage, model] of table) {
    assert.equal(choice.pickMage(mage), true);
    assert.equal(choice.model, model, mage);
  }
  assert.equal(choice.caption, 'Tide Oracle');
  assert.equal(choice.pickTone('warm-brown'), true);
  assert.equal(choice.caption, 'Tide Oracle · warm brown');
  assert.equal(choice.pickTone('purple'), false, 'not a tone');
  assert.equal(choice.tone, 'warm-brown');
  assert.equal(choice.pickTone(undefined), true);
  assert.equal(choice.caption, 'Tide Oracle');
});

// A client that records the appearance requests and answers with a note.
function client(refuse) {
  const calls = [];
  return {
    calls,
    async chooseBody(slot, kind, id) {
      calls.push([slot, kind, id]);
      if (refuse === kind) throw new Error('That look is not yours.');
      return { note: `${kind} set` };
    },
  };
}

test('apply asks for the mage only when it is not the default of the body, then the tone', async () => {
  const table = [
    // [mage, tone, requests, notes]
    ['male', undefined, [], ''],
    ['female', undefined, [], ''],
    ['seer', undefined, [[4, 'mage', 'seer']], 'mage set'],
    ['male', 'fair', [[4, 'tone', 'fair']], 'tone set'],
    ['warden', 'very-deep', [[4, 'mage', 'warden'], [4, 'tone', 'very-deep']], 'mage set tone set'],
  ];
  for (const [mage, tone, requests, notes] of table) {
    const choice = new NewMageChoice();
    choice.pickMage(mage);
    choice.pickTone(tone);
    const c = client();
    assert.equal(await choice.apply(c, 4), notes);
    assert.deepEqual(c.calls, requests, `${mage} ${tone}`);
  }
  const choice = new NewMageChoice();
  choice.pickMage('seer');
  await assert.rejects(choice.apply(client('mage'), 1), /That look is not yours\./);
});
