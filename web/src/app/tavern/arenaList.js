// The model behind the tavern's list of arenas: what each row says (name,
// mode, players, level range, time, tags and notes), the match line of a
// summary, the level guard that keeps strong characters out of matches meant
// for weaker ones, the team choice with its auto-balance, the remembered
// choices and the arena preview pictures. Pure apart from the remembered
// choices (the settings store) and the previews index (a fetch).

import { prefs } from '../services/prefs.js';
import { clockText } from '../../../engine/src/game/matches/clockText.js';
import { MatchMode, modeById } from '../../../engine/src/game/matches/matchModes.js';
import { arenaEventByCode, finaleByCode } from '../../../engine/src/game/matches/arenaEvents.js';
import { EventPhase } from '../../../engine/src/game/matches/arenaEventsTable.js';
import { orderNames, orderShortNames } from '../../../engine/src/game/matches/ordersTable.js';
import { isBotsOffListing, isFreeForAllListing, modeInForce, stripModeSuffix } from '../client/records/rotation.js';
import { RotationPhase } from '../client/records/rotationTable.js';
import {
  GOD_CLASS, LAST_MINUTE_S, LEVEL_GAP, LEVEL_SPREAD, MatchState, NEW_MAP_FIRST, NEW_MAP_LAST, PLAYER_MADE_BY, PLAYER_MADE_NAME,
  PLAYER_MADE_SUMMARY_FIRST, PLAYER_MADE_SUMMARY_LAST, PREVIEWS_INDEX, PREVIEWS_KEEP_MS, SummaryFlag, TeamKind, guardTexts, levelTexts,
  matchTexts as mt, previewSrc, rowTexts, teamTexts, victoryOrders,
} from './arenaListTable.js';

const ORDERS = [1, 2, 3];
const has = (flags, bit) => ((flags ?? 0) & bit) !== 0;
const orderName = (order) => orderNames[order] ?? `Team ${order}`;

// Whole seconds still left of a count the summary gave at its `at`.
export function secondsLeft(count, summary, now) {
  const since = (now - (summary.at ?? now)) / 1000;
  return Math.max(0, Math.ceil((count ?? 0) - since));
}

// "12:05" also past an hour: the row's time column.
export function minutesText(seconds) {
  const s = Math.max(0, Math.round(seconds));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}

function scoreLabel(summary, deathmatch) {
  if (has(summary.flags, SummaryFlag.FreeForAll) || summary.killLimit > 0) return mt.labels.kills;
  if (has(summary.flags, SummaryFlag.CaptureTheFlag)) return mt.labels.captures;
  if (deathmatch) return mt.labels.teams;
  return mt.labels.shrines;
}

function teamsOf(summary, deathmatch) {
  const teams = summary.teams ?? [];
  if (has(summary.flags, SummaryFlag.FreeForAll)) {
    const sum = (key) => teams.reduce((n, t) => n + (t?.[key] ?? 0), 0);
    return [{ team: 0, players: sum('players'), bots: sum('bots'), score: mt.kills(sum('kills')), down: false }];
  }
  const noScore = has(summary.flags, SummaryFlag.NoTeamScore);
  const out = [];
  for (const order of ORDERS) {
    const t = teams[order - 1];
    if (!t) continue;
    const players = t.players ?? 0;
    const bots = t.bots ?? 0;
    if (t.kind === TeamKind.Closed && players + bots === 0) continue;
    let score;
    if (noScore) score = undefined;
    else if (summary.killLimit > 0) score = mt.killsOf(t.kills ?? 0, summary.killLimit);
    else if (has(summary.flags, SummaryFlag.CaptureTheFlag)) score = mt.captured(t.captures ?? 0);
    else if (deathmatch && t.kind !== TeamKind.Closed) score = mt.kills(t.kills ?? 0);
    else if (t.kind === TeamKind.Holds) score = mt.holds;
    else if (t.kind === TeamKind.Closed) score = mt.closed;
    else if ((t.bias ?? 0) <= 0) score = mt.down;
    else score = mt.bias(t.bias);
    const down = !noScore && t.kind === TeamKind.Playing && (t.bias ?? 0) <= 0;
    out.push({ team: order, players, bots, score, down });
  }
  return out;
}

