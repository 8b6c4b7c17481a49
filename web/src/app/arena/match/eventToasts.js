// What the arena events say as they come and go: a toast for each new event
// or phase and for each ending, the finale's banner, the sounds of the
// goblin and the monsters, and the warning of a meteor aimed at the player.
// No DOM: `update` returns what to show and the controller shows it.

import { arenaEvent, finale as finaleRow } from '../../../../engine/src/game/matches/arenaEvents.js';
import { EventPhase } from '../../../../engine/src/game/matches/arenaEventsTable.js';
import { SoundId } from '../../audio/soundRulesTable.js';
import { EVENT_TOAST_TIMES as TIMES, eventToastTexts as T } from './matchStatusTable.js';

// Sounds that go with an event starting.
const EVENT_SOUNDS = Object.freeze({ 'chaos-goblin': SoundId.evilLaugh, monsters: SoundId.monsterRise });

export class ArenaEventToasts {
  // event id → {phase, row} of the events seen on the last pass
  #seen = new Map();
  // {id, phase, row} of the finale seen on the last pass
  #finale;
  #meteors = new Set();

  // state: the client's arena events {events [{id, phase, until}], finale,
  // theme}; marks: its event marks [{kind, targetId, x, y}].
  // Returns {toasts [{text, tone}], banners [{text, life}], sounds [id]}.
  update(state, now, { myId, marks } = {}) {
    const out = { toasts: [], banners: [], sounds: [] };
    const theme = state?.theme;
    const live = (state?.events ?? []).filter((e) => e.until > now - TIMES.goneAfterMs);
    const finale = state?.finale && live.length ? finaleRow(state.finale, theme) : undefined;

    const seen = new Map();
    for (const e of live) {
      const row = arenaEvent(e.id, theme);
      if (!row) continue;
      seen.set(e.id, { phase: e.phase, row });
      const before = this.#seen.get(e.id);
      if (before && before.phase === e.phase) continue;
      const warning = e.phase === EventPhase.Warning;
      if (!warning && EVENT_SOUNDS[e.id] !== undefined) out.sounds.push(EVENT_SOUNDS[e.id]);
      if (finale) continue;
      out.toasts.push({ text: warning ? row.warn : row.start, tone: row.dangerous ? 'warn' : 'good' });
    }
    const finaleEnded = this.#finale && (!finale || finale !== this.#finale.row);
    for (const [id, { row }] of this.#seen) {
      // The parts of a finale end with it and say nothing of their own.
      if (seen.has(id) || this.#finale) continue;
      out.toasts.push({ text: row.end, tone: 'warn' });
    }
    if (finaleEnded) out.toasts.push({ text: this.#finale.row.end, tone: 'good' });
    this.#seen = seen;

    if (finale) {
      const phase = live[0].phase;
      if (!this.#finale || this.#finale.row !== finale || this.#finale.phase !== phase) {
        const warning = phase === EventPhase.Warning;
        out.banners.push({ text: warning ? T.finaleComing(finale.name) : T.finaleNow(finale.name), life: TIMES.finaleBannerMs });
        out.toasts.push({ text: warning ? finale.warn : finale.start, tone: 'warn' });
      }
      this.#finale = { row: finale, phase };
    } else {
      this.#finale = undefined;
    }

    for (const m of marks ?? []) {
      if (!myId || m.targetId !== myId) continue;
      // A mark comes again with every marks message: its spot names it.
      const key = `${m.kind}:${m.x}:${m.y}`;
      if (this.#meteors.has(key)) continue;
      if (this.#meteors.size >= TIMES.meteorsKept) this.#meteors.clear();
      this.#meteors.add(key);
      out.toasts.push({ text: T.meteorOnYou, tone: 'warn' });
    }
    return out;
  }
}
