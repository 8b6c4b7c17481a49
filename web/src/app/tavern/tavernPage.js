// The plain tavern page: the top bar, the study note, one card per arena
// with its match line and who is in it, the join bar that enters the chosen
// arena, and the side column with the online list and the tavern's chat.
// Everything it registers is let go by `dispose`.

import { dom, clear, syncChildren } from '../ui/dom.js';
import { tavernTopBar } from '../ui/topBars.js';
import { heldRedraws } from '../ui/heldRedraws.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { matchModes, MatchMode } from '../../../engine/src/game/matches/matchModes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { rotationAbout, rotationLabel, rotationView, modeInForce } from '../client/records/rotation.js';
import { archMagusListing } from '../banners/archMagus.js';
import { FeatToasts, settingTiming } from '../feats/featToasts.js';
import { featIcons } from '../feats/featIcons.js';
import { registerChatInput } from '../chat/chatDraft.js';
import { voiceButton } from '../chat/voice.js';
import { levelSyncPanel } from '../character/levelSyncPanel.js';
import {
  aboutWithoutGap, chooseTeam, previewIndex, rememberArena, rememberedArena, selectedArena, setBotFill, tavernRow, teamChoice, teamLabel,
} from './arenaList.js';
import { guardTexts } from './arenaListTable.js';
import { keepArenasCurrent } from './arenaWatch.js';
import { enterFailureText, setTavernRebuild, takePendingEnter } from './joining.js';
import { enterTexts } from './joiningTable.js';
import { followTavernLines, onlineList, onlineOrder, tavernChatForm, tavernLines } from './tavernChat.js';
import { chatTexts } from './tavernChatTable.js';
import { spellsFailureText } from './tavernSpellsRules.js';
import { PREVIEW_HEIGHT, PREVIEW_MARGIN, PREVIEW_WIDTH, pageTexts as pt } from './tavernPageTable.js';
import { TavernBanners } from '../banners/bannerViews.js';
import { GodEventBanner, SeasonBanner, XpEventBanner } from '../banners/eventBanners.js';
import { xpBest, xpMultiplierText } from '../banners/xpEvents.js';
import { xpTagTexts } from '../client/records/bannersTable.js';
import { enterSoon } from './joining.js';
import { privateCardLine } from './privateMatch.js';
import { tavernPrivateMatches } from './privateMatchDialog.js';
import { privateTexts } from '../client/records/privateMatchTable.js';

const GOD_CLASS = 4;
const className = (cls) => classById(cls)?.name ?? '';
const orderClass = (team) => (team >= 1 && team <= 3 ? `t${team}` : undefined);
const coarsePointer = () => globalThis.matchMedia?.('(pointer: coarse)').matches === true;

function kindClass(l) {
  if (l.privateMatch) return 'variant private-match';
  if (l.playerMade) return 'variant player-made';
  if (l.custom) return 'variant custom';
  if (l.variant) return 'variant';
  if (l.rotation && l.modeRotation) return 'rotation skirmish';
  if (l.rotation && l.eventsArena) return 'rotation chaos-arena';
  if (l.rotation && l.warfrontRotation) return 'rotation warfront-rotation';
  if (l.rotation && l.godArena) return 'rotation god-event-arena';
  if (l.rotation) return 'rotation';
  return undefined;
}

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

function matchLineElement(line, { withEvent = true } = {}) {
  const el = dom(`div.match-line.am-${line.phase}`, { title: line.detail });
  if (line.urgent) el.classList.add('urgent');
  el.append(dom('span.am-state', { class: orderClass(line.team) }, line.state));
  if (line.clock) el.append(' ', dom('span.am-clock', null, line.clock));
  for (const t of line.teams) {
    const name = t.team === 0 ? pt.ffaChip : orderNames[t.team];
    const long = t.team === 0 ? pt.ffaName : orderNames[t.team];
    el.append(' ', dom('span.team-chip', { class: [orderClass(t.team), t.down ? 'down' : ''].filter(Boolean).join(' ') || undefined,
      title: pt.chipTitle(long, t.players, t.bots, line.scoreLabel, t.score) }, pt.chip(name, t.players, t.bots, t.score)));
  }
  if (withEvent && line.event) el.append(' ', dom('span.am-event', { title: pt.eventTitle }, line.event));
  return el;
}

