// The arena's HUD against the fake game server: the real front end served
// by mw-test-origin enters the fixture arena; the server sends vitals and
// chat lines on cue and records the chat the page sends. Each step waits
// for the page's elements or the server's messages, never for a clock.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { arenaRules, chatLine, hudArenaHandlers, progress, vitals } from '../fake-server/hud.mjs';
import { MSGS, WAIT, arenaSuite } from './arenaPage.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';

const NO_TEAMS = 32;

// The arena's greeting: vitals and progress, plus the messages given to
// `arena.serve`.
const arena = arenaSuite({
  handlers: ({ tavern }, extra = []) => hudArenaHandlers({ tavern, greet: () => [vitals(), progress(), ...extra] }),
});

// A fresh page in the arena; page errors fail the test. `init` runs in the
// page before its scripts.
const playing = (t, init) => arena.playing(t, { ui: null, init, firstMove: false });

const lineTexts = (page) => page.evaluate(() => [...document.querySelectorAll('#chat-lines > div')].map((d) => {
  const copy = d.cloneNode(true);
  copy.querySelector('.time')?.remove();
  return copy.textContent.trim();
}));

async function say(page, text) {
  await page.click('#chat-box .chat-input');
  await page.fill('#chat-box .chat-input', text);
  await page.press('#chat-box .chat-input', 'Enter');
}

test('entering logs where the player is; a vitals message fills the bars', async (t) => {
  const page = await playing(t);
  await page.waitForFunction(() => [...document.querySelectorAll('#chat-lines .sys')].some((d) => d.textContent.includes('Entered ')), null, WAIT);
  const entered = (await lineTexts(page)).find((l) => l.startsWith('Entered '));
  assert.match(entered, /^Entered .+ as (Cinder Vow|Moon Veil|Reed Vigil)\. H: keys, N: minimap\.$/);

  arena.game.session.send(vitals({ hp: 35, maxHp: 100, mana: 1234, maxMana: 5000, fatigue: 4567, maxFatigue: 10000, ley: 0 }));
  await page.waitForSelector('.vitals .bar.hp.low', WAIT);
  const bars = await page.evaluate(() => Object.fromEntries(['hp', 'sp', 'fat', 'ley'].map((id) => {
    const bar = document.querySelector(`.vitals .bar.${id}`);
    return [id, { num: bar.querySelector('.num').textContent, width: bar.querySelector('.fill').style.width, title: bar.title }];
  })));
  assert.deepEqual(bars.hp, { num: '35 / 100', width: '35%', title: 'Health: 35 / 100' });
  assert.deepEqual(bars.sp, { num: '12.3 / 50', width: '24.68%', title: 'Spell points: 12.3 / 50' });
  assert.equal(bars.fat.num, '45%');
  assert.deepEqual(bars.ley, {
    num: 'slow', width: '0%',
    title: 'Ley - how fast your spell points refill: full refill in 40 s or slower (never stopped: at least a slow trickle)',
  });
  assert.equal(await page.textContent('.expbar .lvl'), 'Lv 7');
});

test('a server announcement during a match shows as the arena\'s own administrator banner, not the page\'s strip', async (t) => {
  const page = await playing(t);
  arena.game.session.send({ type: 'announcement', at: 1_770_000_000, text: 'Restart in five minutes' });
  const banner = page.locator('.event-banner.admin');
  await banner.waitFor(WAIT);
  assert.equal(await banner.textContent(), '[Admin] Restart in five minutes');
  assert.equal(await page.locator('.announcements').count(), 0);
});

test('"/T hi" goes out as team chat "hi" to the own order and shows as the player\'s own team line', async (t) => {
  const page = await playing(t);
  await say(page, '/T hi');
  const [sent] = await arena.game.session.atLeast((m) => m.type === 'chat' && m.text === 'hi', 1, MSGS);
  const team = await page.evaluate(() => window.vqGame.team);
  assert.deepEqual([sent.chatType, sent.target], [2, team]);
  await page.waitForFunction(() => [...document.querySelectorAll('#chat-lines .chat-line')].some((d) => d.textContent.endsWith('Mira (team): hi')), null, WAIT);
  assert.equal(await page.inputValue('#chat-box .chat-input'), '');
});

test('with the team addressee in a free for all, a line goes to everyone and the input says so', async (t) => {
  arena.serve([arenaRules(NO_TEAMS)]);
  const page = await playing(t, () => localStorage.setItem('vq.chat.to', 'team'));
  await page.waitForFunction(() => window.vqGame.rules?.bits === 32, null, WAIT);
  await say(page, 'hello');
  const [sent] = await arena.game.session.atLeast((m) => m.type === 'chat' && m.text.endsWith('hello'), 1, MSGS);
  assert.deepEqual([sent.text, sent.chatType], ['hello', 0]);
  await page.click('#chat-box .chat-input');
  assert.equal(await page.getAttribute('#chat-box .chat-input', 'placeholder'), 'Enter to chat, /dm name, /t team, /g guild');
  assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('#chat-box .chat-to option')].map((o) => o.value)), ['all']);
});

test('three equal system lines from the server fold into one row " x3"', async (t) => {
  const page = await playing(t);
  arena.game.session.send(chatLine(0, 'A storm gathers.'), chatLine(0, 'A storm gathers.'), chatLine(0, 'A storm gathers.'));
  await page.waitForFunction(() => [...document.querySelectorAll('#chat-lines .sys')].some((d) => d.textContent.endsWith('A storm gathers. x3')), null, WAIT);
  assert.equal((await lineTexts(page)).filter((l) => l.includes('A storm gathers.')).length, 1);
});

