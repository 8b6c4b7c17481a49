// How long feat and level-up cards stay: a personal factor on top of the
// server's timing, kept as "vq.featPopups" (absent means "default").

import { prefs } from '../services/prefs.js';
import { defaultPopupLength, popupLengthKey, popupLengths } from './featToastsTable.js';

export { popupLengths };

const heard = new Set();
const known = (id) => popupLengths.some((p) => p.id === id);

// The setting's id; an unknown stored value counts as "default".
export function popupLength() {
  const stored = prefs.get(popupLengthKey);
  return known(stored) ? stored : defaultPopupLength;
}

// Stores a choice ("default" removes the key) and tells every listener; an
// unknown id is ignored.
export function setPopupLength(id) {
  if (!known(id)) return;
  if (id === defaultPopupLength) prefs.remove(popupLengthKey);
  else prefs.set(popupLengthKey, id);
  for (const listener of [...heard]) listener(id);
}

export function onPopupLength(listener) {
  heard.add(listener);
  return () => {
    heard.delete(listener);
  };
}
