import { monsters, monsterSpawn } from './monstersTable.js';

export function monsterByCode(code) {
  return monsters.find((m) => m.code === code);
}

export function monsterByArt(art) {
  if (!art) return undefined;
  return monsters.find((m) => m.art === art);
}

export function isMonsterKind(kind) {
  return monsters.some((m) => m.kind === kind);
}

// `status`: {hpPct, winding}.
export function monsterLabel(monster, status, bare) {
  if (bare || !status || !Number.isFinite(status.hpPct)) return monster.name;
  const hp = Math.min(100, Math.max(1, Math.round(status.hpPct)));
  return `${monster.name} ${hp}%${status.winding ? ' !' : ''}`;
}

export function slainByText(name, monster, isMe) {
  return isMe ? `You were slain by ${monster.article}.` : `${name} was slain by ${monster.article}.`;
}

export function slewText(name, monster, isMe) {
  return isMe ? `You slew ${monster.article}!` : `${name} slew ${monster.article}.`;
}

export function monsterTheName(monster, capital) {
  return `${capital ? 'The' : 'the'} ${monster.name}`;
}

// The combat-log line in two parts, so the caller can style the subject.
export function monsterHitText(monster, damage, suffix = '') {
  if (monster.noun) {
    return { subject: `${monster.name}'s`, rest: ` ${monster.noun} hits you for ${damage}${suffix}.` };
  }
  return { subject: monster.name, rest: ` ${monster.verb ?? 'hits'} you for ${damage}${suffix}.` };
}

export function monsterSkin(monster, code) {
  return code === monsterSpawn.code ? monsterSpawn.art : monster.skin;
}

export function monsterSkinFallback(monster, code) {
  return code === monsterSpawn.code ? undefined : monster.fallbackSkin;
}

export function pulseArt(monster) {
  if (monster?.attack !== 'pulse') return { art: 'harvest-pulse' };
  return monster.fallbackSkin ? { art: monster.skin, fallback: monster.fallbackSkin } : { art: monster.skin };
}
