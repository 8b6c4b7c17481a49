// The least screens of the three places. The character screens, the tavern
// and the arena have screens of their own; until those are wired in, each
// place shows only what lets the shell run: which place it is, and the
// buttons that move between places.
import { dom } from '../ui/dom.js';
import { registerChatInput } from './chatDraft.js';

function frame(place, title, ...content) {
  return dom(`section.mw-place.mw-place-${place}`, { 'data-place': place, 'aria-label': title },
    dom('h1.mw-place-title', null, title), ...content);
}

function note(message) {
  return dom('p.mw-place-note', { role: 'status' }, message || '');
}

// slots: the 8 slot entries (character or null); onEnter(slot); onSignOut().
export function studyPlace({ slots, message, onEnter, onSignOut }) {
  const rows = slots.map((c, slot) => (c
    ? dom('li.mw-place-slot', null,
      dom('span', null, `${c.name} (level ${c.level})`), ' ',
      dom('button.primary', { type: 'button', 'data-slot': String(slot), onclick: () => onEnter(slot) }, 'Play'))
    : null)).filter(Boolean);
  const el = frame('study', 'Study',
    note(message),
    rows.length ? dom('ul.mw-place-slots', null, ...rows) : dom('p', null, 'No characters yet.'),
    dom('button', { type: 'button', class: 'mw-place-signout', onclick: () => onSignOut() }, 'Sign out'));
  return { el, place: 'study', dispose() {} };
}

// client: the game client; character: the one in the tavern; onBack().
export function tavernPlace({ client, character, message, onBack }) {
  const log = dom('ol.mw-place-chat', { 'aria-live': 'polite' });
  const lineEl = (l) => dom('li', { class: [l.system ? 'system' : '', l.unsent ? 'unsent' : ''].join(' ').trim() || undefined },
    l.system ? l.text : `${l.name}: ${l.text}`, l.unsent ? dom('span.mw-place-unsent', null, ' (not sent - press Enter to resend)') : null);
  const redraw = () => log.replaceChildren(...client.tavernChat.map(lineEl));
  redraw();
  const offLine = client.onTavernLine((l) => log.appendChild(lineEl(l)));
  const offReset = client.onTavernReset(redraw);
  const input = dom('input.mw-place-chat-input', { name: 'chat', autocomplete: 'off', maxlength: '200', 'aria-label': 'Chat' });
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    const text = input.value.trim();
    if (!text) {
      client.resendUnsent();
      return;
    }
    input.value = '';
    if (!client.chat(text)) client.saidInTavern(character.name, text, character.class, character.level);
  });
  const el = frame('tavern', 'Tavern',
    dom('p.mw-place-who', null, character.name),
    note(message),
    log,
    input,
    dom('button', { type: 'button', class: 'mw-place-back', onclick: () => onBack() }, 'Back to characters'));
  registerChatInput(input);
  return {
    el,
    place: 'tavern',
    dispose() {
      offLine();
      offReset();
    },
  };
}

// listing: the arena entered; onLeave().
export function arenaPlace({ listing, onLeave }) {
  const el = frame('arena', 'Arena',
    dom('p.mw-place-who', null, listing?.title ?? ''),
    dom('button', { type: 'button', class: 'mw-place-leave', onclick: () => onLeave() }, 'Leave'));
  return { el, place: 'arena', dispose() {} };
}
