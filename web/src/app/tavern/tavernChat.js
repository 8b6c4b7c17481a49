// The tavern's shared chat and its list of who is online, drawn by the plain
// tavern page and by the Sanctum's tavern panel: the kept lines and their
// filter, what the player types and how it is sent, and the online list with
// its order and whereabouts. Every name, line and note is set as text.

import { dom, clear } from '../ui/dom.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { addressed, chatTarget, chatTargets, directLine, setChatTarget } from '../client/chatText.js';
import { categoryOf, fullTime, loadChatSettings, onChatSettings, saveChatSettings, shortTime, shownInTavern } from '../chat/chatModel.js';
import { jumpButton } from '../chat/jumpButton.js';
import { voiceMark } from '../chat/voice.js';
import { VoiceScope } from '../chat/voiceTable.js';
import { Where } from './joiningTable.js';
import { CHAT_FIELD_MAX, TAVERN_LINES_KEPT, WHISPER, chatTexts as ct, filterTabs, onlineTexts as ot, studyTexts } from './tavernChatTable.js';
import { GodEventBanner, SeasonBanner } from '../banners/eventBanners.js';
import { guildTagMark } from '../display/guildNames.js';
import { honourBadge } from '../character/honours.js';

const GOD_CLASS = 4;
const className = (cls) => classById(cls)?.name ?? '';

export function guildTag(client, name) {
  return guildTagMark(client?.guildOf?.(name)) ?? null;
}

// The laurel of the player's weekly honour last week, or nothing.
export function laurelOf(client, name) {
  return honourBadge(client.laurelOf(name));
}

export function lineTime(at) {
  const when = new Date(at);
  return dom('time.line-time', { datetime: Number.isFinite(when.getTime()) ? when.toISOString() : undefined, title: fullTime(at) }, shortTime(at, '2-digit'));
}

// One tavern chat line as an element.
export function tavernLineElement(line, client, parts = {}) {
  const badges = () => [laurelOf(client, line.name), parts.badges?.(line.name) ?? null];
  const time = lineTime(line.at);
  if (line.dm) return dom('div.line.dm', null, time, ' ', directLine(line));
  if (line.guild) {
    return dom('div.line.guild', null, time, ' ', ct.guildPrefix, ...badges(), dom('span.name', null, line.name), guildTag(client, line.name), ': ', dom('span.text', null, line.text));
  }
  if (line.system) {
    return dom(`div.line.sys${line.admin ? '.admin' : ''}`, null, time, ' ', dom('span.sys-mark', { 'aria-hidden': 'true' }, ct.systemMark), ' ', dom('span.text', null, line.text));
  }
  const who = line.class !== undefined && line.level > 0 ? ` ${className(line.class)} ${line.level}` : '';
  const el = dom(`div.line.player${line.own ? '.own' : ''}`, null, time, ' ', ...badges(),
    dom('span.name', null, line.name), guildTag(client, line.name),
    line.chatType === WHISPER ? ct.whisper : null,
    who ? dom('span.who', null, who) : null,
    ': ', dom('span.text', null, line.text),
    line.unsent ? dom('span.unsent-note', null, ct.unsent) : null);
  if (line.unsent) el.classList.add('unsent-line');
  return el;
}

// --- The lines -----------------------------------------------------------------------------

