// The game's Discord voice links: the Voice button and plaque that ask the
// server for the tavern's or the team's channel and open it, the microphone
// marks by the names of players in a voice channel, and the two settings rows
// that hide the button or one's own mark. The server decides everything
// about voice; the page asks for a link and shows what it is told.

import { dom } from '../ui/dom.js';
import { gameConfig } from '../../../engine/src/game/gameConfig.js';
import { IS_DESKTOP, openExternal } from '../services/desktopBridge.js';
import {
  BUTTON_ICON_PX, MARK_ICON_PX, NOTE_HIDE_MS, VOICE_CHANNEL_LINK, VOICE_HIDDEN_KEY, VOICE_INVITE_LINK, VoiceAction, VoiceBit,
  voiceTexts as texts,
} from './voiceTable.js';

const SVG = 'http://www.w3.org/2000/svg';
const teamTerm = () => gameConfig().terms.team;

// Only a channel link on the web host or an invite link on the invite host
// may be opened: the answer's text decides where the player is sent.
export function isVoiceLink(url) {
  return typeof url === 'string' && (VOICE_CHANNEL_LINK.test(url) || VOICE_INVITE_LINK.test(url));
}

export function voiceOpenedText(answer) {
  return texts.opened(answer?.name || '', answer?.invite || '');
}

function micIcon(px) {
  const doc = globalThis.document;
  const svg = doc.createElementNS(SVG, 'svg');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('width', String(px));
  svg.setAttribute('height', String(px));
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('class', 'voice-icon');
  const body = doc.createElementNS(SVG, 'rect');
  for (const [k, v] of Object.entries({ x: 5.5, y: 1.5, width: 5, height: 8.5, rx: 2.5 })) body.setAttribute(k, String(v));
  const stand = doc.createElementNS(SVG, 'path');
  stand.setAttribute('d', 'M3.5 7.5a4.5 4.5 0 0 0 9 0M8 12v2.5M5.5 14.5h5');
  for (const part of [body, stand]) {
    part.setAttribute('fill', 'none');
    part.setAttribute('stroke', 'currentColor');
    part.setAttribute('stroke-width', '1.4');
    part.setAttribute('stroke-linecap', 'round');
    svg.appendChild(part);
  }
  return svg;
}

// --- The hidden-button setting ----------------------------------------------------

let hiddenCache;
const hiddenListeners = new Set();

