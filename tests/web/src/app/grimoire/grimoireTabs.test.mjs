import { test } from 'node:test';
import assert from 'node:assert/strict';
import { GrimoireEditor } from '../../../../../web/src/app/grimoire/grimoireEditor.js';
import { StatsEditor } from '../../../../../web/src/app/grimoire/statsEditor.js';
import { tileMark, tileRuneIndex } from '../../../../../web/src/app/grimoire/questsFeatsTab.js';
import { runeAlphabet } from '../../../../../web/engine/src/feats/runes.js';
import { defaultStatRules } from '../../../../../web/engine/src/rules/progressionRules.js';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { scriptedHost } from './scriptedHost.mjs';
import { tones, toneColours, toneNames } from '../../../../../web/engine/src/game/classes/magesTable.js';

function editor(options = {}, tab = 'appearance') {
  const storage = installMemoryStorage();
  const host = scriptedHost(options);
  return { ed: new GrimoireEditor(host, tab, { storage }), host, storage };
}

const look = (id, name, flags, extra = {}) => ({ id, name, flags, ...extra });

test('appearance pages: ordinary mages, reward mages, then looks; the page button and its title', async () => {
  const looks = { rows: [look('wolf', 'Wolf Pelt', 1 | 64, { season: 1, rank: 3 }), look('crown', 'Old Crown', 32, { season: 1 }), look('staff', 'Staff Robe', 1 | 16)], current: '', flags: 0 };
  const { ed } = editor({ looks, unlockedMages: [] });
  ed.askLooks();
  await ed.idle();
  const kinds = ed.pages().map((p) => `${p.kind}:${p.group}:${p.items.length}`);
  assert.deepEqual(kinds, ['mage:ordinary:6', 'mage:ordinary:1', 'mage:reward:2', 'look:ordinary:2', 'look:admin:1']);
  let view = ed.appearanceView();
  assert.equal(view.pageHeading, 'Your mage · worn in the arena · 1 / 3');
  assert.deepEqual([view.more.label, view.more.disabled, view.more.title], ['More ›', false, 'The next picker page']);
  ed.press('model-more');
  ed.press('model-more');
  view = ed.appearanceView();
  assert.equal(view.pageHeading, 'Reward mages · worn in the arena · 3 / 3');
  const harvest = view.cards[0];
  assert.deepEqual([harvest.tag, harvest.disabled], ['LOCKED', true]);
  assert.match(harvest.title, /^Harvest Mage - locked: /);
  assert.equal(ed.press('model-male'), 'none', 'a locked reward mage is seen, not picked');
  ed.press('model-more');
  view = ed.appearanceView();
  assert.equal(view.pageHeading, 'Reward looks · 1 of 1');
  assert.deepEqual(view.cards.map((c) => [c.name, c.tag, c.disabled]), [['S1 · Wolf Pelt', '', false], ['S1 · Old Crown', 'RETIRED', true]]);
  assert.equal(view.cards[1].title, 'S1 · Old Crown - locked: a Season 1 reward (retired)');
  ed.press('model-more');
  view = ed.appearanceView();
  assert.equal(view.pageHeading, 'Admin looks · 1 of 1');
  assert.equal(view.more.label, '‹ Mages');
  ed.press('model-more');
  assert.equal(ed.page, 0, 'the page button wraps');
  // A single page: the button is off and says why.
  ed.mages = ['male', 'female'];
  ed.looks = { rows: [], current: '' };
  view = ed.appearanceView();
  assert.deepEqual([view.more.disabled, view.more.title], [true, 'No reward looks yet']);
});

test('appearance picks: a look then a mage clears the look; saving sends the mage, then asks the looks again', async () => {
  const looks = { rows: [look('wolf', 'Wolf Pelt', 1)], current: '' };
  const { ed, host } = editor({ looks, chosenMage: 'male' });
  ed.askLooks();
  await ed.idle();
  host.calls.length = 0;
  ed.page = 3;
  ed.press('model-male');
  assert.equal(ed.pickedLook, 'wolf');
  assert.equal(ed.appearanceView().palettes[0].disabled, true, 'no palettes while a look is previewed');
  assert.equal(ed.press('tone-fair'), 'none', 'no tone while a look is picked');
  ed.page = 0;
  ed.press('model-female');
  assert.equal(ed.pickedLook, undefined);
  ed.press('tone-fair');
  assert.equal(ed.appearanceDirty, true);
  ed.press('save');
  await ed.idle();
  assert.deepEqual(host.calls, [['mage', 'female'], ['tone', 'fair'], ['looks']]);
  assert.equal(ed.note, 'Saved.');
  assert.equal(ed.appearanceDirty, false);
  // A look picked and saved: only the look goes, and its note is kept.
  ed.page = 3;
  ed.press('model-male');
  host.calls.length = 0;
  ed.press('save');
  await ed.idle();
  assert.deepEqual(host.calls, [['looks', 'wolf']]);
  assert.equal(ed.note, 'Arena look saved.');
});

