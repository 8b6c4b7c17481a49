// The octagonal feat badge's colours and proportions (shares of its size).

export const badgeInk = '#121923';
export const rimStops = Object.freeze([[0, '#E2E9E6'], [0.28, '#B4C3C7'], [0.62, '#77868C'], [1, '#414A50']]);
export const faceStops = Object.freeze([[0, '#2B3B50'], [0.55, '#1D2938'], [1, '#121923']]);
export const faceEdge = 'rgba(18,25,35,0.9)';
export const ringAlpha = 0.85;
// Each octagon corner is cut by this share of the side left.
export const cornerCut = 0.24;

// Insets: the rim from the edge, the face from the rim, the ring from the face.
export const rimInset = Object.freeze({ least: 0.5, share: 0.02 });
export const faceInset = Object.freeze({ least: 2, share: 0.085 });
export const ringInset = Object.freeze({ least: 1.5, share: 0.035 });

// Tier pips sit on the bottom rim from this size up.
export const pipsFromPx = 28;
export const pipHalf = Object.freeze({ least: 1.4, share: 0.03 });
export const pipSpacing = 2.7;

// The glow of the higher tiers, from the centre out to this share of the
// half-size.
export const tierGlow = Object.freeze({ 4: 'rgba(144,217,221,0.32)', 5: 'rgba(199,125,255,0.38)' });
export const glowReach = 0.8;

export const runeInk = '#90D9DD';
export const runeInkTop = '#DAF8EF';
export const oneRuneShare = 0.56;
export const fourRuneShare = 0.25;
export const fourRuneOffset = 0.135;
export const artShare = 0.62;
export const emblemShare = 0.24;
export const runeStroke = 0.42;
export const runeDot = 0.38;

// The disc colour's custom property and its value when the page has none.
export const discProperty = '--vq-feat-disc';
export const discFallback = '#0b1522';

// Grey badges: each pixel becomes its luminance times this.
export const greyDim = 0.55;
