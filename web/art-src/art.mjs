// The SVG sources of the page's own artwork: the standing-stone emblem, the
// word mark, the crests and motifs of the three orders, the backdrops and the
// share cards. render.mjs turns them into the files under web/public/.

export const ORDERS = {
  cinder: { main: '#cc7048', light: '#eca875', dark: '#633e38', glow: '#ffc9a0' },
  veil: { main: '#9079c1', light: '#b9a6e2', dark: '#453653', glow: '#e6d9ff' },
  reed: { main: '#87c175', light: '#bce1a5', dark: '#3c583e', glow: '#dcf8c7' },
};

const NIGHT = '#121923';
const MOON = '#90d9dd';
const MOON_LIGHT = '#daf8ef';
const SILVER = '#b4c3c7';
const SILVER_LIGHT = '#e2e9e6';
const SLATE = '#2b3b50';
const STONE = '#41566b';

const svg = (w, h, body, viewBox = `0 0 ${w} ${h}`) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="${viewBox}" preserveAspectRatio="xMidYMid slice">${body}</svg>`;

// The standing stone with its glowing rune, drawn in a 100 by 100 box.
function stone({ glow = MOON, face = SILVER, shade = STONE } = {}) {
  return `
  <defs>
    <linearGradient id="face" x1="0" x2="1" y1="0" y2="0">
      <stop offset="0" stop-color="${shade}"/><stop offset=".55" stop-color="${face}"/><stop offset="1" stop-color="${shade}"/>
    </linearGradient>
    <radialGradient id="halo" cx=".5" cy=".45" r=".5">
      <stop offset="0" stop-color="${glow}" stop-opacity=".55"/><stop offset="1" stop-color="${glow}" stop-opacity="0"/>
    </radialGradient>
  </defs>
  <ellipse cx="50" cy="45" rx="46" ry="46" fill="url(#halo)"/>
  <path d="M34 92 L30 40 Q31 14 50 8 Q69 14 70 40 L66 92 Z" fill="url(#face)" stroke="${NIGHT}" stroke-width="2.5" stroke-linejoin="round"/>
  <path d="M50 26 L50 70 M50 38 L40 30 M50 38 L60 30 M50 54 L41 62 M50 54 L59 62" stroke="${glow}" stroke-width="4" stroke-linecap="round" fill="none"/>
  <path d="M20 92 H80" stroke="${NIGHT}" stroke-width="3" stroke-linecap="round"/>`;
}

export function emblem(size) {
  return svg(size, size, stone(), '0 0 100 100');
}

// The app icon: the stone on a night-blue tile; `bleed` fills the whole square
// for masked icons, which keep their subject in the middle 80 %.
export function appIcon(size, { bleed = false } = {}) {
  const tile = bleed
    ? `<rect width="100" height="100" fill="${NIGHT}"/>`
    : `<rect x="2" y="2" width="96" height="96" rx="20" fill="${NIGHT}" stroke="${SLATE}" stroke-width="3"/>`;
  const inner = bleed ? 'translate(20 20) scale(.6)' : 'translate(10 10) scale(.8)';
  return svg(size, size, `${tile}<g transform="${inner}">${stone()}</g>`, '0 0 100 100');
}

export function wordMark(w, h, { backdrop = false } = {}) {
  const bg = backdrop ? `<rect width="480" height="145" fill="${NIGHT}"/>` : '';
  return svg(
    w,
    h,
    `${bg}<g transform="translate(6 10) scale(1.25)">${stone()}</g>
    <text x="142" y="92" font-family="'Source Serif 4', serif" font-weight="700" font-size="56" fill="${SILVER_LIGHT}" stroke="#2b3541" stroke-width="1.6" paint-order="stroke" textLength="324" lengthAdjust="spacingAndGlyphs">Menhirwarden</text>
    <path d="M144 110 H462" stroke="${MOON}" stroke-width="2" stroke-opacity=".7"/>
    <circle cx="303" cy="110" r="4" fill="${MOON}"/>`,
    '0 0 480 145',
  );
}

export function header(w, h) {
  return svg(
    w,
    h,
    `<rect width="320" height="64" fill="${NIGHT}"/>
    <g transform="translate(6 4) scale(.56)">${stone()}</g>
    <text x="68" y="42" font-family="'Source Serif 4', serif" font-weight="700" font-size="30" fill="${SILVER_LIGHT}" textLength="244" lengthAdjust="spacingAndGlyphs">Menhirwarden</text>`,
    '0 0 320 64',
  );
}

// Each order's sign in a 100 by 100 box: Cinder a flame, Veil a crescent
// behind a veil, Reed three reeds.
const SIGNS = {
  cinder: (fill) => `<path d="M50 14 C62 32 74 42 70 62 C67 78 58 86 50 86 C42 86 33 78 30 62 C28 50 36 42 40 30 C44 42 48 46 52 48 C56 38 54 26 50 14 Z" fill="${fill}"/>`,
  veil: (fill) => `<path d="M60 16 A34 34 0 1 0 60 84 A40 40 0 0 1 60 16 Z" fill="${fill}"/><path d="M46 50 H82 M50 60 H78 M54 70 H72" stroke="${fill}" stroke-width="5" stroke-linecap="round"/>`,
  reed: (fill) => `<path d="M50 86 V22 M36 86 V36 M64 86 V36" stroke="${fill}" stroke-width="6" stroke-linecap="round"/><ellipse cx="50" cy="22" rx="6" ry="12" fill="${fill}"/><ellipse cx="36" cy="36" rx="5" ry="10" fill="${fill}"/><ellipse cx="64" cy="36" rx="5" ry="10" fill="${fill}"/>`,
};

export function crest(order, size) {
  const c = ORDERS[order];
  return svg(
    size,
    size,
    `<path d="M50 4 L92 18 V50 C92 74 72 90 50 97 C28 90 8 74 8 50 V18 Z" fill="${c.dark}" stroke="${c.light}" stroke-width="4" stroke-linejoin="round"/>
    <g transform="translate(20 17) scale(.6)">${SIGNS[order](c.glow)}</g>`,
    '0 0 100 100',
  );
}

export function motif(order, size, { mono = false } = {}) {
  const c = ORDERS[order];
  return svg(size, size, SIGNS[order](mono ? SILVER_LIGHT : c.main), '0 0 100 100');
}

// A dusk over standing stones, for the landing page and the share cards.
export function backdrop(w, h, { withMark = false } = {}) {
  const stones = [
    [170, 0.9], [320, 1.25], [520, 0.8], [880, 1.5], [1080, 1.0], [1320, 1.2], [1530, 0.85], [1740, 1.1],
  ]
    .map(([x, s]) => `<path transform="translate(${x} ${880 - 320 * s}) scale(${s})" d="M-40 320 L-48 90 Q-44 20 0 0 Q44 20 48 90 L40 320 Z" fill="#0b1017" />`)
    .join('');
  const mark = withMark ? `<g transform="translate(600 250)">${wordMarkInner()}</g>` : '';
  return svg(
    w,
    h,
    `<defs>
      <linearGradient id="sky" x1="0" x2="0" y1="0" y2="1">
        <stop offset="0" stop-color="#0d131c"/><stop offset=".55" stop-color="${SLATE}"/><stop offset=".8" stop-color="#326a76"/><stop offset="1" stop-color="${NIGHT}"/>
      </linearGradient>
      <radialGradient id="moon" cx=".5" cy=".5" r=".5">
        <stop offset="0" stop-color="${MOON_LIGHT}"/><stop offset=".35" stop-color="${MOON}" stop-opacity=".6"/><stop offset="1" stop-color="${MOON}" stop-opacity="0"/>
      </radialGradient>
    </defs>
    <rect width="1920" height="1080" fill="url(#sky)"/>
    <circle cx="1420" cy="260" r="190" fill="url(#moon)"/>
    <circle cx="1420" cy="260" r="58" fill="${MOON_LIGHT}"/>
    <path d="M0 860 Q480 800 960 850 T1920 830 V1080 H0 Z" fill="#0f151e"/>
    ${stones}
    <path d="M0 940 Q600 900 1100 950 T1920 930 V1080 H0 Z" fill="${NIGHT}"/>
    ${mark}`,
    '0 0 1920 1080',
  );
}

function wordMarkInner() {
  return `<g transform="scale(1.5)"><g transform="translate(6 10) scale(1.25)">${stone()}</g>
    <text x="142" y="92" font-family="'Source Serif 4', serif" font-weight="700" font-size="56" fill="${SILVER_LIGHT}" stroke="#2b3541" stroke-width="1.6" paint-order="stroke" textLength="324" lengthAdjust="spacingAndGlyphs">Menhirwarden</text></g>`;
}

// Every file to make: its path under web/public/, its size and its source.
export function artFiles() {
  const files = [
    { out: 'icon.png', w: 64, h: 64, src: appIcon(64) },
    { out: 'mw/favicon-16.png', w: 16, h: 16, src: appIcon(16) },
    { out: 'mw/favicon-32.png', w: 32, h: 32, src: appIcon(32) },
    { out: 'mw/favicon-64.png', w: 64, h: 64, src: appIcon(64) },
    { out: 'mw/apple-touch-icon.png', w: 180, h: 180, src: appIcon(180, { bleed: true }) },
    { out: 'mw/app-icon-192.png', w: 192, h: 192, src: appIcon(192) },
    { out: 'mw/app-icon-512.png', w: 512, h: 512, src: appIcon(512) },
    { out: 'mw/app-icon-maskable-512.png', w: 512, h: 512, src: appIcon(512, { bleed: true }) },
    { out: 'mw/emblem-256.webp', w: 256, h: 256, src: emblem(256) },
    { out: 'mw/logo-480.webp', w: 480, h: 145, src: wordMark(480, 145) },
    { out: 'mw/logo-960.webp', w: 960, h: 290, src: wordMark(960, 290) },
    { out: 'mw/header-320x64.png', w: 320, h: 64, src: header(320, 64) },
    { out: 'mw/landing-bg-960.webp', w: 960, h: 540, src: backdrop(960, 540) },
    { out: 'mw/landing-bg-1920.webp', w: 1920, h: 1080, src: backdrop(1920, 1080) },
    { out: 'mw/share-1200x630.png', w: 1200, h: 630, src: backdrop(1200, 630, { withMark: true }) },
    { out: 'mw/share-media-1200x630.jpg', w: 1200, h: 630, src: backdrop(1200, 630, { withMark: true }) },
    { out: 'mw/share-1200x1200.png', w: 1200, h: 1200, src: backdrop(1200, 1200, { withMark: true }).replace('viewBox="0 0 1920 1080"', 'viewBox="360 0 1080 1080"') },
    { out: 'mw/share/card-bg.png', w: 1200, h: 630, src: backdrop(1200, 630) },
    { out: 'mw/share/card-bg.webp', w: 1200, h: 630, src: backdrop(1200, 630) },
    { out: 'mw/share/logo.png', w: 480, h: 145, src: wordMark(480, 145) },
  ];
  for (const order of Object.keys(ORDERS)) {
    for (const size of [24, 64, 128]) files.push({ out: `mw/orders/${order}-crest-${size}.png`, w: size, h: size, src: crest(order, size) });
    for (const size of [24, 64]) files.push({ out: `mw/orders/${order}-motif-colour-${size}.png`, w: size, h: size, src: motif(order, size) });
    files.push({ out: `mw/orders/${order}-motif-mono-24.png`, w: 24, h: 24, src: motif(order, 24, { mono: true }) });
  }
  return files;
}
