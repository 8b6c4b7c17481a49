// Looking up the arena events and finales the server names by code.

import { HARVEST_EVENT_CODE, HARVEST_FINALE_CODE, arenaEvents, finales } from './arenaEventsTable.js';

export function arenaEventByCode(code) {
  return arenaEvents.find((e) => e.code === code);
}

export function finaleByCode(code) {
  return code ? finales.find((f) => f.code === code) : undefined;
}

// "harvest" when the event or the finale is a harvest variant.
export function eventTheme(eventCode, finaleCode) {
  return eventCode === HARVEST_EVENT_CODE || finaleCode === HARVEST_FINALE_CODE ? 'harvest' : undefined;
}
