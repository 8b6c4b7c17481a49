// The mage figures the character screens show: a view of a mage's figure
// art, painted with a chosen skin tone where the art gives a skin mask, and
// the placeholder figures of the Sanctum art.
import { dom } from '../ui/dom.js';
import { toneColours } from '../../../engine/src/magesTable.js';

const painted = new Map();

function loadImage(url) {
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

// The figure with the skin mask's shades multiplied by the tone's colour
// laid over it; the plain figure when either image cannot load.
async function withTone(bodyUrl, skinUrl, colour) {
  const [body, skin] = await Promise.all([loadImage(bodyUrl), loadImage(skinUrl)]);
  if (!body || !skin) return bodyUrl;
  const w = body.naturalWidth;
  const h = body.naturalHeight;
  const tint = Object.assign(document.createElement('canvas'), { width: w, height: h });
  const t = tint.getContext('2d');
  t.drawImage(skin, 0, 0, w, h);
  t.globalCompositeOperation = 'multiply';
  t.fillStyle = colour;
  t.fillRect(0, 0, w, h);
  t.globalCompositeOperation = 'destination-in';
  t.drawImage(skin, 0, 0, w, h);
  const out = Object.assign(document.createElement('canvas'), { width: w, height: h });
  const o = out.getContext('2d');
  o.drawImage(body, 0, 0);
  o.drawImage(tint, 0, 0);
  try {
    return out.toDataURL('image/png');
  } catch {
    return bodyUrl;
  }
}

// {url, mirror, name} of a mage's figure in a view (0 the front) with a skin
// tone (nothing: the mage's own), or nothing when the mage has no figure.
export async function figureView(figures, mageId, view = 0, tone = undefined) {
  const figure = figures?.get?.(mageId);
  if (!figure) return undefined;
  const frame = figure.frame(view, 'neutral');
  if (!frame?.url) return undefined;
  const colour = tone ? toneColours[tone] : undefined;
  if (!colour || !frame.skin) return { url: frame.url, mirror: frame.mirror, name: figure.name };
  const key = `${frame.url}|${frame.skin}|${colour}`;
  if (!painted.has(key)) painted.set(key, withTone(frame.url, frame.skin, colour));
  return { url: await painted.get(key), mirror: frame.mirror, name: figure.name };
}

// An image element showing a figure view (mirrored where the art says so).
export function figureImage(view, className = 'mw-figure') {
  const img = dom('img', { class: className, alt: '', draggable: 'false' });
  showFigure(img, view);
  return img;
}

export function showFigure(img, view) {
  if (view?.url) {
    if (img.getAttribute('src') !== view.url) img.src = view.url;
    img.hidden = false;
  } else {
    img.removeAttribute('src');
    img.hidden = true;
  }
  img.classList.toggle('mirror', Boolean(view?.mirror));
}
