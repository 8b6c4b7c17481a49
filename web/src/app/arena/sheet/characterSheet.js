// The arena's character sheet (K): the character's level and experience,
// this arena's experience, vitals, the stats panel (read-only), spell-list
// picks and lists, the ultimate chooser and the readied spells with the
// loadouts. A part of its own, `ArenaSheet`, made by the controller with its
// ports:
//
//   client, slot          the match's client and the character's slot
//   character             the character played (the record the shell gave), or null
//   book                  the spell book, or null while there is none
//   spellKeys()           the readied spells as the spell bar holds them now
//   assign(keys)          casting's: ready these spells (shown at once, then saved)
//   toast(text, tone)     the HUD's toast
//
// It offers `toggleSheet` (K, the touch menu), `refreshSheet` (the readied
// spells changed under it) and `close` (Escape, the arena's end).
import { dom } from '../../ui/dom.js';
import { openModalPanel } from '../../ui/dialogs/modalPanel.js';
import { statPanel } from '../../character/statPanel.js';
import { ultimateRow } from '../../character/spells/ultimateChooser.js';
import { readiedTab } from '../../character/spells/readiedTab.js';
import { LoadoutCards } from '../../character/spells/loadoutCards.js';
import { keysOf, picksLeftOf, readySpell, slotCount, statPointsOf, statsOf, workingCharacter } from '../../character/spells/spellbookRules.js';
import { classById } from '../../../../engine/src/game/classes/classes.js';
import { thousands } from '../../../../engine/src/game/matches/arenaEvents.js';
import { levelProgress } from '../../../../engine/src/rules/progressionRules.js';
import { takePorts } from '../../ui/ports.js';

export const sheetTexts = Object.freeze({
  label: 'Character and spells',
  level: (level, cls) => `Level ${level} ${cls}`,
  close: 'Close',
  toNext: (xp, left, next) => `${xp} experience - ${left} to level ${next}`,
  top: 'max level',
  arenaExp: (combat, objective, bonus) => `This arena: ${combat} combat, ${objective} objective, ${bonus} bonus experience`,
  vitalsHead: 'Vitals',
  vitals: (hp, maxHp, sp, maxSp, fatigue) => `Health ${hp} / ${maxHp} · Spell points ${sp} / ${maxSp} · Fatigue ${fatigue}%`,
  statsHead: 'Stats',
  ultimateHead: 'Ultimate',
  readiedHead: 'Readied spells',
  picks: (n) => (n > 0 ? `${n} spell list pick${n === 1 ? '' : 's'} to spend in the Sanctum.` : 'No spell list picks to spend.'),
  lists: 'Spell lists',
  listLine: (name, level) => `${name}: level ${level}`,
  ultimateSaving: 'Saving your ultimate choice...',
  cleared: 'Every readied slot is empty: ready new spells below, or load a loadout.',
  notCleared: 'The readied spells were not cleared; they stand as they were.',
  wildNote: 'Wild Hotbar: your spell bar is a random hand for now; the readied spells below come back when the event ends.',
});

export class ArenaSheet {
  static PORTS = Object.freeze(['client', 'slot', 'character', 'book', 'spellKeys', 'assign', 'toast']);

  #p;
  #panel;
  #redraw;
  // The stat rows the player opened stay open from one showing to the next.
  #openStats = new Set();
  #ultimatePending = false;

  constructor(ports) {
    this.#p = takePorts('The arena\'s character sheet', ports, ArenaSheet.PORTS);
  }

  toggleSheet() {
    if (this.#panel?.open) {
      this.#panel.close();
      return;
    }
    this.openSheet();
  }

