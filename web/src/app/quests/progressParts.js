// The progress panels as the other screens offer them: the tavern's top-bar
// parts and Q key, and the Sanctum's character actions.
import { dom } from '../ui/dom.js';
import { QuestsPanel, questsButton } from './questsPanel.js';
import { FeatsPanel, featsButton } from '../feats/featsPanel.js';
import { featIcons } from '../feats/featIcons.js';
import { ChroniclePanel } from '../chronicle/chroniclePanel.js';
import { openTitleChooser } from '../seasons/seasonScreens.js';
import { titleAndRank } from '../seasons/seasonTexts.js';

const CHRONICLE_TITLE = 'Chronicle: the last matches and personal bests';

const typing = (el) => Boolean(el?.closest?.('input, textarea, select, [contenteditable="true"], [role="dialog"], .mw-modal-backdrop'));

// The Q key opens the quests panel unless the player is typing or another
// panel is open.
export function questsKey(clientOf) {
  return (e) => {
    if (e.defaultPrevented || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key !== 'q' && e.key !== 'Q') return;
    if (typing(e.target) || document.querySelector('.mw-modal-backdrop, .mw-overlay-stage')) return;
    const client = clientOf();
    if (!client) return;
    e.preventDefault();
    QuestsPanel(client);
  };
}

// The tavern page's parts for one character.
export function tavernProgressParts(client, slot) {
  const icons = featIcons();
  return {
    feats: featsButton(() => client, () => ({ slot }), () => icons),
    chronicle: dom('button.link-button.chronicle-button', {
      type: 'button', title: CHRONICLE_TITLE, onclick: () => ChroniclePanel(client, { slot }),
    }, 'Chronicle'),
    topBar: { questsButton: questsButton(() => client) },
    openFeats: (name) => FeatsPanel(client, { who: { name }, icons }),
    onKey: questsKey(() => client),
  };
}

// The Sanctum's character actions by id.
export const progressActions = {
  feats: { run: (ctx, slot) => FeatsPanel(ctx.client, { who: { slot }, icons: featIcons() }) },
  quests: { run: (ctx) => QuestsPanel(ctx.client) },
  chronicle: { run: (ctx, slot) => ChroniclePanel(ctx.client, { slot }) },
};

// The painted Sanctum's season line and title button: the line follows
// every quests state; the state is asked for once.
export function followSeasonLine(client, screen) {
  const show = (state) => screen.setSeasonLine?.(titleAndRank(state));
  if (client.quests) show(client.quests);
  const stop = client.onQuests?.(show);
  client.questState?.().catch(() => {});
  return stop;
}

// Without the hall's art the title list of the quests panel stands in.
export function chooseTitleFor(client) {
  return () => openTitleChooser(client, { plain: () => QuestsPanel(client, { tab: 'ranks' }) });
}
