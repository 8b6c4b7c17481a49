// The interface kit in a real page: the painted stage, plates, dialogs, menus,
// keyboard focus, text fitting, and text that must never become markup.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { kitSuite, EVIL } from './kitPage.mjs';

const suite = kitSuite();

const kit = (t, viewport) => suite.open(t, viewport ? { viewport } : {});

for (const [viewport, scale, left, top] of [[{ width: 1280, height: 960 }, 2, 0, 0], [{ width: 1920, height: 1080 }, 2.25, 240, 0], [{ width: 800, height: 800 }, 1.25, 0, 100]]) {
  test(`the stage scales the canvas by ${scale} in a ${viewport.width} × ${viewport.height} window`, async (t) => {
    const page = await kit(t, viewport);
    const got = await page.evaluate(async () => {
      const { openPaintedScreen } = await import('/__kit/src/app/ui/stage.js');
      const { stage } = await openPaintedScreen('kit', 'mw-test');
      document.body.appendChild(stage.root);
      const c = stage.canvas.getBoundingClientRect();
      const w = stage.root.querySelector('.mw-wide').getBoundingClientRect();
      return {
        scale: stage.scale,
        custom: stage.root.style.getPropertyValue('--mw-scale'),
        canvas: [c.left, c.top, c.width, c.height],
        wide: [w.left, w.width, w.height],
        layers: stage.root.querySelectorAll('img.mw-layer-panel').length,
        bg: stage.root.querySelectorAll('img.mw-bg').length,
        hint: document.querySelectorAll('.mw-rotate-hint').length,
      };
    });
    assert.equal(got.scale, scale);
    assert.equal(Number(got.custom), scale);
    assert.deepEqual(got.canvas.map((v) => Math.round(v * 100) / 100), [left, top, 640 * scale, 480 * scale]);
    // The wide background is centred on the canvas and 4/3 of its width.
    assert.ok(Math.abs(got.wide[0] - (left - (640 / 6) * scale)) < 0.1);
    assert.ok(Math.abs(got.wide[1] - (640 * 4 / 3) * scale) < 0.1);
    assert.equal(got.layers, 1);
    assert.equal(got.bg, 1);
    assert.equal(got.hint, 1);
  });
}

test('the stage refits when the window is resized', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    const { openPaintedScreen } = await import('/__kit/src/app/ui/stage.js');
    window.kitStage = (await openPaintedScreen('kit')).stage;
    document.body.appendChild(window.kitStage.root);
  });
  await page.setViewportSize({ width: 640, height: 960 });
  await page.waitForFunction(() => window.kitStage.scale === 1);
  assert.equal(await page.evaluate(() => window.kitStage.canvas.getBoundingClientRect().top), 240);
});

test('plates fall back to the rest look, and without art show only their label', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { openPaintedScreen, Plate, StageControl } = await import('/__kit/src/app/ui/stage.js');
    const { art, stage, layout } = await openPaintedScreen('kit');
    document.body.appendChild(stage.root);
    const plain = new Plate(art, stage.canvas, { spec: { id: 'plain', label: 'Plain', hitRect: [10, 300, 80, 20] } });
    const bare = new Plate(art, stage.canvas, { spec: { id: 'nothing', label: 'Bare', hitRect: [10, 330, 80, 20] } });
    let clicks = 0;
    const ctrl = new StageControl(stage, layout.controls[0], () => { clicks += 1; });
    plain.el.dispatchEvent(new PointerEvent('pointerenter'));
    ctrl.button.dispatchEvent(new PointerEvent('pointerenter'));
    const shownCtrl = [...stage.root.querySelectorAll('img.mw-ctrl-go')].filter((i) => i.style.display !== 'none').map((i) => i.className);
    ctrl.button.click();
    ctrl.disabled = true;
    ctrl.button.click();
    const afterDisable = [...stage.root.querySelectorAll('img.mw-ctrl-go')].filter((i) => i.style.display !== 'none').map((i) => i.className);
    return {
      plainSrc: plain.img.getAttribute('src'),
      plainNoArt: plain.el.classList.contains('no-art'),
      bareNoArt: bare.el.classList.contains('no-art'),
      bareImgHidden: bare.img.hidden,
      bareLabel: bare.el.querySelector('.mw-plate-label').textContent,
      bareTitle: bare.el.title,
      shownCtrl,
      afterDisable,
      clicks,
      ariaDisabled: ctrl.button.getAttribute('aria-disabled'),
    };
  });
  assert.match(got.plainSrc, /\/mw-art\/kit\/blank-plain\.png\?v=t1$/);
  assert.equal(got.plainNoArt, false);
  assert.equal(got.bareNoArt, true);
  assert.equal(got.bareImgHidden, true);
  assert.equal(got.bareLabel, 'Bare');
  assert.equal(got.bareTitle, 'Bare');
  assert.deepEqual(got.shownCtrl, ['mw-img mw-ctrl mw-ctrl-go hover']);
  // No disabled look: the rest look stays.
  assert.deepEqual(got.afterDisable, ['mw-img mw-ctrl mw-ctrl-go rest']);
  assert.equal(got.clicks, 1);
  assert.equal(got.ariaDisabled, 'true');
});

