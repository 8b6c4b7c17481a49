// The computer-driven creatures of the arena events. `code` is the number
// in the server's monster messages; `skinWire` is the attack skin's wire in
// the spell-skin number space (reserved there). The newer kinds borrow an
// older kind's art and skin while their own are not loaded.

export const monsters = Object.freeze([
  Object.freeze({ kind: 'ghoul', code: 1, name: 'Ghoul', wireName: 'Ghoul', article: 'a Ghoul', attack: 'melee', model: 2, lookWire: 245, art: 'ghoul', skin: 'ghoul-claw', skinWire: 250, verb: 'claws' }),
  Object.freeze({ kind: 'banshee', code: 2, name: 'Banshee', wireName: 'Banshee', article: 'a Banshee', attack: 'single', model: 3, lookWire: 246, art: 'banshee', skin: 'banshee-wail', skinWire: 251, floats: true, seeThrough: true, noun: 'wail' }),
  Object.freeze({ kind: 'pumpkin-witch', code: 3, name: 'Pumpkin Witch', wireName: 'PumpkinWitch', article: 'a Pumpkin Witch', attack: 'volley', model: 1, lookWire: 247, art: 'pumpkin-witch', skin: 'witch-hex', skinWire: 252, noun: 'hex' }),
  Object.freeze({ kind: 'scarecrow', code: 4, name: 'Scarecrow', wireName: 'Scarecrow', article: 'a Scarecrow', attack: 'pulse', model: 5, lookWire: 248, art: 'scarecrow', skin: 'harvest-pulse', skinWire: 253, noun: 'harvest pulse' }),
  Object.freeze({ kind: 'wild-turkey', code: 5, name: 'Wild Turkey', wireName: 'WildTurkey', article: 'a Wild Turkey', attack: 'melee', model: 2, lookWire: 244, art: 'wild-turkey', skin: 'turkey-peck', skinWire: 249, verb: 'pecks', fallbackArt: 'ghoul', fallbackSkin: 'ghoul-claw' }),
  Object.freeze({ kind: 'gobbler', code: 6, name: 'Gobbler', wireName: 'Gobbler', article: 'a Gobbler', attack: 'pulse', model: 5, lookWire: 243, art: 'gobbler', skin: 'gobble-pulse', skinWire: 248, noun: 'gobble', fallbackArt: 'scarecrow', fallbackSkin: 'harvest-pulse' }),
  Object.freeze({ kind: 'pilgrim-musketeer', code: 7, name: 'Pilgrim Musketeer', wireName: 'Pilgrim', article: 'a Pilgrim Musketeer', attack: 'single', model: 3, lookWire: 242, art: 'pilgrim-musketeer', skin: 'musket-shot', skinWire: 247, noun: 'musket shot', fallbackArt: 'banshee', fallbackSkin: 'banshee-wail', muzzleFlash: true }),
]);

// Bits of the monster status's flags byte.
export const MonsterFlag = Object.freeze({ WindingUp: 1 });

// The spawn effect, drawn for the attack skin code 32.
export const monsterSpawn = Object.freeze({ art: 'monster-spawn', skinWire: 254, code: 32 });

// The attack-skin wires held back from the spell skins from the start.
export const reservedMonsterSkinWires = Object.freeze([247, 248, 249, 250, 251, 252, 253]);