test('a feat earned puts its icon before the "[Feats] " line that names it; other system lines carry none', async (t) => {
  const page = await playing(t);
  arena.game.session.send({
    type: 'featEarned', at: 0, flags: 0, tier: 2, category: 0, class: 255, id: 'lifegiver', icon: 'rune:bel', name: 'Lifegiver', goal: 'Raise ten.', description: '',
  });
  arena.game.session.send(chatLine(0, 'A storm gathers.'), { type: 'chat', from: 0, target: 0, chatType: 0, text: '[Feats] Mira earned the feat "Lifegiver"!' });
  await page.waitForFunction(() => [...document.querySelectorAll('#chat-lines .sys')].some((d) => d.textContent.includes('earned the feat')), null, WAIT);
  const lines = await page.evaluate(() => [...document.querySelectorAll('#chat-lines .sys')].filter((d) => /storm|feat/.test(d.textContent)).map((d) => {
    const badge = d.querySelector('canvas.feat-chat-badge');
    const words = d.cloneNode(true);
    words.querySelector('.time').remove();
    return [words.textContent.trim(), badge ? [badge.dataset.icon, badge === d.querySelector('.time').nextElementSibling] : null];
  }));
  assert.deepEqual(lines, [['A storm gathers.', null], ['[Feats] Mira earned the feat "Lifegiver"!', ['rune:bel', true]]]);
});

// What the screen checks find in the HUD's own pieces: the words on the
// bars and beside them, the chat's tabs and buttons, the player list and
// the gear menu with its Config panel open.
const HUD_PIECES = /\.vitals|\.lbl|\.lvl|\.num|match-xp|cast-block|chat-|player-list|pl-|arena-menu|audio-panel/;

test('the HUD reads over the bright view, and its lists and menus hold their roles', async (t) => {
  const page = await playing(t);
  arena.game.session.send(vitals({ hp: 60, maxHp: 100, mana: 2500, maxMana: 5000, fatigue: 0, maxFatigue: 10000, ley: 300 }));
  await page.waitForSelector('.vitals .bar.hp .fill[style*="60%"]', WAIT);
  await page.waitForSelector('.player-list .pl-row', WAIT);
  await page.keyboard.press('F1');
  await page.locator('.arena-menu .audio-panel').waitFor({ state: 'visible', ...WAIT });
  const findings = (await checkScreen(page, 'arena HUD')).filter((f) => HUD_PIECES.test(f.element));
  assert.equal(formatFindings(findings), '');
});

// Every write to the page over `frames` arena frames, by kind: `repeated`
// those that leave it as it was (a text or attribute set to the value it
// had, a child replaced by an equal one), `changed` the others. A repeated
// write is still a change to the engine, which lays out and paints that area
// anew. With `refit` the view is first fitted again to the size it has, as
// the automatic scale does on each of its steps.
function pageWrites(page, frames, { refit = false } = {}) {
  return page.evaluate(([count, fitAgain]) => new Promise((resolve) => {
    const what = (node) => {
      const el = node.nodeType === 1 ? node : node.parentElement;
      return `${el.tagName.toLowerCase()}${[...el.classList].map((c) => `.${c}`).join('')}`;
    };
    const repeated = new Set();
    const changed = new Set();
    const judge = (records) => {
      records.forEach((r, i) => {
        if (r.type === 'childList') {
          const same = r.removedNodes.length > 0 && [...r.addedNodes].some((n, k) => r.removedNodes[k]?.isEqualNode(n));
          (same ? repeated : changed).add(`children ${same ? 'replaced by equal ones' : 'changed'} in ${what(r.target)}`);
          return;
        }
        // A record's value after it: the next record's old value on the
        // same target and attribute, else what the target holds now.
        const later = records.slice(i + 1).find((o) => o.target === r.target && o.type === r.type && o.attributeName === r.attributeName);
        const now = r.type === 'attributes' ? r.target.getAttribute(r.attributeName) : r.target.nodeValue;
        const same = (later ? later.oldValue : now) === r.oldValue;
        const where = r.type === 'attributes' ? `attribute ${r.attributeName} on ${what(r.target)}` : `text in ${what(r.target)}`;
        (same ? repeated : changed).add(`${same ? 'set again' : 'changed'}: ${where}`);
      });
    };
    const observer = new MutationObserver(judge);
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true, attributeOldValue: true, characterDataOldValue: true });
    if (fitAgain) window.vqGame.setScale(window.vqGame.renderScale.mode);
    const until = window.vqGame.presented + count;
    const step = () => {
      if (window.vqGame.presented < until) {
        requestAnimationFrame(step);
        return;
      }
      judge(observer.takeRecords());
      observer.disconnect();
      resolve({ repeated: [...repeated].sort(), changed: [...changed].sort() });
    };
    requestAnimationFrame(step);
  }), [frames, refit]);
}

test('the HUD writes into its page only what changed: nothing it already shows, at rest, fitted again or walking', async (t) => {
  const page = await playing(t);
  await page.mouse.move(1, 1);
  await page.waitForSelector('.player-list .pl-row', WAIT);
  const atRest = await pageWrites(page, 60, { refit: true });
  assert.deepEqual(atRest.repeated, [], 'at rest, the view fitted again');

  const place = async () => /x -?\d+ y -?\d+ z -?\d+/.exec(await page.textContent('#hud-top-text'))?.[0];
  const from = await place();
  await page.keyboard.down('KeyW');
  const walking = await pageWrites(page, 60);
  await page.keyboard.up('KeyW');
  assert.deepEqual(walking.repeated, [], 'walking');
  // The walk did show: the top bar's place line was written anew.
  assert.notEqual(await place(), from);
  assert.ok(walking.changed.includes('children changed in div.hud-top-text'), walking.changed.join('\n'));
});
