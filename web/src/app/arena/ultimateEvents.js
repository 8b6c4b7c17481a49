// The arena's handlers of the ultimates: a cast seen (its feed line,
// call-out and sounds), the own ultimate effects' sounds and the meter.
// Part of the server-events method set (serverEvents.js).

import { clearLine } from '../../../engine/src/rules/flight.js';
import { ultimateById } from '../../../engine/src/game/spells/ultimates.js';
import { UltimateState } from '../../../engine/src/game/spells/ultimatesTable.js';
import { ultimateSounds } from '../audio/soundRulesTable.js';
import { keyBindings, keyLabel } from '../input/keyBindings.js';
import { ultimateFeedLine } from './combat/combatWords.js';
import { calloutShows, feedLineShows, teamWaitSeconds, ultHearing, ultSide } from './combat/ultimateMeter.js';
import { ultCalloutSetting } from '../display/arenaHudSettings.js';
import { READY_VOLUME, castSounds, meterTexts, ultHearing as H } from './combat/ultimateMeterTable.js';

const CLOCK = () => performance.now();

function ultSoundId(sound) {
  return typeof sound === 'number' ? sound : ultimateSounds[sound];
}

export const ultimateEventMethods = {
  // ---- Ultimates ----

  onUltimateCast(raw) {
    const { client, sounds } = this.o;
    const u = ultimateById(raw?.ultimate);
    if (!u) return;
    const now = CLOCK();
    const ev = { ...raw, caster: raw.casterId ?? raw.caster };
    this.effectDrawers.fxUltimate(raw, now);
    const me = client.arenaPlayerId;
    const side = ultSide(ev, me, this.o.team);
    const warfront = this.warfrontOn();
    const point = Number.isFinite(ev.x) ? { x: ev.x, y: ev.y, z: ev.z ?? 0 } : undefined;
    const at = point ? { x: point.x, y: point.y, range: H.soundRange } : undefined;

    if (ev.phase === 6) {
      if (u.id !== 3) return;
      if (ev.targetId === me) sounds?.play?.(ultimateSounds['dawnward-shield']);
      else {
        const t = this.remotePlayers.shownAt(ev.targetId);
        const last = this.shieldSoundAt.get(ev.caster) ?? -Infinity;
        if (t && Math.hypot(t.x - this.body.x, t.y - this.body.y) <= H.shieldRange && now - last >= H.shieldEveryMs) {
          this.shieldSoundAt.set(ev.caster, now);
          sounds?.play?.(ultimateSounds['dawnward-shield'], { x: t.x, y: t.y, range: H.shieldRange });
        }
      }
      return;
    }
    const eye = this.camera ?? this.body;
    const casterAt = ev.caster === me ? this.body : this.remotePlayers.shownAt(ev.caster);
    const sees = (a, b) => clearLine(this.o.arena, a.x, a.y, a.z ?? 0, b.x, b.y, b.z ?? 0);
    const hearing = ultHearing(ev, side, eye, casterAt, point, sees);
    const setting = ultCalloutSetting.read();

    if (ev.phase === 0) {
      this.ultFiredBy.set(ev.caster, u.id);
      const shortSeal = u.id === 5 && (ev.durationMs ?? H.sealFullMs) < H.sealFullMs - H.sealSlackMs;
      if (!shortSeal && hearing.near) {
        const sound = ultSoundId(castSounds[u.id]);
        if (sound !== undefined) {
          const handle = sounds?.play?.(sound, side === 'mine' ? undefined : at);
          if (u.id === 2) this.ultWindups.set(ev.caster, handle);
        }
        if (this.stingers.allow(side === 'mine', now, warfront)) {
          sounds?.play?.(ultimateSounds[side === 'enemy' ? 'fire-enemy' : 'fire-ally'], undefined, H.stingerVolume);
        }
      }
      if (calloutShows(u.id, side, setting, hearing.heard, hearing.distance, warfront)) this.callout(u, ev, side, now, warfront);
    }
    if (ev.phase === 2 || ev.phase === 3) {
      const windup = this.ultWindups.get(ev.caster);
      this.ultWindups.delete(ev.caster);
      windup?.stop?.(ev.phase === 3 ? H.interruptFade : undefined);
      if (u.id === 2 && (ev.phase === 2 || hearing.near)) {
        sounds?.play?.(ultimateSounds[ev.phase === 2 ? 'cataclysm-impact' : 'cataclysm-interrupt'], point ? { x: point.x, y: point.y, range: H.strikeRange } : undefined);
      }
    }
    if (feedLineShows(u.id, side, setting)) {
      const line = ultimateFeedLine(ev, u, side);
      if (line) this.logWorded(line, 'kills', undefined, u.id);
    }
  },

  callout(u, ev, side, now, warfront) {
    const shown = this.calloutMerger.show(u.name, side === 'mine', now, warfront);
    if (shown.kind === 'held') return;
    if (shown.kind === 'combined') this.ultCallout.showCombined(shown.count, shown.names);
    else this.ultCallout.show(u, side === 'mine' ? undefined : this.hud.who(ev.caster, true), ev.team, side);
  },

  // The own ultimate effects' sounds: the Empowered loop, the Dawn Ward
  // shield that breaks early.
  ultEffectSounds(now) {
    const { client, sounds } = this.o;
    const effects = client.ultEffects ?? [];
    const empowered = effects.some((e) => e.kind === 1 && e.remainingMs - (now - (e.since ?? now)) > 0);
    if (empowered && !this.empowerLoop) {
      this.empowerLoop = sounds?.loopAt?.(ultimateSounds['empower-loop'], undefined, 1, H.empowerLoop, 1, H.empowerFadeIn) ?? { stop() {} };
    } else if (!empowered && this.empowerLoop) {
      this.empowerLoop.stop?.(H.empowerFadeOut);
      this.empowerLoop = undefined;
      sounds?.play?.(ultimateSounds['empower-end']);
    }
    const shield = effects.find((e) => e.kind === 2);
    if (shield) this.shieldEnds = (shield.since ?? now) + shield.remainingMs;
    else if (this.shieldEnds !== undefined) {
      if (this.shieldEnds - now > H.shieldBreakMs && !client.vitals?.dead) sounds?.play?.(ultimateSounds['dawnward-shield-break']);
      this.shieldEnds = undefined;
    }
  },

  // The meter, from the client's ultimate state; the moment it turns ready
  // (not off, alive) the "ready" sound and toast.
  updateUltMeter(now) {
    const { client, sounds } = this.o;
    const s = client.ultimate ?? {};
    const key = keyLabel(keyBindings()?.ultimate?.[0] ?? '') || '';
    const clock = client.now?.() ?? Date.now();
    const wait = teamWaitSeconds(s, clock);
    const view = this.ultMeter.update({ id: s.id, charge: s.charge, flags: s.flags, wait, key });
    const ready = Boolean(view?.ready) && !((s.flags ?? 0) & UltimateState.Off) && !client.vitals?.dead;
    if (ready && !this.ultWasReady) {
      sounds?.play?.(ultimateSounds.ready, undefined, READY_VOLUME);
      this.hud.toast(meterTexts.readyToast(view.name, key), 'good');
    }
    this.ultWasReady = ready;
    this.touch?.ultState?.(Boolean(view), (s.charge ?? 0) / 1000, ready && !(wait > 0), meterTexts.touchLabel, view?.id ?? 0);
    this.ultEffectSounds(now);
  },
};
