// Every plain screen as a player sees it, in the real app (WebKitGTK); the
// painted ones are screen-tour-painted.test.mjs (tests/app/tourLane.mjs).
import { test } from 'node:test';
import { tourStyle } from './tourLane.mjs';

test('the plain screens at 1280 × 800 and the touch screens at 800 × 480', (t) => tourStyle(t, 'modern', 'plain'));
