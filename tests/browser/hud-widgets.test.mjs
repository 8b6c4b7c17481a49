// The arena HUD's widgets in a bare page: the vitals layer's experience row
// and spell bar (rebuilt only on change, the cooldown sweep's restart rule
// on a fake clock, the long press that opens a slot menu) and the chat box
// (repeats folded, unread counts, the jump button, custom tabs, the frame's
// clamping and its drag threshold). Nothing waits on a clock: long presses
// wait for the menu's callback, scrolls for the page's events.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();
const HUD = '/__kit/src/app/arena/hud/';

// A vitals layer on a fresh kit page: `window.hud`, its clock `window.clock`
// (a number the test moves), the slots clicked and the menus asked for.
async function vitalsPage(t, options) {
  const page = await suite.open(t, options);
  await page.evaluate(async (base) => {
    const { VitalsHud } = await import(`${base}vitals/vitalsHud.js`);
    window.clock = 1000;
    window.clicked = [];
    window.menus = [];
    window.menuAsked = new Promise((resolve) => { window.menuSeen = resolve; });
    window.hud = new VitalsHud((i) => window.clicked.push(i), (i) => {
      window.menus.push(i);
      window.menuSeen(i);
      return true;
    }, { keyLabels: () => ['1', '2', '3'], now: () => window.clock });
    document.body.appendChild(window.hud.root);
  }, HUD);
  return page;
}

const wolf = { spellId: 433, name: 'Spirit Companion', sp: 1500, fatigue: 200, kind: 'effect', school: 53, usable: true };
const bolt = { spellId: 12, name: 'Fire Bolt III', sp: 250, fatigue: 125, kind: 'bolt', school: 1, usable: true };

test('a level-synced player reads both levels; the title says so', async (t) => {
  const page = await vitalsPage(t);
  const got = await page.evaluate(() => {
    window.hud.progress(10, 1500, 1000, 2000, false, 25);
    return { lvl: document.querySelector('.expbar .lvl').textContent, title: document.querySelector('.expbar').title };
  });
  assert.equal(got.lvl, 'Lv 10 (25)');
  assert.match(got.title, /^Level-synced: playing as level 10; real level 25: /);
});

test('an unchanged spell bar is not rebuilt; a new cost is', async (t) => {
  const page = await vitalsPage(t);
  const got = await page.evaluate(([a, b]) => {
    const hud = window.hud;
    hud.spellBar([a, b, null], 1);
    const first = document.querySelector('.spellbar > div');
    hud.spellBar([{ ...a }, { ...b }, null], 1);
    const same = document.querySelector('.spellbar > div') === first;
    const before = hud.rebuilds;
    hud.spellBar([a, { ...b, sp: 300 }, null], 1);
    const slots = [...document.querySelectorAll('.spellbar > div')];
    return {
      same, before, after: hud.rebuilds,
      classes: slots.map((s) => s.className),
      names: slots.map((s) => s.querySelector('.nm')?.textContent ?? null),
      rank: slots[1].querySelector('.nm-rank')?.textContent,
      key: slots[2].querySelector('.key').textContent,
      title: slots[1].title,
      colour: slots[0].querySelector('.rn').style.getPropertyValue('--school-c'),
      rune: Boolean(slots[0].querySelector('.rn svg.rn-svg')),
    };
  }, [wolf, bolt]);
  assert.deepEqual([got.same, got.before, got.after], [true, 1, 2]);
  assert.deepEqual(got.classes, ['k-effect', 'selected k-bolt', 'empty']);
  assert.deepEqual(got.names, ['Spirit Companion', 'Fire Bolt III', null]);
  assert.equal(got.rank, ' III');
  assert.equal(got.key, '3');
  assert.equal(got.title, 'Fire Bolt III (lance) - 3 spell points, 1.25% fatigue');
  assert.equal(got.colour, '#9FE0B4');
  assert.equal(got.rune, true);
});

test('a cooldown asked again within 40 ms of its running end keeps running; further off it restarts', async (t) => {
  const page = await vitalsPage(t);
  const runs = await page.evaluate(([a]) => {
    const hud = window.hud;
    const out = [];
    hud.spellBar([a], 0, 1, 1000);
    out.push(hud.sweepRuns);
    // 100 ms later the end is still 2,000: the same run.
    window.clock = 1100;
    hud.spellBar([a], 0, 0.9, 1000);
    out.push(hud.sweepRuns);
    // An end 30 ms off keeps it; one 50 ms off restarts it.
    window.clock = 1200;
    hud.spellBar([a], 0, 0.83, 1000);
    out.push(hud.sweepRuns);
    hud.spellBar([a], 0, 0.85, 1000);
    out.push(hud.sweepRuns);
    const cool = document.querySelector('.spellbar > div .cool');
    out.push(cool?.getAnimations().length ?? -1);
    hud.spellBar([a], 0, 0, 1000);
    out.push(document.querySelector('.spellbar .cool') === null);
    return out;
  }, [bolt]);
  assert.deepEqual(runs, [1, 1, 1, 2, 1, true]);
});

