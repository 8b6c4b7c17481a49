import { afterEach, beforeEach, describe, test } from 'node:test';
import { installFakeDom } from '../../../fakeDom.mjs';
import assert from 'node:assert/strict';

import { ChatLines, allowedTarget, nameParts, outgoingChat } from '../../../../../../../web/src/app/arena/hud/chat/lines.js';
import { ChatState } from '../../../../../../../web/src/app/client/chatState.js';
import { MatchMode, RuleFlag, matchModes, modeById, modeFromRules } from '../../../../../../../web/engine/src/game/matches/matchModes.js';
import { castingRules } from '../../fakeParts.mjs';

describe('names in system lines', () => {
  test('the longest names are marked first, and a name inside a longer one is not cut', () => {
    assert.deepEqual(nameParts('Ann killed Annabel; Ann wins', ['Ann', 'Annabel']), [
      { name: 'Ann', text: 'Ann' }, { text: ' killed ' }, { name: 'Annabel', text: 'Annabel' }, { text: '; ' }, { name: 'Ann', text: 'Ann' }, { text: ' wins' },
    ]);
  });

  test('markup in a text stays text and empty names match nothing', () => {
    assert.deepEqual(nameParts('<b>x</b>', ['', 'Bo']), [{ text: '<b>x</b>' }]);
  });
});

describe('what a typed line becomes', () => {
  const team = { teamOk: true, guildOk: true, team: 2 };
  const cases = [
    ['/T hi', 'all', team, { text: 'hi', chatType: 2, target: 2 }],
    ['hello', 'team', team, { text: 'hello', chatType: 2, target: 2 }],
    ['hello', 'team', { teamOk: false, guildOk: false, team: 0 }, { text: 'hello', chatType: 0, target: 0 }],
    ['hello', 'guild', team, { text: '/g hello', chatType: 0, target: 0 }],
    ['/w Bo hi', 'team', team, { text: '/w Bo hi', chatType: 0, target: 0 }],
    ['/t', 'all', team, { text: '/t', chatType: 0, target: 0 }],
    ['  spaced  ', 'all', team, { text: 'spaced', chatType: 0, target: 0 }],
  ];
  for (const [raw, target, allowed, want] of cases) {
    test(`${JSON.stringify(raw)} to ${target}`, () => assert.deepEqual(outgoingChat(raw, target, allowed), want));
  }

  test('a stored addressee that is not allowed reads as all', () => {
    assert.deepEqual([allowedTarget('team', ['all']), allowedTarget('guild', ['all', 'team', 'guild']), allowedTarget('x', ['all'])], ['all', 'guild', 'all']);
  });
});

describe('the entry line', () => {
  let page;
  beforeEach(() => {
    page = installFakeDom();
  });
  afterEach(() => page.remove());
  const rules = (bits) => ({ type: 'arenaRules', ghostSpeed: 72, flags: 0, shrineRange: 56, rules: bits, gravityPm: 0, jumpPm: 0,
    projectileGravityPm: 0, speedPm: 0, lookPitchDeg: 0, poolBrakePm: 0, airControlPm: 0, feelFlags: 0, supportRadius1: 0 });
  // The lines a controller logs on entering an arena whose rules are `bits`.
  function entered(bits, team = 1) {
    const client = new ChatState();
    client.arenaId = 5;
    client.track(rules(bits));
    const c = { o: { client, team, listing: { id: 5, title: 'Ring of Stones', mode: 0 } } };
    const logged = [];
    // The lines as the arena feed is offered them.
    const feed = { offer: (category, text) => logged.push(text) };
    const lines = new ChatLines({
      ...Object.fromEntries(ChatLines.PORTS.map((name) => [name, () => {}])),
      client, character: null, team, listing: c.o.listing, castFreeForAll: () => castingRules(c).castFreeForAll(), feed: () => feed,
    });
    lines.enteredLine('M');
    return logged;
  }

  test('Conquest says only where the player entered', () => {
    assert.deepEqual(entered(0), ['Entered Ring of Stones as Cinder Vow. H: keys, M: minimap.']);
  });

  test('any other mode follows with its tip', () => {
    const ffa = entered(RuleFlag.NoTeams | RuleFlag.FastRegen | RuleFlag.NoRaiseCall, 0);
    const escort = entered(RuleFlag.TwoTeams | RuleFlag.NoShrineBiasing);
    assert.equal(escort[1], `${matchModes[MatchMode.Escort].tip}.`);
    assert.equal(escort.length, 2);
    assert.match(ffa[0], / as Neutral \(free for all: everyone is an enemy\)\./);
    assert.equal(ffa[1], `${modeById(modeFromRules(RuleFlag.NoTeams | RuleFlag.FastRegen | RuleFlag.NoRaiseCall)).tip}.`);
  });
});
