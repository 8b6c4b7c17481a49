// The Web Audio graph: the effects and the ducked music bus into the master,
// then a limiting compressor and a make-up gain into the speakers; the
// player's settings set the buses' levels.
import { dbToGain } from './soundRules.js';

const MAKEUP_GAIN = dbToGain(-2.9);
const GLIDE = 0.02;

// Gives the graph's nodes {effects, musicBus, musicDuck, master, compressor, makeup}.
export function buildGraph(ctx) {
  const effects = ctx.createGain();
  const musicBus = ctx.createGain();
  const musicDuck = ctx.createGain();
  const master = ctx.createGain();
  const compressor = ctx.createDynamicsCompressor();
  const makeup = ctx.createGain();
  compressor.threshold.value = -6;
  compressor.knee.value = 3;
  compressor.ratio.value = 20;
  compressor.attack.value = 0.002;
  compressor.release.value = 0.12;
  makeup.gain.value = MAKEUP_GAIN;
  musicDuck.gain.value = 1;
  effects.connect(master);
  musicBus.connect(musicDuck);
  musicDuck.connect(master);
  master.connect(compressor);
  compressor.connect(makeup);
  makeup.connect(ctx.destination);
  return { effects, musicBus, musicDuck, master, compressor, makeup };
}

// The sliders are heard squared; a song's own gain scales the music bus.
export function busLevels(settings, musicGain) {
  return {
    master: settings.muted ? 0 : settings.master ** 2,
    effects: settings.effects ** 2,
    musicBus: settings.music ** 2 * musicGain,
  };
}

export function applyVolumes(nodes, settings, musicGain, now) {
  for (const [bus, level] of Object.entries(busLevels(settings, musicGain))) nodes[bus].gain.setTargetAtTime(level, now, GLIDE);
}
