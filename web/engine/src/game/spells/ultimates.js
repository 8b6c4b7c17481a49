import {
  ultimates, ultimateClassLabels, ultimateClassShortLabels, ultimateClassOrder, ULTIMATE_SPELL_BASE,
} from './ultimatesTable.js';
import { ARCH_MAGUS } from '../classes/classesTable.js';

// A stored choice: 0 or 1 picks from the class's pair; BY_ID + id names any
// ultimate (only the Arch Magus may hold such a choice).
const BY_ID = 16;

export function ultimateById(id) {
  return ultimates.find((u) => u.id === id);
}

export function classUltimates(cls) {
  const owner = cls === ARCH_MAGUS ? 0 : cls;
  return ultimates.filter((u) => u.class === owner).sort((a, b) => a.index - b.index);
}

const isByIdChoice = (value) => Number.isInteger(value) && value > BY_ID && ultimateById(value - BY_ID) !== undefined;

export function normaliseChoice(value) {
  if (value === 1) return 1;
  if (isByIdChoice(value)) return value;
  return 0;
}

export function chosenUltimate(cls, value) {
  const choice = normaliseChoice(value);
  if (choice > BY_ID) return cls === ARCH_MAGUS ? ultimateById(choice - BY_ID) : undefined;
  return classUltimates(cls)[choice];
}

export function choiceOf(cls, ultimate) {
  const index = classUltimates(cls).findIndex((u) => u.id === ultimate.id);
  return index >= 0 ? index : BY_ID + ultimate.id;
}

// The empty text for an acceptable choice, else why not.
export function choiceProblem(cls, level, value) {
  if (value !== 0 && value !== 1 && !isByIdChoice(value)) return 'No such ultimate.';
  if (value > BY_ID && cls !== ARCH_MAGUS) return "Only an Arch Magus may ready another class's ultimate.";
  const ultimate = chosenUltimate(cls, value);
  if (!ultimate) return 'That class has no such ultimate.';
  if (cls !== ARCH_MAGUS && level < ultimate.level) return `${ultimate.name} is known from level ${ultimate.level}.`;
  return '';
}

export function effectiveUltimate(cls, level, value) {
  return choiceProblem(cls, level, value) === '' ? chosenUltimate(cls, value) : classUltimates(cls)[0];
}

export function ultimateLabel(ultimate, short = false) {
  const label = (short ? ultimateClassShortLabels : ultimateClassLabels)[ultimate.class];
  return `${label}: ${ultimate.name}`;
}

export function knownFromText(ultimate) {
  return ultimate.level <= 1 ? 'Known from level 1' : `Known from level ${ultimate.level}`;
}

export const ultimatesInOrder = Object.freeze(ultimateClassOrder.flatMap(classUltimates));

export function ultimateSpellId(id) {
  return ULTIMATE_SPELL_BASE + id;
}

export function isUltimateSpellId(n) {
  return Number.isInteger(n) && n > ULTIMATE_SPELL_BASE && n <= 32767;
}

export function ultimateSpellName(n) {
  if (!isUltimateSpellId(n)) return '';
  return ultimateById(n - ULTIMATE_SPELL_BASE)?.name ?? '';
}
