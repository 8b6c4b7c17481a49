// Built-in spell skins: cosmetic replacements of a caster's spell art. The
// skin pack of a skin is "skin-" + art + "-v1". Wires 247-254 are reserved
// for the monsters' attack skins and the monster-spawn effect.

const skin = (id, name, wire, rank, season) => Object.freeze({ id, name, wire, art: id, unlock: id, rank, season });

export const spellSkins = Object.freeze([
  skin('pumpkin-ball', 'Pumpkin Ball', 1, 2, 1),
  skin('ecto-ball', 'Ectoplasm Ball', 2, 4, 1),
  skin('bleeding-heart', 'Bleeding Heart', 3, 6, 1),
  skin('flaming-skull', 'Flaming Skull', 4, 8, 1),
  skin('ember-leaf', 'Ember Leaf', 5, 11, 1),
  skin('first-frost', 'First Frost', 6, 13, 1),
  skin('snowball', 'Snowball', 7, 2, 2),
  skin('peppermint', 'Peppermint', 8, 4, 2),
  skin('aurora', 'Aurora', 9, 6, 2),
  skin('winter-star', 'Winter Star', 10, 8, 2),
  skin('hearthfire', 'Hearthfire', 11, 11, 2),
  skin('snow-globe', 'Snow Globe', 12, 13, 2),
]);
