// The arena's log lines and chat input, the HUD's `ChatLines`: every line
// the player reads (chat from others, the arena's own notices, combat and
// kill lines) is built here as an element, offered to the arena feed when
// there is one and added to the chat box. Server and player text always
// enters the page as text nodes: names inside a system line are coloured by
// splitting the text, never by building markup.
//
// The HUD offers the other parts `logLine` (text, class, category, source)
// — or (text, {cls | tone, category, source}) — for a line of their own.

import { dom } from '../../../ui/dom.js';
import { takePorts } from '../../../ui/ports.js';
import { prefs } from '../../../services/prefs.js';
import { categoryOf } from '../../../chat/chatModel.js';
import { addressed, chatTarget, chatTargetLabel, chatTargets, directLine, setChatTarget } from '../../../client/chatText.js';
import { MatchMode, modeById } from '../../../../../engine/src/game/matches/matchModes.js';
import { orderNames } from '../../../../../engine/src/game/matches/ordersTable.js';
import { RotationPhase } from '../../../client/records/rotationTable.js';
import { featChatBadge } from '../../../feats/featChatBadge.js';
import { badgeElement, badgeNameClass, badgeOfLine, lineOrder, lineOrderClass } from '../vitals/badges.js';
import {
  CHAT_MAX, HELP_COMMAND, TEAM_CHAT, TEAM_COMMAND, WHISPER_CHAT, chatInputTexts as t,
} from './linesTable.js';
import { FEED_CHAT_KEY } from '../../../display/arenaHudSettingsTable.js';
import { matchModeOf } from '../hudNotes.js';

const capital = (text) => (text ? text[0].toUpperCase() + text.slice(1) : text);

// The parts of a system text with the given names marked: [{text} | {name,
// text}], longest names first so a short name inside a long one is not cut.
export function nameParts(text, names) {
  const list = [...new Set(names.filter((n) => n && n.length > 0))].sort((a, b) => b.length - a.length);
  let parts = [{ text: String(text ?? '') }];
  for (const name of list) {
    const next = [];
    for (const part of parts) {
      if (part.name !== undefined) {
        next.push(part);
        continue;
      }
      const pieces = part.text.split(name);
      pieces.forEach((piece, i) => {
        if (i) next.push({ name, text: name });
        if (piece) next.push({ text: piece });
      });
    }
    parts = next;
  }
  return parts;
}

// Whether team and guild chat are allowed, and what a typed line becomes:
// {text, chatType, team} to send.
export function outgoingChat(raw, target, { teamOk, guildOk, team }) {
  const text = addressed(raw, target, { teamOk, guildOk });
  const m = TEAM_COMMAND.exec(text);
  if (m) return { text: m[1], chatType: TEAM_CHAT, target: team };
  return { text, chatType: 0, target: 0 };
}

// A stored addressee that is not allowed counts as "all".
export function allowedTarget(stored, allowed) {
  return allowed.includes(stored) ? stored : 'all';
}

// The log and the chat panel of the HUD, made with the HUD's ports
// (`ChatLines.PORTS`). Lines logged before the panel is built (`build`) go
// to the feed alone, as nothing else is there to show them.
export class ChatLines {
  static PORTS = Object.freeze([
    'client', 'character', 'team', 'listing', 'castFreeForAll', 'feed', 'toast', 'clearKeys', 'requestLock', 'hudCommand',
    'adminCommand', 'gpuCommand',
  ]);

  #p;
  #box = undefined;
  #panel = undefined;
  #to = undefined;
  #input = undefined;
  #grow = undefined;
  #toSig = undefined;
  #lockedOnce = false;

  constructor(ports) {
    this.#p = takePorts('ChatLines', ports, ChatLines.PORTS);
  }

