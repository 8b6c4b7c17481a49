// What the server tells about the account, its characters, the social
// features and the lobby, and the questions the screens ask of it. The
// dispatcher's rows that keep it are in socialRows.js, keyed by message like
// the client's own; they tell the screens through the client's news (the
// `on…` registrations of newsTable.js; listeners run in the order they
// registered).

import { ClientState, rowsByMessage } from './clientState.js';
import { socialRows } from './socialRows.js';
import { archMagusLocked, mayPlayArchMagus } from '../../../engine/src/game/character.js';
import { godArenaRefusalText } from './records/godEvent.js';
import {
  GOD_CLASS, emptyAccountShare, emptyGodEvent, emptySeason, neutralExpEvent, unknownVoicePresence,
} from './records/lobbyRecords.js';

const ROTATION_ARENA = 240;

export class SocialState extends ClientState {
  // The dispatcher's rows: the arena's and session's, and the social ones.
  static rows = rowsByMessage(ClientState.rows, ...socialRows);

  characters = new Map();
  quests = undefined;
  titles = new Map();
  tips = undefined;
  unlockedMages = [];
  godEvent = emptyGodEvent();
  expEvent = neutralExpEvent();
  banners = [];
  bannersKnown = false;
  season = emptySeason();
  privateInfo = undefined;
  tourney = {};
  tourneyPrompt = undefined;
  voiceOn = false;
  voicePresence = unknownVoicePresence();
  guildTags = new Map();
  accountShare = emptyAccountShare();
  guildInfo = undefined;
  guildInviteNote = undefined;
  account = undefined;
  feedbackNew = 0;
  feedbackLink = '';
  myFeedbackUnread = 0;
  rotations = new Map();
  arenaSummaries = new Map();
  summaryIds = [];
  online = [];

  // What a new sign-in starts without: the season banner, and the voice
  // presence of the earlier connection.
  resetForSignIn() {
    const empty = emptySeason();
    const was = this.season;
    this.season = empty;
    if (Object.keys(empty).some((k) => was?.[k] !== empty[k])) this.news.tell('season', this.season);
    if (this.voicePresence.known) {
      this.voicePresence = unknownVoicePresence();
      this.news.tell('voicePresence');
    }
  }

  // --- Queries -------------------------------------------------------------------

  seasonTitleOf(name) {
    return this.titles.get(String(name).toLowerCase()) ?? { title: '', rank: 0, honour: 0 };
  }

  laurelOf(name) {
    return this.titles.get(String(name).toLowerCase())?.honour ?? 0;
  }

  guildOf(name) {
    return this.guildTags.get(String(name).toLowerCase());
  }

  get rotation() {
    return this.rotations.get(ROTATION_ARENA);
  }

  rotationOf(id) {
    return this.rotations.get(id);
  }

  voiceMarkOf(scope, id) {
    return this.voicePresence.scope === scope ? this.voicePresence.marks.get(id) ?? 0 : 0;
  }

  takeGuildInvite() {
    const note = this.guildInviteNote;
    this.guildInviteNote = undefined;
    return note;
  }

  takeTourneyPrompt() {
    const prompt = this.tourneyPrompt;
    this.tourneyPrompt = undefined;
    return prompt;
  }

  get #godEventOn() {
    return this.godEvent.phase === 1 || this.godEvent.phase === 2;
  }

  get #godAccount() {
    return { isAdmin: this.isAdmin, isGodTester: this.isGodTester, inGodEvent: this.#godEventOn };
  }

  // Outside the administrators, an account makes one Arch Magus at most.
  get mayCreateGod() {
    const hasGod = [...this.characters.values()].some((c) => c?.class === GOD_CLASS);
    return mayPlayArchMagus(this.#godAccount, hasGod);
  }

  godLocked(cls) {
    return archMagusLocked(cls, this.#godAccount);
  }

  get godFromEventOnly() {
    return !this.isAdmin && !this.isGodTester;
  }

  godArenaRefusal(arena, cls) {
    const closing = Boolean(arena?.godArena && arena?.rotation && this.godEvent.phase !== 1);
    return godArenaRefusalText({ godArena: Boolean(arena?.godArena), god: cls === GOD_CLASS, admin: this.isAdmin, closing, rejoin: false });
  }

  // Keeps the voice switch and tells its listeners when it changes, whether a
  // push or the answer to the player's own voice action changed it.
  setVoiceOn(on) {
    if (on === this.voiceOn) return;
    this.voiceOn = on;
    this.news.tell('voice', on);
  }
}
