// The match's results panel, the arena wrap-up overlay and the personal
// best lines. Every name goes in as text.

import { ordinal, recordValue } from '../../../../engine/src/game/matches/arenaEvents.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { MatchMode, modeById } from '../../../../engine/src/game/matches/matchModes.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { MatchEndReason, personalBestStat } from '../../client/records/shareTable.js';
import { dom } from '../../ui/dom.js';
import { levelGapLine, victoryCutLine } from '../hud/hudNotes.js';
import { byStanding, ownScore, secondsLeft, standings } from './matchStatus.js';
import { PlayerFlag, ShrineKind } from './matchStatusTable.js';
import { ResultFlag, WrapFlag, WrapPlayerFlag, resultReasons, resultTexts as T, wrapTexts as W } from './resultsTable.js';

const orderName = (team) => orderNames[team] ?? orderNames[0];
const num = (n) => Number(n) || 0;
const grouped = (n) => num(n).toLocaleString();
const us = (n) => num(n).toLocaleString('en-US');
const two = (n) => String(n).padStart(2, '0');

// "<h>h <mm>m", else "<m>m <ss>s".
export function stayDuration(seconds) {
  const s = Math.max(0, Math.floor(num(seconds)));
  if (s >= 3600) return `${Math.floor(s / 3600)}h ${two(Math.floor((s % 3600) / 60))}m`;
  return `${Math.floor(s / 60)}m ${two(s % 60)}s`;
}

// The lines of new personal bests: "<label> <value> (was <previous>)".
export function bestLines(bests) {
  const out = [];
  for (const b of bests ?? []) {
    const stat = personalBestStat(b.stat);
    if (stat) out.push(T.was(stat.label, recordValue(stat, b.value), recordValue(stat, b.previous)));
  }
  return out;
}

// Victory and rewards of a result's bonus.
export function victorySplit(result) {
  const bonus = Math.max(0, num(result.bonus));
  const victory = Math.min(bonus, Math.max(0, num(result.victory)));
  return { victory, rewards: bonus - victory };
}

// The small experience line under "Exp Gained".
export function expSplitLine(result) {
  const { victory, rewards } = victorySplit(result);
  const flags = num(result.flags);
  let line = T.split(grouped(result.combat), grouped(result.objective));
  if (rewards > 0) line += T.rewards(grouped(rewards));
  line += T.victory(grouped(victory));
  if (flags & ResultFlag.Capped) line += T.capped;
  if (flags & ResultFlag.FewPlayers) line += T.few;
  return line;
}

function reasonText(reason, winner) {
  if (reason === MatchEndReason.LastStanding) return winner > 0 ? T.lastStanding : T.nobodyStanding;
  return resultReasons[reason] ?? T.byAdmin;
}

// The next-match text of the actions.
export function nextMatchText(result, now) {
  const s = secondsLeft(result.nextMatch, result.at, now);
  return s > 0 ? T.nextIn(s) : T.nextStarting;
}

