import { orders, legacyTeamKeys } from './ordersTable.js';

const firstWord = (name) => name.split(' ')[0];

// "Cinder (Cinder Vow, 1), Veil (Moon Veil, 2), Reed (Reed Vigil, 3); nothing for a draw".
// Each order leads with the word players type for it, its short name ("Veil",
// not "Moon", for the Moon Veil).
export const ordersHint = orders
  .map((o) => `${o.short} (${o.name}, ${o.team})`)
  .join(', ') + '; nothing for a draw';

// The team an order is named by (0 for a draw), or undefined.
export function parseOrder(text) {
  if (typeof text !== 'string') return undefined;
  const wanted = text.trim().replace(/\s+/g, ' ').toLowerCase();
  if (wanted === '' || wanted === 'draw') return 0;
  const hit = orders.find((o) => [
    legacyTeamKeys[o.team],
    String(o.team),
    o.name,
    firstWord(o.name),
    o.short,
  ].some((word) => word.toLowerCase() === wanted));
  return hit ? hit.team : undefined;
}

// What the caller says when parseOrder finds nothing.
export function noSuchOrderText(text) {
  return `No such order: ${String(text ?? '').trim()}. Winner: ${ordersHint}.`;
}

export function orderByTeam(team) {
  return orders.find((o) => o.team === team);
}
