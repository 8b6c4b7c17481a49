// Playable mages, skin tones and the legacy mage names. Mage wires, look
// wires and spell-skin wires are three separate number spaces.

export const legacyMageNames = Object.freeze({
  archmage: 'Wandering Archmage',
  'rune-weaver': 'Rune-Weaver',
  warden: 'Hooded Sentinel',
  seer: 'Ash Seer',
});

export const mages = Object.freeze([
  Object.freeze({ id: 'male', wire: 1, name: 'Wandering Archmage', short: 'Archmage', female: false }),
  Object.freeze({ id: 'female', wire: 2, name: 'Rune-Weaver', short: 'Rune-Weaver', female: true }),
  Object.freeze({ id: 'warden', wire: 3, name: 'Hooded Sentinel', short: 'Sentinel', female: false }),
  Object.freeze({ id: 'seer', wire: 4, name: 'Ash Seer', short: 'Ash Seer', female: true }),
  Object.freeze({ id: 'ember', wire: 5, name: 'Ember Sage', short: 'Ember Sage', female: false }),
  Object.freeze({ id: 'tide', wire: 6, name: 'Tide Oracle', short: 'Tide Oracle', female: true }),
  Object.freeze({ id: 'hallow-male', wire: 7, name: 'Hallowlight Archmage', short: 'Hallowlight', female: false, admin: true }),
  Object.freeze({ id: 'hallow-female', wire: 8, name: 'Wicklight Witch', short: 'Wicklight Witch', female: true, admin: true }),
  Object.freeze({ id: 'harvest-mage', wire: 9, name: 'Harvest Mage', short: 'Harvest Mage', female: false, unlock: 'harvest-mage', rank: 12, season: 1 }),
  Object.freeze({ id: 'frostveil-oracle', wire: 10, name: 'Frostveil Oracle', short: 'Frostveil', female: true, unlock: 'frostveil-oracle', rank: 12, season: 2 }),
  Object.freeze({ id: 'bard-mage', wire: 11, name: 'Bard', short: 'Bard', female: true }),
]);

export const femaleModels = Object.freeze([2, 3, 5, 7]);
export const genders = Object.freeze(['male', 'female']);

// Skin tones in wire order 1..8; wire 0 (or anything outside 1..8) means the
// mage's own tone.
export const tones = Object.freeze(['porcelain', 'fair', 'light-olive', 'medium-tan', 'warm-brown', 'deep-brown', 'dark-umber', 'very-deep']);

export const toneNames = Object.freeze({
  porcelain: 'Porcelain',
  fair: 'Fair',
  'light-olive': 'Light olive',
  'medium-tan': 'Medium tan',
  'warm-brown': 'Warm brown',
  'deep-brown': 'Deep brown',
  'dark-umber': 'Dark umber',
  'very-deep': 'Very deep',
});

export const toneColours = Object.freeze({
  porcelain: '#e5c0ac',
  fair: '#dba881',
  'light-olive': '#cfaa7e',
  'medium-tan': '#bb8559',
  'warm-brown': '#9d6642',
  'deep-brown': '#7d4e35',
  'dark-umber': '#613f2f',
  'very-deep': '#432f27',
});
