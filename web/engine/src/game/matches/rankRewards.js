// Season rank rewards of unlockable things (looks, spell skins). A thing is
// won at a rank either by itself (its `rank` and `season`) or through a
// season's rank table, whose row i is rank i + 1 and may name an unlock key
// under `field` ('look', 'skin') with its `season`. `unlockables` are the
// registry's things of access kind 'unlock'.

const given = (v) => v !== undefined && v !== null;

// Season rank → the unlock keys rewarded there in `season`, each once: the
// things' own ranks first, then the table's.
export function rankRewards(unlockables, rankTable, field, season) {
  const rewards = new Map();
  if (!given(season)) return rewards;
  const add = (rank, key) => {
    const keys = rewards.get(rank) ?? [];
    if (!keys.includes(key)) keys.push(key);
    rewards.set(rank, keys);
  };
  for (const thing of unlockables) {
    if (thing.rank && thing.season === season) add(thing.rank, thing.access.key);
  }
  (rankTable ?? []).forEach((row, i) => {
    if (row?.[field] && row.season === season) add(i + 1, row[field]);
  });
  return rewards;
}

// The lowest rank of `season` that rewards the thing's key; 0 when none does
// or the thing is not unlocked by rank.
export function lowestRank(thing, unlockables, rankTable, field, season) {
  if (thing?.access?.kind !== 'unlock') return 0;
  let lowest = 0;
  for (const [rank, keys] of rankRewards(unlockables, rankTable, field, season)) {
    if (keys.includes(thing.access.key) && (lowest === 0 || rank < lowest)) lowest = rank;
  }
  return lowest;
}

// Every season that rewards the thing's key, ascending.
export function rewardSeasons(thing, unlockables, rankTable, field) {
  if (thing?.access?.kind !== 'unlock') return [];
  const key = thing.access.key;
  const seasons = new Set();
  for (const t of unlockables) if (t.access.key === key && t.rank && given(t.season)) seasons.add(t.season);
  for (const row of rankTable ?? []) if (row?.[field] === key && given(row.season)) seasons.add(row.season);
  return [...seasons].sort((a, b) => a - b);
}
