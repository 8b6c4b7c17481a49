// The player's guide, "How to play": sections of paragraphs ({p}), lists
// ({list}) and two-column tables ({table, head}). Texts may mark bold with
// two asterisks on each side; there is no other markup. The "controls"
// section is a placeholder: it is built from the live bindings each time.
export const CONTROLS_SECTION = 'controls';

export const GuideSections = Object.freeze([
  {
    id: 'goal',
    title: 'The goal',
    blocks: [
      { p: 'Menhirwarden is an arena battle between three orders of mages. Each match is won by the order that reaches the goal of its arena type first.' },
      { p: 'You fight with spells: each class has its own, and research in the Sanctum opens more of them.' },
      { p: 'Falling is not the end: a fallen mage can be **raised** by a friend or returns after a short wait.' },
    ],
  },
  {
    id: 'start',
    title: 'Getting started',
    blocks: [
      { list: [
        '**Sign in** and choose a name for your mage.',
        '**Pick a class** in the Sanctum; you can change it between matches.',
        '**Join a match** from the tavern: the next arena in the rotation starts when enough players are ready.',
        '**Read the tips** that appear during your first matches.',
      ] },
    ],
  },
  {
    id: 'classes',
    title: 'The four classes',
    blocks: [
      { table: [
        ['Warden', 'Stands in front: shields, stuns and a strong hold on shrines.'],
        ['Seer', 'Heals and raises the fallen; weak alone, priceless in a group.'],
        ['Stormcaller', 'Strikes from afar with lightning and wind.'],
        ['Thornblade', 'Fast and close: snares, bleeds and quick escapes.'],
      ], head: ['Class', 'Role'] },
      { p: 'Every class can win every arena type; groups of mixed classes do best.' },
      { p: 'A class keeps its own spellbook and research.' },
      { p: 'Try each class in a few matches before settling on one.' },
    ],
  },
  {
    id: 'spells',
    title: 'Spells and research',
    blocks: [
      { p: 'Spells sit in your spellbook and in the slots of the action bar.' },
      { list: [
        '**Casting** takes mana; mana comes back over time.',
        '**Research** in the Sanctum opens new spells and stronger forms of old ones.',
        '**Ultimates** charge during a match and change a fight when used well.',
      ] },
    ],
  },
  {
    id: 'objectives',
    title: 'Shrines, pools and Elysium',
    blocks: [
      { p: '**Shrines.** Stand by a shrine to turn it to your order; held shrines score over time.' },
      { p: '**Pools.** Stand in a pool to recover health and mana faster.' },
      { p: '**Elysium.** The heart of some arenas: the order that holds it at the end wins.' },
      { p: 'Objectives are marked on the map and in the match information.' },
    ],
  },
  {
    id: 'modes',
    title: 'Match types and arenas',
    blocks: [
      { table: [
        ['Skirmish', 'Fallen mages return; the order with the most kills wins.'],
        ['Shrines', 'Hold shrines to score; the first order to the target wins.'],
        ['Last stand', 'No returning: the last order standing wins.'],
      ], head: ['Type', 'How it is won'] },
      { p: 'The arena and its type are shown in the tavern before the match begins.' },
    ],
  },
  {
    id: 'arena-types',
    title: 'Arena types',
    blocks: [
      { p: 'A match type tag names an arena\'s type wherever it is listed. Hold it, tap it or give it the focus to read how that arena is won.' },
      { p: 'Arena types differ in teams, raising, shrines and pools, health regeneration and time.' },
      { list: [
        '**Teams:** three orders, or every mage for themselves.',
        '**Raising:** on or off.',
        '**Time:** a fixed length, or until a goal is reached.',
      ] },
      { table: [
        ['Small rotation', 'Up to 12 mages.'],
        ['Large rotation', 'Up to 36 mages.'],
      ], head: ['Rotation', 'Size'] },
      { p: 'The rotation chooses the next arena by the number of players waiting.' },
    ],
  },
  {
    id: 'warfront',
    title: 'Warfront',
    blocks: [
      { p: 'The warfront tracks how the orders fare across many matches.' },
      { list: [
        'Every win moves your order\'s front forward.',
        'The front resets at the end of each season.',
      ] },
    ],
  },
  {
    id: 'first-match',
    title: 'Your first match',
    blocks: [
      { p: 'Your first matches are gentle: tips point at what matters.' },
      { list: [
        'Stay near your order.',
        'Use your strongest spell when an enemy is low.',
        'Step into a pool when your health is low.',
      ] },
    ],
  },
  {
    id: 'settings',
    title: 'Settings worth a look',
    blocks: [
      { p: 'Open the **Config** menu from the top bar or in the arena.' },
      { table: [
        ['Mouse', 'Sensitivity and the pitch lock.'],
        ['Controls', 'Keys, gamepad and touch.'],
        ['Interface', 'Style, HUD size and tips.'],
      ], head: ['Setting', 'What it changes'] },
    ],
  },
  { id: CONTROLS_SECTION, title: 'Controls', blocks: [] },
  {
    id: 'tips',
    title: 'Tips for new players',
    blocks: [
      { list: [
        'Watch the minimap: shrines change hands quickly.',
        'Keep some mana for an escape.',
        'Raise fallen friends when it is safe.',
      ] },
    ],
  },
]);
