import test from 'node:test';
import assert from 'node:assert/strict';
import {
  isDerivedSpell, rootSpell, spellTier, spellDescription, rankFamilyProblems,
  breathRank, isGrandRebirth, rankSettings, grandLevelGate, setRebirthSettings, rebirthSettings, defaultRebirthSettings,
  rebirthSettingsFromMessage, breathDescription, rebirthCostText, rebirthCost,
  flowerRank, isFlowerLaunch, flowerEffectOf, flowerCostPosition, flowerSpriteScale, flowerLifeMs,
  setBloomSettings, bloomSettings, defaultBloomSettings, bloomSettingsFor, bloomSettingsForSpell, bloomSettingsFromMessage,
  bloomShare, scaledHeal, flowerDescription, stormOrb, isStormOrb, stormOrbScale, stormOrbArt,
} from '../../../../../../web/engine/src/game/spells/spellRanks.js';

test('rootSpell', () => {
  const cases = [
    [356, 29], [592, 193], [546, 347], [419, 419], [417, 417], [523, 523], [522, 46], [521, 126],
    [30, 30], [529, 193], [602, 217], [9999, 9999],
  ];
  for (const [id, root] of cases) assert.equal(rootSpell(id), root, String(id));
});

test('spellTier and isDerivedSpell', () => {
  assert.deepEqual([376, 379, 30, 355].map(spellTier), [6, undefined, undefined, 4]);
  assert.deepEqual([355, 426, 458, 479, 603, 604, 1].map(isDerivedSpell), [true, true, false, false, true, false, false]);
});

test('spellDescription takes the first table that has a text', () => {
  assert.equal(spellDescription(525), undefined);
  assert.equal(spellDescription(529), undefined);
  assert.equal(spellDescription(526), 'Thorns over you or an ally for 12 s: any enemy whose spell hurts them is stung back. Fire burns the thorns away.');
  assert.equal(spellDescription(270), 'Lay your blessing on another.');
  assert.equal(spellDescription(271), 'Lay your blessing on another.');
  assert.equal(spellDescription(480), 'Five barbed thorns in a fan: all five find a foe up close.');
  assert.equal(spellDescription(603), "Always on: Anthem's two songs play at 85%, and your songs gain Crescendo every 2.5 s.");
  assert.equal(spellDescription(1), undefined);
});

test('rank families: a spell in two families is reported', () => {
  assert.deepEqual(rankFamilyProblems(), []);
  const clash = [
    { role: 105, ranks: { 106: {}, 110: {} } },
    { role: 200, ranks: { 110: {}, 7: {} } },
  ];
  assert.deepEqual(rankFamilyProblems(clash), ['spell 110 is in two rank families']);
});

test('breath ranks and their settings', () => {
  assert.equal(breathRank(516).name, 'Kindled Breath');
  assert.equal(breathRank(126).rank, 1);
  assert.equal(breathRank(1), undefined);
  assert.deepEqual([521, 522, 126, 519].map(isGrandRebirth), [true, true, false, false]);
  assert.equal(rankSettings(defaultRebirthSettings, 126), undefined);
  assert.deepEqual(rankSettings(defaultRebirthSettings, 371), { healthPct: 90, spellPointsPct: 30, fatiguePct: 75 });
  assert.deepEqual(rankSettings({ ranks: [] }, 515), { healthPct: 30, spellPointsPct: 5, fatiguePct: 15 });
});

test('grandLevelGate reads its source at each call', () => {
  let level = 30;
  const gate = grandLevelGate(() => level);
  assert.equal(gate(521), 30);
  assert.equal(gate({ id: 521 }), 30);
  assert.equal(gate(522), 0);
  level = -4;
  assert.equal(gate(521), 0);
  level = 12;
  assert.equal(gate(521), 12);
});

