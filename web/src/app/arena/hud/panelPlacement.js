// Where the HUD's corner pieces go among each other: the gear left of the
// player list, the top bar's middle limit and its drop below the top
// column, and the key-help panel beside the player list. The rules are plain
// geometry over boxes ({left, top, right, bottom} in window pixels); the
// part `ArenaPanels` measures the page twice a second (or at once when due)
// and applies them, every length divided by the HUD scale the page applies
// to it. The top column (match banner, match HUD, objective HUDs and
// notices, stacked in one box) sits centred at the top, or at the top left.
//
// The controller makes `ArenaPanels` with its ports, the elements it places
// and keeps clear of (a function answers the element as it is now, or
// nothing while there is none):
//
//   root, topBar, gear    the arena's root, its top bar and its gear button
//   column                the top column's pieces, top first (nulls left out)
//   chatPanel()           the HUD's chat box
//   helpPanel()           the key-help panel
//   minimap()             the minimap's box
//   hudPieces()           the HUD's sites, bottom bar and toasts {sites, bottom, toasts}
//   touchTop()            the touch controls' top button cluster
//   rosterEl()            the match's player list
//
// It offers `placeTopCol` and `placeCorner` (the controller's panel step)
// and `playerListEl` (where the other pieces find the player list).

import { dom } from '../../ui/dom.js';
import { hudScale, placeInHudPixels, toHudPixels } from '../../display/hudScale.js';
import { matchInfoPosSetting } from '../../display/arenaHudSettings.js';
import { takePorts } from '../../ui/ports.js';

export const PLACE = Object.freeze({ margin: 12, gap: 8, gearEdge: 12, gearGap: 8, midTopMin: 160, helpMinWidth: 220 });

const overlapsX = (a, b, slack = 0) => a.left < b.right + slack && b.left < a.right + slack;
const overlaps = (a, b) => overlapsX(a, b) && a.top < b.bottom && b.top < a.bottom;

// The box of an element that shows (not hidden, displayed, visible, not
// transparent, at least 1 by 1 pixel), or nothing.
export function visibleBox(el) {
  if (!el || el.hidden || el.classList?.contains('hidden')) return undefined;
  const view = el.ownerDocument?.defaultView;
  const style = view?.getComputedStyle?.(el);
  if (style && (style.display === 'none' || style.visibility === 'hidden' || Number(style.opacity) < 0.05)) return undefined;
  const r = el.getBoundingClientRect?.();
  if (!r || r.width < 1 || r.height < 1) return undefined;
  return r;
}

// Where a floating box of `width` × `height` goes: at the left margin,
// below every `above` rectangle that overlaps its column, then below every
// `avoid` rectangle it would overlap; when that runs off the bottom of the
// viewport, right of the lowest `above` rectangle at its top.
// Rectangles are {left, top, right, bottom}.
export function placeBelow({ width, height, above = [], avoid = [], viewport, margin = PLACE.margin, gap = PLACE.gap }) {
  const left = margin;
  const right = left + width;
  const inColumn = (r) => r.left < right && r.right > left;
  let top = margin;
  for (const r of above) if (inColumn(r)) top = Math.max(top, r.bottom + gap);
  let moved = true;
  while (moved) {
    moved = false;
    for (const r of avoid) {
      if (inColumn(r) && r.top < top + height && r.bottom > top) {
        top = r.bottom + gap;
        moved = true;
      }
    }
  }
  if (viewport && top + height > viewport.height && above.length) {
    const lowest = above.reduce((a, b) => (b.bottom > a.bottom ? b : a));
    return { left: Math.round(lowest.right + gap), top: Math.round(lowest.top) };
  }
  return { left: Math.round(left), top: Math.round(top) };
}

// `--gear-right`: from the window's right edge to 8 pixels left of the
// player list (12 pixels without one), in unscaled pixels.
export function gearRight(width, list, k = 1) {
  return toHudPixels(list ? width - (list.left - PLACE.gearGap) : PLACE.gearEdge, k);
}

// The top bar's middle limit while the HUD is scaled: twice the room
// between the window's centre and 8k left of the player list, at least 160;
// nothing without a list.
export function midTop(width, list, k) {
  if (!list) return undefined;
  return Math.max(PLACE.midTopMin, Math.floor(2 * (list.left - PLACE.gap * k - width / 2)));
}

