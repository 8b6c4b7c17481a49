// The game client's news: every event the client tells its listeners of,
// with what it hands them. Pages listen through `client.news.on(name, fn)`;
// a name not in this table is refused, so a misspelt one fails where it is
// written rather than never being heard.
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
});
