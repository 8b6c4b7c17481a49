// The front end's entry module. The game configuration is set before any
// module reads it; then the app shell boots the page.
import '../../engine/src/game/config.js';
import './styles/tokens.css';
import './styles/main.css';
import './styles/screens/pages.css';
import './styles/screens/onboarding.css';
import './styles/screens/character.css';
import './styles/screens/sanctum.css';
import './styles/screens/hall.css';
import './styles/arena/arena.css';
import './styles/arena/songBar.css';
import './styles/arena/hud.css';
import './styles/arena/objectives.css';
import './styles/screens/tavern.css';
import './styles/screens/paintedTavern.css';
import './styles/screens/spellbook.css';
import './styles/screens/grimoire.css';
import './styles/screens/banners.css';
import './styles/arena/gpuView.css';
import './styles/screens/controls.css';
import './styles/arena/fight.css';
import './styles/arena/match.css';
import './styles/screens/social.css';
import './styles/screens/guilds.css';
import './styles/screens/hallPages.css';
import './styles/screens/settings.css';
import './styles/screens/credits.css';
import './styles/arena/touch.css';
import './styles/arena/tips.css';
import { IS_DESKTOP, loadDesktopGraphics } from './services/desktopBridge.js';
import { bootShell } from './shell/shell.js';
import { applyHudStyle, captureFromAddress } from './display/displayPrefs.js';
import { applyCrosshair } from './display/crosshair.js';
import { applyTouchClass } from './input/touchSetting.js';
import { wireGuide, wirePages } from './shell/pagesWiring.js';
import { installHoverTips } from './ui/hoverTip.js';

document.body.dataset.mwEdition = IS_DESKTOP ? 'desktop' : 'browser';
// The host's word on its GL is in long before an arena decides its renderer.
if (IS_DESKTOP) loadDesktopGraphics();
// The stored display preferences, before the first screen shows.
applyHudStyle();
captureFromAddress();
applyCrosshair();
applyTouchClass();
// Hover text in the page's own tip, which leaves with its screen.
installHoverTips();

// The settings screens' hooks, set before the first screen past the sign-in
// card opens: the settings load with those screens, not with the card.
async function wireSettings() {
  const [{ settingsHooks }, { guildNamesMode, setGuildNamesMode }, { openers }] = await Promise.all([
    import('./settings/settingsContext.js'), import('./display/guildNames.js'), import('./shell/openers.js'),
  ]);
  // What the settings open of other screens (the Controls panel).
  settingsHooks.openers = openers;
  // The settings screens' "Guild names" row keeps the guilds' own store.
  settingsHooks.guildNames = { get: guildNamesMode, set: setGuildNamesMode };
  // The guide, arena types and tip cards' "How to play".
  wirePages(settingsHooks);
}

wireGuide();
bootShell({ wireSettings });
