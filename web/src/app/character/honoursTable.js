// The weekly honours: the number the server sends for each, its name and
// what it rewards, and the laurel's words.

export const honourTexts = Object.freeze({
  honour: (name, rewards) => `Weekly Honour: ${name} - ${rewards} last week`,
});

export const weeklyHonours = Object.freeze([
  Object.freeze({ id: 'lifebringer', wire: 1, name: 'Lifebringer', rewards: 'the most healing given and teammates raised' }),
  Object.freeze({ id: 'menhirwarden', wire: 2, name: 'Stonebreaker', rewards: 'the most enemy shrines brought down' }),
  Object.freeze({ id: 'poolwarden', wire: 3, name: 'Poolwarden', rewards: 'the most pools taken for the team' }),
  Object.freeze({ id: 'monsterhunter', wire: 4, name: 'Monster Hunter', rewards: 'the most monsters slain (the Halloween monsters and Chaos Goblins)' }),
  Object.freeze({ id: 'ironmage', wire: 5, name: 'Iron Mage', rewards: 'the most matches finished' }),
  Object.freeze({ id: 'risingstar', wire: 6, name: 'Rising Star', rewards: 'the most levels gained' }),
  Object.freeze({ id: 'duelist', wire: 7, name: 'Duelist', rewards: 'the best kills per death against players' }),
]);
