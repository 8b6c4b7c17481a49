// The leaderboard's views: the painted page on the "hall" art (classic and
// hybrid styles), the plain panel (the modern style, or without the art),
// the button that opens the panel, and a character's card. One board is
// asked for at a time; an answer for an earlier board is dropped. Every
// name goes in as text.

import { dom, clear } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { button } from '../seasons/seasonScreens.js';
import { hallOverlay, openHallScreen, pageFoot } from './hallScreen.js';
import { ChroniclePanel } from '../chronicle/chroniclePanel.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import {
  LatestOnly, arenaTime, className, emptyText, filterLabel, filterRows, grouped, kd, pageOfMine, readChoice, saveChoice, sortOf, statusText,
  winRate, wld,
} from './leaderboardModel.js';
import {
  CLASS_FILTERS, LEADERBOARD_SIZES as SIZES, MINE_TAB, leaderboardBoards, leaderboardTexts as T, paintedHeads, panelHeads, sortedColumn,
} from './leaderboardTable.js';

const ARCH = 4;
let paintedOpen = false;
let panelOpen = false;

export function leaderboardButton(clientOf) {
  return dom('button.link-button.leaderboard-btn', {
    type: 'button', title: T.buttonTitle, onclick: () => { const c = clientOf(); if (c) leaderboardPanel(c); },
  }, T.button);
}

const stat = (label, value, title) => dom('div.lb-stat', { title: title || undefined }, dom('span.lb-label', null, label), dom('b.lb-value', null, String(value)));

// A character's lifetime statistics; `chronicle` (slot) when offered.
export function characterCard(s, chronicle) {
  const cls = className(s.class);
  const head = dom('div.lb-card-head', null, dom('b', null, s.name), T.cardLevel(s.level, cls),
    s.team > 0 ? [T.mostly, dom('span', { class: `t${s.team}` }, orderNames[s.team] ?? '')] : null,
    s.rank > 0 ? dom('span.lb-ranks', null, ` ${T.ranks(s.rank, s.classRank, cls)}`) : null,
    chronicle && s.class !== ARCH ? dom('button.lb-chronicle', { type: 'button', title: T.chronicleTitle(s.name), onclick: () => chronicle(s.slot) }, T.chronicle) : null);
  if (s.class === ARCH) return dom('section.lb-card', { 'data-character': s.name }, head, dom('p.lb-arch', null, T.archCard));
  const n = (v) => grouped(v, undefined);
  const stats = [
    stat('Kills', n(s.kills), 'Enemy players killed'), stat('Deaths', n(s.deaths), 'Killed by enemy players'), stat('K/D', kd(s.kills ?? 0, s.deaths ?? 0)),
    stat('Bot kills', n(s.botKills)), stat('Deaths to bots', n(s.botDeaths)), stat('Raises', n(s.raises), `${n(s.botRaises)} bots raised too`),
    stat('Matches', n(s.matches), 'Counted: won, lost or drawn'), stat('Wins', n(s.wins), 'Matches won'),
    stat('Losses', n(s.losses), 'Matches lost (leaving early is not a loss)'), stat('Draws', n(s.draws), "No winner: the time limit or an administrator's draw"),
    stat('W-L-D', wld(s)), stat('Win rate', winRate(s.wins ?? 0, s.matches ?? 0), 'Wins of the counted matches'),
    stat('Left early', n(s.left), 'Matches left while in progress (not losses)'), stat('Best match', `${n(s.bestKills)} kills`, 'Most kills in one match, bots too'),
    stat('Damage', n(s.damage), 'Damage dealt to enemies'), stat('Healing', n(s.healing), 'Healing given to teammates'), stat('Shrines down', n(s.shrinesDestroyed)),
    stat('Shrine bias', n(s.shrineBias), 'Bias moved: your own up, enemies\' down'), stat('Pools', n(s.pools), 'Pools taken for your team'),
    stat('Cinder / Veil / Reed', `${n(s.sable)} / ${n(s.argent)} / ${n(s.vert)}`, 'Counted matches as Cinder Vow, Moon Veil and Reed Vigil'),
    stat('Time in arenas', arenaTime(s.seconds)),
  ];
  const since = s.since > 0 ? dom('p.lb-since', null, T.since(new Date(s.since * 1000).toLocaleDateString(), n(s.experience))) : null;
  return dom('section.lb-card', { 'data-character': s.name }, head, dom('div.lb-stats', null, stats), since);
}

