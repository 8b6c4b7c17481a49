// The Warfront's HUD: the three orders' scores with the leader, the base
// crests, one plaque per waystone, the ring of the stone the player stands
// in, and the rise picker (options, keys 1-9, the automatic choice and its
// map) while the player is dead or in Elysium.

import { dom, setAttr, setClass, setText as set } from '../../ui/dom.js';
import { waystoneArt, waystoneGlyph, waystoneGlyphUrl } from '../../../../engine/src/art/packs/objectivePacks.js';
import {
  BaseState, StoneState, autoChoice, resolveSpawnChoice, spawnOptions, stoneLetter, stoneStatus,
} from '../../../../engine/src/rules/warfront.js';
import { applyInfo, countdown, infoParts, showClock } from './objectiveHud.js';
import {
  BASE_STATE_WORDS, ORDER_COLOUR_PROPS, OTHER_COLOUR, WARFRONT as W, shortOrder, warfrontTexts as T,
} from './objectivesTable.js';
import { fullName } from '../../../../engine/src/game/matches/ordersTable.js';

const ORDERS = [1, 2, 3];
const PRESENCE = 14;
const DIGIT = /^(?:Digit|Numpad)([1-9])$/;

// The leader: the highest score among orders not eliminated; a tie gives none.
export function warfrontLeader(epic) {
  let best = 0;
  let score = -Infinity;
  let tie = false;
  for (const n of ORDERS) {
    if (epic.eliminated & (1 << n)) continue;
    const s = epic.scores?.[n] ?? 0;
    if (s > score) {
      best = n;
      score = s;
      tie = false;
    } else if (s === score) tie = true;
  }
  return tie ? 0 : best;
}

// The stone whose ring `me` stands in, or undefined.
export function ringStone(stones, me) {
  if (!me) return undefined;
  return (stones ?? []).find((s) => Math.hypot(s.x - me.x, s.y - me.y) <= s.radius && Math.abs((s.z ?? 0) - (me.z ?? 0)) <= W.ringHeight);
}

// Whether the picker is open for the update's record.
export function pickerOpen(epic, myTeam, dead, inElysium) {
  return Boolean((dead || inElysium) && !epic.ended && myTeam >= 1 && myTeam <= 3 && !(epic.eliminated & (1 << myTeam)));
}

export function orderColour(team) {
  const prop = ORDER_COLOUR_PROPS[team];
  if (!prop) return OTHER_COLOUR;
  const root = globalThis.document?.documentElement;
  let value = '';
  try {
    if (root && typeof globalThis.getComputedStyle === 'function') value = globalThis.getComputedStyle(root).getPropertyValue(prop).trim();
  } catch {
    value = '';
  }
  return value || OTHER_COLOUR;
}

const artReady = () => Boolean(waystoneArt.ready);

// The stone's mark: its glyph image when the art has one, else its letter.
function stoneMark(cls, stone, size, team) {
  const letter = stoneLetter(stone.name);
  const url = artReady() ? waystoneGlyphUrl(stone.id, size, team) : undefined;
  if (!url) return dom(`span.${cls}`, null, letter);
  return dom(`span.${cls}.wf-has-glyph`, null, dom('img.wf-glyph', { src: url, alt: letter, draggable: 'false' }));
}

export class WarfrontHud {
  lastClock = '';
  lastUrgent = false;
  pickMapState = undefined;
  choice = autoChoice;
  #shown;
  #open = false;
  #plaqueKey;
  #optsKey;
  #mapKey;
  #options = [];
  #rising = -1;
  #last;

