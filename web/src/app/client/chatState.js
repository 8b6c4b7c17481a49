// The game client as the chat hub: sending chat (or holding it while the
// socket is being re-established), the local ignore commands, the tavern's
// recent lines. Its rows (chatRows.js) turn every incoming chat, tavern,
// direct and guild message into a chat line for the open chat view.

import { SocialState } from './socialState.js';
import { IgnoreList, parseIgnoreCommand } from '../../../engine/src/rules/ignoreList.js';
import { directCommand, guildCommand, heldTexts, ignoreTexts, isCommand } from './chatText.js';
import { TAVERN_KEEP, mergeTavernBacklog } from './tavernMerge.js';
import { rowsByMessage } from './clientState.js';
import { chatRows } from './chatRows.js';

// The ignore list's place in the browser's storage.
export const IGNORE_KEY = 'vq.ignore';
export const HELD_MAX = 20;

export class ChatState extends SocialState {
  // The dispatcher's rows: the social ones and the chat's.
  static rows = rowsByMessage(SocialState.rows, chatRows);

  tavernChat = [];
  held = [];
  rejoinBacklog = undefined;
  ignoreList = new IgnoreList(IGNORE_KEY);

  get heldChat() {
    return this.held.length;
  }

  get ignores() {
    return this.ignoreList.list();
  }

  set ignores(names) {
    for (const n of this.ignoreList.list()) this.ignoreList.remove(n);
    for (const n of names) this.ignoreList.add(n);
  }

  get #inArena() {
    return this.arenaId !== 0;
  }

  // --- Names -------------------------------------------------------------------

  nameOf(id) {
    if (id === 0) return 'System';
    if (this.#inArena) {
      if (id === this.arenaPlayerId) return 'you';
      return this.players.get(id)?.name ?? `#${id}`;
    }
    return this.lobby.get(id)?.name ?? `#${id}`;
  }

  // --- Local lines -------------------------------------------------------------

  #toView(line) {
    this.news.tell('chat', line);
    if (!this.#inArena) this.keepTavern(line);
  }

  localLine(text) {
    const line = { from: 0, name: 'System', chatType: 3, text: String(text), system: true, at: this.now() };
    this.#toView(line);
    return line;
  }

  notice(text) {
    return this.localLine(text);
  }

  commandEcho(text) {
    const line = this.localLine(`> ${String(text).trim()}`);
    line.echo = true;
    return line;
  }

  takeEarlyLines() {
    const lines = this.earlyLines;
    this.earlyLines = [];
    return lines;
  }

  // --- Sending -------------------------------------------------------------------

  // True when the text was a command, or when it was answered with a local
  // line instead of going out (a full hold while reconnecting): either way
  // the caller must not show it as a line the player said.
  chat(text, chatType = 0, target = 0) {
    return this.#chat(text, chatType, target) !== 'plain';
  }

  // 'command', 'plain', or 'refused' when the hold was full.
  #chat(text, chatType, target) {
    const command = parseIgnoreCommand(text);
    // A report goes on to the server as the chat line it was typed as.
    if (command && command.cmd !== 'report') {
      this.#ignoreCommand(command);
      return 'command';
    }
    if (this.conn.quiet) {
      if (!this.hold({ text, chatType, target, arenaId: this.arenaId })) return 'refused';
    } else {
      this.conn.send({ type: 'chat', target, chatType, text });
    }
    if (guildCommand(text) !== undefined) return 'command';
    if (directCommand(text, !this.#inArena)) return 'command';
    if (isCommand(text)) {
      this.commandEcho(text);
      return 'command';
    }
    return 'plain';
  }

  #ignoreCommand({ cmd, name }) {
    if (cmd === 'ignore-list') {
      this.localLine(ignoreTexts.list(this.ignoreList.list()));
      return;
    }
    if (cmd === 'ignore') this.localLine(this.ignoreList.add(name) ? ignoreTexts.added(name) : ignoreTexts.notAdded(name));
    else this.localLine(this.ignoreList.remove(name) ? ignoreTexts.removed(name) : ignoreTexts.notRemoved(name));
    this.sendIgnores?.();
  }

  saidInTavern(name, text, cls, level) {
    const line = { from: this.playerId, name, chatType: 0, text, class: cls, level, own: true, at: this.now() };
    const last = this.held[this.held.length - 1];
    if (last && !last.line && last.arenaId === 0 && last.text === text) {
      last.line = line;
      line.held = true;
    }
    this.keepTavern(line);
    return line;
  }

  hold(entry) {
    if (this.held.length >= HELD_MAX) {
      this.localLine(heldTexts.refused(entry.text));
      return false;
    }
    this.held.push({ ...entry });
    return true;
  }

  flushHeld() {
    if (!this.conn.open) return;
    const entries = this.held;
    this.held = [];
    let unsent = false;
    for (const e of entries) {
      if (e.line) e.line.held = false;
      const here = e.arenaId === this.arenaId;
      const outside = e.arenaId === 0;
      const addressedAnywhere = guildCommand(e.text) !== undefined || directCommand(e.text, outside) !== undefined;
      if (here || addressedAnywhere) {
        this.conn.send({ type: 'chat', target: e.target, chatType: e.chatType, text: e.text });
      } else if (e.line) {
        e.line.unsent = true;
        unsent = true;
      } else {
        this.localLine(heldTexts.leftArena(e.text));
      }
    }
    if (unsent) this.tavernReset();
  }

  resendUnsent() {
    if (this.#inArena) return false;
    const i = this.tavernChat.findIndex((l) => l.unsent);
    if (i < 0) return false;
    const [line] = this.tavernChat.splice(i, 1);
    const outcome = this.#chat(line.text, line.chatType, 0);
    // A refused line stays where it was, still unsent, to be tried again.
    if (outcome === 'refused') this.tavernChat.splice(i, 0, line);
    else if (outcome === 'plain') this.saidInTavern(line.name, line.text, line.class, line.level);
    this.tavernReset();
    return true;
  }

  // --- The tavern lines ---------------------------------------------------------

  keepTavern(line) {
    this.tavernChat.push(line);
    if (this.tavernChat.length > TAVERN_KEEP) this.tavernChat.splice(0, this.tavernChat.length - TAVERN_KEEP);
    this.news.tell('tavernLine', line);
  }

  tavernReset() {
    this.news.tell('tavernReset');
  }

  // Runs `enter` (the request that re-enters the tavern) while collecting the
  // tavern lines it brings, then merges them into the kept ones.
  async collectRejoin(enter, since) {
    this.rejoinBacklog = [];
    try {
      await enter();
    } finally {
      const backlog = this.rejoinBacklog;
      this.rejoinBacklog = undefined;
      const { lines, changed } = mergeTavernBacklog(this.tavernChat, backlog, this.username, since);
      this.tavernChat = lines;
      if (changed) this.tavernReset();
    }
  }
}