test('a progress bar clamps and clips its fill', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { openPaintedScreen, StageBar } = await import('/__kit/src/app/ui/stage.js');
    const { art, stage, layout } = await openPaintedScreen('kit');
    const bar = new StageBar(art, stage.canvas, layout.bars[0]);
    bar.set(1.5, 'Done');
    const a = [bar.el.getAttribute('aria-valuenow'), bar.el.getAttribute('aria-valuetext'), bar.full.style.clipPath];
    bar.set(0.25);
    return [a, [bar.el.getAttribute('aria-valuenow'), bar.full.style.clipPath]];
  });
  assert.deepEqual(got[0], ['100', 'Done', 'inset(0px 0% 0px 0px)']);
  assert.deepEqual(got[1], ['25', 'inset(0px 75% 0px 0px)']);
});

test('dialog keys: Escape cancels, Enter confirms, and a lone OK answers Escape with true', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    const { openDialog } = await import('/__kit/src/app/ui/dialogs/dialog.js');
    window.openDialog = openDialog;
  });
  const ask = (options) => page.evaluate((o) => { window.answer = window.openDialog(o); }, options);
  const answer = () => page.evaluate(() => window.answer);
  const ready = () => page.waitForSelector('.mw-dialog-stage .mw-dialog-primary');

  await ask({ title: 'Leave the tavern?', text: 'Your seat is given away.' });
  await ready();
  const shape = await page.evaluate(() => {
    const root = document.querySelector('.mw-dialog-stage');
    return {
      role: root.getAttribute('role'),
      title: document.getElementById(root.getAttribute('aria-labelledby')).textContent,
      body: document.getElementById(root.getAttribute('aria-describedby')).textContent,
      focused: document.activeElement.className,
      plates: [...root.querySelectorAll('.mw-plate-label')].map((l) => l.textContent),
    };
  });
  assert.equal(shape.role, 'alertdialog');
  assert.equal(shape.title, 'Leave the tavern?');
  assert.equal(shape.body, 'Your seat is given away.');
  assert.match(shape.focused, /mw-dialog-cancel/);
  assert.deepEqual(shape.plates, ['OK', 'Cancel']);
  await page.keyboard.press('Escape');
  assert.equal(await answer(), false);
  assert.equal(await page.locator('.mw-dialog-stage').count(), 0);

  // Enter with the focus off the plates confirms; Tab moves between them.
  await ask({ title: 'Spend the points?' });
  await ready();
  await page.keyboard.press('Tab');
  assert.match(await page.evaluate(() => document.activeElement.className), /mw-dialog-primary/);
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('Enter');
  assert.equal(await answer(), true);

  await ask({ title: 'Saved.', cancel: null });
  await ready();
  assert.equal(await page.locator('.mw-dialog-cancel').count(), 0);
  await page.keyboard.press('Escape');
  assert.equal(await answer(), true);
});

