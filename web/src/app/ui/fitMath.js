// The step rule of text fitting. Pure: `fits(size)` says whether the text
// fits at a font size.

export const FIT_STEP = 0.25;

// Lowers the size in quarter-pixel steps from `base` while the text does not
// fit and the size is above `floor`.
export function shrinkSize(base, floor, fits) {
  let size = base;
  while (!fits(size) && size > floor) size -= FIT_STEP;
  return size;
}

// The candidate kept by fitFirst: the first that fits at some size down to
// size × ratio, else the last one at size × ratio.
export function firstFitting(candidates, size, ratio, fits) {
  const floor = size * ratio;
  for (const text of candidates) {
    const s = shrinkSize(size, floor, (n) => fits(text, n));
    if (fits(text, s)) return { text, size: s };
  }
  return { text: candidates[candidates.length - 1], size: floor };
}
