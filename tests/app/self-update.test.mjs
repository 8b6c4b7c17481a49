// A self-update played end to end with the real release installer, on the
// X display (tests/app/selfUpdate.mjs).
import { test } from 'node:test';
import { BUILD_MS, updateEndToEnd } from './selfUpdate.mjs';

test('install A, update to B through the feed and "Restart now", refuse spoiled feeds, uninstall', { timeout: BUILD_MS + 10 * 60 * 1000 }, async (t) => {
  await updateEndToEnd(t);
});
