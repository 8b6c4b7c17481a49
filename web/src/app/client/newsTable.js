// The game client's news: every event the client tells its listeners of,
// with what it hands them. Pages listen through `client.news.on(name, fn)`;
// a name not in this table is refused, so a misspelt one fails where it is
// written rather than never being heard. The screens' `client.on…`
// registrations (below) are made from the same names.
export const CLIENT_NEWS = Object.freeze({
  // The connection and the own body.
  closed: '(reason) the game connection closed for good',
  yanked: '(x, y, z) the server put the own body elsewhere',
  // The roster.
  playerJoined: '(player) a player came into the arena or the lobby',
  playerLeft: '(player) a player left',
  playerMoved: '(player) a player moved to another place',
  // Chat and the own state.
  chat: '(line) a chat or system line',
  vitals: '(vitals) health, mana, fatigue and the flags beside them',
  progress: '(progress) experience, level and rank',
  statRules: '() the stat rules or points changed',
  funExp: '(amount, total, kind) fun experience gained in the god arena',
  // The match.
  match: '(record) the match record changed',
  matchEnd: '(result, live) the match ended with its results',
  wrapup: '(wrapup) the stay wrap-up after a match',
  personalBest: '(best) a personal best of the match',
  funExpResults: '(results) the god arena\'s fun experience results',
  escort: '(escort, event, index) an escort objective\'s event',
  epic: '(epic, event, order, stone) an epic objective\'s event',
  arenaEvents: '() the arena events (goblin, bounty, finale, theme) changed',
  wildHotbar: '(kind) the wild hotbar was dealt, rerolled, updated or taken off',
  // What happens in the arena.
  combat: '(record) a combat record, the own refused casts among them',
  spellObjects: '(list) spell objects placed or removed',
  spellStatus: '(status) a spell status',
  ultimateCast: '(cast) an ultimate was cast',
  ultimateFailed: '(reason, waitDs) the own ultimate was refused',
  bardSong: '(song) a bard song',
  mechanics: '(list) doors, lifts and other mechanics moved',
  sound: '(id, range, x, y) a sound the server plays',
  matchPhase: '(phase) the match phase changed (none: no phase)',
  // The account, the social features and the lobby.
  characterUpdate: '({ reason, newSpells, slot, levelFrom, character }) a character changed',
  quests: '(quests) the quest record',
  questDone: '(record) a quest was completed',
  featEarned: '(record) a feat was earned',
  titles: '() the season titles changed',
  tips: '(tips) the tips record',
  mageUnlocks: '(ids) the mages the account has unlocked',
  godEvent: '(record, previous) the god event changed',
  expEvent: '(record) the experience event changed',
  banners: '(list) the banners',
  season: '(season) the season banner',
  private: '(record, message) the private matches',
  tourney: '(state, flags, json) the tournaments',
  sharePush: '(record) a share the server pushed',
  voice: '(on) voice was switched on or off',
  voicePresence: '() who is in voice changed',
  guildTags: '() the guild tags changed',
  accountShare: '() the account\'s sharing changed',
  guild: '(record, message) the guild',
  account: '(record) the account record',
  feedback: '(message) the feedback state',
  myFeedbackUnread: '(count) the unread answers to the player\'s own feedback',
  rotation: '(record) an arena rotation',
  arenaSummaries: '(map) the arenas\' summaries',
  online: '(list) who is online',
  // The tavern's lines.
  tavernLine: '(line) a line the tavern keeps',
  tavernReset: '() the tavern\'s lines were fetched anew',
});

// How a news holds its listeners where it differs from the plain way:
// `backlog` keeps up to that many tellings made while nobody listened for the
// next listener; `isolated` keeps one failing listener from stopping the
// others.
export const NEWS_HOLDING = Object.freeze({
  questDone: Object.freeze({ backlog: 20 }),
  featEarned: Object.freeze({ backlog: 20 }),
  voicePresence: Object.freeze({ isolated: true }),
  accountShare: Object.freeze({ isolated: true }),
});

// The client's listener registrations: `client.onX(listener)` subscribes the
// listener to the news named here, on the same listeners as
// `client.news.on(name, listener)`, and answers its unsubscribe.
export const CLIENT_REGISTRATIONS = Object.freeze({
  onMatchPhase: 'matchPhase',
  onCharacterUpdate: 'characterUpdate',
  onQuests: 'quests',
  onQuestDone: 'questDone',
  onTitles: 'titles',
  onFeatEarned: 'featEarned',
  onTips: 'tips',
  onMageUnlocks: 'mageUnlocks',
  onGodEvent: 'godEvent',
  onExpEvent: 'expEvent',
  onBanners: 'banners',
  onSeason: 'season',
  onPrivate: 'private',
  onTourney: 'tourney',
  onSharePush: 'sharePush',
  onVoice: 'voice',
  onVoicePresence: 'voicePresence',
  onGuildTags: 'guildTags',
  onAccountShare: 'accountShare',
  onGuild: 'guild',
  onAccount: 'account',
  onFeedback: 'feedback',
  onMyFeedbackUnread: 'myFeedbackUnread',
  onRotation: 'rotation',
  onArenaSummaries: 'arenaSummaries',
  onOnline: 'online',
  onTavernLine: 'tavernLine',
  onTavernReset: 'tavernReset',
});
