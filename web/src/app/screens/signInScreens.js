// The plain sign-in screens: Discord and password. The shell hands in what
// only it can do as `shell`, the screens' port: `replaceScreen(el)` and
// `music(name)`; for the Discord screen `enter()`, `showSignIn(message,
// error)` and `restartSessionCheck()`; for the password screen
// `signIn(name, password)`. A port missing fails when the screen is made.
// The neighbouring screens' buttons and links come as `shell.parts`, each
// left out where a neighbour has none.
import { dom } from '../ui/dom.js';
import { prefs } from '../services/prefs.js';
import { PROJECT_NOTICE, RIGHTS_NOTICE, LICENCES_LINE, enterLabelFor, loginFlag } from './signInTexts.js';
import { discordGlyph } from './discordGlyph.js';
import { takePorts } from '../ui/ports.js';

const FRAME_PORTS = ['replaceScreen', 'music'];
const DISCORD_PORTS = [...FRAME_PORTS, 'enter', 'showSignIn', 'restartSessionCheck'];
const PASSWORD_PORTS = [...FRAME_PORTS, 'signIn'];

function part(shell, name, ...args) {
  const make = shell?.parts?.[name];
  return typeof make === 'function' ? make(...args) : make || null;
}

function signInFrame(subtitle, content, shell) {
  takePorts('The sign-in screen', shell, FRAME_PORTS);
  shell.music('login');
  const panel = dom('div.panel.login', null,
    dom('h1.brand.brand-logo', null, dom('img', { src: '/mw/logo-960.webp', alt: 'Menhirwarden', width: '480', height: '145' })),
    dom('div.muted.small', null, subtitle),
    ...content,
    dom('div.login-discord', null, part(shell, 'discordButton', 'big')),
    dom('div.guide-cta', null,
      part(shell, 'guideButton'),
      dom('a.small', { href: '/how-to-play' }, 'Read the guide as a page')),
    dom('div.wn-link', null, part(shell, 'whatsNewLink')),
    dom('div.hall-landing', null, part(shell, 'hallLink')));
  const stack = dom('div.login-stack', null,
    panel,
    part(shell, 'loginBanners'),
    dom('p.fan-notice', null, PROJECT_NOTICE, dom('br'), dom('span.rights', null, `${RIGHTS_NOTICE} ${LICENCES_LINE}`)),
    part(shell, 'loginFooter'));
  const root = dom('div.center', null, stack);
  shell.replaceScreen(root);
  return root;
}

function messageLine(message, error) {
  return dom('div', { class: message ? (error === false ? 'ok' : 'error') : undefined, role: 'status' }, message || '');
}

function setMessage(el, cls, text) {
  el.className = cls;
  el.textContent = text;
}

function stripLoginFlag() {
  try {
    const url = new URL(location.href);
    url.searchParams.delete('login');
    history.replaceState(history.state, '', `${url.pathname}${url.search}${url.hash}`);
  } catch {
    // an address that cannot be rewritten keeps its flag
  }
}

export function discordSignInScreen(state, message = '', error = true, shell) {
  takePorts('The sign-in screen', shell, DISCORD_PORTS);
  const flag = loginFlag(globalThis.location?.search, message, error);
  if (flag.strip) stripLoginFlag();
  const msg = messageLine(flag.message, flag.error);
  const name = state?.user?.name;
  if (!name) {
    const signIn = dom('a.button.primary.wide.discord-signin', { href: '/auth/discord' }, discordGlyph(), 'Sign in with Discord');
    return signInFrame('Browser edition', [
      dom('p.login-welcome', null, 'Welcome, mage'),
      signIn,
      msg,
      dom('p.muted.small.hint', null, 'Your Discord account is your Menhirwarden account. We only read your Discord name and id. Chat is logged for moderation.'),
    ], shell);
  }
  const enter = dom('button.primary.wide', { type: 'button' }, enterLabelFor(flag.message));
  const signOut = dom('button.link-button', { type: 'button' }, 'Sign out');
  enter.addEventListener('click', async () => {
    enter.disabled = true;
    setMessage(msg, 'muted', 'Connecting…');
    try {
      await shell.enter();
    } catch (e) {
      const text = e?.message || String(e);
      if (e?.fatal && /expired|deleted/.test(text)) {
        shell.showSignIn(text, true);
        return;
      }
      setMessage(msg, 'error', text);
      enter.disabled = false;
    }
  });
  signOut.addEventListener('click', async () => {
    try {
      await fetch('/auth/logout', { method: 'POST', credentials: 'same-origin' });
    } catch {
      // signing out goes on even when the server cannot be told
    }
    shell.restartSessionCheck();
    shell.showSignIn('Signed out.', false);
  });
  const root = signInFrame('Browser edition', [
    dom('p.login-welcome', null, 'Signed in with Discord as ', dom('b', null, name)),
    enter,
    msg,
    dom('p.muted.small.hint', null, signOut),
  ], shell);
  enter.focus();
  return root;
}

export function passwordSignInScreen(state, message = '', error = true, shell) {
  takePorts('The sign-in screen', shell, PASSWORD_PORTS);
  const msg = messageLine(message, error);
  const user = dom('input', { name: 'username', autocomplete: 'username', placeholder: '3-12 letters or digits', maxlength: '12', spellcheck: 'false' });
  user.value = prefs.get('user');
  const password = dom('input', { type: 'password', name: 'password', autocomplete: 'current-password', maxlength: '20' });
  const submit = dom('button.primary.wide', { type: 'submit' }, enterLabelFor(message));
  const form = dom('form.login-form', null,
    dom('label', null, 'Account', user),
    dom('label', null, 'Password', password),
    submit,
    msg);
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    submit.disabled = true;
    setMessage(msg, 'muted', 'Connecting…');
    const name = user.value.trim();
    try {
      await shell.signIn(name, password.value);
      prefs.set('user', name);
    } catch (err) {
      setMessage(msg, 'error', err?.message || String(err));
      submit.disabled = false;
    }
  });
  const discordOn = Boolean(state?.enabled);
  const root = signInFrame(discordOn ? 'Smoke-test sign-in' : 'Browser edition - development server', [
    form,
    dom('p.muted.small.hint', null, discordOn
      ? 'Only the configured smoke-test account can sign in with a password. Players sign in with Discord.'
      : 'Local login: any account name and password. The account is created the first time you use it; use a throwaway password (it is sent unencrypted on the LAN).'),
  ], shell);
  (user.value ? password : user).focus();
  return root;
}
