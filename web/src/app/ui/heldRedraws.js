// Redraws that do not come from the player's hand (a timer, news from the
// server, art that arrives late) wait while a mouse button or a finger is
// held on a screen, or a drag from it runs: a redraw then would replace the
// part under the pointer, and the press's click or the drag's drop would be
// lost. What waited is drawn once, in a task of its own after the release:
// after the click that the release makes, and after the drag that a
// cancelled press begins. The player's own actions still draw at once.

// Watches `el` (an element, or a list of the elements one drawing spans)
// and gives `request()`, which draws now or once the hand is free; `drawn()`,
// which a screen calls when it has drawn on its own (what waited is then
// drawn already); and `dispose()`. `drags`: a drag started on `el` holds
// redraws too.
export function heldRedraws(el, draw, { drags = false } = {}) {
  const watched = Array.isArray(el) ? el : [el];
  const hand = { pressed: false, dragging: false, waiting: false, gone: false };
  const free = () => !hand.pressed && !hand.dragging;
  const letGo = () => {
    if (hand.gone || !free() || !hand.waiting) return;
    hand.waiting = false;
    draw();
  };
  const release = () => {
    if (!hand.pressed) return;
    hand.pressed = false;
    setTimeout(letGo, 0);
  };
  const dragEnd = () => {
    if (!hand.dragging) return;
    hand.dragging = false;
    setTimeout(letGo, 0);
  };
  const listening = [
    ...watched.map((one) => [one, 'pointerdown', () => { hand.pressed = true; }]),
    [window, 'pointerup', release],
    [window, 'pointercancel', release],
    // A release outside the window may never reach the page. (Listened to
    // in the capture phase, so the blur of any element passes here too.)
    [window, 'blur', (e) => {
      if (e.target !== window) return;
      release();
      dragEnd();
    }],
  ];
  if (drags) {
    listening.push(...watched.map((one) => [one, 'dragstart', () => { hand.dragging = true; }]), [window, 'dragend', dragEnd], [window, 'drop', dragEnd]);
  }
  for (const [target, type, fn] of listening) target.addEventListener(type, fn, true);
  return {
    request() {
      if (hand.gone) return;
      if (free()) {
        hand.waiting = false;
        draw();
      } else {
        hand.waiting = true;
      }
    },
    drawn() {
      hand.waiting = false;
    },
    dispose() {
      hand.gone = true;
      for (const [target, type, fn] of listening) target.removeEventListener(type, fn, true);
    },
  };
}

// The page's hand, for what replaces a whole screen of its own accord (a
// place built again on the server's news): `free()` resolves to false at
// once while no mouse button or finger is held on `target` (the window),
// else to true in a task of its own after the last release, after the click
// it makes, which may have changed what the screen shows. `dispose()` lets
// go of the listeners; a wait still open then resolves.
export function pageHand(target = window) {
  const held = new Set();
  let waiting = [];
  const letGo = () => {
    if (held.size || !waiting.length) return;
    const ready = waiting;
    waiting = [];
    setTimeout(() => {
      for (const resolve of ready) resolve(true);
    }, 0);
  };
  const listening = [
    ['pointerdown', (e) => { held.add(e.pointerId); }],
    ['pointerup', (e) => { held.delete(e.pointerId); letGo(); }],
    ['pointercancel', (e) => { held.delete(e.pointerId); letGo(); }],
    // A release outside the window may never reach the page.
    ['blur', (e) => {
      if (e.target !== target) return;
      held.clear();
      letGo();
    }],
  ];
  for (const [type, fn] of listening) target.addEventListener(type, fn, { capture: true });
  return {
    free() {
      if (!held.size) return Promise.resolve(false);
      return new Promise((resolve) => { waiting.push(resolve); });
    },
    dispose() {
      for (const [type, fn] of listening) target.removeEventListener(type, fn, { capture: true });
      held.clear();
      letGo();
    },
  };
}
