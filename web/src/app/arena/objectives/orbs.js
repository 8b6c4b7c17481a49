// The orbs of the capture-the-orb rule: the lines of an orb event, the words
// for where an orb is, and which orb a player carries.

import { OrbEvent, orbTexts } from './objectivesTable.js';
import { fullName } from '../../../../engine/src/game/matches/ordersTable.js';
import { OrbState } from '../../../../engine/src/rules/shrinesTable.js';

const EVENT_TEXTS = new Map([
  [OrbEvent.PickedUp, orbTexts.pickedUp],
  [OrbEvent.Dropped, orbTexts.dropped],
  [OrbEvent.Returned, orbTexts.returned],
  [OrbEvent.ReturnedAlone, orbTexts.returned],
  [OrbEvent.Captured, orbTexts.captured],
]);

// {mine, theirs} of an orb event for the orb of `team`, or undefined for an
// event without lines. In `theirs`, "%s" stands for the acting player.
export function orbEventText(event, team) {
  const texts = EVENT_TEXTS.get(event);
  if (!texts) return undefined;
  const order = fullName(team);
  return { mine: texts.mine(order), theirs: texts.theirs(order) };
}

// Where an orb is, in words; `nameOf` (player id) gives the carrier's name.
export function orbStateWords(orb, nameOf = () => '') {
  switch (orb?.state) {
    case OrbState.Home: return orbTexts.home;
    case OrbState.Carried: return orbTexts.carried(nameOf(orb.carrier) ?? '');
    case OrbState.Ground: return orbTexts.ground(Math.max(0, Math.round(orb.returnS ?? 0)));
    default: return orbTexts.none;
  }
}

// The orb `playerId` carries, or undefined.
export function orbCarriedBy(orbs, playerId) {
  return (orbs ?? []).find((o) => o.state === OrbState.Carried && o.carrier === playerId);
}
