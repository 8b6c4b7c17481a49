// The painted credits screen over the "credits" art: the title, the game's
// name as the heading, the credit lines on the art's centred anchors, and
// two plates, back and the licences. Escape closes it and the arrows move
// between the plates. Without the art the plain credits panel shows instead.
import { Plate, layoutText, openPaintedScreen, stageTitle } from '../ui/stage.js';
import { alignParts, control, pointOf } from '../ui/layout.js';
import { fitText } from '../ui/fitText.js';
import { overlayStage } from '../ui/dialogs/overlay.js';
import { openCredits } from './credits.js';
import {
  CREDITS_ART, CREDITS_CLASS, FONT_LICENCE_URL, creditLines, creditsMeasures as M, creditsTexts as T,
} from './creditsScreenTable.js';
import { reportCaught } from '../services/errorReporter.js';

const near = (p, [x, y]) => Math.abs(p.x - x) <= 0.6 && Math.abs(p.y - y) <= 0.6;

// The layout's heading entry, if it has one.
export function headingEntry(layout) {
  return (layout?.text ?? []).find((t) => t?.id === 'heading' && pointOf(t.anchor)) ?? null;
}

// The art's centred text entries that can carry lines (not the title's nor
// the heading's), top to bottom.
export function lineAnchors(layout) {
  const heading = headingEntry(layout);
  return (layout?.text ?? [])
    .filter((t) => t && t !== heading && pointOf(t.anchor) && !near(pointOf(t.anchor), M.titleAt) && alignParts(t.align).h === 'm')
    .sort((a, b) => pointOf(a.anchor).y - pointOf(b.anchor).y || pointOf(a.anchor).x - pointOf(b.anchor).x);
}

// Where each of `count` lines goes: from the first centred anchor, a step
// apart, the step being the distance between the first two anchors. An art
// without anchors gets the default place and step; a line on an anchor of
// its own takes that entry's size and colour.
export function linePlaces(layout, count) {
  const anchors = lineAnchors(layout);
  const first = anchors[0] ? pointOf(anchors[0].anchor) : { x: M.firstLine[0], y: M.firstLine[1] };
  const second = anchors[1] ? pointOf(anchors[1].anchor) : null;
  // Two anchors on one point would stack every line: the default step then.
  const step = (second && Math.hypot(second.x - first.x, second.y - first.y)) || M.lineStep;
  return Array.from({ length: count }, (_, i) => {
    const at = [first.x, first.y + step * i];
    const own = anchors.find((a) => near(pointOf(a.anchor), at));
    return { at, size: own?.size ?? anchors[0]?.size ?? M.lineSize, colour: own?.color ?? own?.colour ?? anchors[0]?.color ?? M.lineColour };
  });
}

function openFontLicence() {
  globalThis.open?.(FONT_LICENCE_URL, '_blank', 'noopener');
}

// Builds the screen; nothing when the art is missing.
async function CreditsScreen({ creditsLine, openLicence, onClose } = {}) {
  const opened = await openPaintedScreen(CREDITS_ART, CREDITS_CLASS);
  if (!opened) return undefined;
  const { art, stage, layout } = opened;
  stage.root.setAttribute('aria-label', T.title);
  stageTitle(stage, layout, T.title);
  const heading = layoutText(stage, headingEntry(layout) ?? M.heading, T.heading, {
    weight: M.headingWeight, maxWidth: M.headingWidth, z: M.depth, className: 'mw-credits-heading',
  });
  heading.setAttribute('role', 'heading');
  heading.setAttribute('aria-level', '2');

  const lines = creditLines(creditsLine);
  linePlaces(layout, lines.length).forEach((place, i) => {
    if (!lines[i]) return;
    const el = stage.text(place.at, lines[i], {
      align: 'mm', size: place.size, colour: place.colour, z: M.depth, className: 'mw-credits-line',
    });
    Object.assign(el.style, { width: `${M.lineWidth}px`, whiteSpace: 'nowrap', overflow: 'hidden' });
    fitText(el, M.fitShare).catch(reportCaught);
  });

  let overlay = null;
  const plate = (id, title, onClick) => {
    const spec = control(layout, id);
    return spec ? new Plate(art, stage.canvas, { spec, kind: 'art', title, onClick }) : null;
  };
  const back = plate('back', T.back, () => overlay?.close());
  const licences = plate('licenses', openLicence ? T.licences : T.fontLicence, () => (openLicence ? openLicence() : openFontLicence()));

  overlay = overlayStage(stage, { className: 'mw-credits-overlay', onClose: () => onClose?.() });
  document.body.appendChild(stage.root);
  (back ?? licences)?.el.focus();
  return { close: () => overlay.close(), get closed() { return overlay.closed; } };
}

let shown = null; // the screen on the page
let making = null; // the answer of the call that is making it

// Shows the painted credits screen and resolves true; without its art
// shows the plain credits panel instead and resolves false. A call while
// the screen is shown or being made does nothing (it answers as that one).
export function openCreditsScreen(options = {}) {
  if (shown) return Promise.resolve(true);
  making ??= show(options).finally(() => {
    making = null;
  });
  return making;
}

async function show(options) {
  let screen;
  try {
    screen = await CreditsScreen({
      ...options,
      onClose: () => {
        shown = null;
        options.onClose?.();
      },
    });
  } catch (error) {
    console.error('The painted credits could not be shown', error);
  }
  if (!screen) {
    openCredits({ onClose: options.onClose });
    return false;
  }
  if (!screen.closed) shown = screen;
  return true;
}
