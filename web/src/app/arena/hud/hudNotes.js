// The player list's forms and orderings, the dead list with whom a Warden
// can call, the arena's light notes, and the notes that explain reduced
// experience and a cut victory bonus.
//
// A roster row: {id, name, order, dead, bot, me, deadAt (ms, while dead),
// calledAt (ms of the last call, if any)}.

import {
  COMPACT_OVER, MARKED_FOR_MS, NOTICE_EVERY_MS, NO_OPPONENTS_BIT, TEAMMATES_SHOWN, callTiming, expTexts,
  lightChanges, lightTexts, rosterCycle, rosterTexts, victoryCutReasons,
} from './hudNotesTable.js';

const byName = (a, b) => String(a.name ?? '').localeCompare(String(b.name ?? ''));
const two = (n) => String(n).padStart(2, '0');

// The mode the arena is played in: what the client's live rules say (a
// Warfront running makes it one), else the listing's.
export function matchModeOf(client, listing) {
  return client.liveMode(listing?.mode);
}

// ---- Player list ----

// The form the list takes: "auto" is compact above 24 players.
export function rosterForm(mode, count) {
  if (mode === 'auto') return count > COMPACT_OVER ? 'compact' : 'full';
  return mode;
}

// The mode after `mode` for the cycling key.
export function nextRosterMode(mode) {
  const at = rosterCycle.indexOf(mode);
  return at < 0 ? rosterCycle[0] : rosterCycle[(at + 1) % rosterCycle.length];
}

// The compact list: {orders [{order, total, alive, players, bots}] by order,
// teammates (the first `max`: the player, then the living, then by name),
// more (the teammates left out)}. Teammates are the human rows of the
// player's order (none for order 0) and the player's own row.
export function rosterSummary(rows, myOrder, max = TEAMMATES_SHOWN) {
  const orders = new Map();
  for (const row of rows) {
    if (!orders.has(row.order)) orders.set(row.order, { order: row.order, total: 0, alive: 0, players: 0, bots: 0 });
    const o = orders.get(row.order);
    o.total += 1;
    if (!row.dead) o.alive += 1;
    if (row.bot) o.bots += 1;
    else o.players += 1;
  }
  const mates = rows
    .filter((row) => row.me || (myOrder !== 0 && row.order === myOrder && !row.bot))
    .sort((a, b) => Number(Boolean(b.me)) - Number(Boolean(a.me)) || Number(Boolean(a.dead)) - Number(Boolean(b.dead)) || byName(a, b));
  return {
    orders: [...orders.values()].sort((a, b) => a.order - b.order),
    teammates: mates.slice(0, max),
    more: Math.max(0, mates.length - max),
  };
}

const ownFirst = (myOrder, ffa) => (a, b) => (ffa ? 0 : Number(b.order === myOrder) - Number(a.order === myOrder));

// The full list's order: the player's order first (not in a free for all),
// then by order, then by name.
export function rosterOrder(rows, myOrder, ffa) {
  return [...rows].sort((a, b) => ownFirst(myOrder, ffa)(a, b) || a.order - b.order || byName(a, b));
}

// One entry per dead row: {row, deadMs, mine, raisable, callable}, the
// player's order first, then by order, the longest dead first, then by name.
// `callable`: a teammate's ghost dead at least `afterMs` and not called in
// the last `againMs`.
export function deadList(rows, myOrder, now, ffa, timing = callTiming) {
  const { afterMs, againMs } = { ...callTiming, ...timing };
  const entries = rows.filter((row) => row.dead).map((row) => {
    const deadMs = Number.isFinite(row.deadAt) ? now - row.deadAt : 0;
    const mine = row.order === myOrder && row.order !== 0;
    const raisable = mine && !ffa && !row.me;
    const calledAgo = Number.isFinite(row.calledAt) ? now - row.calledAt : Infinity;
    return { row, deadMs, mine, raisable, callable: raisable && deadMs >= afterMs && calledAgo >= againMs };
  });
  return entries.sort((a, b) => Number(b.row.order === myOrder) - Number(a.row.order === myOrder)
    || a.row.order - b.row.order || b.deadMs - a.deadMs || byName(a.row, b.row));
}

// "<s>s" under a minute, else "<m>:<ss>"; "+" when not exact.
export function deadTime(ms, exact = true) {
  const s = Math.max(0, Math.floor((Number.isFinite(ms) ? ms : 0) / 1000));
  const text = s < 60 ? `${s}s` : `${Math.floor(s / 60)}:${two(s % 60)}`;
  return exact ? text : `${text}+`;
}

export function teamSummaryText({ alive, total, players, bots }) {
  return rosterTexts.summary(alive, total, players) + (bots > 0 ? rosterTexts.bots(bots) : '');
}

// ---- Light ----

// The arena's light while it lasts ({light, lightUntil, lightEvent}):
// "Arena: night – 1:05", or '' in normal light or after it ended.
export function lightLine(state, now) {
  if (!state || !(now < state.lightUntil)) return '';
  let text;
  if (state.light === 'night') text = lightTexts.night;
  else if (state.light === 'halloween') text = state.lightEvent ? lightTexts.blackout : lightTexts.halloween;
  else return '';
  if (!Number.isFinite(state.lightUntil)) return text;
  const s = Math.ceil((state.lightUntil - now) / 1000);
  return text + lightTexts.left(`${Math.floor(s / 60)}:${two(s % 60)}`);
}

// The line {text, tone} for a change of light, or undefined; `before` is
// undefined for the first state of an arena.
export function lightChange(before, after) {
  if (before === after) return undefined;
  if (after === 'halloween') return { ...lightChanges.toHalloween };
  if (after === 'night') return { ...(before === undefined ? lightChanges.firstNight : lightChanges.toNight) };
  if (before === 'halloween') return { ...lightChanges.fromHalloween };
  if (before === 'night') return { ...lightChanges.fromNight };
  return undefined;
}

// ---- Experience ----

const percent = (pct) => Math.max(0, Math.round(pct));

// The notice of experience cut for foes far below the player's level: told
// at most once a minute; a reduction stays "marked" for 15 seconds.
export class ExpReductionNotice {
  #pct = 0;
  #at = -Infinity;
  #shownAt = -Infinity;

  // The notice to show for an award, or undefined.
  award(pct, gained, now, short = false) {
    if (!(pct > 0) || gained < 0) return undefined;
    this.#pct = pct;
    this.#at = now;
    if (now - this.#shownAt < NOTICE_EVERY_MS) return undefined;
    this.#shownAt = now;
    return short ? expTexts.short(percent(pct)) : expTexts.long(percent(pct));
  }

  // The last reduction's percentage while it is recent, else 0.
  marked(now) {
    return now - this.#at < MARKED_FOR_MS ? this.#pct : 0;
  }
}

export function reductionLine(pct) {
  return expTexts.reduction(percent(pct));
}

export function levelGapLine(exp) {
  return exp > 0 ? expTexts.levelGap(exp.toLocaleString()) : '';
}

export function victoryCutLine(bits) {
  if (bits & NO_OPPONENTS_BIT) return expTexts.noOpponents;
  const reasons = victoryCutReasons.filter((r) => bits & r.bit).map((r) => r.text);
  return reasons.length ? expTexts.victoryReduced(reasons.join(', ')) : '';
}
