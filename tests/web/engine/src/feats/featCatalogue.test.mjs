import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { featById, featCatalogue, tierByRule } from '../../../../../web/engine/src/feats/featCatalogue.js';
import { parseFeatIcon } from '../../../../../web/engine/src/feats/featIcon.js';
import { featCategories } from '../../../../../web/engine/src/feats/featsTable.js';

describe('the feat catalogue', () => {
  test('226 distinct ids, every feat enabled, in a known category', () => {
    assert.equal(featCatalogue.length, 226);
    assert.equal(new Set(featCatalogue.map((f) => f.id)).size, 226);
    const categories = new Set(featCategories.map((c) => c.id));
    for (const f of featCatalogue) {
      assert.equal(f.enabled, true, f.id);
      assert.ok(categories.has(f.category), f.id);
      assert.ok(f.name && f.description, f.id);
    }
  });

  test('four hidden feats: three special, one defeat', () => {
    assert.deepEqual(featCatalogue.filter((f) => f.hidden).map((f) => [f.name, f.category]), [
      ['Frequent Flier to Elysium', 'defeats'],
      ['Elemental Trinity', 'special'],
      ['Void and Mana', 'special'],
      ['Unstoppable', 'special'],
    ]);
  });

  test('every icon names runes or is an art or emblem form', () => {
    for (const f of featCatalogue) {
      const icon = parseFeatIcon(f.icon);
      const drawn = icon.runes.length > 0 || ['art', 'ult', 'image', 'badge'].includes(icon.kind);
      assert.ok(drawn, `${f.id}: ${f.icon}`);
    }
  });

  test('the families come in their order', () => {
    const families = [];
    for (const f of featCatalogue) {
      const family = f.id.replace(/-\d+$/, '').replace(/^(class-[a-z]+|kills-[a-z]+|escort|epic|druid|bard|elements)-.*$/, '$1');
      if (families.at(-1) !== family) families.push(family);
    }
    assert.deepEqual(families.slice(0, 16), [
      'kills-players', 'kills-bots', 'kills-all', 'multikill', 'wins', 'wins-ctf', 'bg-finished', 'bg-won', 'level',
      'class-thaumaturge', 'class-glyphist', 'class-seer', 'class-votary', 'losses', 'deaths', 'draws',
    ]);
    assert.deepEqual(families.slice(-5), ['druid', 'class-druid', 'druid', 'bard', 'class-bard']);
    const ids = featCatalogue.map((f) => f.id);
    assert.ok(ids.indexOf('shares-1') < ids.indexOf('escort-matches-1'));
    assert.ok(ids.indexOf('escort-forge-1') < ids.indexOf('ultuses-1'));
    assert.ok(ids.indexOf('ultkills-50') < ids.indexOf('epic-matches-1'));
    assert.ok(ids.indexOf('druid-slams-250') < ids.indexOf('class-druid-5'));
    assert.ok(ids.indexOf('class-druid-43') < ids.indexOf('druid-yanks-1'));
    assert.equal(ids.at(-1), 'class-bard-50');
    assert.equal(ids.at(-2), 'class-bard-43');
  });

  const tiers = [
    // [threshold, steps, tier]
    [1, [10, 50, 500, 2000], 1],
    [10, [10, 50, 500, 2000], 2],
    [499, [10, 50, 500, 2000], 3],
    [10000, [10, 50, 500, 2000], 5],
    [43, [10, 20, 30, 40], 5],
    [5, [5, 15, 25, 50], 2],
  ];
  for (const [threshold, steps, tier] of tiers) {
    test(`threshold ${threshold} over steps ${steps}: tier ${tier}`, () => assert.equal(tierByRule(threshold, steps), tier));
  }

  const feats = [
    // [id, name, icon, tier, description, criteria]
    ['kills-players-1', 'First Blood', 'rune:esh', 1, 'Kill your first player.', { counter: 'kills', threshold: 1, who: 'players' }],
    ['kills-bots-10000', 'The Tireless', 'rune:jor', 5, 'Kill 10,000 bots.', { counter: 'kills', threshold: 10000, who: 'bots' }],
    ['kills-all-500', 'Firestorm', 'rune:fen', 4, 'Kill 500 foes, players or bots.', { counter: 'kills', threshold: 500, who: 'all' }],
    ['multikill-4', 'Fourfold Fury', 'rune:bel', 2, 'Quad kill: kill 4 foes, each within 6 s of the last.', { counter: 'bestChain', threshold: 4 }],
    ['wins-250', 'Undying Banner', 'rune:ith', 4, 'Win 250 matches, in any arena.', { counter: 'wins', threshold: 250 }],
    ['wins-ctf-1', 'Orbwarden', 'rune:gor', 2, 'Win a capture-the-flag match.', { counter: 'wins', threshold: 1, mode: 'ctf' }],
    ['bg-finished-1', 'Into the Fray', 'rune:heth', 1, 'Finish a Battlegrounds match (won, lost or drawn).', { counter: 'matches', threshold: 1, mode: 'bg' }],
    ['bg-won-15', 'Lord of the Fields', 'rune:or', 3, 'Win 15 Battlegrounds matches.', { counter: 'wins', threshold: 15, mode: 'bg' }],
    ['level-2', 'Apprentice', 'rune:lor', 1, 'Reach level 2: your first level-up.', { counter: 'level', threshold: 2 }],
    ['level-43', 'Ascendant', 'rune:lor', 5, 'Reach level 43, with any character.', { counter: 'level', threshold: 43 }],
    ['class-thaumaturge-40', 'Elemental Paragon', 'glyph:elementalist', 5, 'Reach level 40 as an Elementalist.', { counter: 'level', threshold: 40, class: 0 }],
    ['class-seer-40', 'Mind Paragon', 'glyph:mindweaver', 5, 'Reach level 40 as a Mindweaver.', { counter: 'level', threshold: 40, class: 2 }],
    ['class-votary-20', 'Holy Expert', 'glyph:warden', 3, 'Reach level 20 as a Warden.', { counter: 'level', threshold: 20, class: 3 }],
    ['losses-5', 'Bruised Pride', 'rune:mor', 1, 'Lose 5 matches - and come back for more.', { counter: 'losses', threshold: 5 }],
    ['deaths-100', 'Frequent Flier to Elysium', 'rune:dor', 3, 'Die 100 times. The heralds wave when you arrive.', { counter: 'deaths', threshold: 100, who: 'all' }],
    ['shrines-1', 'Stonebreaker', 'art:stonebreaker', 2, 'Bring an enemy shrine down.', { counter: 'shrines', threshold: 1 }],
    ['elements-glyphist', 'Void and Mana', 'glyph:runewright', 2, 'As a Runewright, kill with both mana and the void.', { counter: 'elements', threshold: 2, class: 1 }],
    ['ultkills-50', 'Bringer of Ruin', 'ult:cataclysm', 4, 'Kill 50 foes with your ultimates.', { counter: 'ultKills', threshold: 50 }],
    ['epic-hold-120', 'Bulwark', 'rune:kel', 2, 'Contest a waystone your order holds for 2 minutes in one match.', { counter: 'epicBestHoldS', threshold: 120 }],
    ['class-druid-25', 'Wild Master', 'rune:esh', 3, 'Reach level 25 as a Druid.', { counter: 'level', threshold: 25, class: 5 }],
    ['druid-grove-1000', 'Heart of the Grove', 'rune:esh', 4, 'As a Druid, mend allies for 1,000 in your groves and hedges.', { counter: 'druidGroveHeal', threshold: 1000, class: 5 }],
    ['class-bard-5', 'Lyric Novice', 'rune:jor', 1, 'Reach level 5 as a Bard.', { counter: 'level', threshold: 5, class: 6 }],
    ['class-bard-50', 'Magnum Opus', 'rune:jor', 5, 'Reach level 50 as a Bard.', { counter: 'level', threshold: 50, class: 6 }],
  ];
  for (const [id, name, icon, tier, description, criteria] of feats) {
    test(`${id}: ${name}`, () => {
      const f = featById(id);
      assert.deepEqual(
        { name: f.name, icon: f.icon, tier: f.tier, description: f.description, criteria: { ...f.criteria } },
        { name, icon, tier, description, criteria },
      );
    });
  }
});
