// What the server tells about the account, its characters, the social
// features and the lobby, kept by the dispatcher and told to the screens as
// the client's news (the `on…` registrations of newsTable.js; listeners run
// in the order they registered).

import { ClientState } from './clientState.js';
import { mageByWire, setSeasonInfo } from '../../../engine/src/game/classes/mages.js';
import { archMagusLocked, mayPlayArchMagus } from '../../../engine/src/game/character.js';
import { rankRewards } from './records/seasonRecords.js';
import { readBanners } from './records/bannerRecords.js';
import { godArenaRefusalText } from './records/godEvent.js';
import {
  GOD_CLASS, TourneyFlag, accountShareFrom, emptyAccountShare, emptyGodEvent, emptySeason, expEventFrom,
  godEventFrom, guildInfoFrom, mergeTourney, neutralExpEvent, onlineFrom, parseJsonObject, privateInfoFrom, seasonFrom,
  unknownVoicePresence, voicePresenceFrom,
} from './records/lobbyRecords.js';

const QUEST_KIND = 13;
const FEAT_KIND = 14;
const ROTATION_ARENA = 240;

const without = (message) => {
  const { type, ...rest } = message;
  return rest;
};

function unreadableAccount() {
  return {
    username: '', blockText: '', discordName: null, proposed: null, block: null, nextAt: null, previous: null,
    discord: false, cooldownDays: 0, error: "The server's answer could not be read.",
  };
}

export class SocialState extends ClientState {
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

  // --- Dispatcher rows ---------------------------------------------------------

