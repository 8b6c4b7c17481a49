// The painted Sanctum's delete question: its own layer over everything
// else, with the character's line, the name field, a status and the
// Confirm and Cancel plates (made by the page's `plate`).
import { dom } from '../ui/dom.js';
import { artImage } from '../ui/stage.js';
import { rectOf } from '../ui/layout.js';
import { sanctumTexts as T } from '../character/sanctumTable.js';

const QUESTION_AT = [170, 140, 300, 200];
const NAME_FIELD_MAX = 20;

export function sanctumQuestion({ stage, art, layout }, plate) {
  const modalLayer = (layout.layers ?? []).find((l) => l?.kind === 'modal');
  const box = rectOf(modalLayer?.rect) ?? QUESTION_AT;
  const centre = box[0] + box[2] / 2;
  const root = dom('div.mw-question-dialog', { role: 'alertdialog', 'aria-modal': 'true', 'aria-label': T.question });
  Object.assign(root.style, { position: 'absolute', left: '0', top: '0', width: '0', height: '0', zIndex: '800' });
  root.hidden = true;
  stage.canvas.appendChild(root);
  const q = (el) => {
    if (el) root.appendChild(el);
    return el;
  };
  if (modalLayer) q(stage.image(artImage(art, modalLayer.file), 1, 'mw-layer-modal', box.slice(0, 2)));
  q(stage.text([centre, box[1] + 26], T.question, { align: 'mm', size: 15, z: 5, className: 'mw-question-title' }));
  const line = q(stage.text([centre, box[1] + 52], '', { align: 'mm', size: 11, z: 5, maxWidth: box[2] - 30, className: 'mw-question-line' }));
  q(stage.text([centre, box[1] + 72], T.questionNote, { align: 'mm', size: 10, z: 5, maxWidth: box[2] - 30, className: 'mw-question-note' }));
  const field = q(stage.put(dom('input.mw-input.mw-question-field', {
    type: 'text', maxlength: String(NAME_FIELD_MAX), autocomplete: 'off', spellcheck: 'false', 'aria-label': T.questionField,
  }), [box[0] + 30, box[1] + 92, box[2] - 60, 24], 5));
  const status = q(stage.text([centre, box[1] + 130], '', { align: 'mm', size: 10, z: 5, maxWidth: box[2] - 30, className: 'mw-question-status' }));
  status.setAttribute('role', 'status');
  const confirm = plate('confirm-delete');
  const cancel = plate('cancel');
  for (const p of [confirm, cancel]) if (p) q(p.el);
  const say = (text, error = false) => {
    status.textContent = text;
    status.classList.toggle('error', error);
  };
  return { root, line, field, confirm, cancel, say };
}
