// The quests panel's drawing: each tab's body from the quest state.
// act (quests tab): arm (item), disarm (), confirm (), busy, armed, and
// resetLine (weekly) → the reset's span, kept fresh by the panel.

import { dom } from '../ui/dom.js';
import { progressBar } from '../ui/progressBar.js';
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { progressText, questItems, rerollTitle } from '../character/questRules.js';
import { questTexts as T } from '../character/questsTable.js';
import {
  ladder, pastTitles, rankLong, rankShort, rankSummary, seasonName, shownTitle, titleRows, titleWithSeason,
} from '../character/seasonTexts.js';
import { rankRewards } from '../client/records/seasonRecords.js';
import { AUTO, NONE, titleValue } from './questsPanelRules.js';

// A rank's rewards as labelled chips; `previews` may draw them ({look, skin,
// mage} (reward) → an element or nothing).
function rewardChips(state, rank, previews) {
  const { looks, skins, mages } = rankRewards(state, rank);
  const chip = (kind, text, title, reward) => dom('span.q-reward', { class: `q-reward-${kind}`, title }, previews?.[kind]?.(reward) ?? null, text);
  return [
    ...looks.map((l) => chip('look', `Look: ${l.name}`, `Look: ${l.name}`, l)),
    ...skins.map((s) => chip('skin', `Spell skin: ${s.name}`, `Spell skin: ${s.name} (your flying spells, as everyone sees them)`, s)),
    ...mages.map((m) => chip('mage', `Mage: ${m.name}`, `Mage: ${m.name} (pick it for any character in the Sanctum, Appearance)`, m)),
  ];
}

function seasonBox(state) {
  const sum = rankSummary(state);
  const shown = shownTitle(state);
  return dom('div.q-season', null,
    dom('p', null, dom('b', null, sum.now), shown ? ` · shown: "${shown}"` : ''),
    sum.next || state.ranks ? dom('div.q-season-bar', null, progressBar(sum.progress, { label: sum.next }), dom('span.q-next', null, sum.next)) : null);
}

function confirmation(item, act) {
  const cancel = dom('button.q-cancel', { type: 'button', onclick: () => act.disarm() }, T.cancel);
  const ok = dom('button.q-confirm-yes', { type: 'button', onclick: () => act.confirm() }, T.confirm);
  return dom('div.q-confirm', { role: 'group' },
    dom('span', null, T.rerollAsk(item.label), item.free ? T.freeMode : T.usesFree), ' ', cancel, ' ', ok);
}

function questRow(item, act) {
  const row = dom('div.q-row', { class: item.done ? 'done' : undefined, 'data-weekly': item.weekly ? '1' : '0', 'data-index': String(item.index) },
    dom('b', null, item.label), ` +${thousands(item.points)}`, item.className ? ` · ${item.className}` : '',
    item.done
      ? dom('span.q-done', null, ` ${T.done}${item.manual ? T.byAdmin : ''}${T.pointsAdded}`)
      : dom('span.q-progress', null, ' ', progressBar(item.progress, { label: progressText(item.value, item.target) }), ` ${progressText(item.value, item.target)}`),
    item.canReroll
      ? dom('button.q-reroll', { type: 'button', title: rerollTitle(item), disabled: act.busy, onclick: () => act.arm(item) }, T.reroll)
      : null);
  const armed = act.armed;
  return armed && !item.weekly && armed.index === item.index ? [row, confirmation(item, act)] : [row];
}

// The quests tab (quests on: the panel has checked).
export function questsBody(state, act) {
  const items = questItems(state);
  const dailies = items.filter((i) => !i.weekly);
  const weeklies = items.filter((i) => i.weekly);
  const rerolls = Number(state.rerolls) || 0;
  const rows = (list) => list.flatMap((item) => questRow(item, act));
  const out = [seasonBox(state),
    dom('h3', null, T.today, ' ', act.resetLine(false), rerolls > 0 ? T.freeRerolls(rerolls) : ''),
    dailies.length ? dom('div.q-list', null, rows(dailies)) : dom('p.q-empty', null, T.noDailies)];
  if (weeklies.length) out.push(dom('h3', null, T.thisWeek, ' ', act.resetLine(true)), dom('div.q-list', null, rows(weeklies)));
  out.push(dom('p.q-footer', null, T.footer));
  return out;
}

// The ranks tab; choose (value) takes the title list's choice.
export function ranksBody(state, previews, choose) {
  const rows = titleRows(state);
  const auto = rows.find((r) => r.kind === 'auto');
  const none = rows.find((r) => r.kind === 'none');
  const select = dom('select.q-titles', { 'aria-label': T.titleListName, onchange: () => choose(select.value) },
    dom('option', { value: AUTO, selected: auto.on }, auto.label),
    dom('option', { value: NONE, selected: none.on }, T.noTitle),
    rows.filter((r) => r.kind === 'title').map((r) => dom('option', { value: titleValue(r), selected: r.on },
      `${r.label} (${r.rank ? `rank ${r.rank}` : 'an older title'})`)));
  const mine = Number(state.rank) || 0;
  const out = [seasonBox(state),
    dom('label.q-title-list', null, T.titleList, ' ', select),
    dom('p.q-titles-note', null, T.titlesNote),
    dom('ol.q-ladder', null, ladder(state).map((l) => dom('li.q-rank', { class: l.rank <= mine ? 'reached' : undefined },
      dom('span.q-rank-no', { title: rankLong(l.rank, l.season) }, rankShort(l.rank)), ' ',
      dom('span.q-rank-title', null, l.titleWithSeason), ' ',
      dom('span.q-rank-points', null, `${thousands(l.points)} points`), l.unlocked ? ' · unlocked' : '',
      ' ', ...rewardChips(state, l.rank, previews))))];
  const past = pastTitles(state);
  if (past.length) {
    out.push(dom('h3', null, T.pastSeasons), dom('ul.q-past', null, past.map((p) => dom('li', null,
      p.titleWithSeason, p.rank ? ` rank ${p.rank}` : '', p.shown ? ' · shown' : ''))));
  }
  return out;
}

// The season board as the server sent it.
export function boardBody(board) {
  const running = board.seasonNo > 0;
  const head = dom('p.q-board-head', null, running ? T.boardHead(seasonName(board.seasonNo, board.season), board.total) : T.noSeason);
  if (!board.rows?.length) return [head, dom('p.q-empty', null, T.boardEmpty)];
  return [head, dom('table.q-board', null,
    dom('thead', null, dom('tr', null, T.boardColumns.map((c) => dom('th', { scope: 'col' }, c)))),
    dom('tbody', null, board.rows.map((r) => dom('tr', { class: r.flags & 1 ? 'me' : undefined },
      dom('td', null, String(r.place)), dom('td', null, r.name), dom('td', null, r.rank ? rankShort(r.rank) : '-'),
      dom('td', null, titleWithSeason(r.title, board.seasonNo) || '-'), dom('td', null, thousands(r.points))))))];
}
