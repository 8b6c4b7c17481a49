// Switching the key layout as the player asks for it: the settings rows and
// the Controls panel both ask first when the player's own key changes would
// be dropped.
import { confirmAction } from '../ui/dialogs/dialog.js';
import {
  applyKeyLayout, bindingsAreDefault, keyBindings, keyLayout, layoutLabel, layoutPitchLock, pitchLockChangesWith,
} from './keyBindings.js';
import { layoutChoiceTexts as K } from './keyBindingsTable.js';

// Switches to a key layout, asking first when the player's own changes
// would be dropped. True when the layout is in force afterwards.
export async function chooseKeyLayout(layout) {
  const at = keyLayout();
  const own = !bindingsAreDefault(keyBindings(), at);
  if (layout === at && !own) return true;
  if (own) {
    const label = layoutLabel(layout);
    const question = layout === at
      ? { text: K.resetLayoutAsk(label), primary: K.resetPrimary }
      : {
        text: K.switchAsk(label) + (pitchLockChangesWith(layout) ? K.lockGoes(layoutPitchLock(layout) ? K.lockOn : K.lockOff) : ''),
        primary: K.switchPrimary,
      };
    if (!(await confirmAction(question.text, { primary: question.primary }))) return false;
  }
  applyKeyLayout(layout);
  return true;
}
