// The mage figures the character screens show: a mage's portrait drawn from
// its body pack when the server has one, else a view of the screen art's
// figure, painted with a chosen skin tone where the art gives a skin mask
// and with an order's colours where it gives an order mask, and the
// placeholder figures of the Sanctum art.
import { dom } from '../../ui/dom.js';
import { toneColours } from '../../../../engine/src/game/classes/magesTable.js';
import { bodyPacks } from '../../../../engine/src/art/packs/bodyPacks.js';
import { BodyPreview, WalkTicker, showPortrait, viewTurner } from '../../../../engine/src/art/portraits.js';
import { lookRegistry } from '../../../../engine/src/game/lookRegistry.js';
import { orderFigureRamp, paintOrderColours } from './orderFigureColours.js';

const paintedFigures = new Map();

function loadImage(url) {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

// The figure with an order's colours painted through its order mask
// (`team`: {url, palette}) and the skin mask's shades multiplied by a tone's
// colour laid over it (`skin`: {url, colour}); a mask that cannot load is
// left out, and the plain figure stays when the figure itself cannot.
async function painted(bodyUrl, skin, team) {
  const [body, skinImg, teamImg] = await Promise.all([loadImage(bodyUrl), skin && loadImage(skin.url), team && loadImage(team.url)]);
  if (!body || (!skinImg && !teamImg)) return bodyUrl;
  const w = body.naturalWidth;
  const h = body.naturalHeight;
  const canvas = (image) => {
    const c = Object.assign(document.createElement('canvas'), { width: w, height: h });
    const context = c.getContext('2d', { willReadFrequently: true });
    if (image) context.drawImage(image, 0, 0, w, h);
    return [c, context];
  };
  const [out, o] = canvas(body);
  try {
    if (teamImg) {
      const pixels = o.getImageData(0, 0, w, h);
      const mask = canvas(teamImg)[1].getImageData(0, 0, w, h);
      if (paintOrderColours(pixels.data, mask.data, team.palette)) o.putImageData(pixels, 0, 0);
    }
    if (skinImg) {
      const [tint, t] = canvas(skinImg);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = skin.colour;
      t.fillRect(0, 0, w, h);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(skinImg, 0, 0, w, h);
      o.drawImage(tint, 0, 0);
    }
    return out.toDataURL('image/png');
  } catch {
    return bodyUrl;
  }
}

// The mages whose body packs the server lists. An empty answer (no list, or
// it could not be read) is asked again after a while, not at every figure.
const LISTED_RETRY_MS = 30000;
let listed;
function listedMages(now = Date.now()) {
  if (!listed || (listed.empty && now - listed.at > LISTED_RETRY_MS)) {
    const entry = { at: now, empty: false };
    entry.promise = bodyPacks.available().then((keys) => {
      entry.empty = keys.length === 0;
      return keys;
    }, () => {
      entry.empty = true;
      return [];
    });
    listed = entry;
  }
  return listed.promise;
}

// Where figureView draws from; tests give their own.
export const figureSources = {
  listed: () => listedMages(),
  turner: (mage, tone, options) => viewTurner(mage, tone, undefined, options),
};

// The body pack's portrait of a mage ({url, mirror, name, hd, steps}) in a
// palette's colours, HD where the server has the figure images: its still
// front image in view 0, or with `step` its walk at that step (`steps`
// walk steps in all); nothing when the server lists no pack for it or the
// pack fails.
async function packView(mageId, view, tone, palette, onBetter, sources, step) {
  if (!mageId || !(await sources.listed()).includes(mageId)) return undefined;
  const walking = step !== undefined;
  const turner = await sources.turner(mageId, tone, { still: !walking, onLoad: onBetter });
  const frame = await turner?.frame(view, palette, walking ? step : 0);
  if (!frame?.url) return undefined;
  const out = { url: frame.url, mirror: Boolean(frame.mirror), name: turner.name, hd: Boolean(frame.hd) };
  return walking ? { ...out, steps: turner.steps } : out;
}

// {url, mirror, name, hd?} of a mage's figure in a view (0 the front) with a
// skin tone (nothing: the mage's own) and in a `palette`'s colours
// ("neutral", "cinder", "moon" or "reed"), or nothing when the mage has no
// figure: from its body pack when listed, else from the screen art
// `figures`, whose own picture for the palette is taken when it has one,
// else its figure with the order's colours painted through its order mask.
// `onBetter` hears when sharper (HD) art has arrived, so that the caller
// can ask again. With `step` the figure walks: a body pack's walk at that
// step, with its number of `steps` (the screen art's figures do not walk).
export async function figureView(figures, mageId, view = 0, tone = undefined, { palette = 'neutral', onBetter, sources = figureSources, step } = {}) {
  const fromPack = await packView(mageId, view, tone, palette, onBetter, sources, step).catch(() => undefined);
  if (fromPack) return fromPack;
  const figure = figures?.get?.(mageId);
  if (!figure) return undefined;
  const frame = figure.frame(view, palette);
  if (!frame?.url) return undefined;
  const colour = tone ? toneColours[tone] : undefined;
  const skin = colour && frame.skin ? { url: frame.skin, colour } : undefined;
  const ownPicture = palette === 'neutral' || frame.url !== figure.frame(view, 'neutral')?.url;
  const team = !ownPicture && frame.team && orderFigureRamp(palette) ? { url: frame.team, palette } : undefined;
  if (!skin && !team) return { url: frame.url, mirror: frame.mirror, name: figure.name };
  const key = `${frame.url}|${skin?.url}|${colour}|${team?.url}|${team?.palette}`;
  if (!paintedFigures.has(key)) paintedFigures.set(key, painted(frame.url, skin, team));
  return { url: await paintedFigures.get(key), mirror: frame.mirror, name: figure.name };
}

// An image element showing a figure view (mirrored where the art says so).
export function figureImage(view, className = 'mw-figure') {
  const img = dom('img', { class: className, alt: '', draggable: 'false' });
  showFigure(img, view);
  return img;
}

// A large figure that plays its walk steps: `show(load)` draws
// `load(step)` (a promise of a figure view) in the image and, while the
// view has more than one step, a WalkTicker steps it every 160 ms until the
// image leaves the page (still with reduced motion). A later `show`
// replaces an earlier one's figure; the walk goes on from its step.
export class WalkingFigure {
  #ticker;
  #round = 0;

  // `ticker`: the WalkTicker's options (tests give timers).
  constructor(img, ticker = {}) {
    this.img = img;
    this.#ticker = new WalkTicker(img, ticker);
  }

  get running() {
    return this.#ticker.running;
  }

  show(load) {
    const round = ++this.#round;
    this.#ticker.start((step) => {
      Promise.resolve(load(step)).then((view) => {
        if (round !== this.#round) return;
        showFigure(this.img, view);
        if (!(view?.steps > 1)) this.#ticker.stop();
      }, () => {});
    });
  }

  stop() {
    this.#round += 1;
    this.#ticker.stop();
  }
}

export function showFigure(img, view) {
  if (view?.url) {
    showPortrait(img, view);
    img.hidden = false;
  } else {
    img.removeAttribute('src');
    img.hidden = true;
  }
  img.classList.toggle('mirror', Boolean(view?.mirror));
}

// A body preview of a reward look (by look id) for a class, drawn from the
// game files `store`: large (walking, turning as the pointer passes) or
// small (still). Nothing without the game files or for an unknown look; a
// look whose body cannot be built stays an empty 1 × 1 canvas.
// `scale` sizes the small one (1 by default).
export function lookFigure(store, cls, lookId, { big = false, label = '', scale = 1 } = {}) {
  const look = lookRegistry.byId(lookId);
  if (!store || !look) return undefined;
  const preview = new BodyPreview(store, big
    ? { walk: true, turnOnHover: true, scale: 2, className: 'mw-look-figure mw-look-figure-big' }
    : { scale, className: 'mw-look-figure' });
  preview.show(cls ?? 0, look.model, label || look.name, look.art);
  return preview.el;
}
