// The sign-in: the painted title card (or the plain sign-in screens
// without its art), its actions (password, Discord through the page or the
// system browser, sign-out) and the closed-game screen. Signing in itself,
// which makes the game client, is the shell's.
import { prefs } from '../services/prefs.js';
import { IS_DESKTOP, desktopSignIn } from '../services/desktopBridge.js';
import { closedGameScreen, fetchLockdown } from '../services/lockdown.js';
import { INTERFACE_STYLES, interfaceStyle, setInterfaceStyle } from '../services/interfaceStyle.js';
import { TitleScreen } from '../screens/titleScreen.js';
import { CREDITS_LINE, goLabelFor } from '../screens/signInTexts.js';
import { discordSignInScreen, passwordSignInScreen } from '../screens/signInScreens.js';
import { LoginBanners, LoginNotices } from '../banners/bannerViews.js';
import { closeFeedbackPanel } from '../feedback/feedbackPanel.js';
import {
  DESKTOP_WAIT_TEXT, INVITED_TEXT, LOCKDOWN_SUFFIX, closedGameText, fetchGameTicket, signInMode, smokeSignIn,
} from './session.js';
import { signInPagesParts, titlePagesParts } from './pagesWiring.js';

const noop = () => {};

const SHELL_PORTS = [
  'teardown', 'generation', 'setRedo', 'replaceScreen', 'mountPainted', 'music', 'sessionCheck', 'restartSessionCheck',
  'takeFirstLockdown', 'takeInvited', 'preloadPlaces', 'gameClientModule', 'signInWith',
];

// `shell`, the shell's port: `teardown()` (drops the signed-in session),
// `generation()`, `setRedo(fn)`, `replaceScreen(...elements)`,
// `mountPainted(el, screen)`, `music(name)`; the session check
// (`sessionCheck()`, a promise, and `restartSessionCheck()`); the first
// card's `takeFirstLockdown()` and `takeInvited()`, each given once;
// `preloadPlaces()`, `gameClientModule()` and `signInWith(name, password,
// source)`; `tour`, the first-time guide. A port missing fails here.
export class SignIn {
  constructor(shell) {
    for (const name of SHELL_PORTS) {
      if (typeof shell[name] !== 'function') throw new TypeError(`The sign-in needs the shell's ${name}`);
    }
    this.shell = shell;
  }

  async showSignIn(message = '', error = true) {
    closeFeedbackPanel();
    this.shell.teardown();
    this.shell.tour.at('login');
    this.shell.setRedo(() => this.showSignIn(message, error));
    const generation = this.shell.generation();
    const first = this.shell.takeFirstLockdown();
    const lockdown = message ? undefined : (first ?? fetchLockdown(1500));
    const [state, lock] = await Promise.all([this.shell.sessionCheck(), lockdown]);
    if (generation !== this.shell.generation()) return;
    this.shell.music('login');
    if (lock?.on) {
      message = `${lock.text}${LOCKDOWN_SUFFIX}`;
      error = false;
    }
    if (this.shell.takeInvited()) {
      if (state.enabled && state.user) {
        message = INVITED_TEXT;
        error = false;
      }
      history.replaceState(history.state, '', location.pathname);
    }
    const mode = signInMode(state, location.search);
    if (mode.discord) {
      const params = new URLSearchParams(location.search);
      if (params.has('login')) {
        if (!message && params.get('login') === 'cancelled') {
          message = 'Discord sign-in was cancelled.';
          error = false;
        }
        params.delete('login');
        const rest = params.toString();
        history.replaceState(history.state, '', `${location.pathname}${rest ? `?${rest}` : ''}`);
      }
    }

    const title = await TitleScreen({
      mode: mode.title,
      user: prefs.get('user'),
      discordName: state.user?.name,
      message,
      error,
      goLabel: goLabelFor(message),
      credits: CREDITS_LINE,
      ui: { styles: INTERFACE_STYLES, current: interfaceStyle(), set: setInterfaceStyle },
      signIn: (name, password) => {
        prefs.set('user', name);
        return this.#paintedFailure(this.#passwordAction(mode)(name, password));
      },
      discord: () => this.#discordAction(),
      discordEnter: () => this.#paintedFailure(this.#enterAsDiscordUser()),
      discordSignOut: () => this.#discordSignOut(),
      notices: () => LoginNotices(),
      ...titlePagesParts(),
    }).catch((error) => {
      // The plain sign-in card below stands in; the cause is kept for whoever looks.
      console.warn('the painted title could not be drawn; the plain sign-in card stands in:', error);
      return null;
    });
    if (generation !== this.shell.generation()) {
      title?.dispose();
      return;
    }
    if (title) {
      this.shell.mountPainted(title.el, title);
      title.focus();
      this.shell.preloadPlaces();
      return;
    }
    const host = {
      replaceScreen: (...els) => this.shell.replaceScreen(...els),
      music: (name) => this.shell.music(name),
      enter: () => this.#enterAsDiscordUser(),
      signIn: (name, password) => this.#passwordAction(mode)(name, password),
      showSignIn: (m, e) => this.showSignIn(m, e),
      restartSessionCheck: this.shell.restartSessionCheck,
      parts: { loginBanners: () => LoginBanners(), ...signInPagesParts() },
    };
    if (mode.discord) discordSignInScreen(state, message, error, host);
    else passwordSignInScreen(state, message, error, host);
    this.shell.preloadPlaces();
  }

