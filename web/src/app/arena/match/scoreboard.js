// The held scoreboard: the match's full table by order, its header and
// shrine line, and the show-bots setting. Every name goes in as text.

import { ordinal } from '../../../../engine/src/game/matches/arenaEvents.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { MatchMode, botSkill, botSkillName, modeById } from '../../../../engine/src/game/matches/matchModes.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { prefs } from '../../services/prefs.js';
import { dom } from '../../ui/dom.js';
import { ultimateIconElement } from '../../ui/ultimateIcons.js';
import { matchExpTitle } from '../hud/vitals/vitalsText.js';
import { conqueringOrder, ownScore, secondsLeft, standings } from './matchStatus.js';
import { MatchFlag, MatchState, PlayerFlag, ShrineKind } from './matchStatusTable.js';
import { boardHeads, boardTexts as T, showBotsDef } from './scoreboardTable.js';

const orderName = (team) => orderNames[team] ?? orderNames[0];
const grouped = (n) => (Number(n) || 0).toLocaleString();
const two = (n) => String(n).padStart(2, '0');
const isBot = (p) => ((p.flags ?? 0) & PlayerFlag.Bot) !== 0;
const num = (n) => Number(n) || 0;

// The player's experience this match: objective counts up to combat.
export function matchExp({ combat = 0, objective = 0, bonus = 0 } = {}) {
  const c = Math.max(0, combat);
  return c + Math.min(Math.max(0, objective), c) + Math.max(0, bonus);
}

// "hh:mm:ss" left, "Match over", or nothing for an arena that never ends.
export function timeLeftText(table, now) {
  if (!table || (table.flags ?? 0) & MatchFlag.Endless) return undefined;
  if (table.state === MatchState.Ended) return T.over;
  const s = secondsLeft(table.remaining, table.at, now);
  return `${two(Math.floor(s / 3600))}:${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}`;
}

function statusText(table, ctx, leaderName) {
  const ffa = ctx.mode === MatchMode.FreeForAll;
  const conquering = conqueringOrder(table.state);
  if (table.state === MatchState.Ended) {
    const s = secondsLeft(table.nextMatch, table.at, ctx.now);
    if (ffa) return leaderName ? T.ffaTop(leaderName, s) : T.ffaNobody(s);
    return table.winner > 0 ? T.won(orderName(table.winner), s) : T.draw(s);
  }
  if (conquering) {
    const s = secondsLeft(table.countdown, table.at, ctx.now);
    return ctx.mode === MatchMode.Deathmatch ? T.lastStanding(orderName(conquering), s) : T.conquered(orderName(conquering), s);
  }
  if ((table.flags ?? 0) & MatchFlag.Endless) return T.endless;
  return T.timeLeft(timeLeftText(table, ctx.now));
}

function shrineState(s) {
  if (s.kind === ShrineKind.Indestructible) return T.indestructible;
  if (s.bias >= 100) return T.undamaged;
  if (s.bias > 0) return T.damaged(s.bias);
  return T.destroyed;
}

function nameOf(p, ctx) {
  return ctx.label?.(p.id)?.name ?? `#${p.id}`;
}

function levelCell(p, ctx) {
  if (!((p.flags ?? 0) & PlayerFlag.Synced)) return dom('td', {}, String(p.level ?? ''));
  const real = ctx.label?.(p.id)?.level;
  const text = real > p.level ? `${p.level} (${real})` : `${p.level}*`;
  return dom('td.lv-synced', { title: T.syncedTitle(p.level, real > p.level ? real : undefined) }, text);
}

function playerRow(p, rank, ctx, ffa) {
  const me = p.id === ctx.me;
  const flags = p.flags ?? 0;
  const bot = isBot(p);
  const dead = (flags & PlayerFlag.Dead) !== 0;
  const god = (flags & PlayerFlag.ArchMagus) !== 0;
  const badge = ctx.mark?.(p.id, bot);
  let nameCls = `t${p.team}`;
  if (ffa && !me) nameCls += ' tffa';
  if (badge?.dev) nameCls += ' dev-name';
  const name = (dead ? '*' : '') + nameOf(p, ctx) + (me ? T.youTag : '') + (dead ? T.deadTag : '') + (god ? T.godTag : '');
  const nameCell = dom('td', { class: nameCls }, badge?.el ?? badge ?? '', name, bot ? '' : ctx.voice?.(p.id) ?? '');
  const klass = god ? T.archTag : classById(p.class)?.name ?? '';
  let exp = T.none;
  if (!bot) exp = grouped(me && ctx.myExp ? matchExp(ctx.myExp) : p.exp);
  const shrine = `${num(p.shrine)}${p.shrinesDestroyed > 0 ? T.shrinesDown(p.shrinesDestroyed) : ''}`;
  const ult = ctx.ultOf?.(p.id);
  const ultCell = dom('td', { title: T.ultTitle }, p.ultimates > 0 && ult ? ultimateIconElement(ult, undefined, 16, 'mw-ult') : '', String(num(p.ultimates)));
  let last;
  if (bot) {
    const skill = botSkill(flags);
    const skillName = botSkillName(skill);
    last = skillName ? dom('td', { title: T.botTitle(skill) }, skillName) : dom('td', {}, T.bot);
  } else {
    last = dom('td', {}, p.ping > 0 ? T.ping(p.ping) : T.none);
  }
  return dom('tr', { class: me ? 'me' : undefined },
    dom('td', {}, String(rank)), nameCell, dom('td', {}, klass), levelCell(p, ctx),
    ...[p.score, p.kills, p.deaths, p.raises].map((v) => dom('td', {}, String(num(v)))),
    dom('td', {}, exp), dom('td', {}, String(num(p.damage))), dom('td', {}, String(num(p.healing))), dom('td', {}, shrine),
    dom('td', {}, String(num(p.pools))), ultCell, last);
}

