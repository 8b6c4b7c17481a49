// The account deletion dialog: what goes, the typed account name and the
// tick, deleting, and the end screen. The one-time deletion token is held
// only here, in memory, and sent only with the delete action.
import { dom, clear } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { onePanel, panelHandle } from '../ui/dialogs/onePanel.js';
import { Refused } from '../client/gameClient.js';
import { gameConfig } from '../../../engine/src/game/gameConfig.js';
import { ACCOUNT_NAME_MAX, deleteTexts as T } from '../character/accountTable.js';
import { deleteNameMatches, deletionList } from '../character/accountTexts.js';

const messageOf = (error) => error?.message ?? String(error);

// Ends the session. The page's sign-out screen alone would leave the stored
// sign-in of a deleted account behind, so the session is always ended at
// the origin first and the caller's sign-out then shows its screen.
async function endSession(signOut) {
  try {
    await fetch('/auth/logout', { method: 'POST', credentials: 'same-origin' });
  } catch {
    // the account is gone either way
  }
  try {
    await signOut?.();
  } catch {
    // nothing more to end
  }
}

const one = onePanel(deleteDialog);

// options: classic, signOut, done, onDeleted (told once the account is
// gone; nothing by default), onClose.
export function DeleteAccountDialog(client, options = {}) {
  return one.open(client, { onDeleted: () => {}, ...options });
}

function deleteDialog(release, client, options) {
  let deleting = false;
  let deleted = false;
  let closed = false;

  const heading = dom('h2', null, `⚠ ${gameConfig().text.accountDeleteHeading}`);
  const body = dom('div.delete-body', null, T.loading);
  const panel = openModalPanel({
    className: `panel delete-account-panel${options.classic ? ' classic' : ''}`,
    role: 'alertdialog',
    label: gameConfig().text.accountDeleteHeading,
    closable: () => !deleting && !deleted,
    onClose: () => {
      closed = true;
      release();
      options.onClose?.();
    },
  });
  panel.box.append(heading, body);

  const closeOnly = (text) => {
    clear(body);
    const close = dom('button.delete-close', { type: 'button', onclick: () => panel.close() }, T.close);
    body.append(dom('p.delete-blocked.bad', null, text), dom('div.delete-actions', null, close));
    close.focus();
  };

  function form(info, error) {
    clear(body);
    const name = String(info.username ?? '');
    const characters = info.characters ?? [];
    const field = dom('input.delete-name', { type: 'text', maxlength: String(ACCOUNT_NAME_MAX), autocomplete: 'off', spellcheck: 'false', 'aria-label': T.typeName(name) });
    const tick = dom('input.delete-understood', { type: 'checkbox' });
    const go = dom('button.delete-go.danger', { type: 'button', disabled: true }, T.deleteMine);
    const cancel = dom('button.delete-cancel', { type: 'button', onclick: () => { if (!deleting) panel.close(); } }, T.cancel);
    const status = dom('p.delete-status', { role: 'status' }, error || '');
    if (error) status.classList.add('bad');
    const ready = () => { go.disabled = deleting || !tick.checked || !deleteNameMatches(field.value, name); };
    field.addEventListener('input', ready);
    tick.addEventListener('change', ready);
    go.addEventListener('click', () => remove(info, field.value, tick.checked, { field, tick, go, cancel, status }));
    body.append(
      dom('p', null, T.deletes),
      dom('ul.delete-list', null, deletionList(info).map((l) => dom('li', null, l))),
      characters.length ? dom('p', null, characters.length === 1 ? T.yourCharacter : T.yourCharacters) : null,
      characters.length ? dom('ul.delete-characters', null, characters.map((c) => dom('li', null, T.characterLine(c.name, c.level, c.className)))) : null,
      dom('p.delete-warning', null, T.cannotUndo),
      dom('p', null, info.discord ? T.signedOutDiscord : T.signedOut),
      dom('label.delete-type', null, T.typeName(name), field),
      dom('label.delete-tick', null, tick, ' ', T.understand),
      status,
      dom('div.delete-actions', null, cancel, go));
    field.focus();
  }

  async function load(error) {
    let info;
    try {
      info = await client.deletionInfo();
    } catch (e) {
      if (closed) return;
      if (error) closeOnly(error);
      else closeOnly(e instanceof Refused ? messageOf(e) : T.openFailed(messageOf(e)));
      return;
    }
    if (closed) return;
    if (!info?.token || info.blocked) {
      closeOnly(error || info?.blocked || T.cannot);
      return;
    }
    form(info, error);
  }

  async function remove(info, typed, understood, parts) {
    if (deleting || !understood || !deleteNameMatches(typed, String(info.username ?? ''))) return;
    deleting = true;
    for (const el of [parts.field, parts.tick, parts.go, parts.cancel]) el.disabled = true;
    parts.status.classList.remove('bad');
    parts.status.textContent = T.deleting;
    try {
      await client.deleteAccount(typed.trim(), info.token, true);
    } catch (e) {
      deleting = false;
      if (closed) return;
      load(e instanceof Refused ? messageOf(e) : T.notDeleted(messageOf(e)));
      return;
    }
    deleted = true;
    deleting = false;
    options.onDeleted();
    clear(body);
    const ok = dom('button.delete-ok.primary', { type: 'button' }, T.ok);
    ok.addEventListener('click', () => {
      if (options.done) {
        deleted = false;
        panel.close();
        options.done();
      } else location.reload();
    });
    heading.textContent = T.doneHeading;
    body.append(dom('p', null, T.doneText(String(info.username ?? ''))), dom('p', null, T.doneDiscord), dom('div.delete-actions', null, ok));
    ok.focus();
    endSession(options.signOut);
  }

  load();
  return panelHandle(panel, () => body.querySelector('input, button')?.focus());
}
