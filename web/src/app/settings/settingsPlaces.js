// Where the settings open from outside the arena: the painted screens'
// settings control (the settings screen, or the Config menu when its art
// is missing) and the Config menus of the top bars.
import { configMenu } from './configMenu.js';
import { openSettings } from './settingsScreen.js';
import { teamRows } from '../display/hudSettings.js';
import { voiceButtonRow, voiceMarkRow } from '../chat/voice.js';

let floating = null;

// A Config menu on its own beside `anchor`, opened at once and gone again
// once its panel closes.
export function openConfigBeside(audio, anchor) {
  floating?.remove();
  const menu = configMenu(audio, 'button.link-button');
  menu.classList.add('cfg-floating');
  const r = anchor?.getBoundingClientRect?.();
  Object.assign(menu.style, { position: 'fixed', zIndex: '60', left: `${Math.round(r?.left ?? 16)}px`, top: `${Math.round(r?.bottom ?? 16)}px` });
  document.body.appendChild(menu);
  floating = menu;
  const watch = new MutationObserver(() => {
    if (menu.configButton.getAttribute('aria-expanded') === 'false') {
      watch.disconnect();
      menu.remove();
      if (floating === menu) floating = null;
    }
  });
  menu.configButton.click();
  watch.observe(menu.configButton, { attributes: true, attributeFilter: ['aria-expanded'] });
  return menu;
}

export async function openSettingsOrMenu(audio, anchor) {
  if (await openSettings(audio)) return 'screen';
  openConfigBeside(audio, anchor);
  return 'menu';
}

// The tavern's Config menu, with its team colours and voice rows.
export function tavernConfigMenu(client, audio) {
  return configMenu(audio, 'button.link-button', [teamRows({ tavern: true }), voiceButtonRow(), voiceMarkRow(client)]);
}
