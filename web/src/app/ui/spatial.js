// Spatial focus: which candidate an arrow key moves to. Pure.

const DIRECTIONS = {
  ArrowLeft: { x: -1, y: 0 },
  ArrowRight: { x: 1, y: 0 },
  ArrowUp: { x: 0, y: -1 },
  ArrowDown: { x: 0, y: 1 },
};

export function arrowDirection(key) {
  return DIRECTIONS[key] || null;
}

// `from` is the centre of the focused element, `centres` those of the
// candidates. Gives the index of the winner, or -1. Candidates less than
// 2 px ahead are not ahead at all; the score weighs drifting sideways 2.2
// times more than going further.
export function nearestInDirection(from, centres, direction) {
  let best = -1;
  let bestScore = Infinity;
  centres.forEach((c, i) => {
    const dx = c.x - from.x;
    const dy = c.y - from.y;
    const along = dx * direction.x + dy * direction.y;
    if (along <= 2) return;
    const across = Math.abs(dx * direction.y - dy * direction.x);
    const score = along + 2.2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = i;
    }
  });
  return best;
}
