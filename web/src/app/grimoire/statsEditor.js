// The stats screen's model: pending stat points over the stored stats,
// what each stat does, the derived values, the level line, saving and the
// stat reset. No page here: the host gives the character and the requests.
import { statCap } from '../../../engine/src/game/characterConstants.js';
import { levelProgress, readiedSlotCount } from '../../../engine/src/rules/progressionRules.js';
import { healthWithPerks } from '../../../engine/src/rules/statEffects.js';
import { describeStats, fixed, pointsChosen, spendQuestion } from '../../../engine/src/rules/statTexts.js';
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { STAT_NAMES, maxSpellPoints } from '../../../engine/src/rules/vitals.js';
import { statResetState } from '../character/resetRules.js';
import { UNLIMITED_RESETS } from '../character/sanctumTable.js';
import { statsTexts as T } from './grimoireTable.js';

const STAT_BASE = 80;
const storedOf = (stored) => STAT_NAMES.map((_, i) => (Number.isFinite(stored?.[i]) ? stored[i] : STAT_BASE));

export class StatsEditor {
  constructor(host) {
    this.host = host;
    this.sel = 0;
    this.note = '';
    this.bad = false;
    this.busy = false;
    this.reload();
  }

  get stored() {
    return this.storedStats;
  }

  get readOnly() {
    return Boolean(this.host.god);
  }

  get spent() {
    return this.pending.reduce((n, v, i) => n + Math.max(0, v - this.stored[i]), 0);
  }

  get points() {
    return this.storedPoints;
  }

  get left() {
    return Math.max(0, this.points - this.spent);
  }

  get dirty() {
    return this.spent > 0;
  }

  canAdd(i) {
    return !this.readOnly && !this.busy && this.left > 0 && this.pending[i] < statCap;
  }

  canTake(i) {
    return !this.busy && this.pending[i] > this.stored[i];
  }

  // The stored stats and points again, from the host.
  reload() {
    this.storedStats = storedOf(this.host.stored);
    this.storedPoints = Math.max(0, Number(this.host.points) || 0);
    this.pending = [...this.storedStats];
  }

  add(i) {
    if (!this.canAdd(i)) return false;
    this.pending[i] += 1;
    this.sel = i;
    this.note = '';
    return true;
  }

  take(i) {
    if (!this.canTake(i)) return false;
    this.pending[i] -= 1;
    this.sel = i;
    this.note = '';
    return true;
  }

  undo() {
    this.pending = [...this.storedStats];
    this.note = '';
  }

  // An outside change of the character: back to the stored stats.
  outsideChange() {
    this.reload();
    this.note = T.changedOnServer;
    this.bad = false;
  }

  rows() {
    const stored = this.stored;
    return describeStats(this.host.classId, this.host.level, this.pending, this.host.rules, this.host.castDelayMs).map((entry, i) => ({
      name: entry.name,
      label: entry.label,
      value: this.pending[i],
      stored: stored[i],
      added: this.pending[i] - stored[i],
      active: entry.active,
      effect: entry.effect,
      tip: entry.tip,
      canAdd: this.canAdd(i),
      canTake: this.canTake(i),
    }));
  }

  derived() {
    const { classId, level, rules } = this.host;
    const of = (stats) => ({
      health: healthWithPerks(classId, level, stats, rules),
      sp: fixed(maxSpellPoints(classId, level, stats)),
      sockets: readiedSlotCount(stats, rules),
    });
    const now = of(this.stored);
    const then = of(this.pending);
    return [
      { label: T.health, now: now.health, then: then.health },
      { label: T.spellPoints, now: now.sp, then: then.sp },
      { label: T.sockets, now: now.sockets, then: then.sockets },
    ].map((d) => ({ ...d, changed: d.now !== d.then, text: T.derived(d.label, d.now, d.then) }));
  }

  level() {
    const { level, experience, maxLevel, discipline } = this.host;
    const p = levelProgress(experience, level, maxLevel);
    return {
      line: T.levelLine(level, discipline),
      fraction: p.fraction,
      detail: p.max ? T.levelTop(thousands(experience ?? 0)) : T.levelInto(thousands(p.into), thousands(p.span), level + 1),
    };
  }

  get unlimitedResets() {
    const n = this.host.resetsLeft;
    return !Number.isFinite(n) || n >= UNLIMITED_RESETS;
  }

  resetsText() {
    return this.unlimitedResets ? '' : T.resetsLeft(this.host.resetsLeft);
  }

  resetBlocked() {
    if (!this.host.resetStats || this.readOnly) return T.notOffered;
    if (this.busy) return T.busy;
    const character = { class: this.host.classId, statResets: this.unlimitedResets ? undefined : this.host.resetsLeft };
    STAT_NAMES.forEach((name, i) => { character[name] = this.stored[i]; });
    return statResetState(character).blocked || '';
  }

  async reset() {
    if (this.resetBlocked()) return false;
    if (!(await this.host.confirm(T.resetQuestion, T.resetButton))) return false;
    const before = this.stored.reduce((n, v) => n + Math.max(0, v - STAT_BASE), 0);
    return this.#request(async () => {
      const answer = await this.host.resetStats();
      this.reload();
      const points = Number.isInteger(answer?.statPoints) ? answer.statPoints : before;
      return T.resetDone(points, this.resetsText());
    });
  }

  async save() {
    if (!this.dirty || this.busy) return false;
    if (!(await this.host.confirm(spendQuestion(this.stored, this.pending), T.spend))) return false;
    const stats = [...this.pending];
    return this.#request(async () => {
      await this.host.save(stats);
      this.storedPoints = Math.max(0, this.storedPoints - this.spent);
      this.storedStats = stats;
      this.pending = [...stats];
      return T.saved;
    });
  }

  // Runs a request to the server, busy meanwhile: `work` resolves to the
  // note that says it was done, a refusal's message is the note instead.
  // Resolves to whether it was done.
  async #request(work) {
    this.busy = true;
    try {
      this.note = await work();
      this.bad = false;
      return true;
    } catch (error) {
      this.note = error?.message || T.refused;
      this.bad = true;
      return false;
    } finally {
      this.busy = false;
    }
  }

  status() {
    if (this.note) return { text: this.note, bad: this.bad };
    if (this.readOnly) return { text: T.arch, bad: false };
    if (this.points === 0) return { text: T.noPoints, bad: false };
    return { text: `${T.left(this.left, this.points)}${this.spent > 0 ? T.chosen(this.spent) : ''}`, bad: false };
  }

  head() {
    const base = this.readOnly ? T.headFixed(this.host.name) : T.head(this.host.name, this.left);
    const limited = this.host.resetStats && !this.readOnly ? this.resetsText() : '';
    return limited ? `${base} · ${limited}` : base;
  }

  pointsChosen() {
    return pointsChosen(this.stored, this.pending);
  }
}
