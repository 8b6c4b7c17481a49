import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mergeTavernBacklog } from '../../../../../web/src/app/client/tavernMerge.js';

const say = (name, text, at = 1000, extra = {}) => ({ from: -1, name, chatType: 0, text, at, ...extra });
const sys = (text) => ({ from: 0, name: 'System', chatType: 3, text, system: true, at: 0 });
const texts = (lines) => lines.map((l) => (l.system ? `!${l.text}` : `${l.name}:${l.text}${l.unsent ? '*' : ''}`));

test('lines missed while away go after the line they followed', () => {
  const kept = [say('Bo', 'one'), say('Cy', 'two')];
  const backlog = [say('Bo', 'one'), say('Dee', 'missed'), say('Cy', 'two'), say('Bo', 'after')];
  const { lines, changed } = mergeTavernBacklog(kept, backlog, 'Mira', 0);
  assert.deepEqual(texts(lines), ['Bo:one', 'Dee:missed', 'Cy:two', 'Bo:after']);
  assert.equal(changed, true);
});

test('backlog lines before the first match go just before it; with no match at all, at the end', () => {
  const kept = [say('Ann', 'old'), say('Bo', 'one')];
  const { lines } = mergeTavernBacklog(kept, [say('Zed', 'early'), say('Bo', 'one')], 'Mira', 0);
  assert.deepEqual(texts(lines), ['Ann:old', 'Zed:early', 'Bo:one']);
  const none = mergeTavernBacklog([say('Ann', 'old')], [say('Zed', 'new')], 'Mira', 0);
  assert.deepEqual(texts(none.lines), ['Ann:old', 'Zed:new']);
});

test('a system line already kept is not added twice; names match ignoring case', () => {
  const kept = [sys('Server restarts soon.'), say('Bo', 'hi')];
  const { lines, changed } = mergeTavernBacklog(kept, [sys('Server restarts soon.'), say('BO', 'hi')], 'Mira', 0);
  assert.deepEqual(texts(lines), ['!Server restarts soon.', 'Bo:hi']);
  assert.equal(changed, false);
});

test('an own line the backlog lacks, said after `since`, is marked unsent; one the backlog has is not', () => {
  const confirmed = say('Mira', 'got through', 5000, { own: true });
  const lost = say('Mira', 'lost in the outage', 9000, { own: true });
  const early = say('Mira', 'said long ago', 100, { own: true });
  const held = say('Mira', 'still held', 9500, { own: true, held: true });
  const kept = [early, say('Bo', 'x'), confirmed, lost, held];
  const { lines, changed } = mergeTavernBacklog(kept, [say('Bo', 'x'), say('mira', 'got through')], 'Mira', 4000);
  assert.deepEqual(texts(lines), ['Mira:said long ago', 'Bo:x', 'Mira:got through', 'Mira:lost in the outage*', 'Mira:still held']);
  assert.equal(changed, true);
});

test('two equal own lines pair one to one: the backlog holding one leaves the older kept one unsent', () => {
  const a = say('Mira', 'gg', 5000);
  const b = say('Mira', 'gg', 6000);
  const { lines } = mergeTavernBacklog([a, b], [say('Mira', 'gg')], 'Mira', 0);
  assert.deepEqual([a.unsent, b.unsent], [true, undefined]);
  assert.equal(lines.length, 2);
});

test('an own backlog line without a kept twin is added', () => {
  const { lines } = mergeTavernBacklog([say('Bo', 'x')], [say('Bo', 'x'), say('Mira', 'from another tab')], 'Mira', 0);
  assert.deepEqual(texts(lines), ['Bo:x', 'Mira:from another tab']);
});

test('with a full backlog only own lines from the first anchor on can be marked unsent', () => {
  const before = say('Mira', 'older than the backlog', 5000);
  const after = say('Mira', 'lost', 7000);
  const kept = [before, say('Bo', 'b0'), after];
  const backlog = Array.from({ length: 50 }, (_, i) => say('Bo', `b${i}`));
  mergeTavernBacklog(kept, backlog, 'Mira', 0);
  assert.deepEqual([before.unsent, after.unsent], [undefined, true]);
  const noAnchor = say('Mira', 'x', 7000);
  mergeTavernBacklog([noAnchor], Array.from({ length: 50 }, (_, i) => say('Cy', `c${i}`)), 'Mira', 0);
  assert.equal(noAnchor.unsent, undefined, 'none without an anchor');
});

test('the merged list keeps the last 500 lines', () => {
  const kept = Array.from({ length: 500 }, (_, i) => say('Bo', `k${i}`));
  const { lines } = mergeTavernBacklog(kept, [say('Cy', 'new')], 'Mira', 0);
  assert.equal(lines.length, 500);
  assert.deepEqual(texts(lines.slice(-2)), ['Bo:k499', 'Cy:new']);
});
