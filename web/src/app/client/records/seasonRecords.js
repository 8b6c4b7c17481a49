// The season titles in the quests state, as the social state and the season
// screens read them: the title entries, whether one is past, and the rewards
// of a rank.
import { lookRegistry } from '../../../../engine/src/game/lookRegistry.js';
import { spellSkinRegistry } from '../../../../engine/src/game/spells/spellSkins.js';
import { mageByWire } from '../../../../engine/src/game/classes/mages.js';

export const TitleFlag = Object.freeze({ Unlocked: 1, Shown: 2, Past: 4 });

export const titlesOf = (state) => (Array.isArray(state?.titles) ? state.titles : []);
export const isPast = (t) => Boolean(t.flags & TitleFlag.Past);

// A rank's rewards: {looks, skins, mages}, each a list of {wire or id, name}.
export function rankRewards(state, rank) {
  const looks = [];
  for (const r of state?.lookRewards ?? []) {
    const look = r.rank === rank && r.wire ? lookRegistry.byWire(r.wire) : undefined;
    if (look) looks.push({ wire: r.wire, name: look.name, look });
  }
  const skins = [];
  for (const r of state?.skinRewards ?? []) {
    const skin = r.rank === rank && r.wire ? spellSkinRegistry.byWire(r.wire) : undefined;
    if (skin) skins.push({ wire: r.wire, name: skin.name, skin });
  }
  const mages = [];
  for (const t of titlesOf(state)) {
    if (t.rank !== rank || isPast(t) || !t.mage) continue;
    const mage = mageByWire(t.mage);
    if (mage && !mages.some((m) => m.id === mage.id)) mages.push({ id: mage.id, name: mage.name, mage });
  }
  return { looks, skins, mages };
}
