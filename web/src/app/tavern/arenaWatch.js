// Keeps the tavern's arena list current while the tavern is shown: the
// server's summaries are switched on, the arena states asked for every 4
// seconds, each arena state written into its listing, and the rows redrawn
// every second and on news. Player-made matches coming or going, and the
// Arch Magus event changing phase, need the list built again.

import { REDRAW_MS, WATCH_STATUS_MS } from './arenaListTable.js';
import { playerMadeChanged, summaryPlayerMadeIds } from './arenaList.js';

// An arena state message into its listing: the counts always, the open
// orders only for a rotation arena (a fixed arena's orders do not change).
export function applyArenaState(listing, m) {
  listing.players = m.playerCount;
  listing.botsOff = m.botsOff !== 0;
  if (listing.rotation) listing.teams = { sable: m.sable, argent: m.argent, vert: m.vert };
}

// hooks: redraw() and rebuild(); gives the function that lets go of it all.
export function keepArenasCurrent(client, listings, { redraw, rebuild, timers = globalThis }) {
  client.watchArenas(true);
  const byId = new Map(listings.map((l) => [l.id, l]));
  const playerMadeIds = () => listings.filter((l) => l.playerMade).map((l) => l.id);
  // The list was fetched just now: a difference the summaries already had
  // then is not news, and building again on it would only fetch the same
  // list (and build again, and again). Only a change of the summaries'
  // player-made matches since then asks for a fresh list.
  const summariesMade = () => JSON.stringify(summaryPlayerMadeIds(client.summaryIds));
  let lastMade = summariesMade();
  const status = timers.setInterval(() => {
    if (client.conn.open) client.conn.send({ type: 'requestArenaStatus' });
  }, WATCH_STATUS_MS);
  const tick = timers.setInterval(() => redraw(), REDRAW_MS);
  const offs = [
    client.conn.on((m) => {
      if (m.type !== 'arenaState') return;
      const listing = byId.get(m.arenaId);
      if (!listing) return;
      applyArenaState(listing, m);
      redraw();
    }),
    client.onArenaSummaries(() => {
      const made = summariesMade();
      const news = made !== lastMade;
      lastMade = made;
      if (news && playerMadeChanged(playerMadeIds(), client.summaryIds)) rebuild();
      else redraw();
    }),
    client.onRotation(() => redraw()),
    client.onGodEvent((now, before) => {
      if (now?.phase !== before?.phase) rebuild();
      else redraw();
    }),
    client.onPrivate(() => redraw()),
    client.onGuild(() => redraw()),
  ];
  let stopped = false;
  return () => {
    if (stopped) return;
    stopped = true;
    timers.clearInterval(status);
    timers.clearInterval(tick);
    for (const off of offs) off();
    client.watchArenas(false);
  };
}
