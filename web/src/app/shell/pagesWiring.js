// Hands the guide, the arena-types entry and the credits to the screens that
// open them: the settings Help rows and the tip cards' "How to play".
import { setHowToPlayOpener } from '../arena/tips/tipCard.js';
import { communityLink } from '../pages/community.js';
import { guideButton, openGuide, setControlsOpener } from '../pages/guide.js';
import { arenaTypesButton, openArenaTypes } from '../pages/modeTags.js';
import { hasUnreadNews, onNewsSeen, openWhatsNew, whatsNewButton } from '../pages/whatsNew.js';
import { communityFoot } from '../pages/community.js';
import { firstTimeGuideButton, pageOnboardingTour } from '../pages/onboardingTour.js';
import { interfaceStyle, isPainted, onInterfaceStyle } from '../services/interfaceStyle.js';
import { keyBindings, keyLabel } from '../input/keyBindings.js';
import { hallLink } from '../arena/hud/vitals/badges.js';

// The Hall loads when first opened.
const openHall = (client) => import('../hall/hallPage.js').then((hall) => hall.openHall(client));
// The Controls panel too: the guide's button is on the sign-in card, the
// panel is not.
const openControls = () => import('../controls/controlsPanel.js').then((controls) => controls.openControls());

// What the guide opens of other screens, handed in before the first card
// shows.
export function wireGuide() {
  setControlsOpener(openControls);
}

export function wirePages(settingsHooks) {
  settingsHooks.guide = () => openGuide();
  settingsHooks.guideButton = () => guideButton();
  settingsHooks.arenaTypesButton = () => arenaTypesButton();
  settingsHooks.whatsNewButton = () => whatsNewButton('button.link-button');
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
      guideItem: () => firstTimeGuideButton('button.link-button'),
      howToPlayItem: () => guideButton('button.link-button'),
      arenaTypesItem: () => arenaTypesButton('button.link-button'),
      whatsNewItem: () => whatsNewButton('button.link-button'),
      unseenNews: () => hasUnreadNews(),
      onNews: (fn) => onNewsSeen(fn),
    },
  };
}

// What the first-time guide's buttons open.
const TOUR_ACTIONS = Object.freeze({
  objectives: () => openGuide('objectives'),
  classes: () => openGuide('classes'),
  spells: () => openGuide('spells'),
  arenas: () => openArenaTypes(),
  controls: () => openControls(),
});

// The page's first-time guide, told about the interface, the keys, the
// current client's characters and classes; `settings` opens the settings
// (the screen or the Config menu).
export function attachOnboarding({ client, settings }) {
  const tour = pageOnboardingTour();
  tour.attach({
    look: () => (isPainted() ? 'painted' : interfaceStyle()),
    key: (action) => keyLabel(keyBindings()?.[action]?.[0] ?? '') || action,
    druid: () => Boolean(client()?.mayCreateDruid),
    bard: () => Boolean(client()?.mayCreateBard),
    touch: () => Boolean(globalThis.matchMedia?.('(pointer: coarse)')?.matches),
    // The Sanctum has just read the slots; a player without any asks again.
    characters: () => {
      const c = client();
      return c?.characters?.size ? c.characters : c?.slots?.() ?? [];
    },
    action: (id) => (id === 'config' ? settings() : TOUR_ACTIONS[id]?.()),
  });
  // F10 flips the interface: the open card takes the new wording.
  onInterfaceStyle(() => tour.render());
  return tour;
}

// The sign-in screens' links: the community button and foot, the guide
// and What's new.
export function signInPagesParts() {
  return {
    discordButton: (kind) => communityLink(kind),
    guideButton: () => guideButton('button.wide'),
    whatsNewLink: () => whatsNewButton(),
    loginFooter: () => communityFoot(),
    hallLink: () => hallLink('login'),
  };
}

// The painted title's help and news controls and its community plaque (the
// big link, dressed by the title's own class instead of its button class).
export function titlePagesParts() {
  return {
    guide: () => openGuide(),
    whatsNew: () => openWhatsNew(),
    // Before sign-in there is no client: the Hall opens as the server's page.
    hall: () => openHall(null),
    plaque: () => {
      const link = communityLink('big');
      link.classList.remove('discord-btn');
      return link;
    },
  };
}

// The plain Sanctum's top bar: the first-time guide, How to play, the
// arena types and What's new.
export function sanctumTopBarParts() {
  return {
    signedIn: true,
    guideButton: () => firstTimeGuideButton('button.link-button'),
    howToPlay: () => guideButton('button.link-button'),
    arenaTypes: () => arenaTypesButton('button.link-button'),
    whatsNew: () => whatsNewButton('button.link-button'),
  };
}
