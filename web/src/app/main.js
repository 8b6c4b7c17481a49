// The front end's entry module: the page-wide services every screen relies
// on. The screens themselves are started by the app shell.
import './styles/tokens.css';
import './styles/main.css';
import { prefs } from './prefs.js';
import {
  IS_DESKTOP,
  desktopSignIn,
  installDesktopFullscreenKeys,
  installLeaveGuard,
  installLinkInterception,
  watchDesktopUpdates,
} from './desktopBridge.js';
import { installPerf } from './perf.js';
import { ErrorReporter } from './errorReporter.js';
import { BuildWatch, pageBuildId, watchServerBuild } from './buildWatch.js';
import { IdleWatch } from './idleWatch.js';
import { Announcements } from './announcements.js';

const root = document.documentElement;
document.body.dataset.mwEdition = IS_DESKTOP ? 'desktop' : 'browser';

const theme = prefs.get('theme');
if (theme === 'light' || theme === 'dark') root.dataset.theme = theme;

const build = pageBuildId();
const inMatch = () => document.body.classList.contains('playing');

installPerf();
const errors = new ErrorReporter({ build });
const buildWatch = new BuildWatch({ page: build, inMatch });
if (!IS_DESKTOP) watchServerBuild(buildWatch);

// A sign-in link in the desktop edition runs the sign-in in the system
// browser; the page then starts again with the new session.
installLinkInterception(() => {
  desktopSignIn().then(
    () => location.reload(),
    (error) => errors.report(errors.record({ message: `desktop sign-in: ${error.message}`, error }, 'error')),
  );
});
watchDesktopUpdates(inMatch);
installLeaveGuard(inMatch);
installDesktopFullscreenKeys(inMatch);

const idleWatch = new IdleWatch();
const announcements = new Announcements();

// The services the app shell takes over when it starts.
export const pageServices = { errors, buildWatch, idleWatch, announcements };

const note = document.getElementById('mw-boot-note');
if (note) note.textContent = IS_DESKTOP ? 'The front end is starting (desktop edition)…' : 'The front end is starting…';