export function teamLine(entry) {
  return mt.team(entry.team === 0 ? mt.freeForAll : orderName(entry.team), entry.players, entry.bots, entry.score);
}

function eventText(summary, now) {
  const left = secondsLeft(summary.eventLeft, summary, now);
  if (!(left > 0)) return undefined;
  const finale = finaleByCode(summary.finale);
  const event = arenaEventByCode(summary.eventKind);
  if (!finale && !event) return undefined;
  const label = finale ? mt.finale(finale.name) : mt.event(event.name);
  return summary.eventPhase === EventPhase.Warning ? mt.eventSoon(label, clockText(left)) : mt.eventNow(label, clockText(left));
}

// The match line of an arena summary at `now`, or nothing without one.
export function matchLine(summary, now, deathmatch = false) {
  if (!summary) return undefined;
  const teams = teamsOf(summary, deathmatch);
  const teamsText = teams.map(teamLine).join(', ');
  const line = {
    phase: 'playing', team: 0, state: '', clock: '', seconds: undefined, detail: '', urgent: false,
    scoreLabel: scoreLabel(summary, deathmatch), teams, event: eventText(summary, now),
  };
  const ffa = has(summary.flags, SummaryFlag.FreeForAll);
  const victor = victoryOrders[summary.state];
  const sentence = mt.limitSentence(Math.round((summary.timeLimit ?? 0) / 60), summary.killLimit > 0 ? summary.killLimit : 0);
  if (summary.state === MatchState.Ended) {
    const n = secondsLeft(summary.nextMatch, summary, now);
    line.phase = 'over';
    line.team = summary.winner ?? 0;
    if (ffa) line.state = mt.overFfa;
    else line.state = summary.winner ? mt.overWin(orderName(summary.winner)) : mt.overDraw;
    line.clock = n > 0 ? mt.nextIn(n) : mt.nextStarting;
    line.detail = mt.overDetail(summary.match, n, teamsText);
  } else if (victor) {
    const n = secondsLeft(summary.countdown, summary, now);
    const name = orderName(victor);
    line.phase = 'conquest';
    line.team = victor;
    line.urgent = true;
    line.clock = mt.endsIn(n);
    line.state = deathmatch ? mt.lastStanding(name) : mt.conquered(name);
    line.detail = deathmatch ? mt.lastStandingDetail(name, n, teamsText) : mt.conqueredDetail(name, n, teamsText);
  } else if (has(summary.flags, SummaryFlag.Endless)) {
    line.phase = 'endless';
    line.state = mt.inProgress(summary.match);
    line.detail = mt.endlessDetail(teamsText);
  } else if (has(summary.flags, SummaryFlag.Empty)) {
    line.phase = 'empty';
    line.state = mt.waiting;
    line.seconds = summary.timeLimit ?? 0;
    line.clock = mt.limitClock(clockText(line.seconds));
    line.detail = mt.emptyDetail(sentence);
  } else {
    const d = secondsLeft(summary.remaining, summary, now);
    line.seconds = d;
    line.clock = mt.left(clockText(d));
    if (summary.state === MatchState.LastMinute || d <= LAST_MINUTE_S) {
      line.phase = 'lastMinute';
      line.urgent = true;
      line.state = mt.lastMinute;
      line.detail = mt.lastMinuteDetail(summary.match, teamsText);
    } else {
      line.state = mt.inProgress(summary.match);
      line.detail = mt.playingDetail(summary.match, sentence, teamsText);
    }
  }
  return line;
}

