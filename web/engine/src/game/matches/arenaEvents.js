// The arena events and finales the server runs, by code and by id (with the
// harvest variants under the harvest theme), the event lines of the HUD, the
// match-record categories and the number formats of the results.

import {
  DRAWN, EventPhase, HARVEST_EVENT_CODE, HARVEST_FINALE_CODE, NO_PLACE, arenaEvents, finaleLightWords, finales,
  recordCategoryTable, resultTexts, resultWords,
} from './arenaEventsTable.js';
import { clockText } from './clockText.js';

const HARVEST = 'harvest';

export function arenaEventByCode(code) {
  return arenaEvents.find((e) => e.code === code);
}

export function finaleByCode(code) {
  return code ? finales.find((f) => f.code === code) : undefined;
}

// "harvest" when the event or the finale is a harvest variant.
export function eventTheme(eventCode, finaleCode) {
  return eventCode === HARVEST_EVENT_CODE || finaleCode === HARVEST_FINALE_CODE ? HARVEST : undefined;
}

// The event of an id; "monsters" under the harvest theme is the harvest one.
export function arenaEvent(id, theme) {
  if (theme === HARVEST) {
    const harvest = arenaEventByCode(HARVEST_EVENT_CODE);
    if (harvest.id === id) return harvest;
  }
  return arenaEvents.find((e) => e.id === id);
}

export function isArenaEvent(id) {
  return arenaEvents.some((e) => e.id === id);
}

// The finale of an id; "hallows-eve" under the harvest theme is the Harvest
// Feast.
export function finale(id, theme) {
  if (theme === HARVEST) {
    const harvest = finaleByCode(HARVEST_FINALE_CODE);
    if (harvest.id === id) return harvest;
  }
  return finales.find((f) => f.id === id);
}

export function isFinale(id) {
  return finales.some((f) => f.id === id);
}

// The event's name, or the id itself for an unknown one.
export function eventName(id) {
  return arenaEvent(id)?.name ?? id;
}

// "Vampiric Magic + Bounty + a short night".
export function finaleDescription(row) {
  if (!row) return '';
  const theme = row.code === HARVEST_FINALE_CODE ? HARVEST : undefined;
  const parts = row.parts.map((id) => arenaEvent(id, theme)?.name ?? id);
  const light = finaleLightWords[row.light];
  if (light) parts.push(light);
  return parts.join(' + ');
}

// The time left as minutes and two-digit seconds, counted up to the next
// whole second and never below 0:00.
export function countdown(ms) {
  const whole = Math.max(0, Math.ceil((Number.isFinite(ms) ? ms : 0) / 1000));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

// The HUD's event lines. `state`: {events: [{id, phase, until}], finale (an
// id), theme}; `until` and `now` on the same clock, in milliseconds.
export function eventHudLines(state, now, separator = '–') {
  const events = state?.events ?? [];
  if (state?.finale) {
    const row = finale(state.finale, state.theme);
    const current = events.find((e) => e.until > now);
    if (!row || !current) return [];
    const left = countdown(current.until - now);
    return [
      current.phase === EventPhase.Warning ? `FINALE: ${row.name} in ${left}!` : `FINALE: ${row.name}! ${separator} ${left}`,
      `Event: ${finaleDescription(row)}`,
    ];
  }
  const lines = [];
  for (const e of events) {
    const row = arenaEvent(e.id, state.theme);
    if (!row || !(e.until > now)) continue;
    const left = countdown(e.until - now);
    lines.push(e.phase === EventPhase.Warning ? `Event: ${row.name} in ${left}!` : `Event: ${row.name} ${separator} ${left}`);
  }
  return lines;
}

// ---- Match records ----

export function recordCategory(id) {
  return recordCategoryTable.find((c) => c.id === id);
}

export function recordCategoryByCode(code) {
  return recordCategoryTable.find((c) => c.code === code);
}

const hasBit = (mask, code) => code >= 1 && code <= 32 && Math.floor(Number(mask) / 2 ** (code - 1)) % 2 === 1;

// The categories whose bits (code - 1) are set, in table order.
export function recordCategories(mask) {
  return recordCategoryTable.filter((c) => hasBit(mask, c.code));
}

// The events whose bits (code - 1) are set, in table order.
export function eventsOfMask(mask) {
  return arenaEvents.filter((e) => hasBit(mask, e.code));
}

// ---- Number formats ----

// 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th ... 21st.
export function ordinal(n) {
  const tens = Math.abs(n) % 100;
  const last = Math.abs(n) % 10;
  const suffix = tens >= 11 && tens <= 13 ? 'th' : last === 1 ? 'st' : last === 2 ? 'nd' : last === 3 ? 'rd' : 'th';
  return `${n}${suffix}`;
}

// Rounded, with a comma between groups of three digits.
export function thousands(n) {
  const whole = Math.round(Number.isFinite(n) ? n : 0);
  const digits = String(Math.abs(whole)).replace(/\B(?=(\d{3})+$)/g, ',');
  return whole < 0 ? `-${digits}` : digits;
}

// A record's value as its category shows it: a time for the categories where
// lower is better, else a count. `category`: a row or an id.
export function recordValue(category, value) {
  const row = typeof category === 'string' ? recordCategory(category) : category;
  return row?.lowerIsBetter ? clockText(value) : thousands(value);
}

// "won", "lost" or "drawn" for a result code.
export function resultWord(code) {
  return resultWords[code] ?? DRAWN;
}

// `result`: a result code or its word.
export function resultText(result, ffa) {
  if (ffa) return resultTexts.ffa;
  const word = typeof result === 'string' ? result : resultWord(result);
  return resultTexts[word] ?? resultTexts[DRAWN];
}

export function placeText(place, of) {
  return place > 0 ? `${ordinal(place)} of ${of}` : NO_PLACE;
}
