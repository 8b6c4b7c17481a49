// The arena's log lines and chat input, as methods of the `ArenaController`:
// every line the player reads (chat from others, the controller's own
// notices, combat and kill lines) is built here as an element, offered to
// the arena feed when there is one and added to the chat box. Server and
// player text always enters the page as text nodes: names inside a system
// line are coloured by splitting the text, never by building markup.
//
// For other parts of the controller: `logLine` (text, class, category,
// source) — or (text, {cls | tone, category, source}) — writes a line of
// the controller's own; `toast` (text, tone) shows a small toast.

import { dom } from '../../../ui/dom.js';
import { prefs } from '../../../services/prefs.js';
import { categoryOf } from '../../../chat/chatModel.js';
import { addressed, chatTarget, chatTargetLabel, chatTargets, directLine, setChatTarget } from '../../../client/chatText.js';
import { MatchMode, RuleFlag, modeById } from '../../../../../engine/src/game/matches/matchModes.js';
import { orderNames } from '../../../../../engine/src/game/matches/ordersTable.js';
import { RotationPhase } from '../../../client/records/rotationTable.js';
import { featChatBadge } from '../../../feats/featChatBadge.js';
import { badgeElement, badgeNameClass, badgeOfLine, lineOrder, lineOrderClass } from '../vitals/badges.js';
import {
  CHAT_MAX, HELP_COMMAND, TEAM_CHAT, TEAM_COMMAND, WHISPER_CHAT, chatInputTexts as t,
} from './linesTable.js';
import { FEED_CHAT_KEY } from '../../../display/arenaHudSettingsTable.js';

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

