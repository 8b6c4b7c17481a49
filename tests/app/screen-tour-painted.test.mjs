// Every painted menu screen as a player sees it, in the real app
// (WebKitGTK); the arena's are screen-tour-painted-arena.test.mjs and the
// plain ones screen-tour-plain*.test.mjs, files of their own so that the app
// lane may walk them side by side and each fits a file's time limit
// (tests/app/tourLane.mjs).
import { test } from 'node:test';
import { tourStyle } from './tourLane.mjs';

test('the painted sign-in, Sanctum and tavern at 1280 × 800', (t) => tourStyle(t, 'classic', 'painted', 'menus'));
