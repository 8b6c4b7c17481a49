// The experience events as the page writes them: the multiplier in force in
// an arena, the badge and tag of an arena, and the event lines of the
// tavern, the arena and the calendar. Event record (the client's
// `expEvent`): multiplier, arenaId (0 every arena), endsAt (Unix seconds, 0
// no end), arenaName, label, `also` (a second event) and `next` (the
// following one, with startsAt). Times are the player's own.

import { clock12, dayText, durationText, partsAt, sameDay } from '../client/records/eventTimes.js';

const MIN_SHOWN = 1;
const MAX_SHOWN = 5;
const SIX_DAYS_MS = 6 * 86_400_000;
const HOUR_MS = 3_600_000;

const shown = (m) => Math.round(Math.min(MAX_SHOWN, Math.max(MIN_SHOWN, Number(m) || 1)) * 100) / 100;
const isWhole = (m) => Number.isInteger(shown(m));

export function xpMultiplierText(m) {
  const value = shown(m);
  return Number.isInteger(value) ? `${value}x` : `+${Math.round((value - 1) * 100)}%`;
}

const running = (part, now) => Boolean(part) && part.multiplier > 1 && !(part.endsAt > 0 && part.endsAt * 1000 <= now);
const covers = (part, arena) => !(part.arenaId > 0) || part.arenaId === arena;

export function xpIn(event, arena, now) {
  if (!running(event, now) || !covers(event, arena)) return 1;
  return event.multiplier;
}

export function xpBest(event, arena, now) {
  return Math.max(xpIn(event, arena, now), xpIn(event?.also, arena, now));
}

// "12:05 PM EST", with the short weekday when it falls on another day.
export function endTimeText(ms, now, timeZone) {
  const at = partsAt(ms, timeZone);
  const time = `${clock12(at)} ${at.zone}`.trim();
  return sameDay(at, partsAt(now, timeZone)) ? time : `${at.weekday} ${time}`;
}

export function xpBadge(event, arena, now, timeZone) {
  const main = xpIn(event, arena, now);
  const also = xpIn(event?.also, arena, now);
  const best = Math.max(main, also);
  if (!(best > 1)) return undefined;
  const source = main >= also ? event : event.also;
  const label = main >= also ? event.label ?? '' : '';
  const m = xpMultiplierText(best);
  const head = label ? `${label}: ` : '';
  let title;
  if (isWhole(best)) {
    const ends = source.endsAt > 0 ? ` - ends in ${durationText(source.endsAt * 1000 - now)}` : ' - until an administrator ends it';
    title = `${head}${m} experience in this arena${ends}`;
  } else {
    title = `${head}Bonus XP ${m} in this arena${source.endsAt > 0 ? ` (ends ${endTimeText(source.endsAt * 1000, now, timeZone)})` : ''}`;
  }
  return { multiplier: best, endsAt: source.endsAt, label, text: isWhole(best) ? `XP ×${shown(best)}` : `Bonus XP ${m}`, title };
}

export function xpEventName(m) {
  return `Experience event: ${xpMultiplierText(m)}`;
}

const arenaText = (part) => part.arenaName || `arena ${part.arenaId}`;

export function xpLine(event, now, timeZone) {
  const parts = [event, event?.also].filter((p) => running(p, now));
  if (!parts.length) return undefined;
  const [first, second] = parts;
  let line = `Bonus XP ${xpMultiplierText(first.multiplier)}`;
  if (first.arenaId > 0) line += ` in ${arenaText(first)}`;
  if (first.endsAt > 0) line += ` (ends ${endTimeText(first.endsAt * 1000, now, timeZone)})`;
  if (second) line += `, ${xpMultiplierText(second.multiplier)} in ${second.arenaId > 0 ? arenaText(second) : 'every arena'}`;
  if (first === event && event.label) line += ` - ${event.label}`;
  return line;
}

function startText(startMs, now, whole, timeZone) {
  const at = partsAt(startMs, timeZone);
  const far = startMs - now >= SIX_DAYS_MS;
  if (whole) {
    if (startMs - now <= HOUR_MS) return `starts in ${durationText(startMs - now)}`;
    return `${far ? dayText(at) : at.weekday} ${clock12(at)} (your time)`;
  }
  return `${far ? dayText(at) : at.weekday} ${clock12(at)} ${at.zone}`.trim();
}

export function xpNextLine(event, now, timeZone) {
  const next = event?.next;
  if (!next || !(next.multiplier > 1) || !(next.startsAt * 1000 > now)) return undefined;
  const startMs = next.startsAt * 1000;
  const where = next.arenaId > 0 ? ` in ${arenaText(next)}` : '';
  const m = xpMultiplierText(next.multiplier);
  if (isWhole(next.multiplier)) {
    const span = next.endsAt > next.startsAt ? ` for ${durationText((next.endsAt - next.startsAt) * 1000)}` : '';
    return `Next: ${next.label ? `${next.label} - ` : ''}${m} experience event${where} - ${startText(startMs, now, true, timeZone)}${span}`;
  }
  return `Next: ${next.label ? `${next.label} ` : ''}${m} XP${where}, ${startText(startMs, now, false, timeZone)}`;
}
