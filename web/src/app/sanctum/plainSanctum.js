// The plain character list: one card per filled slot, a panel to start a
// new character in each empty one, and a top bar. What the buttons do is
// the caller's.
import { dom } from '../ui/dom.js';
import { accountButton, plainTopBar } from '../ui/topBars.js';
import { godTagAfter } from '../ui/godTag.js';
import { classById } from '../../../engine/src/game/classes/classes.js';
import { slotAllowed } from '../../../engine/src/game/character.js';
import { levelProgress } from '../../../engine/src/rules/progressionRules.js';
import { healthWithPerks } from '../../../engine/src/rules/statEffects.js';
import { fixed } from '../../../engine/src/rules/statTexts.js';
import { maxSpellPoints } from '../../../engine/src/rules/vitals.js';
import { thousands } from '../../../engine/src/game/matches/arenaEvents.js';
import { recordText } from '../chronicle/chronicleTexts.js';
import { figureImage, showFigure } from '../character/looks/figures.js';
import { isArch, isSynced, levelText, lockedReason, mageOf, realLevelOf } from '../character/spells/slotRules.js';
import { sanctumTexts as T } from '../character/sanctumTable.js';

const plural = (n, one, many) => (n === 1 ? one : many);

// The words of a card's experience bar: {fraction, title, text}.
export function experienceWords(character, maxLevel) {
  const level = Math.max(character.level ?? 1, realLevelOf(character));
  const experience = character.experience ?? 0;
  const p = levelProgress(experience, level, maxLevel);
  if (p.max) return { fraction: 1, title: T.maxLevel, text: `${thousands(experience)} experience` };
  // A record whose experience already passed the next level reads as full,
  // never as a negative way to go.
  return {
    fraction: p.fraction,
    title: `${thousands(Math.min(p.into, p.span))} / ${thousands(p.span)} to level ${level + 1}`,
    text: `${thousands(experience)} experience, ${thousands(Math.max(0, p.next - experience))} to level ${level + 1}`,
  };
}

// The card's level line after "Level {level} {class}".
export function vitalsText(character, statRules) {
  const health = healthWithPerks(character.class, character.level, character, statRules);
  const points = fixed(maxSpellPoints(character.class, character.level, character));
  return `  ·  ${health} HP  ·  ${points} SP`;
}

