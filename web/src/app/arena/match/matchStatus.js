// The match status model: the view of the `GameClient`'s match record that
// the status box shows, its compact and minimal one-line forms, the layout
// rules, the announcer's spoken-style notices and the objective alerts. No
// DOM.

import { clockText } from '../../../../engine/src/game/matches/clockText.js';
import { ordinal } from '../../../../engine/src/game/matches/arenaEvents.js';
import { MatchMode, modeById } from '../../../../engine/src/game/matches/matchModes.js';
import { orderNames, orderShortNames } from '../../../../engine/src/game/matches/ordersTable.js';
import {
  EFFECT_TAGS, EFFECT_TAG_OTHER, MATCH_TIMES, MatchFlag, MatchState, PlayerFlag, ShrineKind, VICTORY_ORDER, bannerTexts,
  matchTexts as T,
} from './matchStatusTable.js';

const orderName = (team) => orderNames[team] ?? orderNames[0];
const shortName = (team) => orderShortNames[team] ?? orderShortNames[0];

// Seconds left of a counter recorded at `at`, seen at `now`.
export function secondsLeft(counter, at, now) {
  return Math.max(0, Math.ceil((Number(counter) || 0) - (now - (at ?? now)) / 1000));
}

// A count from the server: a missing or unreadable one is 0, never NaN (a
// NaN would leave its row unranked among the others).
const count = (n) => Number(n) || 0;

export const playerScore = (p) => Math.trunc(count(p.raises) / 2) - count(p.deaths) + count(p.kills);

// The one order of standing, for the match status, the scoreboard, the
// results and the wrap-up: more score, then more kills, then fewer deaths.
export const byStanding = (a, b) => count(b.score) - count(a.score) || count(b.kills) - count(a.kills) || count(a.deaths) - count(b.deaths);

// The server's own score of a row (the scoreboard's and the results').
export const ownScore = (p) => p.score;

// Players best first, each with its score (`score` of the row: worked out
// from its counts by default) and its kills and deaths as counts.
export function standings(players = [], score = playerScore) {
  return [...players].map((p) => ({ ...p, score: count(score(p)), kills: count(p.kills), deaths: count(p.deaths) })).sort(byStanding);
}

export const conqueringOrder = (state) => VICTORY_ORDER[state] ?? 0;

function limitsText(match) {
  return T.limits(Math.round((match.timeLimit ?? 0) / 60), match.killLimit > 0 ? match.killLimit : 0);
}

function ffaName(p, myId, nameOf, you = T.you) {
  if (p.id === myId) return you;
  return nameOf?.(p.id) ?? `#${p.id}`;
}

function twoDigits(n) {
  return String(n).padStart(2, '0');
}

function localTime(ms) {
  const d = new Date(ms);
  return `${d.getHours()}:${twoDigits(d.getMinutes())}`;
}

