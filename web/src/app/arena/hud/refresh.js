// The HUD refresh of the `ArenaController` and the HUD's set-up: what the
// controller computes for the vitals layer (vitals, progress, the match's
// experience, the effect list, the target, the ghost and Elysium panels,
// the invulnerability badge) at most every 100 ms unless forced, and the
// building of the layer and the chat box with their client events.
//
// `hudMethods` are installed on the `ArenaController`; `initHud` builds the
// layer, the chat box and its frame and binds the client's events. Steps of
// the refresh that belong to other parts are reached through their methods
// when they are there: `feedCasting` (the spell bar and cast-block line);
// the ghost panel asks the objectives' `ownShrineFallen`.

import { prefs } from '../../services/prefs.js';
import { keyBindings, keyLabel } from '../../input/keyBindings.js';
import { expNumbersSetting } from '../../display/hudSettings.js';
import { spellProp } from '../../../../engine/src/game/spells/spellBook.js';
import { EffectKind, SpellType } from '../../../../engine/src/game/spells/spellBookTable.js';
import { defaultLevelCap, matchExperience } from '../../../../engine/src/rules/progressionRules.js';
import { druidMarkSpells } from '../../../../engine/src/game/classes/druidTable.js';
import { archName, classById } from '../../../../engine/src/game/classes/classes.js';
import { monsterLabel } from '../../../../engine/src/game/matches/monsters.js';
import { statusIconSrcset } from '../../../../engine/src/game/matches/matchModes.js';
import { ChatBox } from './chat/chatBox.js';
import { ChatFrame } from './chat/chatFrame.js';
import { VitalsHud } from './vitals/vitalsHud.js';
import { IconKit } from './vitals/iconKit.js';
import { buildChatPanel, linesMethods } from './chat/lines.js';
import { effectListRows, effectName, statusRows, ultimateRows } from './vitals/effectRules.js';
import { expEventRow } from './expEvent.js';
import { ghostLines, inElysiumAt, matchExpTitle } from './vitals/vitalsText.js';
import { INSTANT_MIN_MS, WEARS_OFF_MIN_MS, effectTexts, statusSpells } from './vitals/effectsTable.js';
import { vitalsTexts } from './vitals/vitalsHudTable.js';

export const HUD_REFRESH_MS = 100;

// The name under the crosshair: a monster as its plate reads (its health
// and wind-up from the monsters' report while alive), the Chaos Goblin with
// its share of health, a player with the Arch Magus mark, class and level.
function targetText(p, monster, monsterStatus, goblin) {
  if (monster) return monsterLabel(monster, monsterStatus, Boolean(p.dead));
  const name = String(p.name ?? '');
  if (goblin) return p.dead || !(goblin.maxHp > 0) ? name : `${name} ${Math.max(1, Math.round((goblin.hp / goblin.maxHp) * 100))}%`;
  return `${archName(name, p.class)}${p.dead ? ' (dead)' : ''} - ${classById(p.class)?.name ?? ''} ${p.level ?? ''}`.trim();
}

// Instant effects whose kinds never show for a moment of their own.
const NOT_INSTANT = new Set([
  EffectKind.Presence, EffectKind.Light, EffectKind.Bless, EffectKind.Resist, EffectKind.Bleed, EffectKind.Prayer,
  EffectKind.Leaping, EffectKind.Levitate, EffectKind.Fly, EffectKind.Hinder, EffectKind.Speed, EffectKind.HealingReduction,
  EffectKind.TargetResist, EffectKind.Expulse,
]);

const bindText = (action) => keyLabel(keyBindings()?.[action]?.[0] ?? '') || action;

