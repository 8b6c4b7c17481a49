import { bardSpells, bardTuning, bardCooldownTuning, bardSongs, resonantBoltArtSteps } from './bardTable.js';

export function bardCooldown(spell) {
  const key = bardCooldownTuning[spell];
  if (key) return bardTuning[key];
  return bardSpells.find((s) => s.id === spell)?.cooldownMs ?? 0;
}

export function bardSongOf(spell) {
  return bardSongs.find((s) => s.id === spell);
}

export function isBardSong(spell) {
  return bardSongOf(spell) !== undefined;
}

export function resonantBoltArt(stacks) {
  const count = Number.isFinite(stacks) ? stacks : 0;
  return (resonantBoltArtSteps.find((step) => count >= step.fromStacks) ?? resonantBoltArtSteps.at(-1)).art;
}

export function bardPartArt(part) {
  return 'bard-' + part.replaceAll('/', '-');
}
