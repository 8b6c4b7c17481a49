// The words of the rotating arenas and of an Arch Magus testing in an arena.

export const RotationPhase = Object.freeze({ Playing: 0, Cooldown: 1, Rotated: 2, Closed: 3 });

export const RotationFlag = Object.freeze({
  Skirmish: 1,
  EventsArena: 2,
  // The events arena's events start at half time and have not yet.
  EventsLater: 4,
  Warfront: 8,
});

export const DEFAULT_ROTATION_NAME = 'Battlegrounds';
export const DEFAULT_NEXT_MAP = '?';

const maps = (n) => `${n} map${n === 1 ? '' : 's'}`;

export const rotationTexts = Object.freeze({
  closedLine: (name) => `The ${name} is closed`,
  closedClock: 'closed',
  closedDetail: (name) => `The ${name} is closed.`,
  betweenLine: (skirmish, next, size, s) => `${skirmish ? 'Next round' : 'Next map'}: ${next}${size ? ` (${size})` : ''} in ${s} s`,
  playLine: (clock, map) => `${clock} left on ${map}`,
  betweenClock: (skirmish, s) => `${skirmish ? 'next round' : 'next map'} in ${s} s`,
  playClock: (clock) => `${clock} left`,

  skirmishAbout: (name, minutes, cooldown) => `The ${name} plays a random map and game type each round, ${minutes} min each (a free for all half that), then ${cooldown} s of results. `,
  skirmishOver: (map, next, s) => `${map} is over; ${next} starts in ${s} s - everyone here goes along.`,
  skirmishNow: (mode, map, clock, next) => `Now: ${mode} on ${map}, ${clock} left; next: ${next}.`,
  warfrontAbout: (name, n, minutes, cooldown) => `${name} plays ${maps(n)} in turn, one match each (up to ${minutes} min; the first order to 1,000 points wins sooner), then ${cooldown} s of results. `,
  warfrontNow: (map, i, n, clock, next) => `Now: ${map} (map ${i}/${n}), ${clock} left at most; next: ${next}.`,
  mapsAbout: (name, n, events, minutes, cooldown) => `The ${name} plays ${maps(n)} in turn${events ? ' (Conquest)' : ''}, ${minutes} min each, then ${cooldown} s of results. `,
  mapsOver: (map, next, s) => `${map} is over; ${next} starts in ${s} s - everyone here goes along.`,
  mapsNow: (map, i, n, clock, next) => `Now: ${map} (map ${i}/${n}), ${clock} left; next: ${next}.`,
  eventsAbout: ' Arena events from half time: a new one every 5 minutes (low gravity, exploding corpses, a Chaos Goblin, everyone flies), never the same twice running; night or Halloween lighting now and then.',
  eventsNow: (line) => ` Now: ${line}.`,
  botsFreeForAll: (size) => ` Bots fill it to ${size} bodies while a player is in it (everyone for themselves).`,
  botsSized: (warfront, size, sizeText) => ` Bots fill every ${warfront ? 'order' : 'team'} to ${size} while a player is in it${sizeText ? ` (${sizeText})` : ''}.`,
  botsUnsized: ' Bots fill every team while a player is in it.',

  finaleLabel: (name) => `Finale: ${name}`,
  eventLabel: (name) => `Event: ${name}`,
  eventWarning: (label, clock) => `${label} in ${clock}`,
  eventRunning: (label, clock) => `${label}, ${clock} left`,
  eventsLater: 'events from half time',
  nextEvent: (clock) => `next event in ${clock}`,

  label: 'Rotation',
  sizedLabel: (size) => `Rotation · ${size}`,
  aboutSkirmish: (name) => `The ${name}: a random map and game type every round, on a clock`,
  aboutEvents: (name) => `The ${name}: the events arena - Conquest, one map after another on a clock, with arena events from half time (low gravity, exploding corpses, a Chaos Goblin, everyone flies: a new one every 5 minutes, never the same twice running; now and then a finale of two at once to end the match) and night or Halloween lighting now and then`,
  aboutWarfront: (name) => `${name}: the Warfront maps in turn, one match each - three orders battle for the waystones, first to 1,000 points`,
  aboutMaps: (name) => `The ${name}: one map after another on a clock`,
  aboutBigTeams: ', big teams filled with bots',
  aboutFreeForAll: (size) => `. Free for all now: bots fill it to ${size} bodies as soon as you join (players included).`,
  aboutSized: (sizeText, size, teams) => `. ${sizeText}: bots fill each team to ${size} as soon as you join (players included; whatever your bot setting)${teams >= 2 ? ` (this map has ${teams} teams)` : ''}.`,

  freeForAllSize: (size) => `${size} FFA`,
  teamSize: (size) => `${size} a team`,
  modeOnMap: (mode, map) => `${mode} on ${map}`,
});

// A player-made arena's about text: "Player-made by <name> - bots off",
// then " - " or nothing.
export const PLAYER_MADE_BOTS_OFF = /^Player-made by .+? - bots off(?: - |$)/;

// Arch Magus: the listing's flag bit and the arena state's flag bit for
// "nothing counts", and a player's flag bit for "protected".
export const LISTING_UNCOUNTED_BIT = 64;
export const STATE_UNCOUNTED_BIT = 8;
export const PROTECTED_BIT = 64;

export const ARRIVAL_MS = 8000;
export const DEPARTURE_MS = 5000;

export const archMagusTexts = Object.freeze({
  uncounted: 'An Arch Magus is testing here — no experience, stats or losses count for anyone in this arena.',
  protected: "You can't be hurt here because of the level difference with the Arch Magus testing in this arena — but you won't gain experience either.",
  caution: "Arch Magus testing: you'd be protected here — no damage taken, but no experience gained, because of the level difference.",
  unprotected: 'Your protection has ended: you can be hurt again and earn experience.',
  here: (level) => `A level ${level} Arch Magus is testing here.`,
  label: (level) => `Arch Magus testing · level ${level}`,
  labelUncounted: ' · nothing counts',
  labelProtected: ' · you are protected',
  listingUncounted: (level, min) => `A level ${level} Arch Magus is testing here: nothing counts for anyone while the Arch Magus is here (no experience, statistics or losses). Characters below level ${min} are protected.`,
  listing: (level, min) => `A level ${level} Arch Magus is testing here. Characters below level ${min} are protected.`,
  enterAnyway: (arena) => `Enter ${arena} anyway?`,
  goneUncounted: 'The Arch Magus has left — this arena counts again.',
  gone: 'The Arch Magus has left.',
});
