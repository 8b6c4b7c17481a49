// The chat box's words, sizes and times.

export const FRAME = Object.freeze({
  minW: 240, minH: 110, maxW: 960, maxH: 800, margin: 4, moveAfter: 4, settingsBelowTop: 280,
});
export const CHATBOX_KEY = 'hud.chatbox';

export const STICK = Object.freeze({ endPx: 24, userMs: 500 });
export const UNREAD_MAX = 99;

export const chatBoxTexts = Object.freeze({
  gear: '⚙',
  gearTitle: 'Chat tabs and filters',
  settingsTitle: 'Chat tabs and filters',
  close: 'Close',
  showIn: 'Show in every tab',
  always: ' (always)',
  alwaysTitle: 'Announcements from the administrators always show',
  collapse: 'Collapse repeats ("... x5")',
  times: 'Show times (your clock)',
  timesTitle: "Each line's time, in your computer's time zone; hover a time for the date",
  perCharacter: (name) => `Keep these for ${name} only`,
  yourTabs: 'Your tabs',
  tabName: 'Tab name',
  remove: 'Remove',
  addTab: 'Add a tab',
  note: (key) => `${key} cycles the tabs (Controls: Next chat tab). Announcements show in every tab. Kept on this browser.`,
  unreadLabel: (name, n) => (n > 0 ? `${name}, ${n} unread` : name),
  jumpTitle: 'Back to the newest line',
  jumpOne: 'New message ↓',
  jumpMany: (n) => `${n} new messages ↓`,
  first: ' (first)',
  last: ' (last)',
  gripTitle: 'Drag to resize the chat (double-click: reset)',
  resetLabel: 'Chat box',
  resetButton: 'Reset chat position',
  resetTitle: 'Back to its default size and place (bottom left)',
  tabsLabel: 'Chat tabs',
});

// The custom tabs a new one starts with.
export const NEW_TAB_CATS = Object.freeze(['chat', 'team', 'whisper']);
