// The spellbook rows' flags and the labels of spell-skin rows, with the
// season words that look rows share. Pure.
import { skinUnlockText, spellSkinRegistry } from '../../../../engine/src/game/spells/spellSkins.js';
import { IN_PLAY, RowFlag, lookTexts as T } from './spellbookTable.js';

export const hasFlag = (flags, bit) => ((Number(flags) || 0) & bit) !== 0;

// The season words of a row, or '' when it has none: `season` the season
// number (none: "Past season" / "Next season"), `usable` whether it may be
// worn.
export function seasonLabel(row, season, usable) {
  const past = hasFlag(row?.flags, RowFlag.past);
  const upcoming = hasFlag(row?.flags, RowFlag.upcoming);
  if (past) {
    const name = season ? T.season(season) : T.pastSeason;
    return usable ? name : `${name} - retired`;
  }
  if (upcoming && !usable) {
    const name = season ? T.season(season) : T.nextSeason;
    return row.rank ? `${name}: rank ${row.rank}` : `${name} reward`;
  }
  return '';
}

const skinSeason = (row) => row?.season || spellSkinRegistry.byId(row?.id)?.season;

// The label of a spell-skin row; `equipped` whether it is on now.
export function skinLabel(row, equipped = hasFlag(row?.flags, RowFlag.current)) {
  if (equipped) return 'Equipped';
  const usable = hasFlag(row?.flags, RowFlag.usable);
  const season = seasonLabel(row, skinSeason(row), usable);
  if (!usable) {
    if (season) return season;
    const skin = spellSkinRegistry.byId(row?.id);
    if (skin) return skinUnlockText(skin, row.rank);
    return row?.rank ? T.rankUnlock(row.rank) : T.locked;
  }
  if (hasFlag(row?.flags, RowFlag.admin)) return T.admin;
  return season;
}

export const inPlayOf = (view) => hasFlag(view?.flags, IN_PLAY);
export const isUsable = (row) => hasFlag(row?.flags, RowFlag.usable);
export const isAdminRow = (row) => hasFlag(row?.flags, RowFlag.admin);

