// The guild dialog: one's own guild with its members, ranks and tools, or
// for a player without a guild the invites received, the founding form and
// the top guilds; and the invite card that pops up in the tavern. Every
// server text goes in as text. The server judges every action: the page only
// decides which buttons to offer.

import { dom } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { guildStatsLine } from '../display/guildTexts.js';
import { guildNamesSelect } from '../display/guildNames.js';
import {
  coLeaderOf, confirmText, demoteTo, foundingRefusal, hasRankTools, inviteLabel, mayDisband, mayInvite, mayLeave,
  mayRemove, mayRename, promotion,
} from '../display/guildRules.js';
import {
  GUILD_LIMITS, GUILD_TIMES, GuildAction, GuildRank, INVITE_PERMS, rankNames, rankPhrases, guildTexts as T,
} from '../client/records/guildTable.js';

const ARCH_CLASS = 4;
let current;

const localDate = (ms) => new Date(ms).toLocaleDateString();

export const guildDialogOpen = () => Boolean(current);

export function closeGuildDialog() {
  current?.close();
}

// options: level (the character's), ui, onTournaments (tournament) (opens
// the tournaments), summary (state) → {lines, tournament} for the
// tournaments section, confirm (text) → promise of bool (the page's own
// confirmation by default), onClose.
export function GuildDialog(client, options = {}) {
  if (current) return current;
  const ask = options.confirm ?? ((text) => confirmAction(text));
  let busy = false;
  let edited = false;
  let closed = false;

  const status = dom('p.gd-status', { role: 'status' });
  const body = dom('div.gd-body');
  const display = guildNamesSelect();
  const panel = openModalPanel({
    className: 'guild-dialog',
    label: T.title,
    closable: () => !busy,
    onClose: () => finish(),
  });
  panel.box.append(
    dom('div.gd-head', null, dom('h2', null, T.title),
      dom('button.gd-close', { type: 'button', 'aria-label': T.closeLabel, onclick: () => panel.close() }, T.close)),
    dom('label.gd-setting', null, T.namesRow, display, dom('span.gd-note', null, T.namesNote)),
    status, body,
  );
  panel.box.addEventListener('input', () => { edited = true; });

  const setStatus = (text, error = false) => {
    status.textContent = text ?? '';
    status.classList.toggle('error', Boolean(error));
  };

  // Runs one action: nothing while another runs or when the question is
  // declined (the dialog then stays as it was); the answer's note, or
  // "Done." / "Refused.", in the status. While the question is open the
  // panel counts as busy, so it neither closes nor starts another action.
  async function act(request, question, after) {
    if (busy || closed) return false;
    if (question) {
      busy = true;
      let yes = false;
      try {
        yes = await ask(question);
      } finally {
        busy = false;
      }
      if (!yes || closed) return false;
    }
    busy = true;
    setStatus(T.busy);
    let ok = false;
    try {
      const answer = await client.guildDo(request);
      ok = Boolean(answer?.ok);
      setStatus(answer?.note || (ok ? T.done : T.refused), !ok);
    } catch {
      setStatus(T.noAnswer, true);
    } finally {
      busy = false;
    }
    if (closed) return ok;
    after?.(ok);
    edited = false;
    draw();
    return ok;
  }

  function button(text, attrs, run) {
    return dom('button', { type: 'button', ...attrs, onclick: run }, text);
  }

  function memberRow(g, m) {
    const tools = [];
    const rankTools = hasRankTools(g) && m.rank !== GuildRank.Leader;
    if (rankTools) {
      const up = promotion(g, m);
      if (up) {
        tools.push(button(T.promote, {
          class: 'gd-promote', 'aria-label': T.promoteLabel(m.name, rankNames[up.rank]),
          title: up.disabled ? up.why : T.makeTitle(m.name, rankPhrases[up.rank]), disabled: up.disabled,
        }, () => act({ action: GuildAction.SetRank, arg: up.rank, guildId: g.id, name: m.name })));
      }
      const down = demoteTo(m.rank);
      if (down) {
        tools.push(button(T.demote, { class: 'gd-demote', 'aria-label': T.demoteLabel(m.name, rankNames[down]), title: T.makeTitle(m.name, rankPhrases[down]) },
          () => act({ action: GuildAction.SetRank, arg: down, guildId: g.id, name: m.name })));
      }
      tools.push(button(T.makeLeader, { class: 'gd-leader', 'aria-label': T.makeLeaderLabel(m.name) },
        () => act({ action: GuildAction.Leader, guildId: g.id, name: m.name }, confirmText('leader', g, m))));
    }
    if (mayRemove(g, m)) {
      tools.push(button(T.remove, { class: 'gd-remove', 'aria-label': T.removeLabel(m.name) },
        () => act({ action: GuildAction.Remove, guildId: g.id, name: m.name }, confirmText('remove', g, m))));
    }
    const cls = m.class === ARCH_CLASS ? T.archTag : classById(m.class)?.name ?? '';
    const where = m.inArena ? T.inArena : m.online ? T.online : T.offline;
    return dom('li.gd-member', { 'data-name': m.name, 'data-rank': String(m.rank) },
      dom('div.gd-member-line', null,
        dom('span.gd-dot', { class: m.inArena ? 'arena' : m.online ? 'online' : 'offline', 'aria-hidden': 'true' }),
        dom('b.gd-name', null, m.name), ' ', dom('span.gd-rank', null, rankNames[m.rank] ?? ''),
        T.level(m.level, cls), where, tools.length ? dom('span.gd-tools', null, tools) : null),
      dom('div.gd-stats', null, guildStatsLine(m)));
  }

  function mineView(info, g) {
    const out = [];
    const co = coLeaderOf(g);
    out.push(dom('h3.gd-title', null, g.name, ` [${g.tag}]`, g.archived ? dom('span.gd-archived', null, ` ${T.archived}`) : null));
    out.push(dom('p.gd-line', null, T.ledBy(g.leader) + (co ? T.coLeader(co.name) : '') + T.founded(localDate(g.createdAt))
      + T.memberCount(g.members.length, info.maxMembers)));
    out.push(dom('p.gd-you', null, T.youAre(rankPhrases[g.rank] ?? rankPhrases[1], inviteLabel(g.invitePerm))));
    if (g.archived) out.push(dom('p.gd-note', null, T.archivedNote));
    out.push(dom('h4', null, T.membersHead), dom('ul.gd-members', null, g.members.map((m) => memberRow(g, m))));
    if (hasRankTools(g)) {
      const perm = dom('select.gd-perm', { title: T.whoInvitesTitle }, INVITE_PERMS.map((p) => dom('option', { value: String(p.value) }, p.label)));
      perm.value = String(g.invitePerm);
      perm.addEventListener('change', () => {
        const was = String(g.invitePerm);
        act({ action: GuildAction.InvitePerm, arg: Number(perm.value), guildId: g.id }, undefined, (ok) => { if (!ok) perm.value = was; });
      });
      out.push(dom('label.gd-perm-row', null, T.whoInvites, perm), dom('p.gd-note', null, T.ranksNote));
    }
    if (mayInvite(g)) {
      const field = dom('input.gd-invite-name', { type: 'text', maxlength: String(GUILD_LIMITS.inviteInput), placeholder: T.invitePlaceholder, 'aria-label': T.invitePlaceholder });
      const form = dom('form.gd-invite', { 'aria-label': T.inviteLabel }, dom('p', null, T.inviteLabel), field, dom('button', { type: 'submit' }, T.invite));
      form.addEventListener('submit', (e) => {
        e.preventDefault();
        const name = field.value.trim();
        if (!name) {
          setStatus(T.inviteEmpty, true);
          return;
        }
        act({ action: GuildAction.Invite, guildId: g.id, name });
      });
      out.push(form);
      if (g.pending?.length) {
        out.push(dom('h4', null, T.invitesOut(g.pending.length)), dom('ul.gd-pending', null, g.pending.map((p) => dom('li', null,
          dom('b', null, p.name), T.invitedOn(localDate(p.at)), ' ',
          button(T.takeBack, { class: 'gd-takeback', 'aria-label': T.takeBackLabel(p.name) }, () => act({ action: GuildAction.CancelInvite, guildId: g.id, name: p.name }))))));
      }
    }
    if (mayRename(g)) {
      const name = dom('input.gd-new-name', { type: 'text', maxlength: String(GUILD_LIMITS.nameInput), placeholder: g.name, 'aria-label': T.newName });
      const tag = dom('input.gd-new-tag', { type: 'text', maxlength: String(GUILD_LIMITS.tagInput), placeholder: g.tag, 'aria-label': T.newTag });
      const save = button(T.save, { class: 'gd-save' }, () => act({ action: GuildAction.Rename, guildId: g.id, guildName: name.value.trim(), tag: tag.value.trim() }, undefined, (ok) => {
        if (ok) {
          name.value = '';
          tag.value = '';
        }
      }));
      out.push(dom('details.gd-rename', null, dom('summary', null, T.renameHead),
        dom('label', null, T.newName, ' ', name), dom('label', null, T.newTag, ' ', tag), save));
    }
    const ends = [];
    if (mayDisband(g)) ends.push(button(T.disband, { class: 'gd-disband danger' }, () => act({ action: GuildAction.Disband, guildId: g.id }, confirmText('disband', g))));
    if (mayLeave(g)) ends.push(button(T.leave, { class: 'gd-leave' }, () => act({ action: GuildAction.Leave, guildId: g.id }, confirmText('leave', g))));
    if (ends.length) out.push(dom('div.gd-ends', null, ends));
    if (options.onTournaments) {
      const summary = options.summary?.(client.tourney) ?? { lines: [] };
      out.push(dom('section.gd-tourney', null, dom('h4', null, T.tournamentsHead), summary.lines.map((l) => dom('p', null, l)),
        button(T.openTournaments, { class: 'gd-open-tourney' }, () => {
          panel.close();
          options.onTournaments(summary.tournament);
        })));
    }
    return out;
  }

  function noGuildView(info) {
    const out = [];
    if (info.invites?.length) {
      out.push(dom('h4', null, T.invitesHead), dom('ul.gd-invites', null, info.invites.map((i) => dom('li', null,
        T.inviteRow(i.name, i.tag, i.members, i.by), ' ',
        button(T.accept, { class: 'gd-accept' }, () => act({ action: GuildAction.Accept, guildId: i.guildId })),
        button(T.decline, { class: 'gd-decline' }, () => act({ action: GuildAction.Decline, guildId: i.guildId }))))));
    }
    const why = foundingRefusal(info.canCreate, info.minLevel, options.level);
    const name = dom('input.gd-found-name', { type: 'text', maxlength: String(GUILD_LIMITS.nameInput), placeholder: T.namePlaceholder, disabled: Boolean(why) });
    const tag = dom('input.gd-found-tag', { type: 'text', maxlength: String(GUILD_LIMITS.tagInput), placeholder: T.tagPlaceholder, disabled: Boolean(why) });
    const form = dom('form.gd-found', { 'aria-label': T.foundHead },
      dom('label', null, T.nameLabel, ' ', name), dom('label', null, T.tagLabel, ' ', tag),
      dom('button', { type: 'submit', disabled: Boolean(why) }, T.found),
      why ? dom('p.gd-why', null, why) : null,
      dom('p.gd-note', null, T.foundNote(T.nameRule, T.tagRule)));
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      if (why) return;
      act({ action: GuildAction.Create, guildName: name.value.trim(), tag: tag.value.trim() });
    });
    out.push(dom('h4', null, T.foundHead), form);
    return out;
  }

  function topView(info) {
    const top = info.top ?? [];
    if (!top.length) return [dom('h4', null, T.topHead), dom('p.gd-none', null, T.noGuilds)];
    return [dom('h4', null, T.topHead), dom('table.gd-top', null,
      dom('thead', null, dom('tr', null, T.topCols.map((c, i) => dom('th', { class: i === 3 ? 'gd-wide' : undefined }, c)))),
      dom('tbody', null, top.map((t, i) => dom('tr', null, dom('td', null, String(i + 1)), dom('td', null, t.tag), dom('td', null, t.name),
        dom('td.gd-wide', null, t.leader), dom('td', null, String(t.members))))))];
  }

  function draw() {
    if (closed) return;
    const info = client.guildInfo;
    if (!info) {
      body.replaceChildren(dom('p.gd-loading', null, T.loading));
      return;
    }
    body.replaceChildren(...(info.mine ? mineView(info, info.mine) : noGuildView(info)), ...topView(info));
  }

  // Pushed changes wait while the player is typing.
  const follow = () => {
    if (!edited && !busy) draw();
  };
  const offs = [client.onGuild(follow), client.onTourney(follow)];

  function finish() {
    closed = true;
    for (const off of offs) off?.();
    display.dispose?.();
    current = undefined;
    options.onClose?.();
  }

  draw();
  client.guildDo({ action: GuildAction.State }).then(() => follow(), () => {
    if (!closed) setStatus(T.noAnswerShort, true);
  });
  current = { close: () => panel.close(), get open() { return !closed; }, el: panel.box };
  return current;
}

