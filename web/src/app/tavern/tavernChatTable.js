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
