// The title, sign-in and loading screens in a real page: painted with the
// screen art, plain without it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL, loadStyles } from './kitPage.mjs';
import { checkScreen } from '../support/screenChecks.mjs';

const suite = kitSuite();

const kit = (t, art = true) => suite.open(t, { art });

// Opens the title screen in the page as window.title, with the calls it
// makes recorded in window.calls.
async function openTitle(page, options) {
  return page.evaluate(async (o) => {
    const { TitleScreen } = await import('/__kit/src/app/screens/titleScreen.js');
    window.calls = [];
    const record = (name, result) => (...args) => { window.calls.push([name, ...args]); return result?.(...args); };
    const title = await TitleScreen({
      ...o,
      signIn: record('signIn', (name) => (name === 'refused' ? Promise.reject(new Error('<b>Wrong password</b>')) : new Promise(() => {}))),
      discord: record('discord'),
      discordEnter: record('discordEnter', () => new Promise(() => {})),
      discordSignOut: record('discordSignOut'),
      guide: record('guide'),
    });
    if (!title) return null;
    window.title = title;
    document.getElementById('app').appendChild(title.el);
    title.focus();
    return {
      status: document.querySelector('[role="status"]').textContent,
      texts: [...title.el.querySelectorAll('.mw-text')].map((t) => t.textContent),
      inputs: [...title.el.querySelectorAll('input.mw-input')].map((i) => [i.name, i.type, i.maxLength, i.value, i.disabled]),
      focused: document.activeElement?.name || document.activeElement?.dataset?.control || null,
    };
  }, options);
}

const status = (page) => page.evaluate(() => {
  const el = document.querySelector('.mw-title [role="status"]');
  return { text: el.textContent, error: el.classList.contains('error'), size: el.style.fontSize };
});

test('the painted title in password mode signs in with the typed name', async (t) => {
  const page = await kit(t);
  const shown = await openTitle(page, { mode: 'password', user: '', credits: 'Menhirwarden — an independent three-order arena battle game.' });
  assert.equal(shown.status, 'Ready to sign in.');
  assert.deepEqual(shown.inputs, [['username', 'text', 12, '', false], ['password', 'password', 20, '', false]]);
  assert.equal(shown.focused, 'username');
  assert.ok(shown.texts.includes('Three orders. Three shrines. Guard yours, break theirs.'));
  assert.ok(shown.texts.includes('Account name'));
  assert.ok(!shown.texts.includes('Mira'));
  assert.ok(shown.texts.includes('New name? Your account is made the first time you sign in.'), 'the hint without an interface choice');
  assert.ok(shown.texts.includes('Menhirwarden — an independent three-order arena battle game.'));
  assert.equal(await page.evaluate(() => document.querySelector('[data-control="discord"]').disabled), true);

  // An empty name is refused and focuses the field.
  await page.focus('input[name="password"]');
  await page.keyboard.press('Enter');
  assert.deepEqual(await status(page), { text: 'Type an account name.', error: true, size: '11px' });
  assert.equal(await page.evaluate(() => document.activeElement.name), 'username');

  // A refusal is shown as text, and the controls are usable again.
  await page.fill('input[name="username"]', '  refused ');
  await page.fill('input[name="password"]', 'pw');
  await page.click('[data-control="sign-in"]');
  await page.waitForFunction(() => document.querySelector('.mw-title [role="status"]').classList.contains('error'));
  assert.equal((await status(page)).text, '<b>Wrong password</b>');
  assert.equal(await page.locator('.mw-title b').count(), 0);
  assert.deepEqual(await page.evaluate(() => window.calls), [['signIn', 'refused', 'pw']]);

  await page.fill('input[name="username"]', 'mira');
  await page.keyboard.press('Enter');
  assert.equal((await status(page)).text, 'Connecting…');
});

