// The arena events and finales the server runs, by the codes it sends. The
// harvest variants share the ids of "monsters" and "hallows-eve".

const event = (code, id, name, dangerous, warn, start, end) =>
  Object.freeze({ code, id, name, dangerous, warn, start, end });

export const arenaEvents = Object.freeze([
  event(1, 'low-gravity', 'Low gravity', false, 'Gravity is about to weaken...', 'Gravity weakens: every jump goes high and every fall is slow!', 'Gravity returns to normal: mind the drop.'),
  event(2, 'exploding-corpses', 'Exploding corpses', true, 'The dead grow restless: corpses will explode in a moment!', 'Corpses explode! Stay clear of the fallen - the blast hurts everyone, your side too.', 'The corpses lie still again.'),
  event(3, 'chaos-goblin', 'Chaos Goblin', true, 'Something cackles in the dark... a Chaos Goblin is coming!', 'A Chaos Goblin bursts into the arena! Everyone, bring it down!', 'The Chaos Goblin vanishes...'),
  event(4, 'everyone-flies', 'Everyone flies', false, 'Your feet feel light...', 'The arena lets everyone fly (Jump rises, Crouch sinks)!', 'Flight is over: mind the drop.'),
  event(5, 'wild-magic', 'Wild Magic', true, 'The air crackles: wild magic is coming!', 'Wild Magic! Every spell hits twice as hard.', 'The wild magic fades.'),
  event(6, 'blessing-of-light', 'Blessing of Light', false, 'A warm light gathers...', 'A Blessing of Light: healing is twice as strong, and the raised rise stronger.', 'The blessing fades.'),
  event(7, 'mana-surge', 'Mana Surge', false, 'The ley lines hum...', 'A Mana Surge! Spell points flow back three times as fast.', 'The mana surge ebbs.'),
  event(8, 'haste', 'Haste', false, 'Your feet itch to run...', 'Haste! Everyone moves faster - and can cast on the run.', 'The haste wears off.'),
  event(9, 'glass-cannon', 'Glass Cannon', true, 'Everyone grows brittle: Glass Cannon in a moment!', 'Glass Cannon! Everyone has half their health, and every spell hits twice as hard.', 'Glass Cannon is over: your health is whole again.'),
  event(10, 'vampiric-magic', 'Vampiric Magic', false, 'A hunger stirs in your spells...', 'Vampiric Magic! A share of the damage you deal heals you.', 'The vampiric magic is gone.'),
  event(11, 'meteor-shower', 'Meteor Shower', true, 'The sky darkens: a meteor shower is coming - keep moving!', "Meteor Shower! Don't stand still: a glowing circle at your feet means a meteor is coming.", 'The meteor shower is over.'),
  event(12, 'bounty', 'Bounty', false, "A price is being put on someone's head...", 'A bounty is posted! Hunt the marked mage for bonus experience - whoever kills them carries it on.', 'The bounty is lifted.'),
  event(13, 'random-spells', 'Wild Hotbar', false, 'The spellbooks are shuffling...', 'Wild Hotbar! Every spell bar is a random hand of spells from every class - fall and you get a new hand.', "Wild Hotbar is over: everyone's own spells are back."),
  event(14, 'monsters', 'Halloween monsters', true, 'The dead stir...', 'Halloween monsters rise! Ghouls, banshees, pumpkin witches and scarecrows attack everyone in sight.', 'The monsters fade back into the dark.'),
  event(15, 'monsters', 'Harvest monsters', true, 'The harvest fields stir...', 'The harvest monsters are loose! Wild turkeys, gobblers and pilgrim musketeers attack everyone in sight.', 'The harvest monsters wander back to the fields.'),
]);

const finale = (code, id, name, parts, light, warn, start, end) =>
  Object.freeze({ code, id, name, parts: Object.freeze(parts), light, warn, start, end });

export const finales = Object.freeze([
  finale(1, 'blood-moon', 'Blood Moon', ['vampiric-magic', 'bounty'], 'night', 'The moon turns red... the FINALE is coming: a Blood Moon!', 'FINALE: Blood Moon! Vampiric Magic and a Bounty at once - feed on your foes and hunt the marked mage.', 'The Blood Moon sets: the finale is over.'),
  finale(2, 'hallows-eve', "Hallow's Eve", ['monsters'], 'halloween', "The dead stir and the torches gutter... the FINALE is coming: Hallow's Eve!", "FINALE: Hallow's Eve! The monsters rise and the lights go out for a while.", "Hallow's Eve is over: the monsters fade back into the dark."),
  finale(3, 'arcane-storm', 'Arcane Storm', ['random-spells', 'mana-surge'], '', 'The ley lines roar... the FINALE is coming: an Arcane Storm!', 'FINALE: Arcane Storm! Wild Hotbar and a Mana Surge at once - random spells, and the mana to throw them.', 'The Arcane Storm passes: your own spells are back and the mana ebbs.'),
  finale(4, 'hallows-eve', 'Harvest Feast', ['monsters'], 'night', 'The harvest fields stir and dusk is falling... the FINALE is coming: the Harvest Feast!', 'FINALE: the Harvest Feast! The harvest monsters swarm the arena as night falls for a while.', 'The Harvest Feast is over: the harvest monsters wander back to the fields.'),
]);

export const HARVEST_EVENT_CODE = 15;
export const HARVEST_FINALE_CODE = 4;

// A phase of an event; the warning comes before it starts.
export const EventPhase = Object.freeze({ Warning: 1 });

// What a finale's light adds to its description.
export const finaleLightWords = Object.freeze({ night: 'a short night', halloween: 'a short blackout' });

// The categories of personal match records ("bests"): bit code - 1 of a
// record mask names one.
const category = (code, id, label, lowerIsBetter = false) => Object.freeze({ code, id, label, lowerIsBetter });

export const recordCategoryTable = Object.freeze([
  category(1, 'kills', 'Kills'),
  category(2, 'raises', 'Raises'),
  category(3, 'damage', 'Damage'),
  category(4, 'healing', 'Healing'),
  category(5, 'pools', 'Pools taken'),
  category(6, 'shrine', 'Shrine bias'),
  category(7, 'captures', 'Orbs captured'),
  category(8, 'score', 'Score'),
  category(9, 'exp', 'Experience'),
  category(10, 'fastestWin', 'Fastest win', true),
  category(11, 'deaths', 'Most deaths (ouch)'),
]);

// Results of a personal match entry; any other code is a draw.
export const resultWords = Object.freeze({ 1: 'won', 2: 'lost' });
export const DRAWN = 'drawn';
export const resultTexts = Object.freeze({ won: 'Won', lost: 'Lost', drawn: 'Draw', ffa: 'Finished' });
export const NO_PLACE = '-';

// Flags of a player entry in a match record.
export const MatchPlayerFlag = Object.freeze({ Bot: 1, God: 32 });

// How many of the last matches the stats screen counts when not told.
export const DEFAULT_COUNTED_MATCHES = 50;
