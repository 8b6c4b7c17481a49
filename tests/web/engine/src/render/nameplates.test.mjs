// Name plates: which billboards offer one, where the plates go and how they
// avoid each other, what is drawn (cut texts, outlines, shadows, marks, bars,
// statuses, laurels), the overlay's clearing and hiding, and the laurel's
// geometry and SVG icon.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  placeNameplates, plateCandidate, outlineWidth, paintNameplates, drawNameplates, drawStatusIcon, drawMarkAndBar,
  drawLaurel, laurelGeometry, laurelSvg, markMetrics,
} from "../../../../../web/engine/src/render/nameplates.js";
import { recordingCanvas, textWidth } from "../fixtures/recordingCanvas.js";

const W = 12; // the name font size of a 1:1 view
const view = (surface = () => Infinity) => ({ width: 200, height: 150, surfaceDepth: surface });
const plate = (over = {}) => ({ text: "Ash", color: "#f00", ...over });

test("three plates on one spot stack at three heights; a fourth is not shown; minor plates go last", () => {
  const item = (depth, minor = false) => ({ x: 100, y: 80, width: 40, depth, minor });
  const placed = placeNameplates([item(30), item(10), item(20), item(40)], W);
  assert.deepEqual(placed.map((p) => [p.index, p.y]), [[1, 80], [2, 64], [0, 48]], "nearest first, one line (w + 4) up each");
  assert.deepEqual(placed[0].box, { x: 78, y: 66, w: 44, h: 16 });
  const withMinor = placeNameplates([item(50), item(5, true), item(60)], W);
  assert.deepEqual(withMinor.map((p) => [p.index, p.y]), [[0, 80], [2, 64], [1, 48]], "the near minor plate waits");
  const apart = placeNameplates([{ x: 40, y: 80, width: 40, depth: 1 }, { x: 84, y: 80, width: 40, depth: 2 }], W);
  assert.deepEqual(apart.map((p) => p.y), [80, 80], "boxes that only touch do not overlap");
});

test("a billboard offers its plate above its head, unless dying, beyond 2,048 units or off the image", () => {
  const b = { nameplate: plate() };
  assert.deepEqual(plateCandidate(b, 99.6, 120, 50, 300, view()), { plate: b.nameplate, x: 100, y: 67, height: 50, depth: 300 });
  assert.equal(plateCandidate(b, 100, 40, 50, 300, view()).y, 12, "never above row 12");
  const cases = [
    [{ nameplate: plate(), dying: true }, 100, 300, "dying"],
    [{}, 100, 300, "no plate"],
    [b, 100, 2048.5, "too far"],
    [b, -0.6, 300, "left of the image"],
    [b, 199.5, 300, "right of the image"],
  ];
  for (const [billboard, column, depth, why] of cases) assert.equal(plateCandidate(billboard, column, 120, 50, depth, view()), undefined, why);
  assert.ok(plateCandidate(b, 100, 120, 50, 2048, view()), "2,048 itself shows");
  assert.equal(plateCandidate(b, 100, 400, 50, 300, view()), undefined, "baseline below the image's bottom");
  const wall = view((x, y) => (x === 100 && y === 67 ? 250 : Infinity));
  assert.ok(plateCandidate(b, 100, 120, 50, 300, wall), "drawn billboards always offer theirs");
  assert.equal(plateCandidate(b, 100, 120, 50, 300, wall, true), undefined, "a label behind a nearer surface");
  assert.ok(plateCandidate(b, 100, 120, 50, 240, wall, true), "a label in front of it");
});

test("names keep their first 32 characters and second lines their first 34; outlines are stroked, other text shadowed", () => {
  const canvas = recordingCanvas();
  const long = "N".repeat(40);
  const sub = "s".repeat(40);
  paintNameplates(canvas.getContext("2d"), [
    { plate: plate({ text: long, sub }), x: 100, y: 100, depth: 1 },
    { plate: plate({ text: "Outlined", outline: "#0f0", color: "#ff0" }), x: 400, y: 100, depth: 2 },
  ], { size: W, shadow: "#010" });
  const texts = canvas.drawn("fillText");
  const [name, nameShadow] = [texts.find((c) => c.args[0] === "N".repeat(32) && c.fillStyle === "#f00"), texts.find((c) => c.args[0] === "N".repeat(32) && c.fillStyle === "#010")];
  assert.ok(name && nameShadow, "the name, cut, over its shadow");
  assert.deepEqual([nameShadow.args[1] - name.args[1], nameShadow.args[2] - name.args[2]], [1, 1]);
  const m = Math.max(9, Math.round(0.8 * W));
  assert.equal(name.args[2], 100 - (m + 2), "raised by the second line");
  assert.equal(name.font, "600 12px system-ui, sans-serif");
  assert.deepEqual([name.textAlign, name.textBaseline], ["center", "bottom"]);
  const second = texts.find((c) => c.args[0] === "s".repeat(34) && c.fillStyle === "#f00");
  assert.ok(second, "the second line, cut");
  assert.equal(second.globalAlpha, 0.85);
  assert.equal(second.font, `italic 500 ${m}px system-ui, sans-serif`);
  assert.equal(second.args[2], 100, "below the name");
  const stroke = canvas.drawn("strokeText");
  assert.deepEqual(stroke.map((c) => [c.args[0], c.strokeStyle, c.lineWidth, c.lineJoin]), [["Outlined", "#0f0", outlineWidth(W), "round"]]);
  assert.deepEqual(texts.filter((c) => c.args[0] === "Outlined").map((c) => c.fillStyle), ["#ff0"], "no shadow under an outline");
  assert.deepEqual([3, 14, 16, 35].map(outlineWidth), [3, 4, 5, 10]);
});

