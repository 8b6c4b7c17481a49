import { requireView } from '../../../../../web/engine/src/render/drawer.js';

// A stand-in for the WebGL2 renderer: records what it is given and draws
// (answers true) unless lost or told to refuse.
export class FakeGl {
  static made = [];
  stats = { ms: 0, gpuMs: NaN, width: 0, height: 0 };
  lost = false;
  draws = 0;
  answer = true;
  given = {};
  constructor(canvas, { force, onContextChange }) {
    if (FakeGl.refuse) throw new Error(FakeGl.refuse);
    this.canvas = canvas;
    this.onContextChange = onContextChange;
    this.force = force;
    FakeGl.made.push(this);
  }
  get isLost() { return this.lost; }
  setWorld(grid) { this.given.grid = grid; }
  setDoors(doors) { this.given.doors = doors; }
  setLighting(l) { this.given.lighting = l; }
  setTranslucency(t) { this.given.translucency = t; }
  setMood(m) { this.given.mood = m; }
  setView(view) { this.view = requireView(view); }
  render() {
    this.draws++;
    return !this.lost && this.answer;
  }
  hitscan() { return { bodyId: 'gpu' }; }
  dispose() { this.disposed = true; }
}