// How far down the top bar moves: 8k below the lowest child of the top
// column that comes within 8k of it sideways, or nothing.
export function topBarDrop(bar, children, k) {
  if (!bar) return undefined;
  let lowest;
  for (const c of children) {
    if (!c || !overlapsX(bar, c, PLACE.gap * k)) continue;
    lowest = Math.max(lowest ?? -Infinity, c.bottom);
  }
  return lowest === undefined ? undefined : lowest + PLACE.gap * k;
}

// The key-help panel: its right edge 8k left of the player list and gear
// (`anchor`, their combined box) or at the margin, its top the list's top
// or the margin. Top-column pieces in its way below that top narrow it to
// the room right of them when at least 220k remain, else it goes 8k below
// them; the chat box in its way narrows it to end 8k right of the chat box
// when at least 220k remain. `size` is the panel's own {width, height}.
// Gives {left, top, width}.
export function helpPlacement({ width, k = 1, anchor, list, size, column = [], chat }) {
  const margin = PLACE.margin * k;
  const gap = PLACE.gap * k;
  const least = PLACE.helpMinWidth * k;
  const right = anchor ? anchor.left - gap : width - margin;
  let top = list ? list.top : margin;
  let w = Math.min(size.width, Math.max(0, right - margin));
  const box = () => ({ left: right - w, right, top, bottom: top + size.height });
  const inWay = column.filter((c) => c && overlapsX(box(), c) && c.bottom > top);
  if (inWay.length) {
    const room = right - Math.max(...inWay.map((c) => c.right));
    if (room >= least) w = Math.min(w, room);
    else top = Math.max(...inWay.map((c) => c.bottom)) + gap;
  }
  if (chat && overlaps(box(), chat)) {
    const room = right - (chat.right + gap);
    if (room >= least) w = room;
  }
  return { left: right - w, top, width: w };
}

// The top column: 12 pixels from the left or centred, 6 pixels from what
// it goes under; centred it is at least 240 wide; on a touch screen the
// chat box and the top button cluster crowd it when less than 220 apart.
export const TOP_COL = Object.freeze({
  margin: 12, gap: 6, minWidth: 240, barReach: 60, gearGap: 8, barGap: 8, crowded: 220, sideMargin: 24,
  emptyBottom: 'calc(8px + var(--tc-safe-t, 0px))', emptyMiBottom: 12,
});

// The top column on the left: 12 pixels from the left edge, 6 below the
// top bar (on a touch screen below the chat box), clear of the chat box,
// the minimap and the help panel (`help` is left out on touch screens and
// while it is faded). `size` is the column's own {width, height}. Gives
// {left, top}.
export function topColLeft({ size, bar, chat, minimap, help, touch, height }) {
  const above = [touch ? chat : bar].filter(Boolean);
  const avoid = [chat, minimap, touch ? undefined : help].filter(Boolean);
  return placeBelow({
    width: size.width, height: size.height, above, avoid, viewport: height ? { height } : undefined, margin: TOP_COL.margin, gap: TOP_COL.gap,
  });
}

// The centred column's greatest width off a touch screen: twice the
// smaller room from the window's centre to 8 pixels right of the top bar
// (only while the bar sits within 60 pixels of the top) and to 8 pixels
// left of the gear, at least 240; nothing when neither is there.
export function topColWidth({ width, bar, gear }) {
  const centre = width / 2;
  const rooms = [];
  if (bar && bar.top <= TOP_COL.barReach) rooms.push(centre - (bar.right + TOP_COL.barGap));
  if (gear) rooms.push(gear.left - TOP_COL.gearGap - centre);
  if (!rooms.length) return undefined;
  return Math.max(TOP_COL.minWidth, 2 * Math.min(...rooms));
}

// On a touch screen, when the chat box and the top button cluster leave
// less than 220 pixels between them, the centred column goes 6 pixels
// below both, as wide as the window less 24. Gives {top, maxWidth} or
// nothing when they leave room. A chat box wholly below the cluster (at the
// window's foot) is left out: the column goes below the cluster alone, as
// under the chat it would leave the window.
// `sides`: the panels at the window's left and right below the cluster
// (the shrine bars, the player list); the column keeps 6 pixels clear of
// them, at least 240 wide, so that a notice in it never lies over them.
export function topColCrowded({ width, chat, cluster, sides = [] }) {
  const centre = width / 2;
  const rooms = sides.filter(Boolean).map((b) => (b.right <= centre ? centre - b.right : b.left - centre) - TOP_COL.gap);
  const maxWidth = Math.min(width - TOP_COL.sideMargin, rooms.length ? Math.max(TOP_COL.minWidth, 2 * Math.min(...rooms)) : Infinity);
  if (cluster && chat && chat.top >= cluster.bottom) return { top: cluster.bottom + TOP_COL.gap, maxWidth };
  if (!chat || !cluster) return undefined;
  const apart = cluster.left >= chat.right ? cluster.left - chat.right : chat.left - cluster.right;
  if (apart >= TOP_COL.crowded) return undefined;
  return { top: Math.max(chat.bottom, cluster.bottom) + TOP_COL.gap, maxWidth };
}