function guardTag(row, character) {
  if (!row.guard) return null;
  const title = row.guard.out ? guardTexts.outTitle(row.guard.tip, character.name, character.level) : row.guard.tip;
  return dom('span.tag.guard-tag', { class: row.guard.out ? 'out' : undefined, title }, row.guard.text);
}

function whoIsHere(listing, summary, client) {
  const here = onlineOrder(client.online).filter((p) => p.where === listing.id);
  const bots = (summary?.teams ?? []).reduce((n, t) => n + (t?.bots ?? 0), 0);
  if (!here.length && !bots) return null;
  const el = dom('p.who-is-here');
  here.forEach((p, i) => {
    if (i) el.append(', ');
    el.append(dom('span.who-name', { class: orderClass(p.team), title: pt.whoTitle(className(p.class), p.level, orderNames[p.team] ?? orderNames[0]) }, p.name));
  });
  if (bots) el.append(`${here.length ? ' ' : ''}${pt.bots(bots)}`);
  el.title = [...here.map((p) => pt.whoLine(p.name, orderNames[p.team] ?? orderNames[0], className(p.class), p.level)), ...(bots ? [pt.botsTitle(bots)] : [])].join('\n');
  return el;
}

function godNote(summary, level) {
  const that = archMagusListing(summary, level);
  if (!that) return null;
  const label = that.label + (that.uncounted ? pt.godUncounted : '');
  if (!that.caution) return dom('p.god-note', { title: that.text }, label);
  return dom('details.god-note.caution', null, dom('summary', null, pt.godCaution(label)), dom('p', null, that.text));
}

