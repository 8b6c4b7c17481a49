import { test, describe, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { installMemoryStorage } from '../memoryStorage.mjs';
import { GameClient } from '../../../../../web/src/app/client/gameClient.js';
import { IgnoreList } from '../../../../../web/engine/src/rules/ignoreList.js';
import { addressed, chatTarget, directCommand, guildCommand, setChatTarget } from '../../../../../web/src/app/client/chatText.js';

let storage;
let client;
let sent;
let views;

function fakeConn() {
  sent = [];
  return { quiet: false, open: true, send: (m) => sent.push(m), sendAll: (ms) => sent.push(...ms), on: () => () => {} };
}

let offView;
beforeEach(() => {
  storage = installMemoryStorage();
  client = new GameClient('ws://127.0.0.1:9/ws', { clock: () => 5000 });
  client.conn = fakeConn();
  client.ignoreList = new IgnoreList('vq.ignore', storage);
  client.username = 'Mira';
  client.playerId = 7;
  views = [];
  offView = client.news.on('chat', (line) => views.push(line));
});

const lastText = () => views.at(-1)?.text;
const chats = () => sent.filter((m) => m.type === 'chat').map((m) => m.text);

describe('sending chat', () => {
  test('ignore commands answer locally, store lower-case names and tell the server', () => {
    assert.equal(client.chat('/IGNORE Zed'), true);
    assert.equal(lastText(), 'Ignoring Zed: their chat is hidden on this browser. /unignore Zed to undo.');
    assert.equal(storage.getItem('vq.ignore'), '["zed"]');
    assert.deepEqual(sent.at(-1), { type: 'ignoreList', names: [{ name: 'zed' }] });
    client.chat('/ignore zed');
    assert.equal(lastText(), 'zed is already ignored (or the list is full).');
    client.chat('/ignore amy');
    client.chat('/ignore');
    assert.equal(lastText(), 'Ignoring: amy, zed. /unignore <name> to hear them again.');
    client.chat('/unignore AMY');
    assert.equal(lastText(), 'No longer ignoring AMY.');
    client.chat('/unignore amy');
    assert.equal(lastText(), 'amy was not ignored.');
    assert.deepEqual(chats(), [], 'nothing went out as chat');
  });

  test('the name is the whole rest of the line; a report and a name broken over lines go out as chat', () => {
    assert.equal(client.chat('  /Ignore  Sir Bob  '), true);
    assert.equal(lastText(), 'Ignoring Sir Bob: their chat is hidden on this browser. /unignore Sir Bob to undo.');
    assert.equal(client.ignoreList.has('sir bob'), true);
    client.chat('/ignore Zed\nhello all');
    client.chat('/report');
    assert.deepEqual(chats(), ['/ignore Zed\nhello all', '/report']);
    assert.equal(client.ignoreList.has('zed'), false);
  });

  test('the 201st name is refused; an empty list says so', () => {
    client.chat('/ignore');
    assert.equal(lastText(), "You are ignoring nobody. /ignore <name> hides someone's chat on this browser.");
    for (let i = 0; i < 200; i++) client.chat(`/ignore n${i}`);
    client.chat('/ignore extra');
    assert.equal(lastText(), 'extra is already ignored (or the list is full).');
    assert.equal(JSON.parse(storage.getItem('vq.ignore')).length, 200);
  });

  test('what chat sends and what it answers', () => {
    assert.equal(client.chat('/t hello team'), true);
    assert.deepEqual(sent.at(-1), { type: 'chat', target: 0, chatType: 0, text: '/t hello team' });
    assert.equal(lastText(), '> /t hello team');
    assert.equal(views.at(-1).echo, true);
    assert.equal(client.chat('hello'), false);
    assert.equal(client.chat('/g guild news'), true);
    assert.equal(client.chat('@Bo hi'), true);
    assert.equal(client.chat('/report Zed spam'), true, 'a report goes to the server');
    assert.deepEqual(chats(), ['/t hello team', 'hello', '/g guild news', '@Bo hi', '/report Zed spam']);
    assert.equal(views.filter((l) => l.echo).length, 2, 'guild and direct commands are not echoed');
    client.arenaId = 5;
    assert.equal(client.chat('@Bo hi'), false, 'the at-sign form is plain chat in an arena');
  });
});

describe('held chat', () => {
  test('while reconnecting up to 20 lines are held and the 21st is refused', () => {
    client.conn.quiet = true;
    for (let i = 0; i < 20; i++) client.chat(`line ${i}`);
    assert.equal(client.heldChat, 20);
    client.chat('one too many');
    assert.equal(lastText(), 'Not sent (still reconnecting): one too many');
    assert.deepEqual(chats(), []);
  });

  test('flushed back in the tavern: arena lines are not sent there, guild and tavern lines are', () => {
    client.conn.quiet = true;
    client.arenaId = 5;
    client.chat('gg all');
    client.chat('/g back soon');
    client.arenaId = 0;
    client.chat('tavern line');
    const line = client.saidInTavern('Mira', 'tavern line', 2, 7);
    assert.equal(line.held, true, 'linked to its held entry');
    const resets = [];
    client.onTavernReset(() => resets.push(1));
    client.conn.quiet = false;
    client.flushHeld();
    assert.deepEqual(chats(), ['/g back soon', 'tavern line']);
    assert.equal(lastText(), 'Not sent (you left that arena): gg all');
    assert.equal(line.held, false);
    assert.equal(client.heldChat, 0);
    assert.equal(resets.length, 0);
  });

  test('a linked line that cannot go out is marked unsent, the view reset, and Enter resends it', () => {
    client.conn.quiet = true;
    client.chat('from the tavern');
    const line = client.saidInTavern('Mira', 'from the tavern', 2, 7);
    client.held[0].arenaId = 5;
    let resets = 0;
    client.onTavernReset(() => { resets += 1; });
    client.conn.quiet = false;
    client.flushHeld();
    assert.equal(line.unsent, true);
    assert.equal(resets, 1);
    assert.equal(client.resendUnsent(), true);
    assert.deepEqual(chats(), ['from the tavern']);
    assert.equal(client.tavernChat.filter((l) => l.text === 'from the tavern').length, 1);
    assert.equal(client.tavernChat.at(-1).unsent, undefined);
    assert.equal(client.resendUnsent(), false);
  });

  test('nothing is flushed while the socket is closed', () => {
    client.conn.quiet = true;
    client.chat('wait');
    client.conn.open = false;
    client.flushHeld();
    assert.equal(client.heldChat, 1);
  });
});

describe('incoming chat', () => {
  test('chat lines are named, ignored senders dropped, and tavern lines kept outside an arena', () => {
    client.lobby.set(3, { id: 3, name: 'Bo' });
    client.lobby.set(4, { id: 4, name: 'Zed' });
    client.track({ type: 'online', players: [{ playerId: 3, where: 255, team: 1, class: 1, level: 9, flags: 0, realLevel: 0, name: 'Bo' }] });
    client.ignoreList.add('zed');
    client.track({ type: 'chat', from: 3, target: 0, chatType: 0, text: 'hi' });
    client.track({ type: 'chat', from: 4, target: 0, chatType: 0, text: 'spam' });
    client.track({ type: 'chat', from: 0, target: 0, chatType: 0, text: '[System]  [Admin] reboot' });
    assert.deepEqual(views.map((l) => [l.name, l.text, l.system]), [['Bo', 'hi', false], ['System', '[Admin] reboot', true]]);
    assert.deepEqual(client.tavernChat.map((l) => [l.name, l.class, l.level, l.admin]), [['Bo', 1, 9, undefined], ['System', undefined, undefined, undefined]]);
  });

  test('in an arena without a view, system lines wait as early lines', () => {
    offView();
    client.arenaId = 5;
    client.track({ type: 'chat', from: 0, target: 0, chatType: 0, text: '[System] Match 3 has begun' });
    client.track({ type: 'chat', from: 9, target: 0, chatType: 0, text: 'hi' });
    assert.deepEqual(client.takeEarlyLines().map((l) => l.text), ['Match 3 has begun']);
    assert.deepEqual(client.takeEarlyLines(), []);
    assert.equal(client.tavernChat.length, 0);
  });

  test('tavern, direct and guild messages and moderation', () => {
    const dms = [];
    client.onDirectMessage = (name, text) => dms.push([name, text]);
    client.ignoreList.add('zed');
    client.track({ type: 'tavernLine', at: 100, class: 2, level: 5, flags: 2 | 4, rank: 3, name: 'Bo', text: 'yo' });
    client.track({ type: 'tavernLine', at: 101, class: 0, level: 0, flags: 1, rank: 0, name: 'zed', text: 'restart' });
    client.track({ type: 'tavernLine', at: 102, class: 0, level: 0, flags: 0, rank: 0, name: 'Zed', text: 'spam' });
    client.track({ type: 'directMessage', flags: 0, place: 0, name: 'Cy', text: 'psst' });
    client.track({ type: 'directMessage', flags: 1, place: 0, name: 'Cy', text: 'ok' });
    client.track({ type: 'guildChat', flags: 0, name: 'Bo', text: 'raid' });
    assert.deepEqual(client.tavernChat.map((l) => [l.name, l.text]), [
      ['Bo', 'yo'], ['Admin', '[Admin] restart'], ['Cy', 'psst'], ['Cy', 'ok'], ['Bo', 'raid']]);
    assert.deepEqual([client.tavernChat[0].at, client.tavernChat[0].rank, client.tavernChat[0].dev, client.tavernChat[0].cm], [100000, 3, true, true]);
    assert.deepEqual(client.tavernChat.slice(2).map((l) => l.dm ?? l.guild), ['in', 'out', 'in']);
    assert.deepEqual(dms, [['Cy', 'psst']]);
    client.track({ type: 'chatModeration', action: 2, count: 5, name: 'BO' });
    assert.deepEqual(client.tavernChat.map((l) => l.text), ['[Admin] restart', 'psst', 'ok']);
    client.track({ type: 'chatModeration', action: 1, count: 0, name: '' });
    assert.deepEqual(client.tavernChat, []);
  });

  test('nameOf', () => {
    client.lobby.set(3, { id: 3, name: 'Bo' });
    assert.deepEqual([client.nameOf(0), client.nameOf(3), client.nameOf(44)], ['System', 'Bo', '#44']);
    client.arenaId = 5;
    client.arenaPlayerId = 12;
    client.remote(13).name = 'Ann';
    assert.deepEqual([client.nameOf(0), client.nameOf(12), client.nameOf(13), client.nameOf(3)], ['System', 'you', 'Ann', '#3']);
  });

  test('the tavern keeps its last 500 lines', () => {
    for (let i = 0; i < 501; i++) client.track({ type: 'tavernLine', at: i, class: 0, level: 1, flags: 0, rank: 0, name: 'Bo', text: `t${i}` });
    assert.equal(client.tavernChat.length, 500);
    assert.equal(client.tavernChat[0].text, 't1');
  });
});

describe('chat text operations', () => {
  const cases = [
    ['/g hello', guildCommand, 'hello'], ['/GUILD', guildCommand, ''], ['/guildx', guildCommand, undefined],
    ['/w Bo, hi there', directCommand, { kind: 'dm', name: 'Bo', text: 'hi there', via: 'slash' }],
    ['/tell Bo', directCommand, { kind: 'dm', name: 'Bo', text: '', via: 'slash' }],
    ['/whisper Bo', directCommand, undefined],
    ['/r  ok ', directCommand, { kind: 'reply', text: 'ok' }],
    ['@Cy: meet?', directCommand, { kind: 'dm', name: 'Cy', text: 'meet?', via: 'at' }],
  ];
  for (const [text, fn, expected] of cases) {
    test(`${fn.name}(${JSON.stringify(text)})`, () => assert.deepEqual(fn(text), expected));
  }

  test('addressing and the remembered target', () => {
    assert.equal(addressed(' hi ', 'guild', { guildOk: true }), '/g hi');
    assert.equal(addressed('hi', 'guild', {}), 'hi');
    assert.equal(addressed('hi', 'team', { teamOk: true }), '/t hi');
    assert.equal(addressed('/w Bo x', 'team', { teamOk: true }), '/w Bo x');
    assert.equal(chatTarget(storage), 'all');
    assert.equal(setChatTarget('team', storage), 'team');
    assert.equal(chatTarget(storage), 'team');
    storage.setItem('vq.chat.to', 'nonsense');
    assert.equal(chatTarget(storage), 'all');
  });
});

describe('the ignore list on the wire', () => {
  test('a stored list over the limit stays whole; the wire takes the first 200 sorted, minus names over 12 characters', () => {
    const names = Array.from({ length: 250 }, (_, i) => `n${String(i).padStart(3, '0')}`);
    names.push('a-name-far-too-long', 'zz-name-far-too-long');
    storage.setItem('vq.ignore', JSON.stringify(names.reverse()));
    client.ignoreList = new IgnoreList('vq.ignore', storage);
    assert.equal(client.ignores.length, 252);
    const wire = client.ignoresMessage().names.map((n) => n.name);
    // 'a-name-far-too-long' sorts first and takes one of the 200 places.
    assert.equal(wire.length, 199);
    assert.equal(wire[0], 'n000');
    assert.equal(wire.at(-1), 'n198');
  });
});
