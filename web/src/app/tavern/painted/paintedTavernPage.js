// The tavern in the painted styles: the same listing, choices and chat as
// the plain page, given to the painted screen as its model. Takes the plain
// page's options (see tavernPage.js) plus `settings (anchor)`, `spellBook ()`
// (the book, or nothing when it could not be had), `spellBookError ()` (why
// not) and `gameFiles` (for the Grimoire overlay); resolves to the page ({el,
// place, input, start, dispose}) or nothing when the tavern art cannot be
// had.
import { dom } from '../../ui/dom.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { registerChatInput } from '../../chat/chatDraft.js';
import { voiceButton } from '../../chat/voice.js';
import { levelSyncPanel } from '../../character/levelSyncPanel.js';
import { levelSyncLabel } from '../../character/levelSyncRules.js';
import { GodEventBanner } from '../../banners/eventBanners.js';
import { TavernNotices } from '../../banners/bannerViews.js';
import {
  chooseTeam, previewIndex, rememberArena, rememberedArena, selectedArena, setBotFill, tavernRow, teamChoice,
} from '../arenaList.js';
import { keepArenasCurrent } from '../arenaWatch.js';
import { enterFailureText, enterSoon, personJoin, setTavernRebuild, takePendingEnter } from '../joining.js';
import { followTavernLines, onlineList } from '../tavernChat.js';
import { paintedTavernChat } from './paintedChat.js';
import { tavernPrivateMatches } from '../privateMatchDialog.js';
import { needsYou } from '../../display/guildRules.js';
import { tavernSpells } from '../tavernSpells.js';
import { spellsFailureText } from '../tavernSpellsRules.js';
import { FeatsPanel } from '../../feats/featsPanel.js';
import { featIcons } from '../../feats/featIcons.js';
import { paintedTavern } from './paintedTavern.js';

const GOD_CLASS = 4;
const press = (el) => (el ? () => el.click() : undefined);