// ---- The invite card ----

let card;

export function closeGuildInviteCard() {
  card?.remove();
}

// The card of an invitation: the server's note with Accept, Decline and
// Later; it goes by itself after a minute. look: "modern" or "classic".
export function guildInviteCard(client, text, look = 'modern', timers = globalThis) {
  closeGuildInviteCard();
  let life = timers.setTimeout(() => remove(), GUILD_TIMES.cardLifeMs);
  let acting = false;
  const note = dom('p.gd-card-note', { role: 'status' });
  const act = async (action) => {
    if (acting) return;
    acting = true;
    const invite = client.guildInfo?.invites?.[0];
    let shown = T.noAnswerShort;
    try {
      const answer = await client.guildDo({ action, guildId: invite?.guildId ?? 0 });
      shown = answer?.note || (answer?.ok ? T.done : T.refused);
    } catch {
      // no answer: said below
    }
    note.textContent = shown;
    timers.clearTimeout(life);
    life = timers.setTimeout(() => remove(), GUILD_TIMES.cardNoteMs);
  };
  const el = dom('div.gd-card', { class: look === 'classic' ? 'classic' : 'modern', role: 'dialog', 'aria-label': T.title },
    dom('p.gd-card-text', null, text ?? ''),
    dom('div.gd-card-buttons', null,
      dom('button.gd-card-accept', { type: 'button', onclick: () => act(GuildAction.Accept) }, T.accept),
      dom('button.gd-card-decline', { type: 'button', onclick: () => act(GuildAction.Decline) }, T.decline),
      dom('button.gd-card-later', { type: 'button', onclick: () => remove() }, T.later)),
    note);
  function remove() {
    timers.clearTimeout(life);
    el.remove();
    if (card?.el === el) card = undefined;
  }
  document.body.append(el);
  card = { el, remove };
  return card;
}
