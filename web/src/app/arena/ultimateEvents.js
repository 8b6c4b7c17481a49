// The ultimates as the server tells them: a cast seen (its feed line,
// call-out and sounds), the own ultimate effects' sounds and the meter.
// `UltimateEvents`, made by the arena's `ServerEvents` with its ports:
//
//   client, team, arena, sounds    the match's client, the own order, the arena, the sounds (or null)
//   body(), camera()               the own body; the eye of the last frame (or nothing yet)
//   shownAt(id)                    where another body is drawn, or nothing
//   toast(text, tone)              the HUD's toast
//   who(id, cap)                   the HUD's name element of a body
//   logWorded(line, category, source, ultimate)   a worded line into the log and the feed
//   warfrontOn()                   whether a Warfront is on
//   fxUltimate(event, now)         the effect drawers' share of a cast
//   touchUltState(...)             the touch controls' ultimate button
//   ultMeter, ultCallout           the meter on the HUD's bottom row and the call-out

import { clearLine } from '../../../engine/src/rules/flight.js';
import { ultimateById } from '../../../engine/src/game/spells/ultimates.js';
import { UltimateState } from '../../../engine/src/game/spells/ultimatesTable.js';
import { ultimateSounds } from '../audio/soundRulesTable.js';
import { keyBindings, keyLabel } from '../input/keyBindings.js';
import { ultimateFeedLine } from './combat/combatWords.js';
import {
  CalloutMerger, StingerGate, calloutShows, feedLineShows, teamWaitSeconds, ultHearing, ultSide,
} from './combat/ultimateMeter.js';
import { ultCalloutSetting } from '../display/arenaHudSettings.js';
import { READY_VOLUME, castSounds, meterTexts, ultHearing as H } from './combat/ultimateMeterTable.js';
import { takePorts } from '../ui/ports.js';

const CLOCK = () => performance.now();

function ultSoundId(sound) {
  return typeof sound === 'number' ? sound : ultimateSounds[sound];
}

export class UltimateEvents {
  static PORTS = Object.freeze([
    'client', 'team', 'arena', 'sounds', 'body', 'camera', 'shownAt', 'toast', 'who', 'logWorded', 'warfrontOn', 'fxUltimate', 'touchUltState',
    'ultMeter', 'ultCallout',
  ]);

  #p;
  // Who fired which ultimate (the scoreboard marks it), the Cataclysm
  // wind-ups still sounding, the last Dawn Ward shield sound per caster.
  #firedBy = new Map();
  #windups = new Map();
  #shieldSoundAt = new Map();
  #calloutMerger = new CalloutMerger();
  #stingers = new StingerGate();
  #empowerLoop;
  #shieldEnds;
  #wasReady = false;

  constructor(ports) {
    this.#p = takePorts('The arena\'s ultimate events', ports, UltimateEvents.PORTS);
  }

  // The ultimate `id` fired in this match, or nothing.
  firedBy(id) {
    return this.#firedBy.get(id);
  }

  onUltimateCast(raw) {
    const p = this.#p;
    const { client, sounds } = p;
    const u = ultimateById(raw?.ultimate);
    if (!u) return;
    const now = CLOCK();
    const ev = { ...raw, caster: raw.casterId ?? raw.caster };
    p.fxUltimate(raw, now);
    const me = client.arenaPlayerId;
    const side = ultSide(ev, me, p.team);
    const warfront = p.warfrontOn();
    const point = Number.isFinite(ev.x) ? { x: ev.x, y: ev.y, z: ev.z ?? 0 } : undefined;
    const at = point ? { x: point.x, y: point.y, range: H.soundRange } : undefined;

    if (ev.phase === 6) {
      if (u.id !== 3) return;
      if (ev.targetId === me) sounds?.play?.(ultimateSounds['dawnward-shield']);
      else {
        const t = p.shownAt(ev.targetId);
        const last = this.#shieldSoundAt.get(ev.caster) ?? -Infinity;
        const body = p.body();
        if (t && Math.hypot(t.x - body.x, t.y - body.y) <= H.shieldRange && now - last >= H.shieldEveryMs) {
          this.#shieldSoundAt.set(ev.caster, now);
          sounds?.play?.(ultimateSounds['dawnward-shield'], { x: t.x, y: t.y, range: H.shieldRange });
        }
      }
      return;
    }
    const eye = p.camera() ?? p.body();
    const casterAt = ev.caster === me ? p.body() : p.shownAt(ev.caster);
    const sees = (a, b) => clearLine(p.arena, a.x, a.y, a.z ?? 0, b.x, b.y, b.z ?? 0);
    const hearing = ultHearing(ev, side, eye, casterAt, point, sees);
    const setting = ultCalloutSetting.read();

    if (ev.phase === 0) {
      this.#firedBy.set(ev.caster, u.id);
      const shortSeal = u.id === 5 && (ev.durationMs ?? H.sealFullMs) < H.sealFullMs - H.sealSlackMs;
      if (!shortSeal && hearing.near) {
        const sound = ultSoundId(castSounds[u.id]);
        if (sound !== undefined) {
          const handle = sounds?.play?.(sound, side === 'mine' ? undefined : at);
          if (u.id === 2) this.#windups.set(ev.caster, handle);
        }
        if (this.#stingers.allow(side === 'mine', now, warfront)) {
          sounds?.play?.(ultimateSounds[side === 'enemy' ? 'fire-enemy' : 'fire-ally'], undefined, H.stingerVolume);
        }
      }
      if (calloutShows(u.id, side, setting, hearing.heard, hearing.distance, warfront)) this.#callout(u, ev, side, now, warfront);
    }
    if (ev.phase === 2 || ev.phase === 3) {
      const windup = this.#windups.get(ev.caster);
      this.#windups.delete(ev.caster);
      windup?.stop?.(ev.phase === 3 ? H.interruptFade : undefined);
      if (u.id === 2 && (ev.phase === 2 || hearing.near)) {
        sounds?.play?.(ultimateSounds[ev.phase === 2 ? 'cataclysm-impact' : 'cataclysm-interrupt'], point ? { x: point.x, y: point.y, range: H.strikeRange } : undefined);
      }
    }
    if (feedLineShows(u.id, side, setting)) {
      const line = ultimateFeedLine(ev, u, side);
      if (line) p.logWorded(line, 'kills', undefined, u.id);
    }
  }

