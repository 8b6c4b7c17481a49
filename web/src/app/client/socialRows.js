// The dispatcher's rows for the account, its characters, the social features
// and the lobby, keyed by the server message each takes. Each keeps what the
// message says on the client and tells the screens through the client's news.
import { mageByWire, setSeasonInfo } from '../../../engine/src/game/classes/mages.js';
import { rankRewards } from './records/seasonRecords.js';
import { readBanners } from './records/bannerRecords.js';
import {
  TourneyFlag, accountShareFrom, expEventFrom, godEventFrom, guildInfoFrom, mergeTourney, onlineFrom, parseJsonObject,
  privateInfoFrom, seasonFrom, voicePresenceFrom,
} from './records/lobbyRecords.js';

const QUEST_KIND = 13;
const FEAT_KIND = 14;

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

// The reward names of a quest rank as the quest-done toast lists them.
function rankRewardNames(quests, rank) {
  const { looks, skins, mages } = rankRewards(quests, rank);
  return [
    ...looks.map((l) => `${l.name} (look)`), ...skins.map((s) => `${s.name} (spell skin)`), ...mages.map((m) => `${m.name} (mage)`),
  ];
}

function titleEntry(r, season) {
  const entry = { title: r.title, rank: r.rank, honour: r.honour, dev: (r.flags & 1) !== 0, tester: (r.flags & 2) !== 0, cm: (r.flags & 4) !== 0 };
  if (r.season) entry.season = r.season;
  if (season) entry.seasonNow = season;
  return entry;
}

const accountRows = {
  characterUpdate(client, m) {
    if (!m.character) return;
    const stored = client.characters.get(m.slot);
    if (stored && stored.name === m.character.name) Object.assign(stored, m.character);
    else client.characters.set(m.slot, m.character);
    const character = client.characters.get(m.slot);
    client.news.tell('characterUpdate', { reason: m.reason, newSpells: m.newSpells, slot: m.slot, levelFrom: m.levelFrom, character });
  },
  quests(client, m) {
    client.quests = { ...without(m), quests: m.quests.filter((q) => q.label !== ''), at: client.now() };
    client.news.tell('quests', client.quests);
  },
  questDone(client, m) {
    const record = without(m);
    if (m.flags & 2 && client.quests) record.rewards = rankRewardNames(client.quests, m.rank);
    if (!(m.flags & 4)) client.rememberReward(QUEST_KIND, m.label);
    client.news.tell('questDone', record);
  },
  featEarned(client, m) {
    const record = without(m);
    if (!(m.flags & 4)) client.rememberReward(FEAT_KIND, m.name);
    client.news.tell('featEarned', record);
  },
  titles(client, m) {
    if (m.flags & 1) client.titles.clear();
    for (const r of m.rows) {
      const key = r.name.toLowerCase();
      if (!r.title && !r.rank && !r.honour && !r.flags) client.titles.delete(key);
      else client.titles.set(key, titleEntry(r, m.season));
    }
    client.news.tell('titles');
  },
  tips(client, m) {
    client.tips = {
      rules: { enabled: (m.flags & 1) !== 0, gapSec: m.gapSec, quietSec: m.quietSec },
      off: (m.flags & 2) !== 0, fresh: (m.flags & 4) !== 0, answer: (m.flags & 8) !== 0, seen: m.seen.map((s) => s.id),
    };
    client.news.tell('tips', client.tips);
  },
  mageUnlocks(client, m) {
    client.unlockedMages = m.mages.map((x) => mageByWire(x.wire)?.id).filter((id) => id !== undefined);
    setSeasonInfo({ latest: m.season, running: (m.flags & 2) !== 0 });
    client.news.tell('mageUnlocks', client.unlockedMages);
  },
  accountState(client, m) {
    const record = parseJsonObject(m.json) ?? unreadableAccount();
    if (record.username) client.username = record.username;
    client.account = record;
    client.news.tell('account', record);
  },
  accountShareState(client, m) {
    if (!(m.flags & 4)) return;
    client.accountShare = accountShareFrom(m);
    client.news.tell('accountShare');
  },
  shareState(client, m) {
    if (!(m.flags & 4)) return;
    const json = parseJsonObject(m.json);
    if (json) client.news.tell('sharePush', json);
  },
  feedbackState(client, m) {
    if (m.flags & 2 || m.flags & 4 || m.link) {
      client.feedbackNew = m.newCount;
      if (m.link) client.feedbackLink = m.link;
    }
    client.news.tell('feedback', m);
  },
  myFeedback(client, m) {
    if (m.flags & 2 && m.unread !== client.myFeedbackUnread) {
      client.myFeedbackUnread = m.unread;
      client.news.tell('myFeedbackUnread', m.unread);
    }
  },
};