// The level range of a summary's teams: the first three teams' levels are
// the average, the lowest and the highest.
export function levelRange(summary) {
  const teams = summary?.teams ?? [];
  const level = (i) => Math.max(0, teams[i]?.levels ?? 0);
  const avg = level(0);
  if (!avg) return undefined;
  let min = level(1);
  let max = level(2);
  if (!min || !max || min > avg || max < avg) {
    min = avg;
    max = avg;
  }
  return {
    text: max - min > LEVEL_SPREAD ? levelTexts.range(min, max) : levelTexts.single(avg),
    title: levelTexts.title(avg, min, max),
    avg, min, max,
  };
}

// --- Level gap and guard ---------------------------------------------------------

export function levelGapOf(about) {
  const m = LEVEL_GAP.exec(String(about ?? ''));
  return m ? Number(m[1]) : 0;
}

export function aboutWithoutGap(about) {
  return String(about ?? '').replace(LEVEL_GAP, '');
}

// {refusal, tag {text, title}, out}: the refusal is none for an
// administrator; no tag when nothing limits the arena below the game's cap.
export function levelGuard(listing, online, level, admin, maxLevel) {
  const gap = levelGapOf(listing?.about);
  const cap = listing?.playerMade ? listing.levelCap || 0 : 0;
  const none = { refusal: undefined, tag: undefined, out: false };
  if (!gap && !cap) return none;
  let highest;
  for (const p of online ?? []) {
    if (p.where !== listing.id || p.bot || p.class === GOD_CLASS) continue;
    if (highest === undefined || p.level > highest) highest = p.level;
  }
  const limit = gap > 0 && highest !== undefined ? highest + Math.trunc(gap) : undefined;
  let refusal;
  if (!admin) {
    if (cap && level > cap) refusal = guardTexts.capRefusal(cap);
    else if (limit !== undefined && level > limit) refusal = guardTexts.gapRefusal(listing.playerMade ? 'match' : 'arena', limit, gap);
  }
  const max = Math.min(cap || Infinity, limit ?? Infinity);
  let tag;
  if (Number.isFinite(max) && !(max >= maxLevel)) {
    tag = !cap || max < cap
      ? { text: guardTexts.nowTag(max), title: guardTexts.nowTitle(max, gap, highest, cap) }
      : { text: guardTexts.capTag(max), title: guardTexts.capTitle(max, gap) };
  }
  return { refusal, tag, out: refusal !== undefined };
}

// --- Teams ---------------------------------------------------------------------------

export function autoBalanceTeam(row) {
  if (row.ffa) return 0;
  let best = 0;
  for (const order of ORDERS) {
    if (!row.open[order - 1]) continue;
    if (!best || row.counts[order - 1] < row.counts[best - 1]) best = order;
  }
  return best || 1;
}

export function chosenTeam(row, choice) {
  if (row.ffa) return 0;
  if (choice !== 'auto' && row.open[choice - 1]) return choice;
  return autoBalanceTeam(row);
}

export function teamLabel(row, order) {
  const short = orderShortNames[order];
  if (!row) return short;
  if (!row.open[order - 1]) return teamTexts.closed(short);
  const openCount = row.open.filter(Boolean).length;
  const per = Math.max(1, Math.ceil(row.max / Math.max(1, openCount)));
  return teamTexts.count(short, row.counts[order - 1], per);
}

// --- Remembered choices -----------------------------------------------------------------

export function rememberedArena(store = prefs) {
  const id = Number(store.get('arena'));
  return Number.isInteger(id) && store.get('arena') !== '' ? id : undefined;
}

export function rememberArena(id, store = prefs) {
  store.set('arena', String(id));
}

// "auto", or the remembered order 1..3.
export function teamChoice(store = prefs) {
  const team = store.get('team');
  if (store.get('teamAuto') === '1' || team === '') return 'auto';
  const n = Number.parseInt(team, 10);
  return Number.isNaN(n) ? 1 : Math.min(3, Math.max(1, n));
}