function tableRow(r, board, heads, panel) {
  const mine = Boolean((r.flags ?? 0) & 1);
  const sorted = sortedColumn[board];
  const kdText = kd(r.kills ?? 0, r.deaths ?? 0);
  const values = {
    '#': String(r.position), Mage: r.name, Name: mine && panel ? `${r.name}${T.yours}` : r.name, Class: className(r.class), Level: String(r.level),
    Team: r.team > 0 ? orderNames[r.team] ?? '-' : '-', Kills: grouped(r.kills), Deaths: grouped(r.deaths), 'K/D': kdText, 'Bot kills': grouped(r.botKills),
    Matches: grouped(r.matches), 'W-L-D': wld(r), 'Win %': winRate(r.wins ?? 0, r.matches ?? 0),
  };
  return dom('tr', { class: mine ? 'mine' : undefined }, heads.map((h) => {
    const attrs = { class: [h === sorted ? 'sorted' : '', h === 'Team' && r.team > 0 ? `t${r.team}` : ''].filter(Boolean).join(' ') || undefined };
    if (h === 'Mage') attrs.title = `${r.name}${mine ? T.yours : ''}${T.experienceTitle(grouped(r.experience))}`;
    if (h === 'Level' && panel) attrs.title = `${grouped(r.experience)} experience`;
    if (h === 'K/D' && panel && !(r.deaths > 0) && r.kills > 0) attrs.title = T.noDeaths;
    return dom('td', attrs, values[h]);
  }));
}

