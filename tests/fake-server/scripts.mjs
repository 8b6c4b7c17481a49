// Scripted answers of the fake game server, shared by the client tests.
import { createHash } from 'node:crypto';
import { wavTone } from '../web/engine/src/fixtures/wav.js';
import { musicCredits } from '../../web/src/app/audio/musicCredits.js';
import { soundProvenance } from '../../web/src/app/audio/soundProvenance.js';

// Answers an authenticate (or tokenResume) with the sign-in batch; `tips`
// (the account's tips record: {flags, gapSec, quietSec, seen ids}) follows
// it when given.
export function acceptSignIn({ username = 'alice', flags = 0, playerId = 7, build = 'build-1', token, tips } = {}) {
  return (message, session) => {
    const out = [
      { type: 'loginConnected', username, flags },
      { type: 'playerId', playerId },
      { type: 'serverHello', build },
    ];
    if (token) out.push({ type: 'resumeToken', flags: 1, ttl: token.ttl ?? 60, token: token.token });
    if (tips) out.push(tipsRecord(tips));
    Object.assign(session, { username, playerId });
    session.send(...out);
  };
}

// The account's tips record as the server sends it: flags 1 tips on, 2 the
// player turned them off, 4 a first answer for the account; `seen` the ids.
export function tipsRecord({ flags = 1 | 4, gapSec = 60, quietSec = 8, seen = [] } = {}) {
  return { type: 'tips', flags, gapSec, quietSec, seen: seen.map((id) => ({ id })) };
}

export function refuseSignIn(error) {
  return (message, session) => session.send({ type: 'loginError', error });
}

// A resume token the server no longer knows: flag bit 1 clear.
export function refuseToken() {
  return (message, session) => session.send({ type: 'resumeToken', flags: 0, ttl: 0, token: '' });
}

export function playerEntry(playerId, worldId, extra = {}) {
  return {
    name: `p${playerId}`, playerId, worldId, team: 1, class: 0, level: 5, opLevel: 0, look: 1, skin: 0, ...extra,
  };
}

// Answers requestCharacterInSlot from `characters` (slot → {name, class,
// level, …}); empty slots carry no record.
export function characterSlots(characters = {}) {
  return (m, session) => {
    const c = characters[m.slot];
    session.send(c
      ? { type: 'characterInSlot', username: m.username, slot: m.slot, character: { class: 0, level: 1, ...c } }
      : { type: 'characterInSlot', username: m.username, slot: m.slot });
  };
}

// Answers enterWorld: the tavern (255) with `backlog()` tavern lines first,
// the study (0) with nothing, an arena with `arena(m, session)` when given.
export function worlds({ backlog = () => [], arena } = {}) {
  return (m, session) => {
    if (m.worldId === 255) {
      const lines = backlog();
      if (lines.length) session.send(...lines.map((l) => ({ type: 'tavernLine', class: 0, level: 1, flags: 0, rank: 0, ...l })));
      session.send({ type: 'enteredWorld' });
    } else if (m.worldId !== 0) {
      arena?.(m, session);
    }
  };
}

// The HTTP side of a game server with accounts: the sign-in state, game
// tickets (each ticket signs in once), the lockdown state, the desktop
// sign-in and socket tickets, and the client-error reports it received.
export function accountRoutes(state) {
  state.tickets ??= new Set();
  state.reports ??= [];
  state.lockdown ??= { on: false, message: '', text: '' };
  state.session ??= { enabled: false, smoke: false };
  let issued = 0;
  const issue = () => {
    issued += 1;
    const t = `ticket-${issued}`;
    state.tickets.add(t);
    return t;
  };
  return {
    // The Discord user is the one the host signed in through the desktop
    // sign-in (its bearer token), while Discord sign-in is enabled.
    'GET /auth/session': (req) => ({
      json: {
        enabled: state.session.enabled, smoke: state.session.smoke,
        ...(state.session.enabled && req.headers.authorization === 'Bearer desk-token' ? { user: { name: state.desktopName ?? 'Desk' } } : {}),
      },
    }),
    'POST /auth/game-ticket': (req) => (req.headers.authorization === 'Bearer desk-token'
      ? { json: { username: state.desktopAccount ?? 'desk', ticket: issue() } }
      : { status: 401, json: { error: 'not signed in' } }),
    'GET /api/lockdown': () => ({ json: state.lockdown }),
    'POST /api/client-error': (req, body) => {
      state.reports.push(JSON.parse(body));
      return { status: 204, body: '' };
    },
    'GET /auth/desktop/start': (req) => {
      const query = new URL(req.url, 'http://x').searchParams;
      return { status: 302, headers: { location: `http://127.0.0.1:${query.get('port')}/captured?code=desk-code` }, body: '' };
    },
    'POST /auth/desktop/token': (req, body) => {
      const { code } = JSON.parse(body);
      if (code !== 'desk-code') return { status: 400, json: { error: 'bad code' } };
      // An hour from now, in milliseconds since the epoch as the host reads it.
      return { json: { token: 'desk-token', expiresAt: Date.now() + 3_600_000, name: state.desktopName ?? 'Desk' } };
    },
    'POST /auth/desktop/ws-ticket': (req) => {
      if (state.wsDown) return { status: 503, json: { error: 'down' } };
      if (req.headers.authorization !== 'Bearer desk-token') return { status: 401, json: { error: 'expired' } };
      state.wsTickets = (state.wsTickets ?? 0) + 1;
      return { json: { ticket: `ws${state.wsTickets}` } };
    },
  };
}