test("the mark stands left of the text and laurel, the bar under the text; both framed in the shadow colour", () => {
  const canvas = recordingCanvas();
  const ctx = canvas.getContext("2d");
  const tw = 50;
  const p = plate({ mark: "C", markColor: "#00f", bar: 0.25, barColor: "#0f0" });
  const boxes = drawMarkAndBar(ctx, p, 100, 60, W, "#111", tw, 16);
  const s = markMetrics(W).mark;
  const sx = Math.round(100 - tw / 2 - 16 - 3 - s);
  const rects = canvas.drawn("fillRect").map((c) => [c.fillStyle, ...c.args]);
  assert.deepEqual(rects, [
    ["#111", sx - 1, 60 - s - 2, s + 2, s + 2],
    ["#00f", sx, 60 - s - 1, s, s],
    ["#111", 100 - 25 - 1, 61, 52, markMetrics(W).bar + 2],
    ["#0f0", 75, 62, Math.round(50 * 0.25), markMetrics(W).bar],
  ]);
  const mark = canvas.drawn("fillText")[0];
  assert.deepEqual([mark.args[0], mark.fillStyle, mark.textBaseline], ["C", "#111", "middle"]);
  assert.equal(boxes.length, 2);
  for (const [width, drawnWidth] of [[5, 28], [200, 72]]) {
    const c = recordingCanvas();
    drawMarkAndBar(c.getContext("2d"), plate({ bar: 2 }), 100, 60, W, "#111", width, 0);
    assert.equal(c.drawn("fillRect")[1].args[2], drawnWidth, "bar width held to 28..72, the fill to a full bar");
  }
});

test("a status shows its text until its image has loaded", () => {
  const img = { complete: false, naturalWidth: 0 };
  const canvas = recordingCanvas();
  const ctx = canvas.getContext("2d");
  drawStatusIcon(ctx, { img, text: "Stun", color: "#e6b3ff" }, 100, 80, W, "#000");
  const text = canvas.drawn("fillText").map((c) => [c.args[0], c.fillStyle, c.args[2], c.font]);
  const px = Math.max(9, Math.round(0.85 * W));
  assert.deepEqual(text, [["Stun", "#000", 80 - W - 2 - 2 + 1, `700 ${px}px system-ui, sans-serif`], ["Stun", "#e6b3ff", 80 - W - 4, `700 ${px}px system-ui, sans-serif`]]);
  assert.equal(canvas.drawn("drawImage").length, 0);
  Object.assign(img, { complete: true, naturalWidth: 64 });
  drawStatusIcon(ctx, { img, text: "Stun" }, 100, 80, W, "#000");
  const s = Math.round(1.7 * W);
  assert.deepEqual(canvas.drawn("drawImage")[0].args, [img, Math.round(100 - s / 2), 80 - W - 2 - 1 - s, s, s]);
});

test("the overlay: previous boxes cleared, hidden with no plate, shown again with one", () => {
  const overlay = recordingCanvas(400, 300);
  const options = { overlay, canvas: recordingCanvas(), outputWidth: 200, nameScale: 1.5 };
  const plates = [{ plate: plate({ text: "Ash" }), x: 100, y: 100, depth: 5 }];
  assert.equal(drawNameplates(plates, options), 1);
  assert.equal(overlay.style.visibility, "visible");
  const name = overlay.drawn("fillText").at(-1);
  const size = Math.round(Math.min(16, 12 * 2)) * 1.5;
  assert.equal(name.font, `600 ${size}px system-ui, sans-serif`, "font scaled by the overlay's size and name scale");
  assert.deepEqual([name.args[1], name.args[2]], [200, 200], "positions in overlay pixels");
  assert.equal(overlay.drawn("clearRect").length, 0);
  assert.equal(drawNameplates([], options), 0);
  assert.equal(overlay.style.visibility, "hidden");
  const cleared = overlay.drawn("clearRect");
  assert.ok(cleared.length > 0);
  const textBox = cleared[0].args;
  const tw = textWidth("Ash", name.font);
  assert.ok(textBox[0] <= 200 - tw / 2 - 2 && textBox[0] + textBox[2] >= 200 + tw / 2 + 2, "the name's box with its margin");
  drawNameplates(plates, options);
  assert.equal(overlay.style.visibility, "visible");
});

