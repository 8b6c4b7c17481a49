// The plain and tavern top bars and the account button, in a real page.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();
const kit = (t) => suite.open(t, { colorScheme: 'light' });


test('the plain top bar holds the brand and its actions in order, and Theme switches and stores the theme', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { plainTopBar } = await import('/__kit/src/app/ui/topBars.js');
    const el = (id) => Object.assign(document.createElement('button'), { id, textContent: id });
    // Makers, as each bar needs elements of its own.
    const parts = { guideButton: () => el('guide'), howToPlay: () => el('how'), arenaTypes: () => el('types'), calendar: () => el('calendar'), whatsNew: () => el('news'), configMenu: () => el('config') };
    const read = (bar) => ({
      tag: `${bar.tagName}.${bar.className}`,
      brand: [bar.querySelector('span.brand').title, ...['src', 'alt', 'height'].map((a) => bar.querySelector('span.brand img.brand-logo').getAttribute(a))],
      actions: [...bar.querySelector('.topbar-actions').children].map((c) => [c.id || c.textContent, c.classList.contains('narrow-hide')]),
    });
    const signedIn = plainTopBar([el('extra-1'), el('extra-2')], { ...parts, signedIn: true });
    const signedOut = plainTopBar(el('only'), parts);
    document.body.appendChild(signedIn);
    const theme = [...signedIn.querySelectorAll('button')].find((b) => b.textContent === 'Theme');
    const themes = [];
    theme.click();
    themes.push([document.documentElement.dataset.theme, localStorage.getItem('vq.theme')]);
    theme.click();
    themes.push([document.documentElement.dataset.theme, localStorage.getItem('vq.theme')]);
    return { fullscreen: document.fullscreenEnabled === true, signedIn: read(signedIn), signedOut: read(signedOut).actions.map(([id]) => id), themeTitle: theme.title, themes };
  });
  assert.equal(got.signedIn.tag, 'HEADER.topbar');
  assert.deepEqual(got.signedIn.brand, ['Menhirwarden', '/mw/logo-480.webp', 'Menhirwarden', '28']);
  const fullscreen = got.fullscreen ? [['Fullscreen', true]] : [];
  assert.deepEqual(got.signedIn.actions, [
    ['extra-1', false], ['extra-2', false], ['guide', false], ['how', true], ['types', true], ['calendar', false], ['news', false], ['config', false],
    ...fullscreen, ['Theme', false],
  ]);
  assert.deepEqual(got.signedOut, ['only', 'how', 'types', 'calendar', 'news', 'config', ...fullscreen.map(([id]) => id), 'Theme']);
  assert.equal(got.themeTitle, 'Light / dark');
  // The system prefers light here, so the first switch goes dark.
  assert.deepEqual(got.themes, [['dark', 'dark'], ['light', 'light']]);
});

// Builds a tavern top bar in the page as window.bar; its actions are
// recorded in window.calls and `news` drives the Help menu's dot.
function openTavernBar(page, { levelSync = true, spells = true } = {}) {
  return page.evaluate(async ([withSync, withSpells]) => {
    const { tavernTopBar } = await import('/__kit/src/app/ui/topBars.js');
    const el = (id, tag = 'button') => Object.assign(document.createElement(tag), { id, textContent: id });
    window.calls = [];
    window.news = { unseen: false, listeners: new Set() };
    const record = (name) => () => window.calls.push(name);
    window.bar = tavernTopBar({
      client: { username: 'mira' },
      label: 'Mira · Ashcloak',
      bell: el('bell'),
      changeCharacter: record('changeCharacter'),
      levelSync: withSync ? record('levelSync') : undefined,
      logOut: record('logOut'),
      spells: withSpells ? record('spells') : undefined,
      feats: el('feats'),
      chronicle: () => el('chronicle'),
      parts: {
        questsButton: el('quests'), leaderboardButton: el('leaderboard'), tournamentsButton: el('tournaments'), hallLink: el('hall', 'a'), calendarButton: el('calendar'),
        guideItem: el('guide'), howToPlayItem: el('how'), arenaTypesItem: el('types'), whatsNewItem: el('news'), feedbackItem: el('feedback-item'),
        unseenNews: () => window.news.unseen,
        onNews: (fn) => { window.news.listeners.add(fn); return () => window.news.listeners.delete(fn); },
        feedbackButton: el('feedback'), discordButton: el('discord'), voiceButton: el('voice'), configMenu: el('config'),
        accountNameItem: el('account-name'), accountSharingItem: el('account-sharing'),
      },
    });
    document.body.appendChild(window.bar.el);
    const menu = (id) => {
      const m = window.bar.el.querySelector(`.tb-menu[data-menu="${id}"]`);
      const button = m.querySelector('.tb-menu-btn');
      return {
        classes: [...m.classList],
        title: button.title,
        label: button.firstChild.textContent,
        items: [...m.querySelector('.tb-menu-list').children].map((c) => (c.classList.contains('tb-sep') ? '-' : c.id || c.textContent)),
      };
    };
    return {
      tag: [...window.bar.el.classList],
      actions: [...window.bar.el.querySelector('.topbar-actions').children].map((c) => c.id || c.dataset.menu || c.textContent),
      spellsTitle: window.bar.el.querySelector('.topbar-actions > button')?.title,
      progress: menu('progress'),
      help: menu('help'),
      account: menu('account'),
      questKey: document.querySelector('#quests kbd.tb-key')?.textContent ?? null,
      dot: document.querySelector('[data-menu="help"] .tb-dot').hidden,
      levelSyncTitle: [...document.querySelectorAll('[data-menu="account"] .tb-item')].find((i) => i.textContent === 'Level sync')?.title ?? null,
      fullscreen: document.fullscreenEnabled === true,
    };
  }, [levelSync, spells]);
}

