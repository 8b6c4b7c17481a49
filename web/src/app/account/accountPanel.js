// The "Account" panel: the account's name, its one rename to follow the
// Discord display name, and the ways to account sharing and deletion. The
// server holds every rule; the panel shows its answers and asks first.
import { dom, clear } from '../ui/dom.js';
import { headedPanel, onePanel, panelHandle } from '../ui/dialogs/onePanel.js';
import { Refused } from '../client/gameClient.js';
import { accountTexts as T } from '../character/accountTable.js';
import { renameDate } from '../character/accountTexts.js';
import { AccountSharingPanel } from './accountSharing.js';
import { DeleteAccountDialog } from './deleteAccount.js';

const messageOf = (error) => error?.message ?? String(error);

const one = onePanel(accountPanel);
export const closeAccountPanel = one.close;

// options: classic, signOut, onClose, now (a clock for the rename date).
export function AccountPanel(client, options = {}) {
  return one.open(client, options);
}

function accountPanel(release, client, options) {
  const now = options.now ?? (() => Date.now());
  let record = null;
  let renaming = false;
  let asking = false;
  let closed = false;

  const { panel, body, closeButton, say } = headedPanel('account', {
    heading: T.heading,
    closeText: T.close,
    loading: T.loading,
    className: `panel account-panel${options.classic ? ' classic' : ''}`,
    label: T.heading,
    onClose: () => {
      closed = true;
      stopPush?.();
      release();
      options.onClose?.();
    },
  });

  function renameSection(r) {
    const parts = [dom('h3', null, T.renameHeading)];
    const cooldown = Number(r.cooldownDays) > 0 ? Number(r.cooldownDays) : 0;
    if (!r.discord) {
      parts.push(dom('p.account-block', null, r.blockText || T.onlyDiscord));
      return parts;
    }
    parts.push(dom('p.account-explain', null, T.explain + (cooldown ? T.cooldown(cooldown) : '')));
    if (r.block) {
      if (r.block !== 'unchanged' && r.proposed) parts.push(dom('p.account-proposal', null, T.discordGives(r.proposed)));
      if (r.blockText) parts.push(dom('p.account-block', null, r.blockText));
      return parts;
    }
    if (!r.proposed) return parts;
    parts.push(dom('p.account-proposal', null, T.wouldBe(r.proposed)));
    if (asking) {
      const question = T.renameAsk(r.username ?? '', r.proposed) + (cooldown ? T.nextRename(renameDate(now(), cooldown)) : '');
      const yes = dom('button.account-rename-yes.primary', { type: 'button', disabled: renaming, onclick: () => rename(r.proposed) }, T.yesRename(r.proposed));
      const no = dom('button.account-rename-no', { type: 'button', disabled: renaming, onclick: () => { asking = false; draw(); } }, T.cancel);
      parts.push(dom('div.account-confirm', { role: 'group' }, dom('p', null, question), yes, no));
      queueMicrotask(() => { if (!renaming) no.focus(); });
    } else {
      parts.push(dom('button.account-rename', { type: 'button', onclick: () => { asking = true; draw(); } }, T.renameTo(r.proposed)));
    }
    return parts;
  }

  function draw() {
    clear(body);
    const r = record;
    if (!r) return;
    const facts = [dom('dt', null, T.accountName), dom('dd.account-name', null, r.username ?? '')];
    if (r.previous) facts.push(dom('dt', null, T.previously), dom('dd.account-previous', null, r.previous));
    if (r.discord) facts.push(dom('dt', null, T.discordName), dom('dd.account-discord', null, r.discordName || T.none));
    body.append(
      dom('dl.account-facts', null, facts),
      dom('section.account-rename-part', null, renameSection(r)),
      dom('section.account-sharing-part', null,
        dom('h3', null, T.sharingHeading), dom('p', null, T.sharingAbout),
        dom('button.account-open-sharing', { type: 'button', onclick: () => openSharing() }, T.openSharing)),
      dom('section.account-delete-part', null,
        dom('h3', null, T.deleteHeading), dom('p', null, T.deleteAbout),
        dom('button.account-delete.danger', { type: 'button', onclick: () => openDeletion() }, T.deleteMine)));
  }

  function openSharing() {
    panel.close();
    AccountSharingPanel(client, { character: options.character });
  }

  // Deletion opens over the page on its own: this panel closes first, so
  // the two never fight over Escape.
  function openDeletion() {
    panel.close();
    DeleteAccountDialog(client, { classic: options.classic, signOut: options.signOut });
  }

  async function load() {
    try {
      const r = await client.accountState();
      if (closed) return;
      if (r.error && !r.username) {
        body.textContent = T.loadFailed(r.error);
        return;
      }
      record = r;
      draw();
    } catch (error) {
      if (!closed) body.textContent = T.loadFailed(messageOf(error));
    }
  }

  async function rename(name) {
    renaming = true;
    draw();
    try {
      const r = await client.renameAccount(name);
      renaming = false;
      asking = false;
      if (closed) return;
      record = r;
      say(T.renamed(r.username ?? name));
      draw();
    } catch (error) {
      renaming = false;
      asking = false;
      if (closed) return;
      say(error instanceof Refused ? messageOf(error) : T.renameFailed(messageOf(error)), true);
      load();
    }
  }

  const stopPush = client.onAccount((r) => {
    if (closed || renaming || !r) return;
    record = r;
    draw();
  });

  closeButton.focus();
  load();
  return panelHandle(panel, () => closeButton.focus());
}
