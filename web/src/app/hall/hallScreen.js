// What the Hall, calendar and leaderboard pages share on the "hall" art:
// opening the screen with its title, and the page over it that PageDown,
// PageUp and (where the page allows) a swipe across it turn.
import { dom } from '../ui/dom.js';
import { overlayStage } from '../ui/dialogs/overlay.js';
import { backButton, openHallStage } from '../seasons/seasonScreens.js';
import { pagePlate, viewPlates } from './hallPlates.js';

// The art's layers the pages draw; its others belong to other screens.
const KEPT_LAYERS = ['layers/rankings.png', 'layers/page-strip.png'];
const SWIPE_PX = 60;

// The opened screen {stage, layout, art…} of class `className` titled
// `title`; null without the art, `artMissing` warned.
export function openHallScreen(className, title, artMissing) {
  return openHallStage(className, title, artMissing, { skipLayer: (l) => !KEPT_LAYERS.includes(l.file) });
}

// The head of a page of views (the Hall's and the calendar's): the top
// line's two ends, the list heading, the note (a status line), the rule and
// one plate per view, choosing it by `choose` (id); their classes start
// with `cls`, `names` {left, right, head} end the first three's.
export function viewsHead(opened, cls, names, views, choose) {
  const put = (tag, name, rect, attributes) => opened.stage.put(dom(`${tag}.${cls}-${name}`, attributes), rect);
  return {
    left: put('p', names.left, [38, 52, 360, 18]),
    right: put('p', names.right, [400, 52, 202, 18]),
    head: put('p', names.head, [38, 120, 564, 18]),
    note: put('p', 'note', [38, 362, 564, 18], { role: 'status' }),
    rule: put('p', 'rule', [38, 392, 564, 30]),
    plates: viewPlates(opened, `${cls}-view`, views, (i) => [38 + i * 142, 80, 136, 24], choose),
  };
}

// The foot of every page: the page counter between the art's page arrows
// turning it by `turn` (by), and the way back calling `close`; classes
// `${cls}-page`, `-prev`, `-next` and `-back`, `labels` {previous, next,
// back}.
export function pageFoot(opened, cls, labels, { turn, close }) {
  const counter = opened.stage.put(dom(`span.${cls}-page`), [270, 444, 100, 18]);
  const prev = pagePlate(opened, 'previous', `${cls}-prev`, labels.previous, [234, 442, 32, 22], () => turn(-1));
  const next = pagePlate(opened, 'next', `${cls}-next`, labels.next, [374, 442, 32, 22], () => turn(1));
  backButton(opened, `${cls}-back`, close).el.title = labels.back;
  return { counter, prev, next };
}

// The page over `stage`: `turn` (by) turns it, `keys` (e) answers other keys
// (true: handled), `onClose` runs once it closes, `swipe` lets a swipe turn it.
export function hallOverlay(stage, { turn, onClose, keys = () => false, swipe = false }) {
  const screen = overlayStage(stage, {
    className: 'mw-hall-page',
    onClose,
    keys: (e) => {
      if (e.key === 'PageDown' || e.key === 'PageUp') {
        e.preventDefault();
        turn(e.key === 'PageDown' ? 1 : -1);
        return true;
      }
      return keys(e);
    },
  });
  if (swipe) {
    let swipeX;
    stage.root.addEventListener('pointerdown', (e) => { swipeX = e.clientX; });
    stage.root.addEventListener('pointerup', (e) => {
      if (swipeX === undefined) return;
      const dx = e.clientX - swipeX;
      swipeX = undefined;
      if (Math.abs(dx) > SWIPE_PX) turn(dx < 0 ? 1 : -1);
    });
  }
  return screen;
}