// The plain panel. options: tab, onClose, onChronicle (slot).
export function leaderboardPanel(client, options = {}) {
  if (panelOpen) return false;
  panelOpen = true;
  const choice = readChoice();
  if (options.tab) choice.tab = options.tab;
  const latest = new LatestOnly();
  let answer;
  const status = dom('p.lb-status', { role: 'status' });
  const body = dom('div.lb-body');
  const note = dom('p.lb-note');
  const name = dom('input.lb-find', { type: 'search', placeholder: T.findName, 'aria-label': T.findName, maxlength: String(SIZES.nameMax) });
  const tabs = [...leaderboardBoards, MINE_TAB].map((b) => dom('button.lb-tab', { type: 'button', 'data-tab': b.id, title: b.panelTitle, onclick: () => pick({ tab: b.id }) }, b.label));
  const chips = dom('div.lb-classes', null, [...CLASS_FILTERS].sort((a, b) => (a.id === 0 ? -1 : b.id === 0 ? 1 : filterLabel(a.id).localeCompare(filterLabel(b.id))))
    .map((c) => dom('button.lb-class', { type: 'button', 'data-cls': String(c.id), onclick: () => pick({ cls: c.id }) }, filterLabel(c.id))));
  const panel = openModalPanel({ className: 'panel leaderboard', label: T.title, onClose: () => { panelOpen = false; options.onClose?.(); } });
  panel.backdrop.classList.add('whats-new-overlay');
  panel.box.append(dom('h2', null, T.title), dom('div.lb-tabs', null, tabs), chips, name, status, body, note,
    dom('button.lb-close', { type: 'button', onclick: () => panel.close() }, T.close));
  name.addEventListener('input', () => draw());

  const chronicle = (slot) => {
    if (options.onChronicle) {
      options.onChronicle(slot);
      return;
    }
    panel.close();
    ChroniclePanel(client, { slot, onClose: () => leaderboardPanel(client, { ...options, tab: MINE_TAB.id }) });
  };

  function draw() {
    for (const t of tabs) t.classList.toggle('selected', t.dataset.tab === choice.tab);
    for (const c of chips.children) c.classList.toggle('selected', Number(c.dataset.cls) === choice.cls);
    const mine = choice.tab === MINE_TAB.id;
    chips.hidden = mine;
    name.hidden = mine;
    clear(body);
    if (mine) {
      note.textContent = T.mineNote;
      if (!answer) return;
      if (!answer.ok) {
        status.textContent = T.statsUnavailable(answer.error?.message ?? String(answer.error));
        return;
      }
      status.textContent = T.minePanelStatus(answer.value.length);
      if (!answer.value.length) body.append(dom('p', null, T.noCharacters));
      body.append(...answer.value.map((s) => characterCard(s, chronicle)));
      return;
    }
    const board = leaderboardBoards.find((b) => b.id === choice.tab);
    note.textContent = T.panelNote(board.panelTitle);
    if (!answer) return;
    if (!answer.ok) {
      status.textContent = T.unavailable(answer.error?.message ?? String(answer.error));
      return;
    }
    status.textContent = statusText(choice.tab, choice.cls, answer.value);
    const rows = filterRows(answer.value.rows ?? [], name.value);
    if (!rows.length) {
      body.append(dom('p.lb-empty', null, emptyText(choice.tab, answer.value, name.value, { panel: true })));
      return;
    }
    body.append(dom('table.lb-table', null, dom('thead', null, dom('tr', null, panelHeads.map((h) => dom('th', { class: h === sortedColumn[choice.tab] ? 'sorted' : undefined }, h)))),
      dom('tbody', null, rows.map((r) => tableRow(r, choice.tab, panelHeads, true)))));
  }

  function load() {
    answer = undefined;
    status.textContent = T.loading;
    draw();
    const task = choice.tab === MINE_TAB.id ? () => client.myStats() : () => client.leaderboard(choice.cls, sortOf(choice.tab));
    latest.run(task).then((a) => {
      if (!panel.open) return;
      answer = a;
      draw();
    });
  }

  function pick(change) {
    Object.assign(choice, change);
    saveChoice(choice);
    load();
  }
  load();
  return panel;
}

// The painted page, falling back to the panel without its art.
export async function openLeaderboard(client, options = {}) {
  if (paintedOpen) return false;
  paintedOpen = true;
  const page = await LeaderboardPage(client, options).catch(() => false);
  if (page) return page;
  paintedOpen = false;
  return leaderboardPanel(client, options);
}

