// The signed-in game client: sign-in, resume on a new socket, the heartbeat,
// and every server exchange as an asynchronous method with its own time-out.
// The state it keeps and the dispatcher are in ClientState.

import { Connection, ConnectionClosed, Timeout } from './connection.js';
import { ChatState } from './chatState.js';
import { RuleFlag, interfaceModeIndex, modeById, modeFromRules, titleWithMode } from '../../../engine/src/game/matches/matchModes.js';
import { normaliseChoice } from '../../../engine/src/game/spells/ultimates.js';
import { AccountFlag } from '../../../engine/src/game/characterConstants.js';
import { cleanLoadoutName, levelSyncAnswer, refusalOf } from './refusals.js';
import * as texts from './clientTexts.js';
import { reportCaught } from '../services/errorReporter.js';

export { ConnectionClosed, Timeout };

export class LoginFailed extends Error {
  constructor(code) {
    super(texts.loginErrorTexts[code] ?? `login error ${code}`);
    this.name = 'LoginFailed';
    this.code = code;
  }
}

export class Refused extends Error {
  constructor(message) {
    super(message);
    this.name = 'Refused';
  }
}

export const PROTOCOL_VERSION = Uint8Array.of(0, 0, 2, 0);
const SERIAL = 'web';
const SIGN_IN_WAIT_MS = 8000;
const HEARTBEAT_MS = 4000;
const TOKEN_MARGIN_MS = 1000;
const REQUEST_MS = 8000;
const ARENA_WAIT_MS = 10000;
const ROSTER_SETTLE_MS = 400;
const ROSTER_LIMIT_MS = 2000;
const LOADOUT_NAME_MAX = 24;
const LOADOUT_ACTIONS = ['list', 'save', 'load', 'rename', 'delete'];
const RENDERERS = ['cpu', 'gpu'];
const RENDER_WHY = ['auto', 'chosen', 'software', 'no-webgl2', 'failed', 'lost', 'server', 'url'];
const ARENA_LIST_MS = 6000;
const ARENA_LIST_PROGRESS_MS = 3000;
const ARENA_LIST_POLL_MS = 20;
const PAUSE_GAP_MS = 250;