export const linesMethods = {
  chatFreeForAll() {
    if (typeof this.castFreeForAll === 'function') return this.castFreeForAll();
    return !(this.o.team > 0) || ((this.o.client.rules?.bits ?? 0) & RuleFlag.NoTeams) !== 0;
  },

  chatAllowed() {
    const guild = this.o.client.guildInfo?.mine;
    return { teamOk: !this.chatFreeForAll(), guildOk: Boolean(guild && !guild.archived) };
  },

  // ---- Names ----

  nameOf(id) {
    return this.o.client.nameOf?.(id) ?? `#${id}`;
  },

  orderOf(id) {
    if (id === this.o.client.arenaPlayerId) return this.o.team ?? 0;
    return this.o.client.players?.get(id)?.team ?? 0;
  },

  // A player id as a name element coloured by its order.
  who(id, start = false, text = undefined) {
    const client = this.o.client;
    let name = text;
    if (name === undefined) {
      if (id === 0) name = start ? t.worldStart : t.world;
      else if (id === client.arenaPlayerId) name = start ? t.youStart : t.you;
      else {
        const monster = client.monsters?.get?.(id);
        name = monster?.name ? (start ? capital(monster.name) : monster.name) : (client.players?.get(id)?.name ?? client.departedName?.(id) ?? `#${id}`);
      }
    }
    const order = this.orderOf(id);
    const classes = ['span', 'name', `t${order}`];
    if (this.chatFreeForAll() && id !== client.arenaPlayerId) classes.push('tffa');
    return dom(classes.join('.'), null, name);
  },

  // A system text with every player's name coloured by its order.
  colourNames(text) {
    const client = this.o.client;
    const own = this.o.character?.name ?? '';
    const byName = new Map();
    for (const p of client.players?.values?.() ?? []) if (p.name) byName.set(p.name, p.team ?? 0);
    if (own) byName.set(own, this.o.team ?? 0);
    return nameParts(text, [...byName.keys()]).map((part) => {
      if (part.name === undefined) return part.text;
      const cls = ['span', 'name', `t${byName.get(part.name)}`];
      if (part.name === own) cls.push('me');
      return dom(cls.join('.'), null, part.text);
    });
  },

  // ---- Lines ----

  line(chatLine, category = categoryOf(chatLine)) {
    const l = chatLine;
    const client = this.o.client;
    let el;
    if (l.dm) {
      el = dom(`div.dm.dm-${l.dm === 'out' ? 'out' : 'in'}`, null, directLine(l));
    } else if (l.guild) {
      const badge = badgeOfLine(l, (name) => client.seasonTitleOf?.(name));
      el = dom('div.guild', { title: client.guildOf?.(l.name)?.name || undefined }, t.guildPrefix, badgeElement(badge),
        dom('span.name', null, l.name), ': ', l.text);
    } else if (l.system) {
      const cls = ['div', 'sys'];
      if (l.admin || category === 'admin') cls.push('admin');
      if (l.echo) cls.push('cmd-echo');
      // A feat's announcement starts with the feat's own icon.
      el = dom(cls.join('.'), null, l.echo ? l.text : [featChatBadge(l.text), ...this.colourNames(l.text)]);
    } else {
      const badge = badgeOfLine(l, (name) => client.seasonTitleOf?.(name));
      const own = l.from === client.arenaPlayerId;
      const order = client.players?.has?.(l.from) || own ? this.orderOf(l.from) : this.o.team ?? 0;
      const whoCls = ['span', 'who', `t${order}`];
      const devName = badgeNameClass(badge);
      if (devName) whoCls.push(devName);
      const suffix = l.chatType === TEAM_CHAT ? t.team : l.chatType === WHISPER_CHAT ? t.whisper : '';
      const tint = this.chatFreeForAll() ? '' : lineOrderClass(lineOrder(l, order));
      const text = tint ? dom(`span.tc.${tint}`, null, l.text) : l.text;
      el = dom('div.chat-line', null, badgeElement(badge), dom(whoCls.join('.'), null, `${l.name}${suffix}: `), text);
    }
    return this.append(el, category, l.at ?? Date.now());
  },

  logLine(text, cls, category, source) {
    return this.logParts([String(text ?? '')], cls, category, source);
  },

  logParts(parts, cls, category, source) {
    let options = { cls, category, source };
    if (cls && typeof cls === 'object') options = { cls: cls.cls ?? cls.tone, category: cls.category, source: cls.source };
    const classes = ['div', 'sys', ...String(options.cls ?? '').split(/\s+/).filter((c) => /^[A-Za-z0-9_-]+$/.test(c) && c !== 'sys')];
    const el = dom(classes.join('.'), null, parts);
    return this.append(el, options.category ?? 'system', Date.now(), options.source);
  },

  append(el, category, time = Date.now(), source = undefined) {
    let shown = false;
    if (this.feed?.offer) shown = Boolean(this.feed.offer(category, el.textContent, el.cloneNode(true), source));
    if (!(shown && prefs.get(FEED_CHAT_KEY) === '0')) this.chatBox?.add(category, el, time);
    return shown;
  },

  toast(text, tone) {
    this.hud?.toast(text, tone);
  },

  // ---- The chat input ----

  chatAllowedTargets() {
    return chatTargets(this.chatAllowed());
  },

  renderChatTo() {
    const allowed = this.chatAllowedTargets();
    const current = allowedTarget(chatTarget(), allowed);
    const sig = allowed.join('|');
    if (this.chatToSig !== sig) {
      this.chatToSig = sig;
      this.chatTo.replaceChildren(...allowed.map((id) => dom('option', { value: id }, chatTargetLabel(id))));
    }
    this.chatTo.value = current;
    this.chatInput.placeholder = t.placeholder[current] ?? t.placeholder.all;
    return current;
  },

  turnChatTo(step = 1) {
    const allowed = this.chatAllowedTargets();
    const at = allowed.indexOf(allowedTarget(chatTarget(), allowed));
    setChatTarget(allowed[(((at + step) % allowed.length) + allowed.length) % allowed.length]);
    return this.renderChatTo();
  },

  openChat() {
    this.toggleChatFolded(false);
    if (document.pointerLockElement) document.exitPointerLock?.();
    this.controls.clearKeys();
    this.renderChatTo();
    this.chatInput.focus();
    this.typing = true;
  },

  cycleChatTab(back = false) {
    return this.chatBox?.cycle(back ? -1 : 1);
  },

  sendChat() {
    const input = this.chatInput;
    const raw = input.value.trim();
    input.value = '';
    input.blur();
    this.typing = false;
    if (!this.o.client.touchControls && this.chatLockedOnce && !document.pointerLockElement) this.controls.requestLock();
    if (!raw) return;
    if (this.hudCommand?.(raw)) return;
    if (this.admin.adminCommand(raw)) return;
    if (this.gpuCommand?.(raw)) return;
    const allowed = this.chatAllowed();
    const target = allowedTarget(chatTarget(), this.chatAllowedTargets());
    const out = outgoingChat(raw, target, { ...allowed, team: this.o.team ?? 0 });
    if (HELP_COMMAND.test(out.text)) this.logLine(t.helpHud, 'sys', 'system');
    const client = this.o.client;
    let handled;
    try {
      handled = client.chat(out.text, out.chatType, out.target);
    } catch (error) {
      this.toast(error?.message ?? String(error), 'bad');
      return;
    }
    if (!handled) {
      this.line({
        from: client.arenaPlayerId, name: this.o.character?.name ?? client.nameOf?.(client.arenaPlayerId) ?? '',
        chatType: out.chatType, text: out.text, system: false, at: Date.now(),
      });
    }
  },

  // The head's button: in touch play it folds the chat to its head and
  // opens it again; elsewhere it grows and shrinks it.
  chatHeadButton() {
    if (document.body.classList.contains('touch-play')) this.toggleChatFolded();
    else this.toggleChatGrown();
  },

  // Folded, the chat box shows its head alone (tabs with their unread
  // counts); touch play starts it so.
  toggleChatFolded(folded = !this.chatPanel.classList.contains('chat-folded')) {
    const following = this.chatBox.following;
    const touch = document.body.classList.contains('touch-play');
    this.chatPanel.classList.toggle('chat-folded', folded);
    const grown = this.chatPanel.classList.contains('chat-grown');
    this.chatGrow.title = folded ? t.unfoldTitle : touch ? t.foldTitle : grown ? t.shrinkTitle : t.growTitle;
    this.chatGrow.setAttribute('aria-label', this.chatGrow.title);
    if (touch || folded) this.chatGrow.setAttribute('aria-expanded', folded ? 'false' : 'true');
    else this.chatGrow.removeAttribute('aria-expanded');
    if (!folded && following) this.chatBox.toEnd();
  },

  toggleChatGrown(grown = !this.chatPanel.classList.contains('chat-grown')) {
    const following = this.chatBox.following;
    this.chatPanel.classList.toggle('chat-grown', grown);
    document.body.classList.toggle('tc-chat-grown', grown);
    this.chatGrow.title = grown ? t.shrinkTitle : t.growTitle;
    this.chatGrow.setAttribute('aria-label', this.chatGrow.title);
    if (following) this.chatBox.toEnd();
  },

  // The system line of the entry: the arena, the rotation's map and the order.
  enteredLine(minimapKey) {
    const { client, listing } = this.o;
    const title = listing?.title ?? '';
    const rotation = listing ? client.rotationOf?.(listing.id) : undefined;
    const map = rotation && rotation.phase !== RotationPhase.Closed ? rotation.current : '';
    const team = !(this.o.team > 0) && this.chatFreeForAll() ? t.ffaTeam : orderNames[this.o.team] ?? orderNames[0];
    this.logLine(t.entered(title, map, team, minimapKey), 'sys', 'system');
    // Every mode but Conquest says how it is played.
    const mode = this.matchMode();
    if (mode !== MatchMode.Conquest) this.logLine(`${modeById(mode).tip}.`, 'sys', 'system');
    if (document.body.classList.contains('touch-play')) this.logLine(t.touch, 'sys', 'system');
  },
};