  // The team the player stands for (none in a free-for-all arena).
  #team() {
    return this.#p.team ?? undefined;
  }

  chatFreeForAll() {
    return this.#p.castFreeForAll();
  }

  chatAllowed() {
    const guild = this.#p.client.guildInfo?.mine;
    return { teamOk: !this.chatFreeForAll(), guildOk: Boolean(guild && !guild.archived) };
  }

  // ---- Names ----

  orderOf(id) {
    if (id === this.#p.client.arenaPlayerId) return this.#team() ?? 0;
    return this.#p.client.players?.get(id)?.team ?? 0;
  }

  // A player id as a name element coloured by its order.
  who(id, start = false, text = undefined) {
    const client = this.#p.client;
    let name = text;
    if (name === undefined) {
      if (id === 0) name = start ? t.worldStart : t.world;
      else if (id === client.arenaPlayerId) name = start ? t.youStart : t.you;
      else {
        const monster = client.monsters?.get?.(id);
        name = monster?.name ? (start ? capital(monster.name) : monster.name) : (client.players?.get(id)?.name ?? client.departedName(id) ?? `#${id}`);
      }
    }
    const order = this.orderOf(id);
    const classes = ['span', 'name', `t${order}`];
    if (this.chatFreeForAll() && id !== client.arenaPlayerId) classes.push('tffa');
    return dom(classes.join('.'), null, name);
  }

  // A system text with every player's name coloured by its order.
  colourNames(text) {
    const client = this.#p.client;
    const own = this.#p.character?.name ?? '';
    const byName = new Map();
    for (const p of client.players?.values?.() ?? []) if (p.name) byName.set(p.name, p.team ?? 0);
    if (own) byName.set(own, this.#team() ?? 0);
    return nameParts(text, [...byName.keys()]).map((part) => {
      if (part.name === undefined) return part.text;
      const cls = ['span', 'name', `t${byName.get(part.name)}`];
      if (part.name === own) cls.push('me');
      return dom(cls.join('.'), null, part.text);
    });
  }

  // ---- Lines ----

  line(chatLine, category = categoryOf(chatLine)) {
    const l = chatLine;
    const client = this.#p.client;
    let el;
    if (l.dm) {
      el = dom(`div.dm.dm-${l.dm === 'out' ? 'out' : 'in'}`, null, directLine(l));
    } else if (l.guild) {
      const badge = badgeOfLine(l, (name) => client.seasonTitleOf(name));
      el = dom('div.guild', { title: client.guildOf(l.name)?.name || undefined }, t.guildPrefix, badgeElement(badge),
        dom('span.name', null, l.name), ': ', l.text);
    } else if (l.system) {
      const cls = ['div', 'sys'];
      if (l.admin || category === 'admin') cls.push('admin');
      if (l.echo) cls.push('cmd-echo');
      // A feat's announcement starts with the feat's own icon.
      el = dom(cls.join('.'), null, l.echo ? l.text : [featChatBadge(l.text), ...this.colourNames(l.text)]);
    } else {
      const badge = badgeOfLine(l, (name) => client.seasonTitleOf(name));
      const own = l.from === client.arenaPlayerId;
      const order = client.players?.has?.(l.from) || own ? this.orderOf(l.from) : this.#team() ?? 0;
      const whoCls = ['span', 'who', `t${order}`];
      const devName = badgeNameClass(badge);
      if (devName) whoCls.push(devName);
      const suffix = l.chatType === TEAM_CHAT ? t.team : l.chatType === WHISPER_CHAT ? t.whisper : '';
      const tint = this.chatFreeForAll() ? '' : lineOrderClass(lineOrder(l, order));
      const text = tint ? dom(`span.tc.${tint}`, null, l.text) : l.text;
      el = dom('div.chat-line', null, badgeElement(badge), dom(whoCls.join('.'), null, `${l.name}${suffix}: `), text);
    }
    return this.append(el, category, l.at ?? Date.now());
  }

  logLine(text, cls, category, source) {
    return this.logParts([String(text ?? '')], cls, category, source);
  }

  logParts(parts, cls, category, source) {
    let options = { cls, category, source };
    if (cls && typeof cls === 'object') options = { cls: cls.cls ?? cls.tone, category: cls.category, source: cls.source };
    const classes = ['div', 'sys', ...String(options.cls ?? '').split(/\s+/).filter((c) => /^[A-Za-z0-9_-]+$/.test(c) && c !== 'sys')];
    const el = dom(classes.join('.'), null, parts);
    return this.append(el, options.category ?? 'system', Date.now(), options.source);
  }

  append(el, category, time = Date.now(), source = undefined) {
    const shown = this.#p.feed().offer(category, el.textContent, el.cloneNode(true), source);
    if (!(shown && prefs.get(FEED_CHAT_KEY) === '0')) this.#box?.add(category, el, time);
    return shown;
  }

  // ---- The chat input ----

  chatAllowedTargets() {
    return chatTargets(this.chatAllowed());
  }

  renderChatTo() {
    const allowed = this.chatAllowedTargets();
    const current = allowedTarget(chatTarget(), allowed);
    const sig = allowed.join('|');
    if (this.#toSig !== sig) {
      this.#toSig = sig;
      this.#to.replaceChildren(...allowed.map((id) => dom('option', { value: id }, chatTargetLabel(id))));
    }
    this.#to.value = current;
    this.#input.placeholder = t.placeholder[current] ?? t.placeholder.all;
    return current;
  }

  turnChatTo(step = 1) {
    const allowed = this.chatAllowedTargets();
    const at = allowed.indexOf(allowedTarget(chatTarget(), allowed));
    setChatTarget(allowed[(((at + step) % allowed.length) + allowed.length) % allowed.length]);
    return this.renderChatTo();
  }

  openChat() {
    this.toggleChatFolded(false);
    if (document.pointerLockElement) document.exitPointerLock?.();
    this.#p.clearKeys();
    this.renderChatTo();
    this.#input.focus();
  }

  cycleChatTab(back = false) {
    return this.#box?.cycle(back ? -1 : 1);
  }

  sendChat() {
    const input = this.#input;
    const raw = input.value.trim();
    input.value = '';
    input.blur();
    const client = this.#p.client;
    if (!client.touchControls && this.#lockedOnce && !document.pointerLockElement) this.#p.requestLock();
    if (!raw) return;
    if (this.#p.hudCommand(raw)) return;
    if (this.#p.adminCommand(raw)) return;
    if (this.#p.gpuCommand(raw)) return;
    const allowed = this.chatAllowed();
    const target = allowedTarget(chatTarget(), this.chatAllowedTargets());
    const out = outgoingChat(raw, target, { ...allowed, team: this.#team() ?? 0 });
    if (HELP_COMMAND.test(out.text)) this.logLine(t.helpHud, 'sys', 'system');
    let handled;
    try {
      handled = client.chat(out.text, out.chatType, out.target);
    } catch (error) {
      this.#p.toast(error?.message ?? String(error), 'bad');
      return;
    }
    if (!handled) {
      this.line({
        from: client.arenaPlayerId, name: this.#p.character?.name ?? client.nameOf(client.arenaPlayerId) ?? '',
        chatType: out.chatType, text: out.text, system: false, at: Date.now(),
      });
    }
  }

  // The head's button: in touch play it folds the chat to its head and
  // opens it again; elsewhere it grows and shrinks it.
  chatHeadButton() {
    if (document.body.classList.contains('touch-play')) this.toggleChatFolded();
    else this.toggleChatGrown();
  }

  // Folded, the chat box shows its head alone (tabs with their unread
  // counts); touch play starts it so.
  toggleChatFolded(folded = !this.#panel.classList.contains('chat-folded')) {
    const following = this.#box.following;
    const touch = document.body.classList.contains('touch-play');
    this.#panel.classList.toggle('chat-folded', folded);
    const grown = this.#panel.classList.contains('chat-grown');
    this.#grow.title = folded ? t.unfoldTitle : touch ? t.foldTitle : grown ? t.shrinkTitle : t.growTitle;
    this.#grow.setAttribute('aria-label', this.#grow.title);
    if (touch || folded) this.#grow.setAttribute('aria-expanded', folded ? 'false' : 'true');
    else this.#grow.removeAttribute('aria-expanded');
    if (!folded && following) this.#box.toEnd();
  }

  toggleChatGrown(grown = !this.#panel.classList.contains('chat-grown')) {
    const following = this.#box.following;
    this.#panel.classList.toggle('chat-grown', grown);
    document.body.classList.toggle('tc-chat-grown', grown);
    this.#grow.title = grown ? t.shrinkTitle : t.growTitle;
    this.#grow.setAttribute('aria-label', this.#grow.title);
    if (following) this.#box.toEnd();
  }

  // The chat panel (null until built), and its settings box.
  chatPanel() {
    return this.#panel ?? null;
  }

  chatSettings() {
    return this.#box?.settingsBox ?? null;
  }

  // Pointer lock taken once: sending a line takes it again.
  lockTaken() {
    this.#lockedOnce = true;
  }

  // The system line of the entry: the arena, the rotation's map and the order.
  enteredLine(minimapKey) {
    const { client, listing } = this.#p;
    const title = listing?.title ?? '';
    const rotation = listing ? client.rotationOf(listing.id) : undefined;
    const map = rotation && rotation.phase !== RotationPhase.Closed ? rotation.current : '';
    const team = this.#team();
    const order = !(team > 0) && this.chatFreeForAll() ? t.ffaTeam : orderNames[team] ?? orderNames[0];
    this.logLine(t.entered(title, map, order, minimapKey), 'sys', 'system');
    // Every mode but Conquest says how it is played.
    const mode = matchModeOf(client, listing);
    if (mode !== MatchMode.Conquest) this.logLine(`${modeById(mode).tip}.`, 'sys', 'system');
    if (document.body.classList.contains('touch-play')) this.logLine(t.touch, 'sys', 'system');
  }

  // The chat panel around the chat box `box`: the head with the grow
  // button, the settings, the lines, the jump button and the input with its
  // addressee. Answers the panel.
  build(box) {
    this.#box = box;
    this.#grow = dom('button.chat-grow', { type: 'button', title: t.growTitle, 'aria-label': t.growTitle, onclick: () => this.chatHeadButton() }, t.grow);
    box.head.appendChild(this.#grow);
    const to = dom('select.chat-to', { 'aria-label': t.selectLabel, title: t.selectTitle });
    const input = dom('input.chat-input', { type: 'text', maxlength: String(CHAT_MAX), autocomplete: 'off', title: t.title, placeholder: t.placeholder.all });
    this.#to = to;
    this.#input = input;
    const form = dom('form.chat-form', null, to, input);
    this.#panel = dom('div.chat-box#chat-box', null, box.head, box.settingsBox, box.lines, box.jump, form);
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      this.sendChat();
    });
    to.addEventListener('change', () => {
      setChatTarget(to.value);
      this.renderChatTo();
      input.focus();
    });
    input.addEventListener('focus', () => this.renderChatTo());
    input.addEventListener('keydown', (e) => {
      if (e.key === 'Tab') {
        e.preventDefault();
        this.turnChatTo(e.shiftKey ? -1 : 1);
      } else if (e.key === 'Escape') {
        e.preventDefault();
        input.value = '';
        input.blur();
      }
    });
    return this.#panel;
  }
}
