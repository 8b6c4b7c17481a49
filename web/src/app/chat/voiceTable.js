// The words of the Voice button, the voice marks and their settings rows, and
// the only link forms a voice answer may open.

// Channel links on the web host, invite links on the invite host; nothing else.
export const VOICE_CHANNEL_LINK = /^https:\/\/discord\.com\/channels\/\d+\/\d+$/;
export const VOICE_INVITE_LINK = /^https:\/\/discord\.gg\/[A-Za-z0-9-]+$/;

export const VOICE_HIDDEN_KEY = 'vq.voice.hidden';
export const NOTE_HIDE_MS = 9000;
export const MARK_ICON_PX = 12;
export const BUTTON_ICON_PX = 16;

export const VoiceBit = Object.freeze({ Tavern: 1, Match: 2, Team: 4, Muted: 8, SoundOff: 16 });
export const VoiceScope = Object.freeze({ None: 0, Tavern: 1, Arena: 2 });
export const VoiceAction = Object.freeze({ Join: 1, ShowMark: 2, HideMark: 3 });

export const voiceTexts = Object.freeze({
  label: 'Voice',
  arenaTitle: (team) => `Voice: your ${team}'s Discord voice channel for this match (opens Discord in a new tab)`,
  tavernTitle: "Voice: the tavern's Discord voice channel (opens Discord in a new tab)",
  blankTitle: 'Opening Discord voice...',
  blankText: 'Opening the Discord voice channel...',
  unavailable: "Voice isn't available right now.",
  blocked: 'Your browser blocked the new tab: allow pop-ups for this site, then press Voice again.',
  notOpened: (url) => `The Discord link could not be opened here: ${url}`,
  opened: (name, invite) => `${name ? `${name}: ` : ''}opened in Discord. Not in the server yet? Join it first${invite ? ` (${invite})` : ''}.`,

  markTeam: (team) => `In voice with your ${team}`,
  markTavern: 'In voice: Tavern',
  markMatch: 'In voice: a match channel',
  markSoundOff: ' (sound off)',
  markMuted: ' (muted)',
  markOpen: (title) => `${title} - press to open the tavern's voice channel`,

  buttonRow: 'Voice button',
  buttonRowTitle: (team) => `Voice button: a button in the arena and the tavern that opens a Discord voice channel for your ${team} (voice happens in Discord)`,
  markRow: 'My voice indicator',
  markRowTitle: 'My voice indicator: the small microphone others see by your name while you are in one of the game\'s Discord voice channels. Hidden: nobody sees it (kept with your account)',
  shown: 'Shown',
  hidden: 'Hidden',
});
