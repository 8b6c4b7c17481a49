// Hands the guide, the arena-types entry and the credits to the screens that
// open them: the settings Help rows and the tip cards' "How to play".
import { settingsHooks } from '../settings/settingsContext.js';
import { setHowToPlayOpener } from '../arena/tips/tipCard.js';
import { communityLink } from './community.js';
import { guideButton, openGuide } from './guide.js';
import { arenaTypesButton } from './modeTags.js';
import { hasUnreadNews, onNewsSeen, whatsNewButton } from './whatsNew.js';

export function wirePages() {
  settingsHooks.guide = () => openGuide();
  settingsHooks.guideButton = () => guideButton();
  settingsHooks.arenaTypesButton = () => arenaTypesButton();
  setHowToPlayOpener((section) => openGuide(section));
}

// The tavern's top bar with the Help menu's entries and the What's new
// button (its dot follows the seen marker).
export function withPagesParts(parts) {
  return {
    ...parts,
    topBar: {
      ...parts.topBar,
      whatsNew: () => whatsNewButton('button.link-button'),
      discordButton: () => communityLink('bar'),
      howToPlayItem: () => guideButton('button.link-button'),
      arenaTypesItem: () => arenaTypesButton('button.link-button'),
      whatsNewItem: () => whatsNewButton('button.link-button'),
      unseenNews: () => hasUnreadNews(),
      onNews: (fn) => onNewsSeen(fn),
    },
  };
}
