// The plain tavern page: the top bar, the study note, one card per arena
// with its match line and who is in it, the join bar that enters the chosen
// arena, and the side column with the online list and the tavern's chat.
// Everything it registers is let go by `dispose`.

import { dom, clear } from '../ui/dom.js';
import { tavernTopBar } from '../ui/topBars.js';
import { heldRedraws } from '../ui/heldRedraws.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { matchModes, MatchMode } from '../../../engine/src/game/matches/matchModes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { FeatToasts, settingTiming } from '../feats/featToasts.js';
import { featIcons } from '../feats/featIcons.js';
import { registerChatInput } from '../chat/chatDraft.js';
import { voiceButton } from '../chat/voice.js';
import { levelSyncPanel } from '../character/levelSyncPanel.js';
import {
  chooseTeam, previewIndex, rememberArena, rememberedArena, selectedArena, setBotFill, tavernRow, teamChoice, teamLabel,
} from './arenaList.js';
import { keepArenasCurrent } from './arenaWatch.js';
import { enterFailureText, setTavernRebuild, takePendingEnter } from './joining.js';
import { enterTexts } from './joiningTable.js';
import { followTavernLines, onlineList, tavernChatForm, tavernLines } from './tavernChat.js';
import { chatTexts } from './tavernChatTable.js';
import { spellsFailureText } from './tavernSpellsRules.js';
import { PREVIEW_MARGIN, pageTexts as pt } from './tavernPageTable.js';
import { TavernBanners } from '../banners/bannerViews.js';
import { GodEventBanner, SeasonBanner, XpEventBanner } from '../banners/eventBanners.js';
import { enterSoon } from './joining.js';
import { tavernPrivateMatches } from './privateMatchDialog.js';
import { arenaCard, orderClass } from './arenaCard.js';
import { privateTexts } from '../client/records/privateMatchTable.js';

const GOD_CLASS = 4;
const className = (cls) => classById(cls)?.name ?? '';
const coarsePointer = () => globalThis.matchMedia?.('(pointer: coarse)').matches === true;

export function topBarLabel(character) {
  const real = character.realLevel > character.level ? pt.levelWithReal(character.level, character.realLevel) : String(character.level);
  return pt.who(character.name, real, className(character.class));
}

// The study note's parts, or nothing to show.
export function studyNote(character, newSpells = 0) {
  const picks = character?.spellPicks ?? 0;
  const points = character?.statPoints ?? 0;
  if (!picks && !newSpells && !points) return undefined;
  let text = '';
  if (picks || newSpells) text += newSpells ? pt.newSpellsKnown(newSpells) : pt.newSpells;
  if (picks || points) text += pt.readyToSpend(pt.spend(picks, points));
  return { text, stats: !picks && !newSpells };
}

