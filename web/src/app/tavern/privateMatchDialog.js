// The "Create match" dialog, the invitation card and the small clock of a
// private or player-made match. The dialog draws the private state the
// server sends and sends one kind of request (`privateAction`); every
// refusal is the server's own note.

import { dom } from '../ui/dom.js';
import { confirmAction } from '../ui/dialogs/dialog.js';
import { openModalPanel } from '../ui/dialogs/modalPanel.js';
import {
  botsLabel, botsOptions, clockView, defaultLevelCap, hostClosedText, hostRequest, invitesFailed, inviteNames, joinCode, levelCapOptions,
  needsTavernRebuild, privateLimitsLine, privateModeAbout, privateModeName, publicLimitsLine, teamSizeLabel, teamSizeOptions, timeLeft,
} from './privateMatch.js';
import { PrivateNews } from '../client/records/lobbyRecords.js';
import {
  CLOCK_MS, CODE_FIELD_MAX, DEFAULT_PRIVATE_BOTS, INVITE_CARD_MS, INVITE_FIELD_MAX, PrivateAction, privateModes, privateTexts as T,
} from '../client/records/privateMatchTable.js';

let current;
// Public or Private: the player's choice lasts for the page.
let hostKind = 'public';

export function createMatchDialogOpen() {
  return Boolean(current);
}

export function closeCreateMatchDialog() {
  current?.close();
}

const mineKey = (info) => (info?.mine ? `${info.mine.arenaId}:${info.mine.code}:${info.mine.public}` : '');

