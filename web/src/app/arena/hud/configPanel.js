// The Config panel of the arena's gear menu: the page's Config menu with
// the arena's own rows (render scale and the rows other parts of the arena
// hand in through `configRows`, the HUD look and option rows). F1 and the
// pad's menu button press its button, which opens the gear menu first when
// needed. The shell hands in the page's Config menu (`menus`), the one the
// top bar opens. Its port: `openMenu()`, the gear menu's, which the Config
// button opens first when it is shut.
import { takePorts } from '../../ui/ports.js';
import { hudOptionRows, matchOptionRows } from './infoBox.js';
import { chatResetRow } from './chat/chatFrame.js';
import { expNumbersRow, reduceDarkRow, rosterRow, teamRows } from '../../display/hudSettings.js';
import { checkboxRow } from '../../display/optionRows.js';
import { keyBindings, keyLabel } from '../../input/keyBindings.js';

export function initConfigPanel(c, ports) {
  const { openMenu } = takePorts('The Config panel', ports, ['openMenu']);
  // The panel reads and writes the audio engine's settings; without an
  // engine there is no panel.
  if (!c.o?.sounds?.settings || !c.menu) return;
  const hud = [
    teamRows(),
    expNumbersRow(),
    rosterRow(keyLabel(keyBindings()?.roster?.[0] ?? '')),
    reduceDarkRow(),
    hudOptionRows(),
    matchOptionRows(keyLabel(keyBindings()?.matchInfo?.[0] ?? '')),
    chatResetRow(),
    c.o.menus.updatesRow(),
  ];
  const menu = c.o.menus.configMenu(c.o.sounds, 'button.arena-config', [...(c.configRows ?? []), ...hud]);
  menu.configButton.setAttribute('role', 'menuitem');
  menu.configButton.addEventListener('click', () => {
    if (!c.menuOpen) openMenu();
    c.menu.classList.toggle('cfg-open', !menu.configPanel.hidden);
  });
  c.menuItems.prepend(menu);
  c.menu.append(menu.configPanel);
  // The panel closes with the gear menu.
  const watch = new MutationObserver(() => {
    if (c.menu.hidden) menu.hide();
  });
  watch.observe(c.menu, { attributes: true, attributeFilter: ['hidden'] });
  c.configButton = menu.configButton;
  Object.defineProperty(c, 'configOpen', { configurable: true, get: () => c.menuOpen && !menu.configPanel.hidden });
  c.cleanups.push(() => {
    watch.disconnect();
    menu.dispose();
  });
}
