// What an experience event means in one arena: the multiplier it gives
// there and the line the arena shows of it.
//
// Event record (the client's `expEvent`): multiplier, arenaId (0 for every
// arena), endsAt (Unix seconds, 0 for no end), and `also`, a second event of
// the same form.

import { xpBadge, xpBest, xpIn } from '../../banners/xpEvents.js';

const WHOLE = 1e-9;

// The part of the event that gives the arena its multiplier (the larger of
// the two), or nothing.
export function expEventPart(event, arenaId, now = Date.now()) {
  const main = xpIn(event, arenaId, now);
  const also = xpIn(event?.also, arenaId, now);
  if (!(Math.max(main, also) > 1)) return undefined;
  return main >= also ? event : event.also;
}

export function arenaExpMultiplier(event, arenaId, now = Date.now()) {
  return xpBest(event, arenaId, now);
}

// "Experience event: 2x", "Bonus XP +15%", with " (ends <date and time>)"
// when it ends; nothing without an event here.
export function expEventLine(event, arenaId, now = Date.now(), when = (ms) => new Date(ms).toLocaleString()) {
  const part = expEventPart(event, arenaId, now);
  if (!part) return undefined;
  const m = part.multiplier;
  const text = Math.abs(m - Math.round(m)) < WHOLE ? `Experience event: ${Math.round(m)}x` : `Bonus XP +${Math.round((m - 1) * 100)}%`;
  return part.endsAt > 0 ? `${text} (ends ${when(part.endsAt * 1000)})` : text;
}

// The effect list's row of the event in this arena: its badge's text, the
// time left (0 while no end is set), its multiplier and title; nothing
// without an event here.
export function expEventRow(event, arenaId, now = Date.now()) {
  const badge = xpBadge(event, arenaId, now);
  if (!badge) return undefined;
  const remainingMs = badge.endsAt > 0 ? Math.max(0, badge.endsAt * 1000 - now) : 0;
  return { name: badge.text, remainingMs, xp: { multiplier: badge.multiplier, title: badge.title } };
}
