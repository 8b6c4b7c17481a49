// The level sync panel: play as a lower level, or return to the real one.
// One at a time; it follows the slot's character while no request runs.
import { dom } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { Refused } from '../client/gameClient.js';
import { levelSyncView } from './levelSyncRules.js';
import { syncTexts as T } from './sanctumTable.js';

let current = null;

export const levelSyncPanelOpen = () => Boolean(current?.open);

// options: classic (painted styling), where ("sanctum" or elsewhere),
// onClose ({changed}: whether an answer changed the level).
export function levelSyncPanel(client, slot, options = {}) {
  if (current?.open) return undefined;
  let stop;
  const panel = openModalPanel({
    className: `mw-level-sync${options.classic ? ' classic' : ''}`,
    label: T.heading,
    closable: () => true,
    onClose: () => {
      current = null;
      stop?.();
      options.onClose?.({ changed });
    },
  });
  current = panel;
  let running = false;
  let good = '';
  let error = '';
  let changed = false;
  const body = dom('div.mw-level-sync-body');
  panel.box.append(
    dom('div.mw-level-sync-head', null,
      dom('h2', null, T.heading),
      dom('button.mw-level-sync-close', { type: 'button', onclick: () => panel.close() }, T.close)),
    body,
  );

  const send = async (level) => {
    running = true;
    good = '';
    error = '';
    draw();
    try {
      good = await client.levelSync(slot, level);
      changed = true;
    } catch (e) {
      error = e instanceof Refused ? e.message : T.failed;
    }
    running = false;
    if (panel.open) draw();
  };

  function draw() {
    const character = client.characters?.get(slot);
    const view = levelSyncView(character);
    const parts = [];
    if (view.kind === 'none') {
      parts.push(dom('p', null, T.chooseFirst));
    } else {
      parts.push(dom('p.mw-level-sync-intro', null, T.intro(view.real)));
      parts.push(dom('dl.mw-level-sync-rows', null,
        dom('dt', null, T.yourLevel), dom('dd', null, String(view.real)),
        dom('dt', null, T.playingAs), dom('dd', null, view.synced ? T.syncedAs(view.level) : T.ownLevel(view.real))));
      if (good) parts.push(dom('p.mw-level-sync-good.good', { role: 'status' }, good));
      if (error) parts.push(dom('p.mw-level-sync-error.error', { role: 'alert' }, error));
      if (view.kind === 'arch') parts.push(dom('p', null, T.arch));
      else if (view.kind === 'first') parts.push(dom('p', null, T.levelOne));
      else {
        const select = dom('select.mw-level-sync-choice', { 'aria-label': T.choice, disabled: running },
          ...view.levels.map((x) => dom('option', { value: String(x), selected: x === view.selected }, T.option(x))));
        parts.push(dom('label.mw-level-sync-label', null, T.choice, ' ', select));
        parts.push(dom('div.mw-level-sync-buttons', null,
          dom('button.mw-level-sync-play', { type: 'button', disabled: running, onclick: () => send(Number(select.value)) }, T.play),
          view.synced ? dom('button.mw-level-sync-back', { type: 'button', disabled: running, onclick: () => send(0) }, T.back(view.real)) : null));
        parts.push(dom('p.mw-level-sync-note', null, options.where === 'sanctum' ? T.noteSanctum : T.noteElsewhere));
      }
    }
    const focusedClass = document.activeElement && body.contains(document.activeElement) ? document.activeElement.className : '';
    body.replaceChildren(...parts);
    const again = focusedClass && body.querySelector(`.${focusedClass.split(' ')[0]}`);
    if (again && !again.disabled) again.focus();
  }

  stop = client.onCharacterUpdate((update) => {
    if (update.slot === slot && !running && panel.open) draw();
  });
  draw();
  (body.querySelector('select') ?? panel.box.querySelector('.mw-level-sync-close')).focus();
  return panel;
}
