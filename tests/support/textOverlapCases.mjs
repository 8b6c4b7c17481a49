// Small pages that show text drawn over text and its near misses, for the
// screen checks' rule on it in either engine: [case, body, the pairs found
// as "first second", each element named by its first class].
export const page = (body) => `<!doctype html><html lang="en"><title>t</title>
  <body style="margin:0;background:#fff;color:#000;font:16px/1.2 sans-serif">${body}</body></html>`;
// A row of three columns whose first cell holds a span of two moments,
// longer than its column; `cell` is the cells' own style.
export const row = (cell) => `<div style="display:grid;grid-template-columns:minmax(0,37fr) minmax(0,24fr) minmax(0,39fr);gap:8px;width:600px;font-size:11px;margin:10px">
  <span class="when" style="white-space:nowrap;${cell}">Wed, 16 Dec, 10:30 PM UTC - Thu, 17 Dec, 12:30 AM UTC</span>
  <span class="what" style="white-space:nowrap;${cell}">Moonrise · Bonus XP 3x</span>
  <span class="where" style="white-space:nowrap;${cell}">Every arena</span></div>`;
const at = (left, top, style = '') => `position:absolute;left:${left}px;top:${top}px;margin:0;white-space:nowrap;${style}`;
const words = `<p class="page" style="${at(20, 100)}">Words of the page beneath</p>`;

export const CASES = [
  ['two cells of a row, the first running on over the next', row('overflow:visible'), ['when what']],
  ['the same row, its cells hiding their overflow', row('overflow:hidden'), []],
  ['the same row, its cells clipping their overflow with an ellipsis', row('overflow:hidden;text-overflow:ellipsis'), []],
  ['two placed labels on one another', `<span class="one" style="${at(20, 20)}">First label</span><span class="two" style="${at(40, 24)}">Second label</span>`, ['one two']],
  ['two runs of one label on another label', `<span class="one" style="${at(20, 20)}">First <!-- a second run --> first</span><span class="two" style="${at(20, 24)}">Second label, a long one</span>`, ['one two']],
  ['words touching end to end and line to line', `<p style="${at(20, 20, 'white-space:normal;width:120px')}"><span class="one">Touching</span><span class="two">words</span> <span class="three">and a line beneath</span></p>`, []],
  ['labels a pixel into one another', `<span class="one" style="${at(20, 20, 'width:60px;overflow:hidden')}">Abcdefghijk</span><span class="two" style="${at(79, 20)}">Next</span>`, []],
  // Line boxes taller than the glyphs: the boxes meet, the glyphs do not.
  ['two close lines whose glyphs stay apart', `<div class="top" style="${at(20, 20, 'font-size:20px;line-height:20px')}">going up</div><div class="low" style="${at(20, 40, 'font-size:20px;line-height:20px')}">HOME</div>`, []],
  ['words under a panel with its own background', `${words}<div class="panel" style="${at(10, 90, 'width:300px;height:60px;background:#eef')}"><span class="on">A panel over them</span></div>`, []],
  // A faint background lets the words beneath show through.
  ['words under a faint panel', `${words}<div class="panel" style="${at(10, 96, 'width:300px;height:40px;background:rgba(230,230,255,.2)')}"><span class="on">A panel over them</span></div>`, ['page on']],
  ['words under a panel without a background', `${words}<div class="panel" style="${at(10, 96, 'width:300px;height:40px')}"><span class="on">A panel over them</span></div>`, ['page on']],
  ['words under a picture, other words over it', `${words}<canvas width="300" height="40" style="${at(10, 92, 'background:#555')}"></canvas><span class="on" style="${at(20, 100, 'color:#fff;background:#555')}">Words over the picture</span>`, []],
  ['words over a canvas', `<canvas width="300" height="60" style="${at(10, 90, 'background:#ccc')}"></canvas>${words}`, []],
  // A tooltip is meant to lie over the page, even one that lets it show through.
  ['a tooltip over the words', `${words}<div role="tooltip" class="tip" style="${at(10, 96, 'padding:4px;background:#333;color:#fff;pointer-events:none')}">A tip over the page</div>`, []],
  ['a see-through tooltip over the words', `${words}<div role="tooltip" class="tip" style="${at(10, 96, 'padding:4px;background:rgba(40,40,60,.3);pointer-events:none')}">A tip over the page</div>`, []],
  ['a modal dialog over the page, its backdrop dimming it', `${words}<div class="backdrop" style="position:fixed;inset:0;background:rgba(0,0,0,.4)"><div role="dialog" aria-modal="true" aria-label="Ask" class="ask" style="${at(20, 100, 'color:#fff')}">Leave the match now?</div></div>`, []],
  ['a label inside a button over the button\'s own word', `<button class="go" style="${at(20, 20, 'background:#234;color:#fff;border:0;font:inherit')}">Play<span class="again" style="position:absolute;left:0;top:0">Play</span></button>`, []],
  ['a button over the words', `${words}<button class="go" style="${at(40, 98, 'background:#234;color:#fff;border:0;font:inherit')}">Play</button>`, []],
  ['words a box clipped away', `<div style="${at(20, 20, 'width:40px;height:20px;overflow:hidden')}"><span class="hid" style="position:relative;left:60px">Hidden words</span></div><span class="seen" style="${at(80, 20)}">Seen words</span>`, []],
  ['words scrolled away', `<div class="scroller" style="${at(20, 20, 'width:200px;height:40px;overflow:auto;white-space:normal')}"><p style="margin:0;height:60px">Top</p><p class="gone" style="margin:0">Scrolled below</p></div><span class="seen" style="${at(20, 75)}">Just beneath the box</span>`, []],
  ['words drawn at no opacity', `${words}<span class="none" style="${at(20, 102, 'opacity:0')}">Not drawn at all</span>`, []],
  ['words hidden', `${words}<span class="none" style="${at(20, 102, 'visibility:hidden')}">Not drawn at all</span>`, []],
  ['words in no colour', `${words}<span class="none" style="${at(20, 102, 'color:transparent')}">Not drawn at all</span>`, []],
  // Panels the pointer passes through are drawn all the same.
  ['two labels of a display the pointer passes through, over a canvas', `<canvas width="300" height="60" style="${at(10, 10, 'background:#ccc')}"></canvas>
    <div style="${at(0, 0, 'inset:0;pointer-events:none')}"><span class="hp" style="${at(20, 20)}">Health 80</span><span class="mp" style="${at(40, 22)}">Mana 30</span></div>`, ['hp mp']],
  // A box in the flow paints its background before the text of the flow:
  // the first box's words overflowing into the next are drawn over it.
  ['a box\'s words running down over the next box\'s background and words', `<div style="width:200px;margin:10px"><div class="first" style="height:4px">The first box's words</div><div class="second" style="background:#eef">The second box's words</div></div>`, ['first second']],
];

// The text-overlap findings of `findings` as "first second".
export const overlapPairs = (findings) => findings.filter((f) => f.rule === 'text-overlap')
  .map((f) => f.element.split(' and ').map((e) => e.split(' ')[0].split('.')[1]).join(' '));
