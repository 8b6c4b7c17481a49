import { classes, classKeys, tableClasses, newClasses, ARCH_MAGUS } from './classesTable.js';
import { archTag } from '../characterConstants.js';

export const classKeyTitles = Object.freeze(classKeys.map((key) => key[0].toUpperCase() + key.slice(1)));

export function classById(id) {
  return classes.find((c) => c.id === id);
}

export function isTableClass(id) {
  return tableClasses.includes(id);
}

export function isNewClass(id) {
  return newClasses.includes(id);
}

export function classLevelLabel(cls, level, short = false, realLevel = 0) {
  if (!(level > 0)) return '';
  const levelText = realLevel > level ? `${level} (${realLevel})` : `${level}`;
  const row = classById(cls);
  if (!row) return `Lv ${levelText}`;
  return `${short ? row.short : row.name} · Lv ${levelText}`;
}

export function archName(name, cls) {
  return cls === ARCH_MAGUS ? `${archTag} ${name}` : name;
}