  #callout(u, ev, side, now, warfront) {
    const shown = this.#calloutMerger.show(u.name, side === 'mine', now, warfront);
    if (shown.kind === 'held') return;
    if (shown.kind === 'combined') this.#p.ultCallout.showCombined(shown.count, shown.names);
    else this.#p.ultCallout.show(u, side === 'mine' ? undefined : this.#p.who(ev.caster, true), ev.team, side);
  }

  // The own ultimate effects' sounds: the Empowered loop, the Dawn Ward
  // shield that breaks early.
  #effectSounds(now) {
    const { client, sounds } = this.#p;
    const effects = client.ultEffects ?? [];
    const empowered = effects.some((e) => e.kind === 1 && e.remainingMs - (now - (e.since ?? now)) > 0);
    if (empowered && !this.#empowerLoop) {
      this.#empowerLoop = sounds?.loopAt?.(ultimateSounds['empower-loop'], undefined, 1, H.empowerLoop, 1, H.empowerFadeIn) ?? { stop() {} };
    } else if (!empowered && this.#empowerLoop) {
      this.#empowerLoop.stop?.(H.empowerFadeOut);
      this.#empowerLoop = undefined;
      sounds?.play?.(ultimateSounds['empower-end']);
    }
    const shield = effects.find((e) => e.kind === 2);
    if (shield) this.#shieldEnds = (shield.since ?? now) + shield.remainingMs;
    else if (this.#shieldEnds !== undefined) {
      if (this.#shieldEnds - now > H.shieldBreakMs && !client.vitals?.dead) sounds?.play?.(ultimateSounds['dawnward-shield-break']);
      this.#shieldEnds = undefined;
    }
  }

  // The meter, from the client's ultimate state; the moment it turns ready
  // (not off, alive) the "ready" sound and toast.
  updateUltMeter(now) {
    const { client, sounds } = this.#p;
    const s = client.ultimate ?? {};
    const key = keyLabel(keyBindings()?.ultimate?.[0] ?? '') || '';
    const clock = client.now();
    const wait = teamWaitSeconds(s, clock);
    const view = this.#p.ultMeter.update({ id: s.id, charge: s.charge, flags: s.flags, wait, key });
    const ready = Boolean(view?.ready) && !((s.flags ?? 0) & UltimateState.Off) && !client.vitals?.dead;
    if (ready && !this.#wasReady) {
      sounds?.play?.(ultimateSounds.ready, undefined, READY_VOLUME);
      this.#p.toast(meterTexts.readyToast(view.name, key), 'good');
    }
    this.#wasReady = ready;
    this.#p.touchUltState(Boolean(view), (s.charge ?? 0) / 1000, ready && !(wait > 0), meterTexts.touchLabel, view?.id ?? 0);
    this.#effectSounds(now);
  }

  // The arena ends: no loop or wind-up sounds on.
  dispose() {
    this.#empowerLoop?.stop?.(0);
    for (const w of this.#windups.values()) w?.stop?.(0);
  }
}
