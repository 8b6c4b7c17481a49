// The dispatcher's match rows: the match record and its phase, the results,
// the wrap-up and bests after it, and the wild hot bar.

const without = (message) => {
  const { type, ...rest } = message;
  return rest;
};

function takeMatch(client, m, delta) {
  const now = client.now();
  const record = { ...without(m), at: now };
  if (delta) {
    const byId = new Map(m.players.map((p) => [p.id, p]));
    record.players = client.match.players.map((p) => byId.get(p.id) ?? p);
  }
  if (record.state !== 1) {
    client.matchResult = undefined;
    client.resultsShown = false;
  }
  client.match = record;
  client.news.tell('match', record);
}

function keepMatchPhase(client, m) {
  const now = client.now();
  if (m.phase === 0) {
    client.setPhase(undefined);
  } else {
    const old = client.matchPhase;
    const record = { phase: m.phase, waitS: m.waitS, countS: m.countS, leftMs: m.leftMs, match: m.match };
    if (m.phase === 3) {
      const start = old && (old.phase === 1 || old.phase === 2) && old.match === m.match ? Math.min(old.goAt, now) : now;
      record.at = start;
      record.goAt = start;
      record.leftMs = 0;
    } else {
      record.at = now;
      record.goAt = m.phase === 4 ? now : now + m.leftMs;
    }
    client.setPhase(record, true);
  }
  client.shrineGuardUntil = m.guardMs ? now + m.guardMs : 0;
}

function keepMatchEnd(client, m) {
  const previous = client.matchResult;
  const result = { ...without(m), at: client.now(), table: client.match };
  client.setPhase(undefined);
  client.matchResult = result;
  if (previous && previous.match === result.match) return;
  if (client.news.heard('matchEnd')) {
    client.resultsShown = true;
    client.news.tell('matchEnd', result);
  }
}

function keepWildHotbar(client, m) {
  if (!(m.flags & 1)) {
    const had = client.wildHotbar !== undefined;
    client.wildHotbar = undefined;
    if (had) client.news.tell('wildHotbar', 'off');
    return;
  }
  client.wildHotbar = {
    keys: m.slots.map((s) => s.spell),
    levels: new Map(m.slots.filter((s) => s.spell !== 0).map((s) => [s.spell, s.level])),
    deaths: m.deaths,
    every: m.every,
  };
  client.news.tell('wildHotbar', m.flags & 2 ? 'rerolled' : m.flags & 4 ? 'dealt' : 'update');
}

// The dispatcher's rows for these messages, keyed by message type.
export const matchRows = Object.freeze({
  matchStats(client, m) {
    const inArena = client.arenaId !== 0;
    if (!inArena) return;
    client.statsBase = true;
    return takeMatch(client, m, false);
  },
  matchStatsDelta(client, m) {
    const inArena = client.arenaId !== 0;
    if (inArena && client.match && client.statsBase) takeMatch(client, m, true);
  },
  matchPhase(client, m) {
    const inArena = client.arenaId !== 0;
    if (inArena) keepMatchPhase(client, m);
  },
  matchEnd(client, m) {
    const inArena = client.arenaId !== 0;
    if (inArena && client.match) keepMatchEnd(client, m);
  },
  stayWrapup(client, m) {
    const now = client.now();
    client.stayWrapup = { ...without(m), at: now };
    client.news.tell('wrapup', client.stayWrapup);
  },
  personalBest(client, m) {
    client.personalBest = without(m);
    client.news.tell('personalBest', client.personalBest);
  },
  funExpResults(client, m) {
    client.funResults = without(m);
    client.news.tell('funExpResults', client.funResults);
  },
  funExp(client, m) {
    client.funExp = m.total;
    client.news.tell('funExp', m.amount, m.total, m.kind);
  },
  wildHotbar: keepWildHotbar,
});
