// What the server tells about the account, its characters, the social
// features and the lobby, kept by the dispatcher and handed to the screens
// through listener registrations (each `on…` returns its remover; listeners
// run in the order they registered).

import { ClientState } from './clientState.js';
import { Listeners } from './listeners.js';
import { mageByWire, setSeasonInfo } from '../../../engine/src/game/classes/mages.js';
import { archMagusLocked, mayPlayArchMagus } from '../../../engine/src/game/character.js';
import { rankRewards } from './records/seasonRecords.js';
import { readBanners } from './records/bannerRecords.js';
import { godArenaRefusalText } from './records/godEvent.js';
import {
  GOD_CLASS, accountShareFrom, emptyAccountShare, emptyGodEvent, emptySeason, expEventFrom,
  godEventFrom, guildInfoFrom, mergeTourney, neutralExpEvent, onlineFrom, parseJsonObject, privateInfoFrom, seasonFrom,
  unknownVoicePresence, voicePresenceFrom,
} from './records/lobbyRecords.js';

const BACKLOG_MAX = 20;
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

  #l = {
    characterUpdate: new Listeners(),
    quests: new Listeners(),
    questDone: new Listeners({ backlog: BACKLOG_MAX }),
    featEarned: new Listeners({ backlog: BACKLOG_MAX }),
    titles: new Listeners(),
    tips: new Listeners(),
    mageUnlocks: new Listeners(),
    godEvent: new Listeners(),
    expEvent: new Listeners(),
    banners: new Listeners(),
    season: new Listeners(),
    private: new Listeners(),
    tourney: new Listeners(),
    sharePush: new Listeners(),
    voice: new Listeners(),
    voicePresence: new Listeners({ isolated: true }),
    guildTags: new Listeners(),
    accountShare: new Listeners({ isolated: true }),
    guild: new Listeners(),
    account: new Listeners(),
    feedback: new Listeners(),
    myFeedbackUnread: new Listeners(),
    rotation: new Listeners(),
    arenaSummaries: new Listeners(),
    online: new Listeners(),
  };

  onCharacterUpdate(listener) { return this.#l.characterUpdate.add(listener); }
  onQuests(listener) { return this.#l.quests.add(listener); }
  onQuestDone(listener) { return this.#l.questDone.add(listener); }
  onFeatEarned(listener) { return this.#l.featEarned.add(listener); }
  onTitles(listener) { return this.#l.titles.add(listener); }
  onTips(listener) { return this.#l.tips.add(listener); }
  onMageUnlocks(listener) { return this.#l.mageUnlocks.add(listener); }
  onGodEvent(listener) { return this.#l.godEvent.add(listener); }
  onExpEvent(listener) { return this.#l.expEvent.add(listener); }
  onBanners(listener) { return this.#l.banners.add(listener); }
  onSeason(listener) { return this.#l.season.add(listener); }
  onPrivate(listener) { return this.#l.private.add(listener); }
  onTourney(listener) { return this.#l.tourney.add(listener); }
  onSharePush(listener) { return this.#l.sharePush.add(listener); }
  onVoice(listener) { return this.#l.voice.add(listener); }
  onVoicePresence(listener) { return this.#l.voicePresence.add(listener); }
  onGuildTags(listener) { return this.#l.guildTags.add(listener); }
  onAccountShare(listener) { return this.#l.accountShare.add(listener); }
  onGuild(listener) { return this.#l.guild.add(listener); }
  onAccount(listener) { return this.#l.account.add(listener); }
  onFeedback(listener) { return this.#l.feedback.add(listener); }
  onMyFeedbackUnread(listener) { return this.#l.myFeedbackUnread.add(listener); }
  onRotation(listener) { return this.#l.rotation.add(listener); }
  onArenaSummaries(listener) { return this.#l.arenaSummaries.add(listener); }
  onOnline(listener) { return this.#l.online.add(listener); }

  // What a new sign-in starts without: the season banner, and the voice
  // presence of the earlier connection.
  resetForSignIn() {
    const empty = emptySeason();
    const was = this.season;
    this.season = empty;
    if (Object.keys(empty).some((k) => was?.[k] !== empty[k])) this.#l.season.call(this.season);
    if (this.voicePresence.known) {
      this.voicePresence = unknownVoicePresence();
      this.#l.voicePresence.call();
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
    this.#l.characterUpdate.call({ reason: m.reason, newSpells: m.newSpells, slot: m.slot, levelFrom: m.levelFrom, character });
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
    this.#l.questDone.call(record);
  }

  #featEarned(m) {
    const record = without(m);
    if (!(m.flags & 4)) this.rememberReward(FEAT_KIND, m.name);
    this.#l.featEarned.call(record);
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
    this.#l.titles.call();
  }

  #tips(m) {
    this.tips = {
      rules: { enabled: (m.flags & 1) !== 0, gapSec: m.gapSec, quietSec: m.quietSec },
      off: (m.flags & 2) !== 0, fresh: (m.flags & 4) !== 0, answer: (m.flags & 8) !== 0, seen: m.seen.map((s) => s.id),
    };
    this.#l.tips.call(this.tips);
  }

  #mageUnlocks(m) {
    this.unlockedMages = m.mages.map((x) => mageByWire(x.wire)?.id).filter((id) => id !== undefined);
    setSeasonInfo({ latest: m.season, running: (m.flags & 2) !== 0 });
    this.#l.mageUnlocks.call(this.unlockedMages);
  }

  #guildTags(m) {
    if (m.flags & 1) this.guildTags.clear();
    for (const r of m.rows) {
      const key = r.name.toLowerCase();
      if (!r.tag) this.guildTags.delete(key);
      else this.guildTags.set(key, { tag: r.tag, name: r.guild });
    }
    this.#l.guildTags.call();
  }

  #tourney(m) {
    const json = parseJsonObject(m.json);
    if (!json) return;
    this.tourney = mergeTourney(this.tourney, m.flags, json);
    if (m.flags & 16 && Array.isArray(json.prompt?.lines) && json.prompt.lines.length) this.tourneyPrompt = json.prompt;
    this.#l.tourney.call(this.tourney, m.flags, json);
  }

  #voice(m) {
    const json = parseJsonObject(m.json);
    if (m.flags & 8) {
      const presence = voicePresenceFrom(json?.pres);
      if (presence) {
        this.voicePresence = presence;
        this.#l.voicePresence.call();
      }
    }
    if (m.flags & 4) this.setVoiceOn(json?.on === true);
  }

  // Keeps the voice switch and tells its listeners when it changes, whether a
  // push or the answer to the player's own voice action changed it.
  setVoiceOn(on) {
    if (on === this.voiceOn) return;
    this.voiceOn = on;
    this.#l.voice.call(on);
  }

  #account(m) {
    const record = parseJsonObject(m.json) ?? unreadableAccount();
    if (record.username) this.username = record.username;
    this.account = record;
    this.#l.account.call(record);
  }

  #feedback(m) {
    if (m.flags & 2 || m.flags & 4 || m.link) {
      this.feedbackNew = m.newCount;
      if (m.link) this.feedbackLink = m.link;
    }
    this.#l.feedback.call(m);
  }

  #online(m) {
    this.online = onlineFrom(m.players);
    for (const p of this.online) {
      if (!p.bot) this.lobby.set(p.playerId, { id: p.playerId, name: p.name, worldId: p.where, team: p.team });
    }
    this.#l.online.call(this.online);
  }

  track(m) {
    const now = this.now();
    switch (m.type) {
      case 'characterUpdate': return this.#characterUpdate(m);
      case 'quests':
        this.quests = { ...without(m), quests: m.quests.filter((q) => q.label !== ''), at: now };
        this.#l.quests.call(this.quests);
        return undefined;
      case 'questDone': return this.#questDone(m);
      case 'featEarned': return this.#featEarned(m);
      case 'titles': return this.#titles(m);
      case 'tips': return this.#tips(m);
      case 'mageUnlocks': return this.#mageUnlocks(m);
      case 'godEvent': {
        const old = this.godEvent;
        this.godEvent = godEventFrom(m);
        this.#l.godEvent.call(this.godEvent, old);
        return undefined;
      }
      case 'expEvent':
        this.expEvent = expEventFrom(m);
        this.#l.expEvent.call(this.expEvent);
        return undefined;
      case 'banners':
        this.banners = readBanners(m.json);
        this.bannersKnown = true;
        this.#l.banners.call(this.banners);
        return undefined;
      case 'seasonBanner':
        this.season = seasonFrom(m);
        this.#l.season.call(this.season);
        return undefined;
      case 'privateState':
        this.privateInfo = privateInfoFrom(m, this.privateInfo, now);
        this.#l.private.call(this.privateInfo, m);
        return undefined;
      case 'guildState':
        this.guildInfo = guildInfoFrom(m, this.guildInfo);
        if (m.flags & 4) this.guildInviteNote = m.note;
        this.#l.guild.call(this.guildInfo, m);
        return undefined;
      case 'accountShareState':
        if (!(m.flags & 4)) return undefined;
        this.accountShare = accountShareFrom(m);
        this.#l.accountShare.call();
        return undefined;
      case 'guildTags': return this.#guildTags(m);
      case 'tourneyState': return this.#tourney(m);
      case 'voiceState': return this.#voice(m);
      case 'shareState': {
        if (!(m.flags & 4)) return undefined;
        const json = parseJsonObject(m.json);
        if (json) this.#l.sharePush.call(json);
        return undefined;
      }
      case 'feedbackState': return this.#feedback(m);
      case 'myFeedback':
        if (m.flags & 2 && m.unread !== this.myFeedbackUnread) {
          this.myFeedbackUnread = m.unread;
          this.#l.myFeedbackUnread.call(m.unread);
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
        this.#l.rotation.call(record);
        return undefined;
      }
      case 'arenaSummaries':
        for (const a of m.arenas) this.arenaSummaries.set(a.arenaId, { ...a, at: now });
        this.summaryIds = m.arenas.map((a) => a.arenaId);
        this.#l.arenaSummaries.call(this.arenaSummaries);
        return undefined;
      case 'online': return this.#online(m);
      default: return super.track(m);
    }
  }
}
