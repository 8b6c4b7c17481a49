// The front end's entry module. The game configuration is set before any
// module reads it; then the app shell boots the page.
import '../../engine/src/config.js';
import './styles/tokens.css';
import './styles/main.css';
import './styles/character.css';
import './styles/sanctum.css';
import './styles/hall.css';
import './styles/arena.css';
import './styles/songBar.css';
import './styles/hud.css';
import './styles/tavern.css';
import './styles/spellbook.css';
import './styles/banners.css';
import './styles/controls.css';
import './styles/fight.css';
import './styles/match.css';
import { IS_DESKTOP } from './desktopBridge.js';
import { bootShell } from './shell/shell.js';

document.body.dataset.mwEdition = IS_DESKTOP ? 'desktop' : 'browser';
bootShell();