// The score pips: {label, items [{team, text, down}]}.
export function scorePips(ctx) {
  const { match, mode, myId, nameOf } = ctx;
  const players = match.players ?? [];
  if (mode === MatchMode.FreeForAll) {
    const ranked = standings(players);
    const items = ranked.slice(0, 3).map((p) => ({ team: 0, text: `${ffaName(p, myId, nameOf, T.You)} ${p.score}`, down: false }));
    const place = ranked.findIndex((p) => p.id === myId);
    if (place >= 3) items.push({ team: 0, text: T.youRank(ordinal(place + 1), ranked.length), down: false });
    return { label: T.leaders, items };
  }
  const shrines = match.shrines ?? [];
  const live = ctx.shrines ?? [];
  const shrineOf = (team) => shrines.find((s) => s.team === team);
  const biasOf = (team) => {
    const l = live.find((s) => s.team === team && s.id !== 255);
    return l?.bias ?? shrineOf(team)?.bias ?? 0;
  };
  const teams = [1, 2, 3].filter((t) => {
    const s = shrineOf(t);
    return (s && s.kind !== ShrineKind.Closed) || players.some((p) => p.team === t);
  });
  const ofTeam = (t) => players.filter((p) => p.team === t);
  if (mode === MatchMode.Deathmatch && !(match.killLimit > 0)) {
    return {
      label: T.alive,
      items: teams.map((t) => {
        const all = ofTeam(t);
        const alive = all.filter((p) => !((p.flags ?? 0) & PlayerFlag.Dead)).length;
        return { team: t, text: `${orderName(t)} ${alive}/${all.length}`, down: all.length > 0 && alive === 0 };
      }),
    };
  }
  if (match.killLimit > 0) {
    return {
      label: T.kills,
      items: teams.map((t) => ({ team: t, text: `${orderName(t)} ${ofTeam(t).reduce((n, p) => n + (p.kills ?? 0), 0)}/${match.killLimit}`, down: false })),
    };
  }
  if (ctx.ctf) {
    return {
      label: T.captures,
      items: teams.map((t) => {
        const orb = (ctx.orbs ?? []).find((o) => o.team === t);
        const s = shrineOf(t);
        return { team: t, text: `${orderName(t)} ${orb?.captures ?? 0}`, down: (s?.kind ?? 0) === ShrineKind.Normal && biasOf(t) <= 0 };
      }),
    };
  }
  const items = [];
  for (const t of teams) {
    const s = shrineOf(t);
    if (s?.kind === ShrineKind.Closed) continue;
    if (s?.kind === ShrineKind.Indestructible) {
      items.push({ team: t, text: `${orderName(t)} ${T.holds}`, down: false });
      continue;
    }
    const bias = Math.min(100, Math.max(0, Math.round(biasOf(t))));
    items.push(bias <= 0 ? { team: t, text: `${orderName(t)} ${T.down}`, down: true } : { team: t, text: `${orderName(t)} ${bias}%`, down: false });
  }
  return { label: T.shrines, items };
}

function ffaLeader(ctx) {
  const top = standings(ctx.match.players ?? [])[0];
  return top;
}

// The rotation line of a rotating arena, or nothing.
// rotation: {name, size, skirmish, modeLong, map, place, next, nextSize,
//   detail, closed, betweenMaps, remaining (seconds, as of `at`), at}.
export function rotationLine(r) {
  if (!r || r.closed) return undefined;
  const size = r.size ? ` ${r.size}` : '';
  const nextSize = r.nextSize && r.nextSize !== r.size ? ` (${r.nextSize})` : '';
  if (r.skirmish) return `${r.name}${size} · ${r.modeLong} on ${r.map} · next: ${r.next}${nextSize}`;
  return `${r.name}${size} · ${r.map}${r.place ? ` (${r.place})` : ''} · next: ${r.next}${nextSize}`;
}

function baseView(ctx) {
  const { match, now, myTeam, mode, myId, nameOf } = ctx;
  const n = match.match;
  const ffa = mode === MatchMode.FreeForAll;
  const conquering = conqueringOrder(match.state);
  if (match.state === MatchState.Ended) {
    const s = secondsLeft(match.nextMatch, match.at, now);
    let headline;
    let detail = T.overDetail(n);
    if (ffa) {
      const top = ffaLeader(ctx);
      headline = !top ? T.over : top.id === myId ? T.overYouTop : T.overTops(ffaName(top, myId, nameOf));
    } else if (match.winner > 0) {
      headline = T.overWins(orderName(match.winner));
    } else {
      headline = T.overDraw;
    }
    if (!ffa) detail += match.winner > 0 ? (match.winner === myTeam ? T.overYourTeam : T.overWon(orderName(match.winner))) : T.overDrawDetail;
    detail += s > 0 ? T.overNextIn(s) : `.${T.nextSentence}${T.overNextNow}`;
    return { phase: 'over', team: match.winner ?? 0, urgent: false, headline, clock: s > 0 ? T.nextIn(s) : T.nextStarting, detail };
  }
  const pre = ctx.pre;
  if (pre && (pre.phase === 1 || pre.phase === 2) && pre.goAt > now) {
    const time = (ctx.clockAt ?? localTime)(pre.goAt);
    const clock = clockText(Math.ceil((pre.goAt - now) / 1000));
    return { phase: 'waiting', team: 0, urgent: false, headline: T.startsAt(time), clock: T.startsIn(clock), detail: T.waitingDetail(n, time, clock) };
  }
  if (conquering) {
    const s = secondsLeft(match.countdown, match.at, now);
    const mine = conquering === myTeam;
    const order = orderName(conquering);
    if (mode === MatchMode.Deathmatch) {
      return { phase: 'conquest', team: conquering, urgent: true, headline: mine ? T.lastStandingYou : T.lastStanding(order), clock: T.endsIn(s), detail: T.dmDetail(order, s) };
    }
    return { phase: 'conquest', team: conquering, urgent: true, headline: mine ? T.conqueredYou : T.conquered(order), clock: T.endsIn(s), detail: T.conquestDetail(order, s) };
  }
  if ((match.flags ?? 0) & MatchFlag.Endless) {
    return { phase: 'endless', team: 0, urgent: false, headline: T.inProgress(n), detail: T.endlessDetail };
  }
  const left = secondsLeft(match.remaining, match.at, now);
  if (match.state === MatchState.OneMinute || left <= 60) {
    const end = ffa ? T.ffaEnd : mode === MatchMode.Deathmatch ? T.dmEnd : T.conquestEnd;
    return { phase: 'lastMinute', team: 0, urgent: true, headline: T.underMinute, clock: T.left(clockText(left)), detail: `${T.lastMinuteDetail(n)}${end}. ${limitsText(match)}` };
  }
  let detail = T.playingDetail(n);
  if (mode !== MatchMode.Conquest) {
    const tip = modeById(mode)?.tip;
    if (tip) detail += ` ${tip}.`;
  }
  detail += ` ${limitsText(match)}`;
  return { phase: 'playing', team: 0, urgent: false, headline: T.inProgress(n), clock: T.left(clockText(left)), detail };
}

