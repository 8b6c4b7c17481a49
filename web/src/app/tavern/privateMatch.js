// The rules behind the "Create match" dialog, kept apart from its elements:
// how a host request is packed, what the player types turned into what is
// sent, the labels of the choices, the limits lines, whether hosting is
// closed and why, and when the tavern must be built again. The server owns
// every rule about the matches; these only shape what is sent and shown.

import { clockText } from '../../../engine/src/game/matches/clockText.js';
import { modeByKey } from '../../../engine/src/game/matches/matchModes.js';
import { playerMadeChanged } from './arenaList.js';
import {
  BOTS_VERSUS_FROM, CODE_LENGTH, CanHost, HostBits, INVITE_MAX, LARGE_FROM, LEVEL_CAPS, LEVEL_CAP_MARGIN, PLAYER_MADE_CLOCK_MS,
  CLOCK_SOON_MS, PrivateAction, TEAM_SIZES, privateModes, privateTexts as T,
} from '../client/records/privateMatchTable.js';

export function modePosition(key) {
  const at = privateModes.findIndex((m) => m.key === key);
  return at < 0 ? 0 : at;
}

export function privateModeName(key) {
  return privateModes.find((m) => m.key === key)?.name ?? privateModes[0].name;
}

// The description of a mode under the dialog's mode list.
export function privateModeAbout(key) {
  return modeByKey(key)?.about ?? '';
}

// What a typed join code becomes: upper case, letters A-Z and digits only,
// at most six.
export function joinCode(typed) {
  return String(typed ?? '').toUpperCase().replace(/[^A-Z0-9]/g, '').slice(0, CODE_LENGTH);
}

// The host request (action 1) for the dialog's choices:
// {isPublic, mode (key), arenaId, bots (a private match's bots an order),
// botsOn, levelCap, teamSize (public), noDruidBots, noBardBots}.
export function hostRequest(choice) {
  let mode = modePosition(choice.mode);
  if (choice.noDruidBots) mode += HostBits.NoDruidBots;
  if (choice.noBardBots) mode += HostBits.NoBardBots;
  const request = { action: PrivateAction.Host, arenaId: choice.arenaId, mode, bots: 0 };
  if (choice.isPublic) {
    request.mode += HostBits.Public;
    request.bots = ((choice.botsOn ? 1 : 0) + ((choice.levelCap ?? 0) << 1)) & 0xff;
    request.teamSize = choice.botsOn ? (choice.teamSize ?? 0) & 0xff : 0;
  } else {
    request.bots = choice.bots ?? 0;
  }
  return request;
}

// "None", "24 in all" (a free for all), "8 a team (8v8v8)".
export function botsLabel(n, ffa) {
  if (n === 0) return T.botsNone;
  if (ffa) return T.inAll(3 * n);
  return T.botsTeam(n) + (n >= BOTS_VERSUS_FROM ? T.botsVersus(n) : '');
}

export function teamSizeLabel(n, ffa) {
  if (n === 0) return T.teamDefault;
  return (ffa ? T.inAll(3 * n) : T.botsTeam(n)) + (n >= LARGE_FROM ? T.large : '');
}

export function teamSizeOptions(ffa) {
  return [0, ...TEAM_SIZES].map((value) => ({ value, label: teamSizeLabel(value, ffa) }));
}

export function botsOptions(maxBots, ffa) {
  return Array.from({ length: Math.max(0, maxBots) + 1 }, (_, value) => ({ value, label: botsLabel(value, ffa) }));
}

// The level caps offered to a host: a cap below the host's level is shown
// but cannot be chosen.
export function levelCapOptions(level) {
  return [{ value: 0, label: T.levelAny, disabled: false },
    ...LEVEL_CAPS.map((cap) => ({ value: cap, label: T.levelUpTo(cap), disabled: cap < level }))];
}

export function defaultLevelCap(level) {
  return LEVEL_CAPS.find((cap) => cap >= level + LEVEL_CAP_MARGIN) ?? 0;
}

// How long until hosting opens again: "45 s" under a minute, else whole
// minutes rounded up.
export function cooldownWait(ms) {
  const s = Math.max(0, Math.ceil(ms / 1000));
  return s < 60 ? T.waitSeconds(s) : T.waitMinutes(Math.ceil(s / 60));
}

export function durationText(minutes) {
  return minutes % 60 === 0 && minutes > 0 ? T.hours(minutes / 60) : T.minutes(minutes);
}

export function privateLimitsLine(info) {
  return T.privateLimits(durationText(info.maxMinutes), info.maxBots, info.active, info.maxActive);
}

export function publicLimitsLine(info, ownMatch = false) {
  return (ownMatch ? T.publicLimitsMine : T.publicLimits)(info.publicNote ?? '', info.publicActive, info.publicMax);
}

// Why the host form cannot show now, or nothing when it can.
export function hostClosedText(info, isPublic, now) {
  if (isPublic) {
    if (!(info.publicMax > 0)) return T.publicClosed;
    if (info.publicActive >= info.publicMax) return T.publicFull(info.publicMax);
    return undefined;
  }
  if (info.canHost === CanHost.NotTrusted) return T.notTrusted;
  if (info.canHost === CanHost.Full) return T.privateFull(info.maxActive);
  if (info.canHost === CanHost.Cooldown && info.cooldownUntil > now) return T.cooldown(cooldownWait(info.cooldownUntil - now));
  return undefined;
}

// The names typed for invitations: split at commas, semicolons and white
// space, at most eleven.
export function inviteNames(typed) {
  return String(typed ?? '').split(/[,;\s]+/).filter(Boolean).slice(0, INVITE_MAX);
}

export function invitesFailed(notes) {
  return notes.some((note) => T.inviteErrorWords.some((word) => note.includes(word)));
}

export function timeLeft(endsAt, now) {
  return clockText(Math.max(0, Math.ceil((endsAt - now) / 1000)));
}

// The private line of a card: the own private match with its clock and
// code, any other private match "Invite-only"; nothing for other arenas.
export function privateCardLine(listing, mine, now) {
  if (!listing.privateMatch) return undefined;
  if (!mine || mine.public || mine.arenaId !== listing.id) return T.inviteOnly;
  return T.ownLine(timeLeft(mine.endsAt, now), mine.code) + (mine.isHost ? T.youHost : T.hostIs(mine.host));
}

// The match clock's look: {hidden, text, soon}.
export function clockView(endsAt, now, playerMade) {
  if (!(endsAt > 0)) return { hidden: true, text: '', soon: false };
  const left = endsAt - now;
  if (playerMade && left > PLAYER_MADE_CLOCK_MS) return { hidden: true, text: '', soon: false };
  const clock = timeLeft(endsAt, now);
  return { hidden: false, text: playerMade ? T.clockPlayerMade(clock) : T.clockPrivate(clock), soon: left <= CLOCK_SOON_MS };
}

// Whether the tavern is built again when the dialog closes: the own match
// is not listed (as a private match, or a player-made one for a public own
// match), another private match is listed, or the player-made matches of
// the summaries differ from the listed ones.
export function needsTavernRebuild(listings, client) {
  const mine = client?.privateInfo?.mine;
  const listed = (l) => (mine?.public ? l.playerMade : l.privateMatch);
  if (mine && !listings.some((l) => l.id === mine.arenaId && listed(l))) return true;
  if (listings.some((l) => l.privateMatch && l.id !== mine?.arenaId)) return true;
  return playerMadeChanged(listings.filter((l) => l.playerMade).map((l) => l.id), client?.summaryIds);
}
