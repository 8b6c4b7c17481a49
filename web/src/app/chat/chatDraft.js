// A half-typed chat line survives the tavern screen being rebuilt (after a
// reconnect or a style switch): the screen registers its chat input, the
// shell takes a snapshot before the rebuild, and the new input gets the
// text, the selection and the focus back.

let registered;
let snapshot;

function snap(input) {
  const doc = input.ownerDocument;
  return {
    value: input.value,
    start: input.selectionStart,
    end: input.selectionEnd,
    direction: input.selectionDirection,
    focused: doc?.activeElement === input,
  };
}

export function saveChatDraft() {
  snapshot = registered ? snap(registered) : undefined;
}

function restoreSelection(input, from) {
  if (from.start === null || from.start === undefined || from.end === null || from.end === undefined) return;
  try {
    input.setSelectionRange(from.start, from.end, from.direction ?? 'none');
  } catch {
    // inputs without a selection
  }
}

export function registerChatInput(input) {
  const earlier = registered;
  const saved = snapshot;
  registered = input;
  snapshot = undefined;
  if (!saved || !earlier || earlier === input) return;
  const earlierText = earlier.value;
  const text = earlierText || saved.value;
  const earlierFocused = earlier.ownerDocument?.activeElement === earlier;
  if (!text && !saved.focused) return;
  if (!input.value) input.value = text;
  if (!saved.focused && !earlierFocused) return;
  const selection = earlierText ? snap(earlier) : saved;
  const apply = () => {
    input.focus({ preventScroll: true });
    restoreSelection(input, selection);
  };
  apply();
  const raf = input.ownerDocument?.defaultView?.requestAnimationFrame;
  raf?.(() => {
    if (registered === input && input.isConnected && input.ownerDocument.activeElement !== input) apply();
  });
}
