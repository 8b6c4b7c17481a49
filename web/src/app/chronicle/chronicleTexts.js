// The Chronicle's words that other screens show too.

const counted = (n, one, many) => `${n} ${n === 1 ? one : many}`;

// A character's record in one line, from its statistics row (`matches`,
// `wins`, `losses`, `draws`): "3 wins · 1 loss · 75% won".
export function recordText(row) {
  const matches = Number(row?.matches) || 0;
  if (matches <= 0) return 'No matches yet';
  const wins = Number(row.wins) || 0;
  const losses = Number(row.losses) || 0;
  const draws = Number(row.draws) || 0;
  const parts = [counted(wins, 'win', 'wins'), counted(losses, 'loss', 'losses')];
  if (draws > 0) parts.push(counted(draws, 'draw', 'draws'));
  parts.push(`${Math.floor((wins / matches) * 100 + 0.5)}% won`);
  return parts.join(' · ');
}
