// Texts and timing of the arena's replacement art packs.

export const PACK_RETRY_MS = 2000;

export const packArtTexts = Object.freeze({
  spellsFailed: 'the spell effects pack did not load',
  spellsLine: 'The spell effects could not load yet. Spells show no effects until they do; trying again.',
  hdFailed: (kinds) => `the arena textures, sky or props did not load (${kinds})`,
  hdLine: 'The arena textures could not load yet. Plain walls are drawn until they do; trying again.',
  allKinds: 'all',
});
