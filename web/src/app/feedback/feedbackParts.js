// Feedback as the tavern offers it: the top bar's Feedback button and Help
// menu item, and for administrators the bell with the notice's toasts (no
// pill in the plain page).
import { dom } from '../ui/dom.js';
import { interfaceStyle } from '../services/interfaceStyle.js';
import { feedbackButton, feedbackMenuItem } from './feedbackPanel.js';
import { FeedbackBell, FeedbackNotice } from './feedbackBell.js';

// Gives the tavern page's parts: {topBar: {feedbackButton, feedbackItem},
// bell}.
export function tavernFeedbackParts(client, from = 'tavern') {
  const clientOf = () => client;
  const fromOf = () => from;
  const ui = () => interfaceStyle();
  const bell = FeedbackBell(client);
  const notice = FeedbackNotice(client, { pill: false });
  const parts = {
    topBar: {
      feedbackButton: feedbackButton(clientOf, fromOf, { ui }),
      feedbackItem: feedbackMenuItem(clientOf, fromOf, { ui }),
    },
  };
  if (bell || notice) {
    const el = dom('span.fb-admin', null, bell?.el, notice?.el);
    // The bell and the notice let go once the top bar has left the page.
    const watch = new MutationObserver(() => {
      if (el.isConnected) return;
      watch.disconnect();
      bell?.dispose();
      notice?.dispose();
    });
    queueMicrotask(() => {
      if (el.isConnected) watch.observe(document.body, { childList: true, subtree: true });
    });
    parts.bell = el;
  }
  return parts;
}

// The tavern page's parts with feedback's added.
export function withFeedbackParts(parts, client) {
  const feedback = tavernFeedbackParts(client);
  return { ...parts, ...(feedback.bell ? { bell: feedback.bell } : {}), topBar: { ...parts.topBar, ...feedback.topBar } };
}