export const hudMethods = {
  ...linesMethods,

  hudNow() {
    return this.o.client.now?.() ?? Date.now();
  },

  refreshHud(now = performance.now(), force = false) {
    if (!this.hud) return;
    if (!force && now - (this.hudRefreshAt ?? -Infinity) < HUD_REFRESH_MS) return;
    this.hudRefreshAt = now;
    const { client } = this.o;
    const hud = this.hud;
    const v = client.vitals ?? {};

    // 1. Vitals.
    hud.vitals({
      hp: v.hp, maxHp: v.maxHp, sp: v.mana, maxSp: v.maxMana, fatigue: v.fatigue, maxFatigue: v.maxFatigue,
      running: typeof this.runningNow === 'function' ? this.runningNow() : Boolean(v.running), inPool: Boolean(v.inPool), ley: v.ley,
    });

    // 2. Progress.
    const p = client.progress;
    if (p) {
      const atMax = p.level >= defaultLevelCap;
      hud.progress(p.level, p.experience, p.levelStart, p.nextLevel, atMax, p.realLevel > p.level ? p.realLevel : 0);
    }
    hud.expNumbers(expNumbersSetting.read() === 'always');

    // 3. The match's experience, or the fun experience of an Arch Magus arena.
    if (this.o.listing?.godArena) {
      hud.matchExp(undefined);
      hud.funExp(client.funExp ?? 0);
    } else {
      hud.funExp(undefined);
      const inMatch = client.match && client.match.state !== 1;
      hud.matchExp(inMatch ? matchExperience(client.arenaExp ?? {}) : undefined, inMatch ? matchExpTitle(client.arenaExp) : undefined);
      hud.matchExpReduced(this.matchExpGap ?? 0);
    }

    // 4. The spell bar (with its cast-block line).
    this.feedCasting?.();

    // 5. The effect list.
    hud.effectList(this.effectRows(this.hudNow()));

    // 6. The target under the crosshair.
    this.feedTarget();

    // 7-8. Ghost and Elysium.
    hud.ghostView(Boolean(v.dead), v.dead ? ghostLines(this.ownShrineFallen(), v.respawnMs) : '');
    const elysium = !v.dead && inElysiumAt(this.o.arena?.grid, this.body?.x, this.body?.y);
    hud.elysiumView(elysium ? vitalsTexts.elysium : undefined);

    // 9. Invulnerability.
    hud.invulnerable(Boolean(v.invulnerable || v.god), Boolean(v.god));
  },

  feedTarget() {
    const { client } = this.o;
    const id = this.aimTarget;
    const p = id === undefined ? undefined : client.players?.get(id);
    if (!p) {
      this.hud.targetName(undefined);
      this.hud.crosshairAlly(false);
      return;
    }
    const monster = client.monsterOf(id);
    const goblin = client.goblinOf(id);
    this.hud.targetName(targetText(p, monster, client.monsters.get(id), goblin), `t${p.team ?? 0}`);
    const marks = prefs.get('teamMarks') !== '0';
    this.hud.crosshairAlly(marks && !p.dead && !monster && !goblin && !p.npc && p.team === this.o.team && !this.chatFreeForAll());
  },

  // The effect list's rows at `now` (the client's clock).
  effectRows(now) {
    const { client, book } = this.o;
    const v = client.vitals ?? {};
    this.effectsSeen ??= new Map();
    this.passing ??= new Map();
    const rows = [];
    const active = new Set();
    for (const e of client.effects ?? []) {
      if (statusSpells[e.spellId]) continue;
      const spell = book?.get?.(e.spellId);
      active.add(e.spellId);
      const left = Math.max(0, (e.remainingMs ?? 0) - (now - (e.since ?? now)));
      let seen = this.effectsSeen.get(e.spellId);
      if (!seen) {
        seen = { since: now, timed: (e.remainingMs ?? 0) > 0, until: now + left };
        this.effectsSeen.set(e.spellId, seen);
        this.effectFirstSeen(spell, e);
      }
      seen.until = now + left;
      if (druidMarkSpells[e.spellId]) this.druidMarks = true;
      const image = spell ? spellProp(spell, 'effect_imagenum') : undefined;
      rows.push({ spellId: e.spellId, name: effectName(spell?.name ?? `#${e.spellId}`), remainingMs: left, image: image > 0 ? image : undefined, step: Math.floor((now - seen.since) / 100) });
    }
    // 2. Gone effects: a timed one that ran its course while alive is told.
    for (const [id, seen] of this.effectsSeen) {
      if (active.has(id)) continue;
      this.effectsSeen.delete(id);
      const spent = [...(client.spentEffects?.values?.() ?? [])].some((s) => s.ids?.includes(id));
      if (seen.timed && !spent && !v.dead && now - seen.since >= WEARS_OFF_MIN_MS && !druidMarkSpells[id]) {
        const name = effectName(book?.get?.(id)?.name ?? `#${id}`);
        this.logLine(effectTexts.wearsOff(name), 'sys', 'combat');
      }
    }
    // 3. Instant effects shown for a moment.
    for (const [id, pass] of this.passing) {
      if (pass.until <= now) {
        this.passing.delete(id);
        continue;
      }
      if (active.has(id)) continue;
      const spell = book?.get?.(id);
      const image = spell ? spellProp(spell, 'effect_imagenum') : undefined;
      rows.push({ spellId: id, name: effectName(spell?.name ?? `#${id}`), remainingMs: 0, image: image > 0 ? image : undefined, step: 0 });
    }
    // 4. Druid marks and families.
    const merged = effectListRows(rows, { marksKnown: Boolean(this.druidMarks), companionHp: this.companionHp() });
    // 5. Statuses on the own body.
    const statuses = client.statusesOf?.(client.arenaPlayerId) ?? [];
    merged.push(...statusRows(statuses, now, statusIconSrcset));
    // 6. The own ultimate effects.
    merged.push(...ultimateRows(client.ultEffects, now));
    // 7. The experience event in this arena.
    const xp = expEventRow(client.expEvent, this.o.listing?.id, now);
    if (xp) merged.push(xp);
    this.lastEffectRows = merged;
    return merged;
  },

  // The health of the own companion: the first living non-player character
  // of the own order with a team-health value.
  companionHp() {
    const { client, team } = this.o;
    for (const [id, p] of client.players ?? []) {
      if (!p.npc || p.dead || p.team !== team) continue;
      const hp = client.teamHealth?.get(id);
      if (hp !== undefined) return hp;
    }
    return undefined;
  },

  // An instant effect that landed on the own body shows briefly.
  effectLanded(spellId, now = this.hudNow()) {
    const spell = this.o.book?.get?.(spellId);
    if (!spell || spell.type !== SpellType.Effect) return;
    const kind = spellProp(spell, 'effect');
    if (NOT_INSTANT.has(kind) || druidMarkSpells[spellId] || !(spellProp(spell, 'effect_imagenum') > 0)) return;
    const ms = Math.max(INSTANT_MIN_MS, Number(spellProp(spell, 'duration')) || 0);
    this.passing ??= new Map();
    this.passing.set(spellId, { since: now, until: now + ms });
  },

  // The movement lines of a newly seen effect.
  effectFirstSeen(spell, effect) {
    if (!spell) return;
    const kind = spellProp(spell, 'effect');
    const name = effectName(spell.name);
    let text;
    if (kind === EffectKind.Levitate) text = effectTexts.levitate(name, bindText('jump'), bindText('crouch'), spellProp(spell, 'max_step') || spellProp(spell, 'max') || 0, bindText('forward'));
    else if (kind === EffectKind.Fly && (effect.remainingMs ?? 0) >= 1000) text = effectTexts.fly(name, bindText('jump'), bindText('crouch'));
    else if (kind === EffectKind.Leaping) text = effectTexts.leaping(name);
    else if (kind === EffectKind.Light) text = effectTexts.light(name, bindText('torch'));
    if (text) this.logLine(text, 'sys', 'system');
  },
};