  constructor(host = {}) {
    this.host = host;
    this.info = infoParts();
    this.scores = new Map();
    this.crests = new Map();
    const scoreEls = ORDERS.map((n) => {
      const num = dom('span.wf-num', null, '0');
      const fill = dom('div.wf-fill');
      const el = dom('div.wf-score', { 'data-team': n }, dom('span.wf-name', null, shortOrder(n)), num, dom('div.wf-bar', null, fill));
      this.scores.set(n, { el, num, fill });
      return el;
    });
    this.clock = dom('span.wf-clock');
    const crestEls = ORDERS.map((n) => {
      const el = dom('div.wf-crest', { 'data-team': n, title: T.baseTitle(shortOrder(n)) }, dom('span.wf-crest-mark', null, T.baseMark));
      this.crests.set(n, el);
      return el;
    });
    this.strip = dom('div.wf-strip');
    this.root = dom('div.warfront-hud.hidden', { 'data-warfront-hud': '' },
      this.info.head,
      dom('div.wf-scores', null, ...scoreEls, dom('span.wf-clockbox', null, this.info.match, this.clock)),
      dom('div.wf-row', null, this.strip, dom('div.wf-crests', null, ...crestEls)));

    const svg = globalThis.document.createElementNS?.('http://www.w3.org/2000/svg', 'svg');
    this.ringText = dom('div.wf-ring-text');
    this.ring = dom('div.wf-ring.hidden', { 'data-warfront-ring': '' });
    if (svg) {
      const path = (cls) => {
        const p = globalThis.document.createElementNS('http://www.w3.org/2000/svg', 'path');
        p.setAttribute('class', cls);
        p.setAttribute('d', 'M10 8 A50 50 0 0 0 110 8');
        return p;
      };
      svg.setAttribute('class', 'wf-ring-svg');
      svg.setAttribute('viewBox', '0 0 120 64');
      this.arc = path('wf-ring-arc');
      this.arc.setAttribute('pathLength', '100');
      svg.append(path('wf-ring-track'), this.arc);
      this.ring.append(svg);
    }
    this.ring.append(this.ringText);

    this.map = dom('canvas.wf-pick-map', { width: W.mapWidth, height: W.mapHeight });
    this.opts = dom('div.wf-pick-opts');
    this.rise = dom('div.wf-pick-rise');
    this.picker = dom('div.wf-picker.hidden', { 'data-warfront-picker': '' },
      dom('div.wf-pick-title', null, T.pickTitle), this.map, this.opts, this.rise, dom('div.wf-pick-hint', null, T.pickHint));
  }

  setInfo(mode, info) {
    applyInfo(this.root, this.info, mode, info);
  }

  #show(on) {
    if (this.#shown === on) return;
    this.#shown = on;
    this.root.classList.toggle('hidden', !on);
    globalThis.document?.body?.classList.toggle('wf-on', on);
  }

  #setOpen(open) {
    if (this.#open === open) return;
    this.#open = open;
    this.picker.classList.toggle('hidden', !open);
    globalThis.document?.body?.classList.toggle('wf-picking', open);
    this.#optsKey = undefined;
    this.#mapKey = undefined;
  }

  get open() {
    return this.#open;
  }

