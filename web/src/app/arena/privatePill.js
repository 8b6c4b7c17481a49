// The timer pill of a private or player-made match: the time left, from the
// client's own private-match record (asked of the server once when the
// client has none), under the status box and the banners at the top. A
// warning from the server about the match shows as a banner, or as a toast
// while banners are off.

import { toHudPixels } from '../display/hudScale.js';
import { PrivateNews } from '../client/records/lobbyRecords.js';

const PILL_EVERY_MS = 500;
// The pill goes this far below the lowest box at the top of the view.
const PILL_GAP_PX = 4;
// Boxes whose top lies lower than this are not at the top of the view.
const TOP_BOXES_ABOVE_PX = 140;
const TOP_BOXES = '.match-hud, .event-banner';

// Where the pill goes: below the lowest visible top box, or nothing.
function pillTop(doc) {
  let bottom;
  for (const el of doc.querySelectorAll(TOP_BOXES)) {
    const r = el.getBoundingClientRect();
    if (!(r.width > 0 && r.height > 0) || r.top >= TOP_BOXES_ABOVE_PX) continue;
    bottom = Math.max(bottom ?? -Infinity, r.bottom);
  }
  return bottom === undefined ? undefined : bottom + PILL_GAP_PX;
}

export function initPrivatePill(c) {
  const { client, listing, privateClock } = c.o;
  if (!(listing?.privateMatch || listing?.playerMade)) return;
  const pill = privateClock();
  c.root.append(pill.el);
  let asked = false;
  const refresh = () => {
    const mine = client.privateInfo?.mine;
    if (!mine && !asked) {
      asked = true;
      // Nothing waits on this answer: the server's private-match news fills
      // the state in as well. Its failure goes to the console with its cause.
      client.privateState().catch((error) => console.warn(`the private-match state was not read as the arena opened: ${error?.message ?? error}`));
    }
    // Only the player's own match in this arena has a time to show.
    pill.set(mine?.arenaId === listing.id ? mine.endsAt : 0, client.now(), Boolean(listing.playerMade));
    const top = pillTop(document);
    if (top === undefined) pill.el.style.removeProperty('top');
    else pill.el.style.top = `${Math.round(toHudPixels(top))}px`;
  };
  const timer = setInterval(refresh, PILL_EVERY_MS);
  refresh();
  const off = client.onPrivate((info, m) => {
    if (!c.running || !((m?.flags ?? 0) & PrivateNews.Warning) || !m.note) return;
    if (!c.serverEvents.showBanner({ text: m.note, team: 0, mine: false }, Date.now())) c.hud.toast(m.note, 'warn');
  });
  c.cleanups.push(() => {
    clearInterval(timer);
    off();
    pill.el.remove();
  });
}
