import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import {
  isBotsOffListing, isFreeForAllListing, modeInForce, modeOnMap, rotationAbout, rotationEventLine, rotationLabel,
  rotationView, stripModeSuffix, teamSizeText,
} from '../../../../../../web/src/app/client/records/rotation.js';
import { MatchMode } from '../../../../../../web/engine/src/game/matches/matchModes.js';

const EVENTS_TEXT = ' Arena events from half time: a new one every 5 minutes (low gravity, exploding corpses, a Chaos Goblin, everyone flies), never the same twice running; night or Halloween lighting now and then.';

describe('team sizes and map names', () => {
  const sizes = [
    // [size, teams, mode, text]
    [4, 3, MatchMode.Conquest, '4v4v4'],
    [4, 2, MatchMode.TwoTeams, '4v4'],
    [4, 1, MatchMode.Conquest, '4 a team'],
    [4, 0, MatchMode.Conquest, '4 a team'],
    [10, 3, MatchMode.FreeForAll, '10 FFA'],
    [0, 3, MatchMode.Conquest, ''],
    [undefined, 3, MatchMode.Conquest, ''],
  ];
  for (const [size, teams, mode, text] of sizes) {
    test(`size ${size}, ${teams} teams, mode ${mode}: "${text}"`, () => assert.equal(teamSizeText(size, teams, mode), text));
  }

  const names = [
    ['Hill (Conquest)', MatchMode.Conquest, 'Hill'],
    ['Hill (conquest)', MatchMode.Conquest, 'Hill'],
    ['Mill (CTF)', MatchMode.CaptureTheFlag, 'Mill'],
    ['Mill (Capture the Flag)', MatchMode.CaptureTheFlag, 'Mill'],
    ['Mill (CTF)', MatchMode.Conquest, 'Mill (CTF)'],
    ['Mill (CTF) East', MatchMode.CaptureTheFlag, 'Mill (CTF) East'],
    ['Keep', MatchMode.Epic, 'Keep'],
    [undefined, MatchMode.Epic, ''],
  ];
  for (const [map, mode, name] of names) test(`"${map}" in mode ${mode}: "${name}"`, () => assert.equal(stripModeSuffix(map, mode), name));

  test('a mode on a map', () => {
    assert.equal(modeOnMap('Mill (ctf)', MatchMode.CaptureTheFlag), 'Capture the flag on Mill');
    assert.equal(modeOnMap('Keep', MatchMode.Epic), 'Warfront on Keep');
  });
});

describe('a skirmish', () => {
  const skirmish = {
    phase: 0, at: 1000, remaining: 300, name: 'Skirmish', current: 'Stone Circle (CTF)', next: 'Old Mill',
    mapIndex: 0, mapCount: 5, mapTime: 600, cooldown: 30, mode: MatchMode.CaptureTheFlag, nextMode: MatchMode.FreeForAll,
    teamSize: 4, teams: 3, nextTeamSize: 8, nextTeams: 0, flags: 1,
  };
  const about = 'The Skirmish plays a random map and game type each round, 10 min each (a free for all half that), then 30 s of results. ';
  const bots = ' Bots fill every team to 4 while a player is in it (4v4v4).';

  test('during play', () => {
    const view = rotationView(skirmish, 1000 + 45500);
    assert.equal(view.seconds, 255);
    assert.equal(view.line, '4:15 left on Stone Circle');
    assert.equal(view.clock, '4:15 left');
    assert.equal(view.detail, `${about}Now: Capture the flag on Stone Circle, 4:15 left; next: Free for all on Old Mill.${bots}`);
    assert.equal(view.mapName, 'Stone Circle');
    assert.equal(view.map, 'Stone Circle (CTF)');
    assert.equal(view.nextLine, 'Free for all on Old Mill');
    assert.equal(view.size, '4v4v4');
    assert.equal(view.nextSize, '8 FFA');
    assert.equal(view.place, '1/5');
    assert.equal(view.skirmish, true);
    assert.equal(view.between, false);
    assert.equal(view.event, undefined);
  });

  test('between rounds with 12 s left', () => {
    const view = rotationView({ ...skirmish, phase: 1, remaining: 12 }, 1000);
    assert.equal(view.clock, 'next round in 12 s');
    assert.equal(view.line, 'Next round: Free for all on Old Mill (8 FFA) in 12 s');
    assert.equal(view.detail, `${about}Stone Circle is over; Free for all on Old Mill starts in 12 s - everyone here goes along.${bots}`);
    assert.equal(view.between, true);
  });

  test('the clock never runs below 0', () => {
    const view = rotationView({ ...skirmish, phase: 2, remaining: 12 }, 1000 + 20000);
    assert.equal(view.seconds, 0);
    assert.equal(view.clock, 'next round in 0 s');
  });

  test('its tag and title', () => {
    assert.equal(rotationLabel(skirmish), 'Rotation · 4v4v4');
    assert.equal(rotationAbout(skirmish), 'The Skirmish: a random map and game type every round, on a clock. 4v4v4: bots fill each team to 4 as soon as you join (players included; whatever your bot setting) (this map has 3 teams).');
  });
});