test('appearance: turning wraps through eight views; a mage not ready is SOON and cannot be picked', () => {
  const { ed } = editor({ readyMages: ['male'] });
  for (let i = 0; i < 7; i++) ed.press('rotate-right');
  assert.equal(ed.appearanceView().preview.line, 'Front left · 8 / 8');
  ed.press('rotate-right');
  assert.equal(ed.view, 0);
  ed.press('rotate-left');
  assert.equal(ed.view, 7);
  const female = ed.appearanceView().cards[1];
  assert.deepEqual([female.tag, female.disabled, female.title], ['SOON', true, 'Rune-Weaver - coming soon']);
  assert.equal(ed.press('model-female'), 'none');
  assert.equal(ed.appearanceView().cards[0].title, 'Archmage (your mage now)');
  assert.equal(ed.press('palette-reed'), 'draw');
  assert.equal(ed.press('palette-nope'), 'none');
});

test('appearance tones and palettes: the eight swatches then Default, the picked one marked; a palette reaches the preview', () => {
  const { ed } = editor({ chosenTone: 'fair' });
  let view = ed.appearanceView();
  const buttons = view.tones.buttons;
  assert.deepEqual(buttons.map((b) => b.id), [...tones, 'default']);
  assert.deepEqual(buttons.map((b) => b.colour), [...tones.map((t) => toneColours[t]), undefined]);
  assert.deepEqual([buttons[1].title, buttons[1].name, buttons[1].on], [toneNames.fair, `Skin tone: ${toneNames.fair}`, true]);
  assert.deepEqual([buttons[8].label, buttons[8].title, buttons[8].name, buttons[8].on], ['Default', "The mage's own skin tone", "Skin tone: the mage's own", false]);
  ed.press('tone-default');
  view = ed.appearanceView();
  assert.deepEqual(view.tones.buttons.filter((b) => b.on).map((b) => b.id), ['default']);
  assert.equal(view.preview.tone, undefined);
  assert.equal(ed.press('tone-green'), 'none', 'no such tone');
  assert.equal(view.preview.palette, 'neutral');
  ed.press('palette-moon');
  view = ed.appearanceView();
  assert.equal(view.preview.palette, 'moon');
  assert.deepEqual(view.palettes.filter((p) => p.on).map((p) => p.label), ['Veil']);
});

const quest = (label, flags, extra = {}) => ({ kind: 2, flags, class: 255, progress: 1, target: 3, points: 10, label, ...extra });

test('the quests tab: three cards a page, dailies first; a reroll asks and takes the answer', async () => {
  const quests = {
    flags: 1, rerolls: 1, rank: 0, ranks: 0, points: 0, nextPoints: 0,
    quests: [quest('Win a match as a Thaumaturge', 2), quest('Win', 0), quest('Heal', 1), quest('Raise', 8), quest('Pools', 0)],
  };
  const { ed, host } = editor({ quests }, 'quests');
  assert.equal(ed.questsView().status.text, 'Loading the quests…');
  ed.askQuests();
  await ed.idle();
  let view = ed.questsView(0);
  assert.deepEqual(view.cards.map((c) => c.label), ['Win', 'Heal', 'Raise']);
  assert.deepEqual(view.cards.map((c) => c.claim.label), ['Reroll', 'Done', 'Reroll']);
  assert.equal(view.cards[1].progress, 'Done');
  ed.press('q-next');
  view = ed.questsView(0);
  assert.deepEqual(view.cards.map((c) => c?.label), ['Pools', 'Win a match as an Elementalist', undefined]);
  assert.equal(view.cards[1].kindLine, 'Weekly · wins');
  assert.equal(view.cards[1].claim.enabled, false, 'a weekly is never rerollable');
  ed.press('q-next');
  assert.equal(ed.questPage, 0, 'paging wraps');
  assert.equal(ed.press('q-step', -1), 'none', 'the wheel does not wrap');
  host.calls.length = 0;
  ed.press('claim-0');
  await ed.idle();
  assert.deepEqual(host.calls, [['confirm', 'Reroll Win? It uses your free reroll for today.', 'Reroll quest', 'Reroll'], ['reroll', 0]]);
  // No quests: the first card says so.
  const { ed: none } = editor({ quests: { flags: 1, quests: [] } }, 'quests');
  none.askQuests();
  await none.idle();
  assert.equal(none.questsView().cards[0].label, 'No quests now');
});