  #characterUpdate(m) {
    if (!m.character) return;
    const stored = this.characters.get(m.slot);
    if (stored && stored.name === m.character.name) Object.assign(stored, m.character);
    else this.characters.set(m.slot, m.character);
    const character = this.characters.get(m.slot);
    this.news.tell('characterUpdate', { reason: m.reason, newSpells: m.newSpells, slot: m.slot, levelFrom: m.levelFrom, character });
  }

  // The reward names of a quest rank as the quest-done toast lists them.
  #rankRewards(rank) {
    const { looks, skins, mages } = rankRewards(this.quests, rank);
    return [
      ...looks.map((l) => `${l.name} (look)`), ...skins.map((s) => `${s.name} (spell skin)`), ...mages.map((m) => `${m.name} (mage)`),
    ];
  }

  #questDone(m) {
    const record = without(m);
    if (m.flags & 2 && this.quests) record.rewards = this.#rankRewards(m.rank);
    if (!(m.flags & 4)) this.rememberReward(QUEST_KIND, m.label);
    this.news.tell('questDone', record);
  }

  #featEarned(m) {
    const record = without(m);
    if (!(m.flags & 4)) this.rememberReward(FEAT_KIND, m.name);
    this.news.tell('featEarned', record);
  }

  #titles(m) {
    if (m.flags & 1) this.titles.clear();
    for (const r of m.rows) {
      const key = r.name.toLowerCase();
      if (!r.title && !r.rank && !r.honour && !r.flags) {
        this.titles.delete(key);
        continue;
      }
      const entry = { title: r.title, rank: r.rank, honour: r.honour, dev: (r.flags & 1) !== 0, tester: (r.flags & 2) !== 0, cm: (r.flags & 4) !== 0 };
      if (r.season) entry.season = r.season;
      if (m.season) entry.seasonNow = m.season;
      this.titles.set(key, entry);
    }
    this.news.tell('titles');
  }

  #tips(m) {
    this.tips = {
      rules: { enabled: (m.flags & 1) !== 0, gapSec: m.gapSec, quietSec: m.quietSec },
      off: (m.flags & 2) !== 0, fresh: (m.flags & 4) !== 0, answer: (m.flags & 8) !== 0, seen: m.seen.map((s) => s.id),
    };
    this.news.tell('tips', this.tips);
  }

  #mageUnlocks(m) {
    this.unlockedMages = m.mages.map((x) => mageByWire(x.wire)?.id).filter((id) => id !== undefined);
    setSeasonInfo({ latest: m.season, running: (m.flags & 2) !== 0 });
    this.news.tell('mageUnlocks', this.unlockedMages);
  }

  #guildTags(m) {
    if (m.flags & 1) this.guildTags.clear();
    for (const r of m.rows) {
      const key = r.name.toLowerCase();
      if (!r.tag) this.guildTags.delete(key);
      else this.guildTags.set(key, { tag: r.tag, name: r.guild });
    }
    this.news.tell('guildTags');
  }

  #tourney(m) {
    const json = parseJsonObject(m.json);
    if (!json) return;
    this.tourney = mergeTourney(this.tourney, m.flags, json);
    if (m.flags & TourneyFlag.Prompt && Array.isArray(json.prompt?.lines) && json.prompt.lines.length) this.tourneyPrompt = json.prompt;
    this.news.tell('tourney', this.tourney, m.flags, json);
  }

  #voice(m) {
    const json = parseJsonObject(m.json);
    if (m.flags & 8) {
      const presence = voicePresenceFrom(json?.pres);
      if (presence) {
        this.voicePresence = presence;
        this.news.tell('voicePresence');
      }
    }
    if (m.flags & 4) this.setVoiceOn(json?.on === true);
  }

  // Keeps the voice switch and tells its listeners when it changes, whether a
  // push or the answer to the player's own voice action changed it.
  setVoiceOn(on) {
    if (on === this.voiceOn) return;
    this.voiceOn = on;
    this.news.tell('voice', on);
  }

  #account(m) {
    const record = parseJsonObject(m.json) ?? unreadableAccount();
    if (record.username) this.username = record.username;
    this.account = record;
    this.news.tell('account', record);
  }

  #feedback(m) {
    if (m.flags & 2 || m.flags & 4 || m.link) {
      this.feedbackNew = m.newCount;
      if (m.link) this.feedbackLink = m.link;
    }
    this.news.tell('feedback', m);
  }

  #online(m) {
    this.online = onlineFrom(m.players);
    for (const p of this.online) {
      if (!p.bot) this.lobby.set(p.playerId, { id: p.playerId, name: p.name, worldId: p.where, team: p.team });
    }
    this.news.tell('online', this.online);
  }

  track(m) {
    const now = this.now();
    switch (m.type) {
      case 'characterUpdate': return this.#characterUpdate(m);
      case 'quests':
        this.quests = { ...without(m), quests: m.quests.filter((q) => q.label !== ''), at: now };
        this.news.tell('quests', this.quests);
        return undefined;
      case 'questDone': return this.#questDone(m);
      case 'featEarned': return this.#featEarned(m);
      case 'titles': return this.#titles(m);
      case 'tips': return this.#tips(m);
      case 'mageUnlocks': return this.#mageUnlocks(m);
      case 'godEvent': {
        const old = this.godEvent;
        this.godEvent = godEventFrom(m);
        this.news.tell('godEvent', this.godEvent, old);
        return undefined;
      }
      case 'expEvent':
        this.expEvent = expEventFrom(m);
        this.news.tell('expEvent', this.expEvent);
        return undefined;
      case 'banners':
        this.banners = readBanners(m.json);
        this.bannersKnown = true;
        this.news.tell('banners', this.banners);
        return undefined;
      case 'seasonBanner':
        this.season = seasonFrom(m);
        this.news.tell('season', this.season);
        return undefined;
      case 'privateState':
        this.privateInfo = privateInfoFrom(m, this.privateInfo, now);
        this.news.tell('private', this.privateInfo, m);
        return undefined;
      case 'guildState':
        this.guildInfo = guildInfoFrom(m, this.guildInfo);
        if (m.flags & 4) this.guildInviteNote = m.note;
        this.news.tell('guild', this.guildInfo, m);
        return undefined;
      case 'accountShareState':
        if (!(m.flags & 4)) return undefined;
        this.accountShare = accountShareFrom(m);
        this.news.tell('accountShare');
        return undefined;
      case 'guildTags': return this.#guildTags(m);
      case 'tourneyState': return this.#tourney(m);
      case 'voiceState': return this.#voice(m);
      case 'shareState': {
        if (!(m.flags & 4)) return undefined;
        const json = parseJsonObject(m.json);
        if (json) this.news.tell('sharePush', json);
        return undefined;
      }
      case 'feedbackState': return this.#feedback(m);
      case 'myFeedback':
        if (m.flags & 2 && m.unread !== this.myFeedbackUnread) {
          this.myFeedbackUnread = m.unread;
          this.news.tell('myFeedbackUnread', m.unread);
        }
        return undefined;
      case 'accountState': return this.#account(m);
      case 'announcement':
        this.onAnnouncement?.({ at: m.at * 1000, text: m.text });
        return undefined;
      case 'idleNotice':
        this.onIdleNotice?.({ warning: (m.flags & 1) !== 0, seconds: m.seconds, minutes: m.minutes });
        return undefined;
      case 'rotationState': {
        const record = { ...without(m), at: now };
        this.rotations.set(m.arenaId, record);
        this.news.tell('rotation', record);
        return undefined;
      }
      case 'arenaSummaries':
        for (const a of m.arenas) this.arenaSummaries.set(a.arenaId, { ...a, at: now });
        this.summaryIds = m.arenas.map((a) => a.arenaId);
        this.news.tell('arenaSummaries', this.arenaSummaries);
        return undefined;
      case 'online': return this.#online(m);
      default: return super.track(m);
    }
  }
}