// The `MatchView` of the match record in `context`, or nothing without one.
export function matchView(context) {
  const match = context?.match;
  if (!match) return undefined;
  const view = baseView(context);
  const guardMs = context.guardMs ?? 0;
  if (guardMs > 0 && (view.phase === 'playing' || view.phase === 'lastMinute')) {
    const clock = clockText(Math.ceil(guardMs / 1000));
    view.guard = T.guard(clock);
    view.detail += T.guardDetail(clock);
  }
  const r = context.rotation;
  const line = rotationLine(r);
  if (line) {
    view.rotation = line;
    if (view.phase === 'over' && r.betweenMaps) {
      const s = secondsLeft(r.remaining, r.at ?? match.at, context.now);
      view.clock = r.skirmish ? T.nextRoundIn(s) : T.nextMapIn(s);
      const cut = view.detail.indexOf(T.nextSentence);
      if (cut >= 0) view.detail = `${view.detail.slice(0, cut)}`;
      view.detail += T.goesAlong(line);
    } else if (r.detail) {
      view.detail += ` ${r.detail}`;
    }
  }
  const pips = scorePips(context);
  view.scoreLabel = pips.label;
  view.score = pips.items;
  return view;
}

const stripOrder = (text, team) => (team > 0 && text.startsWith(`${orderName(team)} `) ? text.slice(orderName(team).length + 1) : text);

function shortClock(clock) {
  if (!clock) return '';
  return clock.replace(/ left$/, '').replace(/^next (match|map|round) in /, 'next ').replace(/^ends in /, '');
}

function endStatus(view) {
  if (view.phase === 'over') {
    if (view.team > 0) return T.winsShort(shortName(view.team));
    return view.headline.includes('free for all') || view.headline === T.over ? T.over : T.draw;
  }
  const standing = view.headline.includes('last team standing');
  const short = view.team > 0 ? shortName(view.team) : 'All';
  return standing ? T.lastStandingShort(short) : T.conquersShort(short);
}

// {head, clock, pips} of the compact box.
export function compactLine(view) {
  let head = '';
  if (view.phase === 'waiting') head = view.headline.replace(/^Starts at /, T.startsShort);
  else if (view.phase === 'endless') head = view.headline.replace(' in progress', '');
  else if (view.phase === 'conquest' || view.phase === 'over') head = endStatus(view);
  const pips = (view.score ?? []).map((p) => ({ ...p, text: stripOrder(p.text, p.team).replace(/%$/, '') }));
  return { head, clock: shortClock(view.clock), pips };
}