// `--tc-topcol-bottom` and `--mi-bottom`: 6 pixels below the lowest piece
// of the column in unscaled pixels, or their defaults when none shows (and
// always while the column sits on the left).
export function topColBottoms(children, k = 1, left = false) {
  const boxes = children.filter(Boolean);
  if (left || !boxes.length) return { topcol: TOP_COL.emptyBottom, mi: `${TOP_COL.emptyMiBottom}px` };
  const below = `${toHudPixels(Math.max(...boxes.map((b) => b.bottom)) + TOP_COL.gap, k)}px`;
  return { topcol: below, mi: below };
}

// The toasts: centred, their top at 22% of the window's height (as the
// style sheet puts them). When the unfaded help panel reaches into the
// middle band a toast may take (320k each side of the centre) below that
// line, they go 8k below the panel. Gives their top, or nothing to leave
// them where the style sheet puts them.
export const TOASTS = Object.freeze({ topShare: 0.22, reach: 320 });

export function toastsTop({ width, height, help, k = 1 }) {
  if (!help) return undefined;
  const centre = width / 2;
  const reach = TOASTS.reach * k;
  const line = height * TOASTS.topShare;
  if (help.right <= centre - reach || help.left >= centre + reach || help.bottom <= line || help.top >= line + reach) return undefined;
  return help.bottom + PLACE.gap * k;
}

// In touch play the chat box stands 6k above the bottom HUD (spell bar and
// vitals) when the two meet side by side; `bar` and `chat` are their boxes.
// Gives the chat's bottom, from the window's foot, or nothing to leave it at
// the style sheet's place.
export function touchChatBottom({ height, bar, chat, k = 1 }) {
  if (!bar || !chat || !overlapsX(bar, chat)) return undefined;
  return height - bar.top + TOP_COL.gap * k;
}

const TOP_COLUMN = Object.freeze(['.match-banner', '.match-hud', '.escort-hud', '.warfront-hud', '.hud-notices']);
const TOP_PROPS = Object.freeze(['--tc-topcol-bottom', '--mi-bottom', '--tc-effects-top']);

export class ArenaPanels {
  static PORTS = Object.freeze(['root', 'topBar', 'gear', 'column', 'chatPanel', 'helpPanel', 'minimap', 'hudPieces', 'touchTop', 'rosterEl']);

  #p;
  #topCol;

