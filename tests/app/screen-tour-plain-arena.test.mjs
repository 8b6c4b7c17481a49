// The plain arena and loading screens as a player sees them, in the real app
// (WebKitGTK), and the touch arena at 800 × 480; the menus are
// screen-tour-plain.test.mjs (tests/app/tourLane.mjs).
import { test } from 'node:test';
import { tourStyle } from './tourLane.mjs';

test('the plain arena and loading screens at 1280 × 800 and the touch arena at 800 × 480', (t) => tourStyle(t, 'modern', 'plain', 'arena'));
