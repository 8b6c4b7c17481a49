// A small chat-bubble glyph drawn beside the Discord sign-in labels.
import { svgGlyph } from '../ui/glyph.js';

const BUBBLE = 'M3 3h10a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2H8l-3 2.5V12H3a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z';

export function discordGlyph() {
  const eye = (cx) => ['circle', { cx, cy: '7.5', r: '1.1', fill: 'var(--vq-surface, #1d2938)' }];
  return svgGlyph('discord-glyph', [['path', { d: BUBBLE }], eye('5.5'), eye('10.5')]);
}
