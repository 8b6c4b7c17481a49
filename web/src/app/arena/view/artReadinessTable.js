// The words and numbers of the arena's late art.

export const ART_TICK_MS = 1000;

export const artReadinessTexts = Object.freeze({
  sources: Object.freeze({
    spells: 'spell effects',
    hd: 'arena textures, sky and props',
    shrine: 'Keystone shrine',
    bodies: 'mage bodies',
    icons: 'buff icons',
    looks: 'looks',
    cradle: 'Keystone Cradle',
    waystone: 'waystone',
  }),
  trying: (names) => `[art] trying again: ${names.join(', ')}`,
  allocation: (detail) => `an allocation failed (${detail})`,
});
