import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  accountLine, accountSentence, deleteNameMatches, deletionList, renameDate,
} from '../../../../../web/src/app/character/accountTexts.js';

test('the account line and sentence with none, one and three other names', () => {
  const cases = [
    [{ name: 'Mira', account: 'alice', others: [] }, 'Account alice', 'Mira is played by alice.'],
    [{ name: 'Mira', account: 'alice', others: ['Tam'] }, 'Account alice · also plays Tam', 'Mira is played by alice, who also plays Tam.'],
    [{ name: 'Mira', account: 'alice', others: ['Tam', 'Oro', 'Lys'] }, 'Account alice · also plays Tam, Oro and Lys', 'Mira is played by alice, who also plays Tam, Oro and Lys.'],
    [{ name: 'Mira', account: '', others: ['Tam'] }, '', "Mira's player does not show their account."],
  ];
  for (const [card, line, sentence] of cases) {
    assert.equal(accountLine(card), line);
    assert.equal(accountSentence(card), sentence);
  }
});

test('the typed name confirms only as the exact account name', () => {
  const cases = [['alice', true], ['  alice ', true], ['Alice', false], ['al ice', false], ['alic', false], ['', false]];
  for (const [typed, ok] of cases) assert.equal(deleteNameMatches(typed, 'alice'), ok, JSON.stringify(typed));
  assert.equal(deleteNameMatches('', ''), false, 'an empty name never matches');
});

test('the rename date is today plus the cooldown in UTC', () => {
  assert.equal(renameDate(Date.UTC(2026, 11, 13, 23, 30), 30), '12 January 2027');
  assert.equal(renameDate(Date.UTC(2026, 0, 31, 0, 0), 1), '1 February 2026');
});

test('the deletion list: characters, restorable ones, guilds and the sign-in kind', () => {
  const base = { username: 'alice', characters: [], restorable: [], guilds: [], discord: true };
  assert.deepEqual(deletionList(base), [
    'Your account alice', 'Your characters (you have none)',
    'Every Feat and title the account and its characters earned, and its quests and season progress',
    "Each character's Chronicle (its match history page)", 'Any guild membership (you are in none)',
    'Your unlocked looks and spell skins, tips and settings kept on the server', 'The link between your Discord account and this game',
  ]);
  const full = deletionList({ ...base, discord: false, characters: [{}, {}], restorable: ['Old', 'Older'], guilds: ['Ravens', 'Owls'] });
  assert.equal(full[1], 'All 2 of your characters (listed below), with their levels, spells and statistics');
  assert.ok(full.includes('Characters you deleted lately, kept for a restore (Old, Older): they can no longer be restored'));
  assert.ok(full.includes('Guild membership: Ravens, Owls'));
  assert.equal(full.at(-1), "The account's password sign-in");
  assert.equal(deletionList({ ...base, characters: [{}] })[1], 'Your character (listed below), with their levels, spells and statistics');
});
