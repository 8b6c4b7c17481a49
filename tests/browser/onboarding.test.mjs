// The first-time guide and the sign-in screen's links in the real app,
// through mw-test-origin in front of the fake game server: a new player's
// account (no characters, a first tips record) gets the guide in the
// Sanctum, whose steps and skip reach the server as tips marks; the "Guide"
// buttons open it on demand; the sign-in screen carries the community
// link, How to play, What's new and the community foot.
import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { MSGS, WAIT, gameSuite, toSignInForm } from './gamePage.mjs';
import { mwArtRoutes } from '../fake-server/art.mjs';
import { acceptSignIn, worlds } from '../fake-server/scripts.mjs';
import { checkScreen, formatFindings } from '../support/screenChecks.mjs';

const suite = gameSuite({ routes: () => mwArtRoutes({ art: true, hidden: [] }) });

// A new player: no characters, and the server's first tips record for the
// account follows the sign-in.
beforeEach(() => {
  suite.characters({});
  suite.handle({ authenticate: acceptSignIn({ username: 'alice', tips: {} }), enterWorld: worlds() });
});

// The automated browser gets the automatic guide only with the page's test key.
const allowGuide = () => localStorage.setItem('vq.onboard.test', '1');
// The marks the page sends as seen tips, in order, once `count` have come.
async function marksSent(count) {
  const { session } = suite.game;
  const seen = () => session.received.filter((m) => m.type === 'tipAction' && m.action === 1).flatMap((m) => m.ids.map((i) => i.id));
  while (seen().length < count) await session.next((m) => m.type === 'tipAction', MSGS);
  return seen();
}

test('a new player reaching the plain Sanctum gets the guide; Next and the × are marked on the account', async (t) => {
  const page = await suite.atSanctum(t, { style: 'modern', init: allowGuide });
  const card = page.locator('section.onboard');
  await page.waitForSelector('section.onboard[data-step="welcome"]', WAIT);
  assert.deepEqual((await card.getAttribute('class')).split(' '), ['onboard', 'panel']);
  assert.equal(await card.getAttribute('aria-label'), 'Guide');
  assert.equal(await card.locator('.onboard-count').textContent(), 'Guide - step 1 of 5');
  assert.equal(await card.locator('h3').textContent(), 'Welcome to Menhirwarden');
  assert.equal(await card.locator('p.onboard-line strong').first().textContent(), 'shrine');
  assert.deepEqual(await marksSent(1), ['g-shown']);

  await card.locator('button.onboard-next').click();
  await page.waitForSelector('section.onboard[data-step="character"]', WAIT);
  const classes = await card.locator('p.onboard-line strong').allTextContents();
  assert.deepEqual(classes.slice(0, 5), ['+ New character', 'Warden', 'Elementalist', 'Mindweaver', 'Runewright'], 'the plain wording, four classes');
  assert.deepEqual(await marksSent(2), ['g-shown', 'g-welcome']);

  // A press elsewhere folds it to its tab; the tab shows it again.
  await page.mouse.click(5, 900);
  await page.waitForSelector('section.onboard.folded', WAIT);
  assert.equal(await card.locator('button.onboard-tab').textContent(), 'Guide 2/5: Make a mage');
  await card.locator('button.onboard-tab').click();
  await page.waitForSelector('section.onboard:not(.folded) h3', WAIT);

  await card.locator('button.onboard-x').click();
  await page.waitForSelector('section.onboard', { state: 'detached', ...WAIT });
  assert.deepEqual(await marksSent(3), ['g-shown', 'g-welcome', 'g-skip']);
});

test('a browser driven by automation gets no guide by itself, but the top bar\'s Guide button opens it', async (t) => {
  const page = await suite.atSanctum(t, { style: 'modern' });
  const button = page.locator('.topbar-actions > button.onboard-btn');
  await button.waitFor(WAIT);
  assert.equal(await button.textContent(), 'Guide');
  assert.equal(await page.locator('section.onboard').count(), 0);
  // The same bar carries How to play, the arena types and What's new.
  assert.equal(await page.locator('.topbar-actions > button.guide-btn').count(), 1);
  assert.equal(await page.locator('.topbar-actions > button.arena-types-btn').count(), 1);
  assert.equal(await page.locator('.topbar-actions > button .wn-dot').count(), 1);
  await button.click();
  await page.waitForSelector('section.onboard[data-step="welcome"]', WAIT);
  // Its action opens the guide panel at the shrines and pools.
  await page.click('section.onboard button.onboard-action[data-action="objectives"]');
  await page.waitForSelector('.whats-new-overlay .guide', WAIT);
});

test('the painted Sanctum: the guide in its painted frame, and the Guide plate opens it again', async (t) => {
  const page = await suite.atSanctum(t, { style: 'classic', init: allowGuide });
  await page.waitForSelector('section.onboard[data-step="welcome"]', WAIT);
  assert.deepEqual((await page.getAttribute('section.onboard', 'class')).split(' '), ['onboard', 'painted', 'mw-frame', 'top']);
  await page.click('section.onboard button.onboard-next');
  await page.waitForSelector('section.onboard[data-step="character"]', WAIT);
  assert.match(await page.locator('section.onboard p.onboard-line').first().textContent(), /^Click Create \(or an empty alcove, Create a mage\)/, 'the painted wording');
  await page.click('section.onboard button.onboard-x');
  await page.waitForSelector('section.onboard', { state: 'detached', ...WAIT });
  await page.click('[data-control="guide"]');
  await page.waitForSelector('section.onboard[data-step="welcome"]', WAIT);
});

