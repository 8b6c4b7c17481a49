// The laurel of last week's honours, drawn before a player's name wherever
// names are listed (the tavern's chat and online list, the arena), and the
// laurel drawing itself.

import { dom } from '../ui/dom.js';
import { laurelSvg } from '../../../engine/src/render/nameplates.js';
import { honourTexts as t, weeklyHonours } from './honoursTable.js';

const honourOf = (wire) => weeklyHonours.find((h) => h.wire === Number(wire));

function honourText(wire) {
  const h = honourOf(wire);
  return h ? t.honour(h.name, h.rewards) : '';
}

// The laurel drawing is markup of the renderer's own making from constant
// geometry; its label loses every markup character there.
export function laurelArt(label, cls) {
  const holder = dom('span.laurel-art');
  holder.innerHTML = laurelSvg(cls, label, true);
  return holder.firstElementChild ?? holder;
}

// The laurel for the honour the server numbers `wire`, or null for none.
export function honourBadge(wire) {
  const h = honourOf(wire);
  if (!h) return null;
  const text = honourText(wire);
  return dom('span.laurel-badge', { title: text, 'data-honour': String(h.wire) }, laurelArt(text, 'laurel'));
}