// options: ui ("modern" or "classic"), level (the host's), onEnter (arena
// id), onClose ({entering}), timers.
export function createMatchDialog(client, options = {}) {
  if (current) return undefined;
  const timers = options.timers ?? globalThis;
  const now = () => client.now?.() ?? Date.now();
  const level = options.level ?? 1;
  let info = client.privateInfo;
  let busy = false;
  let dirty = false;
  let drawnMine = mineKey(info);
  let shownClosed;
  let closing = false;
  const clocks = [];
  const form = {
    arenaId: undefined, mode: undefined, botsOn: true, bots: DEFAULT_PRIVATE_BOTS, teamSize: 0, noDruidBots: false, noBardBots: false,
    levelCap: defaultLevelCap(level), invites: '', code: '',
  };

  const status = dom('p.pm-status', { role: 'status' });
  const body = dom('div.pm-body');
  const closeButton = dom('button.pm-close', { type: 'button', 'aria-label': T.closeLabel, title: T.closeLabel }, T.close);
  const panel = openModalPanel({
    className: 'fb-modal pm-modal',
    label: T.title,
    closable: () => !busy,
    onClose: () => finish(),
  });
  if (options.ui === 'classic') panel.backdrop.classList.add('classic');
  panel.box.append(dom('div.pm-head', null, dom('h2', null, T.title), closeButton), body, status);
  closeButton.addEventListener('click', () => close());

  const setStatus = (text = '', error = false) => {
    status.textContent = text;
    status.classList.toggle('error', Boolean(error && text));
  };

  // --- Requests ---

  async function run(work) {
    if (busy) return;
    busy = true;
    setStatus(T.working);
    try {
      await work();
    } catch {
      setStatus(T.noAnswer, true);
    } finally {
      busy = false;
    }
  }

  const refusal = (answer) => answer.note || T.refused;

  async function inviteAll(names, arenaId) {
    const notes = [];
    for (const name of names) {
      try {
        const answer = await client.privateDo({ action: PrivateAction.Invite, name, arenaId });
        notes.push(answer.note || (answer.ok ? '' : T.refused));
      } catch {
        notes.push(T.inviteNoAnswer(name));
      }
    }
    const shown = notes.filter(Boolean);
    return { text: shown.join(' '), error: invitesFailed(shown) };
  }

  const simple = (request) => run(async () => {
    const answer = await client.privateDo(request);
    info = client.privateInfo;
    render();
    setStatus(answer.ok ? answer.note : refusal(answer), !answer.ok);
  });

  function host(isPublic) {
    const request = hostRequest({ ...form, isPublic });
    const names = isPublic ? [] : inviteNames(form.invites);
    return run(async () => {
      const answer = await client.privateDo(request);
      if (!answer.ok) {
        info = client.privateInfo;
        render();
        setStatus(refusal(answer), true);
        return;
      }
      let shown = { text: answer.note, error: false };
      if (names.length) shown = await inviteAll(names, answer.arenaId || client.privateInfo?.mine?.arenaId || 0);
      form.invites = '';
      info = client.privateInfo;
      render();
      setStatus(shown.text, shown.error);
    });
  }

  function joinWith(input) {
    const code = joinCode(input.value);
    if (!code) {
      setStatus(T.emptyCode, true);
      return undefined;
    }
    return run(async () => {
      const answer = await client.privateDo({ action: PrivateAction.Join, code });
      info = client.privateInfo;
      if (!answer.ok) {
        render();
        setStatus(refusal(answer), true);
        return;
      }
      input.value = '';
      form.code = '';
      setStatus(answer.note);
      const arenaId = answer.arenaId || info?.mine?.arenaId || 0;
      body.replaceChildren(
        dom('p.pm-joined', null, answer.note),
        dom('div.pm-actions', null,
          dom('button', { type: 'button', onclick: () => { render(); setStatus(''); } }, T.back),
          dom('button.primary.pm-enter-now', { type: 'button', onclick: () => enter(arenaId) }, T.enterNow)));
    });
  }

  async function copyCode(code) {
    let copied = false;
    try {
      await navigator.clipboard.writeText(code);
      copied = true;
    } catch {
      const area = dom('textarea.pm-copy', { 'aria-hidden': 'true', readonly: true, style: 'position:fixed;left:-9999px;top:0;opacity:0' });
      area.value = code;
      document.body.append(area);
      try {
        area.select();
        copied = document.execCommand('copy') === true;
      } catch {
        copied = false;
      }
      area.remove();
    }
    setStatus(copied ? T.copied : T.copyByHand(code), !copied);
  }

  // Sends `request` once the player says yes to `text`. While the question is
  // open the dialog counts as busy; declined, nothing changes.
  async function askFirst(text, request) {
    if (busy) return;
    busy = true;
    let yes = false;
    try {
      yes = await confirmAction(text);
    } finally {
      busy = false;
    }
    if (yes && !closing) simple(request);
  }

  // --- Fields ---

  const touched = () => { dirty = true; };
  const field = (label, control, ...notes) => dom('label.pm-field', null, dom('span.pm-label', null, label), control, ...notes);

  function select(name, items, value, onchange) {
    const el = dom('select', { name });
    for (const item of items) {
      if (item.group) {
        const group = dom('optgroup', { label: item.group });
        for (const o of item.options) group.append(option(o, value));
        el.append(group);
      } else {
        el.append(option(item, value));
      }
    }
    el.addEventListener('change', () => {
      touched();
      onchange(el.value);
    });
    return el;
  }

  function option(o, value) {
    const el = dom('option', { value: String(o.value), disabled: o.disabled || undefined }, o.label);
    if (String(o.value) === String(value)) el.selected = true;
    return el;
  }

  function hostForm(isPublic) {
    const maps = info.maps ?? [];
    if (!maps.length) return [dom('p.pm-closed', null, T.noMaps)];
    if (!maps.some((m) => m.arenaId === form.arenaId)) form.arenaId = maps[0].arenaId;
    const map = maps.find((m) => m.arenaId === form.arenaId);
    const modes = privateModes.filter((m) => map.modes.includes(m.key));
    if (!modes.some((m) => m.key === form.mode)) form.mode = modes[0]?.key ?? privateModes[0].key;
    const ffa = form.mode === 'ffa';
    const redraw = () => render({ keepDirty: true });

    const mapGroups = [{ group: T.mapsGroup, options: maps.filter((m) => !m.custom).map((m) => ({ value: m.arenaId, label: m.title })) }];
    if (maps.some((m) => m.custom)) mapGroups.push({ group: T.customGroup, options: maps.filter((m) => m.custom).map((m) => ({ value: m.arenaId, label: m.title })) });
    const parts = [
      field(T.map, select('map', mapGroups, form.arenaId, (v) => { form.arenaId = Number(v); redraw(); })),
      field(T.mode, select('mode', modes.map((m) => ({ value: m.key, label: m.name })), form.mode, (v) => { form.mode = v; redraw(); }),
        dom('span.pm-note.pm-mode-note', null, privateModeAbout(form.mode))),
    ];
    if (isPublic) {
      parts.push(field(T.bots, select('bots', [{ value: 'on', label: T.botsOnChoice }, { value: 'off', label: T.botsOffChoice }],
        form.botsOn ? 'on' : 'off', (v) => { form.botsOn = v === 'on'; redraw(); })));
      if (form.botsOn) {
        parts.push(field(T.teamSize, select('teamSize', teamSizeOptions(ffa), form.teamSize, (v) => { form.teamSize = Number(v); }),
          dom('span.pm-note', null, T.teamSizeNote)));
      }
    } else {
      form.bots = Math.min(form.bots, Math.max(0, info.maxBots));
      parts.push(field(T.botsPerOrder, select('bots', botsOptions(info.maxBots, ffa), form.bots, (v) => { form.bots = Number(v); })));
    }
    parts.push(
      field(T.druids, select('druids', [{ value: 'yes', label: T.allowed }, { value: 'no', label: T.noDruidBots }],
        form.noDruidBots ? 'no' : 'yes', (v) => { form.noDruidBots = v === 'no'; redraw(); }),
      form.noDruidBots ? dom('span.pm-note', null, T.noDruidAbout) : null),
      field(T.bards, select('bards', [{ value: 'yes', label: T.allowed }, { value: 'no', label: T.noBardBots }],
        form.noBardBots ? 'no' : 'yes', (v) => { form.noBardBots = v === 'no'; redraw(); }),
      form.noBardBots ? dom('span.pm-note', null, T.noBardAbout) : null),
    );
    if (isPublic) {
      parts.push(
        field(T.levels, select('levels', levelCapOptions(level), form.levelCap, (v) => { form.levelCap = Number(v); }),
          dom('span.pm-note', null, T.levelsNote)),
        dom('p.pm-note', null, T.publicListed),
      );
    } else {
      const invites = dom('input', { name: 'invites', placeholder: T.inviteOptional, maxlength: String(INVITE_FIELD_MAX), autocomplete: 'off' });
      invites.value = form.invites;
      invites.addEventListener('input', () => { touched(); form.invites = invites.value; });
      parts.push(field(T.inviteLabel, invites), dom('p.pm-note', null, T.privateAbout));
    }
    const submit = dom('button.primary.pm-host', { type: 'submit' }, isPublic ? T.createPublic : T.hostPrivate);
    const el = dom('form.pm-form', null, ...parts, submit);
    el.addEventListener('submit', (e) => {
      e.preventDefault();
      host(isPublic);
    });
    return [el];
  }

  // --- Views ---

  function clockSpan(mine) {
    const el = dom('span.pm-clock');
    const tick = () => { el.textContent = T.left(timeLeft(mine.endsAt, now())); };
    tick();
    clocks.push(tick);
    return el;
  }

  function mineView(mine) {
    const ffa = mine.mode === 'ffa';
    const notes = (mine.noDruidBots ? T.noDruidNote : '') + (mine.noBardBots ? T.noBardNote : '');
    const enterButton = dom('button.primary.pm-enter', { type: 'button', onclick: () => enter(mine.arenaId) }, T.enter);
    const endButton = (text) => dom('button.pm-end', {
      type: 'button', onclick: () => askFirst(text, { action: PrivateAction.Close, arenaId: mine.arenaId }),
    }, T.endMatch);
    if (mine.public) {
      let line = T.publicLine(privateModeName(mine.mode), mine.botsOn ? T.botsOn : T.botsOff, mine.levelCap ? T.levelsUpTo(mine.levelCap) : T.levelsAny);
      if (mine.botsOn && mine.teamSize) line += ` · ${teamSizeLabel(mine.teamSize, ffa)}`;
      line += notes + T.madeBy(mine.isHost ? T.you : mine.host) + ' · ';
      return [
        dom('p.pm-limits', null, publicLimitsLine(info, true)),
        dom('h3.pm-title', null, mine.title, ' ', dom('span.tag.pm-tag', null, T.publicTag)),
        dom('p.pm-line', null, line, clockSpan(mine)),
        dom('p.pm-note', null, T.publicAbout),
        dom('div.pm-actions', null, mine.isHost ? endButton(T.endPublicConfirm) : null, enterButton),
      ];
    }
    const line = T.privateLine(privateModeName(mine.mode), botsLabel(mine.bots, ffa)) + notes + T.hostedBy(mine.host);
    const members = dom('ul.pm-members', null, ...mine.members.map((m) => dom('li.pm-member', null,
      dom('span.pm-member-name', null, m.name),
      m.host ? dom('span.tag.pm-host-tag', null, T.hostTag) : null,
      ' ', dom('span.pm-member-state', null, m.inArena ? T.inMatch : m.online ? T.online : T.offline),
      mine.isHost && !m.host ? dom('button.pm-remove', {
        type: 'button',
        onclick: () => askFirst(T.removeConfirm(m.name), { action: PrivateAction.Remove, name: m.name, arenaId: mine.arenaId }),
      }, T.remove) : null)));
    const out = [
      dom('p.pm-limits', null, privateLimitsLine(info)),
      dom('p.pm-trial', null, T.trial),
      dom('h3.pm-title', null, mine.title, ' ', dom('span.tag.pm-tag', null, T.privateTag)),
      dom('p.pm-line', null, line, clockSpan(mine)),
      dom('p.pm-code', null, T.code, dom('b.pm-code-value', { 'aria-label': T.codeLabel(mine.code) }, mine.code), ' ',
        dom('button.pm-copy-code', { type: 'button', onclick: () => copyCode(mine.code) }, T.copyCode)),
      dom('h4.pm-members-head', null, T.members(mine.members.length)),
      members,
    ];
    if (mine.isHost) {
      const names = dom('input', { name: 'invite', placeholder: T.invitePlaceholder, maxlength: String(INVITE_FIELD_MAX), autocomplete: 'off' });
      names.addEventListener('input', touched);
      const inviteForm = dom('form.pm-invite-form', null, field(T.inviteLabel, names), dom('button.pm-invite', { type: 'submit' }, T.invite));
      inviteForm.addEventListener('submit', (e) => {
        e.preventDefault();
        const list = inviteNames(names.value);
        if (!list.length) return;
        run(async () => {
          const shown = await inviteAll(list, mine.arenaId);
          names.value = '';
          info = client.privateInfo;
          render();
          setStatus(shown.text, shown.error);
        });
      });
      out.push(inviteForm);
    }
    out.push(dom('div.pm-actions', null, mine.isHost ? endButton(T.endPrivateConfirm) : null, enterButton));
    return out;
  }

  function noMatchView() {
    const isPublic = hostKind === 'public';
    const kind = (value, label, about) => {
      const radio = dom('input', { type: 'radio', name: 'pm-kind', value });
      radio.checked = hostKind === value;
      radio.addEventListener('change', () => {
        hostKind = value;
        render({ keepDirty: true });
      });
      return dom('label.pm-kind', null, radio, ' ', dom('b', null, label), ' ', dom('span.muted', null, `(${about})`));
    };
    const out = [dom('div.pm-kinds', { role: 'radiogroup' }, kind('public', T.choosePublic, T.choosePublicAbout), kind('private', T.choosePrivate, T.choosePrivateAbout))];
    if (isPublic) out.push(dom('p.pm-limits', null, publicLimitsLine(info, false)));
    else out.push(dom('p.pm-limits', null, privateLimitsLine(info)), dom('p.pm-trial', null, T.trial));
    shownClosed = hostClosedText(info, isPublic, now());
    if (shownClosed) out.push(dom('p.pm-closed', null, shownClosed));
    else out.push(...hostForm(isPublic));
    return out;
  }

  function joinForm() {
    const input = dom('input', { name: 'code', placeholder: T.joinPlaceholder, maxlength: String(CODE_FIELD_MAX), autocomplete: 'off', spellcheck: 'false' });
    input.value = form.code;
    input.addEventListener('input', () => { touched(); form.code = input.value; });
    const el = dom('form.pm-join', null, dom('label.pm-field', null, dom('span.pm-label', null, T.joinHeading), input), dom('button.pm-join-button', { type: 'submit' }, T.join));
    el.addEventListener('submit', (e) => {
      e.preventDefault();
      joinWith(input);
    });
    return el;
  }

  function render({ keepDirty = false } = {}) {
    clocks.length = 0;
    shownClosed = undefined;
    if (!keepDirty) dirty = false;
    drawnMine = mineKey(info);
    let view;
    if (!info) view = [dom('p.pm-loading', null, T.loading)];
    else if (info.mine) view = mineView(info.mine);
    else view = noMatchView();
    body.replaceChildren(...view, dom('hr.pm-rule'), joinForm());
  }

  // Every second: the clocks, and a closed host form worked out again.
  const tick = timers.setInterval(() => {
    for (const c of clocks) c();
    if (shownClosed !== undefined && info && !info.mine && !busy) {
      const closedNow = hostClosedText(info, hostKind === 'public', now());
      if (closedNow !== shownClosed) render({ keepDirty: true });
    }
  }, CLOCK_MS);

  const offPrivate = client.onPrivate?.((state) => {
    info = state;
    if (busy) return;
    if (dirty && mineKey(state) === drawnMine) return;
    render();
  });

  function enter(arenaId) {
    close({ entering: true });
    options.onEnter?.(arenaId);
  }

  let closeInfo = {};
  function close(how = {}) {
    if (closing) return;
    closeInfo = how;
    panel.close();
  }

  function finish() {
    closing = true;
    timers.clearInterval(tick);
    offPrivate?.();
    if (current === handle) current = undefined;
    options.onClose?.(closeInfo);
  }

  const handle = { close: () => close(), get open() { return !closing; } };
  current = handle;
  render();
  if (client.privateState) {
    client.privateState().then((state) => {
      if (closing) return;
      info = state ?? client.privateInfo;
      if (!busy && !(dirty && mineKey(info) === drawnMine)) render();
    }, () => {
      if (!closing) setStatus(T.noState, true);
    });
  }
  return handle;
}

