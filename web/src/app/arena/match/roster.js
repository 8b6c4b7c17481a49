// The arena's player list at the top right: full, compact or dead only, as
// the player-list setting says ("auto": compact above 24 players). The rows
// come from the client's roster and the match record; names go in as text.
// A piece of the match part, `PlayerList`, made with the match's ports:
//
//   client, character   the match's client and the character played
//   team()              the own order
//   chatFreeForAll()    the HUD's word on whether everyone is an enemy
//   root                the arena's root, which the list joins

import { dom, setClass, syncChildren } from '../../ui/dom.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { RuleFlag } from '../../../../engine/src/game/matches/matchModesTable.js';
import { rosterSetting } from '../../display/hudSettings.js';
import { deadList, deadTime, rosterForm, rosterOrder, rosterSummary, teamSummaryText } from '../hud/hudNotes.js';
import { MatchFlag, PlayerFlag } from './matchStatusTable.js';
import { playerListTexts as T } from './rosterTable.js';

const orderName = (team) => orderNames[team] ?? orderNames[0];

function classLevel(row) {
  const cls = classById(row.class)?.name ?? '';
  const level = row.realLevel && row.realLevel !== row.level ? `${row.level} (${row.realLevel})` : `${row.level ?? ''}`;
  return `${cls} ${level}`.trim();
}

export class PlayerList {
  #p;
  #vitalsDead;
  #ownDeadAt;
  #off;

  constructor(ports) {
    this.#p = ports;
    this.el = dom('div.player-list', { role: 'list', 'aria-label': T.label });
    // Drawn before it is shown: a list without its items, even until the
    // first refresh, is read as broken.
    this.renderRoster();
    ports.root.append(this.el);
    this.#off = rosterSetting.subscribe(() => this.renderRoster());
  }

  dispose() {
    this.#off();
    this.el.remove();
  }

  // The roster rows: {id, name, order, dead, bot, me, class, level,
  // realLevel, deadAt, deadExact, calledAt}, the own player first.
  rosterRows() {
    const { client, character } = this.#p;
    const team = this.#p.team();
    const inMatch = new Map((client.match?.players ?? []).map((p) => [p.id, p]));
    const me = client.arenaPlayerId;
    const own = inMatch.get(me);
    if (this.#vitalsDead !== (client.vitals?.dead ?? false)) {
      this.#vitalsDead = client.vitals?.dead ?? false;
      this.#ownDeadAt = this.#vitalsDead ? Date.now() : undefined;
    }
    const rows = [{
      id: me, name: character?.name ?? '', order: team ?? 0, dead: Boolean(client.vitals?.dead), bot: false, me: true,
      class: character?.class ?? own?.class, level: own?.level ?? character?.level, realLevel: character?.level, deadAt: this.#ownDeadAt, deadExact: true,
    }];
    for (const p of client.players?.values?.() ?? []) {
      if (p.id === me || p.npc) continue;
      const m = inMatch.get(p.id);
      rows.push({
        id: p.id, name: p.name, order: p.team ?? 0, dead: Boolean(p.dead), bot: ((m?.flags ?? 0) & PlayerFlag.Bot) !== 0, me: false,
        class: p.class, level: m?.level ?? p.level, realLevel: ((m?.flags ?? 0) & PlayerFlag.Synced) ? p.level : undefined,
        deadAt: p.dead ? p.deadSince : undefined, deadExact: p.deadExact !== false, calledAt: p.calledAt || undefined,
      });
    }
    return rows;
  }

  // The player list, on line refreshes and setting changes.
  renderRoster() {
    const list = this.el;
    const rows = this.rosterRows();
    const form = rosterForm(rosterSetting.read(), rows.length);
    setClass(list, 'hidden', form === 'hidden');
    setClass(list, 'compact', form === 'compact');
    setClass(list, 'dead-only', form === 'dead');
    if (form === 'hidden') return;
    const { client } = this.#p;
    const team = this.#p.team();
    const match = client.match;
    const head = dom('div.pl-head', {});
    const shrines = (match?.shrines ?? []).filter((s) => s.kind !== 1).length;
    head.append(dom('div.pl-counts', {}, T.counts(shrines, (client.pools ?? []).length)));
    const noBots = ((match?.flags ?? 0) & MatchFlag.NoBots) !== 0;
    head.append(dom('div.pl-count', { title: noBots ? T.noBotsTitle : undefined }, T.inArena(rows.length) + (noBots ? T.noBots : '')));
    const ffa = this.#p.chatFreeForAll();
    let body;
    if (form === 'dead') body = this.renderDeadOnly(rows);
    else if (form === 'compact') body = compactBody(rows, team ?? 0, ffa);
    else body = fullBody(rows, team ?? 0, ffa);
    // Every line of the list, the counts included, is one of its items. A
    // line that shows what it showed stays: only changed lines are put in.
    for (const line of [head, ...body]) line.setAttribute('role', 'listitem');
    syncChildren(list, [head, ...body]);
  }

  // The dead-only list's lines.
  renderDeadOnly(rows) {
    const { client } = this.#p;
    const team = this.#p.team();
    const now = Date.now();
    const ffa = this.#p.chatFreeForAll();
    const rules = client.rules ?? {};
    const timing = { afterMs: (rules.callDeadS || 5) * 1000, againMs: (rules.callAgainS || 20) * 1000 };
    const canCall = ((rules.bits ?? 0) & RuleFlag.NoRaiseCall) === 0;
    const entries = deadList(rows, team ?? 0, now, ffa, timing);
    const out = [dom('div.pl-dead-count', {}, entries.length ? T.deadCount(entries.length) : T.noneDead)];
    const callS = timing.afterMs / 1000;
    for (const e of entries) {
      const time = deadTime(e.deadMs, e.row.deadExact !== false);
      let tag = '';
      if (canCall && e.raisable) {
        tag = e.callable
          ? dom('span.pl-tag.call', { title: T.callTitle(callS) }, T.call)
          : dom('span.pl-tag.raise', { title: T.raiseTitle(callS) }, T.raise);
      }
      const title = e.mine ? T.deadRowTitle(e.row.name, time, canCall && e.callable) : T.enemyRowTitle(e.row.name, time);
      out.push(dom('div.pl-row.dead', { class: `t${e.row.order}`, title }, dom('span.pl-name', {}, e.row.name), ' ', dom('span.pl-time', {}, time), tag ? ' ' : '', tag));
    }
    return out;
  }
}

function fullBody(rows, myOrder, ffa) {
  const own = rows.find((r) => r.me);
  const others = rosterOrder(rows.filter((r) => !r.me), myOrder, ffa);
  const line = (r) => dom('div.pl-row', { class: `t${r.order}${r.dead ? ' dead' : ''}` },
    dom('span.pl-name', {}, r.name + (r.me ? T.you : '') + (r.dead ? T.dead : '')), ' ', dom('span.pl-class', {}, classLevel(r)));
  return [own, ...others].filter(Boolean).map(line);
}

function compactBody(rows, myOrder, ffa) {
  const summary = rosterSummary(rows, myOrder);
  const out = summary.orders.map((o) => dom('div.pl-order', { class: `t${o.order}` },
    dom('b', {}, o.order === 0 && ffa ? T.everyone : orderName(o.order)), ' ', teamSummaryText(o)));
  for (const r of summary.teammates) {
    out.push(dom('div.pl-row', { class: `t${r.order}${r.dead ? ' dead' : ''}` }, r.name + (r.me ? T.you : '') + (r.dead ? T.dead : '')));
  }
  if (summary.more > 0) out.push(dom('div.pl-more', {}, T.more(summary.more)));
  return out;
}
