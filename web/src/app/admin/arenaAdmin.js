// The arena's admin and moderation panels: "/admin" (administrators) and
// "/mod" (administrators and community managers) typed alone in the chat
// open them; each is built once per arena visit and kind, sends through the
// client's chat and hears the server's system lines while open.
import { AdminPanel } from './adminPanel.js';
import { isAdminCommand, isModCommand } from '../../../engine/src/rules/aim.js';

// The panels are always offered in this client; the server checks every
// command against the sender's role anyway.
const PANELS_ON = true;

export const adminMethods = {
  // The chat input's line: true when it opened a panel (and is not sent).
  adminCommand(line) {
    const client = this.o.client;
    if (isAdminCommand(line, client.isAdmin, PANELS_ON)) return this.openAdminPanel('admin');
    if (isModCommand(line, client.isAdmin || client.isCm, PANELS_ON)) return this.openAdminPanel('mod');
    return false;
  },

  openAdminPanel(kind) {
    if (document.pointerLockElement) document.exitPointerLock?.();
    this.keys?.clear?.();
    this.touchKeys?.clear?.();
    this.releaseTouch?.();
    this.showScoreboard(false);
    for (const [other, panel] of Object.entries(this.adminPanels)) if (other !== kind) panel.close();
    let panel = this.adminPanels[kind];
    if (!panel) {
      const client = this.o.client;
      const host = {
        send: (text) => {
          if (!client.chat(text)) client.localLine?.(text);
        },
        status: () => this.arenaFxLines?.(Date.now()) ?? [],
        maxLevel: () => client.maxLevel,
        title: this.o.listing?.title ?? this.o.listing?.name ?? '',
      };
      panel = AdminPanel(host, () => {
        this.keys?.clear?.();
        this.adminPanelOpen = Object.values(this.adminPanels).some((p) => p.isOpen());
      }, kind);
      this.adminPanels[kind] = panel;
    }
    panel.open();
    this.adminPanelOpen = true;
    return true;
  },

  // System lines of the server (not the page's own echoes) reach the open
  // panels as replies.
  adminLine(line) {
    if (!line?.system || line.chatType !== 3 || line.from !== 0 || String(line.text ?? '').startsWith('> ')) return;
    for (const panel of Object.values(this.adminPanels)) if (panel.isOpen()) panel.serverLine(line.text);
  },
};

export function initAdmin(c) {
  c.adminPanels = {};
  c.adminPanelOpen = false;
  const offChat = c.o.client.news.on('chat', (line) => c.running && c.adminLine(line));
  c.cleanups.push(() => {
    offChat();
    for (const panel of Object.values(c.adminPanels)) panel.dispose();
    c.adminPanels = {};
    c.adminPanelOpen = false;
  });
}