test('without dialog art a plain dialog in the page asks, with the same keys, and nothing reaches the page beneath', async (t) => {
  const page = await kit(t);
  suite.game.state.art = false;
  await page.evaluate(async () => {
    const { openDialog } = await import('/__kit/src/app/ui/dialogs/dialog.js');
    window.openDialog = openDialog;
    window.heard = [];
    // A screen's own key and click handlers, there before the dialog.
    document.addEventListener('keydown', (e) => window.heard.push(e.key), true);
    document.body.addEventListener('click', () => window.heard.push('click'));
    const opener = document.body.appendChild(Object.assign(document.createElement('button'), { id: 'opener', textContent: 'Open' }));
    opener.focus();
  });
  const ask = (options) => page.evaluate((o) => { window.answer = window.openDialog(o); }, options);
  const answer = () => page.evaluate(() => window.answer);
  const ready = () => page.waitForSelector('.mw-plain-dialog .mw-plain-dialog-primary');

  await ask({ title: 'Delete?', text: `${EVIL}\nIt is gone for good.` });
  await ready();
  const shape = await page.evaluate(() => {
    const root = document.querySelector('.mw-plain-dialog');
    return {
      role: root.getAttribute('role'),
      modal: root.getAttribute('aria-modal'),
      title: document.getElementById(root.getAttribute('aria-labelledby')).textContent,
      body: document.getElementById(root.getAttribute('aria-describedby')).textContent,
      focused: document.activeElement.className,
      buttons: [...root.querySelectorAll('button')].map((b) => b.textContent),
      pwned: Boolean(window.__pwned) || Boolean(root.querySelector('img')),
    };
  });
  assert.deepEqual(shape, {
    role: 'alertdialog', modal: 'true', title: 'Delete?', body: `${EVIL}\nIt is gone for good.`,
    focused: 'mw-plain-dialog-cancel', buttons: ['Cancel', 'OK'], pwned: false,
  });
  await page.mouse.click(5, 5);
  assert.equal(await page.locator('.mw-plain-dialog').count(), 1, 'a click beside the box answers nothing');
  await page.keyboard.press('Escape');
  assert.equal(await answer(), false);
  assert.equal(await page.locator('.mw-plain-dialog').count(), 0);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'opener', 'the focus goes back');

  // Enter presses the focused button (Cancel); Tab goes round to OK.
  await ask({ title: 'Spend the points?' });
  await ready();
  await page.keyboard.press('Enter');
  assert.equal(await answer(), false);
  await ask({ title: 'Spend the points?' });
  await ready();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'primary mw-plain-dialog-primary');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.className), 'mw-plain-dialog-cancel');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Enter');
  assert.equal(await answer(), true);

  // A notice has only its button, and Escape answers it with true.
  await ask({ kind: 'error', title: 'Could not save.' });
  await ready();
  assert.deepEqual(await page.$$eval('.mw-plain-dialog button', (bs) => bs.map((b) => b.textContent)), ['Close']);
  assert.equal(await page.locator('.mw-plain-dialog-body').count(), 0);
  await page.keyboard.press('Escape');
  assert.equal(await answer(), true);
  assert.deepEqual(await page.evaluate(() => window.heard), [], 'no key or click reached the page');
});

test('a top-bar menu on a 300 px viewport stays 16 px inside, and opening one closes the other', async (t) => {
  const page = await kit(t, { width: 300, height: 500 });
  const got = await page.evaluate(async () => {
    const { topMenu } = await import('/__kit/src/app/ui/topMenu.js');
    const { dom } = await import('/__kit/src/app/ui/dom.js');
    const long = 'A very long menu item that would be far wider than a phone screen';
    const a = topMenu({ id: 'a', label: ['A'], title: 'First', items: [dom('button', null, long), '-', dom('button', null, 'Two'), null] });
    const b = topMenu({ id: 'b', label: ['B'], title: 'Second', items: [dom('button', null, 'One')] });
    const bar = dom('header', { style: 'display:flex;justify-content:flex-end' }, b.el, a.el);
    document.body.appendChild(bar);
    b.button.dispatchEvent(new PointerEvent('pointerdown'));
    b.button.click();
    const bOpen = b.isOpen;
    a.button.dispatchEvent(new PointerEvent('pointerdown'));
    a.button.click();
    const r = a.list.getBoundingClientRect();
    return {
      bOpen, bAfter: b.isOpen, aOpen: a.isOpen,
      left: r.left, right: r.right, width: r.width,
      expanded: a.button.getAttribute('aria-expanded'),
      roles: [...a.list.children].map((c) => c.getAttribute('role')),
      listId: a.list.id,
    };
  });
  assert.equal(got.bOpen, true);
  assert.equal(got.bAfter, false);
  assert.equal(got.aOpen, true);
  assert.equal(got.expanded, 'true');
  assert.ok(got.width <= 268, `width ${got.width}`);
  assert.ok(got.left >= 16 && got.right <= 284, `${got.left}..${got.right}`);
  assert.deepEqual(got.roles, ['menuitem', 'separator', 'menuitem']);
  assert.match(got.listId, /^tb-menu-a-[a-z0-9]{6}$/);

  // Keyboard: Escape closes and refocuses the button; Arrow Up opens at the last item.
  await page.keyboard.press('Escape');
  await page.evaluate(() => document.querySelector('[data-menu="a"] .tb-menu-btn').focus());
  await page.keyboard.press('ArrowUp');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Two');
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => document.activeElement.classList.contains('tb-menu-btn')), true);
});

