// The words of the modal dialog: its size class, default labels and the
// title of a painted confirmation. Pure.

export function dialogSize(text, title) {
  const score = String(text || '').length + 0.6 * String(title || '').length;
  if (score <= 70) return 'small';
  if (score <= 170) return 'medium';
  return 'large';
}

export function dialogText(text) {
  if (Array.isArray(text)) return text.map((line) => String(line ?? '')).join('\n');
  return text === undefined || text === null ? '' : String(text);
}

// Fills in the defaults of the dialog options.
export function dialogOptions(options = {}) {
  const kind = options.kind || 'confirm';
  const title = options.title === undefined || options.title === null ? '' : String(options.title);
  const text = dialogText(options.text);
  const primary = options.primary || (kind === 'confirm' ? 'OK' : kind === 'error' ? 'Close' : 'Continue');
  let cancel;
  if (options.cancel === null) cancel = null;
  else if (options.cancel !== undefined) cancel = String(options.cancel);
  else cancel = kind === 'confirm' ? 'Cancel' : null;
  return { kind, title, text, size: options.size || dialogSize(text, title), primary: String(primary), cancel };
}

// A painted confirmation's title: the text's first sentence when it is at
// most 60 characters and ends in "?", "!" or "."; the whole text when that is
// short enough; else a generic question over the whole text.
export function confirmTitle(text) {
  const whole = String(text ?? '');
  const sentence = /^[\s\S]{1,59}?[?!.](?=\s|$)/.exec(whole);
  if (sentence && sentence[0].length < whole.length) {
    return { title: sentence[0], text: whole.slice(sentence[0].length).trim() };
  }
  if (whole.length <= 60) return { title: whole, text: '' };
  return { title: 'Are you sure?', text: whole };
}