describe('a Warfront rotation', () => {
  const warfront = {
    phase: 0, at: 0, remaining: 1200, name: 'Warfront', current: 'Ashen Vale', next: 'Frost Pass',
    mapIndex: 1, mapCount: 3, mapTime: 1800, cooldown: 45, mode: MatchMode.Epic, nextMode: MatchMode.Epic,
    teamSize: 30, teams: 3, nextTeamSize: 30, nextTeams: 3, flags: 8,
  };
  const about = 'Warfront plays 3 maps in turn, one match each (up to 30 min; the first order to 1,000 points wins sooner), then 45 s of results. ';
  const bots = ' Bots fill every order to 30 while a player is in it (30v30v30).';

  test('during play', () => {
    const view = rotationView(warfront, 0);
    assert.equal(view.line, '20:00 left on Ashen Vale');
    assert.equal(view.clock, '20:00 left');
    assert.equal(view.detail, `${about}Now: Ashen Vale (map 2/3), 20:00 left at most; next: Frost Pass.${bots}`);
  });

  test('between maps', () => {
    const view = rotationView({ ...warfront, phase: 2, remaining: 20 }, 0);
    assert.equal(view.line, 'Next map: Frost Pass (30v30v30) in 20 s');
    assert.equal(view.clock, 'next map in 20 s');
    assert.equal(view.detail, `${about}Ashen Vale is over; Frost Pass starts in 20 s - everyone here goes along.${bots}`);
  });

  test('its title', () => {
    assert.equal(rotationAbout(warfront), 'Warfront: the Warfront maps in turn, one match each - three orders battle for the waystones, first to 1,000 points. 30v30v30: bots fill each team to 30 as soon as you join (players included; whatever your bot setting) (this map has 3 teams).');
  });
});

describe('the events arena', () => {
  const events = {
    phase: 0, at: 0, remaining: 600, name: 'Chaos Arena', current: 'Grove', next: 'Keep', mapIndex: 0, mapCount: 4,
    mapTime: 900, cooldown: 30, mode: MatchMode.Conquest, nextMode: MatchMode.Conquest, teamSize: 6, teams: 2, flags: 2,
    eventKind: 8, eventLeft: 80, eventPhase: 2, finale: 0, nextEvent: 0,
  };

  test('during play with an event running', () => {
    const view = rotationView(events, 5000);
    assert.equal(view.line, '9:55 left on Grove');
    assert.equal(view.event, 'Event: Haste, 1:15 left');
    assert.equal(view.chaos, true);
    assert.equal(view.detail, 'The Chaos Arena plays 4 maps in turn (Conquest), 15 min each, then 30 s of results. Now: Grove (map 1/4), 9:55 left; next: Keep.'
      + `${EVENTS_TEXT} Now: Event: Haste, 1:15 left. Bots fill every team to 6 while a player is in it (6v6).`);
  });

  test('between maps', () => {
    const view = rotationView({ ...events, phase: 1, remaining: 25, eventKind: 0, nextEvent: 0, nextTeamSize: 6, nextTeams: 2 }, 5000);
    assert.equal(view.line, 'Next map: Keep (6v6) in 20 s');
    assert.equal(view.clock, 'next map in 20 s');
    assert.equal(view.event, 'events from half time');
    assert.equal(view.detail, 'The Chaos Arena plays 4 maps in turn (Conquest), 15 min each, then 30 s of results. Grove is over; Keep starts in 20 s - everyone here goes along.'
      + `${EVENTS_TEXT} Now: events from half time. Bots fill every team to 6 while a player is in it (6v6).`);
  });

  const lines = [
    // [what, changes, line at 5 s]
    ['an event running', {}, 'Event: Haste, 1:15 left'],
    ['an event warned of', { eventPhase: 1 }, 'Event: Haste in 1:15'],
    ['a finale', { finale: 1 }, 'Finale: Blood Moon, 1:15 left'],
    ['an event that has run out', { eventLeft: 4, nextEvent: 130 }, 'next event in 2:05'],
    ['no event, the next ahead', { eventKind: 0, nextEvent: 130 }, 'next event in 2:05'],
    ['no event, the next not ahead', { eventKind: 0, nextEvent: 3 }, 'events from half time'],
    ['no event before half time', { eventKind: 0, nextEvent: 130, flags: 2 | 4 }, 'events from half time'],
    ['closed', { phase: 3 }, undefined],
    ['not the events arena', { flags: 0 }, undefined],
  ];
  for (const [what, changes, line] of lines) {
    test(`event line: ${what}`, () => assert.equal(rotationEventLine({ ...events, ...changes }, 5000), line));
  }

  test('its title while closed', () => {
    assert.equal(rotationAbout({ ...events, phase: 3 }), 'The Chaos Arena: the events arena - Conquest, one map after another on a clock, with arena events from half time (low gravity, exploding corpses, a Chaos Goblin, everyone flies: a new one every 5 minutes, never the same twice running; now and then a finale of two at once to end the match) and night or Halloween lighting now and then, big teams filled with bots');
    assert.equal(rotationLabel({ ...events, phase: 3 }), 'Rotation');
  });
});