  // {view (the Warfront record), now, myTeam, me {x, y, z}, dead, inElysium}.
  update(u) {
    const epic = u.view;
    this.#last = u;
    if (!epic?.on) {
      this.#show(false);
      setClass(this.ring, 'hidden', true);
      this.#setOpen(false);
      return;
    }
    this.#show(true);
    const my = u.myTeam;
    const leader = warfrontLeader(epic);
    const limit = epic.scoreLimit ?? 0;
    for (const n of ORDERS) {
      const s = this.scores.get(n);
      const out = Boolean(epic.eliminated & (1 << n));
      const score = epic.scores?.[n] ?? 0;
      s.el.classList.toggle('lead', leader === n);
      s.el.classList.toggle('out', out);
      s.el.classList.toggle('mine', my === n);
      set(s.num, out ? T.fallen : String(score));
      const width = `${Math.min(100, Math.max(0, (score / Math.max(1, limit)) * 100))}%`;
      if (s.fill.style.width !== width) s.fill.style.width = width;
      setAttr(s.el, 'title', T.scoreTitle(shortOrder(n), score, limit, out));
      const crest = this.crests.get(n);
      setAttr(crest, 'data-state', BASE_STATE_WORDS[epic.bases?.[n]] ?? 'standing');
      crest.classList.toggle('ng', Boolean(epic.noGround & (1 << n)));
    }

    showClock(this, countdown(epic, u.now, W.urgentS));

    const stones = epic.stones ?? [];
    const ready = artReady();
    const plaqueKey = `${stones.map((s) => s.id).join('|')}|${ready}`;
    if (plaqueKey !== this.#plaqueKey) {
      this.#plaqueKey = plaqueKey;
      this.strip.replaceChildren(...stones.map((s) => dom('div.wf-plaque', { 'data-glyph': `glyph-${s.id}`, title: s.name },
        stoneMark('wf-letter', s, W.glyphSize, s.owner), dom('span.wf-meter'), dom('span.wf-up', null, T.upMark))));
    }
    const options = my >= 1 && my <= 3 ? spawnOptions(my, { baseStands: epic.bases?.[my] === BaseState.Standing, stones }) : [];
    this.#options = options;
    const spawnable = u.dead || u.inElysium;
    stones.forEach((s, i) => {
      const el = this.strip.children[i];
      if (!el) return;
      const contested = s.state === StoneState.Contested;
      const enemies = s.owner ? s.presence & PRESENCE & ~(1 << s.owner) : 0;
      setAttr(el, 'data-team', s.owner ?? 0);
      setAttr(el, 'data-fill', s.owner || (s.meter > 0 ? s.capturer : 0) || 0);
      el.classList.toggle('contested', contested);
      el.classList.toggle('attacked', Boolean(s.owner) && Boolean(enemies) && !contested);
      el.classList.toggle('spawnable', Boolean(spawnable) && options[i + 1] === '');
      el.style.setProperty('--m', String(Math.round(s.meter ?? 0)));
      setAttr(el, 'title', T.stoneTitle(s.name, stoneStatus(s, my)));
    });

    const inRing = !u.dead && !u.inElysium ? ringStone(stones, u.me) : undefined;
    this.ring.classList.toggle('hidden', !inRing);
    if (inRing) {
      setAttr(this.ring, 'data-team', inRing.owner || inRing.capturer || 0);
      this.ring.classList.toggle('contested', inRing.state === StoneState.Contested);
      this.arc?.setAttribute('stroke-dasharray', `${Math.round(inRing.meter ?? 0)} 100`);
      set(this.ringText, T.ringText(inRing.name, stoneStatus(inRing, my)));
    }

    this.#setOpen(pickerOpen(epic, my, u.dead, u.inElysium));
    if (this.#open) this.#drawPicker(epic, u, ready);
  }

  #drawPicker(epic, u, ready) {
    const my = u.myTeam;
    const stones = epic.stones ?? [];
    const options = this.#options;
    const rising = resolveSpawnChoice(this.choice, options, stones, u.me);
    this.#rising = rising;
    const noGround = Boolean(epic.noGround & (1 << my));
    const bad = rising < 0 || noGround;
    const place = rising === 0 ? T.yourBase : stones[rising - 1]?.name ?? '';
    set(this.rise, bad ? T.noGround : T.rising(place, this.choice === autoChoice));
    this.rise.classList.toggle('bad', bad);
    const owners = stones.map((s) => s.owner).join(',');
    const key = `${options.join('|')}#${this.choice}#${rising}#${owners}#${noGround}#${ready}`;
    if (key !== this.#optsKey) {
      this.#optsKey = key;
      const buttons = options.map((why, u2) => {
        const stone = u2 > 0 ? stones[u2 - 1] : undefined;
        const name = u2 === 0 ? T.yourBase : stone?.name ?? '';
        let mark;
        if (u2 === 0) mark = dom('span.wf-opt-letter', null, T.baseMark);
        else if (!stone) mark = dom('span.wf-opt-letter', null, T.unknownStone);
        else mark = stoneMark('wf-opt-letter', stone, W.glyphSize / 2, stone.owner);
        const cls = `button.wf-opt${why ? '.closed' : ''}${this.choice === u2 ? '.chosen' : ''}${rising === u2 ? '.rising' : ''}`;
        return dom(cls, {
          type: 'button', 'data-team': u2 === 0 ? my : stone?.owner ?? 0, 'data-choice': u2, title: T.optTitle(name, why),
          onclick: () => this.pick(u2),
        }, dom('span.wf-key', null, String(u2 + 1)), mark, dom('span.wf-opt-name', null, name), dom('span.wf-opt-why', null, why));
      });
      buttons.push(dom(`button.wf-opt.auto${this.choice === autoChoice ? '.chosen' : ''}`, {
        type: 'button', 'data-choice': autoChoice, title: T.autoTitle, onclick: () => this.pick(autoChoice),
      }, dom('span.wf-key', null, T.autoKey), dom('span.wf-opt-name', null, T.autoName)));
      this.opts.replaceChildren(...buttons);
    }
    this.#drawMap(epic, u, rising, ready);
  }

