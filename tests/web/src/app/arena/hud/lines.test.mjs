import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { allowedTarget, nameParts, outgoingChat } from '../../../../../../web/src/app/arena/hud/lines.js';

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
