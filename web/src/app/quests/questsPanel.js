// The quests panel: today's and this week's quests with their rerolls, the
// season's ranks and titles, and the season board, in one dialog. Only one
// is open at a time.
import { dom, clear } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { onePanel, panelHandle } from '../ui/dialogs/onePanel.js';
import { progressBar } from '../ui/progressBar.js';
import { padNavigate, watchPadNav } from '../input/gamepad.js';
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { RerollArming, progressText, questItems, questsOn, rerollTitle, resetText } from '../character/questRules.js';
import { RESET_REFRESH_MS, questTexts as T, rerollTiming } from '../character/questsTable.js';
import {
  ladder, pastTitles, rankLong, rankShort, rankSummary, seasonName, seasonText, shownTitle, titleRows,
  titleWithSeason,
} from '../character/seasonTexts.js';
import { rankRewards } from '../client/records/seasonRecords.js';

const AUTO = '\u0001auto';
const NONE = '\u0001none';

// The words of a failed request: a refusal says why itself.
const failure = (error) => (error?.name === 'Refused' ? error.message : T.unavailable(error?.message ?? String(error)));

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

// Asking while one is open does nothing.
const one = onePanel(questsPanel, { again: 'refuse' });

// options: onClose, clock (milliseconds), locale, timers ({setInterval,
// clearInterval, setTimeout, clearTimeout}), previews (see rewardChips),
// tab (the tab to open on: "quests", the default, or "ranks").
export function QuestsPanel(client, options = {}) {
  return one.open(client, options);
}

