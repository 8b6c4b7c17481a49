// The "Create match" dialog, the invitation card and the small clock of a
// private or player-made match. The dialog draws the private state the
// server sends and sends one kind of request (`privateAction`); every
// refusal is the server's own note.

import { dom } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { clockView, needsTavernRebuild, timeLeft } from './privateMatch.js';
import { PrivateMatchDialogState } from './privateMatchDialogState.js';
import { dialogBody, joinedBody } from './privateMatchDialogView.js';
import { PrivateNews } from '../client/records/lobbyRecords.js';
import { CLOCK_MS, INVITE_CARD_MS, STATE_ANSWER_MS, privateTexts as T } from '../client/records/privateMatchTable.js';

let current;
// Public or Private: the player's choice lasts for the page.
let hostKind = 'public';

export function createMatchDialogOpen() {
  return Boolean(current);
}

export function closeCreateMatchDialog() {
  current?.close();
}

// options: ui ("modern" or "classic"), level (the host's), onEnter (arena
// id), onClose ({entering}), timers, answerMs (how long the server's state
// may take, STATE_ANSWER_MS unless a test says otherwise).
export function createMatchDialog(client, options = {}) {
  if (current) return undefined;
  const timers = options.timers ?? globalThis;
  const now = () => client.now();
  const clocks = [];

  const status = dom('p.pm-status', { role: 'status' });
  const body = dom('div.pm-body');
  const closeButton = dom('button.pm-close', { type: 'button', 'aria-label': T.closeLabel, title: T.closeLabel }, T.close);
  const setStatus = (text = '', error = false) => {
    status.textContent = text;
    status.classList.toggle('error', Boolean(error && text));
  };
  const state = new PrivateMatchDialogState(client, options.level ?? 1, {
    now,
    confirm: confirmAction,
    show: { render: () => render(), status: setStatus, joined: (note, arenaId) => body.replaceChildren(...joinedBody(note, arenaId, act)) },
  });
  const panel = openModalPanel({
    className: 'fb-modal pm-modal',
    label: T.title,
    closable: () => !state.busy,
    onClose: () => finish(),
  });
  if (options.ui === 'classic') panel.backdrop.classList.add('classic');
  panel.box.append(dom('div.pm-head', null, dom('h2', null, T.title), closeButton), body, status);
  closeButton.addEventListener('click', () => close());

  const act = {
    redraw: () => render({ keepDirty: true }),
    enter: (arenaId) => enter(arenaId),
    copyCode: (code) => copyCode(code).then((copied) => setStatus(copied ? T.copied : T.copyByHand(code), !copied)),
    clock(mine) {
      const el = dom('span.pm-clock');
      const tick = () => { el.textContent = T.left(timeLeft(mine.endsAt, now())); };
      tick();
      clocks.push(tick);
      return el;
    },
    kind: () => hostKind,
    setKind(value) {
      hostKind = value;
      render({ keepDirty: true });
    },
    back() {
      render();
      setStatus('');
    },
    unanswered: () => unanswered,
    askAgain() {
      setStatus('');
      askState();
    },
  };

  function render(how) {
    clocks.length = 0;
    state.drawn(how);
    body.replaceChildren(...dialogBody(state, act));
  }

  // Every second: the clocks, and a closed host form worked out again.
  const tick = timers.setInterval(() => {
    for (const c of clocks) c();
    if (state.closedChanged(hostKind === 'public')) render({ keepDirty: true });
  }, CLOCK_MS);

  const offPrivate = client.onPrivate((info) => {
    if (state.takes(info)) answered();
  });

  function enter(arenaId) {
    close({ entering: true });
    options.onEnter?.(arenaId);
  }

  let closeInfo = {};
  function close(how = {}) {
    if (state.closing) return;
    closeInfo = how;
    panel.close();
  }

  function finish() {
    state.closing = true;
    timers.clearInterval(tick);
    timers.clearTimeout(answerLimit);
    offPrivate();
    if (current === handle) current = undefined;
    options.onClose?.(closeInfo);
  }

  // The server's state, asked for as the dialog opens and again at the
  // player's word: a server that does not answer within the limit is said
  // so, with a way to ask again, not left on "Loading…". A late answer (or
  // the server's news) is still taken.
  let unanswered = false;
  let answerLimit;
  function askState() {
    unanswered = false;
    render();
    let asking = true;
    const noAnswer = () => {
      if (!asking || state.closing) return;
      asking = false;
      timers.clearTimeout(limit);
      unanswered = true;
      render();
      setStatus(T.noState, true);
    };
    const limit = timers.setTimeout(noAnswer, options.answerMs ?? STATE_ANSWER_MS);
    answerLimit = limit;
    client.privateState().then((info) => {
      asking = false;
      timers.clearTimeout(limit);
      if (state.closing) return;
      if (state.takes(info ?? client.privateInfo)) answered();
    }, (error) => {
      console.warn(`the private-match state was not read: ${error?.message ?? error}`);
      noAnswer();
    });
  }

  // A state came: drawn, and the word that none had come taken back.
  function answered() {
    if (unanswered) setStatus('');
    unanswered = false;
    render();
  }

  const handle = { close: () => close(), get open() { return !state.closing; } };
  current = handle;
  askState();
  return handle;
}

