// Derived spells: the spells the game adds to the legacy spell file, each
// built on a base spell; upgrades of legacy spells also carry a tier.
// Written as [id, base] or [id, base, tier].
const rows = [
  [355, 30, 4], [356, 29, 4], [357, 204, 4], [358, 134, 3], [359, 205, 3], [360, 254, 2], [361, 161, 2], [362, 158, 2],
  [363, 126, 2], [364, 125, 2], [365, 163, 2], [366, 307, 2], [367, 309, 2], [368, 310, 2], [369, 164, 2], [370, 126, 3],
  [371, 125, 3], [372, 151, 4], [373, 152, 3], [374, 171, 3], [375, 148, 2], [376, 166, 6], [377, 213, 3], [378, 156, 2],
  [379, 270], [380, 271], [381, 272], [382, 47], [383, 231], [384, 233], [385, 259], [386, 308],
  [387, 261], [388, 232], [389, 233], [390, 332], [391, 317], [392, 266], [393, 265], [394, 266],
  [395, 265], [396, 217], [397, 264], [398, 344], [399, 257], [400, 35], [401, 172], [402, 119],
  [403, 122], [404, 121], [405, 239], [406, 138], [407, 347], [408, 262], [409, 263], [410, 343],
  [411, 344], [412, 338], [413, 343], [414, 344], [415, 183], [416, 121], [417, 146], [418, 314],
  [419, 417], [420, 315], [421, 417], [422, 221], [423, 417], [424, 222], [425, 417], [426, 222],
  [427, 193], [428, 201], [429, 386], [430, 398], [431, 49], [432, 322], [433, 407], [434, 392],
  [435, 382], [436, 11], [437, 74], [438, 384], [439, 49], [440, 202], [441, 407], [442, 157],
  [443, 193], [444, 396], [445, 327], [446, 329], [447, 201], [448, 386], [449, 398], [450, 407],
  [451, 50], [452, 74], [453, 322], [454, 384], [455, 183], [456, 193], [457, 201], [480, 427],
  [481, 428], [482, 438], [483, 433], [484, 456], [485, 438], [486, 442], [487, 443], [488, 451],
  [489, 430], [490, 437], [491, 432], [492, 436], [493, 53], [494, 433], [495, 451], [496, 74],
  [497, 443], [498, 205], [499, 455], [500, 438], [501, 433], [502, 456], [503, 450], [504, 442],
  [505, 443], [506, 438], [507, 447], [508, 448], [509, 449], [510, 438], [511, 441], [512, 457],
  [513, 449], [514, 449], [525, 427], [526, 434], [527, 435], [528, 443], [529, 525], [515, 126],
  [516, 125], [517, 126], [518, 125], [519, 126], [520, 125], [521, 126], [522, 125], [523, 146],
  [524, 147], [530, 193], [531, 444], [532, 444], [533, 201], [534, 444], [535, 193], [536, 436],
  [537, 444], [538, 444], [539, 536], [540, 444], [541, 530], [542, 533], [543, 535], [544, 438],
  [545, 452], [546, 450], [547, 450], [548, 450], [549, 450], [550, 450], [551, 450], [552, 450],
  [553, 450], [554, 450], [555, 450], [556, 450], [557, 450], [558, 450], [559, 450], [560, 450],
  [561, 450], [562, 450], [563, 450], [564, 450], [565, 444], [566, 533], [567, 444], [568, 536],
  [569, 438], [570, 444], [571, 444], [572, 434], [573, 444], [574, 533], [575, 533], [576, 444],
  [577, 444], [578, 193], [579, 444], [580, 444], [581, 444], [582, 533], [583, 444], [584, 444],
  [585, 539], [586, 444], [587, 495], [588, 444], [589, 444], [590, 578], [591, 535], [592, 591],
  [593, 580], [594, 576], [595, 578], [596, 595], [597, 444], [598, 579], [599, 574], [600, 575],
  [601, 582], [602, 583], [603, 589],
];

