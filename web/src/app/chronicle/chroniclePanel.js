// The Chronicle panel: a character's personal bests and last counted
// matches, and a match's final scoreboard. Only one is open at a time; only
// the scoreboard asked for last is shown.
import { dom, clear } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import {
  dateText, isArchMagusChronicle, isRecording, matchItems, matchStatsLine, personalBests, scoreboard, stampText,
} from './chronicleTexts.js';
import { chronicleTexts as T } from '../client/records/chronicleTable.js';
import { DEFAULT_COUNTED_MATCHES } from '../../../engine/src/game/matches/arenaEventsTable.js';
import { ShareDialog } from '../ui/dialogs/shareDialog.js';
import { shareDialogTexts } from '../client/records/shareTable.js';

let current = null;

// options: slot, onClose, locale.
export function ChroniclePanel(client, options = {}) {
  if (current) return null;
  const { slot, locale } = options;
  let answer = null;
  let items = [];
  let openEntry = null;
  let ask = 0;

  const heading = dom('h2', null, T.heading);
  const status = dom('p.ch-status', { role: 'status' }, T.loading);
  const body = dom('div.ch-body');
  const closeButton = dom('button.ch-close', { type: 'button', onclick: () => panel.close() }, T.close);
  const panel = openModalPanel({
    className: 'chronicle-panel',
    label: T.heading,
    onClose: () => {
      current = null;
      options.onClose?.();
    },
  });
  panel.box.append(heading, status, body, dom('p.ch-note', null, T.note), dom('div.ch-foot', null, closeButton));

  const buttons = () => [...body.querySelectorAll('button.ch-match')];

  function matchButton(item) {
    const arena = item.arena || T.arena(item.arenaId);
    const chips = [
      ...item.events.map((e) => dom('span.ch-chip.event', { title: T.eventChip }, e)),
      ...item.feats.map((f) => dom('span.ch-chip.feat', { title: T.featChip }, f)),
      ...item.quests.map((q) => dom('span.ch-chip.quest', { title: T.questChip }, q)),
    ];
    return dom('button.ch-match', {
      type: 'button', class: `${item.result}${item.bests.length ? ' best' : ''}`, 'data-entry': String(item.id),
      title: T.openTitle(stampText(item.at)), onclick: () => openMatch(item),
    },
    dom('span.ch-head', null,
      dom('b.ch-result', null, item.resultText), ' ', dom('span.ch-arena', null, arena), T.matchNo(item.match),
      item.bests.length ? dom('span.ch-best', { title: T.bestTitle(item.bests.map((b) => b.label).join(', ')) }, ` ${T.best}`) : null,
      ' ', dom('span.ch-date', null, dateText(item.at, locale))),
    dom('span.ch-line', null,
      dom('span.ch-team', { class: `team-${item.ffa ? 0 : item.team}` }, item.teamName), ' · ', item.place, ' · ',
      T.played(item.played, item.played !== item.duration ? item.duration : ''), ' · ', T.level(item.level)),
    dom('span.ch-figures', null, matchStatsLine(item)),
    chips.length ? dom('span.ch-chips', null, chips, item.questPoints > 0 ? T.questPoints(item.questPoints) : '') : null);
  }

  function drawList(focusEntry) {
    openEntry = null;
    clear(body);
    if (!answer) return;
    if (isArchMagusChronicle(answer)) {
      body.append(dom('p.ch-empty', null, T.archMagus));
      return;
    }
    const bests = personalBests(answer, locale);
    body.append(dom('h3', null, T.bests), bests.length
      ? dom('div.ch-bests', null, bests.map((b) => dom('div.ch-best-cell', { title: T.bestSet(b.date, b.before) },
        dom('span.ch-best-label', null, b.label), ' ', dom('b.ch-best-value', null, b.value))))
      : dom('p.ch-empty', null, T.noBests));
    if (!items.length) {
      body.append(dom('p.ch-empty', null, isRecording(answer) ? T.noMatches : T.noMatchesOff));
      return;
    }
    body.append(dom('div.ch-matches', { role: 'list', 'aria-label': T.matchesLabel },
      items.map((item) => dom('div.ch-item', { role: 'listitem' }, matchButton(item)))));
    if (focusEntry !== undefined) {
      const b = body.querySelector(`button.ch-match[data-entry="${focusEntry}"]`);
      b?.focus();
      b?.scrollIntoView?.({ block: 'nearest' });
    }
  }

  function drawBoard(item, board) {
    const model = scoreboard(board);
    const cells = (r) => [
      String(r.place),
      dom('span.ch-name', { class: model.ffa && !r.me ? 'team-0' : `team-${r.team}` }, r.name, r.me ? T.youTag : '', r.bot ? T.botTag : '',
        r.god ? dom('span.god-tag', null, T.godTag) : null),
      `${r.className} ${r.level}`, r.teamName, thousands(r.score), thousands(r.kills), thousands(r.deaths), thousands(r.raises),
      thousands(r.damage), thousands(r.healing), `${thousands(r.shrine)}${r.shrinesDestroyed ? T.downTag(r.shrinesDestroyed) : ''}`, thousands(r.pools),
    ];
    const optional = new Set(T.optionalColumns);
    body.append(
      dom('h3.ch-board-title', { class: `team-${model.ffa ? 0 : model.winner}` }, model.title),
      dom('p.ch-board-line', null, `${board.arena || T.arena(board.arenaId)} - match ${board.match} - ${model.line}`),
      dom('p.ch-share-line', null, dom('button.ch-share', {
        type: 'button', title: shareDialogTexts.shareTitle, onclick: () => ShareDialog(client, board.match ?? item.match),
      }, shareDialogTexts.share)),
      dom('p.ch-you', null, dom('b', null, T.you(item.resultText, item.place)), ` - ${matchStatsLine(item)}`),
      model.shrines.length ? dom('ul.ch-shrines', null, model.shrines.map((s) => dom('li', null, s))) : null,
      dom('table.ch-board', null,
        dom('thead', null, dom('tr', null, T.columns.map((c) => dom('th', { scope: 'col', class: optional.has(c) ? 'optional' : undefined }, c)))),
        dom('tbody', null, model.rows.map((r) => dom('tr', { class: r.me ? 'me' : undefined },
          cells(r).map((c, i) => dom('td', { class: optional.has(T.columns[i]) ? 'optional' : undefined }, c))))),
        dom('tfoot', null, dom('tr', null, dom('td', { colspan: String(T.columns.length) },
          model.totals.map((t) => `${t.name} (${t.bodies})`).join(' · '))))));
  }

  async function openMatch(item) {
    const mine = ++ask;
    openEntry = item.id;
    clear(body);
    const back = dom('button.ch-back', { type: 'button', onclick: () => goBack() }, T.back);
    const wait = dom('p.ch-loading', null, T.loadingBoard);
    body.append(dom('div.ch-detail-head', null, back, ' ', dom('span.ch-date', null, dateText(item.at, locale))), wait);
    back.focus();
    let board;
    try {
      board = await client.chronicleMatch(slot, item.id);
    } catch (error) {
      if (mine !== ask || openEntry !== item.id || !panel.open) return;
      wait.textContent = T.boardUnavailable(error?.message ?? String(error));
      return;
    }
    if (mine !== ask || openEntry !== item.id || !panel.open) return;
    wait.remove();
    drawBoard(item, board);
  }

  function goBack() {
    const was = openEntry;
    ask += 1;
    drawList(was ?? undefined);
  }

  panel.box.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && openEntry !== null) {
      e.preventDefault();
      goBack();
    } else if (e.key === 'Backspace' && openEntry !== null) {
      e.preventDefault();
      goBack();
    } else if ((e.key === 'ArrowDown' || e.key === 'ArrowUp') && openEntry === null) {
      const list = buttons();
      if (!list.length) return;
      e.preventDefault();
      const at = list.indexOf(document.activeElement);
      const next = at < 0 ? 0 : Math.min(list.length - 1, Math.max(0, at + (e.key === 'ArrowDown' ? 1 : -1)));
      list[next].focus();
      list[next].scrollIntoView?.({ block: 'nearest' });
    }
  });

  closeButton.focus();
  client.chronicle(slot).then((got) => {
    if (!panel.open) return;
    answer = got;
    items = matchItems(got);
    heading.textContent = T.headingOf(got.name);
    const cls = classById(got.class)?.name ?? '';
    const tail = isArchMagusChronicle(got) ? '' : T.statusCount(got.total, got.kept || DEFAULT_COUNTED_MATCHES);
    status.textContent = T.status(got.level, cls, tail) + (isRecording(got) ? '' : T.recordingOff);
    drawList();
  }, (error) => {
    if (panel.open) status.textContent = T.unavailable(error?.message ?? String(error));
  });

  current = { close: () => panel.close(), get open() { return panel.open; }, el: panel.backdrop };
  return current;
}