const feat = (id, extra = {}) => ({ id, name: `Feat ${id}`, description: 'Do it.', icon: 'badge:star', category: 0, tier: 1, flags: 1, class: 255, at: 1000 + Number(id.slice(1)), value: 1, target: 1, ...extra });

test('the feats tab: a size change keeps the selected item in sight; filters reset the page and are stored', async () => {
  const rows = Array.from({ length: 14 }, (_, i) => feat(`f${i + 1}`));
  const { ed, storage } = editor({ feats: { flags: 0, rows } }, 'feats');
  assert.equal(ed.featsView().message, 'Loading…');
  ed.askFeats();
  await ed.idle();
  assert.equal(ed.featSize, 'm');
  ed.press('f-next');
  ed.press('feat-2');
  const ninth = ed.featsView().tiles[2].id;
  ed.press('fs-s');
  assert.deepEqual([ed.featPage, ed.featSel], [0, 8]);
  assert.equal(ed.featsView().tiles[8].id, ninth);
  assert.equal(ed.featsView().tiles[8].selected, true);
  assert.deepEqual(JSON.parse(storage.getItem('mw.feats.view')), { filter: 'all', size: 's' });
  ed.press('fs-l');
  assert.deepEqual([ed.featPage, ed.featSel], [2, 0], 'item 9 on the third page of four');
  ed.press('ff-done');
  assert.deepEqual([ed.featPage, ed.featSel], [0, 0]);
  assert.equal(ed.featsView().status.text, 'Completed: 14 · page 1 / 4');
  ed.press('ff-all');
  assert.equal(ed.featsView().status.text, '14 earned · 0 in progress · 0 to find · page 1 / 4');
});

test('feat tiles: a secret shows no progress; the Arch Magus answer shows no tiles', async () => {
  const rows = [feat('s1', { flags: 4, value: 2, target: 5, name: 'Hidden Thing' }), feat('g1', { flags: 0, value: 2, target: 5 })];
  const { ed } = editor({ feats: { flags: 0, rows } }, 'feats');
  ed.askFeats();
  await ed.idle();
  const tiles = ed.featsView().tiles;
  const secret = tiles.find((t) => t.id === 's1');
  assert.deepEqual([secret.name, secret.title, secret.bar, secret.description], ['???', 'A hidden feat', null, 'Earn it to see what it was.']);
  assert.deepEqual(secret.mark, { runes: ['heth'] });
  const going = tiles.find((t) => t.id === 'g1');
  assert.deepEqual([going.state, going.cls, going.title], ['2 / 5', 'going', 'Feat g1: Do it. (2 / 5)']);
  const { ed: arch } = editor({ feats: { flags: 2, rows } }, 'feats');
  arch.askFeats();
  await arch.idle();
  const view = arch.featsView();
  assert.deepEqual([view.tiles.length, view.message, view.status.text], [0, 'An Arch Magus earns no Feats: its matches and fights are not counted.', '']);
});

test('tile marks: runes of a rune icon, the hashed rune otherwise, fall-backs for art', () => {
  // h = h × 31 + code, as an unsigned 32-bit number: "ab" is 97 × 31 + 98 = 3105.
  assert.equal(tileRuneIndex('ab'), 3105 % 16);
  assert.equal(tileRuneIndex('', 'ab'), 3105 % 16, 'the name stands in for an empty id');
  const long = 'a'.repeat(40);
  let h = 0;
  for (const c of long) h = (h * 31 + c.charCodeAt(0)) % 2 ** 32;
  assert.equal(tileRuneIndex(long), h % 16, 'wraps at 32 bits');
  assert.deepEqual(tileMark({ id: 'ab', icon: 'badge:star' }), { runes: [runeAlphabet[3105 % 16].key] });
  assert.deepEqual(tileMark({ id: 'x', icon: 'rune:dor' }), { runes: ['dor'] });
  assert.equal(tileMark({ id: 'x', icon: 'glyph:paths' }).runes.length, 4);
  assert.deepEqual(tileMark({ id: 'x', icon: 'ult:empower' }), { ult: 'empower', fallback: 'ar' });
  assert.deepEqual(tileMark({ id: 'x', icon: 'art:desecrator' }), { art: 'desecrator', fallback: 'esh' });
});

// ---- The stats screen's model.

