import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  ArchMagusNotices, archMagusEnterQuestion, archMagusListing, archMagusState,
} from '../../../../../web/src/app/banners/archMagus.js';

const UNCOUNTED = 'An Arch Magus is testing here — no experience, stats or losses count for anyone in this arena.';
const PROTECTED = "You can't be hurt here because of the level difference with the Arch Magus testing in this arena — but you won't gain experience either.";
const CAUTION = "Arch Magus testing: you'd be protected here — no damage taken, but no experience gained, because of the level difference.";
const UNPROTECTED = 'Your protection has ended: you can be hurt again and earn experience.';

describe('the tavern', () => {
  const cases = [
    // [what, listing, level, result]
    ['no Arch Magus', { godLevel: 0, godMinLevel: 20 }, 10, undefined],
    ['a caution for a lower character', { godLevel: 50, godMinLevel: 20, flags: 64 }, 10,
      { level: 50, label: 'Arch Magus testing · level 50', uncounted: true, caution: true, text: CAUTION }],
    ['nothing counts', { godLevel: 50, godMinLevel: 20, flags: 64 }, 20,
      { level: 50, label: 'Arch Magus testing · level 50', uncounted: true, caution: false,
        text: 'A level 50 Arch Magus is testing here: nothing counts for anyone while the Arch Magus is here (no experience, statistics or losses). Characters below level 20 are protected.' }],
    ['it counts', { godLevel: 45, godMinLevel: 15, flags: 8 }, 30,
      { level: 45, label: 'Arch Magus testing · level 45', uncounted: false, caution: false,
        text: 'A level 45 Arch Magus is testing here. Characters below level 15 are protected.' }],
  ];
  for (const [what, listing, level, result] of cases) {
    test(what, () => assert.deepEqual(archMagusListing(listing, level), result));
  }

  test('the question before entering, only when cautioned', () => {
    const cautioned = archMagusListing({ godLevel: 50, godMinLevel: 20 }, 10);
    assert.equal(archMagusEnterQuestion(cautioned, 'Stone Circle'), `${CAUTION}\n\nEnter Stone Circle anyway?`);
    assert.equal(archMagusEnterQuestion(archMagusListing({ godLevel: 50, godMinLevel: 20 }, 25), 'Stone Circle'), undefined);
    assert.equal(archMagusEnterQuestion(undefined, 'Stone Circle'), undefined);
  });
});

describe('the arena', () => {
  const state = (flags, myFlags) => ({ godLevel: 50, flags, players: [{ id: 3, flags: 1 }, { id: 7, flags: myFlags }] });
  const cases = [
    [state(0, 0), { level: 50, uncounted: false, protected: false, line: 'Arch Magus testing · level 50', notice: 'A level 50 Arch Magus is testing here.' }],
    [state(8, 0), { level: 50, uncounted: true, protected: false, line: 'Arch Magus testing · level 50 · nothing counts', notice: UNCOUNTED }],
    [state(8, 64), { level: 50, uncounted: true, protected: true, line: 'Arch Magus testing · level 50 · nothing counts · you are protected', notice: `${UNCOUNTED} ${PROTECTED}` }],
    [state(64, 64), { level: 50, uncounted: false, protected: true, line: 'Arch Magus testing · level 50 · you are protected', notice: `A level 50 Arch Magus is testing here. ${PROTECTED}` }],
  ];
  for (const [s, result] of cases) test(result.line, () => assert.deepEqual(archMagusState(s, 7), result));

  test('no Arch Magus, no state; an unlisted player is not protected', () => {
    assert.equal(archMagusState({ godLevel: 0, players: [] }, 7), undefined);
    assert.equal(archMagusState(state(0, 64), 9).protected, false);
  });
});

describe('notices', () => {
  const note = (kind, text, ms) => ({ kind, text, team: 0, mine: false, ms });
  const none = { godLevel: 0, flags: 0, players: [] };
  const here = (flags, mine) => ({ godLevel: 50, flags, players: [{ id: 7, flags: mine }] });

  test('arrival once, protection lost, departure', () => {
    const notices = new ArchMagusNotices();
    const steps = [
      [none, []],
      [here(8, 64), [note('godHere', UNCOUNTED, 8000), note('protected', PROTECTED, 8000)]],
      [here(8, 64), []],
      [here(8, 0), [note('unprotected', UNPROTECTED, 5000)]],
      [here(8, 0), []],
      [here(8, 64), [note('protected', PROTECTED, 8000)]],
      [none, [note('godGone', 'The Arch Magus has left — this arena counts again.', 5000), note('unprotected', UNPROTECTED, 5000)]],
      [none, []],
      [here(0, 0), [note('godHere', 'A level 50 Arch Magus is testing here.', 8000)]],
      [none, [note('godGone', 'The Arch Magus has left.', 5000)]],
    ];
    steps.forEach(([s, expected], i) => assert.deepEqual(notices.update(s, 7), expected, `step ${i}`));
  });

  test('while capture hides the test-character banner nothing is told, and the state is still followed', () => {
    const notices = new ArchMagusNotices();
    assert.deepEqual(notices.update(here(8, 64), 7, true), []);
    assert.deepEqual(notices.update(here(8, 64), 7, false), [], 'the arrival is not told late');
    assert.deepEqual(notices.update(here(8, 0), 7, false), [note('unprotected', UNPROTECTED, 5000)]);
  });

  test('entering an arena with an Arch Magus present announces it on the first update', () => {
    const notices = new ArchMagusNotices();
    assert.deepEqual(notices.update(here(0, 0), 7), [note('godHere', 'A level 50 Arch Magus is testing here.', 8000)]);
    assert.deepEqual(notices.update(here(0, 0), 7), []);
  });
});
