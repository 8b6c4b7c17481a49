import { test } from 'node:test';
import assert from 'node:assert/strict';
import { dialogSize, dialogOptions, confirmTitle } from '../../../../../../web/src/app/ui/dialogs/dialogText.js';

test('the dialog size follows the text and title lengths', () => {
  assert.equal(dialogSize('x'.repeat(70), ''), 'small');
  assert.equal(dialogSize('x'.repeat(64), 'y'.repeat(10)), 'small');
  assert.equal(dialogSize('x'.repeat(65), 'y'.repeat(10)), 'medium');
  assert.equal(dialogSize('x'.repeat(170), ''), 'medium');
  assert.equal(dialogSize('x'.repeat(171), ''), 'large');
});

test('default labels per kind; a null cancel means none', () => {
  assert.deepEqual([dialogOptions({}).primary, dialogOptions({}).cancel], ['OK', 'Cancel']);
  assert.deepEqual([dialogOptions({ kind: 'error' }).primary, dialogOptions({ kind: 'error' }).cancel], ['Close', null]);
  assert.deepEqual([dialogOptions({ kind: 'notice' }).primary, dialogOptions({ kind: 'notice' }).cancel], ['Continue', null]);
  assert.equal(dialogOptions({ kind: 'confirm', cancel: null }).cancel, null);
  assert.equal(dialogOptions({ text: ['one', 'two'] }).text, 'one\ntwo');
  assert.equal(dialogOptions({ size: 'large', text: 'x' }).size, 'large');
});

test('a painted confirmation takes a short first sentence as title', () => {
  assert.deepEqual(confirmTitle('Delete this character? It cannot be undone.'), { title: 'Delete this character?', text: 'It cannot be undone.' });
  assert.deepEqual(confirmTitle('Leave the match.'), { title: 'Leave the match.', text: '' });
  const long = 'x'.repeat(61);
  assert.deepEqual(confirmTitle(long), { title: 'Are you sure?', text: long });
  const lateQuestion = `${'y'.repeat(61)}? And more.`;
  assert.deepEqual(confirmTitle(lateQuestion), { title: 'Are you sure?', text: lateQuestion });
  assert.deepEqual(confirmTitle('Short text without stop'), { title: 'Short text without stop', text: '' });
  // The title may hold 60 characters, its mark included.
  const sixty = `${'x'.repeat(59)}?`;
  assert.deepEqual(confirmTitle(`${sixty} Rest.`), { title: sixty, text: 'Rest.' });
  const sixtyOne = `${'x'.repeat(60)}?`;
  assert.deepEqual(confirmTitle(`${sixtyOne} Rest.`), { title: 'Are you sure?', text: `${sixtyOne} Rest.` });
});