// {clock, status, team, urgent} of the minimal pill.
export function minimalLine(view, myTeam) {
  const clock = shortClock(view.clock);
  if (view.phase === 'over' || view.phase === 'conquest') return { clock, status: endStatus(view), team: view.team, urgent: view.urgent };
  if (view.phase === 'waiting') return { clock, status: view.headline, team: 0, urgent: view.urgent };
  if (view.guard) return { clock, status: view.guard.replace('Shrines protected', T.protectedShort), team: 0, urgent: view.urgent };
  const items = view.score ?? [];
  const own = items.find((p) => p.team === myTeam && myTeam > 0) ?? items.find((p) => p.text.startsWith('You'));
  const status = own ? (own.team > 0 ? own.text.replace(orderName(own.team), shortName(own.team)) : own.text) : '';
  return { clock, status, team: own?.team ?? 0, urgent: view.urgent };
}

// The minimal line of a running Warfront: {status} per order state.
// orders: [{team, fallen, points, stones}], limit: the points to win.
export function warfrontLine(view, myTeam, orders = [], limit = 0) {
  if (!view || view.phase === 'over' || view.phase === 'conquest') return undefined;
  const o = orders.find((x) => x.team === myTeam);
  if (!o) return undefined;
  const status = o.fallen ? T.fallen(shortName(o.team)) : `${shortName(o.team)} ${o.points}/${limit} · ${T.stones(o.stones)}`;
  return { clock: shortClock(view.clock), status, team: o.team, urgent: view.urgent };
}

// The minimal line of a running escort: "<state> <progress>%".
export function escortLine(view, state, perMille) {
  if (!view || view.phase === 'over' || view.phase === 'conquest') return undefined;
  const pct = Math.round(Math.min(100, Math.max(0, (Number(perMille) || 0) / 10)));
  return { clock: shortClock(view.clock), status: `${state} ${pct}%`, team: 0, urgent: view.urgent };
}

// {match, head, team, urgent} for the escort and Warfront bars.
export function objectiveHeader(view) {
  const m = /Match (\d+)/.exec(view.headline) ?? /Match (\d+)/.exec(view.detail ?? '');
  const match = m ? T.matchN(m[1]) : '';
  if (view.phase === 'playing' || view.phase === 'lastMinute' || view.phase === 'endless') return { match, head: '', team: 0, urgent: false };
  if (view.phase === 'waiting') return { match, head: view.headline, team: 0, urgent: false };
  return { match, head: view.clock ? `${view.headline} · ${view.clock}` : view.headline, team: view.team, urgent: view.urgent };
}

// What each part of the match info shows in a layout.
export function layoutFor(mode, hasObjective, panelShows, scoreIsShrines) {
  if (mode === 'minimal') return { pill: 'minimal', score: false, objective: 'hidden', panel: 'hidden' };
  const score = !hasObjective && (!panelShows || !scoreIsShrines);
  if (mode === 'compact') return { pill: hasObjective ? 'folded' : 'line', score, objective: hasObjective ? 'compact' : 'hidden', panel: 'slim' };
  return { pill: hasObjective ? 'folded' : 'full', score, objective: hasObjective ? 'full' : 'hidden', panel: 'as is' };
}

export function panelFor(layout, playerListMode) {
  const shows = playerListMode !== 'hidden';
  return { panel: shows, shrines: layout.panel === 'as is' ? 'full' : layout.panel, list: shows };
}

export function effectTag(line) {
  const text = String(line);
  const hit = EFFECT_TAGS.find(([test]) => test(text));
  if (hit) return { glyph: hit[1], cls: hit[2], title: text };
  return { ...EFFECT_TAG_OTHER, title: text };
}

// The match banner's status line, or '' when the banner hides.
export function matchBannerLine(match, mode, now) {
  if (!match) return '';
  const order = conqueringOrder(match.state);
  if (order) {
    const s = secondsLeft(match.countdown, match.at, now);
    return mode === MatchMode.Deathmatch ? bannerTexts.lastStanding(orderName(order), s) : bannerTexts.conquered(orderName(order), s);
  }
  if (match.state === MatchState.OneMinute) return bannerTexts.oneMinute;
  if (match.state === MatchState.Ended) return bannerTexts.over(secondsLeft(match.nextMatch, match.at, now));
  return '';
}

// ---- The announcer ----

const running = (m) => m.state !== MatchState.Ended;

export class MatchAnnouncer {
  #last;
  #countedDown = -1;

  constructor(myTeam, context = {}) {
    this.myTeam = myTeam;
    this.context = context;
  }

