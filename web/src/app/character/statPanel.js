// The stats panel: each stat with its value, what it does and the full
// explanation a press unfolds; editable, it spends points one at a time
// through plus and minus buttons. Embedded by the plain spellbook, the stats
// tab and the arena's character sheet; the caller keeps the pending values
// and the unfolded stats across redraws.

import { dom } from '../ui/dom.js';
import { defaultStatRules } from '../../../engine/src/rules/progressionRules.js';
import { counted, describeStats, fixed, pointsChosen } from '../../../engine/src/rules/statTexts.js';
import { healthWithPerks, statEffectsOn } from '../../../engine/src/rules/statEffects.js';
import { maxSpellPoints, statValue, STAT_NAMES } from '../../../engine/src/rules/vitals.js';
import { statCap } from '../../../engine/src/game/characterConstants.js';

const NOTE_OFF = 'Hover or click a stat to see what it does. Only constitution, agility, strength and your class\'s spell point stat have an effect on this server.';
const NOTE_ON = 'Hover or click a stat to see what it does, with your numbers and the next milestone. Constitution, agility, strength and your class\'s spell point stat always count; quickness, discipline, memory and reasoning add their own effects, and strength and constitution have milestones.';

// options: classId, level, stored (the saved stat array), pending (the array
// being edited; absent for a read-only panel), points (unspent points as
// the server counts them), open (a Set of the stat indexes whose
// explanation is unfolded), rules, castDelayMs, onChange (called with a new
// pending array).
export function statPanel(options = {}) {
  const { classId, level, stored = [], pending, points = 0, rules = defaultStatRules, castDelayMs, onChange } = options;
  const open = options.open ?? new Set();
  const editable = Boolean(pending && onChange);
  const shown = pending ?? stored;
  const chosen = editable ? pointsChosen(stored, pending) : 0;
  const left = Math.max(0, points - chosen);
  const values = STAT_NAMES.map((name) => statValue(shown, name));
  const entries = describeStats(classId, level, values, rules, castDelayMs);

  let head;
  if (points > 0) {
    head = `You have ${counted(left, 'stat point')} to spend${chosen ? ` (${chosen} chosen)` : ''}.${editable ? '' : ' Spend them in the Sanctum.'}`;
  } else {
    head = 'No stat points to spend. You get 5 each level.';
  }

  const change = (i, by) => {
    const next = [...values];
    next[i] += by;
    onChange(next);
  };

  const rows = entries.map((entry, i) => {
    const value = values[i];
    const was = statValue(stored, entry.name);
    const row = dom(`div.stat-row${entry.active ? '' : '.inactive'}${open.has(i) ? '.open' : ''}`, {
      'data-stat': entry.name,
      title: entry.tip,
    });
    // The unfolded set belongs to the caller, so a toggle survives the
    // redraw that follows the next plus or minus.
    const name = dom('button.stat-name.link', {
      type: 'button',
      title: entry.tip,
      'aria-expanded': String(open.has(i)),
      onclick: () => {
        if (open.has(i)) open.delete(i);
        else open.add(i);
        row.classList.toggle('open', open.has(i));
        name.setAttribute('aria-expanded', String(open.has(i)));
      },
    }, entry.label);
    let buttons = null;
    if (editable) {
      const minusTitle = `Take back a point from ${entry.label}`;
      const plusTitle = value >= statCap ? `${entry.label} is at the 200 cap` : `+1 ${entry.label}`;
      buttons = dom('span.stat-buttons', null,
        dom('button.stat-minus', {
          type: 'button', title: minusTitle, 'aria-label': `${entry.label} minus one`, disabled: value <= was, onclick: () => change(i, -1),
        }, '\u2212'),
        dom('button.stat-plus', {
          type: 'button', title: plusTitle, 'aria-label': `${entry.label} plus one`, disabled: left <= 0 || value >= statCap, onclick: () => change(i, 1),
        }, '+'));
    }
    row.append(
      name,
      dom(`span.stat-value${value > was ? '.ok' : ''}`, null, String(value)),
      ...(buttons ? [buttons] : []),
      dom('span.stat-effect.muted.small', null, entry.effect),
      dom('div.stat-tip.small', null, entry.tip),
    );
    return row;
  });

  const health = (stats) => healthWithPerks(classId, level, stats, rules);
  const spellPoints = (stats) => fixed(maxSpellPoints(classId, level, stats));
  const storedValues = STAT_NAMES.map((name) => statValue(stored, name));
  const preview = chosen > 0
    ? dom('div.stat-preview.small', null, `Health ${health(storedValues)} \u2192 ${health(values)} \u00b7 Spell points ${spellPoints(storedValues)} \u2192 ${spellPoints(values)}`)
    : dom('div.stat-preview.small.muted', null, `Health ${health(values)} \u00b7 Spell points ${spellPoints(values)}`);

  return dom(
    'div.stats-panel',
    null,
    dom(`div.stat-points${left > 0 || chosen > 0 ? '.ok' : '.muted'}`, null, head),
    dom('div.muted.small', null, statEffectsOn(rules) ? NOTE_ON : NOTE_OFF),
    dom('div.stat-rows', null, rows),
    preview,
  );
}
