// The texts of a rotating arena: the match HUD's line, clock and detail, the
// events arena's event line, the tavern's tag and title, and which mode and
// bot rules an arena listing has in force.
//
// Rotation state (the game client's rotation of an arena): phase, at (local
// milliseconds), remaining (seconds as of `at`), name, current, next,
// mapIndex, mapCount, mapTime, cooldown, mode, nextMode, teamSize, teams,
// nextTeamSize, nextTeams, flags, and for the events arena eventKind,
// eventLeft, eventPhase, finale, nextEvent.

import { clockText } from '../../../../engine/src/game/matches/clockText.js';
import { MatchMode, RuleFlag, modeById } from '../../../../engine/src/game/matches/matchModes.js';
import { arenaEventByCode, finaleByCode } from '../../../../engine/src/game/matches/arenaEvents.js';
import { EventPhase } from '../../../../engine/src/game/matches/arenaEventsTable.js';
import {
  DEFAULT_NEXT_MAP, DEFAULT_ROTATION_NAME, PLAYER_MADE_BOTS_OFF, RotationFlag,
  RotationPhase, rotationTexts as texts,
} from './rotationTable.js';


const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// "<size> FFA", "4v4v4", "4 a team", or '' without a size.
export function teamSizeText(size, teams, mode) {
  if (!(size > 0)) return '';
  if (mode === MatchMode.FreeForAll) return texts.freeForAllSize(size);
  if (teams >= 2) return Array.from({ length: teams }, () => size).join('v');
  return texts.teamSize(size);
}

// The map's name without a trailing " (<mode>)" in the mode's short or long
// name, any letter case.
export function stripModeSuffix(map, mode) {
  const { short, long } = modeById(mode);
  return String(map ?? '').replace(new RegExp(` \\((?:${escape(short)}|${escape(long)})\\)$`, 'i'), '');
}

export function modeOnMap(map, mode) {
  return texts.modeOnMap(modeById(mode).long, stripModeSuffix(map, mode));
}

const flagged = (state, bit) => ((state.flags ?? 0) & bit) !== 0;
const elapsedSeconds = (state, now) => (now - (state.at ?? now)) / 1000;
const secondsLeft = (value, elapsed) => Math.max(0, Math.ceil((value ?? 0) - elapsed));

// The events arena's line ("Event: Haste, 1:15 left", "next event in 2:00",
// ...), or undefined outside it or while closed.
export function rotationEventLine(state, now) {
  if (!state || !flagged(state, RotationFlag.EventsArena) || state.phase === RotationPhase.Closed) return undefined;
  const elapsed = elapsedSeconds(state, now);
  const event = arenaEventByCode(state.eventKind);
  const finale = finaleByCode(state.finale);
  const left = secondsLeft(state.eventLeft, elapsed);
  if ((event || finale) && left > 0) {
    const label = finale ? texts.finaleLabel(finale.name) : texts.eventLabel(event.name);
    return state.eventPhase === EventPhase.Warning ? texts.eventWarning(label, clockText(left)) : texts.eventRunning(label, clockText(left));
  }
  const next = Math.ceil((state.nextEvent ?? 0) - elapsed);
  if (flagged(state, RotationFlag.EventsLater) || !(next > 0)) return texts.eventsLater;
  return texts.nextEvent(clockText(next));
}

function botSentence(state, warfront) {
  const size = state.teamSize;
  if (size > 0 && state.mode === MatchMode.FreeForAll) return texts.botsFreeForAll(size);
  if (size > 0) return texts.botsSized(warfront, size, teamSizeText(size, state.teams, state.mode));
  return texts.botsUnsized;
}