  update(match, now, quiet = false) {
    if (!match) return [];
    const last = this.#last;
    this.#last = match;
    if (!last) {
      if (secondsLeft(match.remaining, match.at, now) <= MATCH_TIMES.tenSecondsS) this.#countedDown = match.match;
      return [];
    }
    if (match.match !== last.match && running(match)) return quiet ? [] : [{ kind: 'begin', text: T.begun(match.match), team: 0, mine: false }];
    if (match.state === MatchState.Ended && last.state !== MatchState.Ended) return [this.#over(match)];
    const out = [];
    const was = conqueringOrder(last.state);
    const is = conqueringOrder(match.state);
    if (is && is !== was) {
      const mine = is === this.myTeam;
      const dm = this.context.mode === MatchMode.Deathmatch;
      const s = match.countdown;
      let text;
      if (dm) text = mine ? T.dmAnnounceYou(s) : T.dmAnnounce(orderName(is), s);
      else text = mine ? T.conquestAnnounceYou(s) : T.conquestAnnounce(orderName(is), s);
      out.push({ kind: 'conquest', text, team: is, mine: !mine });
    } else if (was && !is) {
      const mine = was === this.myTeam;
      out.push({ kind: 'broken', text: mine ? T.brokenYou : T.broken(orderName(was)), team: was, mine });
    }
    if (last.state === MatchState.Normal && match.state === MatchState.OneMinute && !((match.flags ?? 0) & MatchFlag.Endless)) {
      out.push({ kind: 'oneMinute', text: T.oneMinute, team: 0, mine: false });
    }
    return out;
  }

  #over(match) {
    const { mode, myId, nameOf } = this.context;
    if (mode === MatchMode.FreeForAll) {
      const top = standings(match.players ?? [])[0];
      if (!top) return { kind: 'over', text: T.ffaOver, team: 0, mine: false };
      if (top.id === myId) return { kind: 'over', text: T.ffaOverYou, team: 0, mine: false };
      return { kind: 'over', text: T.ffaOverTops(nameOf?.(top.id) ?? `#${top.id}`), team: 0, mine: true };
    }
    const w = match.winner ?? 0;
    if (!w) return { kind: 'over', text: T.overDraw, team: 0, mine: false };
    if (w === this.myTeam) return { kind: 'over', text: T.overYourTeamWins(orderName(w)), team: w, mine: false };
    return { kind: 'over', text: T.overWins(orderName(w)), team: w, mine: true };
  }

  tick(now) {
    const m = this.#last;
    if (!m || !running(m) || conqueringOrder(m.state) || ((m.flags ?? 0) & MatchFlag.Endless)) return [];
    if (this.#countedDown === m.match) return [];
    const left = secondsLeft(m.remaining, m.at, now);
    if (left < 1 || left > MATCH_TIMES.tenSecondsS) return [];
    this.#countedDown = m.match;
    return [{ kind: 'tenSeconds', text: T.secondsLeft(left), team: 0, mine: false }];
  }
}

// ---- Objective alerts ----

export class ObjectiveAlerts {
  #bias;
  #shrineAt = -Infinity;
  #meters = new Map();
  #alert;

  shrine(bias, now) {
    const before = this.#bias;
    this.#bias = bias;
    if (before === undefined || !(bias < before)) return;
    if (now - this.#shrineAt < MATCH_TIMES.shrineAlertGapMs) return;
    this.#shrineAt = now;
    this.raise(bias <= 0 ? T.shrineFallen : T.shrineAttacked(Math.round(bias)), now);
  }

  // stones: [{id, name, team, capturing (order), meter}].
  stones(stones, myTeam, now) {
    for (const s of stones ?? []) {
      const before = this.#meters.get(s.id);
      this.#meters.set(s.id, s.meter);
      if (s.team !== myTeam || !s.capturing || s.capturing === myTeam) continue;
      if (before === undefined || !(s.meter < before) || this.now(now)) continue;
      this.raise(T.stoneCaptured(s.name), now);
    }
  }

  now(time) {
    const a = this.#alert;
    if (!a) return undefined;
    if (time - a.at >= MATCH_TIMES.alertMs) {
      this.#alert = undefined;
      return undefined;
    }
    return a.text;
  }

  reset() {
    this.#bias = undefined;
    this.#shrineAt = -Infinity;
    this.#meters.clear();
    this.#alert = undefined;
  }

  // Any other alert the match raises (an own Warfront setback).
  raise(text, at) {
    this.#alert = { text, at };
  }
}