export function chooseTeam(choice, store = prefs) {
  if (choice === 'auto') {
    store.set('teamAuto', '1');
    return;
  }
  store.set('teamAuto', '');
  store.set('team', String(choice));
}

// Bots fill the teams around the player unless turned off; the client sends
// the choice when it enters an arena.
export function setBotFill(client, on, store = prefs) {
  client.botFill = Boolean(on);
  store.set('botFill', on ? '1' : '0');
}

// The selected arena: the remembered one when listed and not refused, else
// the first not refused, else the first.
export function selectedArena(listings, remembered, refused) {
  const mine = listings.find((l) => l.id === remembered);
  if (mine && !refused(mine)) return mine;
  return listings.find((l) => !refused(l)) ?? listings[0];
}

// --- Previews -------------------------------------------------------------------------------

// The preview: the rotation's current map while it runs one, else the
// listing's own; nothing when the previews index lists no picture for it.
export function arenaPreview(listing, rotation, index, coarse = false) {
  let gridId = listing?.gridId;
  let label = listing?.name ?? '';
  if (listing?.rotation && rotation && rotation.phase !== RotationPhase.Closed && rotation.current && rotation.currentGrid) {
    gridId = rotation.currentGrid;
    label = `Now: ${stripModeSuffix(rotation.current, rotation.mode)}`;
  }
  if (!Number.isInteger(gridId) || gridId <= 0) return undefined;
  const v = index?.grids?.[gridId]?.v;
  if (typeof v !== 'string' && typeof v !== 'number') return undefined;
  const preview = { gridId, label, src: previewSrc(gridId, v) };
  if (!coarse) preview.srcset = `${previewSrc(gridId, v)} 1x, ${previewSrc(gridId, v, true)} 2x`;
  return preview;
}

// The previews index, kept for a while; a failed fetch keeps what is held
// and lets the next use try again. `onChange` hears a fetched index that
// differs from the held one.
export class PreviewIndex {
  #held;
  #text = '';
  #at = -Infinity;
  #running;
  #listeners = new Set();
  #fetch;
  #now;

  constructor({ fetch = (...a) => globalThis.fetch(...a), now = () => Date.now() } = {}) {
    this.#fetch = fetch;
    this.#now = now;
  }

  get index() {
    return this.#held;
  }

