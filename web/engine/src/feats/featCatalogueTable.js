// Every feat the server knows, family by family, in catalogue order, so that
// the page knows a feat's icon and tier from its name alone.
//
// A series row ({series}) makes one feat per threshold n: the id is `id`
// with "{n}" replaced; tiers follow `steps` (the tier rule: 1 plus the
// steps n reaches) or are listed in `tiers`; the description is `first` for
// the first threshold and `each` for the others, or listed in
// `descriptions`. Descriptions may hold "{n}" (the threshold in English
// digit grouping), "{chain}" (the kill-chain name of n) and "{aClass}" (the
// class name with "a" or "an"). A single row is one feat. `criteria` is the
// server's counter with its conditions: `who` ("players", "bots", "all"),
// `mode` ("ctf", "bg") and `class`.

const KILL_STEPS = [1, 5, 10, 25, 50, 100, 500, 1000, 2000, 5000, 10000];
const MASTERY_STEPS = [5, 10, 15, 20, 25, 30, 35, 40, 43];
const MASTERY_RANKS = ['Novice', 'Adept', 'Scholar', 'Expert', 'Master', 'Grandmaster', 'Luminary', 'Paragon', 'Apotheosis'];
const ranked = (prefix) => MASTERY_RANKS.map((rank) => `${prefix} ${rank}`);

const DRUID = 5;
const BARD = 6;

// A single feat: id, name, category, icon, tier, counter, threshold,
// description, and further criteria or `hidden`.
const one = (id, name, category, icon, tier, counter, threshold, description, more = {}) => ({
  id, name, category, icon, tier, counter, threshold, description, ...more,
});

const masterySeries = (legacyKey, prefix, glyph, cls) => ({
  series: true,
  id: `class-${legacyKey}-{n}`,
  category: 'mastery',
  thresholds: MASTERY_STEPS,
  names: ranked(prefix),
  icon: `glyph:${glyph}`,
  steps: [10, 20, 30, 40],
  each: 'Reach level {n} as {aClass}.',
  counter: 'level',
  class: cls,
});