// A panel of kept tavern lines under a row of tabs, each tab a filter; both
// tavern views draw their chat with it. `tabs` [{id, name, title}], `start`
// the first tab, `passes` (tab id, line), `element` (line), `drawn` the most
// lines drawn, `onChoose` (tab id) when the player picks another tab. A tab
// can be turned off (`enable`); the arrow keys skip it.
export function chatLinesView({ tabs, start, passes, element, drawn, onChoose }) {
  let tab = start;
  let kept = [];
  const lines = dom('div.tavern-lines', { role: 'log', 'aria-live': 'polite', tabindex: '0' });
  const jump = jumpButton(lines);
  const buttons = tabs.map((t) => dom('button.chat-filter-tab', {
    type: 'button', role: 'tab', title: t.title, 'data-filter': t.id, onclick: () => choose(t.id),
  }, t.name));
  const tablist = dom('div.chat-filter', { role: 'tablist', 'aria-label': ct.filterLabel }, ...buttons);
  const at = (id) => tabs.findIndex((t) => t.id === id);
  const usable = (id) => at(id) >= 0 && !buttons[at(id)].disabled;
  tablist.addEventListener('keydown', (e) => {
    if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
    e.preventDefault();
    const step = e.key === 'ArrowRight' ? 1 : -1;
    let i = at(tab);
    for (let n = 0; n < tabs.length; n++) {
      i = (i + step + tabs.length) % tabs.length;
      if (!buttons[i].disabled) break;
    }
    choose(tabs[i].id);
    buttons[i].focus();
  });

  const trimShown = () => {
    while (lines.childElementCount > drawn) lines.firstElementChild.remove();
  };
  const markTabs = () => {
    buttons.forEach((b, i) => {
      const on = tabs[i].id === tab;
      b.setAttribute('aria-selected', on ? 'true' : 'false');
      b.tabIndex = on ? 0 : -1;
      b.classList.toggle('selected', on);
    });
  };
  const redraw = () => {
    markTabs();
    clear(lines);
    for (const line of kept) if (passes(tab, line)) lines.appendChild(element(line));
    trimShown();
    jump.toEnd();
  };
  // Shows tab `id`; `quiet` when the choice is not the player's.
  function choose(id, quiet = false) {
    if (!usable(id)) return;
    if (id !== tab) {
      tab = id;
      if (!quiet) onChoose?.(id);
    }
    redraw();
  }
  const add = (line) => {
    kept.push(line);
    if (kept.length > TAVERN_LINES_KEPT) kept.splice(0, kept.length - TAVERN_LINES_KEPT);
    if (!passes(tab, line)) return;
    jump.follow(() => {
      lines.appendChild(element(line));
      trimShown();
    });
  };
  const reset = (all) => {
    kept = all.slice(-TAVERN_LINES_KEPT);
    redraw();
  };
  markTabs();
  return {
    lines,
    add,
    reset,
    redraw,
    choose,
    enable(id, on, title) {
      const b = buttons[at(id)];
      b.disabled = !on;
      if (title !== undefined) b.title = title;
    },
    filter: tablist,
    jump: jump.el,
    get current() {
      return tab;
    },
  };
}

// The plain views' lines. Options: client, guildTab (offer the Guild
// filter), character (whose chat settings hold the filter), parts.badges
// (name → badge elements).
export function tavernLines({ client, guildTab = false, character, parts = {} } = {}) {
  const tabs = filterTabs.filter((t) => t.id !== 'guild' || guildTab);
  const offered = (id) => tabs.some((t) => t.id === id);
  const stored = loadChatSettings(character).tavern;
  const view = chatLinesView({
    tabs,
    start: offered(stored) ? stored : 'chat',
    passes: (filter, line) => shownInTavern(filter, categoryOf(line)),
    element: (line) => tavernLineElement(line, client, parts),
    drawn: TAVERN_LINES_KEPT,
    onChoose: (id) => saveChatSettings({ tavern: id }, character),
  });
  const offSettings = onChatSettings((settings) => {
    if (offered(settings.tavern)) view.choose(settings.tavern, true);
    else view.redraw();
  });
  view.dispose = offSettings;
  return view;
}

// Follows the client's kept tavern lines into a tavernLines view; gives its
// remover.
export function followTavernLines(client, view) {
  view.reset(client.tavernChat);
  const offs = [client.onTavernLine((line) => view.add(line)), client.onTavernReset(() => view.reset(client.tavernChat))];
  return () => {
    for (const off of offs) off();
  };
}

// --- Typing ----------------------------------------------------------------------------------

export const guildOffered = (client) => Boolean(client?.guildInfo?.mine) && !client.guildInfo.mine.archived;