test('the painted title in Discord mode starts the Discord flow without "Connecting…"', async (t) => {
  const page = await kit(t);
  const shown = await openTitle(page, { mode: 'discord' });
  assert.equal(shown.status, 'Ready to sign in with Discord.');
  assert.equal(shown.focused, 'discord-hero');
  assert.ok(shown.inputs.every(([, , , , disabled]) => disabled));
  assert.ok(!shown.texts.includes('Account name'));
  assert.ok(shown.texts.includes('Welcome, mage'));
  assert.ok(shown.texts.includes('We only read your Discord name and id. Chat is logged for moderation.'));
  const hero = await page.evaluate(() => {
    const h = document.querySelector('[data-control="discord-hero"]');
    return { text: h.textContent, title: h.title, rest: h.style.getPropertyValue('--mw-hero-rest'), noArt: h.classList.contains('no-art') };
  });
  assert.equal(hero.text, 'Sign in with Discord');
  assert.equal(hero.title, 'Sign in with your Discord account');
  assert.match(hero.rest, /blank-discord\.png/);
  assert.equal(hero.noArt, false);
  assert.equal(await page.evaluate(() => getComputedStyle(document.querySelector('button[data-control="sign-in"]')).display), 'none');
  await page.keyboard.press('Enter');
  await page.click('[data-control="discord-hero"]');
  assert.deepEqual(await page.evaluate(() => window.calls), [['discord'], ['discord']]);
  assert.equal((await status(page)).text, 'Ready to sign in with Discord.');

  // A long status is drawn smaller.
  await page.evaluate(() => window.title.setStatus('x'.repeat(151), true));
  assert.deepEqual(await status(page), { text: 'x'.repeat(151), error: true, size: '9px' });
  await page.evaluate(() => window.title.setStatus('x'.repeat(150)));
  assert.equal((await status(page)).size, '10px');
});

test('the painted title for a signed-in Discord user enters or signs out', async (t) => {
  const page = await kit(t);
  const shown = await openTitle(page, { mode: 'discord-in', discordName: EVIL, goLabel: 'Sign back in', message: 'Signed out after 30 minutes of inactivity.', error: false });
  assert.equal(shown.status, 'Signed out after 30 minutes of inactivity.');
  assert.ok(shown.texts.includes(`Signed in with Discord as ${EVIL}.`));
  const hero = await page.evaluate(() => document.querySelector('[data-control="discord-hero"]'));
  assert.ok(hero !== undefined);
  assert.equal(await page.evaluate(() => document.querySelector('[data-control="discord-hero"]').textContent), 'Sign back in');
  assert.equal(await page.evaluate(() => document.querySelector('[data-control="discord-hero"]').title), `Enter as ${EVIL}`);
  await page.click('[data-control="discord-hero"]');
  assert.equal((await status(page)).text, 'Connecting…');
  await page.click('text=Sign out of Discord');
  assert.deepEqual(await page.evaluate(() => window.calls), [['discordEnter'], ['discordSignOut']]);
  assert.equal(await page.evaluate(() => window.__pwned ?? null), null);
});

