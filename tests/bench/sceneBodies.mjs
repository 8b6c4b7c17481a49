// The bodies' art of the renderer benchmarks' dressed arena: a body pack
// with cells of a played arena's size, as plain numbers for page.evaluate.
import { bodyPackBytes } from '../web/engine/src/fixtures/artPacks.js';

export const benchBodyPack = () => Array.from(bodyPackBytes({ cell: [48, 64], world: [28, 56] }));