// Sends one typed line from the tavern. An empty line resends the first
// unsent one; a plain line is shown as the player's own, since the server
// does not send it back.
export function sayInTavern(client, character, text, target) {
  const t = addressed(text, target, { guildOk: guildOffered(client) });
  if (!t) {
    client.resendUnsent();
    return;
  }
  if (!client.chat(t)) client.saidInTavern(character.name, t, character.class, character.level);
}

// The plain page's chat field with its "Chat to" select.
export function tavernChatForm(client, character) {
  const select = dom('select.chat-to', { 'aria-label': ct.chatTo, title: ct.chatToTitle });
  const input = dom('input.chat-input', { type: 'text', name: 'chat', maxlength: String(CHAT_FIELD_MAX), autocomplete: 'off', 'aria-label': ct.fieldLabel });
  const target = () => (select.value === 'guild' && guildOffered(client) ? 'guild' : 'all');
  const place = () => {
    input.placeholder = target() === 'guild' ? ct.placeholderGuild : ct.placeholder;
  };
  const offer = () => {
    const targets = chatTargets({ guildOk: guildOffered(client) });
    const wanted = targets.includes(chatTarget()) ? chatTarget() : 'all';
    select.replaceChildren(...targets.map((t) => dom('option', { value: t }, t === 'guild' ? 'Guild' : 'All')));
    select.value = wanted;
    select.hidden = targets.length < 2;
    place();
  };
  select.addEventListener('change', () => {
    setChatTarget(select.value);
    place();
    input.focus();
  });
  const send = () => {
    const text = input.value;
    input.value = '';
    sayInTavern(client, character, text, target());
  };
  input.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter' || e.isComposing) return;
    e.preventDefault();
    send();
  });
  const button = dom('button.chat-send', { type: 'button', onclick: () => { send(); input.focus(); } }, ct.send);
  offer();
  const off = client.onGuild(offer);
  return { el: dom('div.chat-form', null, select, input, button), input, select, dispose: () => off?.() };
}

// --- The online list ----------------------------------------------------------------------------

const GROUP_TAVERN = 0;
const GROUP_ARENA = 1;
const GROUP_SANCTUM = 2;

function groupOf(where) {
  if (where === Where.Tavern) return GROUP_TAVERN;
  if (where === Where.Sanctum) return GROUP_SANCTUM;
  return GROUP_ARENA;
}

// The online players shown: no bots; the tavern first, then the arenas,
// then the Sanctum, each by name.
export function onlineOrder(online) {
  return (online ?? []).filter((p) => !p.bot)
    .sort((a, b) => groupOf(a.where) - groupOf(b.where) || String(a.name).localeCompare(String(b.name)));
}

// `by` names the arena: its "title" (the plain lists) or its "name" (the
// painted column).
export function whereText(player, listings, by = 'title') {
  if (player.where === Where.Tavern) return ot.tavern;
  if (player.where === Where.Sanctum) return ot.sanctum;
  if (player.where === Where.PrivateMatch) return ot.privateMatch;
  if (player.where === Where.TournamentMatch) return ot.tournamentMatch;
  const listing = listings?.find((l) => l.id === player.where);
  return ot.arena(listing?.[by] || listing?.title || ot.arenaId(player.where), orderNames[player.team] ?? orderNames[0]);
}

const inArena = (where) => groupOf(where) === GROUP_ARENA;

