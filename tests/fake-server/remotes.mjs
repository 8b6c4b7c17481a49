// Other players in the fake game server's arena: the client configuration
// that switches remote interpolation on, a second player joining the arena,
// walking a path with `moveState`s stamped with the server time word, and
// leaving.
//
//   startFakeServer({ routes: { ...site.routes, ...clientConfigRoute({ remoteInterp: true }) } });
//   joinArena(game.session, { id: OTHER_ID, name: 'Oren' });
//   const walk = walkPath(game.session, { id: OTHER_ID, path: OTHER_PATH });
//   await walk.done; leaveArena(game.session, OTHER_ID);

export const OTHER_ID = 12;
export const OTHER_NAME = 'Oren';
// Across the fixture arena's courtyard, in view of a player of the first
// order standing at the spawn.
export const OTHER_PATH = Object.freeze([
  Object.freeze({ x: 96, y: 380 }),
  Object.freeze({ x: 260, y: 380 }),
  Object.freeze({ x: 260, y: 430 }),
]);

const VALID = 0x8000;
const TIME_MASK = 0x1fff;

export function clientConfigRoute(config = {}) {
  return { 'GET /api/client-config': { json: { gpuDefault: 'off', remoteInterp: true, remoteInterpMinMs: 80, remoteInterpMaxMs: 150, ...config } } };
}

export function joinArena(session, { id = OTHER_ID, name = OTHER_NAME, team = 1, cls = 0, level = 5, look = 1 } = {}) {
  session.send({ type: 'playerJoin', id: 0, playerId: id, worldId: session.arenaId, team, name, class: cls, level, look });
}

// Season titles of players by name: {name, rank, honour, flags (1
// developer, 2 tester, 4 community manager), season, title}.
export const titles = (rows, { season = 0, clear = false } = {}) => ({
  type: 'titles', flags: clear ? 1 : 0, season,
  rows: rows.map(({ name, rank = 0, honour = 0, flags = 0, season: s = 0, title = '' }) => ({ name, rank, honour, flags, season: s, title })),
});

// Guild tags of players by name: {name, tag, guild}.
export const guildTags = (rows, { clear = false } = {}) => ({
  type: 'guildTags', flags: clear ? 1 : 0, rows: rows.map(({ name, tag = '', guild = '' }) => ({ name, tag, guild })),
});

export function leaveArena(session, id = OTHER_ID) {
  session.send({ type: 'playerLeave', playerId: id });
}

// The point `d` units along the path (the last point past its end).
export function pointAlong(path, d) {
  let left = Math.max(0, d);
  for (let i = 1; i < path.length; i++) {
    const a = path[i - 1];
    const b = path[i];
    const length = Math.hypot(b.x - a.x, b.y - a.y);
    if (left <= length) return { x: a.x + ((b.x - a.x) * left) / length, y: a.y + ((b.y - a.y) * left) / length };
    left -= length;
  }
  return { ...path[path.length - 1] };
}

// The distance from a point to the path.
export function offPath(path, p) {
  let best = Infinity;
  for (let i = 1; i < path.length; i++) {
    const a = path[i - 1];
    const b = path[i];
    const vx = b.x - a.x;
    const vy = b.y - a.y;
    const k = Math.max(0, Math.min(1, ((p.x - a.x) * vx + (p.y - a.y) * vy) / (vx * vx + vy * vy)));
    best = Math.min(best, Math.hypot(p.x - (a.x + vx * k), p.y - (a.y + vy * k)));
  }
  return best;
}

// How far a point lies outside the convex hull of the path's points (0
// inside): a body eased or smoothed from one place on the path to another
// cuts corners, but never leaves the hull.
export function outsideHull(path, p) {
  const pts = [...path].sort((a, b) => a.x - b.x || a.y - b.y);
  const cross = (o, a, b) => (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  const half = (list) => {
    const out = [];
    for (const q of list) {
      while (out.length >= 2 && cross(out[out.length - 2], out[out.length - 1], q) <= 0) out.pop();
      out.push(q);
    }
    return out.slice(0, -1);
  };
  const hull = [...half(pts), ...half([...pts].reverse())];
  if (hull.length < 3) return path.length > 1 ? offPath(path, p) : Math.hypot(p.x - path[0].x, p.y - path[0].y);
  const inside = hull.every((a, i) => cross(a, hull[(i + 1) % hull.length], p) >= 0);
  return inside ? 0 : offPath([...hull, hull[0]], p);
}

const pathLength = (path) => path.slice(1).reduce((sum, b, i) => sum + Math.hypot(b.x - path[i].x, b.y - path[i].y), 0);

// Walks the player along `path` at `speed` units a second, one `moveState`
// every `everyMs` on the server's clock, each stamped with the time word
// (valid bit, 13 bits of milliseconds); at the end one report with speed 0.
// `done` resolves after that report; `stop` ends the walk early. The
// server's clock reads 1000 ms at `zero` (by default when the walk starts):
// a walk that follows another passes the first's `zero` to go on on its
// clock. `lastLateMs` holds the last report back that long after its time
// (a stalled network), stamped with its own time.
export function walkPath(session, {
  id = OTHER_ID, path = OTHER_PATH, speed = 120, everyMs = 66, z = 0, clock = () => performance.now(), zero, lastLateMs = 0,
} = {}) {
  const started = clock();
  const offset = zero === undefined ? 0 : started - zero;
  const total = pathLength(path);
  const sent = [];
  let timer;
  let finish;
  const done = new Promise((resolve) => {
    finish = resolve;
  });
  // Each move is stamped with its own time on the walk. A timer that fires
  // late (a loaded machine) sends the moves it missed at once, each in its
  // place, as a real server's moves arrive bunched after a stall: they stay
  // `everyMs` apart on the walk whenever they arrive.
  const report = (ms, moving) => {
    const serverMs = Math.round(offset + ms) + 1000;
    const p = pointAlong(path, Math.min(total, (ms / 1000) * speed));
    const move = {
      type: 'moveState', id, x: Math.round(p.x), y: Math.round(p.y), z, direction: 0, status: 0, speed: moving ? 2 : 0,
      unknown: VALID | (serverMs & TIME_MASK),
    };
    sent.push(move);
    if (session.open) session.send(move);
  };
  const endMs = (total / speed) * 1000;
  let next = 0;
  const step = () => {
    const elapsed = clock() - started;
    for (; next * everyMs <= elapsed && next * everyMs < endMs; next++) report(next * everyMs, true);
    if (elapsed >= endMs + lastLateMs) {
      report(endMs, false);
      finish(sent);
      return;
    }
    timer = setTimeout(step, everyMs);
  };
  step();
  return {
    sent,
    done,
    zero: started - offset,
    stop() {
      clearTimeout(timer);
      finish(sent);
    },
  };
}
