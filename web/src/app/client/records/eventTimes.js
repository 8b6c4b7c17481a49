// Dates and times of the game's events as the notices write them: built
// from the formatter's parts rather than its whole string, so that every
// engine gives the same blanks and commas.

const formatters = new Map();

function formatter(timeZone, withZone) {
  const key = `${timeZone ?? ''}|${withZone}`;
  let f = formatters.get(key);
  if (!f) {
    const options = { weekday: 'short', month: 'short', day: 'numeric', hour: 'numeric', minute: '2-digit', hour12: true, year: 'numeric' };
    if (withZone) options.timeZoneName = 'short';
    if (timeZone) options.timeZone = timeZone;
    f = new Intl.DateTimeFormat('en-US', options);
    formatters.set(key, f);
  }
  return f;
}

// {weekday, month, day, year, hour, minute, dayPeriod, zone} of a moment in
// a time zone (the player's own when none is given).
export function partsAt(ms, timeZone) {
  const out = {};
  for (const p of formatter(timeZone, true).formatToParts(new Date(ms))) out[p.type] = p.value;
  return {
    weekday: out.weekday, month: out.month, day: out.day, year: out.year, hour: out.hour, minute: out.minute,
    dayPeriod: String(out.dayPeriod ?? '').toUpperCase(), zone: out.timeZoneName ?? '',
  };
}

export const clock12 = (p) => `${p.hour}:${p.minute} ${p.dayPeriod}`;
export const sameDay = (a, b) => a.year === b.year && a.month === b.month && a.day === b.day;
export const dayText = (p) => `${p.weekday} ${p.month} ${p.day}`;

const plural = (n, word) => `${n} ${word}${n === 1 ? '' : 's'}`;

// "under a minute", "2 days 3 h", "5 h 20 min", "12 min".
export function durationText(ms) {
  const minutes = Math.floor(Math.max(0, ms) / 60_000);
  if (minutes < 1) return 'under a minute';
  const days = Math.floor(minutes / 1440);
  const hours = Math.floor((minutes % 1440) / 60);
  const mins = minutes % 60;
  if (days > 0) return `${plural(days, 'day')}${hours ? ` ${hours} h` : ''}`;
  if (hours > 0) return `${hours} h${mins ? ` ${mins} min` : ''}`;
  return `${mins} min`;
}