export const derivedSpells = Object.freeze(rows.map(([id, base, tier]) => Object.freeze(tier ? { id, base, tier } : { id, base })));

// Descriptions of the derived spells of the legacy classes.
export const upgradeDescriptions = Object.freeze({
  258: 'Three hungry darts that bite and drain.',
  270: 'Lay your blessing on another.',
  271: 'Lay your blessing on another.',
  272: 'Lay your blessing on another.',
  355: 'A white-hot lance that outreaches the Torrent.',
  356: 'A shaft of black ice, long and true.',
  357: 'Slate splinters driven like a spear.',
  358: 'The great fire-orb: wider, hungrier.',
  359: 'A sphere of shrapnel that bursts like a quarry.',
  360: 'The ground erupts beneath them, and up they go.',
  361: 'The capstone storm of fire.',
  362: 'A white-out of falling shards.',
  363: 'A stronger call back to the fight.',
  365: 'Three crescents of moonlight, sharpened.',
  366: 'A wider, brighter tide of dawn.',
  369: 'The knell, sung louder.',
  370: 'Breath enough to stand and fight.',
  372: 'A spear of nothing that drinks their power.',
  373: 'A void that swallows light and will.',
  374: 'The loudest glyph you can draw.',
  375: "The ley's own tempest.",
  376: 'The storm-thread at its fullest reach.',
  377: 'A searing thought, held on them.',
  378: 'The sky splits twice.',
  382: 'One mantle against every element, at a lesser weave: 30% less from each for 150 s.',
  383: 'Exhale winter: a close cone that hobbles (slowed 1.5 s).',
  385: "It doesn't just burn: it leaves them gasping (burns 4 s and tires them).",
  388: 'A howling frost-spirit; the struck move as through snowdrifts (slowed 1.5 s).',
  390: 'A pillar of stone, raised in a breath.',
  391: 'The strongest wall a Warden can raise.',
  392: 'Break whatever binds them: clears stun, fear, root, tether, slows and bleeding, then 2 s of Steadfast.',
  394: 'Your lantern finds them, and brings them home: an ally in sight is drawn to your side (once per ally every 12 s).',
  396: 'The whole host, blessed at once: Blessing 50 for 90 s on you and allies near.',
  397: 'A frost flower that holds them fast: rooted 1.2 s (they can turn and cast, not walk).',
  399: 'A rushing river of ley.',
  400: 'Weave the ley into a shell: absorbs the next 20% of your health for 8 s.',
  401: "Step on it, and you'll run: feared 1 s (forced to flee, no casting).",
  403: 'Bind them to the spot for 5 s, or make them pay to leave: straying 192 away snaps it for 30-66 and a slow.',
  405: 'Unwrite them.',
  406: 'No hand but yours moves you: 5 s immune to stun, root, fear, knock-up and being swapped; clears a slow.',
  407: 'Move like a thought: a burst of speed for 3 s.',
  408: 'Their legs forget the way (slowed hard for 2 s).',
  410: 'Trade places, and the fight with them: swap with an ally or enemy in sight (once per body every 8 s).',
  412: 'A slow blade of pure will.',
  413: "Lose them in their own mind: stunned 1 s (no moving, no casting). Breaks a Cataclysm's wind-up.",
  417: 'Hurl a holy flower: it mends the ally it strikes, and blooms over the hurt around where it lands.',
  419: 'A stronger holy flower: it mends as Mend Other III, flies farther and blooms wider.',
  421: 'A stronger holy flower: it mends as Mend Other V, flies farther and blooms wider.',
  423: 'A stronger holy flower: it mends as Mend Other VII, flies farther and blooms wider.',
  425: 'The brightest holy flower: it mends a quarter more than Mend Other VII and blooms across most of a battlefield.',
  515: 'A spark of breath to rise on.',
  517: 'Breath enough to stand steady.',
  519: 'A deep breath, and back into the fray.',
  521: 'Your lantern, poured out whole: they rise unhurt and untouchable for a moment.',
  523: 'A crackling orb of storm-thread that bursts over everyone near where it lands.',
  524: 'A bigger, wilder storm-orb with a wider burst.',
});

