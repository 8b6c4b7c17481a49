// The modal question before a change that cannot be undone: what will
// happen, a field in which the player types a word to confirm, a status line
// and the buttons Cancel and the action. While the request runs nothing
// closes it.
import { dom } from '../ui/dom.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';

let counter = 0;

// options: title, lines (texts), prompt, placeholder, maxLength, matches
// (typed text → whether it confirms), action (the button's label), running
// (the status while it runs), run (typed text) (a promise; its failure is
// shown), done (what run resolved to), focus ("field" or "cancel"),
// opener (the element the focus returns to), className.
export function typedConfirmDialog(options) {
  counter += 1;
  const id = `mw-confirm-${counter}`;
  let running = false;
  const panel = openModalPanel({
    role: 'alertdialog',
    className: `mw-confirm ${options.className ?? ''}`.trim(),
    closable: () => !running,
    returnFocus: options.opener,
  });
  const field = dom('input.mw-confirm-field', {
    type: 'text', id: `${id}-field`, autocomplete: 'off', spellcheck: 'false',
    maxlength: options.maxLength ? String(options.maxLength) : undefined, placeholder: options.placeholder,
  });
  const status = dom('p.mw-confirm-status', { role: 'status', 'aria-live': 'polite' });
  const cancel = dom('button.mw-confirm-cancel', { type: 'button' }, 'Cancel');
  const act = dom('button.mw-confirm-act.danger', { type: 'button', disabled: true }, options.action);
  const title = dom('h2.mw-confirm-title', { id: `${id}-title` }, options.title);
  const body = dom('div.mw-confirm-body', { id: `${id}-body` }, ...(options.lines ?? []).map((line) => dom('p', null, line)));
  panel.box.setAttribute('aria-labelledby', title.id);
  panel.box.setAttribute('aria-describedby', body.id);
  panel.box.append(
    title, body,
    dom('label.mw-confirm-prompt', { for: field.id }, options.prompt), field,
    status,
    dom('div.mw-confirm-buttons', null, cancel, act),
  );

  const setStatus = (text, error = false) => {
    status.textContent = text;
    status.classList.toggle('error', error);
  };
  const sync = () => {
    act.disabled = running || !options.matches(field.value);
    cancel.disabled = running;
  };
  const confirm = async () => {
    if (running || !options.matches(field.value)) return;
    running = true;
    setStatus(options.running);
    sync();
    let result;
    try {
      result = await options.run(field.value);
    } catch (error) {
      running = false;
      setStatus(error?.message || String(error), true);
      sync();
      return;
    }
    running = false;
    panel.close();
    options.done?.(result);
  };
  field.addEventListener('input', () => {
    if (options.clearOnType) setStatus('');
    sync();
  });
  field.addEventListener('keydown', (e) => {
    if (e.key !== 'Enter') return;
    e.preventDefault();
    confirm();
  });
  cancel.addEventListener('click', () => {
    if (!running) panel.close();
  });
  act.addEventListener('click', confirm);
  (options.focus === 'cancel' ? cancel : field).focus();
  return Object.assign(panel, { field, status, confirm });
}