test('the tavern top bar holds its buttons and the Progress, Help and account menus', async (t) => {
  const page = await kit(t);
  const got = await openTavernBar(page);
  assert.deepEqual(got.tag, ['topbar', 'tavern-topbar']);
  assert.deepEqual(got.actions, ['Spells', 'feedback', 'discord', 'voice', 'bell', 'progress', 'help', 'config', 'account']);
  assert.equal(got.spellsTitle, 'Spells: ready your spells and use your loadouts, without leaving the tavern');
  assert.equal(got.progress.title, 'Progress: Quests, Feats, Leaderboard, Chronicle, Tournaments, Hall of Honours, Calendar');
  assert.deepEqual(got.progress.items, ['quests', 'feats', 'leaderboard', 'chronicle', 'tournaments', '-', 'hall', 'calendar']);
  assert.equal(got.questKey, 'Q');
  assert.equal(got.help.title, 'Help: Guide, How to play, Arena types, What\'s new, Feedback');
  assert.deepEqual(got.help.items, ['guide', 'how', 'types', 'news', '-', 'feedback-item']);
  assert.deepEqual(got.account.classes, ['tb-menu', 'tb-account']);
  assert.equal(got.account.label, 'Mira · Ashcloak');
  assert.equal(got.account.title, 'mira: Change character, Fullscreen, Light / dark theme, Log out');
  const fullscreen = got.fullscreen ? ['Fullscreen'] : [];
  assert.deepEqual(got.account.items, ['Change character', 'Level sync', 'account-name', 'account-sharing', ...fullscreen, 'Light / dark theme', '-', 'Log out']);
  assert.equal(got.levelSyncTitle, 'Play as a lower level beside lower-level friends, or return to your own');

  // The Help dot follows unseen news.
  assert.equal(got.dot, true);
  const help = () => page.evaluate(() => {
    const b = document.querySelector('[data-menu="help"] .tb-menu-btn');
    return [b.querySelector('.tb-dot').hidden, b.getAttribute('aria-label')];
  });
  await page.evaluate(() => { window.news.unseen = true; window.news.listeners.forEach((fn) => fn()); });
  assert.deepEqual(await help(), [false, 'Help, something new in What\'s new']);
  await page.evaluate(() => { window.news.unseen = false; window.news.listeners.forEach((fn) => fn()); });
  assert.deepEqual(await help(), [true, null]);

  // The account menu's actions run and close the menu; the theme item switches.
  await page.click('[data-menu="account"] .tb-menu-btn');
  await page.click('[data-menu="account"] .tb-item:text-is("Log out")');
  assert.equal(await page.evaluate(() => document.querySelector('[data-menu="account"] .tb-menu-list').hidden), true);
  await page.click('[data-menu="account"] .tb-menu-btn');
  await page.click('[data-menu="account"] .tb-item:text-is("Light / dark theme")');
  await page.click('text=Spells');
  assert.deepEqual(await page.evaluate(() => [window.calls, document.documentElement.dataset.theme]), [['logOut', 'spells'], 'dark']);

  // Disposing ends the news subscription and takes the bar and its menus away.
  const gone = await page.evaluate(() => {
    window.bar.dispose();
    return [window.news.listeners.size, document.querySelectorAll('.tavern-topbar, .tb-menu').length];
  });
  assert.deepEqual(gone, [0, 0]);
});

test('the tavern top bar leaves out Spells and Level sync when not given', async (t) => {
  const page = await kit(t);
  const got = await openTavernBar(page, { levelSync: false, spells: false });
  assert.deepEqual(got.actions, ['feedback', 'discord', 'voice', 'bell', 'progress', 'help', 'config', 'account']);
  assert.ok(!got.account.items.includes('Level sync'));
  assert.equal(got.levelSyncTitle, null);
});

test('the account button opens the account panel and follows renames while in the page', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async (evil) => {
    const { accountButton } = await import('/__kit/src/app/ui/topBars.js');
    const listeners = new Set();
    const client = { username: 'mira', onAccount: (fn) => { listeners.add(fn); return () => listeners.delete(fn); } };
    const tell = (record) => { if (record.username) client.username = record.username; [...listeners].forEach((fn) => fn(record)); };
    const opened = [];
    const button = accountButton(client, { open: (c) => opened.push(c === client) });
    const read = () => [button.textContent, button.title];
    const steps = { made: [button.tagName, [...button.classList], ...read()] };
    document.body.appendChild(button);
    button.click();
    tell({ username: evil });
    steps.renamed = read();
    tell({ discord: true });
    steps.noName = read();
    button.remove();
    tell({ username: 'nova' });
    steps.removed = [...read(), listeners.size];
    steps.opened = opened;
    steps.imgs = document.querySelectorAll('img[src="x"]').length;
    return steps;
  }, EVIL);
  assert.deepEqual(got.made, ['BUTTON', ['link-button', 'topbar-user', 'account-btn'], 'mira', 'mira: your account (rename it to your Discord name)']);
  assert.deepEqual(got.opened, [true]);
  assert.deepEqual(got.renamed, [EVIL, `${EVIL}: your account (rename it to your Discord name)`]);
  assert.deepEqual(got.noName, got.renamed, 'a record without a name keeps the client\'s');
  assert.deepEqual(got.removed, [EVIL, `${EVIL}: your account (rename it to your Discord name)`, 0]);
  assert.equal(got.imgs, 0);
});