function groupTable(team, rows, ctx, ffa) {
  const listed = ctx.showBots ? rows : rows.filter((p) => !isBot(p) || p.id === ctx.me);
  const hidden = rows.length - listed.length;
  const sum = (k) => rows.reduce((n, p) => n + num(p[k]), 0);
  const body = listed.map((p) => playerRow(p, rows.indexOf(p) + 1, ctx, ffa));
  if (hidden > 0) body.push(dom('tr.mw-hidden', {}, dom('td'), dom('td', { colspan: '13' }, T.hidden(hidden))));
  const name = ffa ? T.everyone : orderName(team);
  body.push(dom('tr.mw-total', {}, dom('td'), dom('td', { class: `t${team}` }, T.footer(name, rows.length)), dom('td'), dom('td'),
    ...['score', 'kills', 'deaths', 'raises'].map((k) => dom('td', {}, String(sum(k)))), dom('td'),
    ...['damage', 'healing', 'shrine', 'pools', 'ultimates'].map((k) => dom('td', {}, String(sum(k)))), dom('td')));
  const table = dom('table.mw-table', {}, dom('thead', {}, dom('tr', {}, boardHeads.map((h) => dom('th', {}, h)))), dom('tbody', {}, body));
  return { el: dom('div.mw-team', { class: `team-${team}` }, table), hidden };
}

// Draws the scoreboard of `table` into `root`, replacing what was there.
export function renderScoreboard(root, table, ctx = {}) {
  if (!table) {
    root.replaceChildren(dom('div.mw-waiting', {}, T.waiting));
    return;
  }
  const ffa = ctx.mode === MatchMode.FreeForAll;
  const players = standings(table.players ?? [], ownScore);
  const leader = players[0];
  const leaderName = leader ? (leader.id === ctx.me ? T.you : nameOf(leader, ctx)) : '';
  const status = statusText(table, ctx, leaderName);
  const colour = conqueringOrder(table.state) || (table.state === MatchState.Ended ? table.winner ?? 0 : 0);
  const flags = table.flags ?? 0;
  let limits = T.limit(Math.round(num(table.timeLimit) / 60));
  if (table.killLimit > 0) limits += T.killLimit(table.killLimit);
  if (flags & MatchFlag.NoBots) limits += T.noBots;
  if (flags & MatchFlag.FewPlayers) limits += T.fewPlayers;
  const head = dom('div.mw-head', {},
    dom('b', {}, T.head(ctx.arenaName ?? '', table.match)), ' ', dom('span.mw-mode', {}, modeById(ctx.mode ?? 0)?.long ?? ''), ' ',
    dom('span.mw-status', { class: colour ? `t${colour}` : undefined }, status), ' ', dom('span.mw-limits', {}, limits));
  const mine = players.find((p) => p.id === ctx.me);
  if (mine) {
    const exp = ctx.myExp ? matchExp(ctx.myExp) : num(mine.exp);
    head.append(dom('div.mw-exp', { title: matchExpTitle(ctx.myExp) }, T.yourExp, dom('b', {}, `+${grouped(exp)}`)));
  }
  const shrines = (table.shrines ?? []).filter((s) => s.kind !== ShrineKind.Closed);
  const shrineLine = dom('div.mw-shrines', {}, shrines.map((s) => dom('span', { class: `t${s.team}` }, T.shrine(orderName(s.team)), shrineState(s))));
  const pools = ctx.pools ?? [];
  if (pools.some((n) => n > 0)) {
    const hasShrine = (t) => shrines.some((s) => s.team === t);
    const teams = [1, 2, 3].filter((t) => hasShrine(t) || pools[t] > 0).concat(0);
    shrineLine.append(dom('span.mw-pools', {}, T.pools, ...teams.map((t) => ` ${orderName(t)} ${num(pools[t])}`)));
  }
  const parts = [head, shrineLine];
  let groups;
  if (ffa) {
    groups = [0];
    const line = dom('div.mw-ffa', {}, T.ffaLine);
    const place = players.findIndex((p) => p.id === ctx.me);
    if (place >= 0) line.append(dom('b', {}, T.ffaPlace(ordinal(place + 1), players.length)));
    parts.push(line);
  } else {
    groups = [1, 2, 3].filter((t) => players.some((p) => p.team === t) || shrines.some((s) => s.team === t));
  }
  let anyHidden = false;
  for (const team of groups) {
    const rows = ffa ? players : players.filter((p) => p.team === team);
    const g = groupTable(team, rows, ctx, ffa);
    anyHidden ||= g.hidden > 0;
    parts.push(g.el);
  }
  parts.push(dom('div.mw-note', {}, T.note + (anyHidden ? T.noteHidden : '')));
  root.replaceChildren(...parts);
}

// ---- The show-bots setting ----

const botListeners = new Set();
let botsMemory;

export const showBotsSetting = {
  key: `vq.${showBotsDef.key}`,
  label: showBotsDef.label,
  title: showBotsDef.title,
  read() {
    const v = prefs.get(showBotsDef.key);
    if (v === '1' || v === '0') return v === '1';
    return botsMemory ?? false;
  },
  save(on) {
    botsMemory = Boolean(on);
    prefs.set(showBotsDef.key, on ? '1' : '0');
    for (const fn of [...botListeners]) fn(botsMemory);
    return botsMemory;
  },
  subscribe(fn) {
    botListeners.add(fn);
    return () => botListeners.delete(fn);
  },
};
