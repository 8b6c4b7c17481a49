// The words of the tavern's chat, its online list and the Sanctum's tavern
// panel.

import { UNSENT_NOTE } from '../client/chatText.js';

export const TAVERN_LINES_KEPT = 500;
export const CHAT_FIELD_MAX = 200;
export const END_SLACK_PX = 4;
export const WHISPER = 3;

export const filterTabs = Object.freeze([
  Object.freeze({ id: 'all', name: 'All', title: 'Everything, system lines too' }),
  Object.freeze({ id: 'chat', name: 'Chat', title: "Players' lines and announcements only" }),
  Object.freeze({ id: 'guild', name: 'Guild', title: "Your guild's lines (/g) and announcements" }),
]);

export const chatTexts = Object.freeze({
  filterLabel: 'Chat filter',
  guildPrefix: '[Guild] ',
  whisper: ' (whisper)',
  unsent: ` (${UNSENT_NOTE})`,
  systemMark: '◆',
  jump: 'New messages ↓',
  chatTo: 'Chat to',
  chatToTitle: 'Who hears what you type: All (the tavern) or your Guild, wherever its members are (/g works too)',
  placeholderGuild: 'Say something to your guild',
  placeholder: 'Say something, or /dm name message',
  fieldLabel: 'Chat message',
  send: 'Send',
  heading: 'Tavern',
});

export const onlineTexts = Object.freeze({
  heading: (n) => `Online (${n})`,
  paintedHeading: (n) => `Online • ${n}`,
  personTitle: (name, level, synced, where) => `${name}${level ? `, ${level}${synced ? ' (level-synced)' : ''}` : ''} — ${where}`,
  tavern: 'Tavern',
  sanctum: 'Sanctum',
  privateMatch: 'A private match',
  tournamentMatch: 'A tournament match',
  arena: (title, order) => `${title} · ${order}`,
  arenaId: (id) => `Arena ${id}`,
  feats: (name) => `${name}'s Feats`,
  tester: 'Tester',
  testerTitle: 'Tester: invited to play while the game is closed',
  level: (cls, level) => `${cls} ${level}`,
  godLevel: (cls, level) => `${cls} · Lv ${level}`,
  synced: (level, real) => `Level-synced: playing as level ${level} (real level ${real})`,
});

export const studyTexts = Object.freeze({
  label: 'The tavern: who is online and its chat',
  chat: 'Tavern chat',
  hintPlay: 'Pick a character to chat: Play takes you into the tavern.',
  hintCreate: 'Create a character to chat in the tavern.',
});

// The painted tavern's chat: its tabs, which kinds of line each shows, the
// lines it draws and its words.
export const PAINTED_LINES_DRAWN = 300;

export const paintedTabs = Object.freeze([
  Object.freeze({ id: 'lobby', name: 'Lobby' }),
  Object.freeze({ id: 'team', name: 'Team', title: "Your order's chat is in the arena (coming soon to the tavern)" }),
  Object.freeze({ id: 'whispers', name: 'Whispers' }),
  Object.freeze({ id: 'guild', name: 'Guild', title: "Your guild's chat: what you type here goes to your guild, wherever its members are (/g works on any tab)" }),
]);

// Tab → the line kinds it shows; the Lobby shows every kind.
export const paintedTabKinds = Object.freeze({
  team: Object.freeze([]),
  whispers: Object.freeze(['dm', 'whisper']),
  guild: Object.freeze(['guild', 'admin']),
});

export const paintedChatTexts = Object.freeze({
  guildOffTitle: 'Guild chat: found or join a guild (the Guild plaque) to talk to it from here',
  placeholder: 'Message the lobby, or /dm name message…',
  placeholderGuild: 'Message your guild…',
  label: 'Message the lobby',
  labelGuild: 'Message your guild',
  dev: 'Dev',
  devTitle: 'Developer',
  cm: 'CM',
  cmTitle: 'Community Manager',
  rank: (rank) => `R${rank}`,
  rankTitle: (rank) => `Season rank ${rank}`,
  who: (cls, level) => `${cls} ${level}`,
});
