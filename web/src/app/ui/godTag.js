// The tag after the name of a god-class character, whose matches count for
// nothing.

import { dom } from './dom.js';
import { godTag } from '../../../engine/src/game/matches/matchModesTable.js';
import { ARCH_MAGUS } from '../../../engine/src/game/classes/classesTable.js';
import { archTag } from '../../../engine/src/game/characterConstants.js';

// Undefined for every other class.
export function godTagAfter(cls) {
  if (cls !== ARCH_MAGUS) return undefined;
  return dom('span', { class: godTag.classes.join(' '), title: godTag.title }, ` ${archTag}`);
}
