// The words of the arena's fight, as plain records: a line is a list of
// parts — a text, a name reference {who, cap} that the log turns into a
// name element (so a player's name never passes through markup), or the
// ultimate icon {icon: 'ult'} — with a class and a category. Nothing here
// touches the page; the controller decides when each is used.

import { slainByText, slewText } from '../../../../engine/src/game/matches/monsters.js';
import { orderNames } from '../../../../engine/src/game/matches/ordersTable.js';
import { poolChangeKind } from '../hud/poolMeter.js';
import { StatusFlag } from '../hud/vitals/effectsTable.js';
import { SpellObjectKind, SpellObjectState } from '../../../../engine/src/spells/spellObjectsTable.js';
import {
  A_WAYSTONE, CharacterReason, ECHO_RAISER, EscortEvent, HealFlag, KillCause, LogKind, SHRINE_RAISER, TOASTED_CAUSES,
  calledTexts, characterTexts, escortTexts, healTexts, killTexts as k, objectTexts,
  poolTexts, raiseTexts, statusTexts, ultimateFeedTexts, warfrontTexts,
} from './combatWordsTable.js';

const ULT_ICON = Object.freeze({ icon: 'ult' });
const name = (who, cap = false) => ({ who, cap });
const capital = (text) => (text ? text[0].toUpperCase() + text.slice(1) : text);

// The parts as one text, with `nameOf` (id, cap) for the name references
// (the feed and the tests read lines this way).
export function partsText(parts, nameOf) {
  return parts.map((p) => {
    if (typeof p === 'string') return p;
    if (p?.icon) return '';
    if (p?.text !== undefined) return p.text;
    return nameOf(p.who, p.cap);
  }).join('');
}

// ---- The kill feed ----

// The kill line of a `kill` event ({victimId, killerId, spellId, cause}).
// `ctx`: me (own id), monsterOf (id) → the monster's record or nothing,
// orderOf (id), spellName (id) → text or nothing, isUltimate (id), again
// (a player raised the victim since its last told kill). Gives {parts, cls,
// banner (a kill-banner line), ownKill, toastIf} where `toastIf` is the
// toast the controller shows when kill banners are off and the feed did not
// show the line, and `toast` one it always shows.
export function killLine(ev, ctx) {
  const { me } = ctx;
  const victim = ev.victimId ?? 0;
  const killer = ev.killerId ?? 0;
  const cause = ev.cause ?? KillCause.None;
  const ownDeath = victim === me;
  const realKiller = killer !== 0 && killer !== victim;
  const ownKill = realKiller && killer === me;
  const killerMonster = killer ? ctx.monsterOf(killer) : undefined;
  const victimMonster = victim ? ctx.monsterOf(victim) : undefined;
  const again = ctx.again ? k.again : '';
  const spell = ev.spellId ? ctx.spellName?.(ev.spellId) : undefined;
  const withSpell = spell ? k.with(spell) : '';
  const ultimate = Boolean(ev.spellId && ctx.isUltimate?.(ev.spellId));
  const out = {
    cls: ownDeath ? 'hurt' : ownKill ? 'hit' : 'kill',
    banner: (ownDeath || ownKill) && realKiller,
    ownKill,
  };
  const getsKill = (end) => [name(killer), (killer === me ? k.getKill : k.getsKill) + again + end];
  const killEnd = () => (killer === me ? '!' : '.');

  // 1. A monster killed. The monster lines are written with an empty name
  // and the name reference put before them, so the name stays an element.
  if (killerMonster) {
    out.parts = ownDeath ? [slainByText('', killerMonster, true)] : [name(victim, true), slainByText('', killerMonster, false)];
    return out;
  }
  // 2. A monster died.
  if (victimMonster) {
    if (realKiller) {
      out.parts = ownKill ? [slewText('', victimMonster, true)] : [name(killer, true), slewText('', victimMonster, false)];
      if (ownKill) out.toastIf = { parts: [k.toastSlew(victimMonster.article)] };
    } else {
      out.parts = [`${capital(victimMonster.article)}${k.died}.`];
    }
    return out;
  }
  let toasted = false;
  if (cause === KillCause.Fall) {
    out.parts = [name(victim, true), ownDeath ? k.fellOwn : k.fell];
    toasted = true;
  } else if (cause === KillCause.Lava) {
    out.parts = realKiller
      ? [name(victim, true), `${k.lava}: `, ...getsKill(killEnd())]
      : [name(victim, true), `${k.lava}.`];
    toasted = true;
  } else if (cause === KillCause.Fled && realKiller) {
    out.parts = [name(victim, true), k.fledFight, name(killer), `${killer === me ? k.getKill : k.getsKill}.`];
    toasted = true;
  } else if (cause === KillCause.Corpse) {
    out.parts = realKiller
      ? [name(victim, true), ownDeath ? k.blownOwn : k.blown, ...getsKill(killEnd())]
      : [name(victim, true), ownDeath ? k.corpseOwn : k.corpse];
    toasted = true;
  } else if (!realKiller) {
    out.parts = [...(ultimate ? [ULT_ICON] : []), name(victim, true), `${k.died}${withSpell}.`];
    toasted = true;
  } else if (isTeamKillOf(killer, victim, ctx)) {
    if (ownKill) {
      out.parts = [k.teamKillOwn, name(victim), `${again}${withSpell}${k.noKill}`];
      out.cls = 'warn';
      out.toast = { parts: [k.toastTeamKill, name(victim)], tone: 'bad' };
    } else if (ownDeath) {
      out.parts = [k.teammateKilledYou, name(killer), `${k.killedYou}${withSpell}.`];
    } else {
      out.parts = [name(killer, true), k.killedTeammate, name(victim), `${again}${withSpell}.`];
    }
    return out;
  } else {
    out.parts = [...(ultimate ? [ULT_ICON] : []), name(killer, true), k.killed, name(victim), `${again}${withSpell}${ownDeath || ownKill ? '!' : '.'}`];
    toasted = true;
  }
  if (toasted && ownKill && TOASTED_CAUSES.includes(cause)) out.toastIf = { parts: [k.toastKilled, name(victim), again] };
  return out;
}

