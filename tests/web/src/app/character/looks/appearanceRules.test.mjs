import { test } from 'node:test';
import assert from 'node:assert/strict';
import { AppearanceChoice, lookLabel, wornLookLabel } from '../../../../../../web/src/app/character/looks/appearanceRules.js';
import { skinLabel } from '../../../../../../web/src/app/character/spells/rowRules.js';

// Look and skin row flags: 1 wearable, 2 worn, 16 admin, 32 past, 64 upcoming.
const row = (id, flags, extra = {}) => ({ id, name: extra.name ?? id, model: 6, wire: 9, flags, rank: 0, ...extra });
// A record wearing the Ash Seer (wire 4) in the fair tone (wire 2).
const seer = { name: 'Mira', model: 3, mage: 4, tone: 2 };
const view = (rows, current = '', flags = 0) => ({ slot: 0, flags, current, note: '', rows });

function choiceFor(record = seer, v = view([]), options = {}) {
  const c = new AppearanceChoice({ character: record, ...options });
  c.setReady(options.ready ?? ['male', 'female', 'seer', 'warden', 'harvest-mage', 'hallow-male']);
  c.setView(v);
  return c;
}

test('picking: locked, not offered and figure-less mages are refused; a mage or tone clears a picked look', () => {
  const rows = [row('jack-o-lantern', 1, { name: "Jack-o'-Lantern" })];
  const table = [
    // [what, account options, mage id, picked]
    ['an ordinary mage with a figure', {}, 'warden', true],
    ['a reward mage the account lacks', {}, 'harvest-mage', false],
    ['a reward mage the account unlocked', { unlockedMages: ['harvest-mage'] }, 'harvest-mage', true],
    ['an admin mage for a player', {}, 'hallow-male', false],
    ['an admin mage for an administrator', { admin: true }, 'hallow-male', true],
    ['a mage without a figure', {}, 'tide', false],
    ['no such mage', {}, 'dragon', false],
  ];
  for (const [what, options, id, picked] of table) {
    const c = choiceFor(seer, view(rows), options);
    c.pickLook('jack-o-lantern');
    assert.equal(c.pickMage(id), picked, what);
    assert.equal(c.pickedMage, picked ? id : 'seer', what);
    assert.equal(c.pickedLook, picked ? undefined : 'jack-o-lantern', `${what}: the look stays unless a mage is picked`);
  }
  // A reward mage is unlocked too by a wearable row carrying its unlock key.
  const viaRow = choiceFor(seer, view([row('harvest-mage', 1)]));
  assert.equal(viaRow.pickMage('harvest-mage'), true);
  const c = choiceFor(seer, view(rows));
  c.pickLook('jack-o-lantern');
  assert.equal(c.pickTone('deep-brown'), true);
  assert.equal(c.pickedLook, undefined, 'a tone clears the picked look');
  assert.equal(c.pickTone('plaid'), false, 'not a tone');
  assert.equal(c.pickLook('not-a-row'), false, 'only a row of the view');
});

test('the save label, what a save sends, and the mage card tags', () => {
  const jack = row('jack-o-lantern', 1 | 2, { name: "Jack-o'-Lantern" });
  // Wearing a reward look: any mage picked replaces it, even the saved one.
  const wearing = choiceFor(seer, view([jack], 'jack-o-lantern'));
  assert.equal(wearing.pickedLook, 'jack-o-lantern', 'the worn look is picked at the start');
  assert.equal(wearing.canSave, false, 'a picked look saves nothing');
  wearing.pickMage('seer');
  assert.equal(wearing.saveLabel, "Wear mage instead of Jack-o'-Lantern");
  assert.equal(wearing.canSave, true);
  assert.deepEqual(wearing.saveSteps, [['mage', 'seer']], 'the saved mage is sent again');
  assert.equal(wearing.tag(wearing.offered.find((m) => m.id === 'seer')), '', 'not "Wearing" while a look is worn');

  const plain = choiceFor(seer, view([]));
  assert.equal(plain.saveLabel, 'Wearing this mage');
  assert.equal(plain.canSave, false);
  assert.equal(plain.preview.current, true);
  plain.pickTone(undefined);
  assert.equal(plain.saveLabel, 'Save appearance');
  assert.deepEqual(plain.saveSteps, [['tone', '']], 'the mage\'s own tone is sent as ""');
  plain.pickMage('warden');
  assert.deepEqual(plain.saveSteps, [['mage', 'warden'], ['tone', '']]);

  const before = new AppearanceChoice({ character: seer });
  assert.equal(before.saveLabel, 'Save appearance', 'no view yet');

  const inPlay = choiceFor(seer, view([], '', 2));
  inPlay.pickMage('warden');
  assert.equal(inPlay.canSave, false, 'in play nothing is saved');

  const tags = choiceFor(seer, view([]), { ready: ['male', 'seer', 'harvest-mage'] });
  const tagOf = (id) => tags.tag(tags.offered.find((m) => m.id === id));
  assert.deepEqual(['seer', 'harvest-mage', 'male', 'warden'].map(tagOf), ['Wearing', 'Locked', '', 'SOON']);
  assert.equal(tags.title(tags.offered.find((m) => m.id === 'warden')), 'Hooded Sentinel: coming soon');
  const admin = choiceFor(seer, view([]), { admin: true });
  assert.equal(admin.title(admin.offered.find((m) => m.id === 'hallow-male')), 'Hallowlight Archmage: Admin (administrators only)');
});

test('look and skin labels: worn, admin, past season wearable and retired, upcoming with and without rank, unknown', () => {
  const looks = [
    // [row, worn, label]
    [row('jack-o-lantern', 1 | 2), true, 'Wearing'],
    [row('chaos-goblin-look', 1 | 16), false, 'admin'],
    [row('jack-o-lantern', 1 | 32), false, 'Season 1'],
    [row('jack-o-lantern', 32), false, 'Season 1 - retired'],
    [row('frost-op', 64, { rank: 5 }), false, 'Season 2: rank 5'],
    [row('frost-op', 64), false, 'Season 2 reward'],
    [row('frost-op', 0, { rank: 3 }), false, 'Unlocked at season rank 3'],
    [row('frost-op', 0), false, 'A reward: not unlocked yet'],
    [row('frost-op', 1), false, ''],
    [row('mystery', 32), false, 'Past season - retired'],
    [row('mystery', 64, { rank: 4 }), false, 'Next season: rank 4'],
    [row('mystery', 0, { rank: 9 }), false, 'Unlocked at season rank 9'],
    [row('mystery', 0), false, 'Locked'],
  ];
  for (const [r, worn, label] of looks) assert.equal(lookLabel(r, worn), label, `${r.id} ${r.flags}`);
  assert.equal(wornLookLabel(row('jack-o-lantern', 1 | 2 | 32)), 'Wearing - Season 1 reward');
  assert.equal(wornLookLabel(row('frost-op', 1 | 2)), 'Wearing');

  const skins = [
    [row('pumpkin-ball', 1 | 2), 'Equipped'],
    [row('pumpkin-ball', 1 | 16), 'admin'],
    [row('pumpkin-ball', 32), 'Season 1 - retired'],
    [row('snowball', 1 | 32), 'Season 2'],
    [row('mystery', 64, { season: 3, rank: 6 }), 'Season 3: rank 6'],
    [row('snowball', 0, { rank: 2 }), 'Unlocked at season rank 2'],
    [row('snowball', 0), 'A reward: not unlocked yet'],
    [row('mystery', 0), 'Locked'],
  ];
  for (const [r, label] of skins) assert.equal(skinLabel(r), label, `${r.id} ${r.flags}`);
});