// Everything the match HUD and the tavern show of a rotation at `now`, or
// undefined without one.
export function rotationView(state, now) {
  if (!state) return undefined;
  const a = secondsLeft(state.remaining, elapsedSeconds(state, now));
  const skirmish = flagged(state, RotationFlag.Skirmish);
  const chaos = flagged(state, RotationFlag.EventsArena);
  const warfront = flagged(state, RotationFlag.Warfront);
  const name = state.name || DEFAULT_ROTATION_NAME;
  const next = state.next || DEFAULT_NEXT_MAP;
  const map = state.current ?? '';
  const mapName = skirmish ? stripModeSuffix(map, state.mode) : map;
  const nextLine = skirmish ? modeOnMap(next, state.nextMode) : next;
  const between = state.phase === RotationPhase.Cooldown || state.phase === RotationPhase.Rotated;
  const closed = state.phase === RotationPhase.Closed;
  const size = teamSizeText(state.teamSize, state.teams, state.mode);
  const nextSize = teamSizeText(state.nextTeamSize, state.nextTeams, state.nextMode);
  const event = rotationEventLine(state, now);
  const n = state.mapCount ?? 0;
  const i = (state.mapIndex ?? 0) + 1;
  const clock = clockText(a);
  const minutes = Math.round((state.mapTime ?? 0) / 60);
  const cooldown = state.cooldown ?? 0;

  let line;
  let clockLine;
  let detail;
  if (closed) {
    line = texts.closedLine(name);
    clockLine = texts.closedClock;
    detail = texts.closedDetail(name);
  } else {
    line = between ? texts.betweenLine(skirmish, nextLine, nextSize, a) : texts.playLine(clock, mapName);
    clockLine = between ? texts.betweenClock(skirmish, a) : texts.playClock(clock);
    if (skirmish) {
      detail = texts.skirmishAbout(name, minutes, cooldown)
        + (between ? texts.skirmishOver(mapName, nextLine, a) : texts.skirmishNow(modeById(state.mode).long, mapName, clock, nextLine));
    } else if (warfront) {
      detail = texts.warfrontAbout(name, n, minutes, cooldown)
        + (between ? texts.mapsOver(mapName, next, a) : texts.warfrontNow(mapName, i, n, clock, next));
    } else {
      detail = texts.mapsAbout(name, n, chaos, minutes, cooldown)
        + (between ? texts.mapsOver(mapName, next, a) : texts.mapsNow(mapName, i, n, clock, next));
      if (chaos) detail += texts.eventsAbout + (event ? texts.eventsNow(event) : '');
    }
    detail += botSentence(state, warfront);
  }

  return {
    map,
    next,
    place: `${i}/${n}`,
    seconds: a,
    between,
    closed,
    line,
    clock: clockLine,
    detail,
    size,
    nextSize,
    name,
    skirmish,
    mode: state.mode,
    nextMode: state.nextMode,
    mapName,
    nextLine,
    chaos,
    event,
  };
}

// The tavern's tag of a rotating arena.
export function rotationLabel(state) {
  const size = state && state.phase !== RotationPhase.Closed ? teamSizeText(state.teamSize, state.teams, state.mode) : '';
  return size ? texts.sizedLabel(size) : texts.label;
}

// The tavern's title text of a rotating arena.
export function rotationAbout(state) {
  const name = state.name || DEFAULT_ROTATION_NAME;
  let text;
  if (flagged(state, RotationFlag.Skirmish)) text = texts.aboutSkirmish(name);
  else if (flagged(state, RotationFlag.EventsArena)) text = texts.aboutEvents(name);
  else if (flagged(state, RotationFlag.Warfront)) text = texts.aboutWarfront(name);
  else text = texts.aboutMaps(name);
  const size = teamSizeText(state.teamSize, state.teams, state.mode);
  if (state.phase === RotationPhase.Closed || !size) return text + texts.aboutBigTeams;
  if (state.mode === MatchMode.FreeForAll) return text + texts.aboutFreeForAll(state.teamSize);
  return text + texts.aboutSized(size, state.teamSize, state.teams);
}

// The mode a listing plays now: the open rotation's when it rotates modes.
export function modeInForce(listing, rotation) {
  if (listing?.modeRotation && rotation && rotation.phase !== RotationPhase.Closed) return rotation.mode ?? listing.mode;
  return listing?.mode;
}

export function isFreeForAllListing(listing, rotation) {
  if (modeInForce(listing, rotation) === MatchMode.FreeForAll) return true;
  return !listing?.rotation && ((listing?.rules ?? 0) & RuleFlag.NoTeams) !== 0;
}

// A player-made arena whose maker turned bots off, or a fixed arena without
// bots.
export function isBotsOffListing(listing) {
  if (listing?.playerMade && PLAYER_MADE_BOTS_OFF.test(String(listing.about ?? ''))) return true;
  return Boolean(listing?.botsOff) && !listing?.rotation;
}
