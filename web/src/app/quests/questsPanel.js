// The quests panel: today's and this week's quests with their rerolls, the
// season's ranks and titles, and the season board, in one dialog. Only one
// is open at a time.
import { dom, clear } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { onePanel, panelHandle } from '../ui/dialogs/onePanel.js';
import { padNavigate, watchPadNav } from '../input/gamepad.js';
import { RerollArming, questItems, questsOn, resetText } from '../character/questRules.js';
import { RESET_REFRESH_MS, questTexts as T, rerollTiming } from '../character/questsTable.js';
import { seasonText } from '../character/seasonTexts.js';
import { failure, focusLeavesQuestion, questsKey, questsPad, stepTab, titleRequest } from './questsPanelRules.js';
import { boardBody, questsBody, ranksBody } from './questsPanelView.js';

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

  // What the quests tab's rows call.
  const act = {
    arm: (item) => arm(item),
    disarm: () => { disarm(); draw(); },
    confirm: () => confirm(),
    get busy() { return busy; },
    get armed() { return arming.armed; },
    resetLine(weekly) {
      const span = dom('span.q-reset', { 'data-weekly': weekly ? '1' : '0' }, resetText(state, weekly, clock(), { locale: options.locale }));
      resetLines.push({ span, weekly });
      return span;
    },
  };

  function drawQuests() {
    resetLines = [];
    if (!state) return;
    if (!questsOn(state)) {
      body.append(dom('p.q-off', null, T.off));
      return;
    }
    const armed = arming.armed;
    if (armed && !questItems(state).some((i) => !i.weekly && i.index === armed.index && i.canReroll)) disarm();
    body.append(...questsBody(state, act));
  }

  async function chooseTitle(value) {
    busy = true;
    try {
      const request = titleRequest(state, value);
      if (request) take(await client.questTitle(...request));
    } catch (error) {
      showNote(failure(error));
      draw();
    } finally {
      busy = false;
    }
  }

  function drawRanks() {
    if (state) body.append(...ranksBody(state, options.previews, chooseTitle));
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
    body.append(...boardBody(board));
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

  const step = (by) => choose(stepTab(tab, by));

  function swapFocus() {
    const cancel = body.querySelector('.q-confirm .q-cancel');
    const yes = body.querySelector('.q-confirm .q-confirm-yes');
    (document.activeElement === cancel ? yes : cancel)?.focus();
  }

  const does = {
    close: () => close(),
    disarm: () => act.disarm(),
    swap: () => swapFocus(),
    next: () => step(1),
    previous: () => step(-1),
    navigate: (edges) => padNavigate(panel.box, edges),
    click: () => document.activeElement.click(),
  };

  // Keys inside the panel: they never reach the page beneath.
  panel.box.addEventListener('keydown', (e) => {
    const what = questsKey(e.key, { armed: arming.armed, inList: e.target.closest?.('select') });
    if (!what) return;
    if (what.prevent) e.preventDefault();
    does[what.act]();
  });
  panel.box.addEventListener('pointerdown', (e) => {
    lastPress = clock();
    if (arming.armed && !e.target.closest('.q-confirm, .q-reroll')) act.disarm();
  });
  panel.box.addEventListener('focusout', (e) => {
    const leaves = focusLeavesQuestion({
      armed: arming.armed,
      fromQuestion: e.target.closest?.('.q-confirm'),
      toQuestion: e.relatedTarget?.closest?.('.q-confirm'),
      sincePress: clock() - lastPress,
    });
    if (leaves) act.disarm();
  });

  // A pad's menu moves act as the keys do.
  const stopPad = watchPadNav((edges) => {
    if (!panel.open) return;
    const what = questsPad(edges, { armed: arming.armed, onQuestion: document.activeElement?.matches?.('.q-confirm button') });
    if (what) does[what](edges);
  });

  const unsubscribe = client.onQuests((next) => take(next));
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
