// The arena's chat input and log lines: texts and the commands read there.

export const chatInputTexts = Object.freeze({
  placeholder: Object.freeze({
    all: 'Enter to chat, /dm name, /t team, /g guild',
    team: 'To your team (Tab: who hears it)',
    guild: 'To your guild (Tab: who hears it)',
  }),
  title: 'Enter to chat; /dm name message to message someone (/r replies), /t team, /g guild',
  selectLabel: 'Chat to',
  selectTitle: 'Who hears what you type: All, your Team or your Guild (Tab while typing turns it; /t and /g work too)',
  grow: '↕',
  growTitle: 'Expand the chat',
  shrinkTitle: 'Shrink the chat',
  foldTitle: 'Fold the chat to its tabs',
  unfoldTitle: 'Show the chat',
  helpHud: '/hud - hide or show the whole HUD in this browser for screenshots (again to bring it back; nothing changes for anyone else).',
  entered: (title, map, team, minimapKey) => `Entered ${title}${map ? ` - ${map}` : ''} as ${team}. H: keys, ${minimapKey}: minimap.`,
  ffaTeam: 'Neutral (free for all: everyone is an enemy)',
  touch: 'Touch: the left thumb moves (push to the edge to run), drag on the right to look; tap a spell below, then CAST.',
  guildPrefix: '[Guild] ',
  team: ' (team)',
  whisper: ' (whisper)',
  world: 'the world',
  worldStart: 'The world',
  you: 'you',
  youStart: 'You',
});

export const CHAT_MAX = 200;
export const TEAM_CHAT = 2;
export const WHISPER_CHAT = 3;

// "/t " and the rest, any letter case.
export const TEAM_COMMAND = /^\/t\s+([\s\S]*)$/i;
export const HELP_COMMAND = /^\/help/i;
