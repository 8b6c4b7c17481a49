// A small chat-bubble glyph drawn beside the Discord sign-in labels.
const SVG_NS = 'http://www.w3.org/2000/svg';

export function discordGlyph() {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('class', 'discord-glyph');
  const path = document.createElementNS(SVG_NS, 'path');
  path.setAttribute('d', 'M3 3h10a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2H8l-3 2.5V12H3a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z');
  path.setAttribute('fill', 'currentColor');
  svg.appendChild(path);
  for (const cx of ['5.5', '10.5']) {
    const eye = document.createElementNS(SVG_NS, 'circle');
    eye.setAttribute('cx', cx);
    eye.setAttribute('cy', '7.5');
    eye.setAttribute('r', '1.1');
    eye.setAttribute('fill', 'var(--vq-surface, #1d2938)');
    svg.appendChild(eye);
  }
  return svg;
}
