// The tips engine: per arena, when a hint card may show and which
// (`TipScheduler`), asked of the page's tips account.
import { HINT_IDS } from '../../display/tipsTable.js';
import { NOVICE_LEVEL, NOVICE_TIPS, blockReasons, tipTiming } from './hintsTable.js';

const TRIGGERED_WAIT = (id) => tipTiming.waitMs[id] ?? tipTiming.waitMs.other;

// facts: dead, inPool, shrinePower (the own shrine's, or nothing), matchOn,
// eventLive, monsters, wildHotbar, statPointsAtEntry, level, bigScreen.
export class TipScheduler {
  constructor(account, enteredAt) {
    this.account = account;
    this.enteredAt = enteredAt;
    this.level = 1;
    // id → {since, until (triggered) or condition true}
    this.queue = new Map();
  }

  novice(id) {
    return NOVICE_TIPS.includes(id) && this.level > NOVICE_LEVEL;
  }

  trigger(id, now) {
    if (this.account.isMarked(id) || this.novice(id)) return;
    this.queue.set(id, { since: now, until: now + TRIGGERED_WAIT(id), triggered: true });
  }

  holding(facts, now) {
    const alive = !facts.dead;
    const inArena = now - this.enteredAt;
    const holds = new Set();
    if (facts.dead) holds.add('death');
    holds.add('welcome');
    holds.add('controls');
    const power = Number(facts.shrinePower);
    if (alive && facts.matchOn && power > 0 && power < 50) holds.add('shrine');
    if (facts.monsters) holds.add('monsters');
    if (facts.wildHotbar) holds.add('wildhotbar');
    if (facts.eventLive) holds.add('event');
    if (facts.inPool && alive) holds.add('pool');
    if (facts.statPointsAtEntry > 0 && alive) holds.add('statpoints');
    if (alive && inArena >= tipTiming.chatAfterMs) holds.add('chat');
    if (alive && inArena >= tipTiming.stuckAfterMs) holds.add('stuck');
    if (facts.bigScreen && alive) holds.add('hudsize');
    for (const id of [...holds]) if (this.novice(id)) holds.delete(id);
    return holds;
  }

  observe(facts, now) {
    if (Number.isFinite(facts?.level)) this.level = facts.level;
    const holds = this.holding(facts ?? {}, now);
    for (const [id, entry] of [...this.queue]) {
      if (entry.triggered ? now > entry.until : !holds.has(id)) this.queue.delete(id);
      else if (this.novice(id)) this.queue.delete(id);
    }
    for (const id of holds) {
      if (!this.queue.has(id) && !this.account.isMarked(id)) this.queue.set(id, { since: now, triggered: false });
    }
  }

  get waitingIds() {
    return HINT_IDS.filter((id) => this.queue.has(id));
  }

  blocked(now) {
    const a = this.account;
    if (!a.known) return blockReasons.unknown;
    if (!a.rules.enabled) return blockReasons.disabled;
    if (a.off) return blockReasons.off;
    if (now - this.enteredAt < tipTiming.settleMs) return blockReasons.settling;
    if (now - a.lastShownAt < (Number(a.rules.gapSec) || 0) * 1000) return blockReasons.gap;
    return undefined;
  }

  next(now, busy = {}) {
    if (this.blocked(now) || busy.ui || busy.fighting || busy.windup) return undefined;
    for (const id of HINT_IDS) {
      const entry = this.queue.get(id);
      if (!entry || this.account.isMarked(id)) continue;
      if (entry.triggered ? now > entry.until : now - entry.since < tipTiming.conditionDelayMs) continue;
      this.queue.delete(id);
      this.account.shown(id, now);
      return id;
    }
    return undefined;
  }
}