  // Draws the open sheet again (the readied spells changed under it).
  refreshSheet() {
    if (this.#panel?.open) this.#redraw();
  }

  close() {
    this.#panel?.close();
  }

  openSheet() {
    const { client, slot, character, book, spellKeys, assign, toast } = this.#p;
    const record = () => client.characters?.get(slot) ?? character ?? {};
    const c = record();
    const cls = classById(c.class)?.name ?? '';
    const panel = openModalPanel({ className: 'character-sheet', label: sheetTexts.label, onClose: () => { this.#panel = undefined; } });
    this.#panel = panel;
    const open = this.#openStats;
    const body = dom('div.sheet-body');
    const closeButton = dom('button.sheet-close', { type: 'button', onclick: () => panel.close() }, sheetTexts.close);
    panel.box.append(
      dom('div.sheet-head', null, dom('h2', null, c.name ?? ''), dom('span.sheet-level', null, sheetTexts.level(c.level ?? 1, cls)), closeButton),
      body,
    );
    const cards = new LoadoutCards({
      client,
      slot,
      current: () => spellKeys() ?? keysOf(c.spellKeys),
      effective: (keys) => keysOf(keys),
      slots: () => slotCount(statsOf(record()), client.statRules),
      nameOf: (id) => book?.get?.(id)?.name ?? `#${id}`,
      dirty: () => false,
      loaded: () => draw(),
      // Saved at once, as every change to the readied spells here is.
      clearAll: async () => {
        const keys = spellKeys() ?? keysOf(record().spellKeys);
        if (!(await assign(keys.map(() => 0)))) throw new Error(sheetTexts.notCleared);
        return sheetTexts.cleared;
      },
      rerender: () => draw(),
      // The open sheet shows the note on the cards; once closed, the toast.
      notify: (text, bad) => {
        if (!panel.open) toast(text, bad ? 'bad' : 'good');
      },
    });
    const draw = () => {
      if (!panel.open) return;
      const now = record();
      const p = client.progress ?? {};
      const level = p.level ?? now.level ?? 1;
      const xp = p.experience ?? now.experience ?? 0;
      const progress = levelProgress(xp, level, client.maxLevel);
      const v = client.vitals ?? {};
      const ax = client.arenaExp ?? {};
      const oneDecimal = (n) => (Number(n) || 0).toFixed(1);
      const fatigue = v.maxFatigue > 0 ? Math.round((100 * (v.fatigue ?? 0)) / v.maxFatigue) : 0;
      const working = workingCharacter(now);
      const parts = [
        dom('p.sheet-exp', null, progress.max
          ? sheetTexts.top
          : sheetTexts.toNext(thousands(xp), thousands(Math.max(0, progress.next - xp)), level + 1)),
        dom('p.sheet-arena-exp', null, sheetTexts.arenaExp(thousands(ax.combat ?? 0), thousands(ax.objective ?? 0), thousands(ax.bonus ?? 0))),
        dom('h3.sheet-section', null, sheetTexts.vitalsHead),
        dom('p.sheet-vitals', null, sheetTexts.vitals(
          Math.round(v.hp ?? 0), Math.round(v.maxHp ?? 0), oneDecimal(v.mana), oneDecimal(v.maxMana), fatigue)),
        dom('h3.sheet-section', null, sheetTexts.statsHead),
        statPanel({
          classId: now.class, level, stored: statsOf(now), points: statPointsOf(now), open, rules: client.statRules, castDelayMs: client.castDelayMs,
        }),
        dom('p.sheet-picks', null, sheetTexts.picks(picksLeftOf(working))),
        dom('h3.sheet-section', null, sheetTexts.lists),
        dom('ul.sheet-lists', null, Array.from(now.lists ?? [], (list, i) => (list > 0
          ? dom('li', null, sheetTexts.listLine(book?.listName?.(list) ?? `List ${list}`, now.listLevels?.[i] ?? 1)) : null))),
        dom('h3.sheet-section', null, sheetTexts.ultimateHead),
        ultimateRow({
          cls: now.class,
          level,
          choice: now.ultimate ?? 0,
          // One choice at a time: a second press while the server has not
          // answered would race the first and could leave the other one
          // readied.
          locked: this.#ultimatePending ? sheetTexts.ultimateSaving : undefined,
          onChoose: async (choice) => {
            if (this.#ultimatePending) return;
            this.#ultimatePending = true;
            draw();
            try {
              await client.chooseUltimate(slot, choice, now.ultimate);
            } catch (error) {
              toast(error?.message || String(error), 'bad');
            } finally {
              this.#ultimatePending = false;
              draw();
            }
          },
        }),
        dom('h3.sheet-section', null, sheetTexts.readiedHead),
        client.wildHotbar ? dom('p.sheet-wild', null, sheetTexts.wildNote) : null,
        cards.el(),
      ];
      if (book) {
        parts.push(readiedTab({
          book,
          character: working,
          keys: spellKeys() ?? keysOf(now.spellKeys),
          selected: 0,
          slots: slotCount(statsOf(now), client.statRules),
          costs: client.spellCosts,
          // The readied spells change at once, as the spell bar's menu does.
          onReady: (at, spell) => {
            assign(readySpell(spellKeys() ?? keysOf(now.spellKeys), at, spell));
            draw();
          },
          onSelect: () => {},
          onClear: (at) => {
            assign((spellKeys() ?? keysOf(now.spellKeys)).map((k, i) => (i === at ? 0 : k)));
            draw();
          },
        }));
      }
      body.replaceChildren(...parts.filter(Boolean));
    };
    this.#redraw = draw;
    draw();
    closeButton.focus();
    return panel;
  }
}
