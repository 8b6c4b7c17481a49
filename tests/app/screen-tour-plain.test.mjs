// Every plain menu screen as a player sees it, in the real app (WebKitGTK);
// the arena's are screen-tour-plain-arena.test.mjs and the painted ones
// screen-tour-painted*.test.mjs (tests/app/tourLane.mjs).
import { test } from 'node:test';
import { tourStyle } from './tourLane.mjs';

test('the plain sign-in, Sanctum and tavern at 1280 × 800', (t) => tourStyle(t, 'modern', 'plain', 'menus'));
