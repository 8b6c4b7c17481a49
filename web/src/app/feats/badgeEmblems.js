// The drawn emblems of "badge:" feat icons, each a single-colour shape in a
// box from -1 to 1 (SVG path data), with holes painted in the disc colour.

function starPath(cx, cy, outer, inner) {
  const points = [];
  for (let i = 0; i < 10; i += 1) {
    const r = i % 2 ? inner : outer;
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    points.push(`${(cx + r * Math.cos(a)).toFixed(3)},${(cy + r * Math.sin(a)).toFixed(3)}`);
  }
  return `M${points.join(' L')} Z`;
}

const circle = (cx, cy, r) => `M${cx + r},${cy} A${r},${r} 0 1 1 ${cx - r},${cy} A${r},${r} 0 1 1 ${cx + r},${cy} Z`;

export const badgeEmblems = Object.freeze({
  star: { shape: [starPath(0, 0.05, 1, 0.45)] },
  crown: {
    shape: ['M-0.95,0.55 L-0.95,-0.55 L-0.5,-0.05 L0,-0.8 L0.5,-0.05 L0.95,-0.55 L0.95,0.55 Z', 'M-0.95,0.65 L0.95,0.65 L0.95,0.85 L-0.95,0.85 Z'],
  },
  swords: {
    shape: [
      'M-0.9,-0.75 L-0.75,-0.9 L0.5,0.35 L0.35,0.5 Z',
      'M0.9,-0.75 L0.75,-0.9 L-0.5,0.35 L-0.35,0.5 Z',
      'M0.2,0.6 L0.6,0.2 L0.72,0.32 L0.32,0.72 Z',
      'M-0.2,0.6 L-0.6,0.2 L-0.72,0.32 L-0.32,0.72 Z',
      'M0.55,0.7 L0.7,0.55 L0.95,0.8 L0.8,0.95 Z',
      'M-0.55,0.7 L-0.7,0.55 L-0.95,0.8 L-0.8,0.95 Z',
    ],
  },
  skull: {
    shape: ['M-0.8,0 A0.8,0.8 0 1 1 0.8,0 L0.8,0.3 L0.45,0.45 L0.45,0.85 L-0.45,0.85 L-0.45,0.45 L-0.8,0.3 Z'],
    holes: [circle(-0.33, 0, 0.2), circle(0.33, 0, 0.2), 'M0,0.22 L0.1,0.42 L-0.1,0.42 Z'],
  },
  shield: { shape: ['M0,-0.9 L0.8,-0.6 L0.8,0 Q0.8,0.6 0,0.95 Q-0.8,0.6 -0.8,0 L-0.8,-0.6 Z'] },
  banner: {
    shape: ['M-0.75,-0.95 L-0.6,-0.95 L-0.6,0.95 L-0.75,0.95 Z', 'M-0.6,-0.85 L0.9,-0.85 L0.6,-0.45 L0.9,-0.05 L-0.6,-0.05 Z'],
  },
  laurel: {
    shape: [
      'M-0.1,0.9 Q-1,0.55 -0.6,-0.7 Q-0.65,0.35 -0.1,0.72 Z',
      'M0.1,0.9 Q1,0.55 0.6,-0.7 Q0.65,0.35 0.1,0.72 Z',
      starPath(0, -0.3, 0.32, 0.14),
    ],
  },
  flame: { shape: ['M0,-0.95 Q0.55,-0.35 0.5,0.3 Q0.45,0.9 0,0.9 Q-0.45,0.9 -0.5,0.3 Q-0.5,-0.2 -0.15,-0.45 Q-0.1,-0.1 0.05,0 Q0.15,-0.5 0,-0.95 Z'] },
  orb: { shape: [circle(0, 0, 0.85)], holes: ['M-0.65,-0.05 A0.6,0.6 0 0 1 -0.05,-0.65 A0.75,0.75 0 0 0 -0.65,-0.05 Z'] },
  eye: { shape: ['M-1,0 Q0,-0.85 1,0 Q0,0.85 -1,0 Z'], holes: [circle(0, 0, 0.3)] },
  book: {
    shape: ['M0,-0.55 Q-0.5,-0.85 -0.95,-0.6 L-0.95,0.7 Q-0.5,0.45 0,0.75 Q0.5,0.45 0.95,0.7 L0.95,-0.6 Q0.5,-0.85 0,-0.55 Z'],
    holes: ['M-0.04,-0.5 L0.04,-0.5 L0.04,0.68 L-0.04,0.68 Z'],
  },
  chalice: {
    shape: ['M-0.7,-0.85 L0.7,-0.85 Q0.7,0 0.12,0.15 L0.12,0.6 L0.5,0.75 L0.5,0.9 L-0.5,0.9 L-0.5,0.75 L-0.12,0.6 L-0.12,0.15 Q-0.7,0 -0.7,-0.85 Z'],
  },
});
