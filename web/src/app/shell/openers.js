// The openers: what one screen may open of another, as a small record of
// "open X" callbacks the shell hands the screens it starts. A screen shows
// another through these, never by importing it.
import { openAccount } from '../account/accountParts.js';
import { openStats } from '../grimoire/statsScreen.js';
import { openGrimoire } from '../grimoire/grimoire.js';
import { tavernGrimoire } from '../grimoire/tavernGrimoire.js';
import { openSpellbook, plainSpellbook } from '../spellbook/plainSpellbook.js';
import { openHall } from '../hall/hallPage.js';
import { openCalendar, refreshBonusLine, resetBonusLine } from '../hall/calendar.js';
import { openCredits } from '../pages/credits.js';
import { openCreditsScreen } from '../pages/creditsScreen.js';
import { leaderboardButton, openLeaderboard } from '../hall/leaderboard.js';
import { communityLink } from '../pages/community.js';
import { modeTag } from '../pages/modeTags.js';
import { FeedbackNotice } from '../feedback/feedbackBell.js';
import { unreadMark } from '../feedback/feedbackPanel.js';
import { questsButton } from '../quests/questsPanel.js';
import { studyTavern } from '../tavern/tavernChat.js';
import { openControls } from '../controls/controlsPanel.js';
import { chooseTitleFor, followSeasonLine, progressActions } from './progressParts.js';

export const openers = Object.freeze({
  account: openAccount,
  stats: openStats,
  // The painted Grimoire, falling back to the plain spellbook; and the
  // plain spellbook on one tab.
  spellbook: openSpellbook,
  plainSpellbook,
  grimoire: openGrimoire,
  // The painted Grimoire laid over the painted tavern.
  tavernGrimoire,
  hall: openHall,
  calendar: openCalendar,
  leaderboard: openLeaderboard,
  // The calendar's bonus line the painted tavern shows, fetched at most
  // once a minute, and its reset for a new tavern.
  refreshBonusLine,
  resetBonusLine,
  // The full credits, and the painted credits screen over them.
  credits: openCredits,
  creditsScreen: openCreditsScreen,
  // The progress panels as character actions by id (feats, quests,
  // Chronicle), the title chooser for a character, and the season line
  // that follows the quests state on a screen.
  progress: progressActions,
  // The plain Sanctum's top-bar buttons to the leaderboard and the quests,
  // and the read-only tavern beside its slots.
  leaderboardButton,
  questsButton,
  studyTavern,
  titleChooser: chooseTitleFor,
  followSeasonLine,
  // The tavern's match-type tags (opening the arena types), its community
  // plaque, the "!" of the player's reports with news and the staff's
  // notice of new reports.
  modeTag,
  communityLink,
  unreadMark,
  FeedbackNotice,
  // The Controls panel (options: tab, onClose).
  controls: openControls,
});
