// Every painted screen as a player sees it, in the real app (WebKitGTK); the
// plain ones are screen-tour-plain.test.mjs, a file of its own so that the
// app lane may walk both at once (tests/app/tourLane.mjs).
import { test } from 'node:test';
import { tourStyle } from './tourLane.mjs';

test('the painted screens at 1280 × 800 and the touch screens at 800 × 480', (t) => tourStyle(t, 'classic', 'painted'));