const eventRows = {
  godEvent(client, m) {
    const old = client.godEvent;
    client.godEvent = godEventFrom(m);
    client.news.tell('godEvent', client.godEvent, old);
  },
  expEvent(client, m) {
    client.expEvent = expEventFrom(m);
    client.news.tell('expEvent', client.expEvent);
  },
  banners(client, m) {
    client.banners = readBanners(m.json);
    client.bannersKnown = true;
    client.news.tell('banners', client.banners);
  },
  seasonBanner(client, m) {
    client.season = seasonFrom(m);
    client.news.tell('season', client.season);
  },
  announcement(client, m) {
    client.onAnnouncement?.({ at: m.at * 1000, text: m.text });
  },
  idleNotice(client, m) {
    client.onIdleNotice?.({ warning: (m.flags & 1) !== 0, seconds: m.seconds, minutes: m.minutes });
  },
};

const groupRows = {
  privateState(client, m) {
    client.privateInfo = privateInfoFrom(m, client.privateInfo, client.now());
    client.news.tell('private', client.privateInfo, m);
  },
  guildState(client, m) {
    client.guildInfo = guildInfoFrom(m, client.guildInfo);
    if (m.flags & 4) client.guildInviteNote = m.note;
    client.news.tell('guild', client.guildInfo, m);
  },
  guildTags(client, m) {
    if (m.flags & 1) client.guildTags.clear();
    for (const r of m.rows) {
      const key = r.name.toLowerCase();
      if (!r.tag) client.guildTags.delete(key);
      else client.guildTags.set(key, { tag: r.tag, name: r.guild });
    }
    client.news.tell('guildTags');
  },
  tourneyState(client, m) {
    const json = parseJsonObject(m.json);
    if (!json) return;
    client.tourney = mergeTourney(client.tourney, m.flags, json);
    if (m.flags & TourneyFlag.Prompt && Array.isArray(json.prompt?.lines) && json.prompt.lines.length) client.tourneyPrompt = json.prompt;
    client.news.tell('tourney', client.tourney, m.flags, json);
  },
  voiceState(client, m) {
    const json = parseJsonObject(m.json);
    if (m.flags & 8) {
      const presence = voicePresenceFrom(json?.pres);
      if (presence) {
        client.voicePresence = presence;
        client.news.tell('voicePresence');
      }
    }
    if (m.flags & 4) client.setVoiceOn(json?.on === true);
  },
};

const lobbyRows = {
  rotationState(client, m) {
    const record = { ...without(m), at: client.now() };
    client.rotations.set(m.arenaId, record);
    client.news.tell('rotation', record);
  },
  arenaSummaries(client, m) {
    const now = client.now();
    for (const a of m.arenas) client.arenaSummaries.set(a.arenaId, { ...a, at: now });
    client.summaryIds = m.arenas.map((a) => a.arenaId);
    client.news.tell('arenaSummaries', client.arenaSummaries);
  },
  online(client, m) {
    client.online = onlineFrom(m.players);
    for (const p of client.online) {
      if (!p.bot) client.lobby.set(p.playerId, { id: p.playerId, name: p.name, worldId: p.where, team: p.team });
    }
    client.news.tell('online', client.online);
  },
};

export const socialRows = [accountRows, eventRows, groupRows, lobbyRows];
