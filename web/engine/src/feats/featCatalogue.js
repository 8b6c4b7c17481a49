// The feat catalogue: every feat with its id, name, category, icon, tier,
// description, criteria, `hidden` and `enabled`, in the server's order.

import { thousands } from '../game/matches/arenaEvents.js';
import { withArticle } from '../game/character.js';
import { classById } from '../game/classes/classes.js';
import { featCatalogueRows } from './featCatalogueTable.js';
import { killChainName } from './featIcon.js';
import { tierNames } from './featsTable.js';

// The tier rule: 1 plus the number of the steps the threshold reaches, at most 5.
export function tierByRule(threshold, steps) {
  return Math.min(tierNames.length, 1 + steps.filter((step) => threshold >= step).length);
}

function criteriaOf(row, threshold) {
  const criteria = { counter: row.counter, threshold };
  if (row.who) criteria.who = row.who;
  if (row.mode) criteria.mode = row.mode;
  if (row.class !== undefined) criteria.class = row.class;
  return Object.freeze(criteria);
}

const feat = (row, fields) => Object.freeze({
  id: fields.id,
  name: fields.name,
  category: row.category,
  icon: row.icon,
  tier: fields.tier,
  description: fields.description,
  criteria: criteriaOf(row, fields.threshold),
  hidden: Boolean(row.hidden),
  enabled: true,
});

function seriesFeats(row) {
  return row.thresholds.map((n, i) => {
    let text = row.descriptions?.[i] ?? (i === 0 && row.first ? row.first : row.each);
    text = text
      .replaceAll('{n}', thousands(n))
      .replaceAll('{chain}', killChainName(n))
      .replaceAll('{aClass}', withArticle(classById(row.class)?.name ?? ''));
    return feat(row, {
      id: row.id.replace('{n}', String(n)),
      name: row.names[i],
      tier: row.tiers ? row.tiers[i] : tierByRule(n, row.steps),
      description: text,
      threshold: n,
    });
  });
}

export const featCatalogue = Object.freeze(featCatalogueRows.flatMap((row) => (row.series
  ? seriesFeats(row)
  : [feat(row, { id: row.id, name: row.name, tier: row.tier, description: row.description, threshold: row.threshold })])));

export function featById(id) {
  return featCatalogue.find((f) => f.id === id);
}