test('a long touch press on the companion slot opens its menu and the click that follows does not select it', async (t) => {
  const page = await vitalsPage(t, { hasTouch: true });
  await page.evaluate(([a, b]) => window.hud.spellBar([a, b], 1), [wolf, bolt]);
  await page.evaluate(() => {
    const slot = document.querySelector('.spellbar > div[data-slot="0"]');
    slot.dispatchEvent(new PointerEvent('pointerdown', { pointerType: 'touch', bubbles: true, pointerId: 3 }));
  });
  assert.equal(await page.evaluate(() => window.menuAsked), 0);
  const after = await page.evaluate(() => {
    const slot = document.querySelector('.spellbar > div[data-slot="0"]');
    slot.dispatchEvent(new PointerEvent('pointerup', { pointerType: 'touch', bubbles: true, pointerId: 3 }));
    slot.click();
    const swallowed = [...window.clicked];
    slot.click();
    return { swallowed, later: [...window.clicked], menus: [...window.menus] };
  });
  assert.deepEqual(after, { swallowed: [], later: [0], menus: [0] });
});

test('a right click on a slot with a spell asks for its menu; an empty slot has none', async (t) => {
  const page = await vitalsPage(t);
  await page.evaluate(([a]) => window.hud.spellBar([a, null], 0), [wolf]);
  await page.click('.spellbar > div[data-slot="1"]', { button: 'right' });
  await page.click('.spellbar > div[data-slot="0"]', { button: 'right' });
  assert.deepEqual(await page.evaluate(() => window.menus), [0]);
});

// ---- The chat box ----

// A chat box on a fresh kit page (`window.box`), placed like the arena's;
// `window.say` (cat, text) adds a line.
async function chatPage(t, { frame = false, ...options } = {}) {
  const page = await suite.open(t, options);
  await page.evaluate(async ({ base, frame }) => {
    const { ChatBox } = await import(`${base}chat/chatBox.js`);
    const { ChatFrame } = await import(`${base}chat/chatFrame.js`);
    const style = document.createElement('style');
    style.textContent = '.chat-box{position:fixed;left:4px;bottom:4px;width:300px;height:150px;display:flex;flex-direction:column}'
      + '.chat-box .lines{flex:1;min-height:0;overflow-y:auto}.hidden{display:none}'
      + '.chat-settings{position:fixed;top:0;right:0;max-height:100vh;overflow-y:auto;background:#fff}';
    document.head.appendChild(style);
    window.box = new ChatBox('Mira', () => '`');
    const panel = document.createElement('div');
    panel.className = 'chat-box';
    panel.append(window.box.head, window.box.settingsBox, window.box.lines, window.box.jump);
    document.body.appendChild(panel);
    if (frame) window.frame = new ChatFrame(panel, window.box.head);
    window.say = (cat, text) => {
      const el = document.createElement('div');
      el.textContent = text;
      window.box.add(cat, el, Date.UTC(2024, 0, 1, 12, 0));
    };
  }, { base: HUD, frame });
  return page;
}

const unread = (page) => page.evaluate(() => Object.fromEntries([...document.querySelectorAll('.chat-tab')].map((b) => [b.dataset.tab, b.querySelector('.unread').textContent])));

test('three equal system lines fold into one row " x3"; the text stays text', async (t) => {
  const page = await chatPage(t);
  const got = await page.evaluate((evil) => {
    for (let i = 0; i < 3; i++) window.say('system', evil);
    const rows = [...document.querySelectorAll('#chat-lines > div')];
    return { rows: rows.length, rep: rows[0].querySelector('.rep')?.textContent, texts: window.box.texts(), pwned: window.__pwned ?? 0, time: rows[0].querySelector('.time').title };
  }, EVIL);
  assert.deepEqual([got.rows, got.rep, got.pwned], [1, ' x3', 0]);
  assert.deepEqual(got.texts, [`${EVIL} x3`]);
  assert.match(got.time, /\(first\)\n.*\(last\)$/);
});

test('a whisper while the Combat tab is open raises the unread counts of All and Chat only', async (t) => {
  const page = await chatPage(t);
  await page.click('.chat-tab[data-tab="combat"]');
  await page.evaluate(() => window.say('whisper', 'psst'));
  assert.deepEqual(await unread(page), { all: '1', chat: '1', combat: '', guild: '' });
  assert.equal(await page.getAttribute('.chat-tab[data-tab="chat"]', 'aria-label'), 'Chat, 1 unread');
  assert.equal(await page.evaluate(() => document.querySelectorAll('#chat-lines > div').length), 0);
  await page.click('.chat-tab[data-tab="all"]');
  assert.deepEqual(await unread(page), { all: '', chat: '1', combat: '', guild: '' });
  assert.deepEqual(await page.evaluate(() => window.box.texts()), ['psst']);
});