// Spells whose root is fixed rather than followed through `base`: the holy
// flowers and storm orbs are roots of their own, and Lantern Rebirth's
// effect borrows the look of spell 46.
export const fixedRoots = Object.freeze({
  417: 417, 419: 419, 421: 421, 423: 423, 425: 425,
  523: 523, 524: 524,
  522: 46,
});

// The breaths that raise a fallen ally. `position` is the list position;
// the percentages are the health, spell points and fatigue given back.
export const breathRanks = Object.freeze([
  Object.freeze({ rank: 1, name: 'Second Breath', id: 126, effectId: 125, position: 1, healthPct: 10, spellPointsPct: 0, fatiguePct: 0 }),
  Object.freeze({ rank: 2, name: 'Kindled Breath', id: 515, effectId: 516, position: 7, healthPct: 30, spellPointsPct: 5, fatiguePct: 15 }),
  Object.freeze({ rank: 3, name: 'Steady Breath', id: 517, effectId: 518, position: 13, healthPct: 45, spellPointsPct: 10, fatiguePct: 25 }),
  Object.freeze({ rank: 4, name: 'Deep Breath', id: 519, effectId: 520, position: 19, healthPct: 60, spellPointsPct: 15, fatiguePct: 35 }),
  Object.freeze({ rank: 5, name: 'Second Breath II', id: 363, effectId: 364, position: 35, healthPct: 75, spellPointsPct: 20, fatiguePct: 50 }),
  Object.freeze({ rank: 6, name: 'Full Breath', id: 370, effectId: 371, position: 47, healthPct: 90, spellPointsPct: 30, fatiguePct: 75 }),
  Object.freeze({ rank: 7, name: 'Lantern Rebirth', id: 521, effectId: 522, position: 21, healthPct: 100, spellPointsPct: 100, fatiguePct: 100 }),
]);

// The grand rebirth: the spell and its effect.
export const GRAND_REBIRTH = 521;
export const GRAND_REBIRTH_EFFECT = 522;

export const rebirthDefaults = Object.freeze({
  immunityMs: 2000,
  costSpellPointsPct: 100,
  costFatiguePct: 100,
  grandLevel: 30,
});

// Thrown heals that bloom where they land. `healsLike` is the legacy mend
// whose heal a hit copies (`healsLikeEffect` its effect); `costPosition` the
// list position whose spell-point cost the flower takes.
export const holyFlowers = Object.freeze([
  Object.freeze({ rank: 1, name: 'Mending Bloom', id: 417, effectId: 418, position: 3, healsLike: 10, healsLikeEffect: 314, costPosition: 3, range: 1024, radius: 128, flightScale: 1, burstScale: 1 }),
  Object.freeze({ rank: 2, name: 'Silver Bloom', id: 419, effectId: 420, position: 7, healsLike: 62, healsLikeEffect: 315, costPosition: 5, range: 1536, radius: 160, flightScale: 1.1, burstScale: 1.15 }),
  Object.freeze({ rank: 3, name: 'Dawn Bloom', id: 421, effectId: 422, position: 13, healsLike: 63, healsLikeEffect: 221, costPosition: 12, range: 2048, radius: 192, flightScale: 1.2, burstScale: 1.3 }),
  Object.freeze({ rank: 4, name: 'Star Bloom', id: 423, effectId: 424, position: 19, healsLike: 64, healsLikeEffect: 222, costPosition: 18, range: 2560, radius: 224, flightScale: 1.3, burstScale: 1.45 }),
  Object.freeze({ rank: 5, name: 'Full Bloom', id: 425, effectId: 426, position: 25, healsLike: 64, healsLikeEffect: 222, costPosition: 20, range: 3072, radius: 256, flightScale: 1.4, burstScale: 1.6, healLevel: 102 }),
]);

