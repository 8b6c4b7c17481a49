// The arena's HUD, `ArenaHud`: the vitals layer with what it is fed (vitals,
// progress, the match's experience, the effect list, the target, the ghost
// and Elysium panels, the invulnerability badge) at most every 100 ms
// unless forced, the chat box with its lines, and the client's events they
// follow.
//
// The HUD is the arena's lowest part: what it needs of the parts above (the
// spell bar's feed, the slot menu, the pointer lock, the chat commands, the
// match's mode, the own shrine) comes in its ports (`ArenaHud.PORTS`), and
// the parts above reach its pieces through its operations.

import { prefs } from '../../services/prefs.js';
import { takePorts } from '../../ui/ports.js';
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
import { ChatLines } from './chat/lines.js';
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

export class ArenaHud {
  static PORTS = Object.freeze([
    'client', 'book', 'listing', 'character', 'team', 'arena', 'running', 'body', 'aimTarget', 'matchExpGap', 'feed', 'clearKeys',
    'layoutMinimap', 'runningNow', 'castFreeForAll', 'feedCasting', 'openSlotMenu', 'selectSlot', 'requestLock', 'hudCommand',
    'adminCommand', 'gpuCommand', 'ownShrineFallen',
  ]);

  #p;
  #chat;
  // The vitals layer, the chat box and its frame, once started.
  #vitals = undefined;
  #box = undefined;
  #frame = undefined;
  #offs = [];
  #refreshAt = -Infinity;
  // The effects seen in the list (spell id → {since, timed, until}), the
  // instant ones shown for a moment (spell id → {since, until}), whether a
  // druid mark was ever seen.
  #seen = new Map();
  #passing = new Map();
  #druidMarks = false;
  // The hit feedback the server's events draw on the layer's elements.
  #feedback = undefined;

