// The "Account sharing" panel: whether all characters share one guild,
// whether others may see the account behind a character, which characters
// are listed, and what others see. A switch keeps its old state until the
// server's settings say otherwise; while a request runs nothing can be
// pressed.
import { dom, clear } from '../ui/dom.js';
import { headedPanel, onePanel, panelHandle } from '../ui/dialogs/onePanel.js';
import { ShareAccountAction as A, sharingTexts as T } from '../character/accountTable.js';
import { accountLine, accountSentence } from '../character/accountTexts.js';

const messageOf = (error) => error?.message ?? String(error);

const one = onePanel(sharingPanel);
export const closeAccountSharingPanel = one.close;

// options: character (whose card to show), onClose.
export function AccountSharingPanel(client, options = {}) {
  return one.open(client, options);
}

function sharingPanel(release, client, options) {
  let loaded = false;
  let busy = false;
  let preview = null;
  let card = null;
  let closed = false;

  const { panel, body, closeButton, say } = headedPanel('sharing', {
    heading: T.heading,
    closeText: T.close,
    loading: T.loading,
    className: 'panel sharing-panel',
    label: T.heading,
    // Escape leaves the guild preview first.
    closable: () => {
      if (!preview) return true;
      preview = null;
      draw();
      return false;
    },
    onClose: () => {
      closed = true;
      stopSettings?.();
      release();
      options.onClose?.();
    },
  });
  const state = () => client.accountShare ?? {};
  const chosen = () => options.character || state().characters?.[0]?.name || '';

  function toggle(cls, label, on, explain, run) {
    const button = dom(`button.sharing-switch.${cls}`, {
      type: 'button', role: 'switch', 'aria-checked': on ? 'true' : 'false', disabled: busy, onclick: run,
    }, on ? T.on : T.off);
    return dom('div.sharing-row', null, dom('span.sharing-label', null, label), ' ', button, dom('p.sharing-explain', null, explain));
  }

  function previewPart() {
    const p = preview;
    const parts = [dom('h3', null, T.previewHeading)];
    if (p.choices.length > 1) {
      parts.push(dom('p', null, T.whichGuild));
      parts.push(dom('div.sharing-choices', { role: 'radiogroup', 'aria-label': T.whichGuild }, p.choices.map((c) => dom('label.sharing-choice', null,
        dom('input', {
          type: 'radio', name: 'sharing-guild', value: String(c.id), checked: c.chosen || c.id === p.guildId, disabled: busy,
          onchange: () => loadPreview(c.id),
        }),
        ' ', T.guildChoice(c.name, c.tag)))));
    }
    if (p.lines.length) parts.push(dom('ul.sharing-plan', null, p.lines.map((l) => dom('li', null, l))));
    if (p.refusal) parts.push(dom('p.sharing-refusal.bad', null, p.refusal));
    parts.push(dom('div.sharing-preview-actions', null,
      dom('button.sharing-turn-on.primary', {
        type: 'button', disabled: busy || Boolean(p.refusal),
        onclick: () => { const guildId = p.guildId; preview = null; act(A.GuildOn, { guildId }); },
      }, p.changes ? T.yesMove : T.turnOn),
      dom('button.sharing-cancel', { type: 'button', disabled: busy, onclick: () => { preview = null; draw(); } }, T.cancel)));
    return dom('section.sharing-preview', null, parts);
  }

  function draw() {
    if (!loaded) return;
    clear(body);
    const s = state();
    if (!s.known) {
      body.append(dom('p.sharing-off', null, T.notOffered));
      return;
    }
    const focused = document.activeElement?.dataset?.key;
    const characters = s.characters ?? [];
    const name = chosen();
    body.append(
      dom('p', null, T.intro),
      toggle('guild', T.guildSwitch, s.guildShare, T.guildExplain, () => (s.guildShare ? act(A.GuildOff) : loadPreview(0))),
      toggle('show', T.showSwitch, s.showAccount, T.showExplain, () => act(s.showAccount ? A.ShowOff : A.ShowOn)),
      preview ? previewPart() : null,
      dom('p', null, T.listed),
      dom('ul.sharing-characters', null, characters.map((c) => dom('li', null, dom('label', null,
        dom('input.sharing-listed', {
          type: 'checkbox', checked: !c.hidden, disabled: busy || !s.showAccount, 'data-key': `c:${c.name}`,
          onchange: (e) => act(e.target.checked ? A.ShowCharacter : A.HideCharacter, { name: c.name }),
        }),
        ' ', c.name)))),
      name && card ? dom('p.sharing-sees', { title: accountSentence(card) }, card.account ? T.othersSee(name, accountLine(card)) : T.seeNothing(name)) : null,
      dom('p.sharing-commands.muted', null, T.commands));
    if (focused) body.querySelector(`[data-key="${CSS.escape(focused)}"]`)?.focus();
  }

  async function loadCard() {
    const name = chosen();
    if (!name || !client.accountCard) return;
    try {
      card = await client.accountCard(name);
    } catch {
      card = null;
    }
    if (!closed) draw();
  }

  async function act(action, extra = {}) {
    busy = true;
    draw();
    try {
      const answer = await client.accountShareDo(action, extra);
      if (closed) return;
      if (answer.note) say(answer.note, !answer.ok);
      else say('');
    } catch (error) {
      if (!closed) say(T.failed(messageOf(error)), true);
    } finally {
      busy = false;
      if (!closed) {
        draw();
        loadCard();
      }
    }
  }

  async function loadPreview(guildId) {
    busy = true;
    draw();
    try {
      const p = await client.guildSharePreview(guildId);
      if (!closed) preview = p;
    } catch (error) {
      if (!closed) say(T.previewFailed(messageOf(error)), true);
    } finally {
      busy = false;
      if (!closed) draw();
    }
  }

  const stopSettings = client.onAccountShare(() => draw());

  closeButton.focus();
  client.accountShareDo(A.State).then(() => {
    if (closed) return;
    loaded = true;
    draw();
    if (state().known) loadCard();
  }, (error) => {
    if (!closed) body.textContent = T.loadFailed(messageOf(error));
  });

  return panelHandle(panel, () => closeButton.focus());
}
