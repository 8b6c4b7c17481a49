// Feat names to their icon and tier, so that a feat announced by name alone
// (a chat line, a toast) can be drawn. Filled from the catalogue on first
// use; the feats the server reports add or replace entries.

import { featCatalogue } from './featCatalogue.js';
import { unregisteredIcon } from './featsTable.js';

let byName = null;

function registry() {
  if (!byName) {
    byName = new Map();
    for (const f of featCatalogue) byName.set(f.name, { icon: f.icon, tier: f.tier });
  }
  return byName;
}

// Remembers a feat name's icon and tier; an empty name or icon, and the
// placeholder icon, are ignored.
export function registerFeat(name, icon, tier) {
  if (typeof name !== 'string' || !name || typeof icon !== 'string' || !icon || icon === unregisteredIcon) return;
  registry().set(name, { icon, tier });
}

// {icon, tier} of a feat name, or nothing.
export function registeredFeat(name) {
  return typeof name === 'string' ? registry().get(name) : undefined;
}