export async function LeaderboardPage(client, options = {}) {
  const opened = await openHallScreen('mw-leaderboard', T.title, T.artMissing);
  if (!opened) return false;
  const { stage } = opened;
  const choice = readChoice({ allowMine: false });
  const latest = new LatestOnly();
  let answer;
  let page = 1;
  let closed = false;

  const tabs = [...leaderboardBoards, MINE_TAB].map((b, i) => {
    const plate = button(opened, 'mw-lb-tab', b.label, [34 + 79.3 * i, 74, b.id === 'mine' ? 96 : 74, 22], () => pick({ tab: b.id }), b.title);
    plate.el.dataset.tab = b.id;
    return plate;
  });
  const classes = CLASS_FILTERS.map((c, i) => {
    const rect = c.id === 0 ? [34, 102, 84, 22] : [122 + 72 * (i - 1), 102, 68, 22];
    const plate = button(opened, 'mw-lb-class', filterLabel(c.id), rect, () => pick({ cls: c.id }), c.id === 0 ? T.everyClass : T.classOnly(filterLabel(c.id)));
    plate.el.dataset.cls = String(c.id);
    return plate;
  });
  const name = stage.put(dom('input.mw-lb-find', { type: 'search', placeholder: T.findName, 'aria-label': T.findName, maxlength: String(SIZES.nameMax) }), [486, 102, 120, 22]);
  const status = stage.put(dom('p.mw-lb-status', { role: 'status' }), [38, 130, 564, 16]);
  const table = stage.put(dom('div.mw-lb-table'), [34, 150, 572, 242]);
  const rule = stage.put(dom('p.mw-lb-rule'), [38, 396, 564, 30]);
  const { counter, prev, next } = pageFoot(opened, 'mw-lb', { previous: '‹', next: '›', back: T.back }, { turn, close: () => screen.close() });
  name.addEventListener('input', () => {
    page = 1;
    draw();
  });

  const rowsNow = () => filterRows(answer?.ok ? answer.value.rows ?? [] : [], name.value);
  const pages = () => Math.max(1, Math.ceil(rowsNow().length / SIZES.rowsPage));
  function turn(by) {
    page = Math.min(pages(), Math.max(1, page + by));
    draw();
  }

  function draw() {
    if (closed) return;
    for (const t of tabs) t.selected = t.el.dataset.tab === choice.tab;
    for (const c of classes) c.selected = Number(c.el.dataset.cls) === choice.cls;
    const mine = choice.tab === MINE_TAB.id;
    for (const c of classes) c.el.hidden = mine;
    name.hidden = mine;
    prev.el.hidden = mine;
    next.el.hidden = mine;
    clear(table);
    if (mine) {
      counter.textContent = T.yourMages;
      rule.textContent = '';
      if (!answer) return;
      if (!answer.ok) {
        status.textContent = T.statsUnavailable(answer.error?.message ?? String(answer.error));
        return;
      }
      status.textContent = T.mineStatus(answer.value.length);
      if (!answer.value.length) table.append(dom('p', null, T.noCharacters));
      const chronicle = (slot) => ChroniclePanel(client, { slot });
      table.append(dom('div.mw-lb-cards', { 'aria-label': T.yourCharacters }, answer.value.map((s) => characterCard(s, chronicle))));
      table.style.overflowY = 'auto';
      return;
    }
    const board = leaderboardBoards.find((b) => b.id === choice.tab);
    rule.textContent = T.rule(board.title);
    if (!answer) return;
    if (!answer.ok) {
      status.textContent = T.unavailable(answer.error?.message ?? String(answer.error));
      return;
    }
    status.textContent = statusText(choice.tab, choice.cls, answer.value);
    const rows = rowsNow();
    page = Math.min(page, pages());
    counter.textContent = T.page(page, pages());
    prev.disabled = page <= 1;
    next.disabled = page >= pages();
    if (!rows.length) {
      table.append(dom('p.mw-lb-empty', null, emptyText(choice.tab, answer.value, name.value)));
      return;
    }
    table.append(dom('table.mw-lb-rows', null,
      dom('thead', null, dom('tr', null, paintedHeads.map((h) => dom('th', { class: h === sortedColumn[choice.tab] ? 'sorted' : undefined }, h)))),
      dom('tbody', null, rows.slice((page - 1) * SIZES.rowsPage, page * SIZES.rowsPage).map((r) => tableRow(r, choice.tab, paintedHeads, false)))));
  }

  function load() {
    answer = undefined;
    status.textContent = T.loading;
    page = 1;
    draw();
    const task = choice.tab === MINE_TAB.id ? () => client.myStats() : () => client.leaderboard(choice.cls, sortOf(choice.tab));
    latest.run(task).then((a) => {
      if (closed) return;
      answer = a;
      if (a.ok && choice.tab !== MINE_TAB.id) page = pageOfMine(a.value.rows ?? []);
      draw();
    });
  }

  function pick(change) {
    Object.assign(choice, change);
    if (choice.tab !== MINE_TAB.id) saveChoice(choice);
    load();
  }

  const screen = hallOverlay(stage, {
    turn,
    onClose: () => {
      closed = true;
      paintedOpen = false;
      options.onClose?.();
    },
    // Other keys in the name field are the field's; Escape still closes.
    keys: (e) => e.target === name && e.key !== 'Escape',
  });
  document.body.append(stage.root);
  load();
  tabs[0].el.focus();
  return { close: () => screen.close(), get closed() { return closed; }, stage, get page() { return page; } };
}