function isTeamKillOf(killer, victim, ctx) {
  if (!killer || killer === victim) return false;
  const a = ctx.orderOf(killer) ?? 0;
  return a !== 0 && a === (ctx.orderOf(victim) ?? 0) && !ctx.freeForAll;
}

// The line logged when a player raised another (neither being the own
// player), or nothing.
export function raiseLine(ev, me) {
  const source = ev.sourceId ?? 0;
  const target = ev.targetId ?? 0;
  if (!(source > 0) || source === SHRINE_RAISER || source === ECHO_RAISER) return undefined;
  if (source === me || target === me) return undefined;
  return { parts: [name(source, true), k.raises, name(target), '.'], cls: 'kill' };
}

// The toast and line of the own ghost being raised: by the shrine's power
// (254) a toast and a warning line, otherwise a toast naming the raiser.
export function ownRaise(ev, ownOrder) {
  if (ev.sourceId === SHRINE_RAISER) {
    const order = ownOrder > 0 ? orderNames[ownOrder] : raiseTexts.ownShrine;
    return { toast: [raiseTexts.shrine(order)], tone: 'good', line: raiseTexts.elysium };
  }
  return { toast: [name(ev.sourceId, true), raiseTexts.raisesYou], tone: 'good' };
}

// ---- Heals ----

const blastOf = (entry) => ((entry.flags ?? 0) & HealFlag.Blast ? healTexts.blast : '');
const expOf = (entry) => (entry.exp > 0 ? healTexts.exp(entry.exp) : '');

// A heal or raise entry of the combat log (kinds 2, 3, 6, 7) as {parts,
// cls, category}; nothing for other kinds.
export function healLine(entry, me) {
  const kind = entry?.kind;
  const flags = entry?.flags ?? 0;
  const other = entry?.otherId ?? 0;
  const amount = Math.max(0, Math.round(entry?.amount ?? 0));
  if (kind === LogKind.Healed || kind === LogKind.WasHealed) {
    if (kind === LogKind.Healed && flags & HealFlag.Missed) return { parts: [healTexts.missed], cls: 'warn', category: 'healing' };
    if (flags & HealFlag.Full) {
      const self = kind === LogKind.WasHealed || !other || other === me;
      return { parts: self ? [healTexts.youFull] : [name(other, true), healTexts.full], cls: 'warn', category: 'healing' };
    }
  }
  switch (kind) {
    case LogKind.Healed:
      if (!other || other === me) return { parts: [`${healTexts.self(amount)}${blastOf(entry)}.`], cls: 'hit', category: 'healing' };
      return { parts: [healTexts.heal, name(other), `${healTexts.healFor(amount)}${expOf(entry)}${blastOf(entry)}.`], cls: 'hit', category: 'healing' };
    case LogKind.WasHealed:
      if (!other || other === me) return { parts: [`${healTexts.healed(amount)}.`], cls: 'exp', category: 'combat' };
      return { parts: [name(other, true), `${healTexts.healsYou(amount)}${blastOf(entry)}.`], cls: 'exp', category: 'combat' };
    case LogKind.Raised:
      return { parts: [healTexts.raised, name(other), `${expOf(entry)}.`], cls: 'hit', category: 'healing' };
    case LogKind.WasRaised:
      return { parts: [healTexts.raisedBy, name(other), '.'], cls: 'exp', category: 'combat' };
    default:
      return undefined;
  }
}