// --- The invitation card ----------------------------------------------------------------------------

let card;

export function closeInviteCard() {
  if (!card) return;
  const { el, timer } = card;
  card = undefined;
  clearTimeout(timer);
  el.remove();
}

// enter (arena id) joins the match; the card closes by itself after 30 s.
export function inviteCard(note, arenaId, enter, ui) {
  closeInviteCard();
  const el = dom('div.panel.pm-invite-card', { role: 'alertdialog', 'aria-label': T.inviteCardTitle, class: ui === 'classic' ? 'classic' : undefined },
    dom('p.pm-invite-note', null, note),
    dom('div.pm-actions', null,
      dom('button.primary.pm-invite-join', { type: 'button', onclick: () => { closeInviteCard(); enter?.(arenaId); } }, T.inviteJoin),
      dom('button.pm-invite-dismiss', { type: 'button', onclick: () => closeInviteCard() }, T.inviteDismiss)));
  document.body.append(el);
  const mine = { el, timer: setTimeout(() => { if (card === mine) closeInviteCard(); }, INVITE_CARD_MS) };
  card = mine;
  return el;
}

// --- Private matches in the tavern -----------------------------------------------------------------

// What both tavern styles do about private matches: the "Create match"
// dialog, and the news while the tavern shows (an invitation to the own
// match, and the own match ending or missing from the list, which builds the
// tavern again, not under the open dialog). options: client, listings,
// level, ui ("modern" or "classic"), enter (arena id), rebuild (), gone ()
// (true once the tavern is let go).
export function tavernPrivateMatches({ client, listings, level, ui, enter, rebuild, gone }) {
  const open = () => createMatchDialog(client, {
    ui,
    level,
    onEnter: (arenaId) => enter(arenaId),
    onClose: ({ entering } = {}) => {
      if (!entering && !gone() && needsTavernRebuild(listings, client)) rebuild();
    },
  });
  function follow() {
    const ownListed = (mine) => listings.some((l) => l.id === mine.arenaId && (mine.public ? l.playerMade : l.privateMatch));
    const off = client.onPrivate((info, m) => {
      const flags = m?.flags ?? 0;
      // Building the tavern again would take the card straight away: its
      // Join builds it anyway, on a list that then holds the match.
      if (flags & PrivateNews.Invited && info?.mine) {
        inviteCard(m.note, info.mine.arenaId, enter, ui);
        return;
      }
      if (createMatchDialogOpen()) return;
      if (flags & PrivateNews.Ended || (info?.mine && !ownListed(info.mine))) rebuild();
    });
    // The player loses nothing when the first ask fails: the server's news
    // fills the state in as it comes, and the dialog asks again (and says so)
    // when opened. The cause goes to the console for whoever looks into it.
    if (client.privateInfo === undefined) {
      client.privateState().catch((error) => console.warn(`the private-match state was not read as the tavern opened: ${error?.message ?? error}`));
    }
    return () => {
      off();
      closeCreateMatchDialog();
      closeInviteCard();
    };
  }
  return { open, follow };
}

// --- The match clock ------------------------------------------------------------------------------

export function privateClock() {
  const el = dom('div.pm-hud', { title: T.clockTitle, hidden: true });
  return {
    el,
    set(endsAt, now, playerMade) {
      const view = clockView(endsAt, now, playerMade);
      el.hidden = view.hidden;
      el.textContent = view.text;
      el.classList.toggle('soon', view.soon);
    },
  };
}
