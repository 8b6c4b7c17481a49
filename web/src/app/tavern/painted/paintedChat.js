// The painted tavern's chat: the tabs Lobby, Team (the arena's), Whispers
// and Guild over the tavern's kept lines, its own line look, and the field
// that speaks to the lobby or, on the Guild tab, to the guild. The lines and
// their tabs are the plain views' panel; what is typed is sent as there.
// Every name and line is set as text.

import { dom } from '../../ui/dom.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { categoryOf } from '../../chat/chatModel.js';
import { directLine } from '../../client/chatText.js';
import { chatLinesView, guildOffered, guildTag, laurelOf, lineTime, sayInTavern } from '../tavernChat.js';
import {
  CHAT_FIELD_MAX, PAINTED_LINES_DRAWN, WHISPER, chatTexts as ct, paintedChatTexts as pt, paintedTabKinds, paintedTabs,
} from '../tavernChatTable.js';

// A tavern line's kind: "dm", "guild", "admin", "system", "whisper" or
// "player".
function paintedLineKind(line) {
  if (line.dm) return 'dm';
  const category = categoryOf(line);
  if (category === 'admin' || category === 'guild') return category;
  if (line.system) return 'system';
  return line.chatType === WHISPER ? 'whisper' : 'player';
}

function paintedTabShows(tab, line) {
  const kinds = paintedTabKinds[tab];
  return !kinds || kinds.includes(paintedLineKind(line));
}

function badge(client, name) {
  const title = client.seasonTitleOf(name);
  if (title?.dev) return dom('span.mw-tv-badge.dev', { title: pt.devTitle }, pt.dev);
  if (title?.cm) return dom('span.mw-tv-badge.cm', { title: pt.cmTitle }, pt.cm);
  if (title?.rank > 0) return dom('span.mw-tv-badge.rank', { title: pt.rankTitle(title.rank) }, pt.rank(title.rank));
  return null;
}

// One line as the painted tavern draws it.
function paintedLineElement(line, client) {
  const kind = paintedLineKind(line);
  const time = lineTime(line.at);
  if (kind === 'system' || kind === 'admin') {
    return dom(`div.line.sys${kind === 'admin' ? '.admin' : ''}`, null, time, ' ', dom('span.sys-mark', { 'aria-hidden': 'true' }, ct.systemMark), ' ', dom('span.text', null, line.text));
  }
  if (kind === 'dm') return dom('div.line.dm', null, time, ' ', directLine(line));
  if (kind === 'guild') {
    const who = line.class !== undefined && line.level > 0 ? pt.who(classById(line.class)?.name ?? '', line.level) : undefined;
    return dom('div.line.guild', null, time, ' ', ct.guildPrefix, laurelOf(client, line.name), dom('span.name', { title: who }, line.name), guildTag(client, line.name), ': ', dom('span.text', null, line.text));
  }
  const mark = badge(client, line.name);
  const el = dom(`div.line.player${line.own ? '.own' : ''}`, null, time, ' ', laurelOf(client, line.name), mark, mark ? ' ' : null,
    dom('span.name', null, line.name), guildTag(client, line.name),
    kind === 'whisper' ? ct.whisper : null,
    ': ', dom('span.text', null, line.text),
    line.unsent ? dom('span.unsent-note', null, ct.unsent) : null);
  if (line.unsent) el.classList.add('unsent-line');
  return el;
}

// The chat of the painted tavern for `client` and the character that speaks:
// {tabs, lines, jump, form, input, add, reset, redraw, dispose}.
export function paintedTavernChat(client, character) {
  const input = dom('input.chat-input', {
    type: 'text', name: 'chat', maxlength: String(CHAT_FIELD_MAX), autocomplete: 'off', spellcheck: 'false',
  });
  const view = chatLinesView({
    tabs: paintedTabs,
    start: 'lobby',
    passes: paintedTabShows,
    element: (line) => paintedLineElement(line, client),
    drawn: PAINTED_LINES_DRAWN,
    onChoose: () => place(),
  });
  function place() {
    const guild = view.current === 'guild';
    input.placeholder = guild ? pt.placeholderGuild : pt.placeholder;
    input.setAttribute('aria-label', guild ? pt.labelGuild : pt.label);
  }
  // The Guild tab follows the player's guild; leaving it on that tab goes
  // back to the Lobby.
  const offerGuild = () => {
    const ok = guildOffered(client);
    view.enable('guild', ok, ok ? paintedTabs[3].title : pt.guildOffTitle);
    if (!ok && view.current === 'guild') view.choose('lobby', true);
    place();
  };
  view.enable('team', false);
  offerGuild();
  const send = () => {
    const text = input.value;
    input.value = '';
    sayInTavern(client, character, text, view.current === 'guild' ? 'guild' : 'all');
  };
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    send();
  });
  const button = dom('button.chat-send', { type: 'button', onclick: () => { send(); input.focus(); } }, ct.send);
  const off = client.onGuild(offerGuild);
  return {
    tabs: view.filter,
    lines: view.lines,
    jump: view.jump,
    form: dom('div.chat-form', null, input, button),
    input,
    add: view.add,
    reset: view.reset,
    redraw: view.redraw,
    get current() {
      return view.current;
    },
    dispose: off,
  };
}
