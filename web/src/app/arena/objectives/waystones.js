// The Warfront's waystones in the world: with the waystone art, each stone
// in its current set (a one-off shot when it changes hands) with its floor
// ring lit by the meter, and the banners of held stones; without it, the
// Keystone shrine's look at three-quarter size ringed by the spell-skin ring
// decal or by twenty flames.

import { StoneState } from '../../../../engine/src/rules/warfront.js';

export const WAYSTONE = Object.freeze({
  shotFrames: 8, shotMs: 80, phaseMs: 377, bannerMs: 530, flashMs: 160, sectors: 20, ringRise: 0.5,
  standInScale: 0.75, standInFrameMs: 120, standInFrames: 8, decalFrameMs: 100, flameStepMs: 90,
  litGlow: 31, litScale: 0.6, unlitGlow: 12, unlitScale: 0.3, flameSpell: 2, flameField: 'meteor_circle',
});
const WARD_TINTS = Object.freeze(['ward-neutral', 'ward-cinder', 'ward-moon', 'ward-reed']);
const FLAME_COLOURS = Object.freeze([[214, 222, 232], [240, 112, 60], [110, 196, 255], [130, 224, 100]]);

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
const colourOf = (s) => s.owner || (s.meter > 0 ? s.capturer : 0) || 0;
const litOf = (s) => clamp(Math.ceil((clamp(s.meter ?? 0, 0, 100) / 100) * WAYSTONE.sectors), 0, WAYSTONE.sectors);

// The last owner of each stone index and the shot that runs when one changes.
export class WaystoneAnimator {
  #owners = new Map();
  #shots = new Map();

  // {set, frame, team, fill?, event?} of stone `index` at `now`; `slot`
  // (set) gives {frames, frameMs} of a set of the art, when known.
  update(index, stone, now, slot = () => undefined) {
    const owner = stone.owner ?? 0;
    if (this.#owners.has(index) && this.#owners.get(index) !== owner) {
      const old = this.#owners.get(index);
      this.#shots.set(index, owner ? { kind: 'captured', team: owner, start: now } : { kind: 'neutralised', team: old, start: now });
    }
    this.#owners.set(index, owner);
    const shot = this.#shots.get(index);
    if (shot) {
      const frame = Math.floor((now - shot.start) / WAYSTONE.shotMs);
      if (frame < WAYSTONE.shotFrames) return { set: shot.kind, frame: Math.max(0, frame), team: shot.team, event: { kind: shot.kind, frame: Math.max(0, frame) } };
      this.#shots.delete(index);
    }
    let set;
    let team = owner;
    let fill;
    if (stone.state === StoneState.Contested) {
      set = 'contested';
      team = colourOf(stone);
    } else if (owner && stone.meter >= 100) set = 'owned-idle';
    else if (!owner && !(stone.meter > 0)) {
      set = 'neutral-idle';
      team = 0;
    } else {
      set = 'capturing';
      team = colourOf(stone);
      fill = clamp((stone.meter ?? 0) / 100, 0, 1);
    }
    const s = slot(set);
    const frames = s?.frames ?? 1;
    const frameMs = s?.frameMs ?? 100;
    const frame = Math.floor((now + (index % 256) * WAYSTONE.phaseMs) / frameMs) % frames;
    const out = { set, frame, team };
    if (fill !== undefined) out.fill = fill;
    return out;
  }

  reset() {
    this.#owners.clear();
    this.#shots.clear();
  }

  get state() {
    return { owners: Object.fromEntries(this.#owners), shots: Object.fromEntries(this.#shots) };
  }
}

// The billboards of the stones and banners with the waystone art.
// `animator` is a WaystoneAnimator; `slot` (set) → the art's set timing.
export function waystoneArtBillboards(stones, banners, now, animator, slot = () => undefined) {
  const out = [];
  (stones ?? []).forEach((s, i) => {
    const look = animator.update(i, s, now, slot);
    const waystone = { set: look.set, frame: look.frame, team: look.team };
    if (look.fill !== undefined) waystone.fill = look.fill;
    out.push({ x: s.x, y: s.y, z: s.z, imagenum: 0, noTarget: true, waystone, team: look.team });
    let ring;
    if (look.event) ring = { team: look.team, lit: 0, event: look.event };
    else if (s.state === StoneState.Contested) ring = { team: colourOf(s), lit: WAYSTONE.sectors, flash: Math.floor(now / WAYSTONE.flashMs) % 2 === 0 };
    else ring = { team: colourOf(s), lit: litOf(s), flash: false };
    out.push({ x: s.x, y: s.y, z: s.z + WAYSTONE.ringRise, noTarget: true, decal: { art: 'waystone-ring', part: 'ring', size: 2 * s.radius, ring } });
  });
  (banners ?? []).forEach((b, i) => {
    const stone = stones?.[b.stone];
    const timing = slot('banner');
    const frames = timing?.frames ?? 1;
    const frame = Math.floor((now + i * WAYSTONE.bannerMs) / (timing?.frameMs ?? 100)) % frames;
    const team = stone?.owner ?? 0;
    out.push({ x: b.x, y: b.y, z: b.z, imagenum: 0, noTarget: true, waystone: { set: 'banner', frame, team }, team });
  });
  return out;
}

// Stand-ins while the waystone art is not ready. `art` {ringDecal (whether
// the spell-skin ring decal is ready), flame (the flame image number)}.
export function waystoneSubstitutes(stones, now, art = {}) {
  const out = [];
  for (const s of stones ?? []) {
    const team = colourOf(s);
    const empty = !s.owner && !(s.meter > 0);
    const health = empty ? 0 : Math.max(1, s.meter ?? 0);
    out.push({
      x: s.x, y: s.y, z: s.z, noTarget: true, drawScale: WAYSTONE.standInScale, team,
      keystone: { state: empty ? 'broken' : health <= 33 ? '33' : health <= 66 ? '66' : '100', frame: Math.floor(now / WAYSTONE.standInFrameMs) % WAYSTONE.standInFrames, team },
    });
    if (art.ringDecal) {
      out.push({ x: s.x, y: s.y, z: s.z + WAYSTONE.ringRise, noTarget: true, decal: { art: 'waystone-ring', part: 'flight', size: 2 * s.radius, frame: Math.floor(now / WAYSTONE.decalFrameMs) } });
      continue;
    }
    const contested = s.state === StoneState.Contested;
    const flashNeutral = contested && Math.floor(now / WAYSTONE.flashMs) % 2 === 0;
    const lit = contested ? WAYSTONE.sectors : litOf(s);
    for (let d = 0; d < WAYSTONE.sectors; d++) {
      const angle = (d / WAYSTONE.sectors) * 2 * Math.PI - Math.PI / 2;
      const on = d < lit;
      const order = on && !flashNeutral ? team : 0;
      const [r, g, b] = FLAME_COLOURS[order] ?? FLAME_COLOURS[0];
      out.push({
        x: s.x + Math.cos(angle) * s.radius, y: s.y + Math.sin(angle) * s.radius, z: s.z, noTarget: true,
        imagenum: art.flame ?? 0, step: Math.floor(now / WAYSTONE.flameStepMs) + d, height: 0,
        glow: on ? WAYSTONE.litGlow : WAYSTONE.unlitGlow, drawScale: on ? WAYSTONE.litScale : WAYSTONE.unlitScale,
        tintName: WARD_TINTS[order], fx: { spell: WAYSTONE.flameSpell, field: WAYSTONE.flameField },
        colours: { core: [r, g, b], edge: [r, g, b], amounts: [0.8, 0.95], scale: 1, brightness: 1.1 },
      });
    }
  }
  return out;
}
