// The "Create match" dialog's drawing: the own match, the host form and the
// join field, built from the dialog's state (privateMatchDialogState.js).
// act: redraw (), enter (arena id), copyCode (code), clock (mine) → element,
// kind () → "public" or "private", setKind (value).

import { dom } from '../ui/dom.js';
import {
  botsOptions, levelCapOptions, privateLimitsLine, privateModeAbout, publicLimitsLine, teamSizeOptions,
} from './privateMatch.js';
import { memberState, mineLine } from './privateMatchDialogState.js';
import { CODE_FIELD_MAX, INVITE_FIELD_MAX, PrivateAction, privateTexts as T } from '../client/records/privateMatchTable.js';

const field = (label, control, ...notes) => dom('label.pm-field', null, dom('span.pm-label', null, label), control, ...notes);

function option(o, value) {
  const el = dom('option', { value: String(o.value), disabled: o.disabled || undefined }, o.label);
  if (String(o.value) === String(value)) el.selected = true;
  return el;
}

function select(state, name, items, value, onchange) {
  const el = dom('select', { name });
  for (const item of items) {
    if (item.group) el.append(dom('optgroup', { label: item.group }, ...item.options.map((o) => option(o, value))));
    else el.append(option(item, value));
  }
  el.addEventListener('change', () => {
    state.touched();
    onchange(el.value);
  });
  return el;
}

// A yes/no choice whose "no" adds a note under it.
function banField(state, act, label, name, noLabel, about, key) {
  const form = state.form;
  return field(label, select(state, name, [{ value: 'yes', label: T.allowed }, { value: 'no', label: noLabel }],
    form[key] ? 'no' : 'yes', (v) => { form[key] = v === 'no'; act.redraw(); }),
  form[key] ? dom('span.pm-note', null, about) : null);
}

function hostForm(state, act, isPublic) {
  const choices = state.hostChoices(isPublic);
  if (!choices) return [dom('p.pm-closed', null, T.noMaps)];
  const { form, info } = state;
  const pick = (label, name, items, value, onchange, ...notes) => field(label, select(state, name, items, value, onchange), ...notes);
  const parts = [
    pick(T.map, 'map', choices.mapGroups, form.arenaId, (v) => { form.arenaId = Number(v); act.redraw(); }),
    pick(T.mode, 'mode', choices.modes, form.mode, (v) => { form.mode = v; act.redraw(); },
      dom('span.pm-note.pm-mode-note', null, privateModeAbout(form.mode))),
  ];
  if (isPublic) {
    parts.push(pick(T.bots, 'bots', [{ value: 'on', label: T.botsOnChoice }, { value: 'off', label: T.botsOffChoice }],
      form.botsOn ? 'on' : 'off', (v) => { form.botsOn = v === 'on'; act.redraw(); }));
    if (form.botsOn) {
      parts.push(pick(T.teamSize, 'teamSize', teamSizeOptions(choices.ffa), form.teamSize, (v) => { form.teamSize = Number(v); },
        dom('span.pm-note', null, T.teamSizeNote)));
    }
  } else {
    parts.push(pick(T.botsPerOrder, 'bots', botsOptions(info.maxBots, choices.ffa), form.bots, (v) => { form.bots = Number(v); }));
  }
  parts.push(
    banField(state, act, T.druids, 'druids', T.noDruidBots, T.noDruidAbout, 'noDruidBots'),
    banField(state, act, T.bards, 'bards', T.noBardBots, T.noBardAbout, 'noBardBots'),
  );
  if (isPublic) {
    parts.push(
      pick(T.levels, 'levels', levelCapOptions(state.level), form.levelCap, (v) => { form.levelCap = Number(v); },
        dom('span.pm-note', null, T.levelsNote)),
      dom('p.pm-note', null, T.publicListed),
    );
  } else {
    const invites = dom('input', { name: 'invites', placeholder: T.inviteOptional, maxlength: String(INVITE_FIELD_MAX), autocomplete: 'off' });
    invites.value = form.invites;
    invites.addEventListener('input', () => { state.touched(); form.invites = invites.value; });
    parts.push(field(T.inviteLabel, invites), dom('p.pm-note', null, T.privateAbout));
  }
  const submit = dom('button.primary.pm-host', { type: 'submit' }, isPublic ? T.createPublic : T.hostPrivate);
  const el = dom('form.pm-form', null, ...parts, submit);
  el.addEventListener('submit', (e) => {
    e.preventDefault();
    state.host(isPublic);
  });
  return [el];
}