describe('a plain rotation', () => {
  const plain = { phase: 0, at: 0, remaining: 90, current: 'Moor', next: '', mapIndex: 0, mapCount: 1, mapTime: 480, cooldown: 20, flags: 0 };

  test('unnamed, unsized, one map', () => {
    const view = rotationView(plain, 0);
    assert.equal(view.name, 'Battlegrounds');
    assert.equal(view.next, '?');
    assert.equal(view.detail, 'The Battlegrounds plays 1 map in turn, 8 min each, then 20 s of results. Now: Moor (map 1/1), 1:30 left; next: ?. Bots fill every team while a player is in it.');
    assert.equal(rotationLabel(plain), 'Rotation');
    assert.equal(rotationAbout(plain), 'The Battlegrounds: one map after another on a clock, big teams filled with bots');
  });

  test('a free for all', () => {
    const ffa = { ...plain, mode: MatchMode.FreeForAll, teamSize: 10 };
    assert.match(rotationView(ffa, 0).detail, / Bots fill it to 10 bodies while a player is in it \(everyone for themselves\)\.$/);
    assert.equal(rotationLabel(ffa), 'Rotation · 10 FFA');
    assert.equal(rotationAbout(ffa), 'The Battlegrounds: one map after another on a clock. Free for all now: bots fill it to 10 bodies as soon as you join (players included).');
  });

  test('one team of a size', () => {
    assert.equal(rotationAbout({ ...plain, teamSize: 4, teams: 1 }), 'The Battlegrounds: one map after another on a clock. 4 a team: bots fill each team to 4 as soon as you join (players included; whatever your bot setting).');
  });

  test('closed', () => {
    const view = rotationView({ ...plain, phase: 3 }, 0);
    assert.deepEqual([view.line, view.clock, view.detail, view.closed], ['The Battlegrounds is closed', 'closed', 'The Battlegrounds is closed.', true]);
  });

  test('no rotation, no view', () => assert.equal(rotationView(undefined, 0), undefined));
});

describe('listings', () => {
  const open = { phase: 0, mode: MatchMode.FreeForAll };
  const modes = [
    // [what, listing, rotation, mode in force, free for all]
    ['a fixed arena', { mode: MatchMode.Conquest }, undefined, MatchMode.Conquest, false],
    ['a fixed arena without teams', { mode: MatchMode.Custom, rules: 32 }, undefined, MatchMode.Custom, true],
    ['a rotation without teams by its rules', { mode: MatchMode.Custom, rules: 32, rotation: true }, undefined, MatchMode.Custom, false],
    ['a mode rotation, open', { mode: MatchMode.Conquest, rotation: true, modeRotation: true }, open, MatchMode.FreeForAll, true],
    ['a mode rotation, closed', { mode: MatchMode.Conquest, rotation: true, modeRotation: true }, { ...open, phase: 3 }, MatchMode.Conquest, false],
    ['a map rotation', { mode: MatchMode.Conquest, rotation: true }, open, MatchMode.Conquest, false],
    ['a mode rotation without a mode', { mode: MatchMode.Escort, rotation: true, modeRotation: true }, { phase: 0 }, MatchMode.Escort, false],
  ];
  for (const [what, listing, rotation, mode, ffa] of modes) {
    test(what, () => {
      assert.equal(modeInForce(listing, rotation), mode);
      assert.equal(isFreeForAllListing(listing, rotation), ffa);
    });
  }

  const bots = [
    [{ playerMade: true, about: 'Player-made by Ana - bots off' }, true],
    [{ playerMade: true, about: 'Player-made by Ana - bots off - practice' }, true],
    [{ playerMade: true, about: 'Player-made by Ana - bots offered' }, false],
    [{ playerMade: false, about: 'Player-made by Ana - bots off' }, false],
    [{ botsOff: 1 }, true],
    [{ botsOff: 1, rotation: true }, false],
    [{ botsOff: 0 }, false],
  ];
  for (const [listing, off] of bots) test(`bots off: ${JSON.stringify(listing)}`, () => assert.equal(isBotsOffListing(listing), off));
});
