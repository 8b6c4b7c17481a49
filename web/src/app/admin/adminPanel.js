// The admin and moderation panel: buttons and small fields that build the
// staff's chat commands, check their arguments, ask before the drastic
// ones and send them as ordinary chat lines. The server checks every
// command against the sender's role; the panel adds no rights. Server
// lines are shown as text.
import { dom, clear } from '../ui/dom.js';
import { holdPageUnder } from '../ui/dialogs/modalPanel.js';
import { prefs } from '../services/prefs.js';
import { arenaEvents, finales } from '../../../engine/src/game/matches/arenaEventsTable.js';
import { finaleDescription } from '../../../engine/src/game/matches/arenaEvents.js';
import { orders } from '../../../engine/src/game/matches/ordersTable.js';
import {
  announceCommand, botLevelCommand, botSkillCommand, botsCommand, confirmationOf, delchatCommand, effectCommand, eventCommand, kickCommand,
  lightCommand, matchEndCommand, muteCommand, unmuteCommand, whoisCommand,
} from './adminCommands.js';
import {
  BOT_SKILLS, BUTTON_REST_MS, FEEDBACK_KEPT, LIMITS, MOD_QUICK, MUTE_DURATIONS, QUICK, REPLY_WINDOW_MS, STATUS_EVERY_MS, TABS, TAB_KEYS,
  adminTexts as T,
} from './adminTable.js';

const POINTER_EVENTS = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'click', 'dblclick', 'wheel', 'contextmenu', 'touchstart', 'touchmove', 'touchend'];
const fixed = (command) => () => ({ command });
const byId = (list) => [...new Map(list.map((x) => [x.id, x])).values()];

