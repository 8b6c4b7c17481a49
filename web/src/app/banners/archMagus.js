// An Arch Magus testing in an arena: what the tavern's list says of it, the
// question before entering, the match HUD's line, and the notices when one
// arrives, leaves or the player's protection changes.

import {
  ARRIVAL_MS, DEPARTURE_MS, LISTING_UNCOUNTED_BIT, PROTECTED_BIT, STATE_UNCOUNTED_BIT, archMagusTexts,
} from '../client/records/rotationTable.js';
import { captureFlags } from '../display/displayPrefs.js';

const texts = archMagusTexts;

// For an arena listing {godLevel, godMinLevel, flags} and the player's level:
// {level, label, uncounted, caution, text}, or undefined without an Arch
// Magus. `caution` when the player would be protected there.
export function archMagusListing(listing, level) {
  const godLevel = listing?.godLevel;
  if (!(godLevel > 0)) return undefined;
  const min = listing.godMinLevel ?? 0;
  const uncounted = ((listing.flags ?? 0) & LISTING_UNCOUNTED_BIT) !== 0;
  const caution = level < min;
  let text;
  if (caution) text = texts.caution;
  else text = uncounted ? texts.listingUncounted(godLevel, min) : texts.listing(godLevel, min);
  return { level: godLevel, label: texts.label(godLevel), uncounted, caution, text };
}

// The confirmation asked before entering such an arena, or undefined when
// the player would not be protected there.
export function archMagusEnterQuestion(that, arena) {
  return that?.caution ? `${texts.caution}\n\n${texts.enterAnyway(arena)}` : undefined;
}

// For the arena state {godLevel, flags, players [{id, flags}]} and the
// player's id: {level, uncounted, protected, line, notice}, or undefined
// without an Arch Magus.
export function archMagusState(state, myId) {
  const level = state?.godLevel;
  if (!(level > 0)) return undefined;
  const uncounted = ((state.flags ?? 0) & STATE_UNCOUNTED_BIT) !== 0;
  const me = (state.players ?? []).find((p) => p.id === myId);
  const isProtected = ((me?.flags ?? 0) & PROTECTED_BIT) !== 0;
  const line = texts.label(level) + (uncounted ? texts.labelUncounted : '') + (isProtected ? texts.labelProtected : '');
  const first = uncounted ? texts.uncounted : texts.here(level);
  return {
    level,
    uncounted,
    protected: isProtected,
    line,
    notice: isProtected ? `${first} ${texts.protected}` : first,
  };
}

const notice = (kind, text, ms) => ({ kind, text, team: 0, mine: false, ms });

// One per arena: turns each new arena state into the notices of an Arch
// Magus arriving ("godHere", "protected"), leaving ("godGone",
// "unprotected") or the player's protection changing. While the capture
// setting hides the test-character banner (`hidden`), the changes are
// followed but nothing is told.
export class ArchMagusNotices {
  #seen = false;
  #last;

  update(state, myId, hidden = captureFlags().hideTestBanner) {
    const told = this.#changes(state, myId);
    return hidden ? [] : told;
  }

  #changes(state, myId) {
    const now = archMagusState(state, myId);
    const before = this.#last;
    const first = !this.#seen;
    this.#seen = true;
    this.#last = now;
    if (now && (first || !before)) {
      const out = [notice('godHere', now.uncounted ? texts.uncounted : texts.here(now.level), ARRIVAL_MS)];
      if (now.protected) out.push(notice('protected', texts.protected, ARRIVAL_MS));
      return out;
    }
    if (!now && before) {
      const out = [notice('godGone', before.uncounted ? texts.goneUncounted : texts.gone, DEPARTURE_MS)];
      if (before.protected) out.push(notice('unprotected', texts.unprotected, DEPARTURE_MS));
      return out;
    }
    if (now && before && now.protected !== before.protected) {
      return [now.protected ? notice('protected', texts.protected, ARRIVAL_MS) : notice('unprotected', texts.unprotected, DEPARTURE_MS)];
    }
    return [];
  }
}
