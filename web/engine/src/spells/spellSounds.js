// Which sounds a spell makes beyond its flight: the sounds of a dispell and
// whether a spell in flight passes a body closely enough for its miss sound.
// The spell effects and the arena's event handlers share these rules.

const prop = (get, field) => {
  const value = Number(get(field));
  return Number.isFinite(value) ? value : 0;
};

export function spellSoundRange(get) {
  return Math.max(prop(get, 'sound_range'), prop(get, 'death_sound_range'), prop(get, 'effect_sound_range'));
}

// The sounds of a dispell: the caster hears its cast and effect sounds
// without position, everyone else the effect sound at the spell's range.
export function spellSounds(get, ownCast) {
  const effect = prop(get, 'effect_sound');
  if (ownCast) {
    const cast = prop(get, 'cast_sound');
    return [...(cast > 0 ? [{ id: cast }] : []), ...(effect > 0 ? [{ id: effect }] : [])];
  }
  return effect > 0 ? [{ id: effect, range: spellSoundRange(get) }] : [];
}

export function flightNear(flight, body) {
  return Math.abs(flight.x - body.x) < 64
    && Math.abs(flight.y - body.y) < 64
    && flight.z < body.z + 80
    && flight.z + flight.height > body.z - body.height - 64;
}
