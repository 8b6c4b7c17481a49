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