// Draws the plain results panel into `root`.
// ctx: {now, label (id → {name}), me, mode, arenaName, mark (id, bot →
// {el, dev}, the name's badge)}; actions:
// {tavern, stay, share?, yourStay?}.
export function renderResults(root, result, ctx = {}, actions = {}, stay = undefined, bests = undefined, fun = undefined) {
  const ffa = ctx.mode === MatchMode.FreeForAll;
  const players = standings(result.table?.players ?? [], ownScore);
  const nameOf = (p) => ctx.label?.(p.id)?.name ?? `#${p.id}`;
  const place = players.findIndex((p) => p.id === ctx.me);
  const winner = num(result.winner);
  let title;
  if (ffa) title = players.length ? T.ffaTitle(players[0].id === ctx.me ? 'YOU' : nameOf(players[0]).toUpperCase()) : T.ffaOver;
  else title = winner > 0 ? T.triumphed(orderName(winner)) : T.draw;
  let sub = ctx.mode !== MatchMode.Conquest && ctx.mode !== undefined ? `${modeById(ctx.mode).long} - ` : '';
  sub += reasonText(result.reason, winner);
  if (ffa) {
    if (place >= 0) sub += T.placed(ordinal(place + 1), players.length);
  } else if (winner > 0) {
    sub += winner === result.team ? T.won : T.lost;
  }
  const parts = [dom('h2.res-title', { class: winner > 0 && !ffa ? `t${winner}` : undefined }, title), dom('div.res-sub', {}, sub)];

  const mine = players.find((p) => p.id === ctx.me);
  const meBlock = dom('div.res-me', {},
    dom('span', { class: `t${result.team ?? 0}` }, ctx.label?.(ctx.me)?.name ?? ''),
    T.the(result.level ?? '', classById(mine?.class)?.name ?? ''), ffa ? T.ffa : T.of(orderName(result.team)));
  const lines = bestLines(bests?.bests ?? bests);
  if (lines.length) meBlock.append(dom('div.res-best', { role: 'status' }, dom('b', {}, T.bestHeading), ' ', lines.join(' · ')));
  if (mine) meBlock.append(dom('div', {}, T.kdr(mine.kills, mine.deaths, num(mine.raises))));
  const extras = T.extras.filter(([k, , skipZero]) => result[k] !== undefined && !(skipZero && num(result[k]) === 0));
  if (extras.length) meBlock.append(dom('div.res-extras', {}, extras.map(([k, label]) => `${label}: ${us(result[k])}`).join(' · ')));
  parts.push(meBlock);

  const { victory } = victorySplit(result);
  const exp = dom('div.res-exp', {});
  let gained = grouped(result.total);
  if (num(result.flags) & ResultFlag.Adjusted) gained += T.adjusted;
  if (victory > 0) gained += T.forVictory(grouped(victory));
  exp.append(dom('div', {}, dom('b', {}, T.gained, gained)), dom('small', {}, expSplitLine(result)));
  const gap = levelGapLine(num(result.levelGap));
  if (gap) exp.append(dom('div.res-note', { title: T.gapTitle }, gap));
  const cut = victoryCutLine(num(result.victoryCut));
  if (cut) exp.append(dom('div.res-note', { title: T.cutTitle }, cut));
  if (fun?.line) exp.append(dom('div.res-fun-line', {}, fun.line));
  exp.append(dom('div', {}, T.toDate, grouped(result.experience)));
  if (result.nextLevel > 0) exp.append(dom('div', {}, T.toLevel(num(result.level) + 1), grouped(Math.max(0, result.nextLevel - num(result.experience)))));
  parts.push(exp);
  parts.push(dom('div.res-played', {}, T.played(Math.round(num(result.secondsPlayed) / 60), ctx.arenaName ?? '', Math.round(num(result.timeLimit) / 60))));

  if (stay) {
    const items = T.stayParts.filter(([k]) => num(stay[k]) > 0).map(([k, label]) => [label, grouped(stay[k])]);
    if (num(stay.level) > num(stay.levelFrom) && stay.levelFrom) items.push([T.stayLevel(stay.levelFrom, stay.level), '']);
    items.push([T.stayExp, grouped(stay.experience)]);
    parts.push(dom('div.res-stay', {}, T.stay(stayDuration(stay.seconds), num(stay.matches)), ...items.map(([label, v]) => [' ', label, v ? ' ' : '', v ? dom('b', {}, v) : ''])));
  }

  const rows = players.map((p, i) => {
    const bot = ((p.flags ?? 0) & PlayerFlag.Bot) !== 0;
    const me = p.id === ctx.me;
    const expText = bot ? T.none : grouped(me ? result.total : p.exp);
    // The badge as on the scoreboard: {el, dev}.
    const badge = ctx.mark ? ctx.mark(p.id, bot) : undefined;
    return dom('tr', { class: me ? 'me' : undefined },
      dom('td', {}, String(i + 1)), dom('td', { class: `t${p.team}${badge?.dev ? ' dev-name' : ''}` }, badge?.el ?? '', nameOf(p)), dom('td', {}, classById(p.class)?.name ?? ''),
      dom('td', {}, ffa ? T.none : orderName(p.team)),
      ...[p.score, p.kills, p.deaths, num(p.raises)].map((v) => dom('td', {}, String(v))), dom('td', {}, expText),
      dom('td', {}, grouped(p.damage)), dom('td', {}, grouped(p.healing)), dom('td', {}, String(num(p.ultimates))));
  });
  parts.push(dom('table.mw-table.res-table', {}, dom('thead', {}, dom('tr', {}, T.heads.map((h) => dom('th', {}, h)))), dom('tbody', {}, rows)));

  if (!ffa) {
    const shrines = result.table?.shrines ?? [];
    const teams = [1, 2, 3].filter((t) => players.some((p) => p.team === t) || shrines.some((s) => s.team === t && s.kind !== ShrineKind.Closed));
    parts.push(dom('div.res-teams', {}, teams.map((t) => {
      const of = players.filter((p) => p.team === t);
      return dom('div.res-team', { class: `t${t}` }, dom('b', {}, orderName(t).toUpperCase()), ' ', T.teamKills(of.reduce((n, p) => n + p.kills, 0)), ' ', T.teamRaises(of.reduce((n, p) => n + num(p.raises), 0)));
    })));
  }

  if (fun) {
    // The fun rows may carry their experience already grouped as text.
    const standing = (r) => `${r.place}. ${r.name} ${typeof r.exp === 'string' ? r.exp : grouped(r.exp)}`;
    const block = dom('div.res-fun', { title: T.funTitle }, dom('div', {}, T.funHead, dom('small', {}, T.funJust)));
    block.append(fun.match?.length ? dom('ol', {}, fun.match.map((r) => dom('li', { class: r.me ? 'me' : undefined }, standing(r)))) : dom('div', {}, T.funNone));
    if (fun.event?.length) {
      block.append(dom('div', {}, T.funEvent(fun.eventTitle ?? '')),
        dom('ol', {}, fun.event.map((r) => dom('li', { class: r.me ? 'me' : undefined }, standing(r) + (r.matches > 1 ? T.funMatches(r.matches) : '')))));
    }
    parts.push(block);
  }

  const next = dom('span.res-next', {}, nextMatchText(result, ctx.now ?? Date.now()));
  const buttons = [next];
  if (actions.share) buttons.push(dom('button.res-share', { type: 'button', title: T.shareTitle, onclick: () => actions.share() }, T.share));
  if (stay && actions.yourStay) buttons.push(dom('button.res-your-stay', { type: 'button', onclick: () => actions.yourStay() }, T.yourStay));
  buttons.push(dom('button.res-tavern', { type: 'button', onclick: () => actions.tavern?.() }, T.tavern));
  buttons.push(dom('button.res-stay.primary', { type: 'button', onclick: () => actions.stay?.() }, T.stayNext));
  parts.push(dom('div.res-actions', {}, buttons));
  root.replaceChildren(...parts);
  return { next };
}