  // The top column's box: the match HUD, the match banner, the objective
  // HUDs and the notices move into it, in that order.
  constructor(ports) {
    this.#p = takePorts('The arena\'s panel placement', ports, ArenaPanels.PORTS);
    this.#topCol = dom('div.hud-topcol', null, ports.column.filter(Boolean));
    ports.root.append(this.#topCol);
  }

  dispose() {
    this.#topCol.remove();
    document.body.classList.remove('mi-left');
    for (const name of TOP_PROPS) this.#p.root.style.removeProperty(name);
  }

  // The top column on the left or centred, and the lengths other pieces
  // keep clear of it by. True when its width changed, so that what sits
  // beside it is placed again on the next frame.
  placeTopCol() {
    const { root, topBar, gear, chatPanel, helpPanel, minimap, hudPieces, touchTop } = this.#p;
    const col = this.#topCol;
    const k = hudScale();
    const width = Number(globalThis.innerWidth) || 0;
    const height = Number(globalThis.innerHeight) || 0;
    const body = document.body;
    const left = matchInfoPosSetting.read() === 'left';
    const touch = body.classList.contains('touch-play');
    body.classList.toggle('mi-left', left);
    const chat = visibleBox(chatPanel());
    const set = (name, value) => (value === undefined ? root.style.removeProperty(name) : root.style.setProperty(name, value));
    const wasWidth = col.style.maxWidth;
    let follow = false;
    col.style.removeProperty('left');
    col.style.removeProperty('top');

    if (left) {
      col.style.removeProperty('max-width');
      const own = col.getBoundingClientRect();
      const helpEl = helpPanel();
      const help = helpEl && !helpEl.classList.contains('faded') ? visibleBox(helpEl) : undefined;
      const spot = topColLeft({
        size: { width: own.width, height: own.height }, bar: visibleBox(topBar), chat, minimap: visibleBox(minimap()), help, touch, height,
      });
      col.style.left = `${spot.left}px`;
      col.style.top = `${spot.top}px`;
      follow = touch;
    } else if (touch) {
      const sides = [visibleBox(hudPieces().sites), visibleBox(this.playerListEl())];
      const crowded = topColCrowded({ width, chat, cluster: visibleBox(touchTop()), sides });
      if (crowded) {
        col.style.top = `${crowded.top}px`;
        col.style.maxWidth = `${crowded.maxWidth}px`;
        follow = true;
      } else col.style.removeProperty('max-width');
    } else {
      const most = topColWidth({ width, bar: visibleBox(topBar), gear: visibleBox(gear) });
      if (most === undefined) col.style.removeProperty('max-width');
      else col.style.maxWidth = `${most}px`;
    }

    const children = [...col.children].map((el) => visibleBox(el));
    const placed = visibleBox(col);
    set('--tc-effects-top', follow && placed ? `${toHudPixels(placed.bottom + TOP_COL.gap)}px` : undefined);
    const bottoms = topColBottoms(children, k, left);
    set('--tc-topcol-bottom', bottoms.topcol);
    set('--mi-bottom', bottoms.mi);
    return col.style.maxWidth !== wasWidth;
  }

  // `--tc-chat-bottom`: the chat box above the bottom HUD in touch play.
  placeTouchChat(k = hudScale()) {
    const { root, chatPanel, hudPieces } = this.#p;
    const touch = document.body.classList.contains('touch-play');
    const bottom = touch
      ? touchChatBottom({ height: Number(globalThis.innerHeight) || 0, bar: visibleBox(hudPieces().bottom), chat: visibleBox(chatPanel()), k })
      : undefined;
    if (bottom === undefined) root.style.removeProperty('--tc-chat-bottom');
    else root.style.setProperty('--tc-chat-bottom', `${toHudPixels(bottom)}px`);
  }

  // The player list: the roster's element, else the page's `#hud-players`.
  playerListEl() {
    return this.#p.rosterEl() ?? document.querySelector('#hud-players');
  }

  // The gear, the top bar and the help panel, placed from what shows now.
  placeCorner() {
    const { root, topBar, gear: gearEl, chatPanel, helpPanel, hudPieces } = this.#p;
    const k = hudScale();
    const width = Number(globalThis.innerWidth) || 0;
    const list = visibleBox(this.playerListEl());
    root.style.setProperty('--gear-right', `${gearRight(width, list, k)}px`);
    this.placeTouchChat(k);

    // The top bar's limit and drop, only while the HUD is scaled.
    const bar = topBar;
    const children = TOP_COLUMN.map((sel) => visibleBox(root.querySelector(sel)));
    const left = document.body.classList.contains('mi-left');
    if (k !== 1) {
      const mid = midTop(width, list, k);
      if (mid === undefined) root.style.removeProperty('--hud-mid-top');
      else root.style.setProperty('--hud-mid-top', `${mid}px`);
      bar.style.removeProperty('top');
      const drop = left ? undefined : topBarDrop(visibleBox(bar), children, k);
      if (drop !== undefined) bar.style.top = `${toHudPixels(drop)}px`;
    } else {
      root.style.removeProperty('--hud-mid-top');
      bar.style.removeProperty('top');
    }

    // The help panel, unless faded; the toasts keep clear of it.
    const help = helpPanel();
    const { toasts } = hudPieces();
    if (!help || help.classList.contains('faded')) {
      toasts?.style.removeProperty('top');
      return;
    }
    const gear = visibleBox(gearEl);
    const anchor = list && gear
      ? { left: Math.min(list.left, gear.left), top: Math.min(list.top, gear.top), right: Math.max(list.right, gear.right), bottom: Math.max(list.bottom, gear.bottom) }
      : list ?? gear;
    help.style.removeProperty('width');
    const own = help.getBoundingClientRect();
    const spot = helpPlacement({
      width, k, anchor, list, size: { width: own.width, height: own.height }, column: children, chat: visibleBox(chatPanel()),
    });
    placeInHudPixels(help, spot);
    if (!toasts) return;
    const top = toastsTop({ width, height: Number(globalThis.innerHeight) || 0, help: visibleBox(help), k });
    if (top === undefined) toasts.style.removeProperty('top');
    else toasts.style.top = `${toHudPixels(top)}px`;
  }
}
