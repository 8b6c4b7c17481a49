import { test } from 'node:test';
import assert from 'node:assert/strict';
import { shareCardLayout, endReasonText, durationText, cardDate } from '../../../../../../web/src/app/ui/dialogs/shareCard.js';
import { cardPalette } from '../../../../../../web/src/app/client/records/shareTable.js';

// A fixed measurer: every character is half the size wide (bold a little
// wider), so fitting and shrinking are predictable.
const measure = (text, size, bold) => Array.from(text).length * size * (bold ? 0.55 : 0.5);

const row = (rank, fields = {}) => ({
  rank, name: `Mage${rank}`, class: 0, team: 1 + (rank % 3), level: 10, score: 100 * rank, kills: rank, deaths: 2, raises: 1, damage: 1200, healing: 0, ...fields,
});

function view({ match = {}, me, url = 'https://example.org/r/abc' } = {}) {
  return {
    url,
    match: {
      end: Date.UTC(2026, 11, 13, 20) / 1000, ffa: false, winner: 1, reason: 0, mode: 0, arena: 'Moor', dur: 754, limit: 900, of: 3, bots: 0,
      rows: [row(1), row(2), row(3)],
      teams: [{ team: 1, kills: 5, raises: 1, players: 1, bots: 0 }, { team: 2, kills: 1, raises: 0, players: 1, bots: 2 }, { team: 3, kills: 0, raises: 0, players: 0, bots: 0 }],
      ...match,
    },
    ...(me ? { me } : {}),
  };
}

const texts = (ops) => ops.filter((o) => o.op === 'text');
const textAt = (ops, x, y) => texts(ops).find((o) => o.x === x && o.y === y)?.text;
const hasText = (ops, wanted) => texts(ops).some((o) => (wanted instanceof RegExp ? wanted.test(o.text) : o.text === wanted));

test('a viewer without an own row: no own box, the team summary at 270', () => {
  const ops = shareCardLayout(view(), measure);
  assert.equal(textAt(ops, 52, 270), 'Cinder Vow');
  assert.equal(textAt(ops, 52, 298), '5 kills · 1 raise');
  assert.equal(textAt(ops, 52 + 176, 323), '1 player + 2 bots');
  assert.equal(textAt(ops, 52 + 352, 323), 'nobody');
  assert.equal(ops.some((o) => o.op === 'rect' && o.y === 230), false, 'no own box');
  assert.equal(hasText(ops, /NEW PERSONAL BEST/), false);
  assert.equal(textAt(ops, 52, 594), 'example.org/r/abc');
  assert.equal(textAt(ops, 1148, 64), 'Dec 13, 2026');
});

test('the player ranked 14th of 20 is the 11th row, with the foot counting the rest and the bots', () => {
  const rows = Array.from({ length: 20 }, (_, i) => row(i + 1));
  const ops = shareCardLayout(view({ match: { rows, of: 20, bots: 3 }, me: { row: 13, bests: [] } }), measure);
  const eleventh = 182 + 33 * 10;
  assert.equal(textAt(ops, 680, eleventh), 'Mage14');
  const name = texts(ops).find((o) => o.x === 680 && o.y === eleventh);
  assert.equal(name.bold, true);
  assert.equal(name.colour, cardPalette.bone);
  assert.ok(ops.some((o) => o.op === 'rect' && o.x === 616 && o.y === eleventh - 24 && o.fill === cardPalette.me), 'the own band');
  assert.equal(textAt(ops, 650, eleventh), '14');
  assert.equal(textAt(ops, 626, 182 + 33 * 11), '+ 9 more players · + 3 bots');
  assert.equal(textAt(ops, 680, 182 + 33 * 9), 'Mage10', 'rows before it are the first ten');
  // The own box: rank, no bests, score line; the team summary below it.
  assert.equal(textAt(ops, 558, 274), '14th of 20');
  assert.equal(textAt(ops, 78, 420), 'Score 1,400');
  assert.equal(textAt(ops, 52, 486), 'Cinder Vow');
});

test('personal bests: two as lines, five as three cells and a fourth that counts the rest', () => {
  const two = shareCardLayout(view({ me: { row: 0, bests: [{ stat: 10, value: 754, previous: 800 }, { stat: 1, value: 12, previous: 9 }] } }), measure);
  assert.equal(textAt(two, 84, 230 + 150 + 29), 'Fastest win');
  assert.ok(hasText(two, '12:34'), 'a fastest win as a clock');
  assert.ok(hasText(two, '(was 13:20)'));
  assert.equal(textAt(two, 84, 230 + 150 + 59), 'Kills');
  assert.ok(hasText(two, '2 NEW PERSONAL BESTS'));
  const area = two.find((o) => o.op === 'rect' && o.x === 70);
  assert.deepEqual([area.y, area.h], [380, 72]);
  // Box 150 + 72 + 14 high: the summary starts at its bottom + 32.
  assert.equal(textAt(two, 52, 230 + 236 + 32), 'Cinder Vow');

  const five = shareCardLayout(view({ me: { row: 0, bests: [1, 2, 3, 4, 5].map((stat) => ({ stat, value: 1000 * stat, previous: 10 })) } }), measure);
  const labels = texts(five).filter((o) => o.size === 13 && o.colour === cardPalette.best).map((o) => o.text);
  assert.deepEqual(labels, ['KILLS', 'RAISES', 'DAMAGE', '+2 MORE']);
  assert.ok(hasText(five, 'Healing, Pools taken'));
  assert.ok(hasText(five, '5 NEW PERSONAL BESTS'));
  assert.equal(five.find((o) => o.op === 'rect' && o.x === 70).h, 108);
  const one = shareCardLayout(view({ me: { row: 0, bests: [{ stat: 99, label: 'Odd stat', value: 1234567 }] } }), measure);
  assert.ok(hasText(one, 'NEW PERSONAL BEST'));
  assert.ok(hasText(one, 'Odd stat'), "an unknown stat shows its own label");
  assert.ok(hasText(one, '1,234,567'));
});

