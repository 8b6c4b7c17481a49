// The admin panel's command builders: each gives {command} or {error}. A
// command is made only from checked fields: names without blanks, "/" or
// "@"; numbers within their ranges; free texts with their blanks made
// single and cut to their limits.
import { isArenaEvent, isFinale } from '../../../engine/src/game/matches/arenaEvents.js';
import { legacyTeamKeys } from '../../../engine/src/game/matches/ordersTable.js';
import { noSuchOrderText, parseOrder } from '../../../engine/src/game/matches/orders.js';
import { LIMITS, adminErrors as E, confirmQuestions as Q } from './adminTable.js';

const ok = (command) => ({ command });
const fail = (error) => ({ error });
const single = (text) => String(text ?? '').replace(/\s+/g, ' ').trim();
const cut = (text, max) => Array.from(text).slice(0, max).join('').trim();

export function validName(name) {
  const n = String(name ?? '').trim();
  return n.length >= 1 && n.length <= LIMITS.name && !/[\s/@]/.test(n) ? n : undefined;
}

// Minutes of an effect: blank is the server's default; else a whole number
// from 1 to max. Gives {minutes} ('' for blank) or {error}.
function minutesOf(text, max) {
  const t = String(text ?? '').trim();
  if (t === '') return { minutes: '' };
  if (!/^\d+$/.test(t)) return fail(E.minutesWhole(max));
  const n = Number(t);
  return n >= 1 && n <= max ? { minutes: String(n) } : fail(E.minutesRange(max));
}

// The event select's value: an event id, "random", "finale:<id>" or
// "finale:random".
export function eventCommand(value) {
  const v = String(value ?? '').trim();
  if (v === 'random') return ok('/arena_event random');
  if (v.startsWith('finale:')) {
    const id = v.slice('finale:'.length);
    if (id === 'random') return ok('/arena_event finale random');
    return isFinale(id) ? ok(`/arena_event finale ${id}`) : fail(E.noFinale(id));
  }
  return isArenaEvent(v) ? ok(`/arena_event ${v}`) : fail(E.noEvent(v));
}

// kind: "night" or "halloween".
export function lightCommand(kind, minutes) {
  const base = kind === 'halloween' ? '/arena_halloween' : '/arena_night';
  const m = minutesOf(minutes, kind === 'halloween' ? LIMITS.blackoutMinutes : LIMITS.nightMinutes);
  if (m.error) return m;
  return ok(m.minutes ? `${base} ${m.minutes}` : base);
}

// kind: "fly" or "elysium".
export function effectCommand(kind, minutes) {
  const base = kind === 'elysium' ? '/arena_elysium' : '/arena_fly';
  const m = minutesOf(minutes, LIMITS.effectMinutes);
  if (m.error) return m;
  return ok(m.minutes ? `${base} ${m.minutes}` : base);
}

export function matchEndCommand(winner) {
  const team = parseOrder(String(winner ?? ''));
  if (team === undefined) return fail(noSuchOrderText(winner));
  return ok(team === 0 ? '/match end' : `/match end ${legacyTeamKeys[team]}`);
}

export function botsCommand(count) {
  const t = String(count ?? '').trim();
  if (t === '') return ok('/bots');
  if (!/^\d+$/.test(t) || Number(t) > LIMITS.botsPerTeam) return fail(E.botsPerTeam);
  return ok(`/bots ${Number(t)}`);
}

export function botLevelCommand(level, maxLevel) {
  const t = String(level ?? '').trim();
  if (t === '' || t.toLowerCase() === 'auto') return ok('/botlevel auto');
  if (!/^\d+$/.test(t) || Number(t) < 1 || Number(t) > maxLevel) return fail(E.botLevel(maxLevel));
  return ok(`/botlevel ${Number(t)}`);
}

export function botSkillCommand(skill) {
  const t = String(skill ?? '').trim().toLowerCase();
  if (t === 'random') return ok('/botdiff random');
  if (!/^\d$/.test(t) || Number(t) < 1 || Number(t) > LIMITS.botSkill) return fail(E.botSkill);
  return ok(`/botdiff ${Number(t)}`);
}

const reasonOf = (reason) => cut(single(reason), LIMITS.reason);

export function muteCommand(name, duration, reason) {
  const n = validName(name);
  if (!n) return fail(E.muteName);
  const d = String(duration ?? '').trim().toLowerCase();
  if (!/^\d{1,4}[mhd]$/.test(d)) return fail(E.muteDuration);
  const r = reasonOf(reason);
  return ok(`/mute ${n} ${d}${r ? ` ${r}` : ''}`);
}

export function unmuteCommand(name) {
  const n = validName(name);
  return n ? ok(`/unmute ${n}`) : fail(E.unmuteName);
}

export function kickCommand(name, reason) {
  const n = validName(name);
  if (!n) return fail(E.kickName);
  const r = reasonOf(reason);
  return ok(`/kick ${n}${r ? ` ${r}` : ''}`);
}

export function whoisCommand(name) {
  const n = validName(name);
  return n ? ok(`/whois ${n}`) : fail(E.whoisName);
}

export function delchatCommand(name, count) {
  const n = validName(name);
  if (!n) return fail(E.deleteName);
  const t = String(count ?? '').trim();
  if (t === '' || t === '1') return ok(`/delchat ${n}`);
  if (!/^\d+$/.test(t) || Number(t) < 1 || Number(t) > LIMITS.deleteLines) return fail(E.deleteLines);
  return Number(t) === 1 ? ok(`/delchat ${n}`) : ok(`/delchat ${n} ${Number(t)}`);
}

export function announceCommand(text) {
  const t = single(text);
  if (!t) return fail(E.announceEmpty);
  if (Array.from(t).length > LIMITS.announcement) return fail(E.announceLong);
  const first = t.split(' ')[0].toLowerCase();
  if (first === 'delete' || first === 'list') return fail(E.announceWord);
  return ok(`/announce ${t}`);
}

// The question asked before a drastic command, or nothing.
export function confirmationOf(command) {
  const c = String(command ?? '');
  if (c === '/match end' || c.startsWith('/match end ')) return Q.matchEnd;
  if (c === '/match restart') return Q.matchRestart;
  if (c === '/bots clear') return Q.botsClear;
  if (c === '/clearchat') return Q.clearChat;
  if (c.startsWith('/kick ')) return Q.kick;
  if (c.startsWith('/announce ') && c !== '/announce delete' && c !== '/announce list') return Q.announce;
  return undefined;
}
