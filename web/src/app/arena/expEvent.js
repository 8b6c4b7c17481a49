// What an experience event means in one arena: the multiplier it gives
// there and the line the arena shows of it.
//
// Event record (the client's `expEvent`): multiplier, arenaId (0 for every
// arena), endsAt (Unix seconds, 0 for no end), and `also`, a second event of
// the same form.

const WHOLE = 1e-9;

function runningHere(part, arenaId, now) {
  if (!part || !(part.multiplier > 1)) return false;
  if (part.arenaId !== 0 && part.arenaId !== arenaId) return false;
  return !(part.endsAt > 0) || part.endsAt * 1000 > now;
}

// The part of the event that gives the arena its multiplier (the larger of
// the two), or nothing.
export function expEventPart(event, arenaId, now = Date.now()) {
  const parts = [event, event?.also].filter((p) => runningHere(p, arenaId, now));
  return parts.sort((a, b) => b.multiplier - a.multiplier)[0];
}

export function arenaExpMultiplier(event, arenaId, now = Date.now()) {
  return expEventPart(event, arenaId, now)?.multiplier ?? 1;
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