test('120 lines after scrolling up show "99+ new messages ↓"; the jump returns to the end', async (t) => {
  const page = await chatPage(t);
  await page.evaluate(() => {
    for (let i = 0; i < 30; i++) window.say('chat', `line ${i}`);
  });
  await page.waitForFunction(() => {
    const l = document.getElementById('chat-lines');
    return l.scrollHeight - l.scrollTop - l.clientHeight < 2;
  });
  await page.hover('#chat-lines');
  const scrolled = page.evaluate(() => new Promise((resolve) => document.getElementById('chat-lines').addEventListener('scroll', resolve, { once: true })));
  await page.mouse.wheel(0, -400);
  await scrolled;
  await page.evaluate(() => {
    for (let i = 0; i < 120; i++) window.say('chat', `more ${i}`);
  });
  const jump = await page.evaluate(() => ({ text: window.box.jump.textContent, hidden: window.box.jump.hidden, following: window.box.following }));
  assert.deepEqual(jump, { text: '99+ new messages ↓', hidden: false, following: false });
  await page.click('.chat-jump');
  await page.waitForFunction(() => {
    const l = document.getElementById('chat-lines');
    return l.scrollHeight - l.scrollTop - l.clientHeight < 2;
  });
  assert.deepEqual(await page.evaluate(() => ({ hidden: window.box.jump.hidden, following: window.box.following })), { hidden: true, following: true });
});

test('"Add a tab" twice makes "Mine" and "Mine 2" and goes; removing the selected tab selects All', async (t) => {
  const page = await chatPage(t);
  await page.click('.chat-gear');
  await page.click('#chat-set-add');
  await page.click('#chat-set-add');
  const names = await page.evaluate(() => ({ tabs: window.box.tabNames, add: document.getElementById('chat-set-add'), active: window.box.activeTab }));
  assert.deepEqual(names, { tabs: ['All', 'Chat', 'Combat', 'Guild', 'Mine', 'Mine 2'], add: null, active: 'c2' });
  await page.click('#chat-set-remove-c2');
  assert.deepEqual(await page.evaluate(() => ({ tabs: window.box.tabNames, active: window.box.activeTab, add: Boolean(document.getElementById('chat-set-add')) })),
    { tabs: ['All', 'Chat', 'Combat', 'Guild', 'Mine'], active: 'all', add: true });
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('vq.chat')));
  assert.deepEqual([stored.tab, stored.custom.map((c) => c.name)], ['all', ['Mine']]);
});

test('a 300 × 200 viewport shows a stored 960 × 800 frame as 292 × 192 at 4, 4', async (t) => {
  const page = await chatPage(t, { frame: true, viewport: { width: 300, height: 200 } });
  // Stored as another page would have left it; the frame hears the store.
  await page.evaluate(async () => {
    const { writeChatBox } = await import('/__kit/src/app/arena/hud/chat/chatFrame.js');
    writeChatBox({ left: 100, bottom: 100, w: 960, h: 800 });
  });
  const box = await page.evaluate(() => {
    const r = document.querySelector('.chat-box').getBoundingClientRect();
    return { left: r.left, bottom: innerHeight - r.bottom, w: r.width, h: r.height, current: window.frame.current };
  });
  assert.deepEqual(box, { left: 4, bottom: 4, w: 292, h: 192, current: { left: 4, bottom: 4, w: 292, h: 192 } });
});

test('a drag of 3 units on the head neither moves the box nor swallows the click; a longer one moves and is kept', async (t) => {
  const page = await chatPage(t, { frame: true });
  await page.evaluate(() => {
    window.headClicks = 0;
    window.box.head.addEventListener('click', () => { window.headClicks += 1; });
  });
  const before = await page.evaluate(() => document.querySelector('.chat-box').getBoundingClientRect().toJSON());
  const head = await page.evaluate(() => window.box.head.getBoundingClientRect().toJSON());
  const x = head.left + head.width - 30;
  const y = head.top + head.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 3, y);
  await page.mouse.up();
  const small = await page.evaluate(() => ({ rect: document.querySelector('.chat-box').getBoundingClientRect().toJSON(), clicks: window.headClicks, stored: localStorage.getItem('vq.hud.chatbox') }));
  assert.deepEqual(small, { rect: before, clicks: 1, stored: null });

  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 20, y - 10, { steps: 4 });
  await page.mouse.up();
  const moved = await page.evaluate(() => ({ rect: document.querySelector('.chat-box').getBoundingClientRect().toJSON(), clicks: window.headClicks, stored: JSON.parse(localStorage.getItem('vq.hud.chatbox')) }));
  assert.equal(moved.clicks, 1, 'the click after a live move is swallowed');
  assert.deepEqual([moved.rect.left - before.left, moved.rect.top - before.top], [20, -10]);
  assert.deepEqual(moved.stored, { left: 24, bottom: 14, w: 300, h: 150 });
});
