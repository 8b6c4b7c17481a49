import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  accountSummary, characterSummary, emptyFeatsText, featCounts, featDate, featEarnedText, featGroups, featItems, featProgressText,
  featState, featView, featsGuildCard, loadFeatView, saveFeatView,
} from '../../../../../web/src/app/feats/featViews.js';
import { registeredFeat } from '../../../../../web/engine/src/feats/featRegistry.js';
import { installMemoryStorage } from '../memoryStorage.mjs';

// A feats row: flags 1 earned, 2 backfilled, 4 hidden, 8 account, 16 manual, 32 off.
const row = (id, fields = {}) => ({
  id, name: id, description: `About ${id}.`, icon: 'rune:ar', category: 0, tier: 1, flags: 0, class: 255, at: 0, value: 0, target: 10, ...fields,
});
const ids = (items) => items.map((i) => i.id);

test('items from rows: flags, progress, dates and the chat-badge registry', () => {
  const [a, b, c, d] = featItems({ rows: [
    row('a', { flags: 1 | 2, at: 1000, value: 3, name: 'Quite Unique Feat', icon: 'rune:esh', tier: 4 }),
    row('b', { flags: 4, value: 4 }),
    row('c', { flags: 8 | 16 | 32, category: 99, class: 2, value: 30 }),
    row('d', { target: 0 }),
  ] });
  assert.deepEqual([a.earned, a.backfilled, a.at, a.progress, a.tierName, a.category, a.categoryLabel], [true, true, 1_000_000, 1, 'Mithril', 'kills', 'Kills']);
  assert.deepEqual([b.hidden, b.secret, b.progress], [true, true, 0.4]);
  assert.deepEqual([c.account, c.manual, c.off, c.cls, c.progress, c.category], [true, true, true, 2, 1, 'special']);
  assert.deepEqual([d.progress, d.cls], [0, -1]);
  assert.deepEqual(registeredFeat('Quite Unique Feat'), { icon: 'rune:esh', tier: 4 });
});

test('"done": not backfilled first, then newest, higher tier, name', () => {
  const items = featItems({ rows: [
    row('old', { flags: 1 | 2, at: 900 }), row('b', { flags: 1, at: 500, tier: 1 }), row('a', { flags: 1, at: 500, tier: 1 }),
    row('t', { flags: 1, at: 500, tier: 3 }), row('new', { flags: 1, at: 800 }), row('no', { value: 5 }),
  ] });
  assert.deepEqual(ids(featView(items, 'done')), ['new', 't', 'a', 'b', 'old']);
});

test('"going": one per family (the smallest target), no secrets, only started ones', () => {
  const items = featItems({ rows: [
    row('k5', { description: 'Kill 5 players.', value: 3, target: 5 }),
    row('k10', { description: 'Kill 10 players.', value: 3, target: 10 }),
    row('k1000', { description: 'Kill 1,000 players.', value: 3, target: 1000 }),
    row('w', { description: 'Win 3 matches.', value: 2, target: 3, icon: 'rune:esh' }),
    row('s', { flags: 4, value: 9, target: 10, description: 'Secret 10.' }),
    row('z', { value: 0, description: 'Heal 10.' }),
    row('off', { flags: 32, value: 9, description: 'Off 10.' }),
    row('earned5', { flags: 1, description: 'Raise 5.', value: 5, target: 5 }),
    row('r10', { description: 'Raise 10.', value: 5, target: 10 }),
  ] });
  assert.deepEqual(ids(featView(items, 'going')), ['w', 'k5', 'r10']);
  assert.deepEqual(featCounts(items), { all: 9, going: 3, done: 1 });
});

test('"all" on the Grimoire: earned (newest first), in progress (closest first), locked, secret', () => {
  const items = featItems({ rows: [
    row('lock'), row('sec', { flags: 4, value: 5 }), row('e1', { flags: 1, at: 10 }), row('g1', { value: 2 }), row('g2', { value: 8 }),
    row('e2', { flags: 1, at: 20 }), row('esec', { flags: 1 | 4, at: 5 }),
  ] });
  assert.deepEqual(ids(featView(items, 'all')), ['e2', 'e1', 'esec', 'g2', 'g1', 'lock', 'sec']);
});

test('"all" in the panel: by category in the category order, earned first, then target, tier and name', () => {
  const items = featItems({ rows: [
    row('v', { category: 1 }), row('k20', { target: 20 }), row('k5', { target: 5, tier: 2 }), row('k5b', { target: 5, tier: 1 }),
    row('ke', { flags: 1, target: 50 }), row('x', { category: 77 }),
  ] });
  assert.deepEqual(featGroups(items).map((g) => [g.label, g.earned, g.total, ids(g.items)]), [
    ['Kills', 1, 4, ['ke', 'k5b', 'k5', 'k20']], ['Victories', 0, 1, ['v']], ['Special', 0, 1, ['x']],
  ]);
});

