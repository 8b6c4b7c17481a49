// The top bars of the plain screens and the tavern. The buttons and items of
// other screens (guide, calendar, What's new, feedback, Discord, voice, the
// Config menu, quests and so on) are handed in by their owners as elements;
// an absent one is left out.
import { dom } from './dom.js';
import { topMenu } from './topMenu.js';
import { fullscreenButton } from '../services/desktopBridge.js';
import { prefs } from '../services/prefs.js';

// The current theme: the html element's data-theme, else dark unless the
// system prefers light. Switching sets and stores the other one.
export function currentTheme() {
  const set = document.documentElement.getAttribute('data-theme');
  if (set === 'light' || set === 'dark') return set;
  return globalThis.matchMedia?.('(prefers-color-scheme: light)').matches ? 'light' : 'dark';
}

export function switchTheme() {
  const next = currentTheme() === 'light' ? 'dark' : 'light';
  document.documentElement.setAttribute('data-theme', next);
  prefs.set('theme', next);
  return next;
}

function brand() {
  return dom('span.brand', { title: 'Menhirwarden' },
    dom('img.brand-logo', { src: '/mw/logo-480.webp', alt: 'Menhirwarden', height: '28' }));
}

function narrow(el) {
  el?.classList?.add('narrow-hide');
  return el;
}

function element(part) {
  return typeof part === 'function' ? part() : part;
}

export function plainTopBar(extra = [], parts = {}) {
  const theme = dom('button.link-button', { type: 'button', title: 'Light / dark', onclick: () => switchTheme() }, 'Theme');
  const actions = dom('div.topbar-actions', null,
    ...(Array.isArray(extra) ? extra : [extra]),
    parts.signedIn ? element(parts.guideButton) : null,
    narrow(element(parts.howToPlay)),
    narrow(element(parts.arenaTypes)),
    element(parts.calendar),
    element(parts.whatsNew),
    element(parts.configMenu),
    narrow(fullscreenButton()),
    theme);
  return dom('header.topbar', null, brand(), actions);
}

function menuItem(label, run, title) {
  return dom('button.link-button', { type: 'button', title: title || undefined, onclick: run ? () => run() : undefined }, label);
}

export function tavernTopBar(options = {}) {
  const parts = options.parts || {};
  const username = options.client?.username || '';
  const disposers = [];
  const progress = topMenu({
    id: 'progress',
    label: ['Progress'],
    title: 'Progress: Quests, Feats, Leaderboard, Chronicle, Tournaments, Hall of Honours, Calendar',
    items: [
      parts.questsButton ? element(parts.questsButton) : null,
      element(options.feats),
      element(parts.leaderboardButton),
      element(options.chronicle),
      element(parts.tournamentsButton),
      '-',
      element(parts.hallLink),
      element(parts.calendarButton),
    ],
  });
  const quests = progress.list.querySelector('.tb-item');
  if (quests && parts.questsButton && !quests.querySelector('kbd.tb-key')) quests.appendChild(dom('kbd.tb-key', null, 'Q'));
  const help = topMenu({
    id: 'help',
    label: ['Help'],
    title: 'Help: Guide, How to play, Arena types, What\'s new, Feedback',
    items: [
      element(parts.guideItem),
      element(parts.howToPlayItem),
      element(parts.arenaTypesItem),
      element(parts.whatsNewItem),
      '-',
      element(parts.feedbackItem),
    ],
  });
  if (parts.unseenNews) {
    const update = () => help.setDot(Boolean(parts.unseenNews()), 'something new in What\'s new');
    update();
    if (parts.onNews) disposers.push(parts.onNews(update));
  }
  const fullscreen = fullscreenButton();
  const account = topMenu({
    id: 'account',
    label: [options.label ?? username],
    title: `${username}: Change character, Fullscreen, Light / dark theme, Log out`,
    className: 'tb-account',
    items: [
      menuItem('Change character', options.changeCharacter),
      options.levelSync ? menuItem('Level sync', options.levelSync, 'Play as a lower level beside lower-level friends, or return to your own') : null,
      element(parts.accountNameItem),
      element(parts.accountSharingItem),
      fullscreen || null,
      menuItem('Light / dark theme', () => switchTheme()),
      '-',
      menuItem('Log out', options.logOut),
    ],
  });
  const menus = [progress, help, account];
  const spells = options.spells
    ? dom('button.link-button', { type: 'button', title: 'Spells: ready your spells and use your loadouts, without leaving the tavern', onclick: () => options.spells() }, 'Spells')
    : null;
  const el = dom('header.topbar.tavern-topbar', null, brand(), dom('div.topbar-actions', null,
    spells,
    element(parts.feedbackButton),
    element(parts.discordButton),
    element(parts.voiceButton),
    element(options.bell),
    progress.el,
    help.el,
    element(parts.configMenu),
    account.el));
  return {
    el,
    menus,
    dispose() {
      for (const d of disposers.splice(0)) d?.();
      for (const m of menus) m.dispose();
      el.remove();
    },
  };
}

// The account name as a link-styled button that opens the account panel
// (`options.open`). It follows the client's account record while it is in
// the page; once it has been in the page and left, the next change lets go.
export function accountButton(client, options = {}) {
  const button = dom('button.link-button.topbar-user.account-btn', { type: 'button', onclick: () => options.open?.(client) });
  const show = (name) => {
    const text = name === undefined || name === null ? '' : String(name);
    button.textContent = text;
    button.title = `${text}: your account (rename it to your Discord name)`;
  };
  show(client?.username);
  let stop = null;
  let seen = false;
  let gone = false;
  const follow = (record) => {
    if (gone) return;
    if (button.isConnected) seen = true;
    else if (seen) {
      gone = true;
      stop?.();
      return;
    }
    show(record?.username || client?.username);
  };
  const subscribe = options.onRename || (typeof client?.onAccount === 'function' ? (fn) => client.onAccount(fn) : null);
  const unsubscribe = subscribe?.(follow);
  stop = typeof unsubscribe === 'function' ? unsubscribe : null;
  return button;
}
