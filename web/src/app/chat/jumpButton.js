// The "New messages ↓" button of a chat list: new lines keep a list that is
// at its end at its end; on a list scrolled back they are counted on the
// button instead, which brings the list to its end when pressed.

import { dom, setAttr, setHidden, setText } from '../ui/dom.js';

const LABEL = 'New messages ↓';
const END_SLACK_PX = 4;

export function atListEnd(list) {
  return list.scrollHeight - list.scrollTop - list.clientHeight <= END_SLACK_PX;
}

export function jumpButton(list) {
  let count = 0;
  const badge = dom('span.jump-count');
  const el = dom('button.chat-jump', { type: 'button', hidden: true }, LABEL, ' ', badge);
  const show = () => {
    setText(badge, count ? String(count) : '');
    setHidden(el, count === 0);
    setAttr(el, 'aria-label', count ? `${LABEL} (${count})` : LABEL);
  };
  const toEnd = () => {
    list.scrollTop = list.scrollHeight;
    count = 0;
    show();
  };
  el.addEventListener('click', toEnd);
  list.addEventListener('scroll', () => {
    if (count && atListEnd(list)) {
      count = 0;
      show();
    }
  });
  return {
    el,
    get count() {
      return count;
    },
    // Runs `append` and keeps the list at its end, or counts the new line.
    follow(append) {
      const wasAtEnd = atListEnd(list);
      append();
      if (wasAtEnd) toEnd();
      else {
        count += 1;
        show();
      }
    },
    toEnd,
  };
}