test('arrow keys on a painted screen move the focus to the nearest control that way', async (t) => {
  const page = await kit(t);
  await page.evaluate(async () => {
    const { openPaintedScreen } = await import('/__kit/src/app/ui/stage.js');
    const { stageKeys } = await import('/__kit/src/app/ui/stageKeys.js');
    const { stage } = await openPaintedScreen('kit');
    document.body.appendChild(stage.root);
    const at = { nw: [100, 100], ne: [400, 110], sw: [110, 300], se: [400, 300], far: [600, 90] };
    for (const [name, [x, y]] of Object.entries(at)) stage.hit([x, y, 40, 20], name);
    const hidden = stage.hit([250, 105, 40, 20], 'hidden');
    hidden.style.display = 'none';
    const off = stage.hit([250, 95, 40, 20], 'off');
    off.disabled = true;
    window.backs = 0;
    stageKeys(stage, { back: () => { window.backs += 1; } });
  });
  const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? null);
  await page.keyboard.press('ArrowDown');
  assert.equal(await focused(), 'nw');
  const walk = [['ArrowRight', 'ne'], ['ArrowDown', 'se'], ['ArrowLeft', 'sw'], ['ArrowUp', 'nw'], ['ArrowLeft', 'nw']];
  for (const [key, want] of walk) {
    await page.keyboard.press(key);
    assert.equal(await focused(), want, key);
  }
  await page.keyboard.press('Escape');
  assert.equal(await page.evaluate(() => window.backs), 1);
});

test('text fitting shrinks a line and wraps what still does not fit', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { openPaintedScreen } = await import('/__kit/src/app/ui/stage.js');
    const { fitText, fitTextWrap, fitFirst } = await import('/__kit/src/app/ui/fitText.js');
    const { stage } = await openPaintedScreen('kit');
    document.body.appendChild(stage.root);
    const line = (text, size) => {
      const el = stage.text([10, 10], text, { size, maxWidth: 120 });
      Object.assign(el.style, { whiteSpace: 'nowrap', overflow: 'hidden', width: '120px' });
      return el;
    };
    const fits = line('Short', 11);
    const a = await fitText(fits);
    const shrinks = line('Somewhat longer words', 11);
    const b = await fitText(shrinks);
    const again = await fitText(shrinks);
    const wraps = line('A far longer text that cannot ever fit on one short line', 12);
    const c = await fitTextWrap(wraps, 60);
    const pick = line('', 11);
    const d = await fitFirst(pick, ['An overly long first choice of words', 'Short'], 11);
    return {
      a, b, again, base: shrinks.dataset.fitBase,
      bOverflow: shrinks.scrollWidth > shrinks.clientWidth,
      c, wrapClass: wraps.classList.contains('wrap') && wraps.classList.contains('mw-fit-wrap'),
      wrapHeight: wraps.scrollHeight,
      d, pickText: pick.textContent,
    };
  });
  assert.equal(got.a, 11);
  assert.ok(got.b < 11 && got.b >= 11 * 0.72 - 0.25, `shrunk to ${got.b}`);
  assert.equal(got.bOverflow, false);
  assert.equal(got.again, got.b, 'a second fit starts from the recorded base');
  assert.equal(got.base, '11');
  assert.equal(got.wrapClass, true);
  assert.ok(got.c < 12 && got.c >= 7.25, `wrapped at ${got.c}`);
  assert.ok(got.wrapHeight <= 60.5);
  assert.equal(got.pickText, 'Short');
  assert.deepEqual(got.d, { text: 'Short', size: 11 });
});