function questsPanel(release, client, options) {
  const clock = options.clock ?? (() => Date.now());
  const timers = options.timers ?? globalThis;
  const arming = new RerollArming(clock);
  let state = client.quests;
  let tab = options.tab === 'ranks' ? 'ranks' : 'quests';
  let busy = false;
  let lastPress = -Infinity;
  let dropTimer = null;
  let resetLines = [];

  const status = dom('p.q-status', { role: 'status' });
  const note = dom('p.q-note', { role: 'alert', hidden: true });
  const body = dom('div.q-body');
  const tabs = T.tabs.map(([id, label]) => dom('button.q-tab', {
    type: 'button', role: 'tab', 'data-tab': id, onclick: () => choose(id),
  }, label));
  const closeButton = dom('button.q-close', { type: 'button', onclick: () => close() }, T.close);

  const panel = openModalPanel({
    className: 'quests-panel',
    label: T.heading,
    closable: () => !arming.armed,
    onClose: () => finish(),
  });
  panel.box.append(
    dom('h2', null, T.heading), status,
    dom('div.q-tabs', { role: 'tablist' }, tabs),
    note, body,
    dom('div.q-foot', null, closeButton),
  );

  const showNote = (text) => {
    note.textContent = text ?? '';
    note.hidden = !text;
  };

  function drawStatus() {
    status.textContent = state ? seasonText(state, clock(), options.locale) : T.loading;
  }

  function seasonBox() {
    const sum = rankSummary(state);
    const shown = shownTitle(state);
    return dom('div.q-season', null,
      dom('p', null, dom('b', null, sum.now), shown ? ` · shown: "${shown}"` : ''),
      sum.next || state.ranks ? dom('div.q-season-bar', null, progressBar(sum.progress, { label: sum.next }), dom('span.q-next', null, sum.next)) : null);
  }

  function disarm() {
    arming.cancel();
    if (dropTimer) timers.clearTimeout(dropTimer);
    dropTimer = null;
  }

  function arm(item) {
    if (!arming.arm(item)) return;
    if (dropTimer) timers.clearTimeout(dropTimer);
    dropTimer = timers.setTimeout(() => {
      dropTimer = null;
      arming.cancel();
      draw();
    }, rerollTiming.panelDropMs);
    draw();
    body.querySelector('.q-confirm .q-cancel')?.focus();
  }

  async function confirm() {
    const index = arming.confirm();
    if (index === undefined) return;
    disarm();
    busy = true;
    draw();
    try {
      take(await client.questReroll(index));
    } catch (error) {
      showNote(failure(error));
    } finally {
      busy = false;
      draw();
    }
  }

  function confirmation(item) {
    const cancel = dom('button.q-cancel', { type: 'button', onclick: () => { disarm(); draw(); } }, T.cancel);
    const ok = dom('button.q-confirm-yes', { type: 'button', onclick: () => confirm() }, T.confirm);
    return dom('div.q-confirm', { role: 'group' },
      dom('span', null, T.rerollAsk(item.label), item.free ? T.freeMode : T.usesFree), ' ', cancel, ' ', ok);
  }

  function questRow(item) {
    const armed = arming.armed;
    const row = dom('div.q-row', { class: item.done ? 'done' : undefined, 'data-weekly': item.weekly ? '1' : '0', 'data-index': String(item.index) },
      dom('b', null, item.label), ` +${thousands(item.points)}`, item.className ? ` · ${item.className}` : '',
      item.done
        ? dom('span.q-done', null, ` ${T.done}${item.manual ? T.byAdmin : ''}${T.pointsAdded}`)
        : dom('span.q-progress', null, ' ', progressBar(item.progress, { label: progressText(item.value, item.target) }), ` ${progressText(item.value, item.target)}`),
      item.canReroll
        ? dom('button.q-reroll', { type: 'button', title: rerollTitle(item), disabled: busy, onclick: () => arm(item) }, T.reroll)
        : null);
    const out = [row];
    if (armed && !item.weekly && armed.index === item.index) out.push(confirmation(item));
    return out;
  }

  function drawQuests() {
    resetLines = [];
    if (!state) return;
    if (!questsOn(state)) {
      body.append(dom('p.q-off', null, T.off));
      return;
    }
    const items = questItems(state);
    const armed = arming.armed;
    if (armed && !items.some((i) => !i.weekly && i.index === armed.index && i.canReroll)) disarm();
    const dailies = items.filter((i) => !i.weekly);
    const weeklies = items.filter((i) => i.weekly);
    const line = (weekly) => {
      const span = dom('span.q-reset', { 'data-weekly': weekly ? '1' : '0' }, resetText(state, weekly, clock(), { locale: options.locale }));
      resetLines.push({ span, weekly });
      return span;
    };
    const rerolls = Number(state.rerolls) || 0;
    body.append(seasonBox(),
      dom('h3', null, T.today, ' ', line(false), rerolls > 0 ? T.freeRerolls(rerolls) : ''),
      dailies.length ? dom('div.q-list', null, dailies.flatMap(questRow)) : dom('p.q-empty', null, T.noDailies));
    if (weeklies.length) body.append(dom('h3', null, T.thisWeek, ' ', line(true)), dom('div.q-list', null, weeklies.flatMap(questRow)));
    body.append(dom('p.q-footer', null, T.footer));
  }

  async function chooseTitle(value) {
    busy = true;
    try {
      const row = titleRows(state).find((r) => r.kind === 'title' && `${r.season}\u0000${r.title}` === value);
      let next;
      if (value === AUTO) next = await client.questTitle();
      else if (value === NONE) next = await client.questTitle('');
      else if (row) next = await client.questTitle(row.title, row.season);
      if (next) take(next);
    } catch (error) {
      showNote(failure(error));
      draw();
    } finally {
      busy = false;
    }
  }

  function drawRanks() {
    if (!state) return;
    const rows = titleRows(state);
    const auto = rows.find((r) => r.kind === 'auto');
    const none = rows.find((r) => r.kind === 'none');
    const select = dom('select.q-titles', { 'aria-label': T.titleListName, onchange: () => chooseTitle(select.value) },
      dom('option', { value: AUTO, selected: auto.on }, auto.label),
      dom('option', { value: NONE, selected: none.on }, T.noTitle),
      rows.filter((r) => r.kind === 'title').map((r) => dom('option', { value: `${r.season}\u0000${r.title}`, selected: r.on },
        `${r.label} (${r.rank ? `rank ${r.rank}` : 'an older title'})`)));
    const mine = Number(state.rank) || 0;
    body.append(seasonBox(),
      dom('label.q-title-list', null, T.titleList, ' ', select),
      dom('p.q-titles-note', null, T.titlesNote),
      dom('ol.q-ladder', null, ladder(state).map((l) => dom('li.q-rank', { class: l.rank <= mine ? 'reached' : undefined },
        dom('span.q-rank-no', { title: rankLong(l.rank, l.season) }, rankShort(l.rank)), ' ',
        dom('span.q-rank-title', null, l.titleWithSeason), ' ',
        dom('span.q-rank-points', null, `${thousands(l.points)} points`), l.unlocked ? ' · unlocked' : '',
        ' ', ...rewardChips(state, l.rank, options.previews)))));
    const past = pastTitles(state);
    if (past.length) {
      body.append(dom('h3', null, T.pastSeasons), dom('ul.q-past', null, past.map((p) => dom('li', null,
        p.titleWithSeason, p.rank ? ` rank ${p.rank}` : '', p.shown ? ' · shown' : ''))));
    }
  }

  let boardAsk = 0;
  async function drawBoard() {
    const ask = ++boardAsk;
    body.append(dom('p.q-loading', null, T.loading));
    let board;
    try {
      board = await client.seasonBoard();
    } catch (error) {
      if (ask !== boardAsk || tab !== 'board' || !panel.open) return;
      clear(body);
      showNote(T.boardUnavailable(error?.message ?? String(error)));
      return;
    }
    if (ask !== boardAsk || tab !== 'board' || !panel.open) return;
    clear(body);
    const running = board.seasonNo > 0;
    body.append(dom('p.q-board-head', null, running ? T.boardHead(seasonName(board.seasonNo, board.season), board.total) : T.noSeason));
    if (!board.rows?.length) {
      body.append(dom('p.q-empty', null, T.boardEmpty));
      return;
    }
    body.append(dom('table.q-board', null,
      dom('thead', null, dom('tr', null, T.boardColumns.map((c) => dom('th', { scope: 'col' }, c)))),
      dom('tbody', null, board.rows.map((r) => dom('tr', { class: r.flags & 1 ? 'me' : undefined },
        dom('td', null, String(r.place)), dom('td', null, r.name), dom('td', null, r.rank ? rankShort(r.rank) : '-'),
        dom('td', null, titleWithSeason(r.title, board.seasonNo) || '-'), dom('td', null, thousands(r.points)))))));
  }

  function draw() {
    if (!panel.open) return;
    const focusedTab = tabs.includes(document.activeElement);
    // A redraw must not drop the focus out of the panel, or its keys would
    // stop working.
    const inBody = body.contains(document.activeElement);
    drawStatus();
    for (const t of tabs) {
      const on = t.dataset.tab === tab;
      t.setAttribute('aria-selected', on ? 'true' : 'false');
      t.classList.toggle('selected', on);
    }
    if (tab === 'board') return;
    clear(body);
    if (tab === 'quests') drawQuests();
    else drawRanks();
    if (focusedTab || (inBody && !panel.box.contains(document.activeElement))) tabs.find((t) => t.dataset.tab === tab)?.focus();
  }

  function choose(id) {
    if (arming.armed) disarm();
    tab = id;
    showNote('');
    draw();
    if (id === 'board') {
      clear(body);
      drawBoard();
    }
  }

  function take(next) {
    if (!next) return;
    state = next;
    draw();
  }

  const step = (by) => {
    const at = T.tabs.findIndex(([id]) => id === tab);
    choose(T.tabs[(at + by + T.tabs.length) % T.tabs.length][0]);
  };

  // Keys inside the panel: they never reach the page beneath.
  panel.box.addEventListener('keydown', (e) => {
    const inList = e.target.closest?.('select');
    const armed = arming.armed;
    const key = e.key;
    if (key === 'q' || key === 'Q') {
      e.preventDefault();
      close();
      return;
    }
    if (armed) {
      if (key === 'Escape' || key === 'ArrowUp' || key === 'ArrowDown') {
        e.preventDefault();
        disarm();
        draw();
        return;
      }
      if (key === 'ArrowLeft' || key === 'ArrowRight') {
        e.preventDefault();
        const cancel = body.querySelector('.q-confirm .q-cancel');
        const yes = body.querySelector('.q-confirm .q-confirm-yes');
        (document.activeElement === cancel ? yes : cancel)?.focus();
        return;
      }
      if (key === 'Enter' || key === ' ' || key === 'Tab') return;
      disarm();
      draw();
    }
    if (key === 'Escape') {
      e.preventDefault();
      close();
    } else if ((key === 'ArrowLeft' || key === 'ArrowRight') && !inList) {
      e.preventDefault();
      step(key === 'ArrowRight' ? 1 : -1);
    }
  });
  panel.box.addEventListener('pointerdown', (e) => {
    lastPress = clock();
    if (arming.armed && !e.target.closest('.q-confirm, .q-reroll')) {
      disarm();
      draw();
    }
  });
  panel.box.addEventListener('focusout', (e) => {
    if (!arming.armed || !e.target.closest?.('.q-confirm')) return;
    if (e.relatedTarget && e.relatedTarget.closest?.('.q-confirm')) return;
    if (clock() - lastPress <= rerollTiming.focusGraceMs) return;
    disarm();
    draw();
  });

  // A pad's menu moves act as the keys do.
  const stopPad = watchPadNav((edges) => {
    if (!panel.open) return;
    if (edges.back) {
      if (arming.armed) {
        disarm();
        draw();
      } else {
        close();
      }
    } else if (edges.nextTab || edges.prevTab) {
      step(edges.nextTab ? 1 : -1);
    } else if (!arming.armed) {
      padNavigate(panel.box, edges);
    } else if (edges.up || edges.down) {
      disarm();
      draw();
    } else if (edges.left || edges.right) {
      const cancel = body.querySelector('.q-confirm .q-cancel');
      const yes = body.querySelector('.q-confirm .q-confirm-yes');
      (document.activeElement === cancel ? yes : cancel)?.focus();
    } else if (edges.press) {
      const focused = document.activeElement;
      if (focused?.matches?.('.q-confirm button')) {
        focused.click();
      } else {
        disarm();
        draw();
      }
    }
  });

  const unsubscribe = client.onQuests?.((next) => take(next));
  const refresh = timers.setInterval(() => {
    if (tab !== 'quests' || !state) return;
    for (const { span, weekly } of resetLines) span.textContent = resetText(state, weekly, clock(), { locale: options.locale });
  }, RESET_REFRESH_MS);

  function finish() {
    stopPad();
    disarm();
    timers.clearInterval(refresh);
    unsubscribe?.();
    release();
    options.onClose?.();
  }

  function close() {
    panel.close();
  }

  draw();
  closeButton.focus();
  client.questState().then(take, (error) => {
    if (panel.open) showNote(failure(error));
  });

  return panelHandle(panel, () => closeButton.focus());
}

// The top bars' "Quests" button; `clientOf` gives the current client.
// options: the panel's, or a function giving them when it opens.
export function questsButton(clientOf, options = {}) {
  return dom('button.link-button.quests-button', {
    type: 'button', title: T.buttonTitle,
    onclick: () => {
      const client = clientOf();
      if (client) QuestsPanel(client, typeof options === 'function' ? options() : options);
    },
  }, T.button);
}
