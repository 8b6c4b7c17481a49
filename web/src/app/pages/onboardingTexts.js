// The first-time guide's five steps and its card's wording. A line is a
// text, a pair {p, o} (the painted interface's version and the other's), or
// a function of the view {painted, touch, key (action → label), druid, bard}
// giving a text or nothing. Double asterisks mark bold passages.

export const TOUR_STEP_IDS = Object.freeze(['welcome', 'character', 'spells', 'tavern', 'settings']);

// The marks kept with the account's tips.
export const TOUR_MARKS = Object.freeze({
  shown: 'g-shown',
  skip: 'g-skip',
  done: 'g-done',
  passed: (step) => `g-${step}`,
});

// The highest character level that still gets the guide by itself.
export const TOUR_MAX_LEVEL = 3;
// Local-storage key that lets an automated browser get the automatic guide.
export const TOUR_TEST_KEY = 'vq.onboard.test';

// The character step's class lines, in order (class ids of the game's class
// table); the trial classes only when they are offered.
export const TOUR_CLASS_LINES = Object.freeze([
  Object.freeze({ cls: 3, text: 'heals and raises fallen allies, walls and thorns: the toughest body, and every order needs one.' }),
  Object.freeze({ cls: 0, text: 'Ember, Rime and Shard Law - fire, frost and stone: the hardest hitter, the frailest body.' }),
  Object.freeze({ cls: 2, text: 'mind strikes, sparks and lances of light, with leaps, flight and speed.' }),
  Object.freeze({ cls: 1, text: 'Ley, Hollow Law and Runes - darts, glyphs, walls and wards; twice the experience for shrines and pools.' }),
  Object.freeze({ cls: 5, trial: 'druid', text: 'a trial class: roots enemies, mends allies in its groves, fights beside a spirit companion; fire is its weakness.' }),
  Object.freeze({ cls: 6, trial: 'bard', text: 'a trial class: holds one song at a time that lifts every ally near it - speed, mending, spell points or courage - and grows stronger the longer it plays (Crescendo).' }),
]);

export const classLineText = (name, trial, text) => `**${name}**${trial ? ' (trial)' : ''} - ${text}`;

// Where the step's class lines go among its lines.
export const CLASS_LINES = Symbol('class lines');

const po = (p, o) => Object.freeze({ p, o });