// client, listings (a getter), openFeats (name), voiceAction (opens the
// tavern's voice channel), parts.badges (name → badge elements). `painted`:
// the painted tavern's column, each person on their own lines (name, level,
// where), the arena by its name and the heading "Online • n".
export function onlineList(client, listings, openFeats, voiceAction, parts = {}, { painted = false } = {}) {
  const heading = dom('h2.online-heading');
  const list = dom('ul.online-list');
  const panel = dom('section.panel.online-panel', { 'aria-label': 'Online' }, heading, list);
  const render = (online = client.online) => {
    const players = onlineOrder(online);
    heading.textContent = painted ? ot.paintedHeading(players.length) : ot.heading(players.length);
    list.replaceChildren(...players.map((p) => personRow(p)));
    return players;
  };
  function personRow(p) {
    const title = client.seasonTitleOf(p.name);
    const arenaClass = inArena(p.where) && p.team >= 1 && p.team <= 3 ? `t${p.team}` : undefined;
    const name = p.level > 0 && openFeats
      ? dom(`button.person-name${painted ? '' : '.link-button'}`, { type: 'button', title: ot.feats(p.name), onclick: () => openFeats(p.name) }, p.name)
      : dom('span.person-name', null, p.name);
    if (title?.dev) name.classList.add('dev-name');
    const cls = className(p.class);
    const levelText = p.class === GOD_CLASS ? ot.godLevel(cls, p.level) : ot.level(cls, p.level);
    const where = whereText(p, listings?.(), painted ? 'name' : 'title');
    const marks = [
      honourBadge(title?.honour),
      parts.badges?.(p.name) ?? null,
      name,
      guildTag(client, p.name),
      title?.tester ? dom('span.tester-badge', { title: ot.testerTitle }, ` ${ot.tester}`) : null,
      voiceMark(client.voiceMarkOf(VoiceScope.Tavern, p.playerId) ?? 0, voiceAction),
    ];
    const level = p.level > 0 ? dom('span.person-level', { title: p.realLevel ? ot.synced(p.level, p.realLevel) : undefined }, ` ${levelText}`) : null;
    if (!painted) {
      return dom('li.person', { class: arenaClass, 'data-player': String(p.playerId) }, ...marks, level, dom('span.person-where', null, ` ${where}`));
    }
    return dom('li.person', { class: arenaClass, 'data-player': String(p.playerId), title: ot.personTitle(p.name, p.level > 0 ? levelText : '', Boolean(p.realLevel), where) },
      dom('span.person-line', null, ...marks), level, dom('span.person-where', null, where));
  }
  const offs = [client.onOnline(() => render()), client.onTitles(() => render()), client.onVoicePresence(() => render()), client.onGuildTags(() => render())];
  render();
  return {
    panel,
    render,
    dispose() {
      for (const off of offs) off?.();
    },
  };
}

// --- The Sanctum's tavern panel --------------------------------------------------------------------

// The tavern beside the Sanctum's slots: who is online and the tavern's
// chat, read only. `start` watches the tavern and fetches the arena list
// once so that arena names can be written; `dispose` lets go of it all.
export function studyTavern(client, hasCharacters, { openFeats, parts = {} } = {}) {
  let listings = [];
  const online = onlineList(client, () => listings, openFeats, undefined, parts);
  const view = tavernLines({ client, guildTab: false, parts });
  const godBanner = GodEventBanner(client, 'study-event');
  const seasonBanner = SeasonBanner(client, 'study-event');
  const side = dom('aside.study-tavern', { 'aria-label': studyTexts.label },
    godBanner.el, godBanner.chip, seasonBanner.el,
    parts.banners ?? null,
    online.panel,
    dom('section.panel.study-chat', null,
      dom('h2', null, studyTexts.chat), view.filter, view.lines, view.jump,
      dom('p.study-chat-hint.muted', null, hasCharacters ? studyTexts.hintPlay : studyTexts.hintCreate)));
  let stopLines;
  let stopEvents = [];
  let disposed = false;
  return {
    side,
    start() {
      client.watchTavern(true);
      stopLines = followTavernLines(client, view);
      stopEvents = [godBanner.start(), seasonBanner.start()];
      client.arenas().then((list) => {
        if (disposed) return;
        listings = list;
        online.render();
      }, () => {});
    },
    dispose() {
      disposed = true;
      stopLines?.();
      for (const stop of stopEvents.splice(0)) stop();
      view.dispose();
      online.dispose();
    },
  };
}