  // A key while the picker is open: digits 1-9 choose an existing option.
  key(code) {
    if (!this.#open) return false;
    const m = DIGIT.exec(String(code ?? ''));
    if (!m) return false;
    const index = Number(m[1]) - 1;
    if (index >= this.#options.length) return false;
    this.pick(index);
    return true;
  }

  pick(choice) {
    this.choice = choice;
    this.host.choose?.(choice);
    this.#optsKey = undefined;
    if (this.#last && this.#open) this.#drawPicker(this.#last.view, this.#last, artReady());
  }

  // ---- The picker's map ----

  #drawMap(epic, u, rising, ready) {
    const painted = this.host.spawnMap?.();
    const plan = painted ? undefined : this.host.mapImage?.();
    const mates = this.host.mates?.() ?? [];
    const bases = this.host.bases?.() ?? new Map();
    const stones = epic.stones ?? [];
    const ratio = Math.min(2, Math.max(1, Number(globalThis.devicePixelRatio) || 1));
    let boxW = W.mapWidth;
    let boxH = W.mapHeight;
    if (painted) {
      const box = this.map.getBoundingClientRect?.();
      boxW = box?.width > 0 ? box.width : W.boxWidth;
      boxH = box?.height > 0 ? box.height : boxW;
    }
    const key = JSON.stringify([
      painted?.key ?? (plan?.image ? plan.from : 0), painted?.size ?? 0, boxW, boxH, this.#options, rising, stones.map((s) => s.owner), ready,
      mates.map((m) => [m.id, Math.round(m.x / 64), Math.round(m.y / 64), Boolean(m.dead)]),
    ]);
    if (key === this.#mapKey) return;
    this.#mapKey = key;
    this.picker.classList.toggle('wf-painted', Boolean(painted));
    const cw = painted ? Math.round(boxW * ratio) : W.mapWidth;
    const ch = painted ? Math.round(boxH * ratio) : W.mapHeight;
    this.map.width = cw;
    this.map.height = ch;
    const marks = [];
    this.pickMapState = { painted: painted ? { key: painted.key, size: painted.size } : undefined, box: { width: boxW, height: boxH }, marks };
    let toCanvas;
    let factor = 1;
    const k = painted ? ratio : 1;
    if (painted) {
      const side = Math.min(cw, ch);
      const ox = (cw - side) / 2;
      const oy = (ch - side) / 2;
      const world = painted.world;
      if (boxW < W.smallMap) factor = W.smallFactor;
      toCanvas = (x, y) => {
        const mx = ((x - world.x0) / (world.x1 - world.x0)) * painted.size;
        const my = ((y - world.y0) / (world.y1 - world.y0)) * painted.size;
        return { x: ox + (mx / painted.size) * side, y: oy + (my / painted.size) * side, mx, my };
      };
    } else {
      const points = [...stones.map((s) => [s.x, s.y]), ...[...bases.values()].map((b) => [b.x, b.y])];
      let x0 = Math.min(...points.map((p) => p[0]));
      let x1 = Math.max(...points.map((p) => p[0]));
      let y0 = Math.min(...points.map((p) => p[1]));
      let y1 = Math.max(...points.map((p) => p[1]));
      if (!points.length) [x0, x1, y0, y1] = [0, 0, 0, 0];
      x0 -= W.mapMargin; y0 -= W.mapMargin; x1 += W.mapMargin; y1 += W.mapMargin;
      const scale = Math.min(cw / (x1 - x0), ch / (y1 - y0));
      const ox = (cw - (x1 - x0) * scale) / 2;
      const oy = (ch - (y1 - y0) * scale) / 2;
      toCanvas = (x, y) => ({ x: ox + (x - x0) * scale, y: oy + (y - y0) * scale });
      this.planAt = { x0, y0, scale, ox, oy };
    }
    const ctx = this.map.getContext?.('2d');
    if (ctx) {
      ctx.setTransform?.(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, cw, ch);
      if (painted) {
        const side = Math.min(cw, ch);
        ctx.imageSmoothingEnabled = true;
        ctx.drawImage(painted.image, (cw - side) / 2, (ch - side) / 2, side, side);
      } else if (plan?.image) {
        const p = this.planAt;
        ctx.save();
        ctx.globalAlpha = W.planAlpha;
        ctx.imageSmoothingEnabled = false;
        const s = p.scale * W.planUnits;
        ctx.drawImage(plan.image, p.ox + ((plan.offsetX ?? 0) * W.planUnits - p.x0) * p.scale, p.oy + ((plan.offsetY ?? 0) * W.planUnits - p.y0) * p.scale,
          plan.image.width * s, plan.image.height * s);
        ctx.restore();
      }
    }
    const colour = (team) => orderColour(team);
    for (const m of mates) {
      const at = toCanvas(m.x, m.y);
      if (at.x < 0 || at.y < 0 || at.x > cw || at.y > ch) continue;
      marks.push({ kind: 'mate', id: m.id, team: u.myTeam, x: at.x, y: at.y, ...(painted ? { mx: at.mx, my: at.my } : {}) });
      if (!ctx) continue;
      const h = W.mateHalf * k * factor;
      ctx.fillStyle = W.frame;
      ctx.fillRect(at.x - h - 1, at.y - h - 1, 2 * h + 2, 2 * h + 2);
      if (m.dead) {
        ctx.strokeStyle = colour(u.myTeam);
        ctx.strokeRect?.(at.x - h, at.y - h, 2 * h, 2 * h);
      } else {
        ctx.fillStyle = colour(u.myTeam);
        ctx.fillRect(at.x - h, at.y - h, 2 * h, 2 * h);
      }
    }
    const spot = (kind, id, team, x, y, closed, isRising, text, glyph) => {
      const at = toCanvas(x, y);
      const r = (isRising ? W.risingRadius : W.markRadius) * k * factor;
      if (painted) {
        at.x = Math.min(cw - r, Math.max(r, at.x));
        at.y = Math.min(ch - r, Math.max(r, at.y));
      }
      marks.push({ kind, id, team, x: at.x, y: at.y, ...(painted ? { mx: at.mx, my: at.my } : {}) });
      if (!ctx?.arc) return;
      ctx.save();
      ctx.globalAlpha = closed ? W.closedAlpha : painted ? W.paintedAlpha : 1;
      ctx.beginPath();
      ctx.arc(at.x, at.y, r, 0, 2 * Math.PI);
      ctx.fillStyle = W.markFill;
      ctx.fill();
      ctx.lineWidth = isRising ? 3 : 2;
      ctx.strokeStyle = colour(team);
      ctx.stroke();
      if (glyph) {
        const g = W.mapGlyph * ratio * factor;
        ctx.drawImage(glyph, at.x - g / 2, at.y - g / 2, g, g);
      } else {
        ctx.fillStyle = colour(team);
        ctx.font = `bold ${Math.round(W.font * k * factor)}px sans-serif`;
        ctx.textAlign = 'center';
        ctx.textBaseline = 'middle';
        ctx.fillText(text, at.x, at.y);
      }
      ctx.restore();
    };
    for (const [team, at] of bases) {
      const own = team === u.myTeam;
      spot('base', team, team, at.x, at.y, own ? this.#options[0] !== '' : true, own && rising === 0, own ? T.baseMark : shortOrder(team).charAt(0));
    }
    stones.forEach((s, i) => {
      spot('stone', s.id, s.owner, s.x, s.y, this.#options[i + 1] !== '', rising === i + 1, stoneLetter(s.name),
        ready ? waystoneGlyph(s.id, W.mapGlyph * ratio, s.owner) : undefined);
    });
  }

  dispose() {
    this.root.remove();
    this.ring.remove();
    this.picker.remove();
    globalThis.document?.body?.classList.remove('wf-on', 'wf-picking');
  }
}