// options: client, character, slot, message, listings (the client's arena
// list), enter (listing, team) (the shell's enterArena), back (), logOut (),
// sounds (the audio engine), prefetch (listing) (early loading of a selected
// arena's world, when there is one), rebuild () (the shell's way of building
// the tavern again), parts (what later screens add: pills, banners, top-bar
// parts, badges), openers (the shell's record of what the tavern opens of
// other screens), timers (setInterval/clearInterval).
export function tavernPage(options) {
  const { client, character, slot, listings, enter, back, logOut, sounds, prefetch, rebuild, parts = {}, openers, timers = globalThis } = options;
  const disposers = [];
  const later = (fn) => disposers.push(fn);
  const coarse = coarsePointer();
  let entering = false;
  let newSpells = 0;
  let gone = false;

  const rotationOf = (l) => client.rotationOf?.(l.id);
  const summaryOf = (l) => client.arenaSummaries?.get(l.id);
  const rowOf = (l) => tavernRow(l, rotationOf(l), summaryOf(l), character, client, { index: previewIndex.index, coarse });
  const refusalOf = (l) => client.godArenaRefusal?.(l, character.class);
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
  function card(listing) {
    const img = dom('img.arena-preview', { width: String(PREVIEW_WIDTH), height: String(PREVIEW_HEIGHT), alt: '', hidden: true, decoding: 'async' });
    let near = !observer;
    let shownSrc = '';
    img.addEventListener('error', () => { img.hidden = true; });
    img.addEventListener('load', () => { img.hidden = false; });
    // The card is a group: its name is the button that selects it (a click
    // anywhere else on the card does too), and its tags, fold-outs and links
    // stand beside that button, never inside it. The parts are redrawn every
    // second in place, so a focused tag or fold-out keeps the focus.
    const pick = dom('button.arena-pick', { type: 'button', 'aria-pressed': 'false', onclick: () => select(listing) });
    const tags = dom('span.arena-tags');
    const head = dom('div.arena-head', null, dom('h2.arena-name', null, pick), tags);
    const body = dom('div.arena-body', null, head);
    const el = dom('div.panel.arena', { class: kindClass(listing), 'data-arena': String(listing.id), role: 'group' }, img, body);
    el.addEventListener('click', (e) => {
      if (e.target.closest('a, button, summary, details')) return;
      select(listing);
    });
    const picture = (row) => {
      const src = near ? row.preview?.src ?? '' : '';
      if (src === shownSrc) return;
      shownSrc = src;
      if (!src) {
        img.hidden = true;
        img.removeAttribute('src');
        img.removeAttribute('srcset');
        return;
      }
      img.alt = row.preview.label;
      if (row.preview.srcset) img.srcset = row.preview.srcset;
      else img.removeAttribute('srcset');
      img.src = src;
    };
    el.addEventListener('mw-near', () => {
      near = true;
      picture(rowOf(listing));
    });
    observer?.observe(el);
    const update = () => {
      const row = rowOf(listing);
      const rotation = rotationOf(listing);
      const summary = summaryOf(listing);
      const god = refusalOf(listing);
      el.classList.toggle('god-blocked', Boolean(god));
      el.classList.toggle('blocked', Boolean(row.blocked));
      el.title = row.blocked ? `${row.blocked} · ${row.detail}` : row.detail;
      picture(row);
      const name = row.mapNo ? `${row.mapNo} ${row.name}` : row.name;
      if (pick.textContent !== name) pick.textContent = name;
      el.setAttribute('aria-label', name);
      const tagList = [];
      const tag = (cls, text, title) => tagList.push(' ', dom(`span.tag.${cls}`, { title }, text));
      // The match type as a tag that explains itself (press and hold, tap or focus).
      const modeChip = (mode) => tagList.push(' ', openers.modeTag(mode, { into: dom('span.tag.mode-chip') }));
      if (listing.modeRotation || listing.eventsArena) modeChip(modeInForce(listing, rotation));
      if (listing.rotation) tag('rotation-tag', rotationLabel(rotation), rotation ? rotationAbout(rotation) : undefined);
      else modeChip(listing.mode);
      if (listing.privateMatch) tag('kind-tag', pt.privateTag, pt.privateTitle);
      else if (listing.tournament) tag('kind-tag', pt.tournamentTag, pt.tournamentTitle);
      else if (listing.playerMade) tag('kind-tag', pt.playerMadeTag);
      const guard = guardTag(row, character);
      if (guard) tagList.push(' ', guard);
      if (listing.godArena) tag('god-tag', pt.godTag, pt.godTitle);
      if (row.mapNo) tag('new-tag', pt.newTag);
      else if (listing.custom && !listing.playerMade) tag('custom-tag', pt.customTag, listing.about || pt.customTitle);
      if (row.noBots) tag('nobots-tag', pt.noBotsTag, listing.playerMade ? pt.noBotsPlayerMade : pt.noBotsPlayers);
      const now = client.now?.() ?? Date.now();
      const xp = xpBest(client.expEvent, listing.id, now);
      if (xp > 1) tag('xp-tag', xpTagTexts.tag(xpMultiplierText(xp)), xpTagTexts.title(xpMultiplierText(xp)));
      syncChildren(tags, tagList);
      const lines = [head];
      const view = listing.rotation ? rotationView(rotation, now) : undefined;
      if (view) lines.push(dom('p.rotation-line', { title: view.detail }, [view.line, view.event].filter(Boolean).join(' · ')));
      const privateLine = privateCardLine(listing, client.privateInfo?.mine, now);
      if (privateLine) lines.push(dom('p.private-line', null, privateLine));
      if (row.guard?.out) lines.push(dom('p.guard-note', null, row.guard.refusal));
      if (god) lines.push(dom('p.god-refusal', null, god));
      const about = aboutWithoutGap(listing.about);
      if (listing.custom && !listing.playerMade && !listing.privateMatch && about) lines.push(dom('p.about', null, about));
      if (listing.playerMade && about) lines.push(dom('p.about', null, pt.madeBy(about)));
      lines.push(dom('p.counts', { title: row.level?.title }, pt.counts(listing.shortName, listing.players, listing.maxPlayers, row.level?.text)));
      if (row.line) lines.push(matchLineElement(row.line, { withEvent: !listing.eventsArena }));
      const godLine = godNote(summary, character.level);
      // The caution a player unfolded stays unfolded through the redraws.
      if (godLine?.tagName === 'DETAILS' && body.querySelector('details.god-note')?.open) godLine.open = true;
      if (godLine) lines.push(godLine);
      const who = whoIsHere(listing, summary, client);
      if (who) lines.push(who);
      syncChildren(body, lines);
      return row;
    };
    return { el, pick, update };
  }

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
    prefetch?.(listing);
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
        prefetch?.(selected);
      }
    },
    dispose() {
      gone = true;
      for (const d of disposers.splice(0).reverse()) d?.();
    },
  };
}