export const TOUR_STEPS = Object.freeze([
  Object.freeze({
    id: 'welcome',
    title: 'Welcome to Menhirwarden',
    lines: [
      "Three orders. Three shrines. Guard your order's **shrine** and break the others' - stand close to a shrine to move it.",
      'Take the **pools** to keep your spell points flowing, and **raise** fallen allies so your order stays in the fight.',
    ],
    more: [
      'The orders are **Cinder Vow**, **Moon Veil** and **Reed Vigil**. An order wins by bringing every enemy shrine down while its own stands full.',
      'Fighting, raising, shrines and pools all earn **experience**; levels bring new spells.',
      po('Five short steps. **Skip guide** any time, and open it again with **Guide** (the Sanctum\'s plaque at the top).',
        'Five short steps. **Skip guide** any time, and open it again with **Guide** (the top bar, or the tavern\'s Help).'),
    ],
    actions: [{ id: 'objectives', label: 'Shrines and pools' }],
  }),
  Object.freeze({
    id: 'character',
    title: 'Make a mage',
    lines: [
      po('Click **Create** (or an empty alcove, **Create a mage**): a name, a class and a look.',
        'Click **+ New character**: a name, a class and a look.'),
      CLASS_LINES,
      'New? A **Warden** is the most forgiving (the toughest body, and it heals); an **Elementalist** is the simplest to aim and hits hardest, but falls fast.',
    ],
    more: [
      'You can have up to 8 mages, so try another class any time.',
      po('Each level gives **5 stat points** to spend in the Sanctum (**Stats** beside the selected mage).',
        'Each level gives **5 stat points** to spend in the Sanctum (Spellbook -> Stats).'),
      (v) => (v.druid ? 'The **Druid** is on trial: tell us what you think with **Feedback**.' : undefined),
      (v) => (v.bard ? 'The **Bard** is on trial: tell us what you think with **Feedback**.' : undefined),
    ],
    actions: [{ id: 'classes', label: 'All about the classes' }],
  }),
  Object.freeze({
    id: 'spells',
    title: 'Research and ready spells',
    lines: [
      po('Select your mage, then **Grimoire**: on its **Research** tab, **Research (+2 levels)** spends a pick, then **Save**.',
        "On your mage's card, **Spellbook -> Spell lists**: **Research** spends a pick."),
      'Every level gives a **pick**; a pick takes a list two levels further. A spell is **known** once its list and your level reach it. A new mage has 1 pick.',
      po('On the **Spells** tab click a socket, then a known spell (or drag it there), then **Save**: the sockets are the keys **1** to **=**.',
        '**Readied spells**: click a slot, then a known spell, then **Save**: readied spells sit on the keys **1** to **=**.'),
    ],
    more: [
      'A first loadout: your attack spells on the first keys, then a heal or a wall. Ready nothing and your first known spells are readied for you when you enter an arena.',
      (v) => `In the arena ${v.touch
        ? 'tap a spell on the bar, then **CAST**'
        : `the mouse wheel or **1**-**=** picks the spell and **${v.key('cast')}** casts`}; **K** opens the character sheet to change readied spells (research is only in the Sanctum).`,
      (v) => `Your **ultimate** charges through a match: ${v.touch ? '**ULT**' : `**${v.key('ultimate')}**`} fires it when its meter glows; pick one on the ${v.painted ? "Grimoire's **Spells** tab" : "Spellbook's **Readied spells**"}.`,
      po('The **Loadouts** tab keeps up to four sets of readied spells.',
        '**Loadouts** (with Readied spells) keep up to four sets of readied spells.'),
      '**Reset research** gives every pick back, to try other spells.',
    ],
    actions: [{ id: 'spells', label: 'Spells in detail' }],
  }),
  Object.freeze({
    id: 'tavern',
    title: 'Your first match',
    lines: [
      po('**Enter** takes your mage to the tavern: pick an arena and an order, then **Join**.',
        '**Play** takes your mage to the tavern: pick an arena and an order, then **Enter**.'),
      'Start in a standing arena with few players in it: bots fill the orders, and next to new players they are mostly the gentler ones. Or make a **Private** match with bots to practise.',
      'The **Battlegrounds**, the **Skirmish**, the **Chaos Arena**, **Warfront** and **Player-made** matches are full of experienced players: try them once you know your spells.',
    ],
    more: [
      po("Make a practice match with the tavern's **Create** plaque: any map, **Private**, bots on.",
        'Make a practice match with **Create match**: any map, **Private**, bots on.'),
      po('Leave any time with **L**: your experience is kept.',
        'Leave any time with **L** (or **⚙ -> Leave arena**): your experience is kept.'),
      'Shrines are protected for the first **9 minutes** of a match: fight, raise and take pools meanwhile.',
    ],
    actions: [{ id: 'arenas', label: 'Arena types' }],
  }),
  Object.freeze({
    id: 'settings',
    title: 'Settings worth a look',
    lines: [
      po("**Settings** (the Sanctum's and the tavern's plaque; **F1** in an arena) holds the sound and the look.",
        '**Config** (the top bar; **F1** or the **⚙** in an arena) holds the sound and the look.'),
      po("**Graphics:** in **Display**, **Renderer** and **Character detail** on **Auto** suit most PCs; on a weak one pick **Low** detail, and in an arena's Config **Render scale** **Retail (313 lines)**. Turn on your browser's **hardware acceleration**.",
        "**Graphics:** **Character detail** and, in an arena's Config, **Render scale** on **Auto** adapt to your PC; on a weak one pick **Low** detail and **Retail (313 lines)**. Turn on your browser's **hardware acceleration**."),
      po('**Sound:** in **Audio**, **Master volume**, **Effects volume** and **Music volume**; **M** mutes.',
        '**Sound:** **Master**, **Effects** and **Music**; **M** mutes.'),
      '**Interface:** Classic (the painted screens), Modern or Hybrid (painted screens, Modern arena) - **F10** flips.',
    ],
    more: [
      po('**Renderer**: **Auto** uses the GPU where your browser has hardware WebGL2, else the CPU renderer.',
        "**Renderer** (in an arena's Config): **Auto** uses the GPU where your browser has hardware WebGL2, else the CPU renderer."),
      'Hardware acceleration: Chrome and Edge **Settings -> System -> Use graphics acceleration when available**, then relaunch; Firefox **Settings -> General -> Performance**.',
      po('Keys and mouse: in **Controls**, **Mouse sensitivity**, **Key layout** (Standard or Classic) and **Keys and gamepad**. **Arena HUD size** and **Crosshair** are in **Display**.',
        'Keys and mouse: **Config -> Controls** (keys, mouse buttons, gamepad), **Key layout** (Standard or Classic), **Mouse** sensitivity and **Invert mouse Y**; **HUD size** and **Crosshair** too.'),
      'Your first matches show a few short **tips**, one at a time; the **Tips** setting turns them off or starts them over.',
    ],
    actions: [{ id: 'config', label: po('Open Settings', 'Open Config') }, { id: 'controls', label: 'Controls' }],
  }),
]);

// The card's own wording.
export const tourTexts = Object.freeze({
  region: 'Guide',
  heading: (n, count) => `Guide - step ${n} of ${count}`,
  folded: (n, count, title) => `Guide ${n}/${count}: ${title}`,
  foldedTitle: 'Show the guide again',
  fold: '–',
  foldTitle: 'Fold the guide out of the way (its tab stays here)',
  foldLabel: 'Fold the guide',
  close: '×',
  closeTitle: 'Skip the guide (Help -> Guide opens it again)',
  closeLabel: 'Skip the guide',
  more: 'More',
  less: 'Less',
  skip: 'Skip guide',
  back: 'Back',
  next: 'Next',
  done: 'Done',
  button: 'Guide',
  buttonTitle: 'The first-time guide: making a mage, spells, your first match and the settings, in five short steps',
});