const without = (message) => {
  const { type, ...rest } = message;
  return rest;
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function parseJson(text, fallback = {}) {
  try {
    const value = JSON.parse(text);
    return value && typeof value === 'object' ? value : fallback;
  } catch {
    return fallback;
  }
}

function unreadableAccountRecord() {
  return {
    username: '', blockText: '', discordName: null, proposed: null, block: null, nextAt: null, previous: null,
    discord: false, cooldownDays: 0, error: texts.unreadableAccount,
  };
}

function loadoutKeys(keys = []) {
  const out = [];
  for (let i = 0; i < 14; i++) {
    const k = keys[i];
    out.push({ spell: Number.isInteger(k) && k >= 1 && k <= 65535 ? k : 0 });
  }
  return out;
}

function pitchByte(deg) {
  return Math.max(-90, Math.min(90, Math.round(deg ?? 0))) & 255;
}

// One listing record of the arena list.
export function arenaListing(entry, modes, state) {
  const flags = modes?.flags ?? 0;
  const flags2 = modes?.flags2 ?? 0;
  const name = modes?.name || entry.gameName;
  const mode = modes ? modes.mode : modeFromRules(0);
  const modeName = modeById(mode).short;
  const listing = {
    id: entry.arenaId,
    name,
    mode,
    modeName,
    title: flags & 4 ? name : titleWithMode(name, mode),
    baseId: modes?.baseId ?? entry.arenaId,
    variant: (flags & 1) !== 0,
    rotation: (flags & 4) !== 0,
    modeRotation: (flags & 4) !== 0 && (flags & 8) !== 0,
    eventsArena: (flags & 4) !== 0 && (flags & 16) !== 0,
    warfrontRotation: (flags & 4) !== 0 && (flags & 32) !== 0,
    godArena: (flags & 64) !== 0,
    privateMatch: (flags & 128) !== 0 && !(flags2 & 2),
    tournament: (flags2 & 1) !== 0,
    playerMade: (flags & 128) !== 0 && (flags2 & 2) !== 0,
    rules: modes?.rules ?? 0,
    custom: (flags & 2) !== 0,
    about: modes?.about ?? '',
    shortName: entry.shortName,
    gridName: entry.gridName,
    gridId: Number(String(entry.gridName).replace(/\D/g, '')) || 0,
    players: state.playerCount,
    maxPlayers: state.maxPlayers,
    teams: { sable: state.sable, argent: state.argent, vert: state.vert },
    timeLimit: state.timeLimit,
    elapsed: state.elapsed,
    botsOff: state.botsOff !== 0,
  };
  if (modes?.maxLevel) listing.levelCap = modes.maxLevel;
  return listing;
}

export class GameClient extends ChatState {
  conn;
  username = '';
  isAdmin = false;
  isGodTester = false;
  isCm = false;
  mayCreateDruid = false;
  mayCreateBard = false;
  resumePlace = undefined;
  pipedResume = undefined;
  pipeCancel = undefined;
  lostAt = 0;
  heartbeat = undefined;
  ui = undefined;
  gl = undefined;
  botFill = true;
  deleted = false;
  // Set by close(): a sign-in still on its way must not bring this client
  // back to life (a socket, a heartbeat) once the page has dropped it.
  closed = false;
  onLost = undefined;
  onServerBuild = undefined;
  onIdleNotice = undefined;
  onAnnouncement = undefined;
  onDirectMessage = undefined;

  constructor(url, options = {}) {
    super();
    if (options.clock) this.clock = options.clock;
    this.conn = new Connection(url, { WebSocket: options.WebSocket, clock: this.clock });
    this.conn.on((m) => this.track(m));
    this.conn.onClose = (reason, code) => {
      this.stopHeartbeat();
      this.lostAt = this.now();
      if (!this.onLost || this.onLost(reason, code) === false) this.news.tell('closed', reason);
    };
  }

  get hasResumeToken() {
    return this.resumeTok !== undefined;
  }

  dropResumeToken() {
    this.resumeTok = undefined;
  }

  // --- Signing in -----------------------------------------------------------

  login(username, password) {
    return this.signIn(this.#authenticate(username, password), { connect: true });
  }

  #authenticate(username, password) {
    return { type: 'authenticate', version: PROTOCOL_VERSION.slice(), password, serial: SERIAL, username };
  }

  // Fails with ConnectionClosed when close() ran while an await was pending.
  #stillWanted() {
    if (this.closed) throw new ConnectionClosed('the client was closed');
  }

  async signIn(message, { connect = false, resume = false, token = false } = {}) {
    this.#stillWanted();
    this.resetForSignIn();
    this.watchingTavern = false;
    this.heldPlace = undefined;
    if (connect) {
      await this.conn.connect();
      this.#stillWanted();
    }
    const conn = this.conn;
    const reply = conn.nextOf(
      (m) => m.type === 'loginConnected' || m.type === 'loginError' || (token && m.type === 'resumeToken' && !(m.flags & 1)),
      SIGN_IN_WAIT_MS,
      'login reply',
    );
    const idWait = conn.next('playerId', undefined, SIGN_IN_WAIT_MS);
    const helloWait = conn.next('serverHello', undefined, SIGN_IN_WAIT_MS);
    // Waits that lose the race must not surface as unhandled rejections.
    for (const p of [reply, idWait, helloWait]) p.catch(() => {});
    const batch = [message];
    if (resume) {
      batch.push(...this.#reportMessages());
      this.pipedResume = this.#pipeResume(batch);
      // Read where the piped resume is taken; until then a failure must not
      // surface as an unhandled rejection.
      this.pipedResume.catch(() => {});
    }
    conn.sendAll(batch);
    const answer = await reply;
    this.#stillWanted();
    if (answer.type === 'resumeToken') {
      this.pipeCancel?.();
      return false;
    }
    if (answer.type === 'loginError') {
      this.pipeCancel?.();
      throw new LoginFailed(answer.error);
    }
    this.username = answer.username;
    const f = answer.flags;
    this.isAdmin = (f & AccountFlag.Admin) !== 0;
    this.isGodTester = (f & AccountFlag.GodTester) !== 0;
    this.isCm = (f & AccountFlag.CommunityManager) !== 0;
    this.mayCreateDruid = (f & AccountFlag.MayCreateDruid) !== 0;
    this.mayCreateBard = (f & AccountFlag.MayCreateBard) !== 0;
    this.playerId = (await idWait).playerId;
    await helloWait.catch(() => undefined);
    this.#stillWanted();
    this.startHeartbeat();
    if (!resume) for (const m of this.#reportMessages()) conn.send(m);
    return true;
  }

  #reportMessages() {
    const out = [];
    if (this.ignores.length) out.push(this.ignoresMessage());
    if (this.ui !== undefined) out.push(this.#uiMessage());
    if (this.gl !== undefined) out.push(this.#rendererMessage());
    return out;
  }

  // Appends the resume to the batch and answers whether the arena came back.
  #pipeResume(batch) {
    let body;
    try {
      body = this.resumePlace?.();
    } catch (error) {
      // The resume goes on without the body's place (the server keeps its
      // own), but the arena's fault is named.
      reportCaught(error);
      body = undefined;
    }
    if (body) {
      batch.push({
        type: 'resumeAt', status: body.status, speed: body.speed, z: Math.round(body.z), x: Math.round(body.x), y: Math.round(body.y),
        direction: body.direction & 4095, unknown: 0,
      });
    }
    batch.push({ type: 'resumeSession' }, { type: 'requestAllPlayers' });
    this.resumePiped = true;
    let cancelled = false;
    const remembered = new Set(this.players.keys());
    let done;
    const complete = new Promise((resolve) => {
      done = resolve;
    });
    let settle;
    const stopListening = () => {
      off();
      clearTimeout(settle);
      done();
    };
    const off = this.conn.on((m) => {
      if (m.type !== 'playerEnterLarge') return;
      for (const p of m.players) remembered.delete(p.playerId);
      if (m.players.some((p) => p.playerId === this.arenaPlayerId && p.worldId === this.arenaId)) done();
      clearTimeout(settle);
      settle = setTimeout(done, ROSTER_SETTLE_MS);
    });
    this.pipeCancel = () => {
      cancelled = true;
      this.resumePiped = false;
      stopListening();
    };
    const wait = this.conn.next('resumed', undefined, SIGN_IN_WAIT_MS);
    return wait.then(
      (m) => {
        if (cancelled) return false;
        this.resumePiped = false;
        if (m.result !== 1) {
          stopListening();
          this.forgetArena();
          return false;
        }
        const limit = setTimeout(done, ROSTER_LIMIT_MS);
        complete.then(() => {
          clearTimeout(limit);
          stopListening();
          for (const id of remembered) {
            const p = this.players.get(id);
            if (!p) continue;
            this.players.delete(id);
            this.motion.remove(id);
            this.news.tell('playerLeft', p);
          }
        });
        return true;
      },
      (error) => {
        this.resumePiped = false;
        if (!cancelled) stopListening();
        throw error;
      },
    );
  }

  async signInAgain(ticketSource, { token = true, resume = false } = {}) {
    const held = this.resumeTok;
    this.resumeTok = undefined;
    if (held && held.lostAt === undefined) held.lostAt = this.lostAt;
    const usable = held && token !== false && this.username && held.lostAt
      && this.now() - held.lostAt < held.ttlMs - TOKEN_MARGIN_MS;
    let connected = false;
    let via = 'ticket';
    if (usable) {
      try {
        await this.conn.connect();
        this.#stillWanted();
      } catch (error) {
        if (this.resumeTok === undefined && !this.closed) this.resumeTok = held;
        throw error;
      }
      connected = true;
      const ok = await this.signIn(
        { type: 'tokenResume', version: PROTOCOL_VERSION.slice(), token: held.token, username: this.username },
        { resume, token: true },
      );
      this.#stillWanted();
      if (ok) via = 'token';
    }
    if (via === 'ticket') {
      const { username, password } = await ticketSource();
      this.#stillWanted();
      await this.signIn(this.#authenticate(username, password), { connect: !connected, resume });
      this.#stillWanted();
    }
    if (!resume) return { via };
    const resumed = await this.pipedResume;
    this.#stillWanted();
    return { resumed, via };
  }

  // --- Heartbeat and reports ---------------------------------------------------

  startHeartbeat() {
    this.stopHeartbeat();
    this.heartbeat = setInterval(() => {
      if (this.conn.open) this.conn.send({ type: 'heartbeat', time: this.now() % 2 ** 32 });
    }, HEARTBEAT_MS);
  }

  stopHeartbeat() {
    if (this.heartbeat !== undefined) clearInterval(this.heartbeat);
    this.heartbeat = undefined;
  }

  get #live() {
    return this.heartbeat !== undefined && this.conn.open;
  }

  activity() {
    if (this.#live) this.conn.send({ type: 'activity' });
  }

  #uiMessage() {
    return { type: 'interfaceMode', ui: Math.max(0, interfaceModeIndex(this.ui)) };
  }

  #rendererMessage() {
    const renderer = RENDERERS.indexOf(this.gl.kind);
    const why = RENDER_WHY.indexOf(this.gl.why);
    return { type: 'rendererReport', renderer: renderer < 0 ? 255 : renderer, why: why < 0 ? 255 : why };
  }

  reportUi(mode) {
    const changed = mode !== this.ui;
    this.ui = mode;
    if (changed && this.heartbeat !== undefined) this.sendUi();
  }

  sendUi() {
    if (this.ui !== undefined && this.conn.open) this.conn.send(this.#uiMessage());
  }

  reportRenderer(kind, why) {
    const changed = this.gl?.kind !== kind || this.gl?.why !== why;
    this.gl = { kind, why };
    if (changed) this.sendRenderer();
  }

  sendRenderer() {
    if (this.gl && this.#live) this.conn.send(this.#rendererMessage());
  }

  reportFrames(stats) {
    if (this.#live) this.conn.send({ type: 'frameStats', ...stats });
  }

  ignoresMessage() {
    // The first 200 in sorted order, then without the names the wire cannot hold.
    const names = [...this.ignores].sort().slice(0, 200).filter((n) => n.length <= 12);
    return { type: 'ignoreList', names: names.map((name) => ({ name })) };
  }

  sendIgnores() {
    if (this.conn.open) this.conn.send(this.ignoresMessage());
  }

  close() {
    this.closed = true;
    this.stopHeartbeat();
    this.dropResumeToken();
    if (this.conn.open) this.conn.send({ type: 'logoff' });
    this.conn.close();
  }

  // --- Requests -------------------------------------------------------------------

  // A request whose refusal may come as a system chat line.
  orRefusal(test, send, label = 'message', timeoutMs = REQUEST_MS) {
    return this.conn
      .requestOf((m) => test(m) || refusalOf(m) !== undefined, send, timeoutMs, label)
      .then((m) => {
        if (!test(m)) throw new Refused(refusalOf(m));
        return m;
      });
  }

  #ask(type, filter, message, timeoutMs = REQUEST_MS) {
    return this.conn.request(type, () => this.conn.send(message), filter, timeoutMs);
  }

  #askOrRefusal(type, filter, message, timeoutMs = REQUEST_MS, label = type) {
    return this.orRefusal((m) => m.type === type && (!filter || filter(m)), () => this.conn.send(message), label, timeoutMs);
  }

  async accountState() {
    const m = await this.#ask('accountState', (a) => a.flags & 1, { type: 'accountAction', action: 0 });
    return parseJson(m.json, unreadableAccountRecord());
  }

  async renameAccount(name) {
    const m = await this.#ask('accountState', (a) => a.flags & 1, { type: 'accountAction', action: 1, name });
    const record = parseJson(m.json, unreadableAccountRecord());
    if (record.error) throw new Refused(record.error);
    return record;
  }

  async deletionInfo() {
    const m = await this.#ask('accountDeleteState', undefined, { type: 'accountDelete', action: 0 });
    const json = parseJson(m.json);
    if (m.flags & 4) throw new Refused(json.error || texts.refusedText);
    return json;
  }

  async deleteAccount(name, token, understood) {
    const m = await this.#ask('accountDeleteState', undefined, {
      type: 'accountDelete', action: 1, understood: understood ? 1 : 0, name, token,
    });
    const json = parseJson(m.json);
    if (m.flags & 4) throw new Refused(json.error || texts.refusedText);
    if (!(m.flags & 2)) throw new Refused(texts.accountNotDeleted);
    this.deleted = true;
  }

  async enterTavern(name, team = 0) {
    this.watchingTavern = false;
    this.tavernChat = [];
    await this.#askOrRefusal('enteredWorld', undefined, { type: 'enterWorld', worldId: 255, name, team });
  }

  // Re-enters the tavern after a reconnect; the lines the server sends
  // meanwhile are merged into the kept ones.
  async rejoinTavern(name, team, since = 0) {
    this.watchingTavern = false;
    await this.collectRejoin(
      () => this.#askOrRefusal('enteredWorld', undefined, { type: 'enterWorld', worldId: 255, name, team }),
      since,
    );
  }

  async slots() {
    const out = [];
    for (let slot = 0; slot < 8; slot++) {
      const m = await this.#ask('characterInSlot', (c) => c.slot === slot, {
        type: 'requestCharacterInSlot', username: this.username, slot,
      }, 5000);
      const character = m.character?.name ? m.character : null;
      if (character) this.characters.set(slot, character);
      else this.characters.delete(slot);
      out.push(character);
    }
    return out;
  }

  async createCharacter(slot, name, cls, model = 0) {
    await this.#askOrRefusal('saveSuccess', (m) => m.slot === slot, {
      type: 'saveCharacter', username: this.username, slot, name, class: cls, model, level: 1,
    });
  }

  async saveCharacter(character, slot, changes = {}) {
    const c = { ...character, ...changes };
    await this.#askOrRefusal('saveSuccess', (m) => m.slot === slot, {
      ...c, type: 'saveCharacter', username: this.username, slot,
      spellKeys: loadoutKeys((c.spellKeys ?? []).map((k) => k?.spell ?? k)),
    });
  }

  async deleteCharacter(slot, name) {
    const m = await this.#askOrRefusal('characterDeleted', (d) => d.slot === slot, {
      type: 'deleteOwnCharacter', slot, confirm: 1, name: String(name).trim().slice(0, 20),
    });
    this.characters.delete(slot);
    this.loadouts.delete(slot);
    return { name: m.name, keepDays: m.keepDays };
  }

  async loadoutAction(slot, action, index = 0, { name = '', keys = [] } = {}) {
    const code = LOADOUT_ACTIONS.indexOf(action);
    let clean = '';
    if (action === 'rename' || (action === 'save' && name)) {
      clean = cleanLoadoutName(name);
      if (!clean) throw new Refused(texts.loadoutNameMissing);
      if (clean.length > LOADOUT_NAME_MAX) throw new Refused(texts.loadoutNameTooLong(LOADOUT_NAME_MAX));
    }
    await this.#askOrRefusal('loadouts', (m) => m.slot === slot && m.action === code, {
      type: 'loadoutAction', action: code, slot, index, name: clean, spellKeys: loadoutKeys(keys),
    });
    return this.loadouts.get(slot);
  }

  async respec(slot) {
    const m = await this.#askOrRefusal('respecDone', (r) => r.slot === slot, { type: 'respec', slot, confirm: 1 });
    return { refunded: m.refunded, picks: m.picks, cleared: m.cleared, note: m.note };
  }

  async resetStats(slot) {
    const m = await this.#askOrRefusal('characterUpdate', (u) => u.slot === slot, { type: 'resetStats', slot, confirm: 1 });
    if (m.character?.name) this.characters.set(slot, m.character);
    return this.characters.get(slot);
  }

  async chooseUltimate(slot, choice, current) {
    if (current !== undefined && normaliseChoice(current) === normaliseChoice(choice)) return;
    await this.#askOrRefusal('characterUpdate', (u) => u.slot === slot, { type: 'ultimateChoice', slot, choice });
  }

  async appearances(slot, lookId) {
    const m = await this.#askOrRefusal('appearances', (a) => a.slot === slot, {
      type: 'appearanceAction', action: lookId === undefined ? 0 : 1, slot, id: lookId ?? '',
    });
    return without(m);
  }

  async chooseBody(slot, kind, id) {
    const m = await this.#askOrRefusal('appearances', (a) => a.slot === slot, {
      type: 'appearanceAction', action: kind === 'mage' ? 2 : 3, slot, id,
    });
    return without(m);
  }

  async spellSkins(slot, skinId) {
    const m = await this.#askOrRefusal('spellSkins', (a) => a.slot === slot, {
      type: 'skinAction', action: skinId === undefined ? 0 : 1, slot, id: skinId ?? '',
    });
    return without(m);
  }

  async feats({ slot, name } = {}) {
    const byName = name !== undefined;
    const filter = byName
      ? (m) => m.slot === 255 && String(m.name).toLowerCase() === String(name).toLowerCase()
      : (m) => m.slot === slot;
    const m = await this.#askOrRefusal('feats', filter, { type: 'requestFeats', slot: byName ? 255 : slot, name: byName ? name : '' });
    return without(m);
  }

  async chronicle(slot) {
    const m = await this.#askOrRefusal('chronicle', (c) => c.slot === slot, { type: 'requestChronicle', slot, action: 0, entry: 0 });
    return without(m);
  }

  async chronicleMatch(slot, entry) {
    const m = await this.#askOrRefusal('chronicleMatch', (c) => c.slot === slot && c.entry === entry,
      { type: 'requestChronicle', slot, action: 1, entry }, REQUEST_MS, 'chronicle match');
    return without(m);
  }

  async myStats() {
    const m = await this.#ask('characterStats', undefined, { type: 'requestMyStats' });
    return [...m.rows].sort((a, b) => a.slot - b.slot);
  }

  async leaderboard(classId, sort) {
    const m = await this.#ask('leaderboard', (l) => l.classId === classId && l.sort === sort, { type: 'requestLeaderboard', classId, sort });
    return without(m);
  }

  async questRequest(action, index = 0, title = '', season = 0) {
    const m = await this.#askOrRefusal('quests', (q) => q.flags & 4, { type: 'questAction', action, index, title, season });
    this.quests = { ...without(m), quests: m.quests.filter((q) => q.label !== ''), at: this.now() };
    return this.quests;
  }

  questState() {
    return this.questRequest(0);
  }

  questReroll(index) {
    return this.questRequest(1, index);
  }

  // No title given asks for the automatic title; an empty title is "No
  // title", a choice of its own.
  questTitle(title, season = 0) {
    if (title === undefined || title === null) return this.questRequest(2, 1, '', 0);
    return this.questRequest(2, 0, String(title), title === '' ? 0 : season);
  }

  async seasonBoard() {
    const m = await this.#ask('seasonBoard', undefined, { type: 'questAction', action: 3, index: 0, title: '' });
    return without(m);
  }

  async levelSync(slot, level) {
    const lv = Math.max(0, Math.min(255, Math.round(level)));
    const text = `/sync ${lv === 0 ? 'off' : lv}${slot === undefined ? '' : ` ${slot}`}`;
    const m = await this.conn.requestOf((c) => levelSyncAnswer(c) !== undefined, () => this.conn.send({ type: 'chat', text }),
      20000, "the level sync's answer");
    const answer = levelSyncAnswer(m);
    if (!answer.startsWith('Done: ')) throw new Refused(answer);
    return answer;
  }

  async privateState() {
    await this.#ask('privateState', (p) => (p.flags & 2 && p.maps.length > 0) || (p.flags & 3) === 2,
      { type: 'privateAction', action: 0 }, 10000);
    return this.privateInfo;
  }

  async privateDo({ action, mode = 0, bots = 0, arenaId = 0, name = '', code = '', teamSize } = {}) {
    const message = { type: 'privateAction', action, mode, bots, arenaId, name: name.slice(0, 12), code: code.slice(0, 8) };
    if (teamSize !== undefined) message.ext = { teamSize };
    const m = await this.#ask('privateState', (p) => p.flags & 1, message, 10000);
    return { ok: m.result === 0, note: m.note, arenaId: m.arenaId };
  }

  async tourneyDo(op, tournamentId = 0, arg = 0) {
    const m = await this.#ask('tourneyState', (t) => t.flags & 1, { type: 'tourneyAction', op, tournamentId: tournamentId >>> 0, arg: arg >>> 0 }, 10000);
    const json = parseJson(m.json);
    const out = { ok: m.result === 0, note: typeof json.note === 'string' ? json.note : '' };
    if (json.prompt !== undefined) out.prompt = json.prompt;
    return out;
  }

  async shareDo(action, match) {
    try {
      const m = await this.#ask('shareState', (s) => s.flags & 1, { type: 'shareResults', action, match: match & 0xffff },
        action === 3 ? 20000 : REQUEST_MS);
      return parseJson(m.json);
    } catch {
      return { ok: false, note: texts.noAnswerNote };
    }
  }

  async voiceDo(action = 1) {
    try {
      const m = await this.#ask('voiceState', (s) => s.flags & 1, { type: 'voiceAction', action }, 15000);
      const json = parseJson(m.json);
      this.setVoiceOn(json.on === true);
      return json;
    } catch {
      return { on: this.voiceOn === true, ok: false, note: texts.noAnswerNote };
    }
  }

  async accountShareDo(action, { guildId = 0, name = '' } = {}) {
    const filter = action === 8 ? (s) => s.flags & 1 && (s.flags & 16 || s.flags & 2) : (s) => s.flags & 1 && !(s.flags & 16);
    const m = await this.#ask('accountShareState', filter, { type: 'accountShare', action, guildId, name: name.slice(0, 12) }, 10000);
    return { ok: !(m.flags & 2), note: m.note, msg: m };
  }

  async guildSharePreview(guildId = 0) {
    const { ok, note, msg } = await this.accountShareDo(2, { guildId });
    return {
      guildId: msg.guildId,
      refusal: ok ? '' : note,
      changes: (msg.flags & 32) !== 0,
      choices: msg.rows.filter((r) => r.kind === 2).map((r) => ({ id: r.id, name: r.name, tag: r.tag, chosen: (r.flags & 1) !== 0 })),
      lines: msg.rows.filter((r) => r.kind === 3).map((r) => r.text),
    };
  }

  async accountCard(name) {
    const { ok, note, msg } = await this.accountShareDo(8, { name });
    if (!ok) throw new Refused(note);
    return { name: msg.name, account: msg.account, others: msg.rows.filter((r) => r.kind === 4).map((r) => r.name) };
  }

  async guildDo({ action, arg = 0, guildId = 0, name = '', guildName = '', tag = '' } = {}) {
    const m = await this.#ask('guildState', (g) => g.flags & 1, {
      type: 'guildAction', action, arg, guildId, name: name.slice(0, 12), guildName: guildName.slice(0, 32), tag: tag.slice(0, 8),
    }, 10000);
    return { ok: m.result === 0, note: m.note };
  }

  async sendFeedback({ kind, ui, build = '', from = '', subject = '', text = '' } = {}) {
    const m = await this.#ask('feedbackState', (f) => f.flags & 1, {
      type: 'feedbackAction', action: 0, kind, ui: ui === 'classic' ? 1 : 0, build, from, subject, text,
    }, 10000);
    return { ok: m.result === 0, note: m.note };
  }

  async feedbackList() {
    const m = await this.#askOrRefusal('feedbackState', (f) => f.flags & 2, { type: 'feedbackAction', action: 1 }, REQUEST_MS, 'the reports');
    return m.rows;
  }

  async myFeedback(lastId) {
    const m = await this.#ask('myFeedback', (f) => f.flags & 1 || f.flags & 4, {
      type: 'feedbackAction', action: 2, from: lastId === undefined ? '' : String(lastId),
    }, 10000);
    const json = JSON.parse(m.json);
    if (m.flags & 4 || !Array.isArray(json?.tickets)) throw new Refused(json?.error || texts.reportsNotLoaded);
    return { tickets: json.tickets, more: json.more };
  }

  async feedbackFollowup(id, text) {
    let m;
    try {
      m = await this.#ask('myFeedback', (f) => f.flags & 8, { type: 'feedbackAction', action: 4, from: String(id), text }, REQUEST_MS);
    } catch (error) {
      throw new Refused(error instanceof ConnectionClosed ? texts.followupDropped : texts.followupNoAnswer);
    }
    const json = parseJson(m.json);
    if (!json.ok || !json.ticket || !Array.isArray(json.ticket.notes)) throw new Refused(json.error || texts.followupFailed);
    return json.ticket;
  }

  // --- Arenas -------------------------------------------------------------------------

  async joinArena(arenaId, team, name) {
    this.resetArena(arenaId);
    const idWait = this.conn.next('playerId', undefined, ARENA_WAIT_MS);
    const yankWait = this.conn.next('playerYank', undefined, ARENA_WAIT_MS);
    // Awaited once the arena answers; when it refuses they are never read.
    idWait.catch(() => {});
    yankWait.catch(() => {});
    try {
      this.conn.send({ type: 'botPreference', fill: this.botFill ? 1 : 0 });
      if (this.ui !== undefined) this.conn.send(this.#uiMessage());
      await this.orRefusal((m) => m.type === 'arenaEntry', () => this.conn.send({ type: 'enterWorld', worldId: arenaId, team, name }),
        'arenaEntry', ARENA_WAIT_MS);
    } catch (error) {
      this.arenaId = 0;
      throw error;
    }
    return this.#settleInArena(idWait, yankWait, team);
  }

  async #settleInArena(idWait, yankWait, team) {
    const { playerId } = await idWait;
    this.arenaPlayerId = playerId;
    this.players.delete(playerId);
    this.motion.remove(playerId);
    const yank = await yankWait;
    this.arenaTeam = undefined;
    this.arenaSkin = undefined;
    await this.conn.request('playerEnterLarge', () => this.conn.send({ type: 'requestAllPlayers' }), undefined, 1000)
      .catch(() => undefined);
    for (let i = 0; i < 10 && this.arenaTeam === undefined && this.players.size >= 10; i++) await sleep(30);
    const noTeams = ((this.rules.bits ?? 0) & RuleFlag.NoTeams) !== 0;
    const resolved = this.arenaTeam !== undefined ? this.arenaTeam : noTeams ? 0 : team;
    return { id: this.arenaPlayerId, x: yank.x, y: yank.y, z: yank.z, team: resolved };
  }

  async resumeInto() {
    const place = this.heldPlace;
    if (!place) return undefined;
    this.heldPlace = undefined;
    this.resetArena(place.arenaId);
    const idWait = this.conn.next('playerId', undefined, ARENA_WAIT_MS);
    const yankWait = this.conn.next('playerYank', undefined, ARENA_WAIT_MS);
    // Awaited once the arena answers; when it refuses they are never read.
    idWait.catch(() => {});
    yankWait.catch(() => {});
    const answer = await this.conn.request('resumed', () => this.conn.send({ type: 'resumeSession' }), undefined, SIGN_IN_WAIT_MS)
      .catch(() => undefined);
    if (!answer || answer.result !== 1) {
      this.arenaId = 0;
      return undefined;
    }
    return this.#settleInArena(idWait, yankWait, undefined);
  }

  leaveArena() {
    this.tavernChat = [];
    this.wildHotbar = undefined;
    const wrapup = this.conn.next('stayWrapup', (m) => !(m.flags & 1), 5000)
      .then((m) => ({ ...without(m), at: this.now() }), () => undefined);
    this.lastExit = { wrapup, duringResults: this.resultsShown };
    if (this.conn.open) this.conn.send({ type: 'exitWorld' });
    this.clearArena();
  }

  forgetArena() {
    this.lastExit = undefined;
    this.wildHotbar = undefined;
    this.clearArena();
  }

  watchTavern(on) {
    if (on === this.watchingTavern || !this.conn.open) return;
    this.watchingTavern = on;
    if (on) this.tavernChat = [];
    this.conn.send({ type: 'watchTavern', on: on ? 1 : 0 });
  }

  watchArenas(on) {
    if (this.conn.open) this.conn.send({ type: 'watchArenas', on: on ? 1 : 0 });
  }

  async arenas() {
    if (!this.conn.open) throw new ConnectionClosed(this.conn.closeReason ?? 'not connected');
    const entries = new Map();
    const states = new Map();
    let modes;
    let progress = false;
    // requestAllArenas sent and not yet answered by an arenaModes.
    let unanswered = 0;
    const off = this.conn.on((m) => {
      if (m.type === 'worldEnterLarge') {
        for (const a of m.arenas) entries.set(a.arenaId, a);
      } else if (m.type === 'arenaModes') {
        modes = new Map(m.arenas.map((a) => [a.arenaId, a]));
        if (unanswered > 0) {
          unanswered -= 1;
        } else if (m.arenas.some((a) => !states.has(a.arenaId)) && this.conn.open) {
          // Modes pushed by the server for an arena it has not described yet.
          this.conn.send({ type: 'requestArenaStatus' });
        }
      } else if (m.type === 'arenaState') {
        states.set(m.arenaId, m);
      } else {
        return;
      }
      progress = true;
    });
    const shown = () => (modes ? [...modes.keys()].filter((id) => entries.has(id)) : [...entries.keys()]);
    const complete = () => {
      const ids = shown();
      if (!ids.every((id) => states.has(id))) return false;
      // A server with no arena open answers the ask with empty modes.
      return ids.length > 0 || (modes !== undefined && unanswered === 0);
    };
    const socket = this.conn.sockets;
    try {
      this.conn.send({ type: 'requestAllArenas' });
      this.conn.send({ type: 'requestArenaStatus' });
      unanswered += 1;
      let deadline = this.now() + ARENA_LIST_MS;
      let last = this.now();
      let second = false;
      while (!complete()) {
        await sleep(ARENA_LIST_POLL_MS);
        if (this.conn.sockets !== socket) {
          throw new ConnectionClosed(this.conn.closeReason ?? 'the connection was replaced');
        }
        if (this.conn.closeReason !== undefined) throw new ConnectionClosed(this.conn.closeReason);
        // Not open and not yet closed: the server's close frame has arrived
        // but its close event, which brings the reason, has not run yet.
        const closing = !this.conn.open;
        const now = this.now();
        if (now - last > PAUSE_GAP_MS) deadline += now - last;
        last = now;
        if (progress) {
          progress = false;
          deadline = Math.max(deadline, now + ARENA_LIST_PROGRESS_MS);
        }
        if (now > deadline && !complete()) {
          if (second || closing) throw new Timeout('waiting for the arena list');
          second = true;
          this.conn.send({ type: 'requestAllArenas' });
          this.conn.send({ type: 'requestArenaStatus' });
          unanswered += 1;
          deadline = now + ARENA_LIST_MS;
        }
      }
    } finally {
      off();
    }
    const order = modes ? [...modes.keys()] : [];
    const ids = [...new Set([...order.filter((id) => entries.has(id)), ...entries.keys()])];
    return ids.filter((id) => states.has(id)).map((id) => arenaListing(entries.get(id), modes?.get(id), states.get(id)));
  }

  // --- Messages sent without waiting ------------------------------------------------

  move({ x, y, z, direction, status = 0, speed = 0 }) {
    this.conn.send({
      type: 'moveState', status, speed, x: Math.round(x), y: Math.round(y), z: Math.round(z),
      direction: direction & 4095, unknown: this.motion.reportDelay(),
    });
  }

  moveLink() {
    return {
      open: () => this.conn.open,
      buffered: () => this.conn.buffered,
      send: (body) => this.move(body),
    };
  }

  castProjectile({ spellId, x, y, z, direction, pitch }) {
    this.conn.send({ type: 'castProjectile', spellId, x: Math.round(x), y: Math.round(y), z: Math.round(z), direction: direction & 4095, angle: pitchByte(pitch) });
  }

  castTargeted({ spellId, targetId, aim }) {
    this.conn.send({
      type: 'castTargeted', spellId, targetId, sourceId: this.arenaPlayerId, range: 0, resisted: 0,
      direction: aim ? Math.round(aim.direction) & 4095 : 0, pitch: aim ? pitchByte(aim.pitch) : 0, aimed: aim ? 1 : 0,
    });
  }

  castBolt({ spellId, direction, pitch }) {
    this.conn.send({ type: 'castBolt', spellId, direction: direction & 4095, pitch: pitchByte(pitch) });
  }

  castEffect(spellId) {
    this.conn.send({ type: 'castEffect', spellId });
  }

  castWall({ spellId, x, y, z, direction }) {
    this.conn.send({ type: 'castWall', spellId, objectId: 0, x: Math.round(x), y: Math.round(y), z: Math.round(z), direction: direction & 4095 });
  }

  castSign({ spellId, x, y, z, direction, team }) {
    this.conn.send({ type: 'castSign', spellId, objectId: 0, x: Math.round(x), y: Math.round(y), z: Math.round(z), direction: direction & 4095, team });
  }

  castDispell(spellId, objectId = 0) {
    this.conn.send({ type: 'castDispell', spellId, objectId });
  }

  castTeleport(spellId, targetId = 0) {
    this.conn.send({ type: 'calledGhost', spellId, targetId });
  }

  castUltimate({ direction, pitch }) {
    this.conn.send({ type: 'castUltimate', direction: direction & 4095, pitch: pitchByte(pitch) });
  }

  spawnChoice(choice) {
    this.conn.send({ type: 'spawnChoice', choice: choice & 255 });
  }

  useTrigger(triggerId) {
    this.conn.send({ type: 'activatedTrigger', triggerId });
  }

  tapShrine() {
    this.conn.send({ type: 'tappedAtShrine' });
  }

  biasShrine(shrine) {
    this.conn.send({ type: 'biasedShrine', shrine });
  }

  biasPool(pool) {
    this.conn.send({ type: 'biasedPool', pool });
  }

  tipAction(action, ids = []) {
    if (this.conn.open) this.conn.send({ type: 'tipAction', action, ids: ids.slice(0, 16).map((id) => ({ id })) });
  }

  feedbackSeen(id) {
    this.conn.send({ type: 'feedbackAction', action: 3, from: String(id) });
  }

  voiceHideMark(hide) {
    if (!this.voicePresence?.known) return;
    this.conn.send({ type: 'voiceAction', action: hide ? 3 : 2 });
    this.voicePresence.hide = Boolean(hide);
  }
}
