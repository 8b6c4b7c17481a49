// The tavern's side of entering an arena: the pending enter by which other
// screens send the player in through a fresh tavern, the failure texts, and
// joining another player (where they are, and entering their arena with,
// beside or against them).

import { prefs } from '../services/prefs.js';
import { Refused } from '../client/gameClient.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { isFreeForAllListing } from '../client/records/rotation.js';
import { TeamKind } from './arenaListTable.js';
import { JOIN_BYTE, RETIRED_LAST, Where, enterTexts, whereTexts as wt } from './joiningTable.js';

// --- Entering soon ---------------------------------------------------------------------

let pending;
let rebuildTavern;

// The shown tavern hands in how it is built again; it takes it back when it
// goes.
export function setTavernRebuild(rebuild) {
  rebuildTavern = rebuild;
  return () => {
    if (rebuildTavern === rebuild) rebuildTavern = undefined;
  };
}

export function enterSoon(arenaId, store = prefs) {
  store.set('arena', String(arenaId));
  pending = arenaId;
  rebuildTavern?.();
}

export function enterSoonAs(arenaId, order, store = prefs) {
  if (order >= 1 && order <= 3) {
    store.set('team', String(order));
    store.set('teamAuto', '');
  }
  enterSoon(arenaId, store);
}

// The listing a freshly built tavern enters at once, if any. The pending
// enter is used up either way: one naming an arena no longer listed must
// not fire later, when the player no longer expects it.
export function takePendingEnter(listings) {
  const id = pending;
  pending = undefined;
  if (id === undefined) return undefined;
  return listings.find((l) => l.id === id);
}

// What the player reads when an enter fails.
export function enterFailureText(error) {
  if (error instanceof Refused) return error.message;
  return enterTexts.couldNot(error?.message ?? String(error));
}

// --- Joining a player ----------------------------------------------------------------------

const orderWord = (order) => (order > 0 && order <= 3 ? orderNames[order] : undefined);

function findPlayer(client, name) {
  const n = String(name).toLowerCase();
  return (client.online ?? []).find((p) => !p.bot && String(p.name).toLowerCase() === n);
}

function teamsOf(summary) {
  const out = [];
  (summary?.teams ?? []).slice(0, 3).forEach((t, i) => {
    if (!t || t.kind === TeamKind.Closed) return;
    out.push({ order: i + 1, humans: t.players ?? 0, bodies: (t.players ?? 0) + (t.bots ?? 0) });
  });
  return out;
}

const fairest = (teams) => [...teams].sort((a, b) => a.humans - b.humans || a.bodies - b.bodies || a.order - b.order)[0];

function hintOf(teams) {
  if (!teams.length) return undefined;
  const top = [...teams].sort((a, b) => b.humans - a.humans || a.order - b.order)[0];
  const named = (order) => orderWord(order) ?? wt.unnamedTeam(order);
  return [wt.hintTop(named(top.order), top.humans), ...teams.filter((t) => t !== top).map((t) => wt.hintOther(named(t.order), t.humans))].join(', ');
}

// Where a player is now and how they may be joined: {where, show, reason?,
// choices [{kind, byte, team, label, default?}], hint?}.
export function playerWhereabouts(client, own, listings, name) {
  const p = findPlayer(client, name);
  const none = (where) => ({ where, show: false, choices: [] });
  if (!p) return none(wt.offline);
  if (p.where === Where.Tavern) return none(wt.tavern);
  if (p.where === Where.Sanctum) return none(wt.sanctum);
  const self = String(p.name).toLowerCase() === String(own?.name ?? '').toLowerCase();
  const listing = listings.find((l) => l.id === p.where);
  if (!listing) {
    let where;
    let reason;
    if (p.where === Where.PrivateMatch) [where, reason] = [wt.privateMatch, wt.privateReason];
    else if (p.where === Where.TournamentMatch) [where, reason] = [wt.tournamentMatch, wt.tournamentReason];
    else if (p.where >= 1 && p.where <= RETIRED_LAST) [where, reason] = [wt.retired, wt.retiredReason];
    else [where, reason] = [wt.privateArena, wt.privateArenaReason];
    return { where, show: !self, reason, choices: [] };
  }
  const rotation = client.rotationOf(listing.id);
  const ffa = isFreeForAllListing(listing, rotation);
  const out = { where: wt.inArena(listing.title, ffa || !p.team ? undefined : orderWord(p.team)), show: !self, choices: [] };
  if (self) return out;
  const summary = client.arenaSummaries?.get(listing.id);
  const humans = (summary?.teams ?? []).reduce((n, t) => n + (t?.players ?? 0), 0);
  if (summary && humans >= listing.maxPlayers) out.reason = wt.full;
  if (ffa) {
    out.choices = [{ kind: 'ffa', byte: JOIN_BYTE, team: 0, label: wt.join, default: true }];
    return out;
  }
  const teams = teamsOf(summary);
  const label = (order) => orderWord(order) ?? wt.unnamedOrder(order);
  const fair = fairest(teams);
  const fairChoice = { kind: 'fair', byte: JOIN_BYTE, team: fair?.order ?? 0, label: wt.fair };
  if (teams.some((t) => t.order === p.team)) {
    out.choices.push({ kind: 'with', byte: JOIN_BYTE + p.team, team: p.team, label: wt.with(p.name, label(p.team)), default: true });
    out.choices.push(fairChoice);
    const against = fairest(teams.filter((t) => t.order !== p.team));
    if (against) out.choices.push({ kind: 'against', byte: JOIN_BYTE + against.order, team: against.order, label: wt.against(p.name, label(against.order)) });
  } else {
    out.choices.push({ ...fairChoice, default: true });
  }
  const hint = hintOf(teams);
  if (hint) out.hint = hint;
  return out;
}

// enter(listing, team byte) is the shell's enterArena.
export function playerJoin(client, own, listings, name, close, report, enter) {
  return {
    name,
    close,
    view: () => playerWhereabouts(client, own, listings, name),
    async join(byte) {
      const p = findPlayer(client, name);
      const listing = p && listings.find((l) => l.id === p.where);
      if (!listing) {
        report(wt.notEnterable(name));
        return;
      }
      try {
        await enter(listing, byte);
      } catch (error) {
        report(enterFailureText(error));
      }
    },
  };
}

// The join source of another player's card, given how to close the card:
// `place` holds the client, listings () and report (text) (where a failure
// shows); `own` is the viewer's character (not offered to join oneself),
// `enter` (listing, team byte) the shell's enter.
export function personJoin(place, own, name, enter) {
  return (close) => playerJoin(place.client, own, place.listings?.() ?? [], name, close, (text) => place.report?.(text), enter);
}