// Signs in a password that is a known game ticket, or any password when
// `anyPassword`; a token resume with `token` (the last token issued).
// `flags`: the account's sign-in flags (1 an administrator); `extra(session,
// message)`: more messages for the batch, after loginConnected.
export function ticketSignIn(state, { username = 'alice', playerId = 7, anyPassword = false, token, flags = 0, extra = () => [] } = {}) {
  let tokens = 0;
  let live;
  return (m, session) => {
    let ok;
    if (m.type === 'tokenResume') {
      ok = live !== undefined && m.token === live;
      if (!ok) {
        session.send({ type: 'resumeToken', flags: 0, ttl: 0, token: '' });
        return;
      }
    } else {
      ok = anyPassword || state.tickets.delete(m.password);
      if (!ok) {
        session.send({ type: 'loginError', error: 1 });
        return;
      }
    }
    Object.assign(session, { username, playerId });
    const out = [{ type: 'loginConnected', username, flags }, ...extra(session, m), { type: 'playerId', playerId }, { type: 'serverHello', build: 'build-1' }];
    if (token) {
      tokens += 1;
      live = `${token}${String(tokens).padStart(4, '0')}`.slice(-24).padStart(24, 'x');
      out.push({ type: 'resumeToken', flags: 1, ttl: 60, token: live });
    }
    session.send(...out);
  };
}

// Every track and every sound the page may play, each a tone of `seconds`:
// the `music` and `sounds` of audioRoutes for a server whose page goes
// anywhere (a recording the page asks for and misses is reported to the
// server as a fault).
export function everyTrack(seconds) {
  return Object.fromEntries(musicCredits.flatMap(({ key, also = [] }) => [key, ...also]).map((key) => [key, { seconds }]));
}
export function everySound(seconds) {
  return Object.fromEntries(soundProvenance.map(({ file }) => [file, { seconds }]));
}

// The sound side of a game server: the derived sound table (`table`, a list
// of {id, file, volume, label}), the art lists of recordings, and the
// recordings themselves, short tones written as WAV bytes at the lists'
// stamped ".ogg" paths (the page decodes by content). `sounds` maps a sound
// file name to tone options, `music` a music key to tone options.
export function audioRoutes({ table = [], sounds = {}, music = {} } = {}) {
  const routes = {};
  const serve = (folder, name, tone) => {
    const bytes = wavTone(tone);
    const stamp = createHash('sha256').update(bytes).digest('hex').slice(0, 12);
    const path = `/art/${folder}/${name}.${stamp}.ogg`;
    routes[`GET ${path}`] = { body: Buffer.from(bytes), headers: { 'content-type': 'audio/ogg' } };
    return { path, frames: Math.round((tone.seconds ?? 0.25) * (tone.rate ?? 22050)), rate: tone.rate ?? 22050 };
  };
  const soundEntries = Object.entries(sounds).map(([file, tone]) => ({ file, ogg: serve('sounds', file.replace(/\.wav$/i, ''), tone).path }));
  const tracks = Object.entries(music).map(([key, tone]) => {
    const { path, frames, rate } = serve('music', key, tone);
    return { key, rate, loop: { frames, ogg: path } };
  });
  routes['GET /art/sounds.json'] = { json: { version: 1, sounds: soundEntries } };
  routes['GET /art/music.json'] = { json: { version: 1, tracks } };
  routes['GET /game-derived/data/sounds.json'] = { json: { count: table.length, dir: 'Sounds', sounds: table } };
  return routes;
}

const systemLine = (text) => ({ type: 'chat', from: 0, target: 0, chatType: 0, text: `[System] ${text}` });