  constructor(ports) {
    const p = takePorts('ArenaHud', ports, ArenaHud.PORTS);
    this.#p = p;
    this.#chat = new ChatLines({
      client: p.client, character: p.character, team: p.team, listing: p.listing, castFreeForAll: p.castFreeForAll, feed: p.feed,
      toast: (text, tone) => this.toast(text, tone), clearKeys: p.clearKeys, requestLock: p.requestLock, hudCommand: p.hudCommand,
      adminCommand: p.adminCommand, gpuCommand: p.gpuCommand,
    });
  }

  // Builds the vitals layer and the chat box into `root` and binds the
  // client's events; `dispose` undoes it.
  start(root) {
    const { client, arena, character } = this.#p;
    const icons = new IconKit({ sprites: arena?.sprites, images: arena?.images, palette: (table) => arena?.textures?.paletteOf(table) });
    const vitals = new VitalsHud((i) => {
      this.#p.selectSlot(i);
      this.refreshHud(performance.now(), true);
    }, (i) => Boolean(this.#p.openSlotMenu(i)), { icons: (image, step) => icons.frame(image, step) });
    this.#vitals = vitals;
    this.#box = new ChatBox(character?.name ?? '', () => bindText('chatTab'));
    const panel = this.#chat.build(this.#box);
    root.append(vitals.root, vitals.sitesEl, panel);
    this.#frame = new ChatFrame(panel, this.#box.head, {
      onStart: () => this.#p.clearKeys(),
      onChange: () => this.#p.layoutMinimap(),
    });
    this.renderChatTo();

    const shrink = (e) => {
      if (panel.classList.contains('chat-grown') && !panel.contains(e.target)) this.toggleChatGrown(false);
    };
    const lock = () => {
      if (document.pointerLockElement) this.#chat.lockTaken();
    };
    document.addEventListener('pointerdown', shrink, true);
    document.addEventListener('pointerlockchange', lock);
    const running = () => this.#p.running();
    this.#offs.push(
      client.news.on('chat', (line) => running() && this.line(line)),
      client.news.on('vitals', () => running() && this.refreshHud(performance.now(), true)),
      client.news.on('progress', () => running() && this.refreshHud(performance.now(), true)),
      client.news.on('funExp', (amount, total) => running() && this.#p.listing?.godArena && vitals.funGain(amount, total)),
      () => {
        document.removeEventListener('pointerdown', shrink, true);
        document.removeEventListener('pointerlockchange', lock);
      },
    );

    this.#chat.enteredLine(bindText('minimap'));
    for (const line of client.takeEarlyLines()) this.line(line);
  }

  dispose() {
    for (const off of this.#offs.splice(0)) off();
    if (!this.#vitals) return;
    document.body.classList.remove('tc-chat-grown', 'chat-moving', 'chat-sizing');
    this.#frame.dispose();
    this.#box.dispose();
    this.#vitals.dispose();
    this.#chat.chatPanel().remove();
  }

  hudNow() {
    return this.#p.client.now();
  }

  refreshHud(now = performance.now(), force = false) {
    const hud = this.#vitals;
    if (!hud) return;
    if (!force && now - this.#refreshAt < HUD_REFRESH_MS) return;
    this.#refreshAt = now;
    const { client, listing } = this.#p;
    const v = client.vitals ?? {};

    // 1. Vitals.
    hud.vitals({
      hp: v.hp, maxHp: v.maxHp, sp: v.mana, maxSp: v.maxMana, fatigue: v.fatigue, maxFatigue: v.maxFatigue,
      running: this.#p.runningNow(), inPool: Boolean(v.inPool), ley: v.ley,
    });

    // 2. Progress.
    const p = client.progress;
    if (p) {
      const atMax = p.level >= defaultLevelCap;
      hud.progress(p.level, p.experience, p.levelStart, p.nextLevel, atMax, p.realLevel > p.level ? p.realLevel : 0);
    }
    hud.expNumbers(expNumbersSetting.read() === 'always');

    // 3. The match's experience, or the fun experience of an Arch Magus arena.
    if (listing?.godArena) {
      hud.matchExp(undefined);
      hud.funExp(client.funExp ?? 0);
    } else {
      hud.funExp(undefined);
      const inMatch = client.match && client.match.state !== 1;
      hud.matchExp(inMatch ? matchExperience(client.arenaExp ?? {}) : undefined, inMatch ? matchExpTitle(client.arenaExp) : undefined);
      hud.matchExpReduced(this.#p.matchExpGap() ?? 0);
    }

    // 4. The spell bar (with its cast-block line).
    this.#p.feedCasting();

    // 5. The effect list.
    hud.effectList(this.effectRows(this.hudNow()));

    // 6. The target under the crosshair.
    this.#feedTarget();

    // 7-8. Ghost and Elysium.
    hud.ghostView(Boolean(v.dead), v.dead ? ghostLines(this.#p.ownShrineFallen(), v.respawnMs) : '');
    const body = this.#p.body();
    const elysium = !v.dead && inElysiumAt(this.#p.arena?.grid, body?.x, body?.y);
    hud.elysiumView(elysium ? vitalsTexts.elysium : undefined);

    // 9. Invulnerability.
    hud.invulnerable(Boolean(v.invulnerable || v.god), Boolean(v.god));
  }

  #feedTarget() {
    const { client } = this.#p;
    const id = this.#p.aimTarget();
    const p = id === undefined ? undefined : client.players?.get(id);
    if (!p) {
      this.#vitals.targetName(undefined);
      this.#vitals.crosshairAlly(false);
      return;
    }
    const monster = client.monsterOf(id);
    const goblin = client.goblinOf(id);
    this.#vitals.targetName(targetText(p, monster, client.monsters.get(id), goblin), `t${p.team ?? 0}`);
    const marks = prefs.get('teamMarks') !== '0';
    this.#vitals.crosshairAlly(marks && !p.dead && !monster && !goblin && !p.npc && p.team === (this.#p.team ?? undefined) && !this.chatFreeForAll());
  }

  // The effect list's rows at `now` (the client's clock).
  effectRows(now) {
    const { client, book } = this.#p;
    const v = client.vitals ?? {};
    const rows = [];
    const active = new Set();
    for (const e of client.effects ?? []) {
      if (statusSpells[e.spellId]) continue;
      const spell = book?.get?.(e.spellId);
      active.add(e.spellId);
      const left = Math.max(0, (e.remainingMs ?? 0) - (now - (e.since ?? now)));
      let seen = this.#seen.get(e.spellId);
      if (!seen) {
        seen = { since: now, timed: (e.remainingMs ?? 0) > 0, until: now + left };
        this.#seen.set(e.spellId, seen);
        this.#effectFirstSeen(spell, e);
      }
      seen.until = now + left;
      if (druidMarkSpells[e.spellId]) this.#druidMarks = true;
      const image = spell ? spellProp(spell, 'effect_imagenum') : undefined;
      rows.push({ spellId: e.spellId, name: effectName(spell?.name ?? `#${e.spellId}`), remainingMs: left, image: image > 0 ? image : undefined, step: Math.floor((now - seen.since) / 100) });
    }
    // 2. Gone effects: a timed one that ran its course while alive is told.
    for (const [id, seen] of this.#seen) {
      if (active.has(id)) continue;
      this.#seen.delete(id);
      const spent = [...(client.spentEffects?.values?.() ?? [])].some((s) => s.ids?.includes(id));
      if (seen.timed && !spent && !v.dead && now - seen.since >= WEARS_OFF_MIN_MS && !druidMarkSpells[id]) {
        const name = effectName(book?.get?.(id)?.name ?? `#${id}`);
        this.logLine(effectTexts.wearsOff(name), 'sys', 'combat');
      }
    }
    // 3. Instant effects shown for a moment.
    for (const [id, pass] of this.#passing) {
      if (pass.until <= now) {
        this.#passing.delete(id);
        continue;
      }
      if (active.has(id)) continue;
      const spell = book?.get?.(id);
      const image = spell ? spellProp(spell, 'effect_imagenum') : undefined;
      rows.push({ spellId: id, name: effectName(spell?.name ?? `#${id}`), remainingMs: 0, image: image > 0 ? image : undefined, step: 0 });
    }
    // 4. Druid marks and families.
    const merged = effectListRows(rows, { marksKnown: this.#druidMarks, companionHp: this.#companionHp() });
    // 5. Statuses on the own body.
    const statuses = client.statusesOf(client.arenaPlayerId);
    merged.push(...statusRows(statuses, now, statusIconSrcset));
    // 6. The own ultimate effects.
    merged.push(...ultimateRows(client.ultEffects, now));
    // 7. The experience event in this arena.
    const xp = expEventRow(client.expEvent, this.#p.listing?.id, now);
    if (xp) merged.push(xp);
    return merged;
  }

  // The health of the own companion: the first living non-player character
  // of the own order with a team-health value.
  #companionHp() {
    const { client } = this.#p;
    const team = this.#p.team ?? undefined;
    for (const [id, p] of client.players ?? []) {
      if (!p.npc || p.dead || p.team !== team) continue;
      const hp = client.teamHealth?.get(id);
      if (hp !== undefined) return hp;
    }
    return undefined;
  }

  // An instant effect that landed on the own body shows briefly.
  effectLanded(spellId, now = this.hudNow()) {
    const spell = this.#p.book?.get?.(spellId);
    if (!spell || spell.type !== SpellType.Effect) return;
    const kind = spellProp(spell, 'effect');
    if (NOT_INSTANT.has(kind) || druidMarkSpells[spellId] || !(spellProp(spell, 'effect_imagenum') > 0)) return;
    const ms = Math.max(INSTANT_MIN_MS, Number(spellProp(spell, 'duration')) || 0);
    this.#passing.set(spellId, { since: now, until: now + ms });
  }

  // The movement lines of a newly seen effect.
  #effectFirstSeen(spell, effect) {
    if (!spell) return;
    const kind = spellProp(spell, 'effect');
    const name = effectName(spell.name);
    let text;
    if (kind === EffectKind.Levitate) text = effectTexts.levitate(name, bindText('jump'), bindText('crouch'), spellProp(spell, 'max_step') || spellProp(spell, 'max') || 0, bindText('forward'));
    else if (kind === EffectKind.Fly && (effect.remainingMs ?? 0) >= 1000) text = effectTexts.fly(name, bindText('jump'), bindText('crouch'));
    else if (kind === EffectKind.Leaping) text = effectTexts.leaping(name);
    else if (kind === EffectKind.Light) text = effectTexts.light(name, bindText('torch'));
    if (text) this.logLine(text, 'sys', 'system');
  }

  // ---- The layer's pieces, for the parts that lay them out and feed them ----
  // (before the HUD is started there is no layer: what is fed is dropped)

  // The elements others place or draw on: {sites, bottom, toasts, vignette,
  // hitMarker, hitText}; none before the HUD is started.
  pieces() {
    const v = this.#vitals;
    return { sites: v?.sitesEl, bottom: v?.bottom, toasts: v?.toasts, vignette: v?.vignette, hitMarker: v?.hitMarkerEl, hitText: v?.hitTextEl };
  }

  // A toast; dropped before the HUD is started, as there is no layer to show it.
  toast(text, tone) {
    this.#vitals?.toast(text, tone);
  }

  // Where toasts go instead while `sink` (text, tone) answers true; nothing
  // puts them back on the layer.
  sinkToasts(sink) {
    this.#vitals.toastSink = sink;
  }

  spellBar(slots, selected, fraction, delay) {
    this.#vitals?.spellBar(slots, selected, fraction, delay);
  }

  spellBarWild(wild, flash) {
    this.#vitals?.spellBarWild(wild, flash);
  }

  castBlock(text) {
    this.#vitals?.castBlock(text);
  }

  healNote(text, cls, ms) {
    this.#vitals?.healNote(text, cls, ms);
  }

  poolMeter(view) {
    this.#vitals?.poolMeter(view);
  }

  sites(view, orbs) {
    this.#vitals?.sites(view, orbs);
  }

  sitesForm(form) {
    this.#vitals?.sitesForm(form);
  }

  // Whether the shrines panel lists shrines.
  sitesShowing() {
    return Boolean(this.#vitals?.sitesShowing);
  }

  // The hit feedback drawn over the layer: {hurt, hitMarker, hitText,
  // clearHitText}, handed in by the part that hears the server's events.
  feedbackWith(feedback) {
    this.#feedback = feedback;
  }

  hurt(amount, maximum, now, kind) {
    return this.#feedback.hurt(amount, maximum, now, kind);
  }

  hitMarker(kind, ms) {
    return this.#feedback.hitMarker(kind, ms);
  }

  hitText(line, now) {
    return this.#feedback.hitText(line, now);
  }

  clearHitText() {
    return this.#feedback.clearHitText();
  }

  // ---- The log and the chat ----

  chatFreeForAll() {
    return this.#chat.chatFreeForAll();
  }

  chatAllowed() {
    return this.#chat.chatAllowed();
  }

  chatAllowedTargets() {
    return this.#chat.chatAllowedTargets();
  }

  orderOf(id) {
    return this.#chat.orderOf(id);
  }

  who(id, start, text) {
    return this.#chat.who(id, start, text);
  }

  colourNames(text) {
    return this.#chat.colourNames(text);
  }

  line(chatLine, category) {
    return this.#chat.line(chatLine, category);
  }

  logLine(text, cls, category, source) {
    return this.#chat.logLine(text, cls, category, source);
  }

  logParts(parts, cls, category, source) {
    return this.#chat.logParts(parts, cls, category, source);
  }

  append(el, category, time, source) {
    return this.#chat.append(el, category, time, source);
  }

  renderChatTo() {
    return this.#chat.renderChatTo();
  }

  turnChatTo(step) {
    return this.#chat.turnChatTo(step);
  }

  openChat() {
    this.#chat.openChat();
  }

  cycleChatTab(back) {
    return this.#chat.cycleChatTab(back);
  }

  sendChat() {
    this.#chat.sendChat();
  }

  chatHeadButton() {
    this.#chat.chatHeadButton();
  }

  toggleChatFolded(folded) {
    this.#chat.toggleChatFolded(folded);
  }

  toggleChatGrown(grown) {
    this.#chat.toggleChatGrown(grown);
  }

  // The chat panel and its settings box (null before the HUD is started).
  chatPanel() {
    return this.#chat.chatPanel();
  }

  chatSettings() {
    return this.#chat.chatSettings();
  }
}