function stats(options = {}) {
  const calls = [];
  const answers = [...(options.answers ?? [])];
  const host = {
    name: 'Mira', discipline: 'Elementalist', classId: 0, level: 10, experience: 5000, maxLevel: 50, god: false,
    stored: [80, 80, 80, 80, 80, 80, 80, 80, 80, 80], points: 3, rules: defaultStatRules, castDelayMs: 500, resetsLeft: 2,
    async save(values) { calls.push(['save', values]); if (options.failSave) throw options.failSave; },
    async confirm(text, primary) { calls.push(['confirm', text, primary]); return answers.length ? answers.shift() : true; },
    async resetStats() { calls.push(['reset']); return { statPoints: 40 }; },
    ...options.host,
  };
  return { st: new StatsEditor(host), host, calls };
}

test('stats: three points then none; taking one back allows another', () => {
  const { st } = stats();
  assert.deepEqual([st.add(0), st.add(0), st.add(0), st.add(0)], [true, true, true, false]);
  assert.equal(st.rows()[0].canAdd, false);
  assert.equal(st.status().text, '0 of 3 stat points left · 3 chosen: Save to spend them');
  assert.equal(st.take(0), true);
  assert.equal(st.rows()[0].canAdd, true);
  assert.equal(st.head(), 'Mira · 1 point to spend · 2 resets left');
});

test('stats: a stored 120 is not taken below; 200 is the cap', () => {
  const { st } = stats({ host: { stored: [120, 200, 80, 80, 80, 80, 80, 80, 80, 80] } });
  assert.equal(st.take(0), false);
  assert.equal(st.add(1), false);
  assert.equal(st.rows()[1].canAdd, false);
  st.add(0);
  assert.equal(st.take(0), true);
  assert.equal(st.pending[0], 120);
});

test('stats: saving asks the spend question and keeps the points spent; a refusal says so', async () => {
  const { st, calls } = stats();
  st.add(0);
  st.add(0);
  st.add(9);
  assert.equal(await st.save(), true);
  assert.deepEqual(calls[0], ['confirm', 'Spend 3 stat points: Agility +2, Strength +1? Only Reset stats gives them back.', 'Spend']);
  assert.deepEqual(calls[1], ['save', [82, 80, 80, 80, 80, 80, 80, 80, 80, 81]]);
  assert.deepEqual([st.note, st.dirty, st.points], ['Saved: the points are spent.', false, 0]);
  assert.equal(await st.save(), false, 'nothing to save');
  const { st: refused } = stats({ failSave: new Error('') });
  refused.add(2);
  await refused.save();
  assert.deepEqual([refused.note, refused.bad, refused.dirty], ['The server refused.', true, true]);
  const { st: declined, calls: none } = stats({ answers: [false] });
  declined.add(2);
  assert.equal(await declined.save(), false);
  assert.equal(none.length, 1);
});

test('stats: the reset is blocked with nothing spent, else asks and reports the points', async () => {
  const { st } = stats();
  assert.equal(st.resetBlocked(), 'There are no stat points to return: every stat is at 80.');
  const { st: spent, calls } = stats({ host: { stored: [90, 80, 80, 80, 80, 80, 80, 80, 80, 80], resetsLeft: 1 } });
  assert.equal(spent.resetsText(), '1 reset left');
  assert.equal(await spent.reset(), true);
  assert.equal(calls[0][1], 'Return all stat points? Your stats go back to 80 and every point is yours to spend again.');
  assert.match(spent.note, /^Stats reset: 40 stat points are yours to spend again \(\d+ resets? left\)\.$/);
  const { st: none } = stats({ host: { stored: [90, 80, 80, 80, 80, 80, 80, 80, 80, 80], resetsLeft: 0 } });
  assert.equal(none.resetBlocked(), 'No stat resets left for this character.');
  const { st: unlimited } = stats({ host: { resetsLeft: 255 } });
  assert.equal(unlimited.resetsText(), '');
  const { st: off } = stats({ host: { resetStats: undefined } });
  assert.equal(off.resetBlocked(), 'Not offered here.');
});

test("stats: an Arch Magus's stats are fixed", () => {
  const { st } = stats({ host: { god: true, classId: 4, stored: Array(10).fill(200), points: 0 } });
  assert.equal(st.add(0), false);
  assert.equal(st.status().text, "An Arch Magus's stats are fixed at the most any stat can do.");
  assert.equal(st.head(), 'Mira · fixed stats');
  assert.equal(st.resetBlocked(), 'Not offered here.');
  const { st: none } = stats({ host: { points: 0 } });
  assert.equal(none.status().text, 'No stat points to spend: you get 5 each level.');
  const d = stats().st;
  d.add(1);
  const [health] = d.derived();
  assert.equal(health.changed, true);
  assert.match(health.text, /^Health: \d+ → \d+$/);
  assert.match(d.level().detail, /experience to level 11$/);
});