test('arena line, long names and headlines', () => {
  const cases = [
    [{ arena: 'Moor (Escort)' }, 'Moor (Escort)'],
    [{ arena: 'Moor', mode: 0 }, 'Moor · Conquest'],
    [{ arena: 'Moor', ffa: true, mode: 0 }, 'Moor · Free for all'],
  ];
  for (const [match, line] of cases) assert.equal(textAt(shareCardLayout(view({ match }), measure), 52, 180), line, JSON.stringify(match));

  const long = 'W'.repeat(40);
  const ops = shareCardLayout(view({ match: { rows: [row(1, { name: long })] } }), measure);
  const cut = textAt(ops, 680, 182);
  assert.ok(cut.endsWith('…') && cut.length < long.length, cut);
  assert.ok(measure(cut, 19, false) <= 164);
  assert.ok(measure(cut.slice(0, -1) + 'W…', 19, false) > 164, 'the longest start that fits');

  const heads = [
    [{ ffa: true, top: { name: 'Ana', bot: false } }, 'Ana tops the free for all!', cardPalette.moonLight],
    [{ ffa: true, top: { name: 'Bot7', bot: true } }, 'The free for all is over!', cardPalette.moonLight],
    [{ winner: 2 }, 'Moon Veil prevails!', cardPalette.teams[2]],
    [{ winner: 0 }, 'The match was a draw!', cardPalette.moonLight],
  ];
  for (const [match, headline, colour] of heads) {
    const h = texts(shareCardLayout(view({ match }), measure)).find((o) => o.x === 52 && o.y === 144);
    assert.deepEqual([h.text, h.colour, h.bold], [headline, colour, true]);
  }
  // A long headline shrinks to 28 and is then cut.
  const big = texts(shareCardLayout(view({ match: { ffa: true, top: { name: 'X'.repeat(60) } } }), measure)).find((o) => o.y === 144);
  assert.equal(big.size, 28);
  assert.ok(big.text.endsWith('…'));
});

test('end reasons, durations and the ordinals of the own box', () => {
  const reasons = [[0, 1, 'Shrine victory'], [1, 1, 'Time limit'], [2, 1, 'Kill limit'], [4, 1, 'Last team standing'], [4, 0, 'Nobody left standing'],
    [5, 1, 'Escorted the Keystone Cradle'], [6, 1, 'Held the Keystone Cradle'], [7, 1, 'Held the marches'], [3, 1, 'Ended by an administrator'], [9, 0, 'Ended by an administrator']];
  for (const [reason, winner, text] of reasons) assert.equal(endReasonText(reason, winner), text);
  assert.equal(textAt(shareCardLayout(view({ match: { reason: 1, dur: 754, limit: 900 } }), measure), 52, 208), 'Time limit · 13 min of 15 min');
  assert.equal(textAt(shareCardLayout(view({ match: { reason: 2, dur: 45, limit: 0 } }), measure), 52, 208), 'Kill limit · 45 s');
  assert.equal(durationText(59.4), '59 s');
  assert.equal(durationText(89), '1 min');
  assert.equal(cardDate('2026-03-01T23:59:00Z'), 'Mar 1, 2026');
  assert.equal(cardDate('not a date'), '');
  for (const [rank, text] of [[11, '11th of 30'], [12, '12th of 30'], [13, '13th of 30'], [21, '21st of 30'], [22, '22nd of 30'], [3, '3rd of 30']]) {
    const rows = Array.from({ length: 30 }, (_, i) => row(i + 1));
    assert.equal(textAt(shareCardLayout(view({ match: { rows, of: 30 }, me: { row: rank - 1 } }), measure), 558, 274), text);
  }
});

test('a link that is not https is left off the card; no rows says so', () => {
  const ops = shareCardLayout(view({ url: 'javascript:alert(1)', match: { rows: [], of: 0, bots: 4 } }), measure);
  assert.equal(textAt(ops, 52, 594), undefined);
  assert.equal(textAt(ops, 626, 182), 'No players: bots only.');
  assert.equal(textAt(ops, 626, 215), '+ 4 bots');
  assert.equal(textAt(ops, 1148, 594), 'Play free in your browser');
});
