import { test } from 'node:test';
import assert from 'node:assert/strict';
import '../../../../../web/engine/src/game/config.js';
import { isVoiceLink, joinVoice, voiceMarkTitle } from '../../../../../web/src/app/chat/voice.js';

test('only a channel link on the web host or an invite link on the invite host may be opened', () => {
  const cases = [
    ['https://discord.com/channels/123/456', true],
    ['https://discord.gg/abc-DEF-9', true],
    ['http://discord.com/channels/123/456', false],
    ['https://discord.com/channels/123', false],
    ['https://discord.com/channels/123/456/789', false],
    ['https://discord.com/channels/12a/456', false],
    ['https://discord.com.evil.test/channels/1/2', false],
    ['https://evil.test/?https://discord.com/channels/1/2', false],
    ['https://discord.gg/abc/def', false],
    ['https://discord.gg/abc?x=1', false],
    ['https://discord.gg/', false],
    ['https://discord.com/invite/abc', false],
    ['javascript:alert(1)//https://discord.gg/abc', false],
    [' https://discord.gg/abc', false],
    [undefined, false],
    [42, false],
  ];
  for (const [url, want] of cases) assert.equal(isVoiceLink(url), want, String(url));
});

// A client whose voice answer the test releases.
function voiceClient(answer) {
  let release;
  const client = { asked: 0, voiceDo: () => { client.asked += 1; return new Promise((r) => { release = () => r(answer); }); } };
  return { client, answer: () => release() };
}

function fakeWindow({ blocked = false } = {}) {
  const tabs = [];
  return {
    tabs,
    open(url, target) {
      if (blocked) return null;
      const tab = { url, target, closed: false, opener: 'page', replaced: undefined, document: { title: '', body: { textContent: '' } } };
      tab.location = { replace: (u) => { tab.replaced = u; } };
      tab.close = () => { tab.closed = true; };
      tabs.push(tab);
      return tab;
    },
  };
}

test('in a browser a blank tab opens at once and is sent to the link, cut from its opener', async () => {
  const { client, answer } = voiceClient({ ok: true, url: 'https://discord.gg/tavern', name: 'Tavern', invite: 'https://discord.gg/join' });
  const win = fakeWindow();
  const notes = [];
  const done = joinVoice(client, (text, bad) => notes.push([text, bad]), { desktop: false, win });
  assert.equal(win.tabs.length, 1, 'opened inside the press, before the answer');
  assert.equal(win.tabs[0].document.title, 'Opening Discord voice...');
  await joinVoice(client, () => notes.push('second'), { desktop: false, win });
  assert.equal(client.asked, 1, 'a second press while one runs does nothing');
  answer();
  await done;
  assert.equal(win.tabs[0].replaced, 'https://discord.gg/tavern');
  assert.equal(win.tabs[0].opener, null);
  assert.deepEqual(notes, [['Tavern: opened in Discord. Not in the server yet? Join it first (https://discord.gg/join).', false]]);
});

test('a refused answer or a link of another form closes the blank tab and says why', async () => {
  const cases = [
    [{ ok: false, note: 'Voice is off tonight.' }, 'Voice is off tonight.'],
    [{ ok: true, url: 'https://evil.test/x' }, "Voice isn't available right now."],
    [{ ok: false }, "Voice isn't available right now."],
  ];
  for (const [reply, want] of cases) {
    const { client, answer } = voiceClient(reply);
    const win = fakeWindow();
    const notes = [];
    const done = joinVoice(client, (text, bad) => notes.push([text, bad]), { desktop: false, win });
    answer();
    await done;
    assert.equal(win.tabs[0].closed, true);
    assert.equal(win.tabs[0].replaced, undefined);
    assert.deepEqual(notes, [[want, true]]);
  }
});

test('a browser that blocks every new tab is told so', async () => {
  const { client, answer } = voiceClient({ ok: true, url: 'https://discord.com/channels/1/2' });
  const notes = [];
  const done = joinVoice(client, (text, bad) => notes.push([text, bad]), { desktop: false, win: fakeWindow({ blocked: true }) });
  answer();
  await done;
  assert.deepEqual(notes, [['Your browser blocked the new tab: allow pop-ups for this site, then press Voice again.', true]]);
});

test('the desktop edition opens no window beforehand and sends the link to the system browser', async () => {
  const opened = [];
  const win = { open: () => assert.fail('no window in the desktop edition') };
  for (const [hostAnswer, want] of [
    [undefined, [['opened in Discord. Not in the server yet? Join it first.', false]]],
    ['Could not open the browser: no display', [['The Discord link could not be opened here: https://discord.com/channels/1/2', true]]],
  ]) {
    const { client, answer } = voiceClient({ ok: true, url: 'https://discord.com/channels/1/2' });
    const notes = [];
    const done = joinVoice(client, (text, bad) => notes.push([text, bad]), {
      desktop: true, win, openOutside: async (url) => { opened.push(url); return hostAnswer; },
    });
    answer();
    await done;
    assert.deepEqual(notes, want);
  }
  assert.deepEqual(opened, ['https://discord.com/channels/1/2', 'https://discord.com/channels/1/2']);
});

test('a voice mark says where its player is and whether they hear', () => {
  const cases = [
    [1, 'In voice: Tavern'],
    [2, 'In voice: a match channel'],
    [4 | 2, 'In voice with your order'],
    [1 | 8, 'In voice: Tavern (muted)'],
    [1 | 8 | 16, 'In voice: Tavern (sound off)'],
  ];
  for (const [bits, want] of cases) assert.equal(voiceMarkTitle(bits), want, String(bits));
});
