// A plate says whether it is chosen in the words of its role: a plain plate
// as a toggle button, a radio as checked, a tab or an option as selected;
// never two of them at once.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { installFakeDom } from '../fakeDom.mjs';
import { Plate } from '../../../../../web/src/app/ui/stage.js';

let page;
beforeEach(() => {
  page = installFakeDom();
});
afterEach(() => page.remove());

const STATE_ATTRS = ['aria-pressed', 'aria-checked', 'aria-selected'];
const marks = (el) => Object.fromEntries(STATE_ATTRS.filter((a) => el.hasAttribute(a)).map((a) => [a, el.getAttribute(a)]));

test('the choice is said by the role\'s own attribute, at first and after a change and a redraw', () => {
  const cases = [
    { role: undefined, attr: 'aria-pressed' },
    { role: 'radio', attr: 'aria-checked' },
    { role: 'tab', attr: 'aria-selected' },
    { role: 'option', attr: 'aria-selected' },
  ];
  for (const { role, attr } of cases) {
    const plate = new Plate(null, page.document.body, { spec: { id: 'sort-law', hitRect: [0, 0, 40, 20] }, label: 'By law', role, selected: true });
    assert.deepEqual(marks(plate.el), { [attr]: 'true' }, `${role} at first`);
    plate.selected = false;
    assert.deepEqual(marks(plate.el), { [attr]: 'false' }, `${role} after a change`);
    plate.el.dispatchEvent(new Event('pointerenter'));
    assert.deepEqual(marks(plate.el), { [attr]: 'false' }, `${role} after a hover redraw`);
  }
});