test("without an overlay plates go on the view canvas, except in the transposed layout", () => {
  const canvas = recordingCanvas(200, 150);
  const plates = [{ plate: plate(), x: 50, y: 50, depth: 5 }];
  assert.equal(drawNameplates(plates, { canvas, outputWidth: 100 }), 1);
  assert.equal(canvas.drawn("fillText").at(-1).font, "600 16px system-ui, sans-serif", "12 x 2, held to 16");
  const turned = recordingCanvas(150, 200);
  assert.equal(drawNameplates(plates, { canvas: turned, outputWidth: 100, transposed: true }), 0);
  assert.equal(turned.calls.length, 0);
  const small = recordingCanvas(50, 40);
  drawNameplates(plates, { canvas: small, outputWidth: 100 });
  assert.equal(small.drawn("fillText").at(-1).font, "600 11px system-ui, sans-serif", "at least 11");
});

test("a laurel sits left of the name; small wreaths below 15 pixels", () => {
  const canvas = recordingCanvas();
  paintNameplates(canvas.getContext("2d"), [{ plate: plate({ laurel: "#fc0" }), x: 100, y: 100, depth: 1 }], { size: W });
  const ellipses = canvas.drawn("ellipse");
  assert.equal(ellipses.length, 2 * 10, "a small wreath (size 13) and its shadow");
  assert.deepEqual([...new Set(ellipses.map((e) => e.fillStyle))], ["#000", "#fc0"]);
  const full = recordingCanvas();
  drawLaurel(full.getContext("2d"), 0, 0, 20, "#fc0");
  assert.equal(full.drawn("ellipse").length, 18, "full wreath, no shadow");
  const k = Math.min(1.8, Math.max(1, 20 / 20));
  assert.equal(full.drawn("stroke")[0].lineWidth, 1.2 * k);
  assert.equal(full.drawn("ellipse")[0].args[3], Math.min(0.6 * 2.3, 0.95 * k));
});

test("laurel geometry: two stems, leaves in pairs along them and a tip leaf at each end", () => {
  const full = laurelGeometry([0.2, 0.42, 0.64, 0.84], { rx: 2.3, ry: 0.95, offset: 1.9 });
  assert.equal(full.stems.length, 2);
  assert.equal(full.leaves.length, 18);
  assert.deepEqual(full.stems[0], { from: [10.5, 21.5], control: [1.5, 18], to: [5.5, 3.5] });
  const tip = full.leaves[8];
  const end = Math.atan2(3.5 - 18, 5.5 - 1.5);
  assert.ok(Math.abs(tip.cx - (5.5 + 1.7 * Math.cos(end))) < 1e-9 && Math.abs(tip.angle - end) < 1e-9);
  assert.deepEqual([tip.rx, tip.ry], [0.95 * 2.3, 0.95 * 1.05], "0.95 rx (under 2.2) and 1.05 ry");
  const [a, b] = full.leaves;
  assert.ok(Math.abs(b.angle - a.angle - 1.24) < 1e-9, "a pair turns 0.62 each way");
  const small = laurelGeometry([0.3, 0.66], { rx: 3.3, ry: 1.55, offset: 2.6 });
  assert.equal(small.leaves.length, 10);
  assert.ok(Math.abs(small.leaves[4].rx - Math.min(0.95 * 3.3, 2.2)) < 1e-12);
});

test("the laurel icon: its label stripped of &, <, > and quotes, hidden without one, small and full wreaths", () => {
  const svg = laurelSvg("badge-laurel", 'Honoured <b>"&</b> mage');
  assert.match(svg, /^<svg [^>]*class="badge-laurel" viewBox="0 0 24 24" focusable="false" role="img" aria-label="Honoured b\/b mage">/);
  assert.equal((svg.match(/<path /g) ?? []).length, 2);
  assert.equal((svg.match(/<ellipse /g) ?? []).length, 18);
  assert.match(svg, /stroke-width="1\.2"/);
  assert.match(svg, /<path d="M10\.5 21\.5 Q1\.5 18 5\.5 3\.5"\/>/);
  assert.ok(!/\d\.\d{3}/.test(svg), "two decimals at most");
  const small = laurelSvg(undefined, undefined, true);
  assert.match(small, /class="laurel"[^>]*aria-hidden="true"/);
  assert.match(small, /stroke-width="1\.7"/);
  assert.equal((small.match(/<ellipse /g) ?? []).length, 10);
  const leaf = laurelGeometry([0.3, 0.66], { rx: 3.3, ry: 1.55, offset: 2.6 }).leaves[0];
  const r = (v) => String(Math.round(v * 100) / 100);
  assert.ok(small.includes(`<ellipse cx="${r(leaf.cx)}" cy="${r(leaf.cy)}" rx="3.3" ry="1.55" transform="rotate(${r((leaf.angle * 180) / Math.PI)} ${r(leaf.cx)} ${r(leaf.cy)})"/>`));
});
