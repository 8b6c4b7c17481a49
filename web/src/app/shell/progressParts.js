// The progress panels as the other screens offer them: the tavern's top-bar
// parts and Q key, and the Sanctum's character actions.
import { dom } from '../ui/dom.js';
import { QuestsPanel, questsButton } from '../quests/questsPanel.js';
import { FeatsPanel, featsButton } from '../feats/featsPanel.js';
import { featIcons } from '../feats/featIcons.js';
import { ChroniclePanel } from '../chronicle/chroniclePanel.js';
import { openTitleChooser } from '../seasons/seasonScreens.js';
import { titleAndRank } from '../character/seasonTexts.js';
import { questPreviews } from '../character/looks/rewardFigures.js';
import { guildTavernParts } from '../guilds/guildTavern.js';
import { enterSoonAs } from '../tavern/joining.js';
import { openHall } from '../hall/hallPage.js';
import { calendarButton, openCalendar } from '../hall/calendar.js';
import { leaderboardButton } from '../hall/leaderboard.js';

const CHRONICLE_TITLE = 'Chronicle: the last matches and personal bests';
const HALL_TITLE = 'Hall of Honours: the Weekly Honours, past weeks and the seasons\' champions';

const typing = (el) => Boolean(el?.closest?.('input, textarea, select, [contenteditable="true"], [role="dialog"], .mw-modal-backdrop'));

// The class of a slot's character: a reward look is drawn on its body.
const classOf = (client, slot) => () => client?.characters?.get?.(slot)?.class ?? 0;

// The Q key opens the quests panel unless the player is typing or another
// panel is open. `options` are the panel's (its reward previews).
export function questsKey(clientOf, options = () => ({})) {
  return (e) => {
    if (e.defaultPrevented || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key !== 'q' && e.key !== 'Q') return;
    if (typing(e.target) || document.querySelector('.mw-modal-backdrop, .mw-overlay-stage')) return;
    const client = clientOf();
    if (!client) return;
    e.preventDefault();
    QuestsPanel(client, options());
  };
}

// The tavern page's parts for one character; `gameFiles` draw the reward
// looks.
export function tavernProgressParts(client, slot, gameFiles) {
  const icons = featIcons();
  const panel = () => ({ previews: questPreviews(gameFiles, classOf(client, slot)) });
  const guild = guildTavernParts(client, {
    level: () => client.characters?.get?.(slot)?.level,
    enterMatch: (arenaId, team) => enterSoonAs(arenaId, team),
  });
  const questKey = questsKey(() => client, panel);
  return {
    feats: featsButton(() => client, () => ({ slot }), () => icons),
    chronicle: dom('button.link-button.chronicle-button', {
      type: 'button', title: CHRONICLE_TITLE, onclick: () => ChroniclePanel(client, { slot }),
    }, 'Chronicle'),
    topBar: {
      questsButton: questsButton(() => client, panel),
      hallLink: dom('button.link-button.hall-link', { type: 'button', title: HALL_TITLE, onclick: () => openHall(client) }, 'Hall of Honours'),
      calendarButton: calendarButton('button', () => openCalendar()),
      leaderboardButton: leaderboardButton(() => client),
      tournamentsButton: guild.tournamentsButton,
    },
    openFeats: (name) => FeatsPanel(client, { who: { name }, icons }),
    onKey: (e) => {
      questKey(e);
      guild.onKey(e);
    },
    pills: guild.pill,
    tourneyPill: guild.tourneyPill,
    start: () => guild.start(),
  };
}

// The Sanctum's character actions by id.
export const progressActions = {
  feats: { run: (ctx, slot) => FeatsPanel(ctx.client, { who: { slot }, icons: featIcons() }) },
  quests: { run: (ctx, slot) => QuestsPanel(ctx.client, { previews: questPreviews(ctx.host?.gameFiles, classOf(ctx.client, slot)) }) },
  chronicle: { run: (ctx, slot) => ChroniclePanel(ctx.client, { slot }) },
};

// The painted Sanctum's season line and title button: the line follows
// every quests state; the state is asked for once.
export function followSeasonLine(client, screen) {
  const show = (state) => screen.setSeasonLine?.(titleAndRank(state));
  if (client.quests) show(client.quests);
  const stop = client.onQuests(show);
  // The quests' news fills the line in as well; a failed ask says why on the console.
  client.questState().catch((error) => console.warn(`the quest state was not read: ${error?.message ?? error}`));
  return stop;
}

// Without the hall's art the title list of the quests panel stands in.
// `gameFiles` and `cls` () draw the reward looks.
export function chooseTitleFor(client, gameFiles, cls = () => 0) {
  const previews = () => questPreviews(gameFiles, cls);
  return () => openTitleChooser(client, { gameFiles, cls, plain: () => QuestsPanel(client, { tab: 'ranks', previews: previews() }) });
}