// The note under the crosshair for a heal given: {text, cls} or nothing.
export function healNoteText(entry, me, targetName) {
  if (entry?.kind !== LogKind.Healed) return undefined;
  const flags = entry.flags ?? 0;
  if (flags & HealFlag.Missed) return { text: healTexts.noteMissed, cls: 'full' };
  const other = entry.otherId ?? 0;
  if (!other || other === me || flags & HealFlag.Blast) return undefined;
  if (flags & HealFlag.Full) return { text: healTexts.noteFull(targetName), cls: 'full' };
  return { text: healTexts.noteHealed(targetName, Math.max(0, Math.round(entry.amount ?? 0))), cls: '' };
}

// Whether a missed heal is written to the log: at most once per window.
export class MissedHeals {
  #at = -Infinity;

  constructor(everyMs) {
    this.everyMs = everyMs;
  }

  log(now) {
    if (now - this.#at < this.everyMs) return false;
    this.#at = now;
    return true;
  }
}

// ---- Lantern Call ----

// The line (and toast) of a `called` event, or nothing when the own player
// is not concerned and nobody is named.
export function calledLine(ev, me) {
  const caster = ev.casterId ?? 0;
  const target = ev.targetId ?? 0;
  if (caster === me) {
    const [a, b] = ev.kind === 1 ? calledTexts.teleport : calledTexts.callTo;
    return { parts: [a, name(target), b], cls: 'hit', category: 'kills' };
  }
  if (target === me) {
    return { parts: [name(caster, true), calledTexts.callsYou], cls: 'exp', category: 'kills', toast: [name(caster, true), calledTexts.toast] };
  }
  const [a, b] = calledTexts.others;
  return { parts: [name(caster, true), a, name(target), b], cls: 'warn', category: 'kills' };
}

// ---- Pools ----

export const signedByte = (n) => {
  const v = Number(n) & 255;
  return v > 127 ? v - 256 : v;
};

// What a `pool` event says ({id, team, amount, playerId, prevTeam}):
// {parts, toast, tone, biasSound} or nothing. `ctx`: me, ownOrder, inPool
// (pool id) → whether the own player stands in that pool.
export function poolLines(ev, ctx) {
  const { kind } = poolChangeKind(ev.amount);
  const own = ev.playerId === ctx.me;
  const near = own || Boolean(ctx.inPool?.(ev.id));
  const order = orderNames[ev.team] ?? orderNames[0];
  const before = orderNames[ev.prevTeam] ?? orderNames[0];
  if (kind === 'failed') return own ? { parts: [poolTexts.failed] } : undefined;
  if (kind === 'full') {
    return {
      parts: own ? [poolTexts.fullOwn(order)] : [name(ev.playerId, true), poolTexts.full(order)],
      toast: near ? poolTexts.fullToast(order) : undefined,
      tone: ev.team === ctx.ownOrder ? 'good' : 'bad',
      biasSound: own,
    };
  }
  if (kind === 'neutral') {
    return {
      parts: own ? [poolTexts.neutralOwn(before)] : [name(ev.playerId, true), poolTexts.neutral(before)],
      toast: near ? poolTexts.neutralToast : undefined,
      tone: ev.prevTeam === ctx.ownOrder && ctx.ownOrder > 0 ? 'bad' : '',
    };
  }
  if ((ev.prevTeam ?? 0) === 0 && ev.team > 0 && near) {
    return {
      parts: own ? [poolTexts.firstOwn(order)] : [name(ev.playerId, true), poolTexts.first(order)],
      toast: own ? undefined : poolTexts.firstToast(order),
      tone: ev.team === ctx.ownOrder ? 'good' : 'bad',
    };
  }
  return undefined;
}

// ---- Spell objects ----

// The lines of a changed spell object ({kind, state, owner, by, spellId}):
// `ctx` me, spellName (id), affectsAll (id).
export function spellObjectLine(o, ctx) {
  const { me } = ctx;
  const spell = ctx.spellName?.(o.spellId) ?? `#${o.spellId}`;
  const by = o.by ?? o.triggeredBy ?? 0;
  if (o.state === SpellObjectState.Dispelled && by === me) return { parts: [objectTexts.dispelled(spell)], cls: 'hit', category: 'combat' };
  if (o.kind === SpellObjectKind.Wall && o.state === SpellObjectState.Destroyed && o.owner === me) {
    return { parts: [objectTexts.wallDestroyed(spell)], cls: 'warn', category: 'combat' };
  }
  if (o.kind !== SpellObjectKind.Sign || o.state !== SpellObjectState.Triggered) return undefined;
  if (o.owner === me && by === me) return { parts: [objectTexts.ownRune(spell)], cls: 'good', category: 'combat' };
  if (by === me) {
    const all = Boolean(ctx.affectsAll?.(o.spellId));
    const end = all ? '.' : '!';
    const parts = o.owner > 0 ? [objectTexts.othersRune, name(o.owner), `${objectTexts.runeOf(spell)}${end}`] : [`${objectTexts.aRune(spell)}${end}`];
    return { parts, cls: all ? 'good' : 'hurt', category: 'combat' };
  }
  if (o.owner === me && by > 0) return { parts: [name(by, true), objectTexts.setsOffYours(spell)], cls: 'hit', category: 'combat' };
  return undefined;
}

// ---- Statuses ----

// The lines of a status ({body, kind, flags, source, remainingMs}): `ctx`
// me, statusOf (kind) → {name, help}, isPlayer (id). Gives {parts, fear}.
export function statusLine(st, ctx) {
  const { me } = ctx;
  const ended = (st.flags ?? 0) & StatusFlag.End;
  const source = st.source ?? 0;
  const byOther = source > 0 && source !== me && ctx.isPlayer?.(source) !== false;
  if (st.body === me) {
    if (ended) {
      if ((st.flags & StatusFlag.Cleansed) && source > 0) return { parts: [name(source, true), statusTexts.cleansed], cls: 'warn', category: 'combat' };
      return undefined;
    }
    const kind = ctx.statusOf?.(st.kind);
    switch (st.kind) {
      case 1: case 2: case 4: case 7: {
        if (!kind) return undefined;
        const text = statusTexts.line(kind.name, kind.help ?? '');
        return { parts: byOther ? [name(source, true), ': ', text] : [text], cls: 'warn', category: 'combat' };
      }
      case 3:
        return {
          parts: [...(byOther ? [name(source, true), statusTexts.fearGlyph] : []), `${statusTexts.feared} ${kind?.help ?? ''}`.trim()],
          cls: 'warn', category: 'combat', fear: true,
        };
      case 5:
        return byOther ? { parts: [name(source, true), statusTexts.pull], cls: 'warn', category: 'combat' } : undefined;
      case 6:
        return byOther ? { parts: [name(source, true), statusTexts.swap], cls: 'warn', category: 'combat' } : undefined;
      default:
        return undefined;
    }
  }
  const verb = statusTexts.verbs[st.kind];
  if (ended || source !== me || !verb) return undefined;
  const seconds = (Math.max(0, st.remainingMs ?? 0) / 1000).toFixed(1);
  return { parts: [statusTexts.youDid(verb), name(st.body), statusTexts.seconds(seconds)], cls: 'hit', category: 'combat' };
}

// ---- Escort ----

// The round label of a swap, or "New round".
export function escortRoundLabel(view, short) {
  if (!(view?.rounds > 1)) return escortTexts.newRound;
  const first = view.firstAttackers ?? 0;
  const other = view.firstDefenders ?? 0;
  return escortTexts.round(view.round, view.rounds, short(first), view.scores?.[0] ?? 0, short(other), view.scores?.[1] ?? 0);
}

// What an escort event says: {log?, toast?, tone, announcer?, setupCount?,
// setupNow?}. `side`: "attacker", "defender" or "other".
export function escortEvent(view, kind, n, side, names) {
  const attackers = names(view?.attackers);
  const defenders = names(view?.defenders);
  const attacker = side === 'attacker';
  const out = [];
  const start = () => ({
    announcer: attacker ? 'offense' : side === 'defender' ? 'defense' : undefined,
    toast: attacker ? escortTexts.attack(defenders) : side === 'defender' ? escortTexts.defend(attackers) : escortTexts.watch(attackers),
    tone: attacker ? 'good' : '',
  });
  switch (kind) {
    case EscortEvent.Swap:
      out.push({ log: escortTexts.swap(escortRoundLabel(view, names.short ?? names), attackers, defenders), tone: 'good' });
      out.push(start());
      break;
    case EscortEvent.Start:
      out.push(start());
      break;
    case EscortEvent.Checkpoint:
      out.push({ announcer: 'objective-complete', toast: escortTexts.checkpoint(String.fromCharCode(65 + Math.max(0, n ?? 0)), attacker), tone: attacker ? 'good' : 'bad' });
      break;
    case EscortEvent.Overtime:
      out.push({ toast: escortTexts.overtime, tone: attacker ? 'good' : 'bad' });
      break;
    case EscortEvent.Countdown:
      out.push({ setupCount: n ?? 0 });
      break;
    case EscortEvent.Begin:
      out.push({ setupNow: true, toast: attacker ? escortTexts.beginAttack : side === 'defender' ? escortTexts.beginDefend : escortTexts.begin, tone: attacker ? 'good' : '' });
      break;
    case EscortEvent.Arrived:
      out.push({ toast: escortTexts.arrived(defenders), tone: attacker ? 'good' : 'bad' });
      break;
    default:
  }
  return out;
}

// ---- Warfront ----

// The toast of a Warfront event, {text, tone} or nothing.
export function warfrontToast(kind, own, orderName, stoneName) {
  const row = warfrontTexts[kind];
  if (!row) return undefined;
  const stone = stoneName || A_WAYSTONE;
  const fn = own ? row.own : row.other;
  if (!fn) return undefined;
  return { text: fn(orderName, stone), tone: own ? row.ownTone : row.otherTone };
}

// ---- Ultimates ----

// The feed line of an ultimate event, or nothing for a phase without one:
// `u` the ultimate's record, `side` "mine", "ally" or "enemy".
export function ultimateFeedLine(ev, u, side) {
  const cls = side === 'mine' ? 'hit' : side === 'ally' ? 'exp' : 'kill';
  const caster = side === 'mine' ? ultimateFeedTexts.you : undefined;
  const who = caster ?? name(ev.caster, true);
  if (ev.phase === 0) {
    let end = ultimateFeedTexts.fired;
    if (u.id === 4) end = ultimateFeedTexts.brought(ev.count ?? 0);
    else if (u.id === 3 || u.id === 8) end = ultimateFeedTexts.reached(ev.count ?? 0);
    return { parts: [ULT_ICON, who, ` ${side === 'mine' ? u.youVerb : u.verb}${end}`], cls, category: 'kills' };
  }
  if (ev.phase === 3) return { parts: [ULT_ICON, who, ultimateFeedTexts.interrupted(u.name), ultimateFeedTexts.wasInterrupted], cls, category: 'kills' };
  return undefined;
}

// ---- Character updates ----

// {lines, toast} of a character update for the character being played.
export function characterUpdateTexts(u, levelBefore) {
  const lines = [];
  let toast;
  const c = u.character ?? {};
  if (u.reason === CharacterReason.Admin) {
    const text = c.level !== undefined && c.level !== levelBefore ? characterTexts.adminLevel(c.level) : characterTexts.adminChanged;
    lines.push(text);
    toast = text;
  }
  if (u.reason === CharacterReason.LevelUp && c.statPoints > 0) lines.push(characterTexts.statPoints(c.statPoints));
  const picks = c.spellPicks ?? 0;
  const fresh = u.newSpells ?? 0;
  if (u.reason !== CharacterReason.Saved && (fresh > 0 || picks > 0)) {
    let line;
    let spells;
    if (u.reason === CharacterReason.Admin && fresh > 0) {
      line = characterTexts.adminSpells(c.known ?? fresh);
      spells = characterTexts.toastAdmin;
    } else if (fresh > 0) {
      line = characterTexts.newSpells(fresh);
      spells = characterTexts.toastNew;
    } else {
      line = characterTexts.spellsAvailable;
      spells = characterTexts.toastAvailable;
    }
    if (picks > 0) line += characterTexts.picks(picks);
    lines.push(line);
    toast = spells;
  }
  return { lines, toast };
}