test('rebirth settings: defaults, stored copies and the server message', () => {
  try {
    assert.deepEqual(rebirthSettings(), defaultRebirthSettings);
    const mine = rebirthSettingsFromMessage({
      health2: 31, spellPoints2: 6, fatigue2: 16, health7: 99, spellPoints7: 98, fatigue7: 97,
      immunityMs: 1500, costSpellPointsPct: 100, costFatiguePct: 50, grandLevel: 25,
    });
    assert.deepEqual(mine.ranks[0], { healthPct: 31, spellPointsPct: 6, fatiguePct: 16 });
    assert.deepEqual(mine.ranks[5], { healthPct: 99, spellPointsPct: 98, fatiguePct: 97 });
    assert.deepEqual(mine.ranks[2], { healthPct: 60, spellPointsPct: 15, fatiguePct: 35 });
    setRebirthSettings(mine);
    mine.grandLevel = 1;
    assert.equal(rebirthSettings().grandLevel, 25);
    assert.equal(breathDescription(522, 400),
      'Raises a fallen ally with 99% of their health, 98% of their spell points and 97% fatigue (range 400). Nothing can hurt them for 1.5 s - until they cast. Known from level 25.');
  } finally {
    setRebirthSettings(defaultRebirthSettings);
  }
});

test('breath descriptions and rebirth costs', () => {
  assert.equal(breathDescription(521, 512, defaultRebirthSettings),
    'Raises a fallen ally with 100% of their health, 100% of their spell points and 100% fatigue (range 512). Nothing can hurt them for 2 s - until they cast. Known from level 30.');
  assert.equal(breathDescription(126, 512, defaultRebirthSettings), undefined);
  assert.equal(breathDescription(1, 512, defaultRebirthSettings), undefined);
  assert.equal(breathDescription(517, 300, defaultRebirthSettings),
    'Raises a fallen ally with 45% of their health, 10% of their spell points and 25% fatigue (range 300).');
  assert.equal(breathDescription(521, 512, { ...defaultRebirthSettings, immunityMs: 0 }),
    'Raises a fallen ally with 100% of their health, 100% of their spell points and 100% fatigue (range 512). Known from level 30.');

  const cost = (sp, fat) => ({ ...defaultRebirthSettings, costSpellPointsPct: sp, costFatiguePct: fat });
  assert.equal(rebirthCostText(cost(100, 50)), 'Cost: 100% of your spell points and 50% fatigue.');
  assert.equal(rebirthCostText(cost(120, 100)), 'Cost: all your spell points and all your fatigue (a full bar of each).');
  assert.deepEqual(rebirthCost(cost(50, -10), 3001, 10000), { mana: 1501, fatigue: 0 });
});

test('holy flowers', () => {
  assert.equal(flowerRank(420).name, 'Silver Bloom');
  assert.equal(flowerRank(427), undefined);
  assert.deepEqual([417, 418, 425, 426].map(isFlowerLaunch), [true, false, true, false]);
  assert.equal(flowerEffectOf(423), 424);
  assert.equal(flowerEffectOf(424), undefined);
  assert.deepEqual([[417, 9], [419, 9], [425, 9], [420, 9], [10, 9]].map(([id, f]) => flowerCostPosition(id, f)), [9, 5, 20, 9, 9]);
  assert.deepEqual([[421, 'imagenum'], [421, 'death_imagenum'], [422, 'imagenum'], [10, 'imagenum']].map(([id, f]) => flowerSpriteScale(id, f)), [1.2, 1.3, 1, 1]);
  assert.deepEqual([[1024, 512], [1000, 3000], [0, 5], [5, 0], [-1, -1]].map(([r, s]) => flowerLifeMs(r, s)), [2000, 333, 1, 1, 1]);
});

