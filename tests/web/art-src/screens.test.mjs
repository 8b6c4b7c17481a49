// The committed screen-art tree (tests/fixtures/mw-art/) against the script
// that draws it: every set's layout and image list as the script makes
// them, every picture they name present, and the hall holding what its
// pages and the painted frames look up in it.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { SCREENS, hallScreen, mageFigureSet } from '../../../web/art-src/screens.mjs';
import { makeScreenArt } from '../../../web/src/app/services/screenArt.js';
import { control, usableLayout } from '../../../web/src/app/ui/layout.js';

const tree = fileURLToPath(new URL('../../fixtures/mw-art/', import.meta.url));
const read = (path) => JSON.parse(readFileSync(`${tree}${path}`, 'utf8'));

test('each drawn set is committed as the script makes it, with every picture it names', () => {
  const index = read('index.json');
  for (const make of SCREENS) {
    const screen = make();
    const entry = index.screens[screen.name];
    assert.ok(entry, `${screen.name} is in the index`);
    assert.deepEqual(read(entry.layout), screen.layout, `${screen.name} layout`);
    assert.deepEqual(read(entry.images), { images: screen.images, blanks: screen.blanks ?? {} }, `${screen.name} images`);
    const named = [
      ...Object.values(screen.images).map((i) => i.src),
      ...Object.values(screen.blanks ?? {}).flatMap((states) => Object.values(states).map((i) => i.src)),
      ...screen.layout.layers.map((l) => l.file),
    ];
    for (const src of named) assert.ok(existsSync(`${tree}${screen.name}/${src}`), `${screen.name}/${src}`);
    assert.deepEqual(screen.files.map((f) => f.file).sort(), [...new Set(named)].sort(), `${screen.name}: every drawn file is named once`);
  }
});

test('the mage figures are committed as the script makes them: every view with its order mask, the skin masks where skin shows', () => {
  const { doc, files } = mageFigureSet();
  assert.deepEqual(read(read('index.json').mages.index), doc);
  for (const { file } of files) assert.ok(existsSync(`${tree}${file}`), file);
  for (const [mage, entry] of Object.entries(doc.mages)) {
    assert.deepEqual(Object.keys(entry.team).sort(), Object.keys(entry.files).sort(), `${mage}: an order mask for every drawn view`);
  }
});

test('the hall: a usable layout with the page layers, the back control and the blank plate the frames wear', () => {
  const screen = hallScreen();
  const art = makeScreenArt('hall', screen.layout, { images: screen.images, blanks: screen.blanks }, 'r1');
  assert.ok(usableLayout(art.layout));
  const layerFiles = screen.layout.layers.map((l) => l.file);
  for (const file of ['layers/logo.png', 'layers/heading.png', 'layers/rankings.png']) {
    assert.ok(layerFiles.includes(file), file);
    assert.equal(art.img(file)?.url, `/mw-art/hall/${file}?v=r1`);
  }
  const back = control(art.layout, 'back');
  assert.ok(back?.states?.rest?.full && art.img(back.states.rest.full), 'the back control has its rest look');
  for (const [state, selected] of [['rest', false], ['hover', false], ['rest', true], ['disabled', false]]) {
    assert.ok(art.blank('back', state, selected)?.url, `blank back ${state}${selected ? ' selected' : ''}`);
  }
  // The title is written at the stage's title anchor in the hall's own style.
  assert.deepEqual(screen.layout.text[0].anchor, [332, 24]);
});