function storage() {
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

export function voiceButtonHidden() {
  if (hiddenCache === undefined) {
    try {
      hiddenCache = storage()?.getItem(VOICE_HIDDEN_KEY) === '1';
    } catch {
      hiddenCache = false;
    }
  }
  return hiddenCache;
}

export function setVoiceButtonHidden(hidden) {
  hiddenCache = Boolean(hidden);
  try {
    if (hiddenCache) storage()?.setItem(VOICE_HIDDEN_KEY, '1');
    else storage()?.removeItem(VOICE_HIDDEN_KEY);
  } catch {
    // the choice lasts for this page only
  }
  for (const listener of [...hiddenListeners]) listener(hiddenCache);
}

function onVoiceButtonHidden(listener) {
  hiddenListeners.add(listener);
  return () => hiddenListeners.delete(listener);
}

// --- Joining ------------------------------------------------------------------------

let joining = false;

// The desktop edition has no tabs: the link goes to the system browser
// through the host, nothing is opened beforehand. In a browser a blank tab
// is opened inside the press (pop-up blockers allow that) and sent on once
// the server has answered.
function browserOpener(win) {
  let tab = null;
  return {
    before() {
      tab = win.open('', '_blank');
      try {
        tab.document.title = texts.blankTitle;
        tab.document.body.textContent = texts.blankText;
      } catch {
        // a tab we cannot write into still takes the link
      }
    },
    cancel() {
      try {
        tab?.close();
      } catch {
        // already gone
      }
    },
    async open(url) {
      let target = tab && !tab.closed ? tab : win.open('', '_blank');
      if (!target) return texts.blocked;
      try {
        target.opener = null;
        target.location.replace(url);
      } catch {
        target = null;
      }
      return target ? undefined : texts.blocked;
    },
  };
}

function desktopOpener(open) {
  return {
    before() {},
    cancel() {},
    async open(url) {
      return (await open(url)) ? texts.notOpened(url) : undefined;
    },
  };
}

// note(text, bad) reports the outcome. Options for tests and other hosts:
// `desktop`, `win` (the window whose tabs are used) and `openOutside`.
export async function joinVoice(client, note, { desktop = IS_DESKTOP, win = globalThis.window, openOutside = openExternal } = {}) {
  if (joining) return;
  joining = true;
  const opener = desktop ? desktopOpener(openOutside) : browserOpener(win);
  try {
    opener.before();
    const answer = await client.voiceDo(VoiceAction.Join);
    if (!answer?.ok || !isVoiceLink(answer.url)) {
      opener.cancel();
      note(answer?.note || texts.unavailable, true);
      return;
    }
    const failure = await opener.open(answer.url);
    if (failure) note(failure, true);
    else note(voiceOpenedText(answer), false);
  } finally {
    joining = false;
  }
}

// --- The button and the plaque -------------------------------------------------------

function visibility(client, show) {
  const update = () => show(client?.voiceOn === true && !voiceButtonHidden());
  update();
  const offs = [onVoiceButtonHidden(update), client?.onVoice?.(update)];
  return () => {
    for (const off of offs) off?.();
  };
}

export function voiceButton(client, where, note) {
  const label = dom('span.voice-btn-label', null, texts.label);
  const button = dom('button.voice-btn', {
    type: 'button', title: where === 'arena' ? texts.arenaTitle(teamTerm()) : texts.tavernTitle,
  }, micIcon(BUTTON_ICON_PX), label);
  const ownNote = dom('span.voice-note', { role: 'status', 'aria-live': 'polite', hidden: true });
  const el = dom(`span.voice-wrap.voice-${where === 'arena' ? 'arena' : 'tavern'}`, null, button, ownNote);
  let timer;
  const tell = note ?? ((text, bad) => {
    ownNote.textContent = text;
    ownNote.classList.toggle('bad', Boolean(bad));
    ownNote.hidden = false;
    clearTimeout(timer);
    timer = setTimeout(() => { ownNote.hidden = true; }, NOTE_HIDE_MS);
  });
  button.addEventListener('click', () => joinVoice(client, tell));
  const stop = visibility(client, (on) => { el.hidden = !on; });
  return {
    el,
    button,
    dispose() {
      stop();
      clearTimeout(timer);
    },
  };
}

export function voicePlaque(client, note) {
  const el = dom('button.mw-discord-plaque.mw-voice-plaque', { type: 'button', title: texts.tavernTitle, 'aria-label': texts.label }, micIcon(BUTTON_ICON_PX));
  el.addEventListener('click', () => joinVoice(client, note));
  const stop = visibility(client, (on) => { el.hidden = !on; });
  return { el, dispose: stop };
}

// --- Marks ----------------------------------------------------------------------------

export function voiceMarkTitle(bits) {
  let title;
  if (bits & VoiceBit.Team) title = texts.markTeam(teamTerm());
  else if (bits & VoiceBit.Tavern) title = texts.markTavern;
  else title = texts.markMatch;
  if (bits & VoiceBit.SoundOff) title += texts.markSoundOff;
  else if (bits & VoiceBit.Muted) title += texts.markMuted;
  return title;
}

export function voiceMark(bits, open) {
  const b = Number(bits) || 0;
  if (!(b & (VoiceBit.Tavern | VoiceBit.Match | VoiceBit.Team))) return null;
  const classes = ['voice-mark'];
  if (b & VoiceBit.Team) classes.push('team');
  if (b & (VoiceBit.Muted | VoiceBit.SoundOff)) classes.push('muted');
  const title = voiceMarkTitle(b);
  if (open && b & VoiceBit.Tavern) {
    const titled = texts.markOpen(title);
    return dom('button', {
      type: 'button', class: [...classes, 'voice-mark-open'].join(' '), 'data-voice': String(b), title: titled, 'aria-label': titled, onclick: () => open(),
    }, micIcon(MARK_ICON_PX));
  }
  return dom('span', { class: classes.join(' '), 'data-voice': String(b), role: 'img', title, 'aria-label': title }, micIcon(MARK_ICON_PX));
}

// --- Settings rows -------------------------------------------------------------------------

function shownSelect(label, title, onChange) {
  const select = dom('select', { 'aria-label': label, title },
    dom('option', { value: 'shown' }, texts.shown), dom('option', { value: 'hidden' }, texts.hidden));
  select.addEventListener('change', () => onChange(select.value === 'hidden'));
  return select;
}

export function voiceButtonRow() {
  const select = shownSelect(texts.buttonRow, texts.buttonRowTitle(teamTerm()), (hidden) => setVoiceButtonHidden(hidden));
  const follow = () => { select.value = voiceButtonHidden() ? 'hidden' : 'shown'; };
  follow();
  const off = onVoiceButtonHidden(follow);
  const row = dom('label.audio-row.view-row', null, dom('span', null, texts.buttonRow), select);
  return { row, dispose: off };
}

export function voiceMarkRow(client) {
  const select = shownSelect(texts.markRow, texts.markRowTitle, (hidden) => client?.voiceHideMark(hidden));
  const row = dom('label.audio-row.view-row.voice-mark-row', null, dom('span', null, texts.markRow), select);
  const follow = () => {
    const presence = client?.voicePresence;
    row.hidden = !presence?.known;
    select.value = presence?.hide ? 'hidden' : 'shown';
  };
  follow();
  const off = client?.onVoicePresence?.(follow);
  return { row, dispose: () => off?.() };
}

// The voice-indicator option as the settings screens take it, speaking for
// the client bound at sign-in.
let boundClient;

export function bindVoiceClient(client) {
  boundClient = client ?? undefined;
}

export const voiceMarkSetting = Object.freeze({
  title: texts.markRowTitle,
  known: () => boundClient?.voicePresence?.known === true,
  read: () => !boundClient?.voicePresence?.hide,
  save: (shown) => boundClient?.voiceHideMark(!shown),
});
