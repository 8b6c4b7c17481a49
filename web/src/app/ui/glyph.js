// Small icons drawn as inline SVG in the text's colour, so that they show
// whatever fonts the machine has (an emoji font is not always there).
// `shapes`: [tag, attributes] pairs, in a `size` × `size` box.
const SVG_NS = 'http://www.w3.org/2000/svg';

export function svgGlyph(className, shapes, size = 16) {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('class', className);
  svg.setAttribute('viewBox', `0 0 ${size} ${size}`);
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  for (const [tag, attrs] of shapes) {
    const shape = document.createElementNS(SVG_NS, tag);
    for (const [name, value] of Object.entries({ fill: 'currentColor', ...attrs })) shape.setAttribute(name, value);
    svg.appendChild(shape);
  }
  return svg;
}