test('without title art the title gives nothing and the plain sign-in screens show', async (t) => {
  const page = await kit(t, false);
  assert.equal(await openTitle(page, { mode: 'password' }), null);
  const discord = await page.evaluate(async () => {
    const { discordSignInScreen } = await import('/__kit/src/app/screens/signInScreens.js');
    const app = document.getElementById('app');
    const shell = {
      replaceScreen: (el) => app.replaceChildren(el), music: (place) => { window.music = place; }, enter() {}, showSignIn() {}, restartSessionCheck() {},
    };
    discordSignInScreen({ enabled: true }, '', true, shell);
    const link = app.querySelector('a.discord-signin');
    return { href: link.getAttribute('href'), text: link.textContent, sub: app.querySelector('.muted.small').textContent, welcome: app.querySelector('.login-welcome').textContent, music: window.music, logo: app.querySelector('h1.brand img').getAttribute('src') };
  });
  assert.deepEqual(discord, { href: '/auth/discord', text: 'Sign in with Discord', sub: 'Browser edition', welcome: 'Welcome, mage', music: 'login', logo: '/mw/logo-960.webp' });

  const password = await page.evaluate(async (evil) => {
    localStorage.setItem('vq.user', 'mira');
    const { passwordSignInScreen } = await import('/__kit/src/app/screens/signInScreens.js');
    const app = document.getElementById('app');
    window.signIns = [];
    const shell = {
      replaceScreen: (el) => app.replaceChildren(el),
      music() {},
      signIn: (name, pw) => { window.signIns.push([name, pw]); return name === 'bad' ? Promise.reject(new Error(evil)) : Promise.resolve(); },
    };
    passwordSignInScreen({ enabled: false }, '', true, shell);
    return { sub: app.querySelector('.muted.small').textContent, user: app.querySelector('input[name="username"]').value, focused: document.activeElement.name, button: app.querySelector('button[type="submit"]').textContent };
  }, EVIL);
  assert.deepEqual(password, { sub: 'Browser edition - development server', user: 'mira', focused: 'password', button: 'Enter' });
  await page.fill('input[name="username"]', ' bad ');
  await page.fill('input[name="password"]', 'secret');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#app .error');
  const failed = await page.evaluate(() => ({
    error: document.querySelector('#app .error').textContent,
    imgs: document.querySelectorAll('img[src="x"]').length,
    disabled: document.querySelector('button[type="submit"]').disabled,
    stored: localStorage.getItem('vq.user'),
    calls: window.signIns,
  }));
  assert.deepEqual(failed, { error: EVIL, imgs: 0, disabled: false, stored: 'mira', calls: [['bad', 'secret']] });
  await page.fill('input[name="username"]', ' nova ');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => localStorage.getItem('vq.user') === 'nova');
  assert.equal(await page.evaluate(() => window.__pwned ?? null), null);
});

test('the plain Discord screen for a signed-in user enters, shows a failure and signs out', async (t) => {
  const page = await kit(t, false);
  await page.evaluate(async () => {
    const { discordSignInScreen } = await import('/__kit/src/app/screens/signInScreens.js');
    const app = document.getElementById('app');
    window.shown = [];
    window.restarts = 0;
    const shell = {
      replaceScreen: (el) => app.replaceChildren(el),
      music() {},
      enter: () => Promise.reject(Object.assign(new Error('The game server is not reachable (502).'), {})),
      showSignIn: (...a) => window.shown.push(a),
      restartSessionCheck: () => { window.restarts += 1; },
    };
    discordSignInScreen({ enabled: true, user: { name: 'Mira' } }, '', true, shell);
  });
  assert.equal(await page.evaluate(() => document.querySelector('.login-welcome').textContent), 'Signed in with Discord as Mira');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Enter');
  await page.keyboard.press('Enter');
  await page.waitForSelector('#app .error');
  assert.equal(await page.evaluate(() => document.querySelector('#app .error').textContent), 'The game server is not reachable (502).');
  assert.equal(await page.evaluate(() => document.activeElement.disabled), false);
  // Signing out asks for the session again and shows the sign-in, whether or
  // not the server could be told.
  await page.click('#app button.link-button');
  await page.waitForFunction(() => window.shown.length > 0);
  assert.deepEqual(await page.evaluate(() => ({ shown: window.shown, restarts: window.restarts })), { shown: [['Signed out.', false]], restarts: 1 });
});

test('a sign-in screen made without one of its shell ports fails at once, naming it', async (t) => {
  const page = await kit(t, false);
  const refusals = await page.evaluate(async () => {
    const { discordSignInScreen, passwordSignInScreen } = await import('/__kit/src/app/screens/signInScreens.js');
    const whole = { replaceScreen() {}, music() {}, enter() {}, showSignIn() {}, restartSessionCheck() {}, signIn() {} };
    const without = (name) => Object.fromEntries(Object.entries(whole).filter(([k]) => k !== name));
    const cases = [
      [discordSignInScreen, { enabled: true, user: { name: 'Mira' } }, 'enter'],
      [discordSignInScreen, { enabled: true }, 'restartSessionCheck'],
      [discordSignInScreen, { enabled: true }, 'music'],
      [passwordSignInScreen, { enabled: false }, 'signIn'],
      [passwordSignInScreen, { enabled: false }, 'replaceScreen'],
    ];
    return cases.map(([screen, state, name]) => {
      try {
        screen(state, '', true, without(name));
        return `${name}: made`;
      } catch (error) {
        return error.message;
      }
    });
  });
  assert.deepEqual(refusals, [
    'The sign-in screen is made without enter',
    'The sign-in screen is made without restartSessionCheck',
    'The sign-in screen is made without music',
    'The sign-in screen is made without signIn',
    'The sign-in screen is made without replaceScreen',
  ]);
});