export async function paintedTavernPage(options) {
  const {
    client, character, slot, listings, enter, back, prefetch, arenaChosen, rebuild, parts = {}, settings, spellBook, spellBookError, openers, timers = globalThis,
  } = options;
  const disposers = [];
  const later = (fn) => disposers.push(fn);
  const coarse = globalThis.matchMedia?.('(pointer: coarse)').matches === true;
  const refusalOf = (l) => client.godArenaRefusal(l, character.class);
  let selected = selectedArena(listings, rememberedArena(), refusalOf)?.id;
  let gone = false;

  const rowOf = (l) => tavernRow(l, client.rotationOf(l.id), client.arenaSummaries?.get(l.id), character, client, { index: previewIndex.index, coarse });
  const listingOf = (id) => listings.find((l) => l.id === id);

  // The Grimoire over the tavern: Spells (once the spell book has loaded),
  // Quests, Feats and a person's card, each falling back to its plain panel.
  let screen;
  let plainSpells;
  const place = {
    client, spellBook, gameFiles: options.gameFiles, listings: () => listings, report: (text) => screen?.status(text, true),
  };
  const grimoire = openers.tavernGrimoire(place, { readied: () => plainSpells?.() });
  later(() => grimoire.dispose());
  const overGrimoire = (tab, fallback) => () => grimoire.openTavernGrimoire(character, slot, tab, fallback);
  const openPerson = (name) => grimoire.openPersonCard(name, personJoin(place, character, name, enter)).then((shown) => {
    if (!shown && !gone) FeatsPanel(client, { who: { name }, icons: featIcons(), join: personJoin(place, character, name, enter) });
  });

  const voice = voiceButton(client, 'tavern');
  later(() => voice.dispose());
  // A tavern voice mark opens the tavern's voice channel, as the Voice button does.
  const online = onlineList(client, () => listings, openPerson, () => voice.button.click(), parts, { painted: true });
  later(() => online.dispose());
  const chat = paintedTavernChat(client, character);
  later(() => chat.dispose());
  const god = GodEventBanner(client, 'mw-tv-god');
  const notices = TavernNotices(client);
  // For administrators, under the notices: the toasts of new reports and the
  // pill with their count.
  const staff = openers.FeedbackNotice(client, { pill: true });
  if (staff) later(() => staff.dispose());
  let bonusLine = '';

  const privateMatches = tavernPrivateMatches({
    client, listings, level: character.level, ui: 'classic', enter: enterSoon, rebuild: () => rebuild?.(), gone: () => gone,
  });

  const top = parts.topBar ?? {};
  const tabActions = {
    // The painted board on the hall's art; the panel without it.
    leaderboard: () => openers.leaderboard(client),
    feedback: press(top.feedbackButton),
    quests: overGrimoire('quests', press(top.questsButton)),
    feats: overGrimoire('feats', press(parts.feats)),
    hall: () => openers.hall(client),
  };

  const model = {
    character: { name: character.name, level: character.level, discipline: classById(character.class)?.name ?? '' },
    message: options.message ?? '',
    error: true,
    voice: voice.el,
    plaque: openers.communityLink('plaque'),
    onlineColumn: online.panel,
    chat: { tabs: chat.tabs, lines: chat.lines, form: chat.form, input: chat.input, add: (line) => chat.add(line), redraw: () => chat.redraw() },
    godEvent: god,
    notices: staff ? dom('div.mw-tv-notices', null, notices.el, staff.el) : notices.el,
    // The Feedback tab carries the "!" of the player's reports with news.
    markTab: (id, el) => (id === 'feedback' ? openers.unreadMark(client, el) : undefined),
    arenas: () => listings.map((l) => ({ title: l.title, row: rowOf(l) })),
    selected: () => selected,
    team: () => teamChoice(),
    spend: () => ({ picks: character.spellPicks ?? 0, points: character.statPoints ?? 0 }),
    openSpend: (where) => back({ stats: where === 'stats' }),
    botFill: () => client.botFill !== false,
    setBotFill: (on) => setBotFill(client, on),
    select(id) {
      const listing = listingOf(id);
      if (!listing) return;
      selected = id;
      rememberArena(id);
      arenaChosen(listing);
    },
    setTeam: (choice) => chooseTeam(choice),
    join: (id, team) => enter(listingOf(id), team),
    failureText: (error) => enterFailureText(error),
    back: () => back(),
    tab: (name) => tabActions[name]?.(),
    levelLabel: () => levelSyncLabel(character),
    levelSync: character.class === GOD_CLASS ? undefined : () => levelSyncPanel(client, slot, { where: 'tavern', classic: true, onClose: () => screen?.update() }),
    eventLine: () => bonusLine,
    calendar: () => openers.calendar(),
    privateMatch: () => privateMatches.open(),
    tourneyNeedsYou: () => needsYou(client.tourney),
  };
  if (parts.pills) model.guild = press(parts.pills);
  if (top.tournamentsButton) model.tourney = press(top.tournamentsButton);
  if (settings) model.settings = () => settings();
  tabActions.calendar = model.calendar;
  tabActions.create = model.privateMatch;
  tabActions.guild = model.guild;
  tabActions.tourney = model.tourney;
  tabActions.settings = model.settings;

  // The calendar's bonus line: fetched at most once a minute.
  const followBonusLine = () => openers.refreshBonusLine((line) => {
    bonusLine = line ?? '';
    if (!gone) screen.update();
  });

  screen = await paintedTavern(model);
  if (!screen) {
    for (const d of disposers.splice(0).reverse()) d?.();
    return undefined;
  }
  later(() => screen.dispose());
  // The Spells tab, once the spell book has loaded: the painted Grimoire
  // over the tavern, the plain panel its fallback and its "ready" view; an
  // open panel closes with the tavern. A book that cannot be had still
  // offers the tab: pressed, it asks again, and says why when it fails again.
  // A panel that throws says so and lets the throw go on to the page's error
  // reporter.
  const offerSpells = (tab) => {
    model.spells = tab;
    tabActions.spells = tab;
    screen.update();
  };
  const loadSpells = (pressed) => Promise.resolve().then(() => spellBook()).then((book) => {
    if (!book) throw spellBookError();
    if (gone) return;
    plainSpells = () => {
      try {
        later(tavernSpells(client, book, character, slot));
      } catch (error) {
        screen.status(spellsFailureText(error, { bookLoaded: true }));
        throw error;
      }
    };
    offerSpells(overGrimoire('spells', plainSpells));
    return true;
  }).catch((error) => {
    if (gone) return false;
    offerSpells(() => loadSpells(true));
    if (pressed) screen.status(spellsFailureText(error, { bookLoaded: false }));
    return false;
  }).then((loaded) => {
    if (loaded && pressed && !gone) model.spells();
  });
  loadSpells(false);
  later(client.onCharacterUpdate(({ character: c }) => {
    if (c?.name !== character.name) return;
    Object.assign(character, c);
    screen.update();
  }));

  return {
    el: screen.el,
    place: 'tavern',
    painted: true,
    input: chat.input,
    screen,
    start() {
      registerChatInput(chat.input);
      later(followTavernLines(client, chat));
      if (client.conn?.open) client.conn.send({ type: 'requestAllPlayers' });
      later(keepArenasCurrent(client, listings, {
        redraw: () => {
          followBonusLine();
          screen.update();
        },
        rebuild: () => rebuild?.(),
        timers,
      }));
      later(previewIndex.onChange(() => screen.update()));
      previewIndex.use();
      later(setTavernRebuild(() => rebuild?.()));
      later(god.start());
      later(notices.start());
      later(privateMatches.follow());
      if (parts.start) later(parts.start());
      if (parts.onKey) {
        document.addEventListener('keydown', parts.onKey);
        later(() => document.removeEventListener('keydown', parts.onKey));
      }
      openers.resetBonusLine();
      followBonusLine();
      const pending = takePendingEnter(listings);
      if (pending) {
        model.select(pending.id);
        screen.update();
        screen.enterSelected();
      } else if (selected !== undefined) {
        prefetch(listingOf(selected));
      }
    },
    dispose() {
      gone = true;
      for (const d of disposers.splice(0).reverse()) d?.();
    },
  };
}