// options: client, character, slot, message, listings (the client's arena
// list), enter (listing, team) (the shell's enterArena), back (), logOut (),
// sounds (the audio engine), prefetch (listing) (early loading of the arena
// selected when the tavern opens), arenaChosen (listing) (the player chose an
// arena: early loading of what its entry needs), rebuild () (the shell's way of building
// the tavern again), parts (what later screens add: pills, banners, top-bar
// parts, badges), openers (the shell's record of what the tavern opens of
// other screens), timers (setInterval/clearInterval).
export function tavernPage(options) {
  const { client, character, slot, listings, enter, back, logOut, sounds, prefetch, arenaChosen, rebuild, parts = {}, openers, timers = globalThis } = options;
  const disposers = [];
  const later = (fn) => disposers.push(fn);
  const coarse = coarsePointer();
  let entering = false;
  let newSpells = 0;
  let gone = false;

  const rotationOf = (l) => client.rotationOf(l.id);
  const summaryOf = (l) => client.arenaSummaries?.get(l.id);
  const rowOf = (l) => tavernRow(l, rotationOf(l), summaryOf(l), character, client, { index: previewIndex.index, coarse });
  const refusalOf = (l) => client.godArenaRefusal(l, character.class);
  let selected = selectedArena(listings, rememberedArena(), refusalOf);

  // --- Top bar and status ---
  const voice = voiceButton(client, 'tavern');
  later(() => voice.dispose());
  const bar = tavernTopBar({
    client,
    label: topBarLabel(character),
    changeCharacter: () => back(),
    logOut: () => logOut(pt.loggedOut),
    levelSync: character.class === GOD_CLASS ? undefined : () => levelSyncPanel(client, slot, { where: 'tavern', onClose: () => drawNote() }),
    spells: parts.spells,
    feats: parts.feats,
    chronicle: parts.chronicle,
    bell: parts.bell,
    parts: { voiceButton: voice.el, ...(parts.topBar ?? {}) },
  });
  later(() => bar.dispose());
  if (parts.onKey) {
    document.addEventListener('keydown', parts.onKey);
    later(() => document.removeEventListener('keydown', parts.onKey));
  }
  const status = dom('p.tavern-message', { role: 'status' }, options.message || '');
  status.hidden = !options.message;

  const note = dom('div.study-note', { hidden: true });
  const drawNote = () => {
    const n = studyNote(character, newSpells);
    note.hidden = !n;
    clear(note);
    if (n) note.append(dom('span', null, n.text), ' ', dom('button.link-button', { type: 'button', onclick: () => back({ stats: n.stats }) }, pt.toSanctum));
  };
  drawNote();
  later(client.onCharacterUpdate(({ character: c, reason, newSpells: fresh }) => {
    if (c?.name !== character.name) return;
    Object.assign(character, c);
    if (reason !== 2 && fresh > 0) newSpells = fresh;
    drawNote();
  }));

  // --- Cards ---
  const observer = typeof IntersectionObserver === 'function'
    ? new IntersectionObserver((entries) => {
      for (const e of entries) {
        if (!e.isIntersecting) continue;
        observer.unobserve(e.target);
        e.target.dispatchEvent(new Event('mw-near'));
      }
    }, { rootMargin: PREVIEW_MARGIN })
    : undefined;
  later(() => observer?.disconnect());

  const cards = new Map();
  const card = (listing) => arenaCard(listing, { client, character, openers, observer, rowOf, rotationOf, summaryOf, refusalOf, select });

  const cardList = dom('div.arena-cards');
  for (const listing of listings) {
    const c = card(listing);
    cards.set(listing.id, c);
    cardList.append(c.el);
  }

  // --- Join bar ---
  const teamButtons = [1, 2, 3].map((order) => dom('button.team-button', {
    type: 'button', class: orderClass(order), 'data-team': String(order), onclick: () => { chooseTeam(order); drawJoin(); },
  }));
  const ffaNote = dom('span.ffa-note', { title: matchModes[MatchMode.FreeForAll].tip }, pt.noTeams);
  const bots = dom('input', { type: 'checkbox', name: 'bot-fill' });
  bots.checked = client.botFill !== false;
  bots.addEventListener('change', () => setBotFill(client, bots.checked));
  const joinStatus = dom('span.join-status');
  const enterButton = dom('button.primary.enter-arena', { type: 'button', onclick: () => enterSelected() }, pt.enter);
  const joinError = dom('p.join-error', { role: 'status' });
  const joinBar = dom('div.join-bar', null,
    dom('span.join-team', null, pt.team, ' ', ...teamButtons, ffaNote),
    dom('label.bot-fill', { title: pt.fillBotsTitle }, bots, ' ', pt.fillBots),
    joinStatus, enterButton, joinError);

  const chosenOrder = (row) => {
    const choice = teamChoice();
    if (choice !== 'auto' && row.open[choice - 1]) return choice;
    const first = row.open.findIndex(Boolean);
    return first >= 0 ? first + 1 : 1;
  };
  function drawJoin() {
    if (!selected) {
      joinBar.hidden = true;
      return;
    }
    const row = rowOf(selected);
    const team = chosenOrder(row);
    teamButtons.forEach((b, i) => {
      const order = i + 1;
      b.textContent = teamLabel(row, order);
      b.disabled = !row.open[i] || entering;
      b.hidden = row.ffa;
      b.setAttribute('aria-pressed', String(order === team));
      b.classList.toggle('selected', order === team);
    });
    ffaNote.hidden = !row.ffa;
    joinStatus.textContent = pt.status(selected.title, row.ffa ? pt.neutral : orderNames[team]);
    enterButton.disabled = entering;
    for (const [id, c] of cards) {
      c.el.classList.toggle('selected', id === selected.id);
      c.pick.setAttribute('aria-pressed', String(id === selected.id));
    }
  }

  function select(listing) {
    if (entering) return;
    selected = listing;
    rememberArena(listing.id);
    joinError.textContent = '';
    drawJoin();
    arenaChosen(listing);
  }

  async function enterSelected() {
    if (entering || !selected) return;
    const listing = selected;
    const row = rowOf(listing);
    if (row.blocked) {
      joinError.classList.add('error');
      joinError.textContent = row.blocked;
      return;
    }
    entering = true;
    joinError.classList.remove('error');
    joinError.textContent = enterTexts.loading(listing.title);
    drawJoin();
    try {
      await enter(listing, row.ffa ? 0 : chosenOrder(row));
    } catch (error) {
      if (gone) return;
      entering = false;
      joinError.classList.add('error');
      joinError.textContent = enterFailureText(error);
      drawJoin();
    }
  }

  // --- Side column ---
  // A tavern voice mark opens the tavern's voice channel, as the Voice button does.
  const online = onlineList(client, () => listings, parts.openFeats, () => voice.button.click(), parts);
  later(() => online.dispose());
  const guildTab = Boolean(client.guildInfo?.mine) && !client.guildInfo.mine.archived;
  const chat = tavernLines({ client, guildTab, character: undefined, parts });
  later(() => chat.dispose());
  later(followTavernLines(client, chat));
  const form = tavernChatForm(client, character);
  later(() => form.dispose());
  const side = dom('aside.tavern-side', null, online.panel,
    dom('section.panel.chat-panel', { 'aria-label': chatTexts.heading }, dom('h2', null, chatTexts.heading), chat.filter, chat.lines, chat.jump, form.el));

  // --- Banners, events and player-made matches ---
  const banners = TavernBanners(client);
  const godBanner = GodEventBanner(client);
  const seasonBanner = SeasonBanner(client);
  const xpBanner = XpEventBanner(client);
  const privateMatches = tavernPrivateMatches({
    client, listings, level: character.level, ui: 'modern', enter: enterSoon, rebuild: () => rebuild?.(), gone: () => gone,
  });
  const createPill = dom('button.pill.create-match', {
    type: 'button', title: privateTexts.createPillTitle,
    onclick: () => privateMatches.open(),
  }, privateTexts.createPill);

  // --- Feat toasts ---
  const toasts = new FeatToasts(featIcons(), undefined, settingTiming(client));
  later(() => toasts.dispose());
  later(client.onFeatEarned((feat) => {
    toasts.feat(feat);
    sounds?.playFeat?.('feat');
  }));

  const el = dom('div.tavern-page', { 'data-place': 'tavern' },
    bar.el,
    dom('div.tavern-body', null,
      dom('main.lobby', null,
        status, note, godBanner.el, seasonBanner.el, xpBanner.el, banners.strips, parts.banners ?? null,
        dom('div.arenas-head', null, dom('h1', null, pt.arenas), godBanner.chip, parts.tourneyPill ?? null, parts.pills ?? null, createPill, banners.pills),
        listings.length ? cardList : dom('p.muted', null, pt.noArenas),
        joinBar),
      side),
    toasts.root);

  // The cards are redrawn every second and on the server's news: not under
  // a held button, which would replace the line pressed and lose the click.
  const redraws = heldRedraws(el, () => update());
  later(() => redraws.dispose());
  const update = () => {
    redraws.drawn();
    for (const c of cards.values()) c.update();
    xpBanner.render();
    drawJoin();
  };
  update();

  return {
    el,
    place: 'tavern',
    input: form.input,
    // The Spells button could not open the panel: the reason in the status
    // line, the button left as it was for another try.
    spellsFailed(error, { bookLoaded }) {
      status.textContent = spellsFailureText(error, { bookLoaded });
      status.classList.add('error');
      status.hidden = false;
    },
    // Runs once the page is in place: keeping the list current, asking for
    // every player once, and a pending enter.
    start() {
      registerChatInput(form.input);
      if (client.conn?.open) client.conn.send({ type: 'requestAllPlayers' });
      later(keepArenasCurrent(client, listings, { redraw: () => redraws.request(), rebuild: () => rebuild?.(), timers }));
      later(previewIndex.onChange(() => redraws.request()));
      previewIndex.use();
      later(setTavernRebuild(() => rebuild?.()));
      later(banners.start());
      later(godBanner.start());
      later(seasonBanner.start());
      later(privateMatches.follow());
      if (parts.start) later(parts.start());
      const pendingListing = takePendingEnter(listings);
      if (pendingListing) {
        select(pendingListing);
        enterSelected();
      } else if (selected) {
        prefetch(selected);
      }
    },
    dispose() {
      gone = true;
      for (const d of disposers.splice(0).reverse()) d?.();
    },
  };
}
