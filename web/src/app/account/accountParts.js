// The account entries as other screens offer them: the tavern top bar's
// account name and "Account sharing" item, the Sanctum's account entry, and
// closing every account panel when the player signs out.
import { dom } from '../ui/dom.js';
import { accountButton } from '../ui/topBars.js';
import { AccountPanel, closeAccountPanel } from './accountPanel.js';
import { AccountSharingPanel, closeAccountSharingPanel } from './accountSharing.js';

export const SHARING_ITEM = 'Account sharing';

// The tavern top bar's parts for one character.
export function accountTopBarParts(client, character) {
  const name = character?.name;
  return {
    accountNameItem: accountButton(client, { open: () => AccountPanel(client, { character: name }) }),
    accountSharingItem: dom('button.link-button.tb-account-sharing', {
      type: 'button', onclick: () => AccountSharingPanel(client, { character: name }),
    }, SHARING_ITEM),
  };
}

// The Sanctum's account entry.
export function openAccount(client, options = {}) {
  return AccountPanel(client, options);
}

export function closeAccountPanels() {
  closeAccountPanel();
  closeAccountSharingPanel();
}