// An account's characters as the server keeps them, changed by creation,
// deletion, looks and level sync. `characters`: slot → record; `refuse`:
// message type → a refusal text, or a function of the message giving one
// (or nothing to let it through), answered as a "[System] …" line; `stats`:
// the rows of characterStats; `mages`: mage id → wire and `tones`: tone key →
// wire, for the looks. The handlers go to `startFakeServer` (or
// `server.handle`); `characters` is live.
export function characterStore(characters = {}, { refuse = {}, stats = [], keepDays = 7, mages = {}, tones = {} } = {}) {
  const store = { characters: { ...characters }, refuse, stats, received: [] };
  const refused = (m, session) => {
    const rule = store.refuse[m.type];
    const text = typeof rule === 'function' ? rule(m, store) : rule;
    if (text) session.send(systemLine(text));
    return Boolean(text);
  };
  const update = (slot, session) => session.send({
    type: 'characterUpdate', reason: 0, newSpells: 0, slot, levelFrom: 0, character: { class: 0, level: 1, ...store.characters[slot] },
  });
  store.handlers = {
    requestCharacterInSlot: characterSlots(store.characters),
    saveCharacter: (m, session) => {
      store.received.push(m);
      if (refused(m, session)) return;
      const taken = Object.entries(store.characters).some(([slot, c]) => Number(slot) !== m.slot && c.name.toLowerCase() === m.name.toLowerCase());
      if (taken) {
        session.send(systemLine(`The name ${m.name} is taken.`));
        return;
      }
      store.characters[m.slot] = { name: m.name, class: m.class, level: m.level, model: m.model, experience: 0 };
      session.send({ type: 'saveSuccess', username: m.username, slot: m.slot });
    },
    deleteOwnCharacter: (m, session) => {
      store.received.push(m);
      if (refused(m, session)) return;
      const c = store.characters[m.slot];
      if (!c || c.name.toLowerCase() !== m.name.toLowerCase()) {
        session.send(systemLine('Type the name of the character to delete it.'));
        return;
      }
      delete store.characters[m.slot];
      session.send({ type: 'characterDeleted', slot: m.slot, keepDays, name: c.name });
    },
    appearanceAction: (m, session) => {
      store.received.push(m);
      if (refused(m, session)) return;
      const c = store.characters[m.slot];
      if (c && m.action === 2) c.mage = mages[m.id] ?? 0;
      if (c && m.action === 3) c.tone = tones[m.id] ?? 0;
      session.send({ type: 'appearances', slot: m.slot, flags: 0, current: m.id, note: '', rows: [] });
    },
    requestMyStats: (m, session) => session.send({ type: 'characterStats', rows: store.stats }),
    // "/sync {level} {slot}" and "/sync off {slot}": a level below the real
    // one plays as that level, off returns; anything else is not changed.
    chat: (m, session) => {
      const sync = /^\/sync (off|\d+) (\d+)$/.exec(m.text);
      if (!sync) return;
      store.received.push(m);
      const slot = Number(sync[2]);
      const c = store.characters[slot];
      if (refused(m, session) || !c) return;
      const real = c.realLevel > c.level ? c.realLevel : c.level;
      const answer = (text) => session.send({ type: 'chat', from: 0, target: 0, chatType: 0, text: `[Level sync] ${text}` });
      if (sync[1] === 'off') {
        if (real === c.level) {
          answer(`Not changed: ${c.name} already plays at level ${real}.`);
          return;
        }
        Object.assign(c, { level: real, realLevel: 0 });
      } else {
        const level = Number(sync[1]);
        if (level < 1 || level >= real) {
          answer(`Not changed: ${c.name} can only play below level ${real}.`);
          return;
        }
        Object.assign(c, { level, realLevel: real });
      }
      update(slot, session);
      answer(`Done: ${c.name} plays as level ${c.level}.`);
    },
  };
  return store;
}

// A characterStats row with the given fields; the rest 0.
export function statsRow(fields) {
  const zero = [
    'slot', 'class', 'level', 'team', 'rank', 'classRank', 'since', 'experience', 'kills', 'deaths', 'botKills', 'botDeaths', 'raises',
    'botRaises', 'damage', 'healing', 'shrineBias', 'shrinesDestroyed', 'pools', 'matches', 'wins', 'losses', 'draws', 'left', 'sable',
    'argent', 'vert', 'bestKills', 'seconds',
  ];
  return { ...Object.fromEntries(zero.map((k) => [k, 0])), name: '', ...fields };
}
