// The arena's admin and moderation panels: "/admin" (administrators) and
// "/mod" (administrators and community managers) typed alone in the chat
// open them; each is built once per arena visit and kind, sends through the
// client's chat and hears the server's system lines while open. A part of
// its own, `ArenaAdmin`, made by the arena's controller with its ports:
//
//   client           the match's client (its chat, roles and news)
//   title            the arena's title, the panels' heading
//   clearHeld()      lets go of every held key and touch (as a panel opens)
//   clearKeys()      lets go of the held keys (as one closes)
//   hideScoreboard() the match's scoreboard hides under a panel
//   statusLines(now) the match's status lines, which the panels show
//
// It offers `adminCommand` (the chat input's) and `panelOpen` (the input and
// casting hold still while a panel is open).
import { AdminPanel } from './adminPanel.js';
import { takePorts } from '../ui/ports.js';
import { isAdminCommand, isModCommand } from '../../../engine/src/rules/aim.js';

// The panels are always offered in this client; the server checks every
// command against the sender's role anyway.
const PANELS_ON = true;

export class ArenaAdmin {
  static PORTS = Object.freeze(['client', 'title', 'clearHeld', 'clearKeys', 'hideScoreboard', 'statusLines']);

  #p;
  #panels = {};
  #open = false;
  #offChat;

  constructor(ports) {
    this.#p = takePorts('The arena\'s admin panels', ports, ArenaAdmin.PORTS);
    this.#offChat = ports.client.news.on('chat', (line) => this.adminLine(line));
  }

  panelOpen() {
    return this.#open;
  }

  // The chat input's line: true when it opened a panel (and is not sent).
  adminCommand(line) {
    const client = this.#p.client;
    if (isAdminCommand(line, client.isAdmin, PANELS_ON)) return this.openAdminPanel('admin');
    if (isModCommand(line, client.isAdmin || client.isCm, PANELS_ON)) return this.openAdminPanel('mod');
    return false;
  }

  openAdminPanel(kind) {
    if (document.pointerLockElement) document.exitPointerLock?.();
    this.#p.clearHeld();
    this.#p.hideScoreboard();
    for (const [other, panel] of Object.entries(this.#panels)) if (other !== kind) panel.close();
    let panel = this.#panels[kind];
    if (!panel) {
      const client = this.#p.client;
      const host = {
        send: (text) => {
          if (!client.chat(text)) client.localLine(text);
        },
        status: () => this.#p.statusLines(Date.now()),
        maxLevel: () => client.maxLevel,
        title: this.#p.title,
      };
      panel = AdminPanel(host, () => {
        this.#p.clearKeys();
        this.#open = Object.values(this.#panels).some((p) => p.isOpen());
      }, kind);
      this.#panels[kind] = panel;
    }
    panel.open();
    this.#open = true;
    return true;
  }

  // System lines of the server (not the page's own echoes) reach the open
  // panels as replies.
  adminLine(line) {
    if (!line?.system || line.chatType !== 3 || line.from !== 0 || String(line.text ?? '').startsWith('> ')) return;
    for (const panel of Object.values(this.#panels)) if (panel.isOpen()) panel.serverLine(line.text);
  }

  dispose() {
    this.#offChat();
    for (const panel of Object.values(this.#panels)) panel.dispose();
    this.#panels = {};
    this.#open = false;
  }
}