// ---- The wrap-up ----

let openWrapUp;

function wrapOrder(p) {
  return p.team > 0 ? p.team : 9;
}

function wrapRows(players) {
  const left = (p) => ((p.flags ?? 0) & WrapPlayerFlag.Left ? 1 : 0);
  return [...(players ?? [])].sort((a, b) => wrapOrder(a) - wrapOrder(b) || left(a) - left(b) || byStanding(a, b)
    || String(a.name).localeCompare(String(b.name)));
}

// The wrap-up's body: [section nodes].
function wrapBody(w) {
  const me = (w.players ?? []).find((p) => (p.flags ?? 0) & WrapPlayerFlag.Me);
  const who = W.who(me?.name?.replace(/ \[bot\]$/, '') ?? W.you, ordinal(num(w.level)), classById(w.class)?.name ?? '', w.team > 0 ? orderName(w.team) : '');
  let where = W.where(w.arenaName ?? '', stayDuration(w.seconds));
  if (num(w.matches) > 0) where += W.matches(num(w.matches), num(w.wins));
  const row = (label, value) => dom('tr', {}, dom('th', {}, label), dom('td', {}, value));
  const expRows = [row(W.gained, grouped(w.total))];
  if (num(w.total) !== 0) expRows.push(row(W.split, [w.combat, w.objective, w.bonus].map(grouped).join(' / ')));
  expRows.push(row(W.toDate, grouped(w.experience)));
  if (num(w.level) > num(w.levelFrom) && w.levelFrom) expRows.push(row(W.level, W.levelUp(w.levelFrom, w.level, w.level - w.levelFrom)));
  if (w.nextLevel > 0) {
    expRows.push(num(w.experience) >= w.nextLevel ? row(W.nextLevel, W.canMake(ordinal(num(w.level) + 1))) : row(W.toLevel(num(w.level) + 1), grouped(w.nextLevel - num(w.experience))));
  }
  const combat = W.combatRows.map(([k, label]) => {
    let v = grouped(w[k]);
    if (k === 'kills' && num(w.botKills) > 0) v += W.bots(w.botKills);
    if (k === 'deaths' && num(w.botDeaths) > 0) v += W.toBots(w.botDeaths);
    return row(label, v);
  });
  const objectives = W.objectiveRows.map(([k, label]) => row(label, grouped(w[k])));
  const section = (head, rows) => dom('section.wrapup-section', {}, dom('h3', {}, head), dom('table', {}, dom('tbody', {}, rows)));
  const out = [dom('p.wrapup-who', {}, who), dom('p.wrapup-where', {}, where),
    dom('div.wrapup-sections', {}, section(W.experience, expRows), section(W.combat, combat), section(W.objectives, objectives))];
  if (num(w.flags) & WrapFlag.God) out.push(dom('p.wrapup-god', {}, W.god));
  out.push(dom('h3', {}, W.everyone));
  const others = wrapRows(w.players);
  if (!others.length) {
    out.push(dom('p', {}, W.nobody));
  } else {
    const body = others.map((p) => {
      const f = p.flags ?? 0;
      const bot = (f & WrapPlayerFlag.Bot) !== 0;
      const name = dom('td', { class: `t${p.team ?? 0}` }, String(p.name ?? '').replace(/ \[bot\]$/, ''),
        f & WrapPlayerFlag.Me ? W.youTag : '', bot ? dom('span.tag', {}, W.botTag) : '', f & WrapPlayerFlag.Left ? dom('span.tag', {}, W.leftTag) : '');
      return dom('tr', { class: f & WrapPlayerFlag.Me ? 'me' : undefined }, name, dom('td', {}, classById(p.class)?.name ?? ''), dom('td', {}, String(num(p.level))),
        ...['score', 'kills', 'deaths', 'raises', 'damage', 'healing'].map((k) => dom('td', {}, grouped(p[k]))),
        dom('td', {}, bot ? T.none : grouped(p.exp)), dom('td', {}, stayDuration(p.seconds)));
    });
    out.push(dom('table.wrapup-table', {}, dom('thead', {}, dom('tr', {}, W.heads.map((h) => dom('th', {}, h)))), dom('tbody', {}, body)));
    const teams = [1, 2, 3].filter((t) => others.some((p) => p.team === t));
    if (teams.length) {
      out.push(dom('p.wrapup-teams', {}, teams.map((t) => {
        const of = others.filter((p) => p.team === t);
        return W.teamLine(orderName(t), of.reduce((n, p) => n + num(p.kills), 0), of.reduce((n, p) => n + num(p.raises), 0));
      }).join(' · ')));
    }
  }
  out.push(dom('p.wrapup-note', {}, W.note));
  return out;
}

