// The figures of season rewards as the ranks screens and the quests panel
// show them: a look's body preview drawn from the game files, a spell skin's
// flight-and-impact preview, and a mage's still figure. Each gives an
// element, or nothing where no such preview can be made.
import { dom } from '../../ui/dom.js';
import { mageFigures } from '../../services/screenArt.js';
import { figureView, lookFigure, showFigure } from './figures.js';
import { SkinPreview } from '../spells/skinPreview.js';
import { skinArt } from '../spells/spellSkinPanel.js';
import { rewardFigureTexts as T } from '../seasonsTable.js';

// A mage's still figure: the screen art's figure of the mage at once
// (`figures`, when known), the portrait from its body pack in its place
// when the server has one; hidden until either shows.
export function mageFigureOf(figures) {
  return (mage) => {
    const url = figures?.get(mage?.id)?.frame(0, 'neutral')?.url;
    const img = dom('img.mw-ranks-figure', { alt: '', draggable: 'false' });
    img.style.objectFit = 'contain';
    if (url) img.setAttribute('src', url);
    else img.hidden = true;
    if (mage?.id) figureView(undefined, mage.id, 0).then((view) => { if (view) showFigure(img, view); }, () => {});
    return img;
  };
}

// The figure hooks of the ranks screen: `store` the game files, `cls` ()
// the class whose body wears a look (0 without a character).
export function rankFigures(store, cls = () => 0) {
  return {
    lookFigure: (look, big) => lookFigure(store, cls(), look?.id, { big, label: look?.name ?? '' }),
    skinFigure: (skin, size) => skinFigure(skin, size, size >= T.tipSkinSize ? T.tipSkinLabel(skin?.name ?? '') : skin?.name ?? ''),
  };
}

function skinFigure(skin, size, label = skin?.name ?? '') {
  if (!skin) return undefined;
  const preview = new SkinPreview(size, 'mw-reward-skin');
  preview.show(skinArt(skin), label, false);
  return preview.el;
}

// The quests panel's reward previews: a look at half scale, a spell skin at
// 28 units, a mage's first frame once it has loaded.
export function questPreviews(store, cls = () => 0) {
  let figures;
  const mage = (reward) => {
    figures ??= mageFigures().catch(() => undefined);
    const img = mageFigureOf(undefined)(reward.mage);
    figures.then((f) => {
      const url = f?.get(reward.mage?.id)?.frame(0, 'neutral')?.url;
      if (url && !img.getAttribute('src')) showFigure(img, { url });
    }, () => {});
    return img;
  };
  return {
    look: (reward) => lookFigure(store, cls(), reward.look?.id, { scale: T.questLookScale, label: reward.name }),
    skin: (reward) => skinFigure(reward.skin, T.questSkinSize, T.skinLabel(reward.name)),
    mage,
  };
}
