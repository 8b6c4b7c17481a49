// The Arch Magus Arena event as the page writes it: whether it runs, who
// may enter which arena meanwhile, its line, its explanation and the key by
// which a folded banner is remembered. Its times are Eastern, with the
// player's own added where they differ. Event record (the client's
// `godEvent`): phase (0 none, 1 running, 2 closing), title, endsAt, capAt,
// bots and `next` {title, startsAt, endsAt}, times in Unix seconds.

import { clock12, dayText, partsAt, sameDay } from './eventTimes.js';
import { EVENT_TIME_ZONE, EVENT_TIME_ZONE_LABEL } from '../../../../engine/src/game/matches/matchModesTable.js';
import { GOD_PHASE, PLAIN_TITLES, UPCOMING_AHEAD_MS, UPCOMING_PAST_MS, godTexts as T } from './godEventTable.js';

const SIX_DAYS_MS = 6 * 86_400_000;

export function godEventActive(event) {
  return event?.phase === GOD_PHASE.Running || event?.phase === GOD_PHASE.Closing;
}

export function godEventRunning(event) {
  return event?.phase === GOD_PHASE.Running;
}

export function godArenaRefusalText({ godArena, god, admin, closing, rejoin }) {
  if (godArena) {
    if (!god) return T.onlyGod;
    return closing && !rejoin ? T.over : undefined;
  }
  if (god && !admin) return T.godOnly;
  return undefined;
}

function upcoming(event, now) {
  if (godEventActive(event)) return false;
  const next = event?.next;
  if (!(next?.startsAt > 0)) return false;
  const start = next.startsAt * 1000;
  return start - now <= UPCOMING_AHEAD_MS && now - start <= UPCOMING_PAST_MS && next.endsAt * 1000 > now;
}

// An Eastern moment: "3:00 PM ET" on today's Eastern day, "Sat 3:00 PM ET"
// within six days, else "Sat 19 Dec, 3:00 PM ET".
export function easternText(ms, now) {
  const at = partsAt(ms, EVENT_TIME_ZONE);
  const time = `${clock12(at)} ${EVENT_TIME_ZONE_LABEL}`;
  if (sameDay(at, partsAt(now, EVENT_TIME_ZONE))) return time;
  if (ms - now < SIX_DAYS_MS) return `${at.weekday} ${time}`;
  return `${at.weekday} ${at.day} ${at.month}, ${time}`;
}

// A start: Eastern only when the player's clock reads the same, else the
// player's own day and time first.
export function startText(ms, localZone) {
  const et = partsAt(ms, EVENT_TIME_ZONE);
  const local = partsAt(ms, localZone);
  const etTime = `${clock12(et)} ${EVENT_TIME_ZONE_LABEL}`;
  if (sameDay(et, local) && clock12(et) === clock12(local)) return `${dayText(et)}, ${etTime}`;
  const etDay = sameDay(et, local) ? '' : `${et.weekday} `;
  return `${dayText(local)}, ${clock12(local)} ${local.zone || T.yourTime}, ${etDay}${etTime}`;
}

export function soonText(ms) {
  if (ms < 60_000) return T.inUnderMinute;
  if (ms < 3_600_000) return T.inMinutes(Math.ceil(ms / 60_000));
  if (ms < 48 * 3_600_000) return T.inHours(Math.max(1, Math.round(ms / 3_600_000)));
  return T.inDays(Math.round(ms / 86_400_000));
}

export function godEventLine(event, now, localZone) {
  if (event?.phase === GOD_PHASE.Closing) return T.closingLine;
  if (event?.phase === GOD_PHASE.Running) return T.runningLine(easternText(event.endsAt * 1000, now));
  if (!upcoming(event, now)) return undefined;
  const start = event.next.startsAt * 1000;
  return T.upcomingLine(startText(start, localZone), start <= now ? T.startingNow : soonText(start - now));
}

const titled = (title) => (PLAIN_TITLES.includes(String(title ?? '').trim()) ? '' : `${String(title).trim()}: `);

export function godEventAbout(event, now) {
  if (event?.phase === GOD_PHASE.Closing) return titled(event.title) + T.aboutClosing;
  if (event?.phase === GOD_PHASE.Running) return titled(event.title) + T.aboutRunning;
  if (upcoming(event, now)) return titled(event.next.title) + T.aboutUpcoming(easternText(event.next.endsAt * 1000, now));
  return '';
}

export function godEventKey(event, now) {
  if (godEventActive(event)) return `a:${event.endsAt}`;
  if (upcoming(event, now)) return `u:${event.next.startsAt}`;
  return undefined;
}

export const godEventEndedText = T.ended;