export const featCatalogueRows = [
  // Kills.
  {
    series: true, id: 'kills-players-{n}', category: 'kills', thresholds: KILL_STEPS,
    names: ['First Blood', 'Duelist', 'Spellslinger', 'Battlemage', 'War Wizard', 'Centurion of Storms', 'Mage Hunter', 'Scourge of the Arena', 'Stormbringer', 'Archmage of War', 'Legend of the Spellstorm'],
    icon: 'rune:esh', steps: [10, 50, 500, 2000], first: 'Kill your first player.', each: 'Kill {n} players.', counter: 'kills', who: 'players',
  },
  {
    series: true, id: 'kills-bots-{n}', category: 'kills', thresholds: KILL_STEPS,
    names: ['Practice Target', 'Puppet Breaker', 'Construct Crusher', 'Scarecrow Scourge', 'Golem Grinder', 'Automaton Bane', 'Clockwork Reaper', 'Bane of Constructs', 'Gearbreaker', 'Unmaker of Golems', 'The Tireless'],
    icon: 'rune:jor', steps: [10, 50, 500, 2000], first: 'Kill your first bot.', each: 'Kill {n} bots.', counter: 'kills', who: 'bots',
  },
  {
    series: true, id: 'kills-all-{n}', category: 'kills', thresholds: KILL_STEPS,
    names: ['First Spark', 'Kindling', 'Flame', 'Blaze', 'Inferno', 'Wildfire', 'Firestorm', 'Cataclysm', 'Armageddon', 'Apocalypse', 'The Spellstorm'],
    icon: 'rune:fen', steps: [10, 50, 500, 2000], first: 'Kill your first foe, player or bot.', each: 'Kill {n} foes, players or bots.', counter: 'kills', who: 'all',
  },
  {
    series: true, id: 'multikill-{n}', category: 'kills', thresholds: [2, 3, 4, 5, 6, 7, 8, 9, 10],
    names: ['Double Cast', 'Triple Hex', 'Fourfold Fury', 'Pentacle of Ruin', 'Hexstorm', 'Seventh Seal', 'Eightfold Doom', 'Ninefold Night', 'Decimation'],
    icon: 'rune:bel', tiers: [1, 1, 2, 2, 3, 3, 4, 4, 5], each: '{chain}: kill {n} foes, each within 6 s of the last.', counter: 'bestChain',
  },

  // Victories.
  {
    series: true, id: 'wins-{n}', category: 'victories', thresholds: [1, 5, 10, 25, 50, 100, 250, 500],
    names: ['First Triumph', 'Victor', 'Conqueror', 'Warlord', 'Champion of the Shrines', 'Grand Champion', 'Undying Banner', 'Eternal Victor'],
    icon: 'rune:ith', steps: [10, 50, 250, 500], first: 'Win your first match, in any arena.', each: 'Win {n} matches, in any arena.', counter: 'wins',
  },
  one('wins-ctf-1', 'Orbwarden', 'victories', 'rune:gor', 2, 'wins', 1, 'Win a capture-the-flag match.', { mode: 'ctf' }),

  // Battlegrounds.
  {
    series: true, id: 'bg-finished-{n}', category: 'battlegrounds', thresholds: [1, 5, 10, 15, 25, 50, 100],
    names: ['Into the Fray', 'Field Veteran', 'Seasoned Campaigner', 'Warband Regular', 'Grizzled Campaigner', 'Hero of the Fields', 'Eternal Campaigner'],
    icon: 'rune:heth', steps: [10, 25, 50, 100], first: 'Finish a Battlegrounds match (won, lost or drawn).', each: 'Finish {n} Battlegrounds matches.', counter: 'matches', mode: 'bg',
  },
  {
    series: true, id: 'bg-won-{n}', category: 'battlegrounds', thresholds: [1, 5, 10, 15, 25, 50, 100],
    names: ['Battlegrounds Victor', 'Fieldmaster', 'Banner of the Fields', 'Lord of the Fields', 'Warmaster', 'Conqueror of Realms', 'Emperor of the Battlegrounds'],
    icon: 'rune:or', steps: [5, 15, 25, 50], first: 'Win a Battlegrounds match.', each: 'Win {n} Battlegrounds matches.', counter: 'wins', mode: 'bg',
  },

  // Levels and class mastery.
  {
    series: true, id: 'level-{n}', category: 'levels', thresholds: [2, 5, 10, 15, 20, 25, 30, 35, 40, 43],
    names: ['Apprentice', 'Initiate', 'Journeyman', 'Adept', 'Magus', 'Sorcerer', 'Wizard', 'Archmage', 'High Archmage', 'Ascendant'],
    icon: 'rune:lor', steps: [10, 20, 30, 40], first: 'Reach level 2: your first level-up.', each: 'Reach level {n}, with any character.', counter: 'level',
  },
  masterySeries('thaumaturge', 'Elemental', 'elementalist', 0),
  masterySeries('glyphist', 'Arcane', 'runewright', 1),
  masterySeries('seer', 'Mind', 'mindweaver', 2),
  masterySeries('votary', 'Holy', 'warden', 3),

  // Defeats.
  {
    series: true, id: 'losses-{n}', category: 'defeats', thresholds: [1, 5, 10, 25, 50, 100],
    names: ['Humbled', 'Bruised Pride', 'Hard Lessons', 'Stubborn', 'Glutton for Punishment', 'Unbowed'],
    icon: 'rune:mor', steps: [10, 25, 50, 100],
    descriptions: [
      'Lose your first match. It happens to every mage.',
      'Lose 5 matches - and come back for more.',
      'Lose 10 matches. Wisdom is bought in defeat.',
      'Lose 25 matches and keep casting.',
      'Lose 50 matches. The shrines know your name.',
      'Lose 100 matches and never give up.',
    ],
    counter: 'losses',
  },
  one('deaths-1', 'Elysium Bound', 'defeats', 'rune:dor', 1, 'deaths', 1, 'Die for the first time, to a player or a bot.', { who: 'all' }),
  one('deaths-100', 'Frequent Flier to Elysium', 'defeats', 'rune:dor', 3, 'deaths', 100, 'Die 100 times. The heralds wave when you arrive.', { who: 'all', hidden: true }),
  one('draws-1', 'Stalemate', 'defeats', 'rune:kel', 1, 'draws', 1, 'Finish a match that nobody won.'),

  // Special.
  one('raises-1', 'Lifegiver', 'special', 'rune:bel', 1, 'raises', 1, 'Raise a fallen teammate, player or bot.', { who: 'all' }),
  one('raises-25', 'Shepherd of Souls', 'special', 'rune:bel', 3, 'raises', 25, 'Raise 25 fallen teammates.', { who: 'all' }),
  one('shrines-1', 'Stonebreaker', 'special', 'art:stonebreaker', 2, 'shrines', 1, 'Bring an enemy shrine down.'),
  one('shrines-10', 'Desecrator', 'special', 'art:desecrator', 3, 'shrines', 10, 'Bring 10 enemy shrines down.'),
  one('pools-1', 'Wellspring', 'special', 'rune:cev', 1, 'pools', 1, 'Take a pool for your team.'),
  one('captures-1', 'Orb Thief', 'special', 'rune:pel', 2, 'captures', 1, 'Capture an enemy orb (capture the flag).'),
  one('captures-10', 'Orb Hoarder', 'special', 'rune:pel', 3, 'captures', 10, 'Capture 10 enemy orbs.'),
  one('elements-thaumaturge', 'Elemental Trinity', 'special', 'glyph:elementalist', 3, 'elements', 3, 'As an Elementalist, kill with fire, cold and earth.', { class: 0, hidden: true }),
  one('elements-glyphist', 'Void and Mana', 'special', 'glyph:runewright', 2, 'elements', 2, 'As a Runewright, kill with both mana and the void.', { class: 1, hidden: true }),
  one('bestkills-10', 'Rampage', 'special', 'rune:ner', 2, 'bestKills', 10, 'Kill 10 foes in one match.'),
  one('bestkills-25', 'Unstoppable', 'special', 'rune:ner', 4, 'bestKills', 25, 'Kill 25 foes in one match.', { hidden: true }),
  one('classes-4', 'Four Paths', 'special', 'glyph:paths', 3, 'classes', 4, 'Finish a match with each class: Elementalist, Runewright, Mindweaver, Warden.'),
  one('goblins-1', 'Goblin Slayer', 'special', 'rune:gor', 2, 'goblins', 1, 'Slay a Chaos Goblin, or help bring one down (an arena event).'),
  one('goblins-5', 'Goblin Hunter', 'special', 'rune:gor', 3, 'goblins', 5, 'Slay or help bring down 5 Chaos Goblins.'),
  one('goblins-25', 'Bane of Goblins', 'special', 'rune:gor', 4, 'goblins', 25, 'Slay or help bring down 25 Chaos Goblins.'),
  one('monsters-1', 'Monster Hunter', 'special', 'rune:gor', 2, 'monsters', 1, 'Slay a Halloween or harvest monster, or help bring one down (an arena event).'),
  one('monsters-25', 'Monster Hunter II', 'special', 'rune:gor', 3, 'monsters', 25, 'Slay or help bring down 25 Halloween or harvest monsters.'),
  one('monsters-100', 'Monster Hunter III', 'special', 'rune:gor', 4, 'monsters', 100, 'Slay or help bring down 100 Halloween or harvest monsters.'),
  one('shares-1', 'Herald of the Orders', 'special', 'rune:jor', 1, 'shares', 1, 'Share your match results: a picture, a link or a post to Discord.'),

  // Escort.
  one('escort-matches-1', 'First Escort', 'escort', 'rune:heth', 1, 'escMatches', 1, "Finish an escort match: see the Keystone Cradle's road to its end."),
  one('escort-matches-5', 'Road Companion', 'escort', 'rune:heth', 1, 'escMatches', 5, 'Finish 5 escort matches.'),
  one('escort-matches-25', 'Cradle Veteran', 'escort', 'rune:heth', 3, 'escMatches', 25, 'Finish 25 escort matches.'),
  one('escort-matches-100', 'Keeper of the Long Road', 'escort', 'rune:heth', 4, 'escMatches', 100, 'Finish 100 escort matches.'),
  one('escort-delivered-1', 'Relic Bearer', 'escort', 'rune:or', 2, 'escDelivered', 1, 'Win a round on attack: your order delivers the Keystone Cradle.'),
  one('escort-held-1', 'Unbroken', 'escort', 'rune:gor', 2, 'escHeld', 1, 'Win a round on defence: hold the Cradle until the time runs out.'),
  one('escort-arrival-1', 'Shardfall', 'escort', 'rune:esh', 2, 'escArrivals', 1, 'Be pushing the Cradle when it reaches the shrine and breaks it.'),
  one('escort-sweep-1', 'Clean Sweep', 'escort', 'rune:ith', 3, 'escSweeps', 1, 'Win an escort match 2-0: deliver the Cradle, then hold it.'),
  one('escort-decider-1', "Third Time's the Charm", 'escort', 'rune:jor', 3, 'escDeciders', 1, 'At 1-1, win the deciding third round of an escort match.'),
  one('escort-valiant-1', 'Valiant in Defeat', 'escort', 'rune:mor', 1, 'escValiant', 1, 'Lose an escort match that went all the way to round 3.'),
  one('escort-firstground-1', 'First Ground', 'escort', 'rune:dor', 1, 'escFirstGround', 1, 'Be pushing the Cradle when your order takes checkpoint A.'),
  one('escort-gates-1', 'Gatebreaker', 'escort', 'rune:dor', 2, 'escGates', 1, 'Be pushing the Cradle at both checkpoints, A and B, in one round.'),
  one('escort-wall-60', 'The Wall', 'escort', 'rune:kel', 2, 'escBestContest', 60, 'Contest the Cradle for 60 seconds in one escort match.'),
  one('escort-shutout-1', 'Not One Step', 'escort', 'rune:ner', 3, 'escShutouts', 1, 'Hold a round on defence with the Cradle never reaching checkpoint A.'),
  one('escort-laststand-1', 'Last-Second Stand', 'escort', 'rune:bel', 3, 'escLastStands', 1, 'Be on the Cradle as a defender at 0:00 and hold it through overtime.'),
  one('escort-push-120', 'Hands on the Relic', 'escort', 'rune:fen', 1, 'escPushS', 120, 'Push the Keystone Cradle for 2 minutes, all told.'),
  one('escort-push-900', 'Shoulder to the Cradle', 'escort', 'rune:fen', 2, 'escPushS', 900, 'Push the Keystone Cradle for 15 minutes, all told.'),
  one('escort-push-3600', "The Cradle's Own", 'escort', 'rune:fen', 3, 'escPushS', 3600, 'Push the Keystone Cradle for 60 minutes, all told.'),
  one('escort-forge-1', 'Into the Forge', 'escort', 'rune:ar', 2, 'escLavaKills', 1, 'Knock or hit an enemy into the lava in an escort match and watch them burn.'),

  // Ultimates.
  one('ultuses-1', 'Unbound', 'ultimates', 'ult:empower', 1, 'ultUses', 1, 'Fire your first ultimate.'),
  one('ultuses-25', 'Stormbearer', 'ultimates', 'ult:mind-storm', 2, 'ultUses', 25, 'Fire 25 ultimates.'),
  one('ultuses-100', 'Font of Power', 'ultimates', 'ult:dawn-ward', 3, 'ultUses', 100, 'Fire 100 ultimates.'),
  one('ultkills-1', 'Overwhelming Force', 'ultimates', 'ult:dominion', 2, 'ultKills', 1, 'Kill a foe with your ultimate.'),
  one('ultkills-10', 'Unleashed', 'ultimates', 'ult:sealing-circle', 3, 'ultKills', 10, 'Kill 10 foes with your ultimates.'),
  one('ultkills-50', 'Bringer of Ruin', 'ultimates', 'ult:cataclysm', 4, 'ultKills', 50, 'Kill 50 foes with your ultimates.'),

  // Warfront.
  one('epic-matches-1', 'Into the Marches', 'warfront', 'rune:lor', 1, 'epicMatches', 1, 'Finish a Warfront match.'),
  one('epic-matches-10', 'Marcher', 'warfront', 'rune:lor', 2, 'epicMatches', 10, 'Finish 10 Warfront matches.'),
  one('epic-matches-50', 'Warden of the Marches', 'warfront', 'rune:lor', 3, 'epicMatches', 50, 'Finish 50 Warfront matches.'),
  one('epic-captures-1', 'Stonecaller', 'warfront', 'rune:or', 1, 'epicCaptures', 1, 'Be at a waystone when your order takes it.'),
  one('epic-captures-25', 'Waykeeper', 'warfront', 'rune:or', 2, 'epicCaptures', 25, 'Be present at 25 waystone captures.'),
  one('epic-captures-200', 'Lord of Stones', 'warfront', 'rune:or', 3, 'epicCaptures', 200, 'Be present at 200 waystone captures.'),
  one('epic-hold-120', 'Bulwark', 'warfront', 'rune:kel', 2, 'epicBestHoldS', 120, 'Contest a waystone your order holds for 2 minutes in one match.'),
  one('epic-sweep-1', 'Fourfold Crown', 'warfront', 'rune:cev', 3, 'epicSweeps', 1, 'Your order holds every waystone at once.'),
  one('epic-relight-1', 'Rekindled', 'warfront', 'rune:pel', 3, 'epicRelights', 1, 'Be at your fallen shrine when it is relit, and win the match.'),
  one('epic-laststand-1', 'Last Lantern', 'warfront', 'rune:bel', 4, 'epicLastStands', 1, 'Your order had no ground - no shrine, no stone - and came back to win.'),
  one('epic-lastorder-1', 'Last Order Standing', 'warfront', 'rune:gor', 3, 'epicLastOrder', 1, 'Win a Warfront match by elimination.'),
  one('epic-shutout-1', 'Unbreached', 'warfront', 'rune:ner', 2, 'epicShutouts', 1, 'Win a Warfront match without your base shrine ever falling.'),

  // Druid.
  one('druid-roots-1', 'Rootbinder', 'druid', 'rune:fen', 1, 'druidRoots', 1, 'As a Druid, root an enemy in place.', { class: DRUID }),
  one('druid-roots-50', 'Bramble Warden', 'druid', 'rune:fen', 3, 'druidRoots', 50, 'As a Druid, root 50 enemies.', { class: DRUID }),
  one('druid-roots-250', 'The Earth Holds', 'druid', 'rune:fen', 4, 'druidRoots', 250, 'As a Druid, root 250 enemies.', { class: DRUID }),
  one('druid-grove-100', 'Grovetender', 'druid', 'rune:esh', 2, 'druidGroveHeal', 100, 'As a Druid, mend allies for 100 in your groves and hedges.', { class: DRUID }),
  one('druid-grove-1000', 'Heart of the Grove', 'druid', 'rune:esh', 4, 'druidGroveHeal', 1000, 'As a Druid, mend allies for 1,000 in your groves and hedges.', { class: DRUID }),
  one('druid-wolf-1', 'Pack Leader', 'druid', 'rune:gor', 2, 'druidWolfKills', 1, 'Your spirit wolf companion makes a kill.', { class: DRUID }),
  one('druid-wolf-10', 'The Wild Hunt', 'druid', 'rune:gor', 3, 'druidWolfKills', 10, 'Your spirit wolf companion makes 10 kills.', { class: DRUID }),
  one('druid-slams-25', 'Old Oak', 'druid', 'rune:dor', 2, 'druidSlams', 25, 'Your companion slams 25 enemies as the Ancient Guardian.', { class: DRUID }),
  one('druid-slams-250', 'Elder of the Wood', 'druid', 'rune:dor', 4, 'druidSlams', 250, 'Your companion slams 250 enemies as the Ancient Guardian.', { class: DRUID }),
  {
    series: true, id: 'class-druid-{n}', category: 'druid', thresholds: MASTERY_STEPS, names: ranked('Wild'),
    icon: 'rune:esh', steps: [10, 20, 30, 40], each: 'Reach level {n} as {aClass}.', counter: 'level', class: DRUID,
  },
  one('druid-yanks-1', 'Vinewhip', 'druid', 'rune:fen', 1, 'druidYanks', 1, 'As a Druid, yank an enemy toward you with Vine Lash.', { class: DRUID }),
  one('druid-yanks-50', 'Lashwarden', 'druid', 'rune:fen', 3, 'druidYanks', 50, 'As a Druid, yank 50 enemies with Vine Lash.', { class: DRUID }),
  one('druid-beasts-10', 'Beastcaller', 'druid', 'rune:gor', 3, 'druidBeastKills', 10, 'Your companion makes 10 kills as a bear, Guardian or Colossus.', { class: DRUID }),
  one('druid-beasts-100', 'Lord of the Wild', 'druid', 'rune:gor', 4, 'druidBeastKills', 100, 'Your companion makes 100 kills as a bear, Guardian or Colossus.', { class: DRUID }),

  // Bard.
  one('bard-songs-60', 'First Verse', 'bard', 'rune:jor', 1, 'bardSongBeats', 60, 'As a Bard, keep your songs on allies for 60 beats (a beat a second, each ally).', { class: BARD }),
  one('bard-songs-2500', 'Troubadour', 'bard', 'rune:jor', 3, 'bardSongBeats', 2500, 'As a Bard, keep your songs on allies for 2,500 beats.', { class: BARD }),
  one('bard-songs-15000', 'Voice of the Host', 'bard', 'rune:jor', 4, 'bardSongBeats', 15000, 'As a Bard, keep your songs on allies for 15,000 beats.', { class: BARD }),
  one('bard-hymn-100', 'Mending Voice', 'bard', 'rune:lor', 2, 'bardHymnHeal', 100, 'As a Bard, mend allies for 100 with Hymn of Mending.', { class: BARD }),
  one('bard-hymn-1000', 'Hymn Without End', 'bard', 'rune:lor', 4, 'bardHymnHeal', 1000, 'As a Bard, mend allies for 1,000 with Hymn of Mending.', { class: BARD }),
  one('bard-courage-500', 'Stout Hearts', 'bard', 'rune:kel', 3, 'bardCourage', 500, 'As a Bard, keep Ballad of Courage on allies for 500 beats.', { class: BARD }),
  one('bard-cadence-25', 'Quickstep', 'bard', 'rune:ith', 3, 'bardCadence', 25, 'As a Bard, quicken 25 allies with Cadence.', { class: BARD }),
  one('bard-notes-500', 'Perfect Pitch', 'bard', 'rune:esh', 2, 'bardNoteDamage', 500, 'Deal 500 damage with Resonant Bolt, Shatterpitch or Discordant Wave.', { class: BARD }),
  one('bard-notes-10000', 'Glassbreaker', 'bard', 'rune:esh', 4, 'bardNoteDamage', 10000, 'Deal 10,000 damage with Resonant Bolt, Shatterpitch or Discordant Wave.', { class: BARD }),
  one('bard-field-50', 'Sour Ground', 'bard', 'rune:cev', 3, 'bardFieldHits', 50, 'As a Bard, hurt enemies in your Dissonant Field 50 times.', { class: BARD }),
  one('bard-dirge-300', 'Dirge Singer', 'bard', 'rune:mor', 3, 'bardDirge', 300, 'As a Bard, keep Dirge of Weariness on enemies for 300 beats.', { class: BARD }),
  one('bard-counterpoint-10', 'Countermelody', 'bard', 'rune:pel', 2, 'bardFreed', 10, 'As a Bard, break slows or roots 10 times with Counterpoint.', { class: BARD }),
  one('bard-siren-1', 'Come Hither', 'bard', 'rune:bel', 1, 'bardPulls', 1, 'As a Bard, draw an enemy toward you with Siren Song.', { class: BARD }),
  one('bard-siren-50', 'Siren', 'bard', 'rune:bel', 3, 'bardPulls', 50, 'As a Bard, draw in 50 enemies with Siren Song.', { class: BARD }),
  one('bard-battlehymn-25', 'Battle Chorus', 'bard', 'rune:ner', 3, 'bardHymnAllies', 25, 'Rouse 25 allies with your Battle Hymn.', { class: BARD }),
  one('bard-finale-25', 'Showstopper', 'bard', 'rune:ar', 3, 'bardFinaleHits', 25, 'Strike 25 enemies with your Thunderous Finale.', { class: BARD }),
  one('bard-wins-1', 'Opening Night', 'bard', 'rune:or', 1, 'wins', 1, 'Win a match as a Bard.', { class: BARD }),
  one('bard-wins-25', 'Standing Ovation', 'bard', 'rune:or', 3, 'wins', 25, 'Win 25 matches as a Bard.', { class: BARD }),
  {
    series: true, id: 'class-bard-{n}', category: 'bard', thresholds: MASTERY_STEPS, names: ranked('Lyric'),
    icon: 'rune:jor', steps: [10, 20, 30, 40], each: 'Reach level {n} as {aClass}.', counter: 'level', class: BARD,
  },
  one('class-bard-50', 'Magnum Opus', 'bard', 'rune:jor', 5, 'level', 50, 'Reach level 50 as a Bard.', { class: BARD }),
];