  showClosedGame(text) {
    this.shell.teardown();
    this.shell.setRedo(() => this.showClosedGame(text));
    this.shell.music('login');
    this.shell.replaceScreen(closedGameScreen(closedGameText(text), {
      retry: () => this.showSignIn('Sign-in is open again.', false),
      back: () => this.showSignIn(),
    }));
  }

  // On the painted title: a fatal "expired" ticket goes back to sign-in, a
  // closed game opens its screen, anything else is the title's status line.
  async #paintedFailure(promise) {
    try {
      return await promise;
    } catch (error) {
      const { LoginFailed } = await this.shell.gameClientModule();
      const text = error?.message ?? String(error);
      if (error?.fatal && text.includes('expired')) {
        this.showSignIn(text, true);
        return undefined;
      }
      if ((error instanceof LoginFailed && error.code === 3) || text.includes('Sign-in is closed.')) {
        const lock = await fetchLockdown(2500);
        this.showClosedGame(lock.text || text);
        return undefined;
      }
      throw error;
    }
  }

  #passwordAction(mode) {
    if (!mode.smoke) return (name, password) => this.shell.signInWith(name, password);
    return async (name, password) => {
      await smokeSignIn(name, password);
      this.shell.restartSessionCheck();
      await this.shell.signInWith(name, password, async () => {
        await smokeSignIn(name, password).catch(noop);
        return { username: name, password };
      });
    };
  }

  #ticket() {
    return fetchGameTicket(undefined, this.shell.restartSessionCheck);
  }

  async #enterAsDiscordUser() {
    const { username, password } = await this.#ticket();
    await this.shell.signInWith(username, password, () => this.#ticket());
  }

  #discordAction() {
    if (IS_DESKTOP) this.desktopDiscordSignIn();
    else location.assign('/auth/discord');
  }

  // The desktop edition signs in through the system browser, then asks the
  // game server again who is signed in.
  async desktopDiscordSignIn() {
    this.showSignIn(DESKTOP_WAIT_TEXT, false);
    try {
      await desktopSignIn();
      this.shell.restartSessionCheck();
      this.showSignIn();
    } catch (error) {
      this.shell.restartSessionCheck();
      this.showSignIn(error?.message ?? String(error), true);
    }
  }

  async #discordSignOut() {
    try {
      await fetch('/auth/logout', { method: 'POST', credentials: 'same-origin' });
    } catch {
      // the local sign-out goes on
    }
    this.shell.restartSessionCheck();
    this.showSignIn('Signed out.', false);
  }
}