// Builds the vitals layer and the chat box into the arena's root and binds
// the client's events; everything is undone on stop.
export function initHud(c) {
  const { client } = c.o;
  const icons = new IconKit({ sprites: c.o.arena?.sprites, images: c.o.arena?.images, palette: (table) => c.o.arena?.textures?.paletteOf(table) });
  c.hud = new VitalsHud((i) => {
    c.controls.selectSlot(i);
    c.refreshHud(performance.now(), true);
  }, (i) => Boolean(c.openSlotMenu?.(i)), { icons: (image, step) => icons.frame(image, step) });
  c.chatBox = new ChatBox(c.o.character?.name ?? '', () => bindText('chatTab'));
  const panel = buildChatPanel(c, c.chatBox);
  c.root.append(c.hud.root, c.hud.sitesEl, panel);
  c.chatFrame = new ChatFrame(panel, c.chatBox.head, {
    onStart: () => c.controls.clearKeys(),
    onChange: () => c.minimap?.layout?.(),
  });
  c.renderChatTo();

  const shrink = (e) => {
    if (panel.classList.contains('chat-grown') && !panel.contains(e.target)) c.toggleChatGrown(false);
  };
  const lock = () => {
    if (document.pointerLockElement) c.chatLockedOnce = true;
  };
  document.addEventListener('pointerdown', shrink, true);
  document.addEventListener('pointerlockchange', lock);

  const heard = [
    client.news.on('chat', (line) => c.running && c.line(line)),
    client.news.on('vitals', () => c.running && c.refreshHud(performance.now(), true)),
    client.news.on('progress', () => c.running && c.refreshHud(performance.now(), true)),
    client.news.on('funExp', (amount, total) => c.running && c.o.listing?.godArena && c.hud.funGain(amount, total)),
  ];


  c.enteredLine(bindText('minimap'));
  for (const line of client.takeEarlyLines?.() ?? []) c.line(line);

  c.cleanups.push(() => {
    document.removeEventListener('pointerdown', shrink, true);
    document.removeEventListener('pointerlockchange', lock);
    document.body.classList.remove('tc-chat-grown', 'chat-moving', 'chat-sizing');
    for (const off of heard) off();
    c.chatFrame.dispose();
    c.chatBox.dispose();
    c.hud.dispose();
    panel.remove();
  });
}

