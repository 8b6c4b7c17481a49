// The front end's entry module. The game configuration is set before any
// module reads it; then the app shell boots the page.
import '../../engine/src/game/config.js';
import './styles/tokens.css';
import './styles/main.css';
import './styles/pages.css';
import './styles/onboarding.css';
import './styles/character.css';
import './styles/sanctum.css';
import './styles/hall.css';
import './styles/arena.css';
import './styles/songBar.css';
import './styles/hud.css';
import './styles/objectives.css';
import './styles/tavern.css';
import './styles/paintedTavern.css';
import './styles/spellbook.css';
import './styles/grimoire.css';
import './styles/banners.css';
import './styles/gpuView.css';
import './styles/controls.css';
import './styles/fight.css';
import './styles/match.css';
import './styles/social.css';
import './styles/guilds.css';
import './styles/hallPages.css';
import './styles/settings.css';
import './styles/credits.css';
import './styles/touch.css';
import './styles/tips.css';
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
