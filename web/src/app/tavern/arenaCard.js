// One arena card of the plain tavern: its picture, name, tags, lines and
// who is in it, drawn from the listing's row and redrawn in place by
// `update`. The page hands it the row rules and the selecting.

import { dom, syncChildren } from '../ui/dom.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { orderNames } from '../../../engine/src/game/matches/ordersTable.js';
import { rotationAbout, rotationLabel, rotationView, modeInForce } from '../client/records/rotation.js';
import { archMagusListing } from '../banners/archMagus.js';
import { aboutWithoutGap } from './arenaList.js';
import { guardTexts } from './arenaListTable.js';
import { onlineOrder } from './tavernChat.js';
import { PREVIEW_HEIGHT, PREVIEW_WIDTH, pageTexts as pt } from './tavernPageTable.js';
import { xpBest, xpMultiplierText } from '../banners/xpEvents.js';
import { xpTagTexts } from '../client/records/bannersTable.js';
import { privateCardLine } from './privateMatch.js';

const className = (cls) => classById(cls)?.name ?? '';
export const orderClass = (team) => (team >= 1 && team <= 3 ? `t${team}` : undefined);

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

// A card: {el, pick, update ()}. ports: client, character, openers (the
// mode tags), observer (tells the card when it comes near the view, or
// nothing), rowOf, rotationOf, summaryOf, refusalOf (listing → its row,
// rotation, summary, Arch Magus refusal), select (listing).
export function arenaCard(listing, { client, character, openers, observer, rowOf, rotationOf, summaryOf, refusalOf, select }) {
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
    const now = client.now();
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