// The chat panel around the chat box: the head with the grow button, the
// settings, the lines, the jump button and the input with its addressee.
export function buildChatPanel(c, box) {
  c.chatGrow = dom('button.chat-grow', { type: 'button', title: t.growTitle, 'aria-label': t.growTitle, onclick: () => c.chatHeadButton() }, t.grow);
  box.head.appendChild(c.chatGrow);
  c.chatTo = dom('select.chat-to', { 'aria-label': t.selectLabel, title: t.selectTitle });
  c.chatInput = dom('input.chat-input', { type: 'text', maxlength: String(CHAT_MAX), autocomplete: 'off', title: t.title, placeholder: t.placeholder.all });
  const form = dom('form.chat-form', null, c.chatTo, c.chatInput);
  c.chatPanel = dom('div.chat-box#chat-box', null, box.head, box.settingsBox, box.lines, box.jump, form);
  form.addEventListener('submit', (e) => {
    e.preventDefault();
    c.sendChat();
  });
  c.chatTo.addEventListener('change', () => {
    setChatTarget(c.chatTo.value);
    c.renderChatTo();
    c.typing = true;
    c.chatInput.focus();
  });
  c.chatInput.addEventListener('focus', () => {
    c.typing = true;
    c.renderChatTo();
  });
  c.chatInput.addEventListener('keydown', (e) => {
    if (e.key === 'Tab') {
      e.preventDefault();
      c.turnChatTo(e.shiftKey ? -1 : 1);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      c.chatInput.value = '';
      c.chatInput.blur();
      c.typing = false;
    }
  });
  return c.chatPanel;
}