export const holyFlowerArt = 'holy-flower';

export const bloomDefaults = Object.freeze({
  primaryPct: 100,
  radius: 128,
  burstPct: 75,
  edgePct: 50,
  maxTargets: 4,
  fatigue: 1.15,
  range: 1024,
});

export const stormOrbs = Object.freeze([
  Object.freeze({ rank: 1, name: 'Storm Orb I', id: 523, position: 12, base: 146, art: 'storm-orb-1', flightScale: 3, burstScale: 1 }),
  Object.freeze({ rank: 2, name: 'Storm Orb II', id: 524, position: 19, base: 147, art: 'storm-orb-2', flightScale: 4, burstScale: 1.5 }),
]);

// The storm orbs' list, "Storm Threads".
export const stormOrbList = 12;

const colour = (r, g, b, amount) => Object.freeze({ rgb: Object.freeze([r, g, b]), amount });

// Any sprite of a spell with a tier, or cast by one.
export const tierLook = Object.freeze({ scale: 1.1, brightness: 1.1, core: colour(255, 236, 200, 0.18) });

// Rank families: sprites of the shared `role` spell drawn by the rank of
// the spell actually cast.
export const rankFamilies = Object.freeze([
  Object.freeze({
    name: "Mind Shock I-IV (the Mindweaver's instant aimed shock; target effect 105, gold-white)",
    role: 105,
    ranks: Object.freeze({
      106: Object.freeze({ scale: 0.9, brightness: 1 }),
      110: Object.freeze({ scale: 1, brightness: 1.12 }),
      72: Object.freeze({ scale: 1.1, brightness: 1.22, core: colour(255, 176, 196, 0.22) }),
      80: Object.freeze({ scale: 1.2, brightness: 1.32, core: colour(255, 168, 200, 0.28), edge: colour(178, 112, 255, 0.5) }),
    }),
  }),
]);

const faint = Object.freeze({ scale: 1, brightness: 0.9, alpha: 0.3, noEmit: true });

// Keyed "{spell}:{field}".
export const faintLooks = Object.freeze({
  '397:imagenum': faint,
  '401:imagenum': faint,
});

// Recolouring by the root spell of a cast, keyed "{spell}:{field}".
export const rootLooks = Object.freeze({
  // Nightsquall: its meteors and ground flames violet like its burst, its smoke a dusky violet.
  241: Object.freeze({
    '244:imagenum': Object.freeze({ scale: 1, brightness: 1, hue: colour(140, 64, 176, 1), core: colour(214, 150, 236, 0.5) }),
    '244:death_imagenum': Object.freeze({ scale: 1, brightness: 1, hue: colour(140, 64, 176, 1), core: colour(214, 150, 236, 0.5) }),
    '186:imagenum': Object.freeze({ scale: 1, brightness: 1, hue: colour(110, 90, 130, 1) }),
  }),
});

// Per-channel multipliers of the lighting of a spell's sprites.
export const spellColourScales = Object.freeze({
  391: Object.freeze([0.86, 1, 0.9]),
});

const stop = (at, r, g, b) => Object.freeze({ at, rgb: Object.freeze([r, g, b]) });

export const wallRamps = Object.freeze({
  // Ley Wall: luminous moon-cyan.
  154: Object.freeze({ lo: 40, hi: 200, alpha: 1, ramp: Object.freeze([stop(0, 50, 106, 118), stop(0.45, 144, 217, 221), stop(1, 218, 248, 239)]) }),
  // Hollow Wall: dark see-through void, faint violet edge.
  155: Object.freeze({ lo: 40, hi: 200, alpha: 0.62, ramp: Object.freeze([stop(0, 5, 3, 9), stop(0.5, 16, 10, 26), stop(0.8, 69, 54, 83), stop(1, 144, 121, 193)]) }),
});