// Opens a loading stage as window.stage; the page's "vq-loading" events drive it.
async function openStage(page, options) {
  return page.evaluate(async (o) => {
    const { LoadingStage } = await import('/__kit/src/app/screens/loadingStage.js');
    window.backs = 0;
    window.stage = await LoadingStage({ ...o, onCancel: () => { window.backs += 1; }, onRetry: o.retry ? () => {} : undefined });
    return window.stage ? true : null;
  }, options);
}

const send = (page, detail) => page.evaluate((d) => dispatchEvent(new CustomEvent('vq-loading', { detail: d })), detail);

test('the loading stage shows progress, the tip and its title', async (t) => {
  const page = await kit(t);
  assert.equal(await openStage(page, { title: 'Moonfall', tip: 7, initial: { stage: 'map', label: 'Loading map…', progress: 0.05 } }), true);
  const read = () => page.evaluate(() => ({
    title: document.querySelector('.mw-loading-title').textContent,
    line: document.querySelector('.mw-loading-line').textContent,
    tip: document.querySelector('.mw-loading-tip').textContent,
    now: document.querySelector('.mw-bar').getAttribute('aria-valuenow'),
    label: document.querySelector('.mw-bar').getAttribute('aria-label'),
    bodyClass: document.body.classList.contains('mw-loading'),
    barLayers: document.querySelectorAll('.mw-layer-bar').length,
  }));
  assert.deepEqual(await read(), {
    title: 'Attuning to Moonfall…', line: 'Loading map… 5%', tip: 'Tip: Standing in a pool claims it for your order.',
    now: '5', label: 'Loading Moonfall', bodyClass: true, barLayers: 0,
  });
  await send(page, { stage: 'textures', label: 'Loading textures…', progress: 0.42 });
  assert.equal((await read()).line, 'Loading textures… 42%');
  await send(page, { stage: 'joining', label: 'Joining…', progress: 0.9, finished: true });
  assert.equal((await read()).line, 'Ready 100%');
  await send(page, { closed: true });
  await page.waitForFunction(() => !document.querySelector('.mw-loading-stage') && !document.body.classList.contains('mw-loading'));
});

