// The tips of the loading stage.
export const LOADING_TIPS = Object.freeze([
  'Stand close to a shrine to move it: your own back to full power, an enemy\'s down.',
  'Standing in a pool claims it for your order.',
  'Hold Tab for the scoreboard; Q opens the quests in the tavern.',
  'A fallen shrine means its order cannot rise in Elysium.',
  'Spell points refill by themselves while you wait.',
  'Choose your order in the tavern before each match.',
]);