test('dom builds selector, attributes and children, and never parses text as markup', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async (evil) => {
    const { dom, clear, byId } = await import('/__kit/src/app/ui/dom.js');
    const { openPaintedScreen } = await import('/__kit/src/app/ui/stage.js');
    const el = dom('div.one.two#main', { class: 'three', hidden: false, title: evil, 'data-n': 5, onclick: () => { window.clicked = true; } }, 'text', 7, null, false, dom('span', null, evil));
    document.body.appendChild(el);
    el.click();
    const { stage } = await openPaintedScreen('kit');
    document.body.appendChild(stage.root);
    const painted = stage.text([10, 10], evil);
    let refused = '';
    try { dom('div[onclick=x]', {}); } catch (e) { refused = e.message; }
    // Text parsed into a detached element would fire its onerror with no event to wait on: a bounded wait is the only signal.
    await new Promise((r) => setTimeout(r, 200));
    const found = byId('main') === el;
    const result = {
      classes: [...el.classList], id: el.id, hasHidden: el.hasAttribute('hidden'), dataN: el.dataset.n, title: el.title,
      text: el.textContent, clicked: window.clicked === true, painted: painted.textContent,
      imgs: document.querySelectorAll('img[src="x"]').length, pwned: window.__pwned ?? null, refused: refused !== '', found,
    };
    clear(el);
    result.cleared = el.childNodes.length;
    return result;
  }, EVIL);
  assert.deepEqual(got.classes, ['one', 'two', 'three']);
  assert.equal(got.id, 'main');
  assert.equal(got.hasHidden, false);
  assert.equal(got.dataN, '5');
  assert.equal(got.title, EVIL);
  assert.equal(got.text, `text7${EVIL}`);
  assert.equal(got.clicked, true);
  assert.equal(got.painted, EVIL);
  assert.equal(got.imgs, 0);
  assert.equal(got.pwned, null);
  assert.equal(got.refused, true);
  assert.equal(got.found, true);
  assert.equal(got.cleared, 0);
});

test('a painted dialog shows a chat-like text as literal text', async (t) => {
  const page = await kit(t);
  await page.evaluate((evil) => import('/__kit/src/app/ui/dialogs/dialog.js').then(({ openDialog }) => {
    window.answer = openDialog({ kind: 'notice', title: evil, text: ['Mira said:', evil] });
  }), EVIL);
  await page.waitForSelector('.mw-dialog-body');
  const got = await page.evaluate(() => ({
    title: document.querySelector('.mw-dialog-title').textContent,
    body: document.querySelector('.mw-dialog-body').textContent,
    imgs: document.querySelectorAll('img[src="x"]').length,
  }));
  assert.equal(got.title, EVIL);
  assert.equal(got.body, `Mira said:\n${EVIL}`);
  assert.equal(got.imgs, 0);
  // Text parsed into a detached element would fire its onerror with no event to wait on: a bounded wait is the only signal.
  await page.waitForTimeout(200);
  assert.equal(await page.evaluate(() => window.__pwned ?? null), null);
  await page.keyboard.press('Enter');
  assert.equal(await page.evaluate(() => window.answer), true);
});

// A part redrawn in place: the unchanged parts stay the same nodes (and keep
// the focus); a changed part holding the focus hands it to its counterpart.
test('syncChildren keeps unchanged parts and moves the focus to the counterpart of a changed one', async (t) => {
  const page = await kit(t);
  const got = await page.evaluate(async () => {
    const { dom, syncChildren } = await import('/__kit/src/app/ui/dom.js');
    const line = (text, ...buttons) => dom('p.line', null, text, ...buttons.map((b) => dom('button.tip', { type: 'button' }, b)));
    const parent = dom('div');
    document.body.appendChild(parent);
    syncChildren(parent, [line('one', 'a'), ' ', line('two', 'b', 'c')]);
    const [first, , second] = parent.childNodes;
    second.querySelectorAll('button')[1].focus();
    syncChildren(parent, [line('one', 'a'), ' ', line('two', 'b', 'c')]);
    const kept = parent.childNodes[0] === first && parent.childNodes[2] === second && document.activeElement === second.querySelectorAll('button')[1];
    syncChildren(parent, [line('one', 'a'), ' ', line('two changed', 'b', 'c!'), line('three')]);
    const now = parent.childNodes[2];
    return {
      kept,
      firstStays: parent.childNodes[0] === first,
      replaced: now !== second,
      focus: document.activeElement === now.querySelectorAll('button')[1],
      text: parent.textContent,
      shorter: syncChildren(parent, [line('one', 'a')]).childNodes.length,
    };
  });
  assert.deepEqual(got, { kept: true, firstStays: true, replaced: true, focus: true, text: 'onea two changedbc!three', shorter: 1 });
});
