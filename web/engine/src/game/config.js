// The game's configuration. Importing this module sets it; import it before
// anything that reads gameConfig().
import { setGameConfig } from './gameConfig.js';

function deepFreeze(value) {
  for (const inner of Object.values(value)) {
    if (inner && typeof inner === 'object') deepFreeze(inner);
  }
  return Object.freeze(value);
}

export const GameConfig = deepFreeze({
  terms: {
    team: 'order',
    teams: ['Cinder Vow', 'Moon Veil', 'Reed Vigil'],
    classes: ['Elementalist', 'Runewright', 'Mindweaver', 'Warden'],
    home: "your characters' screen",
    godCharacter: 'Arch Magus character',
  },
  text: {
    guildChatNoGuild: 'You are not in a guild: /g talks to your guild. Found or join one in the tavern (Guild).',
    accountDeleteHeading: 'Delete account forever',
  },
  storage: {
    adminTz: 'mw.adminTz',
    // Older builds kept the value under this key; it is moved on first read.
    adminTzOld: 'menhirAdminTz',
  },
});

setGameConfig(GameConfig);
