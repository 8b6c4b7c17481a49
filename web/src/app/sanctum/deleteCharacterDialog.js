// Deleting a character: the player types its name to confirm.
import { typedConfirmDialog } from '../character/typedConfirm.js';
import { resetTexts as T } from '../character/sanctumTable.js';

const NAME_FIELD_MAX = 20;

// The typed name confirms when, trimmed, it is the name in any case.
export const confirmsName = (typed, name) => String(typed).trim().toLowerCase() === String(name).toLowerCase();

// who: {slot, name, discipline, level}; onDeleted (the deleted name).
export function deleteCharacterDialog(client, who, onDeleted, opener) {
  return typedConfirmDialog({
    className: 'mw-delete-dialog',
    title: T.deleteQuestion(who.name),
    lines: [T.deleteWho(who.name, who.discipline, who.level), T.deleteWarning],
    prompt: T.deleteType(who.name),
    placeholder: who.name,
    maxLength: NAME_FIELD_MAX,
    matches: (typed) => confirmsName(typed, who.name),
    clearOnType: true,
    action: T.deleteButton,
    running: T.deleting,
    run: async (typed) => (await client.deleteCharacter(who.slot, typed)).name || who.name,
    done: (name) => onDeleted?.(name),
    focus: 'cancel',
    opener,
  });
}
