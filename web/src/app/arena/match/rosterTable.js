// Texts of the arena's player list.

export const playerListTexts = Object.freeze({
  inArena: (n) => `${n} in arena`,
  noBots: ' - no bots',
  noBotsTitle: 'The players here chose a match without bots: /bots on brings them in.',
  counts: (shrines, pools) => `Shrines ${shrines} · Pools ${pools}`,
  you: ' (you)',
  dead: ' (dead)',
  everyone: 'Everyone (free for all)',
  more: (n) => `and ${n} more of your team (Tab)`,
  deadCount: (n) => `${n} dead`,
  noneDead: 'No one is dead',
  call: 'call',
  raise: 'raise',
  callTitle: (s) => `Past ${s} s: Lantern Call reaches this ghost`,
  raiseTitle: (s) => `A ghost of your team: Second Breath raises it (Lantern Call from ${s} s)`,
  deadRowTitle: (name, time, reaches) => `${name}: dead ${time}${reaches ? ' - Lantern Call reaches it' : ''}`,
  enemyRowTitle: (name, time) => `${name} (enemy): dead ${time}`,
  label: 'Players',
});
