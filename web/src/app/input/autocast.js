// Autocast: holding the cast button casts the readied spell again each time it
// is ready. The choice lives in "vq.autocast" ("0" off, "1" on, absent on);
// it is read once and then kept for the page.
import { prefs } from '../services/prefs.js';
import { SpellType } from '../../../engine/src/game/spells/spellBookTable.js';

export const AUTOCAST_TEXT =
  'On: holding the cast button (mouse, key, gamepad or touch) casts the readied spell again each time it is ready - never faster than clicking. Bolts, projectiles, targeted spells and heals repeat; buffs, walls, glyphs and dispells cast once per press. On by default';

const AUTOCAST_DEFAULT = true;
// A repeat never comes sooner than this after the spell's own delay, so a
// held button is never faster than clicking.
const REPEAT_SLACK_MS = 40;
const REPEATING_KINDS = new Set([SpellType.Projectile, SpellType.Bolt, SpellType.Target, SpellType.Healing]);

let enabled;
const listeners = new Set();

export function autocastEnabled() {
  if (enabled === undefined) enabled = prefs.get('autocast') !== '0';
  return enabled;
}

export function setAutocast(on) {
  enabled = !!on;
  if (enabled === AUTOCAST_DEFAULT) prefs.remove('autocast');
  else prefs.set('autocast', enabled ? '1' : '0');
  for (const listener of [...listeners]) listener(enabled);
}

export function onAutocast(listener) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function repeatsKind(kind) {
  return REPEATING_KINDS.has(kind);
}

// The repeat state of one held cast button.
export class Autocast {
  spellId = 0;
  locked = false;
  active = false;
  stopped = '';

  start(spellId, kind, needsPointerLock) {
    this.stopped = '';
    this.spellId = spellId || 0;
    this.locked = !!needsPointerLock;
    this.active = !!spellId && repeatsKind(kind);
    if (!this.active) this.stopped = 'once';
  }

  stop(reason) {
    this.active = false;
    this.stopped = reason;
  }

  // Whether the held button casts again now. `state`: enabled, held, dead,
  // chatOpen, menuOpen, pointerLocked, spellId, now, lastCastAt, delayMs,
  // affordable.
  due(state) {
    if (!this.active) return false;
    const reason = !state.enabled
      ? 'off'
      : !state.held
        ? 'release'
        : state.dead
          ? 'dead'
          : state.chatOpen
            ? 'chat'
            : state.menuOpen
              ? 'menu'
              : this.locked && !state.pointerLocked
                ? 'pointer'
                : state.spellId !== this.spellId
                  ? 'switch'
                  : '';
    if (reason) {
      this.stop(reason);
      return false;
    }
    if (state.now - state.lastCastAt < state.delayMs + REPEAT_SLACK_MS) return false;
    return !!state.affordable;
  }
}