test('texts: dates, progress, states, summaries and empty views', () => {
  const at = new Date(2026, 2, 5, 12).getTime() / 1000;
  const [earned, backfilled, secret, going, locked, account] = featItems({ rows: [
    row('e', { flags: 1, at }), row('b', { flags: 1 | 2, at }), row('s', { flags: 4, value: 3 }), row('g', { value: 30, target: 1000 }),
    row('l'), row('acc', { flags: 1 | 8, at }),
  ] });
  assert.equal(featDate(earned.at), '5 Mar 2026');
  assert.equal(featDate(0), '');
  assert.equal(featDate(Number.NaN), '');
  assert.deepEqual([featEarnedText(earned), featEarnedText(backfilled), featEarnedText(going)], ['5 Mar 2026', 'earned before 5 Mar 2026', '']);
  assert.deepEqual([featProgressText(going), featProgressText(secret)], ['30 / 1,000', '']);
  assert.deepEqual([earned, secret, going, locked].map(featState), ['Earned', 'Hidden', 'In progress', 'Locked']);
  assert.equal(characterSummary([earned, backfilled, secret, going, locked, account]), '2 of 5 Feats');
  assert.equal(accountSummary({ flags: 1, accountEarned: 7, accountTotal: 90 }), 'Your account: 7 of 90 different Feats earned');
  assert.equal(accountSummary({ flags: 0, accountEarned: 7, accountTotal: 90 }), '');
  assert.equal(accountSummary({ flags: 1, accountEarned: 0, accountTotal: 0 }), '');
  assert.equal(emptyFeatsText('done'), 'No Feats yet - win a match, level up or make your first kill.');
  assert.equal(emptyFeatsText('all'), 'No Feats to show.');
});

test('the stored view: defaults, each part on its own, the legacy key read once', () => {
  const storage = installMemoryStorage();
  assert.deepEqual(loadFeatView(storage), { filter: 'all', size: 'm' });
  const table = [
    ['{"filter":"done","size":"xl"}', { filter: 'done', size: 'm' }],
    ['{"filter":"nope","size":"s"}', { filter: 'all', size: 's' }],
    ['not json', { filter: 'all', size: 'm' }],
    ['{"filter":"going","size":"l"}', { filter: 'going', size: 'l' }],
  ];
  for (const [raw, want] of table) {
    storage.items.set('mw.feats.view', raw);
    assert.deepEqual(loadFeatView(storage), want, raw);
  }
  storage.items.clear();
  storage.items.set('vq.feats.tab', 'earned');
  assert.deepEqual(loadFeatView(storage), { filter: 'done', size: 'm' });
  storage.items.set('vq.feats.tab', 'next');
  assert.deepEqual(loadFeatView(storage), { filter: 'done', size: 'm' }, 'the legacy key is read once');
  storage.items.clear();
  storage.items.set('vq.feats.tab', 'next');
  assert.deepEqual(loadFeatView(storage), { filter: 'going', size: 'm' });
  saveFeatView({ filter: 'done', size: 's' }, storage);
  assert.equal(storage.items.get('mw.feats.view'), '{"filter":"done","size":"s"}');
  storage.broken = true;
  assert.deepEqual(loadFeatView(storage), { filter: 'all', size: 'm' }, 'a storage that throws');
  assert.doesNotThrow(() => saveFeatView({ filter: 'done', size: 's' }, storage));
});

test('the guild card: a guild-mate in the viewer\'s guild, a guild known by name, an archived guild, no guild', () => {
  const member = {
    name: 'Zed', level: 31, class: 1, leader: true, experience: 12000, kills: 40, botKills: 5, deaths: 7, raises: 1, wins: 3, matches: 9, hours: 2.5,
  };
  const mine = { name: 'Iron Wolves', tag: 'IRW', archived: false, members: [member] };
  const tags = new Map([['ann', { tag: 'OAK', name: 'Oaken Circle' }]]);
  const guildOf = (name) => tags.get(String(name).toLowerCase());
  const cases = [
    ['zED', { mine }, {
      guild: 'Guild: Iron Wolves [IRW] · Leader',
      mate: 'Guild-mate: level 31 Runewright · 12,000 exp · 40 kills (5 bots) · 7 deaths · 1 raises · 3 wins of 9 matches · 2.5 h played',
    }],
    ['Ann', { mine }, { guild: 'Guild: Oaken Circle [OAK]', mate: '' }],
    ['Zed', { mine: { ...mine, archived: true } }, undefined],
    ['Bob', undefined, undefined],
  ];
  for (const [name, info, want] of cases) assert.deepEqual(featsGuildCard(name, info, guildOf), want, name);
  assert.deepEqual(featsGuildCard('Zed', { mine: { ...mine, members: [{ ...member, leader: false }] } }, guildOf).guild, 'Guild: Iron Wolves [IRW]');
});