// host: send (line), status () (the effect lines), maxLevel () (the level
// cap now: the server may change it while the panel lives), title;
// onClose (); mode "admin" or "mod"; options: now, timers.
export function AdminPanel(host, onClose, mode = 'admin', options = {}) {
  const now = options.now ?? (() => Date.now());
  const timers = options.timers ?? globalThis;
  const admin = mode !== 'mod';
  const tabs = TABS[admin ? 'admin' : 'mod'];
  let open = false;
  let pending = null;
  let lastSend = -Infinity;
  let refresh;
  let release = () => {};
  let entries = [];

  const input = (cls, placeholder, extra = {}) => dom(`input.${cls}`, { type: 'text', placeholder, autocomplete: 'off', spellcheck: 'false', ...extra });
  const feedback = dom('div.ap-feedback', { role: 'log', 'aria-live': 'polite' }, T.firstFeedback);
  const nowLine = dom('p.ap-now');
  const titleEl = dom('span.ap-title');
  const question = dom('span.ap-question');
  const pendingCommand = dom('code.ap-command');
  const yes = dom('button.ap-yes.danger', { type: 'button' }, T.yes);
  const no = dom('button.ap-no', { type: 'button' }, T.cancel);
  const confirmBar = dom('div.ap-confirm', { hidden: true, role: 'alertdialog' }, question, ' ', pendingCommand, ' ', yes, no);

  function note(text, cls) {
    entries.push(dom(`div.${cls}`, null, text));
    entries = entries.slice(-FEEDBACK_KEPT);
    clear(feedback);
    feedback.append(...entries);
  }

  function send(command, button) {
    note(`> ${command}`, 'ap-sent');
    host.send(command);
    lastSend = now();
    if (button) {
      button.disabled = true;
      timers.setTimeout(() => { button.disabled = false; }, BUTTON_REST_MS);
    }
  }

  function cancelPending() {
    if (!pending) return false;
    pending = null;
    confirmBar.hidden = true;
    return true;
  }

  function run(button, build) {
    const r = build();
    if (r.error) {
      note(r.error, 'ap-error');
      return;
    }
    const ask = confirmationOf(r.command);
    if (ask) {
      pending = { command: r.command, button };
      question.textContent = ask;
      pendingCommand.textContent = r.command;
      confirmBar.hidden = false;
      no.focus();
      return;
    }
    send(r.command, button);
  }
  yes.addEventListener('click', () => {
    const p = pending;
    cancelPending();
    if (p) send(p.command, p.button);
  });
  no.addEventListener('click', () => cancelPending());

  const button = (label, build, extra = {}) => {
    const b = dom('button.ap-btn', { type: 'button', title: extra.title, 'data-command': extra.id }, label);
    b.addEventListener('click', () => run(b, build));
    return b;
  };
  const row = (...children) => dom('div.ap-row', null, ...children);
  const hint = (text) => dom('p.ap-hint', null, text);

  // ---- Pages ----

  function eventsPage() {
    const select = dom('select.ap-event', { 'aria-label': T.eventsGroup },
      dom('optgroup', { label: T.eventsGroup }, byId(arenaEvents).map((e) => dom('option', { value: e.id }, e.name)), dom('option', { value: 'random' }, T.random)),
      dom('optgroup', { label: T.finaleGroup },
        byId(finales).map((f) => dom('option', { value: `finale:${f.id}` }, `${f.name} (${finaleDescription(f)})`)),
        dom('option', { value: 'finale:random' }, T.randomFinale)));
    return [
      row(select, button(T.start, () => eventCommand(select.value), { id: 'event-start' })),
      row(button(T.listEvents, fixed('/arena_event list')), button(T.endEvent, fixed('/arena_event off'))),
      hint(T.eventsHint),
    ];
  }

  function lightingPage() {
    const kinds = [['night', T.night, LIMITS.nightMinutes], ['halloween', T.blackout, LIMITS.blackoutMinutes]];
    const select = dom('select.ap-light', { 'aria-label': T.night }, kinds.map(([v, label]) => dom('option', { value: v }, label)));
    const minutes = input('ap-minutes', T.untilOff, { inputmode: 'numeric', 'aria-label': 'minutes' });
    const tip = hint('');
    const showTip = () => {
      const [, label, max] = kinds.find(([v]) => v === select.value);
      tip.textContent = T.lightingHint(label, max);
    };
    select.addEventListener('change', showTip);
    showTip();
    return [
      row(select, minutes, button(T.apply, () => lightCommand(select.value, minutes.value), { id: 'light-apply' }),
        button(T.turnOff, () => ({ command: `${select.value === 'halloween' ? '/arena_halloween' : '/arena_night'} off` }))),
      tip,
    ];
  }

  function botsPart() {
    const count = input('ap-bots', '0-8', { inputmode: 'numeric', 'aria-label': T.perTeam });
    const level = input('ap-botlevel', 'auto', { 'aria-label': T.level });
    const skill = dom('select.ap-botskill', { 'aria-label': T.skill }, dom('option', { value: 'random' }, T.mixed),
      BOT_SKILLS.map((name, i) => dom('option', { value: String(i + 1) }, `${i + 1} ${name}`)));
    return [
      row(button(T.on, fixed('/bots on')), button(T.off, fixed('/bots off')), button(T.clear, fixed('/bots clear'), { id: 'bots-clear' }), button(T.status, fixed('/bots'))),
      row(dom('label', null, T.perTeam, ' ', count), button(T.set, () => botsCommand(count.value), { id: 'bots-set' })),
      row(dom('label', null, T.level, ' ', level), button(T.set, () => botLevelCommand(level.value, host.maxLevel()), { id: 'botlevel-set' })),
      row(dom('label', null, T.skill, ' ', skill), button(T.set, () => botSkillCommand(skill.value), { id: 'botskill-set' })),
    ];
  }

  function arenaPage() {
    const effect = (kind, label, title) => {
      const minutes = input(`ap-${kind}`, '2', { inputmode: 'numeric', 'aria-label': `${label} minutes` });
      return row(dom('span.ap-label', { title }, label), minutes,
        button(T.start, () => effectCommand(kind, minutes.value), { title, id: `${kind}-start` }),
        button(T.off, fixed(`/arena_${kind} off`)));
    };
    const winner = dom('select.ap-winner', { 'aria-label': T.match }, dom('option', { value: 'draw' }, T.draw),
      orders.map((o) => dom('option', { value: o.name }, T.wins(o.name))));
    return [
      dom('h3', null, T.effects),
      effect('fly', T.fly, T.flyTitle),
      effect('elysium', T.elysium, T.elysiumTitle),
      row(button(T.summon, fixed('/admin_summon'), { title: T.summonTitle }), button(T.invuln, fixed('/invuln'), { title: T.invulnTitle }),
        button(T.god, fixed('/god'), { title: T.godTitle })),
      dom('h3', null, T.match),
      row(winner, button(T.endMatch, () => matchEndCommand(winner.value), { id: 'match-end' }), button(T.restart, fixed('/match restart'), { id: 'match-restart' }),
        button(T.status, fixed('/match'))),
      dom('h3', null, T.bots),
      ...botsPart(),
    ];
  }

  function playerPart(withKick) {
    const name = input('ap-name', T.player, { 'aria-label': T.player, maxlength: String(LIMITS.name) });
    const duration = dom('select.ap-duration', { 'aria-label': 'duration' }, MUTE_DURATIONS.map((d) => dom('option', { value: d }, d)));
    const reason = input('ap-reason', T.reason, { 'aria-label': T.reason });
    const parts = [
      row(name, duration, reason),
      row(button(T.mute, () => muteCommand(name.value, duration.value, reason.value), { id: 'mute' }), button(T.unmute, () => unmuteCommand(name.value), { id: 'unmute' }),
        withKick ? button(T.kick, () => kickCommand(name.value, reason.value), { title: T.kickTitle, id: 'kick' }) : null,
        withKick ? button(T.whois, () => whoisCommand(name.value), { id: 'whois' }) : null),
    ];
    if (withKick) {
      const lines = input('ap-lines', '1', { inputmode: 'numeric', 'aria-label': T.lastLinesTail });
      parts.push(row(dom('label', null, T.lastLines, ' ', lines, ' ', T.lastLinesTail), button(T.delete, () => delchatCommand(name.value, lines.value), { id: 'delchat' })));
    }
    return parts;
  }

  function otherPage() {
    if (admin) {
      return [
        dom('h3', null, T.chatModeration), ...playerPart(false),
        dom('h3', null, T.help), row(button(T.allAdmin, fixed('/arena_help'))), hint(T.adminHelpHint),
      ];
    }
    const text = input('ap-announce', T.announcement, { 'aria-label': T.announcement, maxlength: String(LIMITS.announcement * 2) });
    return [
      dom('h3', null, T.aPlayer), ...playerPart(true),
      dom('h3', null, T.tavernAndAnnouncements),
      row(button(T.clearChat, fixed('/clearchat'), { id: 'clearchat' }), button(T.whoOnline, fixed('/who'))),
      row(text, button(T.announce, () => announceCommand(text.value), { id: 'announce' }),
        button(T.deleteLatest, fixed('/announce delete')), button(T.list, fixed('/announce list'))),
      dom('h3', null, T.help), row(button(T.allMod, fixed('/mod help'))), hint(T.modHint),
    ];
  }

  const pageBuilders = admin
    ? { events: eventsPage, lighting: lightingPage, arena: arenaPage, other: otherPage }
    : { events: eventsPage, arena: () => [dom('h3', null, T.botsHere), hint(T.botsHint), ...botsPart()], other: otherPage };

  const tabButtons = new Map();
  const pages = new Map();
  for (const [id, label] of tabs) {
    tabButtons.set(id, dom('button.ap-tab', { type: 'button', role: 'tab', 'data-tab': id, onclick: () => show(id) }, label));
    pages.set(id, dom('div.ap-page', { role: 'tabpanel', 'data-tab': id, hidden: true }, pageBuilders[id]()));
  }
  const quick = row(...QUICK.slice(0, admin ? QUICK.length : MOD_QUICK).map(([label, command]) => button(label, fixed(command))));
  quick.classList.add('ap-quick');
  const closeButton = dom('button.ap-close', { type: 'button', onclick: () => close() }, T.close);
  const el = dom('div.admin-panel', { class: admin ? 'ap-admin' : 'ap-mod', role: 'dialog', 'aria-modal': 'true', 'aria-label': admin ? T.admin : T.mod, hidden: true },
    dom('div.ap-head', null, dom('h2', null, admin ? T.admin : T.mod), admin ? null : dom('span.ap-badge', { title: T.badgeTitle }, T.badge), ' ', titleEl, closeButton),
    nowLine,
    quick,
    dom('div.ap-tabs', { role: 'tablist' }, [...tabButtons.values()]),
    ...pages.values(),
    confirmBar,
    feedback,
    dom('p.ap-foot', null, T.foot));
  for (const type of POINTER_EVENTS) el.addEventListener(type, (e) => e.stopPropagation());
  el.addEventListener('keydown', (e) => {
    e.stopPropagation();
    if (e.key === 'Escape') {
      e.preventDefault();
      if (!cancelPending()) close();
    }
  });
  // Keys aimed anywhere else stop before the arena sees them.
  const outside = (e) => {
    if (!open || el.contains(e.target)) return;
    e.stopImmediatePropagation();
    e.preventDefault();
    if (e.key === 'Escape' && !cancelPending()) close();
  };

  function show(id) {
    const tab = tabButtons.has(id) ? id : 'events';
    for (const [key, b] of tabButtons) {
      b.setAttribute('aria-selected', key === tab ? 'true' : 'false');
      b.classList.toggle('active', key === tab);
    }
    for (const [key, page] of pages) page.hidden = key !== tab;
    prefs.set(TAB_KEYS[admin ? 'admin' : 'mod'], tab);
  }

  function drawNow() {
    const lines = host.status?.() ?? [];
    nowLine.textContent = lines.length ? T.now(lines) : T.nothingNow;
  }

  function openPanel() {
    if (!el.isConnected) document.body.appendChild(el);
    if (document.pointerLockElement) document.exitPointerLock?.();
    titleEl.textContent = host.title ?? '';
    el.hidden = false;
    if (!open) {
      document.addEventListener('keydown', outside, true);
      // The arena plays on beneath, out of reach until the panel closes.
      release = holdPageUnder(el);
    }
    open = true;
    show(prefs.get(TAB_KEYS[admin ? 'admin' : 'mod']));
    drawNow();
    timers.clearInterval(refresh);
    refresh = timers.setInterval(drawNow, STATUS_EVERY_MS);
    closeButton.focus();
  }

  function close() {
    if (!open) return;
    cancelPending();
    open = false;
    el.hidden = true;
    timers.clearInterval(refresh);
    refresh = undefined;
    document.removeEventListener('keydown', outside, true);
    release();
    onClose?.();
  }

  return {
    el,
    open: openPanel,
    close,
    dispose() {
      close();
      el.remove();
    },
    show,
    // A server line: a reply when it comes within 8 seconds of the last send.
    serverLine(text) {
      if (now() - lastSend <= REPLY_WINDOW_MS) note(String(text ?? ''), 'ap-reply');
    },
    isOpen: () => open,
  };
}
