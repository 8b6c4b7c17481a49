// The small feat badge set before a feat announcement in chat.

import { registeredFeat } from '../../../engine/src/feats/featRegistry.js';
import { featsWord } from '../../../engine/src/feats/featsTable.js';
import { featIcons } from './featIcons.js';

const PREFIX = `[${featsWord}] `;
const CHAT_BADGE_PX = 40;

// For a chat line that begins "[Feats] " and quotes a known feat's name, a
// 40-pixel badge canvas (class "feat-chat-badge", `data-icon`, hidden from
// assistive technology); for any other line nothing. Only the quoted name is
// looked up: nothing of the line reaches the page but through that look-up.
export function featChatBadge(line, icons = featIcons()) {
  if (typeof line !== 'string' || !line.startsWith(PREFIX)) return undefined;
  const quoted = /"([^"]*)"/.exec(line.slice(PREFIX.length));
  const feat = quoted && registeredFeat(quoted[1]);
  if (!feat) return undefined;
  const canvas = document.createElement('canvas');
  canvas.width = CHAT_BADGE_PX;
  canvas.height = CHAT_BADGE_PX;
  canvas.className = 'feat-chat-badge';
  canvas.dataset.icon = feat.icon;
  canvas.setAttribute('aria-hidden', 'true');
  const paint = () => {
    const badge = icons.icon(feat.icon, feat.tier, CHAT_BADGE_PX);
    const ctx = canvas.getContext('2d');
    ctx.clearRect(0, 0, CHAT_BADGE_PX, CHAT_BADGE_PX);
    ctx.drawImage(badge, 0, 0);
    return Boolean(badge.dataset.standing);
  };
  if (paint()) {
    // Drawn without its art: once, when art arrives, draw it again.
    const stop = icons.onReady(() => {
      stop();
      paint();
    });
  }
  return canvas;
}