// context: client, actions (the character actions with a plain entry:
// {id, plain, noArch, run (slot), badge (slot), text (slot)}), enter (slot,
// character), create (slot), remove (slot, character, opener), signOut,
// figures () (a promise of the mage figures), figureOf (figures, character)
// (a promise of a figure view), bodyOf (character) (a body preview element,
// or nothing), configMenu () (the top bar's Config menu), openers (the
// shell's: the leaderboard and quests buttons, the tavern beside the slots),
// report (what, error) (the page's error reporter).
export async function plainSanctum(message = '', context = {}) {
  const { client, openers } = context;
  const slots = await client.slots();
  const records = new Map();
  const cards = [];
  const disposers = [];

  const card = (character, slot) => {
    const locked = lockedReason(character, client);
    const arch = isArch(character);
    const figure = figureImage(undefined, 'mw-card-figure');
    // The body preview shows until the mage's still figure is there.
    const body = context.bodyOf?.(character);
    const figureBox = dom('div.mw-card-figure-box', null, ...(body ? [body] : []), figure);
    const exp = experienceWords(character, client.maxLevel);
    const mage = mageOf(character);
    const row = classById(character.class);
    const synced = isSynced(character);
    const record = arch
      ? dom('p.mw-card-record', { title: T.notCountedTitle }, T.notCounted)
      : dom('p.mw-card-record', { title: T.recordTitle });
    if (!arch) records.set(character.name.toLowerCase(), record);

    const play = dom('button.primary.mw-card-play', {
      type: 'button', 'data-slot': String(slot), disabled: Boolean(locked),
      title: locked ? (client.godFromEventOnly ? T.lockedPlayEvent : T.lockedPlayPermission) : undefined,
      onclick: () => context.enter?.(slot, character),
    }, locked ? T.locked : T.play);
    const buttons = [play];
    for (const action of context.actions ?? []) {
      if (!action.plain || (action.noArch && arch)) continue;
      const badge = action.badge?.(slot);
      const own = action.text?.(slot);
      const label = badge ? `${action.plain.label} (${badge})` : own?.text ?? action.plain.label;
      const title = own?.title ?? (typeof action.plain.title === 'function' ? action.plain.title(character.name) : action.plain.title ?? action.title);
      const b = dom('button.mw-card-action', { type: 'button', 'data-action': action.id, title: title || undefined }, label);
      if (own?.lit) b.classList.add('synced');
      b.addEventListener('click', () => action.run?.(slot, b));
      buttons.push(b);
    }
    const remove = dom('button.mw-card-delete', { type: 'button', title: T.deleteTitle(character.name) }, 'Delete');
    remove.addEventListener('click', () => context.remove?.(slot, character, remove));
    buttons.push(remove);

    const levelLine = dom('p.mw-card-level', { title: synced ? T.synced(character.level, realLevelOf(character)) : undefined },
      `Level ${levelText(character.level, character.realLevel ?? 0)} ${row?.name ?? ''}`,
      godTagAfter(character.class) ?? null,
      vitalsText(character, client.statRules));
    const bar = dom('div.mw-exp-bar', {
      role: 'progressbar', 'aria-valuemin': '0', 'aria-valuemax': '100', 'aria-valuenow': String(Math.round(exp.fraction * 100)), title: exp.title,
    }, dom('div.mw-exp-fill'));
    bar.firstChild.style.width = `${exp.fraction * 100}%`;
    const shows = dom('span.mw-card-shows', null, mage?.name ?? '');
    const el = dom('article.mw-card', { 'data-slot': String(slot), class: locked ? 'locked' : undefined },
      figureBox,
      dom('div.mw-card-body', null,
        dom('h2.mw-card-name', null, character.name),
        levelLine,
        bar,
        dom('p.mw-card-exp', null, exp.text, '  ·  ', shows),
        record,
        locked ? dom('p.mw-card-locked', null, client.godFromEventOnly ? T.lockedCardEvent : T.lockedCardPermission) : null,
        character.spellPicks > 0 ? dom('p.mw-card-note', null, `${character.spellPicks} ${plural(character.spellPicks, 'spell list pick', 'spell list picks')} - new spells to research`) : null,
        character.statPoints > 0 ? dom('p.mw-card-note', null, `${character.statPoints} ${plural(character.statPoints, 'stat point', 'stat points')} to spend`) : null,
        dom('div.mw-card-buttons', null, buttons)));
    // The card plays; its own buttons do only what they say.
    el.addEventListener('click', (e) => {
      if (e.target.closest('button, a, input, select, textarea')) return;
      if (!locked) context.enter?.(slot, character);
    });
    cards.push({ slot, character, figure, figureBox, shows, body });
    return el;
  };

  const list = dom('div.mw-slots');
  slots.forEach((character, slot) => {
    if (!slotAllowed(slot)) return;
    if (character) list.appendChild(card(character, slot));
    else list.appendChild(dom('button.mw-slot-new', { type: 'button', 'data-slot': String(slot), onclick: () => context.create?.(slot) }, T.newCharacter));
  });

  const logOut = dom('button.link-button.mw-log-out', { type: 'button', onclick: () => context.signOut?.() }, T.logOut);
  const status = dom('p.mw-sanctum-message', { role: 'status' }, message);
  status.hidden = !message;
  // The tavern beside the slots: who is online and its chat, read only.
  const tavern = openers.studyTavern(client, slots.some(Boolean), { openFeats: context.openFeats });
  const el = dom('section.mw-sanctum-plain', { 'data-place': 'study', 'aria-label': T.heading },
    plainTopBar([openers.leaderboardButton(() => client), openers.questsButton(() => client), context.account ? accountButton(client, { open: () => context.account() }) : null, logOut], {
      ...context.topBarParts?.(),
      configMenu: context.configMenu,
    }),
    dom('div.mw-sanctum-page', null,
      dom('h1', null, T.heading),
      status,
      list),
    tavern.side);

  // The record lines and the figures arrive later. When they cannot be
  // had, the lines and the cards without a body preview say so rather
  // than stay blank, and the cause goes to the error reporter.
  let live = true;
  client.myStats().then((rows) => {
    if (!live) return;
    for (const r of rows ?? []) {
      const line = records.get(String(r.name).toLowerCase());
      if (line) line.textContent = recordText(r);
    }
  }, (error) => {
    if (!live) return;
    for (const line of records.values()) line.textContent = T.recordUnavailable;
    context.report('sanctum records', error);
  });
  const noFigure = (c) => {
    if (!c.body) c.figureBox.append(dom('span.mw-card-figure-note', null, T.figureUnavailable));
  };
  Promise.resolve().then(() => context.figures()).then(async (figures) => {
    for (const c of cards) {
      let view;
      try {
        view = await context.figureOf(figures, c.character);
      } catch (error) {
        if (!live) return;
        noFigure(c);
        context.report('sanctum figure', error);
        continue;
      }
      if (!live || !view) continue;
      c.body?.remove();
      showFigure(c.figure, view);
      c.shows.textContent = view.name ?? c.shows.textContent;
    }
  }, (error) => {
    if (!live) return;
    cards.forEach(noFigure);
    context.report('sanctum figures', error);
  });

  return {
    el,
    place: 'study',
    // Called once the screen is on the page.
    start() {
      tavern.start();
    },
    dispose() {
      live = false;
      tavern.dispose();
      for (const d of disposers.splice(0)) d?.();
    },
  };
}