test('bloom settings: defaults, per rank, from the server message', () => {
  assert.deepEqual(defaultBloomSettings.higher, [{ range: 1536, radius: 160 }, { range: 2048, radius: 192 }, { range: 2560, radius: 224 }, { range: 3072, radius: 256 }]);
  assert.deepEqual(bloomSettingsFor(defaultBloomSettings, 1), defaultBloomSettings);
  assert.equal(bloomSettingsFor(defaultBloomSettings, 3).range, 2048);
  const custom = { ...defaultBloomSettings, higher: [{ range: 0, radius: 170 }, { range: 999 }] };
  assert.deepEqual([bloomSettingsFor(custom, 2).range, bloomSettingsFor(custom, 2).radius], [1536, 170]);
  assert.deepEqual([bloomSettingsFor(custom, 3).range, bloomSettingsFor(custom, 3).radius], [999, 192]);
  assert.equal(bloomSettingsForSpell(defaultBloomSettings, 424).radius, 224);
  assert.equal(bloomSettingsForSpell(defaultBloomSettings, 10).radius, 128);

  const fromServer = bloomSettingsFromMessage({
    radius: 140, primaryPct: 90, burstPct: 70, edgePct: 40, maxTargets: 3, fatiguePct: 120, range: 0,
    range2: 1600, radius2: 0, range3: 0, radius3: 300, range5: 3200, radius5: 260,
  });
  assert.deepEqual(fromServer, {
    radius: 140, primaryPct: 90, burstPct: 70, edgePct: 40, maxTargets: 3, fatigue: 1.2, range: 1024,
    higher: [{ range: 1600, radius: 160 }, { range: 2048, radius: 192 }, { range: 2560, radius: 224 }, { range: 3200, radius: 260 }],
  });
  try {
    setBloomSettings(fromServer);
    fromServer.radius = 1;
    assert.equal(bloomSettings().radius, 140);
  } finally {
    setBloomSettings(defaultBloomSettings);
  }
});

test('bloomShare', () => {
  const cases = [
    [0, defaultBloomSettings, 0.75], [128, defaultBloomSettings, 0.375], [129, defaultBloomSettings, 0], [-5, defaultBloomSettings, 0.75],
    [64, { ...defaultBloomSettings, edgePct: 150 }, 0.75], [0, { ...defaultBloomSettings, radius: 0 }, 0], [0, { ...defaultBloomSettings, maxTargets: 0 }, 0],
  ];
  for (const [distance, settings, share] of cases) assert.equal(bloomShare(distance, settings), share, `${distance} ${JSON.stringify(settings)}`);
});

test('scaledHeal', () => {
  const cases = [[255, 0.5, 255], [1, 0.1, 1], [20, 0, 0], [20, -1, 0], [0, 0.5, 0], [-3, 2, -3], [300, 0.5, 300], [20, 0.75, 15], [16, 0.375, 6]];
  for (const [value, factor, heal] of cases) assert.equal(scaledHeal(value, factor), heal, `${value} ${factor}`);
});

test('flowerDescription', () => {
  assert.equal(flowerDescription(20, defaultBloomSettings),
    'Hurls a holy flower (range 1024): an ally it hits is healed for 16-20, then it blooms where it lands - on a body, a wall or at the end of its range - healing up to 4 other hurt allies within 128 for 12-15, 6-8 at the edge. An enemy in its way blocks it, unharmed. Never you or an enemy.');
  assert.equal(flowerDescription(20, { ...defaultBloomSettings, burstPct: 0 }),
    'Hurls a holy flower (range 1024): an ally it hits is healed for 16-20. An enemy in its way blocks it, unharmed. Never you or an enemy.');
  assert.equal(flowerDescription(4, { ...defaultBloomSettings, maxTargets: 1.7, edgePct: 100, range: 1000.4 }),
    'Hurls a holy flower (range 1000): an ally it hits is healed for 3-4, then it blooms where it lands - on a body, a wall or at the end of its range - healing up to 1 other hurt ally within 128 for 2-3. An enemy in its way blocks it, unharmed. Never you or an enemy.');
  assert.equal(flowerDescription(1, defaultBloomSettings).includes('healed for 0-1, then'), true);
});

test('storm orbs', () => {
  assert.equal(stormOrb(524).name, 'Storm Orb II');
  assert.deepEqual([523, 524, 146].map(isStormOrb), [true, true, false]);
  assert.deepEqual([[523, 'imagenum'], [524, 'imagenum'], [524, 'death_imagenum'], [146, 'imagenum']].map(([id, f]) => stormOrbScale(id, f)), [3, 4, 1.5, 1]);
  assert.deepEqual(stormOrbArt, { 523: 'storm-orb-1', 524: 'storm-orb-2' });
});
