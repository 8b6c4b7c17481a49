// The Hall of Honours and the calendar on the fake game server: `/api/hall`,
// `/api/calendar` and the server's own `/hall` page, each answered from a
// state object a test sets (`json` for an answer, or `status` alone).
//
//   const pages = hallState();
//   startFakeServer({ routes: { ...hallRoutes(pages) } });
//   pages.hall = { json: hallAnswer() };  pages.calendar = { status: 503 };

export function hallState() {
  return { hall: { status: 503 }, calendar: { status: 503 }, asked: [] };
}

const answer = (state, key) => () => {
  state.asked.push(key);
  const a = state[key];
  return a.json !== undefined ? { status: a.status ?? 200, json: a.json } : { status: a.status ?? 200, body: '' };
};

export function hallRoutes(state) {
  return {
    'GET /api/hall': answer(state, 'hall'),
    'GET /api/calendar': answer(state, 'calendar'),
    'GET /hall': () => {
      state.asked.push('page');
      return { status: 200, headers: { 'content-type': 'text/html; charset=utf-8' }, body: '<!doctype html><title>Hall</title><h1>The server\'s hall</h1>' };
    },
  };
}

export const honourRecord = (id, name, what = `${name} the most`, mark = '10 or more') => ({ id, name, what, mark });

// A hall answer: three Honours, this week's leaders, `weeks` awarded weeks.
export function hallAnswer({ weeks = 2, enabled = true, resetsAt = new Date(Date.now() + 90_061_000).toISOString() } = {}) {
  const awarded = [];
  for (let i = 0; i < weeks; i++) {
    awarded.push({ week: `2025-03-0${2 - i > 0 ? 2 - i : 1}`, label: `Week ${10 - i}`, awards: [{ honour: 'warden', title: 'Warden', name: `Kai${i}`, detail: '12 raises' }] });
  }
  return {
    ok: true, week: '2025-03-09', enabled, resetsAt,
    honours: [honourRecord('slayer', 'Slayer'), honourRecord('healer', 'Healer'), honourRecord('warden', 'Warden')],
    current: [{ honour: 'slayer', rows: [{ name: 'Mira', detail: '14 kills', reaches: true }] }, { honour: 'healer', rows: [{ name: 'Ann', detail: '9 heals', reaches: false }] }],
    weeks: awarded,
    seasons: [{ id: 3, name: 'Frost', start: '2025-01-01', end: '2025-03-31', running: true, rows: [{ place: 1, name: 'Mira', rank: 7, title: 'Adept', points: 1200 }] }],
  };
}

// A calendar answer with one running event, one coming and a daily reset.
export function calendarAnswer(now = Date.now()) {
  const iso = (ms) => new Date(ms).toISOString();
  const moonrise = Math.floor(now / 86400_000) * 86400_000 + 2 * 86400_000 + 22.5 * 3600_000;
  return {
    ok: true,
    events: [
      { label: 'Feast', bonus: '2x', startsAt: iso(now - 3600_000), endsAt: iso(now + 3600_000) },
      // From 22:30 to 00:30 UTC, two days on: a span over midnight.
      { label: 'Moonrise', bonus: '3x', startsAt: iso(moonrise), endsAt: iso(moonrise + 7200_000) },
    ],
    timeline: [{ at: iso(now + 86400_000), kind: 'daily', label: 'New dailies' }],
    season: { name: 'Season 3', start: iso(now - 30 * 86400_000), end: iso(now + 30 * 86400_000), running: true },
    windows: [],
    recurring: [{ label: 'Weekend', bonus: '2x', text: 'Saturdays' }],
  };
}