function mineView(state, act, mine) {
  const enterButton = dom('button.primary.pm-enter', { type: 'button', onclick: () => act.enter(mine.arenaId) }, T.enter);
  const endButton = (text) => dom('button.pm-end', {
    type: 'button', onclick: () => state.askFirst(text, { action: PrivateAction.Close, arenaId: mine.arenaId }),
  }, T.endMatch);
  const line = dom('p.pm-line', null, mineLine(mine), act.clock(mine));
  if (mine.public) {
    return [
      dom('p.pm-limits', null, publicLimitsLine(state.info, true)),
      dom('h3.pm-title', null, mine.title, ' ', dom('span.tag.pm-tag', null, T.publicTag)),
      line,
      dom('p.pm-note', null, T.publicAbout),
      dom('div.pm-actions', null, mine.isHost ? endButton(T.endPublicConfirm) : null, enterButton),
    ];
  }
  const members = dom('ul.pm-members', null, ...mine.members.map((m) => dom('li.pm-member', null,
    dom('span.pm-member-name', null, m.name),
    m.host ? dom('span.tag.pm-host-tag', null, T.hostTag) : null,
    ' ', dom('span.pm-member-state', null, memberState(m)),
    mine.isHost && !m.host ? dom('button.pm-remove', {
      type: 'button',
      onclick: () => state.askFirst(T.removeConfirm(m.name), { action: PrivateAction.Remove, name: m.name, arenaId: mine.arenaId }),
    }, T.remove) : null)));
  const out = [
    dom('p.pm-limits', null, privateLimitsLine(state.info)),
    dom('p.pm-trial', null, T.trial),
    dom('h3.pm-title', null, mine.title, ' ', dom('span.tag.pm-tag', null, T.privateTag)),
    line,
    dom('p.pm-code', null, T.code, dom('b.pm-code-value', { 'aria-label': T.codeLabel(mine.code) }, mine.code), ' ',
      dom('button.pm-copy-code', { type: 'button', onclick: () => act.copyCode(mine.code) }, T.copyCode)),
    dom('h4.pm-members-head', null, T.members(mine.members.length)),
    members,
  ];
  if (mine.isHost) {
    const names = dom('input', { name: 'invite', placeholder: T.invitePlaceholder, maxlength: String(INVITE_FIELD_MAX), autocomplete: 'off' });
    names.addEventListener('input', () => state.touched());
    const inviteForm = dom('form.pm-invite-form', null, field(T.inviteLabel, names), dom('button.pm-invite', { type: 'submit' }, T.invite));
    inviteForm.addEventListener('submit', (e) => {
      e.preventDefault();
      state.invite(names.value, mine.arenaId);
    });
    out.push(inviteForm);
  }
  out.push(dom('div.pm-actions', null, mine.isHost ? endButton(T.endPrivateConfirm) : null, enterButton));
  return out;
}

function noMatchView(state, act) {
  const isPublic = act.kind() === 'public';
  const kind = (value, label, about) => {
    const radio = dom('input', { type: 'radio', name: 'pm-kind', value });
    radio.checked = act.kind() === value;
    radio.addEventListener('change', () => act.setKind(value));
    return dom('label.pm-kind', null, radio, ' ', dom('b', null, label), ' ', dom('span.muted', null, `(${about})`));
  };
  const out = [dom('div.pm-kinds', { role: 'radiogroup' }, kind('public', T.choosePublic, T.choosePublicAbout), kind('private', T.choosePrivate, T.choosePrivateAbout))];
  if (isPublic) out.push(dom('p.pm-limits', null, publicLimitsLine(state.info, false)));
  else out.push(dom('p.pm-limits', null, privateLimitsLine(state.info)), dom('p.pm-trial', null, T.trial));
  const closed = state.closedText(isPublic);
  if (closed) out.push(dom('p.pm-closed', null, closed));
  else out.push(...hostForm(state, act, isPublic));
  return out;
}

function joinForm(state) {
  const input = dom('input', { name: 'code', placeholder: T.joinPlaceholder, maxlength: String(CODE_FIELD_MAX), autocomplete: 'off', spellcheck: 'false' });
  input.value = state.form.code;
  input.addEventListener('input', () => { state.touched(); state.form.code = input.value; });
  const el = dom('form.pm-join', null, dom('label.pm-field', null, dom('span.pm-label', null, T.joinHeading), input), dom('button.pm-join-button', { type: 'submit' }, T.join));
  el.addEventListener('submit', (e) => {
    e.preventDefault();
    state.join(input.value);
  });
  return el;
}

// The dialog's body for the state as it stands.
export function dialogBody(state, act) {
  let view;
  if (!state.info && act.unanswered()) {
    view = [dom('p.pm-loading.pm-unanswered', null, T.noState),
      dom('div.pm-actions', null, dom('button.primary.pm-ask-again', { type: 'button', onclick: () => act.askAgain() }, T.askAgain))];
  } else if (!state.info) view = [dom('p.pm-loading', null, T.loading)];
  else if (state.info.mine) view = mineView(state, act, state.info.mine);
  else view = noMatchView(state, act);
  return [...view, dom('hr.pm-rule'), joinForm(state)];
}

// What the body shows once a code joined a match.
export function joinedBody(note, arenaId, act) {
  return [
    dom('p.pm-joined', null, note),
    dom('div.pm-actions', null,
      dom('button', { type: 'button', onclick: () => act.back() }, T.back),
      dom('button.primary.pm-enter-now', { type: 'button', onclick: () => act.enter(arenaId) }, T.enterNow)),
  ];
}