  onChange(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  use() {
    if (this.#running) return this.#running;
    if (this.#now() - this.#at < PREVIEWS_KEEP_MS) return Promise.resolve(this.#held);
    this.#running = this.#load().finally(() => { this.#running = undefined; });
    return this.#running;
  }

  async #load() {
    try {
      const response = await this.#fetch(PREVIEWS_INDEX, { credentials: 'same-origin' });
      if (!response.ok) return this.#held;
      const index = await response.json();
      this.#at = this.#now();
      const text = JSON.stringify(index);
      if (text !== this.#text) {
        this.#text = text;
        this.#held = index;
        for (const listener of [...this.#listeners]) listener(index);
      }
    } catch {
      // a failed index only hides the pictures
    }
    return this.#held;
  }
}

export const previewIndex = new PreviewIndex();

// --- Rows -----------------------------------------------------------------------------------

export function playerMadeBy(about) {
  return PLAYER_MADE_BY.exec(String(about ?? ''))?.[1] ?? rowTexts.aPlayer;
}

export function newMapNumber(listing) {
  if (listing.rotation || listing.playerMade) return undefined;
  const g = listing.gridId;
  return g >= NEW_MAP_FIRST && g <= NEW_MAP_LAST ? String(g - 100).padStart(2, '0') : undefined;
}

function rowName(listing, rotation) {
  if (rotation?.name) return rotation.name;
  return listing.playerMade ? listing.name.replace(PLAYER_MADE_NAME, '') : listing.name;
}

// The private-match part of a row's detail.
function privateDetail(listing, client, now) {
  const mine = client?.privateInfo?.mine;
  if (mine && mine.arenaId === listing.id) {
    return rowTexts.privateOwn(clockText(Math.max(0, Math.ceil((mine.endsAt - now) / 1000))), mine.code);
  }
  return rowTexts.privateOther;
}

// What a view draws for one listing. `online` is the online list, `index` the
// previews index; `now` the client's clock.
export function tavernRow(listing, rotation, summary, character, client, { now = client?.now?.() ?? Date.now(), online = client?.online ?? [], index, coarse = false } = {}) {
  const effective = modeInForce(listing, rotation);
  const deathmatch = effective === MatchMode.Deathmatch;
  const line = matchLine(summary, now, deathmatch);
  const guard = levelGuard(listing, online, character?.level ?? 0, Boolean(client?.isAdmin), client?.maxLevel ?? Infinity);
  const noBots = isBotsOffListing(listing);
  const about = aboutWithoutGap(listing.about);
  let time;
  if (line?.seconds !== undefined) time = minutesText(line.seconds);
  else if (!summary) time = rowTexts.open;
  else if (has(summary.flags, SummaryFlag.Endless)) time = rowTexts.endless;
  else time = rowTexts.none;

  const detail = [listing.title];
  if (listing.privateMatch) detail.push(privateDetail(listing, client, now));
  if (listing.playerMade) detail.push(rowTexts.anyoneMayJoin(about || rowTexts.playerMade));
  if (guard.tag) detail.push(guard.tag.title);
  if (line) detail.push(line.state, line.clock, line.event);
  if (listing.custom && !listing.privateMatch && !listing.playerMade) detail.push(about);
  if (noBots) detail.push(rowTexts.noBots);

  const teams = summary?.teams ?? [];
  const row = {
    id: listing.id,
    name: rowName(listing, rotation),
    mode: modeById(effective).short,
    players: listing.players,
    max: listing.maxPlayers,
    time,
    level: levelRange(summary),
    open: [Boolean(listing.teams?.sable), Boolean(listing.teams?.argent), Boolean(listing.teams?.vert)],
    ffa: isFreeForAllListing(listing, rotation),
    counts: ORDERS.map((o) => (teams[o - 1]?.players ?? 0) + (teams[o - 1]?.bots ?? 0)),
    bots: ORDERS.map((o) => teams[o - 1]?.bots ?? 0),
    detail: detail.filter((p) => p).join(rowTexts.detailJoin),
    line,
    noBots,
    preview: arenaPreview(listing, rotation, index, coarse),
    god: Boolean(listing.godArena),
    mapNo: newMapNumber(listing),
  };
  if (listing.playerMade) row.playerMade = { by: playerMadeBy(listing.about), botsOn: !isBotsOffListing({ ...listing, botsOff: false }) };
  if (guard.tag) row.guard = { text: guard.tag.text, out: guard.out, tip: guard.tag.title, refusal: guard.refusal };
  const blocked = client?.godArenaRefusal?.(listing, character?.class) ?? guard.refusal;
  if (blocked) row.blocked = blocked;
  return row;
}

// The tavern must be built again: the summaries name player-made matches
// (ids 180 to 199) other than the listed ones. Never before any summary.
export function summaryPlayerMadeIds(summaryIds) {
  return [...new Set((summaryIds ?? []).filter((id) => id >= PLAYER_MADE_SUMMARY_FIRST && id <= PLAYER_MADE_SUMMARY_LAST))].sort((a, b) => a - b);
}

export function playerMadeChanged(listed, summaryIds) {
  if (!summaryIds?.length) return false;
  const fromSummaries = new Set(summaryPlayerMadeIds(summaryIds));
  const shown = new Set(listed);
  if (fromSummaries.size !== shown.size) return true;
  return [...fromSummaries].some((id) => !shown.has(id));
}
