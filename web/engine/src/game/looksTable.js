// Reward and admin looks. `model` is the body model, `wire` the look number
// on the wire, `art` the look pack's art key; `rgba` packs hold full-colour
// frames. `bots: false` keeps a look away from bots.

const look = (id, name, model, wire, art, rgba, reward, female, extra = {}) => Object.freeze({
  id,
  name,
  model,
  wire,
  art,
  ...(rgba ? { rgba: true } : {}),
  ...(reward ? { unlock: reward[0], rank: reward[1], season: reward[2] } : {}),
  female,
  ...extra,
});

const adminOnly = { admin: true, bots: false };

export const looks = Object.freeze([
  look('jack-o-lantern', "Jack-o'-Lantern", 6, 9, 'jack-o-lantern', false, ['jack-o-lantern', 3, 1], false),
  look('halloween-may', 'Pumpkin Maiden', 3, 10, 'halloween-may', false, ['halloween-may', 3, 1], true),
  look('evil-jack', 'Wicked Lantern', 6, 11, 'evil-op', true, ['evil-jack', 5, 1], false),
  look('evil-may', 'Hollow Maiden', 3, 12, 'evil-may', true, ['evil-may', 5, 1], true),
  look('undead-op', 'Grave Wizard', 6, 13, 'undead-op', true, ['undead-op', 7, 1], false),
  look('undead-may', 'Grave Maiden', 3, 14, 'undead-may', true, ['undead-may', 7, 1], true),
  look('zombie-op', 'Rotting Wizard', 6, 15, 'zombie-op', true, ['zombie-op', 10, 1], false),
  look('zombie-dian', 'Rotting Huntress', 7, 16, 'zombie-dian', true, ['zombie-dian', 10, 1], true),
  look('frost-op', 'Frostbitten Wizard', 6, 22, 'frost-op', true, ['frost-op', 3, 2], false),
  look('frost-may', 'Frostbitten Maiden', 3, 23, 'frost-may', true, ['frost-may', 3, 2], true),
  look('yule-op', 'Longnight Wanderer', 6, 24, 'yule-op', true, ['yule-op', 5, 2], false),
  look('yule-dian', 'Longnight Huntress', 7, 25, 'yule-dian', true, ['yule-dian', 5, 2], true),
  look('wraith-op', 'Rime Wraith', 6, 26, 'wraith-op', true, ['wraith-op', 7, 2], false),
  look('wraith-may', 'Rime Maiden', 3, 27, 'wraith-may', true, ['wraith-may', 7, 2], true),
  look('snowking-op', 'Winter King', 6, 28, 'snowking-op', true, ['snowking-op', 10, 2], false),
  look('snowqueen-dian', 'Winter Queen', 7, 29, 'snowqueen-dian', true, ['snowqueen-dian', 10, 2], true),
  look('chaos-goblin-look', 'Chaos Goblin', 0, 17, 'chaos-goblin', true, null, false, adminOnly),
  look('ghoul-look', 'Ghoul', 2, 18, 'ghoul', true, null, false, adminOnly),
  look('banshee-look', 'Banshee', 3, 19, 'banshee', true, null, true, adminOnly),
  look('pumpkin-witch-look', 'Pumpkin Witch', 1, 20, 'pumpkin-witch', true, null, true, adminOnly),
  look('scarecrow-look', 'Scarecrow', 5, 21, 'scarecrow', true, null, false, adminOnly),
]);

// How large each look art is drawn relative to its model; any other art is
// drawn at 1.
export const lookSizeFactors = Object.freeze({
  'jack-o-lantern': 0.88,
  'halloween-may': 0.85,
  'evil-op': 0.85,
  'evil-may': 0.82,
  'undead-op': 0.84,
  'undead-may': 0.84,
  'zombie-op': 0.85,
  'zombie-dian': 0.81,
  ghoul: 0.82,
  banshee: 0.81,
  'pumpkin-witch': 0.84,
  scarecrow: 0.83,
  'frost-op': 0.86,
  'frost-may': 0.85,
  'yule-op': 0.86,
  'yule-dian': 0.83,
  'wraith-op': 0.87,
  'wraith-may': 0.84,
  'snowking-op': 0.87,
  'snowqueen-dian': 0.84,
  'wild-turkey': 0.84,
  gobbler: 0.84,
  'pilgrim-musketeer': 0.84,
  druid: 0.84,
  'spirit-wolf': 1.3,
  'ancient-guardian': 1.6,
  'spirit-bear': 1.25,
  'spirit-stag': 1.2,
  'heartwood-colossus': 2.2,
});