// The painted card has a column of its own at the right: the Sanctum fits
// beside it at any window size, so the card covers none of its controls, and
// folding the card (a press anywhere does) never moves the Sanctum under the
// pointer; closed, the Sanctum has the whole window again.
test('the painted guide stands beside the Sanctum at 1280 × 800 and 960 × 600, covering no control', async (t) => {
  const page = await suite.atSanctum(t, { style: 'classic', init: allowGuide, viewport: { width: 1280, height: 800 } });
  await page.waitForSelector('section.onboard[data-step="welcome"]', WAIT);
  const canvas = () => page.evaluate(() => new Promise((resolve) => {
    requestAnimationFrame(() => {
      const r = document.querySelector('.mw-sanctum .mw-canvas').getBoundingClientRect();
      resolve({ left: Math.round(r.left), right: Math.round(r.right), top: Math.round(r.top), bottom: Math.round(r.bottom) });
    });
  }));
  const card = () => page.evaluate(() => {
    const r = document.querySelector('section.onboard').getBoundingClientRect();
    return { left: r.left, right: r.right, bottom: r.bottom, width: innerWidth, height: innerHeight };
  });
  for (const size of [{ width: 1280, height: 800 }, { width: 960, height: 600 }]) {
    await page.setViewportSize(size);
    const at = await canvas();
    const c = await card();
    assert.ok(c.left >= at.right && c.right <= c.width && c.bottom <= c.height, `${JSON.stringify(size)}: the card ${JSON.stringify(c)} beside the Sanctum ${JSON.stringify(at)}`);
    const covering = (await checkScreen(page, 'guide')).filter((f) => ['control-covered', 'controls-overlap', 'control-outside-window', 'text-cut'].includes(f.rule));
    assert.equal(formatFindings(covering), '', JSON.stringify(size));
  }
  const open = await canvas();
  await page.mouse.click(5, 5);
  await page.waitForSelector('section.onboard.folded button.onboard-tab', WAIT);
  assert.deepEqual(await canvas(), open, 'folding leaves the Sanctum where it was');
  await page.click('section.onboard button.onboard-tab');
  await page.click('section.onboard button.onboard-x');
  await page.waitForSelector('section.onboard', { state: 'detached', ...WAIT });
  const whole = await canvas();
  assert.ok(whole.right - whole.left > open.right - open.left, `closed, the Sanctum ${JSON.stringify(whole)} grows back from ${JSON.stringify(open)}`);
});

test('the sign-in screen links the community, How to play, the guide page, What\'s new and the Hall', async (t) => {
  const page = await suite.openPage(t, { ui: 'modern' });
  await toSignInForm(page, suite.origin.url);
  const panel = page.locator('.panel.login');
  assert.equal(await panel.locator('.login-discord a.discord-btn .discord-btn-main').textContent(), 'Join our community on Discord');
  assert.equal(await panel.locator('.login-discord a.discord-btn').getAttribute('rel'), 'noopener noreferrer');
  assert.equal(await page.locator('.login-stack .login-foot a.discord-foot').textContent(), 'Discord community');
  assert.equal(await panel.locator('.guide-cta a.small').getAttribute('href'), '/how-to-play');
  const hall = panel.locator('.hall-landing a.hall-link');
  assert.deepEqual(
    await hall.evaluate((a) => ({ href: a.getAttribute('href'), text: a.textContent, title: a.title, target: a.target })),
    { href: '/hall', text: 'Hall of Honours', title: "Hall of Honours: the Weekly Honours and each season's top ten", target: '' },
  );
  // The card reads at a common window size: links and buttons in the
  // page's own colours, nothing cut off, the footer reachable.
  await page.setViewportSize({ width: 1280, height: 800 });
  const findings = (await checkScreen(page, 'sign-in')).filter((f) => ['browser-default-look', 'text-cut', 'control-outside-window', 'control-covered'].includes(f.rule));
  assert.equal(formatFindings(findings), '');
  const dot = panel.locator('.wn-link button .wn-dot');
  assert.equal(await dot.evaluate((el) => el.classList.contains('hidden')), false, 'nothing seen yet');

  await panel.locator('.guide-cta button.wide.guide-btn').click();
  await page.waitForSelector('.whats-new-overlay .guide', WAIT);
  await page.keyboard.press('Escape');
  await page.waitForSelector('.whats-new-overlay', { state: 'detached', ...WAIT });

  await panel.locator('.wn-link button').click();
  await page.waitForSelector('.whats-new-overlay .whats-new', WAIT);
  assert.equal(await dot.evaluate((el) => el.classList.contains('hidden')), true, 'the dot goes once the news is open');
});