test('the loading stage offers the way back only after a stall during map or textures', async (t) => {
  const page = await kit(t);
  // Playwright's clock, stopped before the stage's module loads (a minute
  // ahead, so the pause never lands behind the running fake time): only
  // runFor moves the stage's time and its checks.
  await page.clock.install();
  await page.clock.pauseAt(Date.now() + 60_000);
  await loadStyles(page, ['tokens', 'main', 'arena/arena']);
  await openStage(page, { title: 'Moonfall', stallMs: 1200, retry: true, initial: { stage: 'map', progress: 0.01 } });
  const links = () => page.evaluate(() => [document.querySelector('.mw-loading-back').hidden, document.querySelector('.mw-loading-retry').hidden]);
  assert.deepEqual(await links(), [true, true]);
  // The checks at 500 and 1000 ms find no stall yet; the one at 1500 does.
  await page.clock.runFor(1000);
  assert.deepEqual(await links(), [true, true]);
  await page.clock.runFor(500);
  assert.deepEqual(await links(), [false, false]);
  // Both read whole, inside the window.
  const fit = await page.evaluate(() => ['.mw-loading-retry', '.mw-loading-back'].map((sel) => {
    const el = document.querySelector(sel);
    const box = el.getBoundingClientRect();
    return {
      sel,
      inside: box.top >= 0 && box.left >= 0 && box.bottom <= innerHeight && box.right <= innerWidth,
      whole: el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight,
    };
  }));
  assert.deepEqual(fit, [{ sel: '.mw-loading-retry', inside: true, whole: true }, { sel: '.mw-loading-back', inside: true, whole: true }]);
  await page.click('.mw-loading-back');
  assert.equal(await page.evaluate(() => window.backs), 1);
  // A failure the entry waits on offers both at once, the retry as a fresh
  // try rather than as a slow load.
  const retryText = () => page.textContent('.mw-loading-retry');
  assert.equal(await retryText(), 'Still loading… Retry');
  await send(page, { stage: 'textures', progress: 0.3, error: 'The arena could not be opened.' });
  assert.deepEqual(await links(), [false, false]);
  assert.deepEqual([await page.textContent('.mw-loading-line'), await retryText()], ['The arena could not be opened.', 'Try again']);
  // During joining the way back never shows, however long it takes.
  await send(page, { stage: 'joining', progress: 0.9 });
  await page.clock.runFor(600);
  assert.deepEqual(await links(), [true, true]);
  await page.clock.runFor(1500);
  assert.deepEqual(await links(), [true, true]);
});

test('the painted loading stage lies over the page and stands in for the plain panel, its words readable', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    // The arena's style sheet, where the panel and the stage are laid out.
    const sheet = document.createElement('link');
    sheet.rel = 'stylesheet';
    sheet.href = '/__kit/src/app/styles/arena/arena.css';
    const loaded = new Promise((resolve) => { sheet.onload = resolve; });
    document.head.append(sheet);
    await loaded;
    const { ArenaLoadingPanel } = await import('/__kit/src/app/shell/arenaLoading.js');
    const { openLoadingStage } = await import('/__kit/src/app/screens/loadingStage.js');
    const cover = document.createElement('div');
    cover.id = 'page-under';
    Object.assign(cover.style, { position: 'fixed', inset: '0', zIndex: '2', background: '#eee3ca' });
    document.body.append(cover);
    window.panel = new ArenaLoadingPanel({ title: 'Moonfall', onCancel: () => {} });
    window.panel.stage('map', 0.5);
    window.stage = await openLoadingStage(window.panel, 'Moonfall', () => {});
  });
  const seen = await page.evaluate(() => {
    const at = (el) => {
      const r = el.getBoundingClientRect();
      const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      return Boolean(hit?.closest('.mw-loading-stage'));
    };
    return {
      title: at(document.querySelector('.mw-loading-title')),
      line: at(document.querySelector('.mw-loading-line')),
      panel: getComputedStyle(document.querySelector('.arena-loading')).visibility,
    };
  });
  assert.deepEqual(seen, { title: true, line: true, panel: 'hidden' });
  const findings = (await checkScreen(page, 'loading')).filter((f) => f.rule === 'color-contrast');
  assert.deepEqual(findings, []);
  await page.evaluate(() => window.panel.close());
  await page.waitForFunction(() => !document.querySelector('.mw-loading-stage') && !document.body.classList.contains('mw-loading'));
});

test('a loading stage whose panel closed meanwhile closes at once; no art gives nothing', async (t) => {
  const page = await kit(t);
  const closed = await page.evaluate(async () => {
    const { openLoadingStage } = await import('/__kit/src/app/screens/loadingStage.js');
    const panel = { isClosed: false, snapshot: () => ({ stage: 'map', progress: 0.3, label: 'Loading map…' }), retry() {} };
    const opening = openLoadingStage(panel, 'Moonfall', () => {});
    panel.isClosed = true;
    const stage = await opening;
    return stage.closed;
  });
  assert.equal(closed, true);
  await page.waitForFunction(() => !document.querySelector('.mw-loading-stage'));
  const other = await kit(t, false);
  assert.equal(await openStage(other, { title: 'Moonfall' }), null);
});