// Puts `code` on the clipboard; where the clipboard is refused, through a
// hidden field. True once copied.
async function copyCode(code) {
  try {
    await navigator.clipboard.writeText(code);
    return true;
  } catch {
    const area = dom('textarea.pm-copy', { 'aria-hidden': 'true', readonly: true, style: 'position:fixed;left:-9999px;top:0;opacity:0' });
    area.value = code;
    document.body.append(area);
    let copied = false;
    try {
      area.select();
      copied = document.execCommand('copy') === true;
    } catch {
      copied = false;
    }
    area.remove();
    return copied;
  }
}

// --- The invitation card ----------------------------------------------------------------------------

let card;

export function closeInviteCard() {
  if (!card) return;
  const { el, timer } = card;
  card = undefined;
  clearTimeout(timer);
  el.remove();
}

// enter (arena id) joins the match; the card closes by itself after 30 s.
export function inviteCard(note, arenaId, enter, ui) {
  closeInviteCard();
  const el = dom('div.panel.pm-invite-card', { role: 'alertdialog', 'aria-label': T.inviteCardTitle, class: ui === 'classic' ? 'classic' : undefined },
    dom('p.pm-invite-note', null, note),
    dom('div.pm-actions', null,
      dom('button.primary.pm-invite-join', { type: 'button', onclick: () => { closeInviteCard(); enter?.(arenaId); } }, T.inviteJoin),
      dom('button.pm-invite-dismiss', { type: 'button', onclick: () => closeInviteCard() }, T.inviteDismiss)));
  document.body.append(el);
  const mine = { el, timer: setTimeout(() => { if (card === mine) closeInviteCard(); }, INVITE_CARD_MS) };
  card = mine;
  return el;
}

// --- Private matches in the tavern -----------------------------------------------------------------

// What both tavern styles do about private matches: the "Create match"
// dialog, and the news while the tavern shows (an invitation to the own
// match, and the own match ending or missing from the list, which builds the
// tavern again, not under the open dialog). options: client, listings,
// level, ui ("modern" or "classic"), enter (arena id), rebuild (), gone ()
// (true once the tavern is let go).
export function tavernPrivateMatches({ client, listings, level, ui, enter, rebuild, gone }) {
  const open = () => createMatchDialog(client, {
    ui,
    level,
    onEnter: (arenaId) => enter(arenaId),
    onClose: ({ entering } = {}) => {
      if (!entering && !gone() && needsTavernRebuild(listings, client)) rebuild();
    },
  });
  function follow() {
    const ownListed = (mine) => listings.some((l) => l.id === mine.arenaId && (mine.public ? l.playerMade : l.privateMatch));
    const off = client.onPrivate((info, m) => {
      const flags = m?.flags ?? 0;
      // Building the tavern again would take the card straight away: its
      // Join builds it anyway, on a list that then holds the match.
      if (flags & PrivateNews.Invited && info?.mine) {
        inviteCard(m.note, info.mine.arenaId, enter, ui);
        return;
      }
      if (createMatchDialogOpen()) return;
      if (flags & PrivateNews.Ended || (info?.mine && !ownListed(info.mine))) rebuild();
    });
    // The player loses nothing when the first ask fails: the server's news
    // fills the state in as it comes, and the dialog asks again (and says so)
    // when opened. The cause goes to the console for whoever looks into it.
    if (client.privateInfo === undefined) {
      client.privateState().catch((error) => console.warn(`the private-match state was not read as the tavern opened: ${error?.message ?? error}`));
    }
    return () => {
      off();
      closeCreateMatchDialog();
      closeInviteCard();
    };
  }
  return { open, follow };
}

// --- The match clock ------------------------------------------------------------------------------

export function privateClock() {
  const el = dom('div.pm-hud', { title: T.clockTitle, hidden: true });
  return {
    el,
    set(endsAt, now, playerMade) {
      const view = clockView(endsAt, now, playerMade);
      el.hidden = view.hidden;
      el.textContent = view.text;
      el.classList.toggle('soon', view.soon);
    },
  };
}
