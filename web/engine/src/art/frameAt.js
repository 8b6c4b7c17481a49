// The frame of a spell-effect pack animation at an age. One rule for the
// effect drawers, the pack and the renderers, so that an effect's frame is
// the same wherever it is chosen.

// The index of the frame showing `age` milliseconds into an animation whose
// frames last `frameMs` (a list of milliseconds each), or -1 for nothing: an
// empty list, or a one-shot past its end when it is not held. Ages before
// the start count as 0; a looping animation wraps round its total.
export function frameAt(frameMs, loop, age, hold = true) {
  const count = frameMs?.length ?? 0;
  if (count === 0) return -1;
  let total = 0;
  for (let i = 0; i < count; i++) total += Math.max(0, Number(frameMs[i]) || 0);
  let t = Math.max(0, Number(age) || 0);
  if (loop) {
    t = total > 0 ? t % total : 0;
  } else if (t >= total) {
    return hold ? count - 1 : -1;
  }
  let run = 0;
  for (let i = 0; i < count; i++) {
    run += Math.max(0, Number(frameMs[i]) || 0);
    if (run > t) return i;
  }
  // Only a loop of frames that all last 0 gets here.
  return 0;
}

// The length of an animation in milliseconds.
export function animationLength(frameMs) {
  let total = 0;
  for (const ms of frameMs ?? []) total += Math.max(0, Number(ms) || 0);
  return total;
}
