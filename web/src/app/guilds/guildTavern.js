// The guild's place in the tavern: the "Guild" pill with its invitation
// dot, the G key, and the invitation card when the tavern is built and on
// invitation news; the "Tournaments" pill with its dot, the T key, the
// prompt card, and tournament links in the banners opening the tournaments.
// `start` hooks them up and gives the function that releases them when the
// tavern goes.

import { dom } from '../ui/dom.js';
import { GuildDialog, closeGuildInviteCard, guildDialogOpen, guildInviteCard } from './guildDialog.js';
import { guildTavernTexts as T } from '../client/records/guildTable.js';
import { guildTournamentSummary, tournamentSlugFromLink } from './tournamentRules.js';
import { closeTournamentPromptCard, openTournaments, tournamentPromptCard, tournamentsButton } from './tournaments.js';
import { setBannerLinkHook } from '../client/records/bannerRecords.js';

const INVITED = 4;
const typing = (el) => Boolean(el?.closest?.('input, textarea, select, [contenteditable="true"], [role="listbox"]'));
// Panels over the tavern that keep the G key for themselves.
const OVER = '.mw-modal-backdrop, .mw-overlay-stage, .whats-new-overlay, .feedback-dialog';

// options: level () (the character's level), look () ("modern" or
// "classic") and enterMatch (arenaId, team) (the tavern's entering of a
// tournament match).
export function guildTavernParts(client, options) {
  const { enterMatch } = options;
  const tournaments = (target) => openTournaments(client, false, target, { onEnterMatch: enterMatch });
  const open = () => GuildDialog(client, {
    level: options.level?.(), ui: options.look?.(), summary: guildTournamentSummary,
    onTournaments: (t) => tournaments(t ? { id: t.id } : undefined),
    onClose: () => drawDot(),
  });
  const tourney = tournamentsButton(() => client, enterMatch, 'pill.tourney-btn', () => false);
  // The top bar's entry: the painted screen in the painted interface.
  const topBarTourney = tournamentsButton(() => client, enterMatch, 'link-button.tourney-btn');
  const dot = dom('span.gd-dotnew', { hidden: true, 'aria-hidden': 'true' });
  const pill = dom('button.pill.guild-pill', { type: 'button', title: T.pillTitle, onclick: () => open() }, T.pill, dot);
  const drawDot = () => {
    const info = client.guildInfo;
    dot.hidden = !(info && !info.mine && info.invites?.length);
  };
  const card = (text) => {
    if (text) guildInviteCard(client, text, options.look?.() ?? 'modern');
  };

  const onKey = (e) => {
    if (e.defaultPrevented || e.repeat || e.ctrlKey || e.altKey || e.metaKey) return;
    const key = e.key.toLowerCase();
    if (key !== 'g' && key !== 't') return;
    if (typing(e.target) || document.querySelector(OVER)) return;
    if (key === 'g' && guildDialogOpen()) return;
    e.preventDefault();
    if (key === 'g') open();
    else tournaments();
  };
  const prompt = (p) => {
    if (p) tournamentPromptCard(client, p, { onOpen: (id) => tournaments({ id }), onEnterMatch: enterMatch });
  };

  function start() {
    drawDot();
    card(client.takeGuildInvite());
    const off = client.onGuild((info, m) => {
      drawDot();
      if (!((m?.flags ?? 0) & INVITED) || guildDialogOpen()) return;
      client.takeGuildInvite();
      card(m.note);
    });
    prompt(client.takeTourneyPrompt());
    const offTourney = client.onTourney((state, flags) => {
      tourney.render();
      topBarTourney.render();
      if ((flags ?? 0) & 16) prompt(client.takeTourneyPrompt());
    });
    // A tournaments link in a banner opens the tournaments here.
    const offLink = setBannerLinkHook((url) => {
      const slug = tournamentSlugFromLink(url, globalThis.location?.origin ?? 'http://localhost');
      if (slug === undefined) return false;
      tournaments(slug ? { slug } : undefined);
      return true;
    });
    return () => {
      off?.();
      offTourney?.();
      offLink();
      closeGuildInviteCard();
      closeTournamentPromptCard();
    };
  }

  return { pill, tourneyPill: tourney.el, tournamentsButton: topBarTourney.el, onKey, start, open };
}
