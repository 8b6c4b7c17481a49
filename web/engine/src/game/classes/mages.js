import { mages, femaleModels, tones } from './magesTable.js';

// The season of the mage-unlock rewards, as the server last told it:
// {latest, running}. Empty until the server's message arrives.
let seasonInfo;

export function setSeasonInfo(info) {
  seasonInfo = info ?? undefined;
}

export function currentSeasonInfo() {
  return seasonInfo;
}

export function mageById(id) {
  if (id === undefined) return undefined;
  return mages.find((m) => m.id === id);
}

export function mageByWire(wire) {
  if (!wire) return undefined;
  return mages.find((m) => m.wire === wire);
}

export function mageOffered(mage, isAdmin) {
  return !mage.admin || Boolean(isAdmin);
}

export function magesOffered(isAdmin) {
  return mages.filter((m) => mageOffered(m, isAdmin));
}

// `account`: {isAdmin, unlockedMages} — the unlocked list may hold reward
// keys or mage ids.
export function mageUnlocked(mage, account) {
  if (!mage.unlock) return true;
  if (account?.isAdmin) return true;
  const keys = account?.unlockedMages ?? [];
  return keys.includes(mage.unlock) || keys.includes(mage.id);
}

export function fallbackMage(model) {
  return mageById(femaleModels.includes(model) ? 'female' : 'male');
}

export function isToneKey(value) {
  return typeof value === 'string' && tones.includes(value);
}

export function toneByWire(n) {
  return Number.isInteger(n) && n >= 1 && n <= tones.length ? tones[n - 1] : undefined;
}

export function seasonState(season, info) {
  if (season > info.latest) return 'upcoming';
  if (season === info.latest && info.running) return 'current';
  return 'past';
}

const isRankReward = (mage) => Boolean(mage.rank && mage.season);

export function mageRewardText(mage, info = seasonInfo) {
  if (!isRankReward(mage)) return 'a reward: not unlocked yet';
  const state = info ? seasonState(mage.season, info) : 'current';
  if (state === 'past') return `a Season ${mage.season} reward (retired)`;
  if (state === 'upcoming') return `a Season ${mage.season} rank ${mage.rank} reward`;
  return `a season rank ${mage.rank} reward`;
}

export function mageSeasonTag(mage, info = seasonInfo) {
  if (!isRankReward(mage) || !info) return 0;
  return seasonState(mage.season, info) === 'current' ? 0 : mage.season;
}

export function mageLabel(mage, name = mage.name, info = seasonInfo) {
  const season = mageSeasonTag(mage, info);
  return season ? `S${season} · ${name}` : name;
}