// Shows the wrap-up overlay; only one is open at a time. Returns its close.
// options: {buttons [{label, primary, run}], title}.
export function showWrapUp(wrapup, options = {}) {
  openWrapUp?.();
  if (globalThis.document.pointerLockElement) globalThis.document.exitPointerLock?.();
  const buttons = options.buttons ?? [];
  let closed = false;
  const close = () => {
    if (closed) return;
    closed = true;
    overlay.remove();
    if (openWrapUp === close) openWrapUp = undefined;
  };
  const runAndClose = (b) => {
    close();
    b?.run?.();
  };
  const buttonEls = buttons.map((b) => dom('button', { type: 'button', class: b.primary ? 'primary' : undefined, onclick: () => runAndClose(b) }, b.label));
  const panel = dom('div.wrapup-panel', { role: 'dialog', 'aria-label': W.label, 'aria-modal': 'true' },
    dom('h2', {}, options.title ?? W.title), ...wrapBody(wrapup ?? {}), dom('div.wrapup-buttons', {}, buttonEls));
  const overlay = dom('div.whats-new-overlay.wrapup-overlay', {}, panel);
  for (const type of ['pointerdown', 'mousedown', 'wheel', 'click', 'contextmenu']) overlay.addEventListener(type, (e) => e.stopPropagation());
  overlay.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' || e.key === 'Enter' || e.code === 'NumpadEnter') {
      e.preventDefault();
      e.stopPropagation();
      runAndClose(buttons[buttons.length - 1]);
    }
  });
  globalThis.document.body.append(overlay);
  buttonEls[buttonEls.length - 1]?.focus();
  openWrapUp = close;
  return close;
}
