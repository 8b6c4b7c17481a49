// The arena's part in the display preferences: the "/hud" chat command
// that hides the whole HUD for screenshots, the crosshair's order colour
// (looked at again every 2 seconds, as the order may change), and the info
// box's dock button.
import { hudHidden, isHudCommand, setHudHidden } from '../display/displayPrefs.js';
import { hudHiddenTexts } from '../display/displayPrefsTable.js';
import { setCrosshairTeam } from '../display/crosshair.js';
import { dockButton, infoDocked, onInfoDocked } from './hud/infoBox.js';

const ORDER_CHECK_MS = 2000;

export function initDisplayHooks(c) {
  c.hudCommand = (text) => {
    if (!isHudCommand(text)) return false;
    const hidden = setHudHidden(!hudHidden());
    c.hud.logLine(hidden ? hudHiddenTexts.hint : hudHiddenTexts.shown, 'sys', 'system');
    return true;
  };
  // A match that ends shows the HUD again: the results are meant to be seen.
  c.showHudAtMatchEnd = () => {
    if (hudHidden()) setHudHidden(false);
  };
  if (c.topBar) {
    const dock = dockButton();
    const follow = (docked) => {
      dock.set(docked);
      c.topBar.classList.toggle('docked', docked);
    };
    follow(infoDocked());
    c.topBar.after(dock.el);
    c.cleanups.push(onInfoDocked(follow), () => dock.el.remove());
  }
  const order = () => setCrosshairTeam({ team: c.o?.team ?? 0, ffa: Boolean(c.hud.chatFreeForAll()) });
  order();
  const timer = setInterval(order, ORDER_CHECK_MS);
  c.cleanups.push(() => {
    clearInterval(timer);
    setCrosshairTeam(undefined);
    // Leaving the arena shows the HUD again.
    setHudHidden(false);
  });
}
