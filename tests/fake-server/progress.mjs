// The progress side of a fake game server: quests states (with or without a
// season), the season board, feats by slot and by name, the Chronicle and
// its match scoreboards, and "[System] …" refusals. `progressStore` gives
// {handlers, received, …}; its fields are live, so a test can change the
// answers between requests.

const systemLine = (text) => ({ type: 'chat', from: 0, target: 0, chatType: 0, text: `[System] ${text}` });

// Fixed-size arrays of the wire records, filled up with empty entries.
const filled = (list, count, empty) => [...list, ...Array.from({ length: Math.max(0, count - list.length) }, () => ({ ...empty }))].slice(0, count);

const EMPTY_QUEST = { kind: 0, flags: 0, class: 255, progress: 0, target: 0, points: 0, label: '' };
const EMPTY_REWARD = { rank: 0, wire: 0 };
const EMPTY_BEST = { stat: 0, value: 0, entry: 0, at: 0 };
const EMPTY_SHRINE = { team: 0, bias: 0, kind: 1 };

// A quests state; `season` false gives one without a running season.
export function questsState(fields = {}, { season = true } = {}) {
  return {
    flags: 1 | (season ? 2 : 0), rerolls: 1, rank: 0, ranks: 0, points: 0, rankPoints: 0, nextPoints: 0,
    resetAt: 0, weeklyResetAt: 0, seasonEnds: 0, completed: 0, season: season ? 'Frost' : '', title: '', nextTitle: '',
    quests: [], lookRewards: [], skinRewards: [], titles: [], ...fields,
  };
}

const questsMessage = (state, answer) => ({
  type: 'quests',
  ...state,
  flags: state.flags | (answer ? 4 : 0),
  quests: filled(state.quests, 8, EMPTY_QUEST),
  lookRewards: filled(state.lookRewards, 24, EMPTY_REWARD),
  skinRewards: filled(state.skinRewards, 8, EMPTY_REWARD),
});

// A Chronicle entry with the given fields; the rest 0 or empty.
export function chronicleEntry(fields = {}) {
  return {
    id: 1, at: 1_770_000_000, arenaId: 3, mode: 0, team: 1, result: 1, place: 0, of: 0, winner: 1, reason: 1, flags: 0, level: 10, match: 1,
    kills: 0, deaths: 0, raises: 0, botKills: 0, pools: 0, shrinesDestroyed: 0, captures: 0, bests: 0, score: 0, damage: 0, healing: 0,
    shrine: 0, exp: 0, duration: 600, played: 600, timeLimit: 600, questPoints: 0, events: 0, arena: 'Moor', feats: '', quests: '', ...fields,
  };
}

// A feats row with the given fields.
export function featRow(fields = {}) {
  return {
    id: 'feat', name: 'Feat', description: 'Do it.', icon: 'rune:ar', category: 0, tier: 1, flags: 0, class: 255, at: 0, value: 0, target: 1, ...fields,
  };
}

// options: quests (a state), board ({seasonNo, season, total, ends, flags,
// rows}), feats ({slot → answer}, byName {lower-case name → answer}),
// chronicles ({slot → answer}), matches ({entry id → scoreboard}), refuse
// (a function of the client message giving a refusal text or nothing),
// hold (a function of the message: true keeps the answer back; the held
// answers wait in `held` as functions that send them).
export function progressStore(options = {}) {
  const store = {
    quests: options.quests ?? questsState(),
    board: options.board ?? { flags: 0, seasonNo: 0, total: 0, ends: 0, season: '', rows: [] },
    feats: options.feats ?? {},
    byName: options.byName ?? {},
    chronicles: options.chronicles ?? {},
    matches: options.matches ?? {},
    refuse: options.refuse ?? (() => undefined),
    hold: options.hold ?? (() => false),
    held: [],
    received: [],
  };
  const answer = (m, session, make) => {
    store.received.push(m);
    const text = store.refuse(m, store);
    const send = () => session.send(text ? systemLine(text) : make());
    if (store.hold(m, store)) store.held.push(send);
    else send();
  };
  store.handlers = {
    questAction: (m, session) => answer(m, session, () => {
      if (m.action === 3) return { type: 'seasonBoard', ...store.board };
      if (m.action === 2) {
        const auto = m.index === 1;
        store.quests = { ...store.quests, flags: auto ? store.quests.flags | 16 : store.quests.flags & ~16, title: auto ? store.autoTitle ?? '' : m.title };
      }
      if (m.action === 1) {
        store.quests = { ...store.quests, rerolls: Math.max(0, store.quests.rerolls - 1) };
        store.rerolled = (store.rerolled ?? []).concat(m.index);
      }
      return questsMessage(store.quests, true);
    }),
    requestFeats: (m, session) => answer(m, session, () => {
      const byName = m.slot === 255;
      const found = byName ? store.byName[m.name.toLowerCase()] : store.feats[m.slot];
      return { type: 'feats', slot: m.slot, flags: 0, class: 0, level: 1, name: byName ? m.name : '', accountEarned: 0, accountTotal: 0, backfilled: 0, rows: [], ...found };
    }),
    requestChronicle: (m, session) => answer(m, session, () => {
      if (m.action === 1) {
        const board = store.matches[m.entry] ?? {};
        return {
          type: 'chronicleMatch', slot: m.slot, entry: m.entry, flags: 0, mode: 0, winner: 0, reason: 1, arenaId: 3, match: 1, at: 0, duration: 600,
          timeLimit: 600, me: 0, team: 1, result: 0, arena: 'Moor', rows: [], ...board, shrines: filled(board.shrines ?? [], 3, EMPTY_SHRINE),
        };
      }
      const c = store.chronicles[m.slot] ?? {};
      return {
        type: 'chronicle', slot: m.slot, flags: 1, class: 0, level: 1, name: 'Mira', kept: 0, total: 0, entries: [], ...c,
        bests: filled(c.bests ?? [], 12, EMPTY_BEST),
      };
    }),
  };
  // Pushes a new quests state, as the server does after play.
  store.push = (session, state) => {
    store.quests = state;
    session.send(questsMessage(state, false));
  };
  return store;
}
