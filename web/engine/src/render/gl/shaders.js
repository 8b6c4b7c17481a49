// The GPU view's shader programs (GLSL ES 3.00): nineteen sources, some of
// them snippets spliced into others and some templates with variant flags,
// and the cache that links a program the first time it is asked for and
// looks up every active uniform once.
//
// The world is drawn the way the column view draws it: a texture holds
// palette indices, and the colour comes from the colour table's row for the
// light level, so texels are looked up after lighting, not filtered before
// it. See-through surfaces do not blend by alpha either: the colour already
// drawn under the pixel is read back, quantised to RGB565, turned into a
// palette index by the arena's lookup table and replaced by that index's
// colour in the surface's translucency table, exactly as the software view
// blends.
//
// Also here, as plain numbers for the CPU: the ordered dither, the ghost's
// view-tint matrices with their inverse, and the colour step they apply.

import { MONSTER_TINTS, decalShadeGlsl } from "../billboardTables.js";

// ---------------------------------------------------------------- CPU side

// The 4 x 4 ordered dither, rows by pixel y mod 4, columns by x mod 4.
export const STIPPLE4 = Object.freeze([0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5]);

export function stipple4(x, y) {
  return (STIPPLE4[(y & 3) * 4 + (x & 3)] + 0.5) / 16;
}

// Whether a pixel at horizontal distance d lies beyond the draw limit L (or
// in the stippled fade over its last fifth).
export function tooFar(x, y, d, limit) {
  if (!(limit > 0)) return false;
  if (d > limit) return true;
  return d > 0.8 * limit && stipple4(x, y) < (d - 0.8 * limit) / (0.2 * limit);
}

// 3 x 3 matrices are row-major arrays of nine numbers.
export function grayscaleMatrix(s) {
  const t = 1 - s;
  return [
    0.2126 + 0.7874 * t, 0.7152 - 0.7152 * t, 0.0722 - 0.0722 * t,
    0.2126 - 0.2126 * t, 0.7152 + 0.2848 * t, 0.0722 - 0.0722 * t,
    0.2126 - 0.2126 * t, 0.7152 - 0.7152 * t, 0.0722 + 0.9278 * t,
  ];
}

export function hueRotateMatrix(degrees) {
  const a = (degrees * Math.PI) / 180;
  const c = Math.cos(a);
  const s = Math.sin(a);
  return [
    0.213 + 0.787 * c - 0.213 * s, 0.715 - 0.715 * c - 0.715 * s, 0.072 - 0.072 * c + 0.928 * s,
    0.213 - 0.213 * c + 0.143 * s, 0.715 + 0.285 * c + 0.14 * s, 0.072 - 0.072 * c - 0.283 * s,
    0.213 - 0.213 * c - 0.787 * s, 0.715 - 0.715 * c + 0.715 * s, 0.072 + 0.928 * c + 0.072 * s,
  ];
}

export function saturateMatrix(s) {
  return [
    0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s,
    0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s,
    0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s,
  ];
}

export function multiply3(a, b) {
  const out = new Array(9).fill(0);
  for (let r = 0; r < 3; r++) for (let c = 0; c < 3; c++) for (let k = 0; k < 3; k++) out[r * 3 + c] += a[r * 3 + k] * b[k * 3 + c];
  return out;
}

export function invert3(m) {
  const [a, b, c, d, e, f, g, h, i] = m;
  const A = e * i - f * h;
  const B = -(d * i - f * g);
  const C = d * h - e * g;
  const det = a * A + b * B + c * C;
  if (!det) throw new Error("singular view tint");
  return [
    A / det, -(b * i - c * h) / det, (b * f - c * e) / det,
    B / det, (a * i - c * g) / det, -(a * f - c * d) / det,
    C / det, -(a * h - b * g) / det, (a * e - b * d) / det,
  ];
}

function scaled(m, k) {
  return m.map((v) => v * k);
}

// A view tint from its three steps: c -> clamp(M3 clamp(M2 clamp(M1 c))).
export function viewTintOf(m1, m2, m3) {
  return Object.freeze({ m1, m2, m3, inverse: invert3(multiply3(m3, multiply3(m2, m1))) });
}

// The ghost's view while the player is dead: brightness 0.85 over grayscale
// 0.85, a hue turned by 185 degrees, saturation 1.6.
export const ghostViewTint = viewTintOf(scaled(grayscaleMatrix(0.85), 0.85), hueRotateMatrix(185), saturateMatrix(1.6));

const clamp01 = (v) => Math.min(1, Math.max(0, v));

function apply3(m, c) {
  return [0, 1, 2].map((r) => clamp01(m[r * 3] * c[0] + m[r * 3 + 1] * c[1] + m[r * 3 + 2] * c[2]));
}

// A colour (channels 0..1) through a view tint, each step clamped, as the
// shaders do it.
export function tintColour(rgb, tint) {
  if (!tint) return rgb.map(clamp01);
  return apply3(tint.m3, apply3(tint.m2, apply3(tint.m1, rgb.map(clamp01))));
}

// ---------------------------------------------------------------- sources

const HEADER = `#version 300 es
precision highp float;
precision highp int;
precision highp sampler2D;
precision highp usampler2D;
precision highp isampler2D;
precision highp usampler2DArray;
`;

const num = (v) => {
  const s = String(v);
  return s.includes(".") || s.includes("e") ? s : `${s}.0`;
};

// The creature tints, generated from the table both views share.
function creatureTintSource() {
  const cases = Object.values(MONSTER_TINTS)
    .map(({ code, rgb }) => {
      const channel = ([wr, wg, wb, wl, k]) => `${num(wr)} * c.r + ${num(wg)} * c.g + ${num(wb)} * c.b + ${num(wl)} * l + ${num(k / 255)}`;
      return `  if (code == ${code}) return vec3(${rgb.map(channel).join(", ")});`;
    })
    .join("\n");
  return `vec3 tintC(vec3 c, int code) {
  if (code == 0) return c;
  float l = 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
${cases}
  return c;
}
`;
}

export const fullScreenVertex = `${HEADER}
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 1), float(gl_VertexID & 2));
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
`;

export function compositeFragment({ tint = false } = {}) {
  return `${HEADER}
uniform sampler2D uFrame;
uniform sampler2D uBloom;
uniform vec2 uTexel;
uniform bool uFxaa;
uniform float uBloomK;
${tint ? "uniform mat3 uVt1;\nuniform mat3 uVt2;\nuniform mat3 uVt3;" : ""}
in vec2 vUv;
out vec4 oColor;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
float lumaAt(vec2 uv) { return luma(texture(uFrame, uv).rgb); }
// The neighbourhood lies on texel centres, where a filtered read is the
// texel itself: fetch it whole (a software rasteriser pays four reads and a
// blend for every filtered one), clamped to the edge as the sampler is.
ivec2 gPixel;
ivec2 gLast;
vec3 texelAt(int dx, int dy) { return texelFetch(uFrame, clamp(gPixel + ivec2(dx, dy), ivec2(0), gLast), 0).rgb; }
float lumaOf(int dx, int dy) { return luma(texelAt(dx, dy)); }
vec3 fxaa(vec2 uv) {
  vec3 m = texelAt(0, 0);
  float M = luma(m);
  float N = lumaOf(0, 1);
  float S = lumaOf(0, -1);
  float E = lumaOf(1, 0);
  float W = lumaOf(-1, 0);
  float hi = max(M, max(max(N, S), max(E, W)));
  float lo = min(M, min(min(N, S), min(E, W)));
  float range = hi - lo;
  if (range < max(0.0312, 0.125 * hi)) return m;
  float NW = lumaOf(-1, 1);
  float NE = lumaOf(1, 1);
  float SW = lumaOf(-1, -1);
  float SE = lumaOf(1, -1);
  float eh = abs(NW + SW - 2.0 * W) + 2.0 * abs(N + S - 2.0 * M) + abs(NE + SE - 2.0 * E);
  float ev = abs(NW + NE - 2.0 * N) + 2.0 * abs(W + E - 2.0 * M) + abs(SW + SE - 2.0 * S);
  bool horizontal = eh >= ev;
  float a = horizontal ? S : W;
  float b = horizontal ? N : E;
  float ga = abs(a - M);
  float gb = abs(b - M);
  bool first = ga >= gb;
  float stepLen = horizontal ? uTexel.y : uTexel.x;
  float edgeLuma = 0.5 * ((first ? a : b) + M);
  float threshold = 0.25 * max(ga, gb);
  if (first) stepLen = -stepLen;
  vec2 start = uv;
  vec2 along = horizontal ? vec2(uTexel.x, 0.0) : vec2(0.0, uTexel.y);
  if (horizontal) start.y += stepLen * 0.5; else start.x += stepLen * 0.5;
  float steps[8] = float[8](1.5, 2.0, 2.0, 2.0, 2.0, 4.0, 8.0, 8.0);
  vec2 p1 = start - along;
  vec2 p2 = start + along;
  float l1 = lumaAt(p1) - edgeLuma;
  float l2 = lumaAt(p2) - edgeLuma;
  bool done1 = abs(l1) >= threshold;
  bool done2 = abs(l2) >= threshold;
  for (int i = 1; i < 8; i++) {
    if (done1 && done2) break;
    if (!done1) { p1 -= along * steps[i]; l1 = lumaAt(p1) - edgeLuma; done1 = abs(l1) >= threshold; }
    if (!done2) { p2 += along * steps[i]; l2 = lumaAt(p2) - edgeLuma; done2 = abs(l2) >= threshold; }
  }
  float d1 = horizontal ? uv.x - p1.x : uv.y - p1.y;
  float d2 = horizontal ? p2.x - uv.x : p2.y - uv.y;
  bool nearer1 = d1 < d2;
  float dist = min(d1, d2);
  float edgeOffset = 0.5 - dist / max(d1 + d2, 1e-6);
  bool flip = ((nearer1 ? l1 : l2) < 0.0) != ((M - edgeLuma) < 0.0);
  float offset = flip ? edgeOffset : 0.0;
  float mean = (2.0 * (N + S + E + W) + NW + NE + SW + SE) / 12.0;
  float s = clamp(abs(mean - M) / range, 0.0, 1.0);
  float sub = (3.0 - 2.0 * s) * s * s;
  offset = max(offset, sub * sub * 0.35);
  vec2 moved = uv;
  if (horizontal) moved.y += offset * stepLen; else moved.x += offset * stepLen;
  return texture(uFrame, moved).rgb;
}
void main() {
  gPixel = ivec2(gl_FragCoord.xy);
  gLast = textureSize(uFrame, 0) - 1;
  vec3 c = uFxaa ? fxaa(vUv) : texelAt(0, 0);
  if (uBloomK > 0.0) {
    vec3 g = texture(uBloom, vUv).rgb;
    c = c + g * uBloomK * (1.0 - c);
  }
${tint ? "  c = clamp(uVt3 * clamp(uVt2 * clamp(uVt1 * c, 0.0, 1.0), 0.0, 1.0), 0.0, 1.0);" : ""}
  oColor = vec4(c, 1.0);
}
`;
}

export const bloomDownFragment = `${HEADER}
uniform sampler2D uSrc;
uniform vec2 uHalf;
in vec2 vUv;
out vec4 oColor;
void main() {
  vec4 c = 4.0 * texture(uSrc, vUv);
  c += texture(uSrc, vUv + vec2(-uHalf.x, -uHalf.y));
  c += texture(uSrc, vUv + vec2(uHalf.x, -uHalf.y));
  c += texture(uSrc, vUv + vec2(-uHalf.x, uHalf.y));
  c += texture(uSrc, vUv + vec2(uHalf.x, uHalf.y));
  oColor = c / 8.0;
}
`;

export const bloomUpFragment = `${HEADER}
uniform sampler2D uSrc;
uniform vec2 uHalf;
in vec2 vUv;
out vec4 oColor;
void main() {
  vec4 c = texture(uSrc, vUv + vec2(-2.0 * uHalf.x, 0.0)) + texture(uSrc, vUv + vec2(2.0 * uHalf.x, 0.0));
  c += texture(uSrc, vUv + vec2(0.0, -2.0 * uHalf.y)) + texture(uSrc, vUv + vec2(0.0, 2.0 * uHalf.y));
  c += 2.0 * (texture(uSrc, vUv + vec2(-uHalf.x, -uHalf.y)) + texture(uSrc, vUv + vec2(uHalf.x, -uHalf.y)));
  c += 2.0 * (texture(uSrc, vUv + vec2(-uHalf.x, uHalf.y)) + texture(uSrc, vUv + vec2(uHalf.x, uHalf.y)));
  oColor = c / 12.0;
}
`;

// Glow and soft particles of blended art while the post chain runs; the
// colour passes unchanged (and no glow) otherwise.
export const fxOutSnippet = `
layout(location = 1) out vec4 oGlow;
uniform bool uPost;
uniform float uFxGlow;
uniform float uSoft;
uniform highp sampler2D uDepthCopy;
float linearDepth(float d) {
  float z = 2.0 * d - 1.0;
  return 2.0 * 1.0 * 20000.0 / (20000.0 + 1.0 - z * (20000.0 - 1.0));
}
void fxOut(vec3 colour, float alpha, float e, vec3 art) {
  if (!uPost) {
    oColor = vec4(colour, alpha);
    oGlow = vec4(0.0);
    return;
  }
  if (uSoft > 0.0) {
    float scene = linearDepth(texelFetch(uDepthCopy, ivec2(gl_FragCoord.xy), 0).r);
    alpha *= clamp((scene - linearDepth(gl_FragCoord.z)) / uSoft, 0.0, 1.0);
  }
  vec3 a = min(art, vec3(1.0));
  float g = uFxGlow * max(e, smoothstep(0.45, 0.9, max(a.r, max(a.g, a.b))));
  vec3 rgb = mix(colour, max(colour, a), g);
  float add = g * (1.0 - 0.45 * smoothstep(0.4, 0.9, min(rgb.r, min(rgb.g, rgb.b))));
  float outAlpha = alpha * (1.0 - add);
  oColor = vec4(rgb * alpha, outAlpha);
  float b = max(rgb.r, max(rgb.g, rgb.b));
  float k = clamp(b - 0.2 + 0.2, 0.0, 0.4);
  float ex = max(k * k / 0.8, b - 0.2) / (max(b, 0.0001) * 0.8);
  oGlow = vec4(rgb * alpha * g * min(ex, 1.0), outAlpha);
}
`;

// The light map holds one level per 16 x 16 units.
export const lightSnippet = `
uniform highp isampler2D uLight;
uniform bool uHasLight;
uniform bool uSmooth;
float lightTap(ivec2 s, float glow) {
  ivec2 size = textureSize(uLight, 0);
  s = clamp(s, ivec2(0), size - 1);
  return clamp(float(texelFetch(uLight, s, 0).r) + glow, 4.0, 32.0);
}
float lightAt(vec2 p, float depth, float glow) {
  if (uHasLight) return lightTap(ivec2(floor(p / 16.0)), glow);
  float t = clamp(1.0 - depth / 1600.0, 0.0, 1.0);
  return clamp(floor(32.0 * t * t + 0.5) + glow, 0.0, 32.0);
}
float lightSmooth(vec2 p, float depth, float glow) {
  if (uHasLight) {
    vec2 q = p / 16.0 - 0.5;
    vec2 i = floor(q);
    vec2 f = q - i;
    ivec2 s = ivec2(i);
    float a = mix(lightTap(s, glow), lightTap(s + ivec2(1, 0), glow), f.x);
    float b = mix(lightTap(s + ivec2(0, 1), glow), lightTap(s + ivec2(1, 1), glow), f.x);
    return mix(a, b, f.y);
  }
  float t = clamp(1.0 - depth / 1600.0, 0.0, 1.0);
  return clamp(32.0 * t * t + glow, 0.0, 32.0);
}
`;

export const farSnippet = `
uniform vec3 uFar;
uniform sampler2D uGlass;
float stipple4(vec2 xy) {
  int m[16] = int[16](0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5);
  ivec2 p = ivec2(xy) & 3;
  return (float(m[p.y * 4 + p.x]) + 0.5) / 16.0;
}
bool tooFar(vec2 xy, vec3 pos) {
  float L = uFar.z;
  if (L <= 0.0) return false;
  float d = length(pos.xy - uFar.xy);
  if (d > L) return true;
  return d > 0.8 * L && stipple4(xy) < (d - 0.8 * L) / (0.2 * L);
}
vec4 glassAt(int s, int table) {
  return texelFetch(uGlass, ivec2(s, table), 0);
}
`;

export const viewTintSnippet = `
uniform mat3 uVt1;
uniform mat3 uVt2;
uniform mat3 uVt3;
uniform mat3 uVtInv;
vec3 viewTint(vec3 c) {
  return clamp(uVt3 * clamp(uVt2 * clamp(uVt1 * clamp(c, 0.0, 1.0), 0.0, 1.0), 0.0, 1.0), 0.0, 1.0);
}
vec3 viewUntint(vec3 c) { return clamp(uVtInv * c, 0.0, 1.0); }
`;

export const noTintSnippet = `
vec3 viewTint(vec3 c) { return c; }
vec3 viewUntint(vec3 c) { return c; }
`;

// The exact see-through blend: the colour under the pixel (untinted first
// when the view tint is on: the copy was drawn tinted) becomes a palette index
// through the RGB565 lookup, and that index's colour in the table's row for
// strength s is the result.
export function transBlendSnippet({ tint = false } = {}) {
  return `
uniform sampler2D uScene;
uniform highp usampler2D uTra;
uniform sampler2D uTintTab;
vec4 transBlend(int s, int table) {
  vec3 c = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
${tint ? "  c = viewUntint(c);" : ""}
  ivec3 q = ivec3(floor(c * 255.0 + 0.5));
  int key = ((q.r >> 3) << 11) | ((q.g >> 2) << 5) | (q.b >> 3);
  int index = int(texelFetch(uTra, ivec2(key & 255, key >> 8), 0).r);
  vec3 col = texelFetch(uTintTab, ivec2(index, table * 33 + 32 - s), 0).rgb;
  return vec4(viewTint(col), 1.0);
}
`;
}

// Chunk geometry: four 16-bit words a vertex.
export const worldPackedVertex = `${HEADER}
layout(location = 0) in uvec4 aPacked;
uniform mat4 uViewProj;
uniform mat4 uView;
out vec3 vPos;
out vec2 vUv;
out float vDepth;
flat out vec2 vNormal;
flat out int vTex;
flat out int vFlags;
void main() {
  int z = int(aPacked.z);
  if (z >= 32768) z -= 65536;
  vec3 p = vec3(float(aPacked.x), float(aPacked.y), float(z)) * 0.25;
  int word = int(aPacked.w);
  int code = (word >> 8) & 7;
  vec2 n = code == 1 ? vec2(-1.0, 0.0) : code == 2 ? vec2(1.0, 0.0) : code == 3 ? vec2(0.0, -1.0) : code == 4 ? vec2(0.0, 1.0) : vec2(0.0);
  vNormal = n;
  vTex = word & 255;
  vFlags = ((word >> 11) & 1) * 2 + ((word >> 12) & 1) * 4;
  if (code == 0) vUv = p.yx / 64.0;
  else if (n.x != 0.0) vUv = vec2(-p.z, n.x * p.y) / 64.0;
  else vUv = vec2(-p.z, -n.y * p.x) / 64.0;
  vPos = p;
  vDepth = -(uView * vec4(p, 1.0)).z;
  gl_Position = uViewProj * vec4(p, 1.0);
}
`;

// Thin walls, spell walls and see-through quads: nine floats a vertex.
export const worldVertex = `${HEADER}
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aNormal;
layout(location = 3) in float aTex;
layout(location = 4) in float aFlags;
uniform mat4 uViewProj;
uniform mat4 uView;
out vec3 vPos;
out vec2 vUv;
out float vDepth;
flat out vec2 vNormal;
flat out int vTex;
flat out int vFlags;
void main() {
  vPos = aPos;
  vUv = aUv;
  vNormal = aNormal;
  vTex = int(aTex + 0.5);
  vFlags = int(aFlags + 0.5);
  vDepth = -(uView * vec4(aPos, 1.0)).z;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
`;

// Low preset: a see-through world quad as a stipple of one colour.
export const glassSnippet = `
bool glassPixel(int index, int flags, out vec3 colour) {
  int s = index % 32;
  if (index == 0 || s == 0) return false;
  vec4 g = glassAt(s, (flags % 1024) >> 3);
  if (stipple4(gl_FragCoord.xy) >= g.a) return false;
  colour = g.rgb;
  return true;
}
`;

export function worldFragment({ far = false, tint = false } = {}) {
  return `${HEADER}
uniform highp usampler2DArray uTex;
uniform highp isampler2D uIds;
uniform sampler2D uCol;
uniform int uPass;
uniform float uLodBias;
uniform vec3 uEye;
uniform vec2 uFwdXY;
uniform float uProjDist;
uniform bool uFilter;
in vec3 vPos;
in vec2 vUv;
in float vDepth;
flat in vec2 vNormal;
flat in int vTex;
flat in int vFlags;
out vec4 oColor;
${lightSnippet}
${tint ? viewTintSnippet : noTintSnippet}
${transBlendSnippet({ tint })}
${far ? farSnippet + glassSnippet : ""}
vec3 colourAt(int index, int row) {
  return texelFetch(uCol, ivec2(index, row), 0).rgb;
}
// The texel of a level at a frame texel (i along the height, j along the width).
int texelAt(int layer, int level, int sz, ivec2 n, ivec2 ij) {
  ivec2 w = ((ij % n) + n) % n;
  ivec2 at = (w * sz + n - 1) / n;
  return int(texelFetch(uTex, ivec3(at, layer), level).r);
}
void main() {
  vec3 eye = uEye;
  vec3 n3 = vec3(vNormal, 0.0);
  bool floorFlag = (vFlags & 2) != 0;
  bool ceilFlag = (vFlags & 4) != 0;
  if (dot(eye - vPos, n3) < 0.0) discard;
  if (floorFlag || ceilFlag) {
    vec3 pn = normalize(cross(dFdx(vPos), dFdy(vPos)));
    if (pn.z < 0.0) pn = -pn;
    float side = dot(eye - vPos, pn);
    if (floorFlag && side < 0.0) discard;
    if (ceilFlag && side > 0.0) discard;
  }
${far ? "  if (tooFar(gl_FragCoord.xy, vPos)) discard;" : ""}
  // Pass 2 only marks the stencil under see-through walls.
  if (uPass == 2) { oColor = vec4(0.0); return; }
  ivec4 rec = texelFetch(uIds, ivec2(vTex & 511, 0), 0);
  int layer = rec.x;
  int row = rec.y;
  int info = rec.z;
  int w = (info >> 1) & 8191;
  int h = info >> 14;
  if (w <= 0 || h <= 0) discard;
  bool keyed = (vFlags & 1) != 0;
  bool seeThrough = uPass == 1;
  bool glass = (vFlags & 1024) != 0;
  float glow = seeThrough || glass ? 0.0 : float((vFlags >> 3) & 127);
  int layerSize = textureSize(uTex, 0).x;
  ivec2 n = ivec2(h, w);
  if (uFilter && !seeThrough && !glass) {
    float lv;
    float frac = 0.0;
    int r0;
    int r1;
    if (uSmooth) {
      lv = lightSmooth(vPos.xy + vNormal * 8.0, vDepth, glow);
      r0 = int(floor(lv));
      r1 = min(r0 + 1, 32);
      frac = lv - float(r0);
    } else {
      r0 = int(lightAt(vPos.xy + vNormal * 0.1, vDepth, glow));
      r1 = r0;
    }
    vec2 fp2 = max(abs(dFdx(vUv)), abs(dFdy(vUv))) * vec2(n);
    float fpx = max(max(fp2.x, fp2.y), 1e-6);
    float top = log2(float(layerSize));
    float b0 = max(0.0, floor(log2(float(layerSize) / float(max(w, h))) + 0.001));
    float mf = b0 + max(0.0, log2(fpx));
    float m0 = min(floor(mf), top);
    float mt = m0 < top ? clamp(2.0 * (mf - m0) - 0.5, 0.0, 1.0) : 0.0;
    vec3 sum = vec3(0.0);
    float weight = 0.0;
    for (int k = 0; k < 2; k++) {
      float share = k == 0 ? 1.0 - mt : mt;
      if (share <= 0.0) continue;
      int level = int(m0) + k;
      int sz = max(1, layerSize >> level);
      ivec2 nn = min(ivec2(sz), n);
      vec2 p = fract(vUv) * vec2(nn) - 0.5;
      vec2 i0 = floor(p);
      vec2 f = p - i0;
      for (int c = 0; c < 4; c++) {
        ivec2 o = ivec2(c & 1, c >> 1);
        int index = texelAt(layer, level, sz, nn, ivec2(i0) + o);
        if (keyed && index == 0) continue;
        float wgt = (o.x == 1 ? f.x : 1.0 - f.x) * (o.y == 1 ? f.y : 1.0 - f.y) * share;
        vec3 col = mix(colourAt(index, row + r0), colourAt(index, row + r1), frac);
        sum += col * wgt;
        weight += wgt;
      }
    }
    if (weight < 0.5) discard;
    oColor = vec4(viewTint(sum / weight), 1.0);
    return;
  }
  float footprint = max(length(dFdx(vUv)), length(dFdy(vUv))) * float(layerSize) * exp2(uLodBias);
  int level = footprint >= 2.0 ? int(floor(log2(footprint))) : 0;
  level = min(level, rec.w / 16);
  int sz = max(1, layerSize >> level);
  ivec2 at = ivec2(floor(fract(vUv) * float(sz)));
  at = clamp(at, ivec2(0), ivec2(sz - 1));
  int index = int(texelFetch(uTex, ivec3(at, layer), level).r);
  if (seeThrough) {
    int s = index % 32;
    if (index == 0 || s == 0) discard;
    oColor = transBlend(s, (vFlags >> 3) & 127);
    return;
  }
${far ? `  if (glass) {
    vec3 gc;
    if (!glassPixel(index, vFlags, gc)) discard;
    oColor = vec4(viewTint(gc), 1.0);
    return;
  }` : ""}
  if (keyed && index == 0) discard;
  vec3 col;
  if (uSmooth) {
    float lv = lightSmooth(vPos.xy + vNormal * 8.0, vDepth, glow);
    int r0 = int(floor(lv));
    col = mix(colourAt(index, row + r0), colourAt(index, row + min(r0 + 1, 32)), lv - float(r0));
  } else {
    col = colourAt(index, row + int(lightAt(vPos.xy + vNormal * 0.1, vDepth, glow)));
  }
  oColor = vec4(viewTint(col), 1.0);
}
`;
}

export const skyVertex = `${HEADER}
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
`;

export function skyFragment({ tint = false } = {}) {
  return `${HEADER}
uniform sampler2D uSky;
uniform vec3 uFwd;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTan;
uniform vec2 uViewport;
uniform vec4 uSkyGeom;
uniform vec3 uTopAvg;
uniform vec3 uBotAvg;
uniform float uYaw;
in vec2 vNdc;
out vec4 oColor;
${tint ? viewTintSnippet : noTintSnippet}
void main() {
  vec2 d = vec2(2.0 * (gl_FragCoord.x - 0.5) / uViewport.x - 1.0, (2.0 * gl_FragCoord.y + 1.0) / uViewport.y - 1.0);
  vec3 ray = normalize(uFwd + d.x * uTan.x * uRight + d.y * uTan.y * uUp);
  vec2 hf = vec2(cos(uYaw), sin(uYaw));
  vec2 hr = vec2(-hf.y, hf.x);
  float azimuth = uYaw + atan(dot(ray.xy, hr), dot(ray.xy, hf));
  float W = uSkyGeom.x;
  float H = uSkyGeom.y;
  float k = uSkyGeom.w;
  float u = fract(azimuth * k / W);
  float a = dot(ray.xy, hf);
  float slope = a > 0.05 ? ray.z / a : (ray.z >= 0.0 ? 4.0 : -4.0);
  float v = clamp(uSkyGeom.z - clamp(slope, -4.0, 4.0) * k, 0.5, H - 0.5);
  float e = atan(ray.z, length(ray.xy));
  float up = smoothstep(0.96, 1.536, e);
  float down = smoothstep(0.96, 1.536, -e);
  vec3 c = textureLod(uSky, vec2(u, v / H), max(up, down) * 6.0).rgb;
  c = mix(c, uTopAvg, up * up);
  c = mix(c, uBotAvg, down * down);
  oColor = vec4(viewTint(c), 1.0);
}
`;
}

// Instanced billboard quads: seven 4-vectors an instance.
export const spriteVertex = `${HEADER}
layout(location = 0) in vec4 iFeet;
layout(location = 1) in vec4 iRect;
layout(location = 2) in vec4 iUv;
layout(location = 3) in vec4 iLight;
layout(location = 4) in vec4 iMisc;
layout(location = 5) in vec4 iAxes;
layout(location = 6) in vec4 iLit;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uRight;
uniform vec2 uNearFar;
out vec2 vUv;
out vec3 vPos;
flat out vec4 vLight;
flat out vec4 vMisc;
flat out vec4 vLit;
flat out float vCut;
void main() {
  int corner = gl_VertexID % 6;
  vec2 f = corner == 0 ? vec2(0.0) : corner == 1 ? vec2(1.0, 0.0) : corner == 2 ? vec2(1.0) : corner == 3 ? vec2(0.0) : corner == 4 ? vec2(1.0) : vec2(0.0, 1.0);
  int mode = int(iMisc.z + 0.5);
  vec3 r = uRight;
  vec3 u = vec3(0.0, 0.0, 1.0);
  if (mode == 1) r = vec3(iAxes.xy, 0.0);
  else if (mode == 2) { r = vec3(iAxes.xy, 0.0); u = vec3(iAxes.zw, 0.0); }
  else if (mode == 3) { r = uRight * iAxes.x + vec3(0.0, 0.0, iAxes.y); u = uRight * iAxes.z + vec3(0.0, 0.0, iAxes.w); }
  vec3 p = iFeet.xyz + r * mix(iRect.x, iRect.y, f.x) + u * mix(iRect.z, iRect.w, f.y);
  vUv = vec2(mix(iUv.x, iUv.y, f.x), mix(iUv.w, iUv.z, f.y));
  vPos = p;
  vLight = iLight;
  vMisc = iMisc;
  vLit = iLit;
  vCut = iFeet.w;
  vec4 viewPos = uView * vec4(p, 1.0);
  vec4 clip = uProj * viewPos;
  if (iMisc.x > 0.0) {
    vec4 biased = viewPos;
    biased.z = min(viewPos.z + iMisc.x, -uNearFar.x);
    vec4 bc = uProj * biased;
    clip.z = bc.z / bc.w * clip.w;
  }
  gl_Position = clip;
}
`;

// Low preset: a see-through body as a stipple of one colour.
export const spriteStippleSnippet = `
uniform bool uStip;
bool stipplePixel(int s, int table, out vec3 colour) {
  vec4 g = glassAt(s, table);
  if (stipple4(gl_FragCoord.xy) >= g.a) return false;
  colour = g.rgb;
  return true;
}
`;

export function spriteFragment({ far = false, tint = false } = {}) {
  return `${HEADER}
uniform sampler2D uImg;
uniform sampler2D uPal;
uniform sampler2D uCol;
uniform sampler2D uInten;
uniform sampler2D uPalInten;
uniform sampler2D uEmit;
uniform sampler2D uMask;
uniform sampler2D uGain;
uniform int uMode;
uniform int uColRow;
uniform float uFullGain;
uniform vec2 uEmissive;
uniform int uPass;
uniform int uTransTable;
uniform bool uUseInten;
uniform int uTint;
uniform bool uRankOn;
uniform float uRankBright;
uniform float uRankAlpha;
uniform vec4 uRankCore;
uniform vec4 uRankEdge;
uniform vec4 uRankHue;
uniform bool uHasEmit;
uniform bool uDecal;
uniform vec4 uMaskGeom;
uniform float uAlphaTest;
in vec2 vUv;
in vec3 vPos;
flat in vec4 vLight;
flat in vec4 vMisc;
flat in vec4 vLit;
flat in float vCut;
layout(location = 0) out vec4 oColor;
${lightSnippet}
${tint ? viewTintSnippet : noTintSnippet}
${transBlendSnippet({ tint })}
${far ? farSnippet + spriteStippleSnippet : ""}
${fxOutSnippet}
${creatureTintSource()}
${decalShadeGlsl}
float lumOf(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 toward(vec3 c, float lum, vec4 target, float w) {
  float k = clamp(target.a * w, 0.0, 1.0);
  float own = lumOf(target.rgb);
  vec3 goal = own > 0.0 ? target.rgb * lum / own : target.rgb;
  return mix(c, goal, k);
}
vec3 rankTouch(vec3 c, float a) {
  float lum = lumOf(c);
  if (uRankHue.a > 0.0) c = toward(c, lum, uRankHue, 1.0);
  if (uRankCore.a > 0.0) c = toward(c, lum, uRankCore, lum * lum);
  if (uRankEdge.a > 0.0) c = toward(c, lum, uRankEdge, 0.6 * (1.0 - lum) + 0.4 * (1.0 - a));
  return clamp(c * uRankBright, 0.0, 1.0);
}
vec3 gainAt(float lv) {
  int row = int(vLit.x);
  if (row < 0) return vLight.rgb;
  int l0 = int(floor(lv));
  vec3 a = texelFetch(uGain, ivec2(clamp(l0, 0, 32), row), 0).rgb;
  vec3 b = texelFetch(uGain, ivec2(clamp(l0 + 1, 0, 32), row), 0).rgb;
  return mix(a, b, lv - float(l0)) * vLight.rgb;
}
void main() {
  if (uPass == 3) { oColor = vec4(0.0); oGlow = vec4(0.0); return; }
  if (vPos.z < vCut) discard;
${far ? "  if (tooFar(gl_FragCoord.xy, vPos)) discard;" : ""}
  if (vMisc.y > 0.5 && ((int(gl_FragCoord.x) + int(gl_FragCoord.y)) & 1) == 1) discard;
  if (uDecal && uMaskGeom.w > 0.0) {
    ivec2 cell = ivec2(floor((vPos.xy - uMaskGeom.xy) / uMaskGeom.z));
    if (any(lessThan(cell, ivec2(0))) || any(greaterThanEqual(cell, ivec2(uMaskGeom.w)))) discard;
    if (texelFetch(uMask, cell, 0).r < 0.5) discard;
  }
  vec2 uv = vUv.yx;
  float lv = vLight.a;
  vec3 gain = vLight.rgb;
  bool smoothLit = uSmooth && uPass == 0;
  if (smoothLit) {
    lv = lightSmooth(vPos.xy, 0.0, vLit.y);
    gain = gainAt(lv);
  }
  if (uMode == 2) {
    if (uPass == 1) {
      int s = int(floor(texture(uInten, uv).r * 255.0 + 0.5)) % 32;
      if (s == 0) discard;
      oColor = transBlend(s, uTransTable);
      oGlow = vec4(0.0);
      return;
    }
    vec4 texel = texture(uImg, uv);
    if (texel.a < max(0.02, uAlphaTest)) discard;
    float e = uHasEmit ? texture(uEmit, uv).r : 0.0;
    vec3 g;
    if (uDecal) {
      float shade = smoothLit ? decalShade(lv) : vMisc.w;
      g = vec3(e + (1.0 - e) * shade);
    } else {
      g = gain + max(vec3(1.0) - gain, vec3(0.0)) * e;
    }
    vec3 colour = texel.rgb * g;
    vec3 art = texel.rgb;
    float alpha = texel.a;
    if (uRankOn) {
      colour = rankTouch(colour, alpha);
      art = rankTouch(art, alpha);
      alpha = min(1.0, alpha * (1.0 + (uRankBright - 1.0) * 0.5) * uRankAlpha);
    }
    fxOut(viewTint(min(colour, vec3(1.0))), uAlphaTest > 0.0 ? 1.0 : alpha, e, art);
    return;
  }
  int index = int(floor(texture(uImg, uv).r * 255.0 + 0.5));
  if (index == 0) discard;
  oGlow = vec4(0.0);
  if (uPass == 1 || (uUseInten && uPass != 0)) {
    int s = (uMode == 1 ? int(floor(texelFetch(uPalInten, ivec2(index, 0), 0).r * 255.0 + 0.5)) : index) % 32;
    if (s == 0) discard;
    oColor = transBlend(s, uTransTable);
    return;
  }
${far ? `  if (uStip) {
    int s = (uMode == 1 ? int(floor(texelFetch(uPalInten, ivec2(index, 0), 0).r * 255.0 + 0.5)) : index) % 32;
    vec3 sc;
    if (s == 0 || !stipplePixel(s, uTransTable, sc)) discard;
    oColor = vec4(viewTint(sc), 1.0);
    return;
  }` : ""}
  vec3 col;
  if (uMode == 1) {
    vec3 pal = texelFetch(uPal, ivec2(index, 0), 0).rgb;
    bool emissive = float(index) >= uEmissive.x && float(index) <= uEmissive.y;
    col = min(pal * (emissive ? vec3(uFullGain) : gain), vec3(1.0));
  } else if (smoothLit) {
    int l0 = int(floor(lv));
    col = mix(texelFetch(uCol, ivec2(index, uColRow + l0), 0).rgb, texelFetch(uCol, ivec2(index, uColRow + min(l0 + 1, 32)), 0).rgb, lv - float(l0));
  } else {
    col = texelFetch(uCol, ivec2(index, uColRow + int(clamp(lv, 0.0, 32.0))), 0).rgb;
  }
  col = clamp(tintC(col, uTint), 0.0, 1.0);
  oColor = vec4(viewTint(col), 1.0);
}
`;
}

// The sources in the order they are defined, each a text or a template.
export const SHADER_SOURCES = Object.freeze({
  fullScreenVertex, compositeFragment, bloomDownFragment, bloomUpFragment, fxOutSnippet, lightSnippet, farSnippet,
  viewTintSnippet, noTintSnippet, transBlendSnippet, worldPackedVertex, worldVertex, glassSnippet, worldFragment,
  skyVertex, skyFragment, spriteVertex, spriteStippleSnippet, spriteFragment,
});

// The vertex and fragment text of a program: "world", "packedWorld",
// "sprite" and "sky" with the flags {far, tint}; "composite",
// "compositeTint", "bloomDown" and "bloomUp" without.
export function programSources(kind, { far = false, tint = false } = {}) {
  switch (kind) {
    case "world":
      return { vertex: worldVertex, fragment: worldFragment({ far, tint }) };
    case "packedWorld":
      return { vertex: worldPackedVertex, fragment: worldFragment({ far, tint }) };
    case "sprite":
      return { vertex: spriteVertex, fragment: spriteFragment({ far, tint }) };
    case "sky":
      return { vertex: skyVertex, fragment: skyFragment({ tint }) };
    case "composite":
      return { vertex: fullScreenVertex, fragment: compositeFragment({ tint: false }) };
    case "compositeTint":
      return { vertex: fullScreenVertex, fragment: compositeFragment({ tint: true }) };
    case "bloomDown":
      return { vertex: fullScreenVertex, fragment: bloomDownFragment };
    case "bloomUp":
      return { vertex: fullScreenVertex, fragment: bloomUpFragment };
    default:
      throw new Error(`unknown program ${kind}`);
  }
}

// Every program that can be linked, as [kind, flags].
export const PROGRAMS = Object.freeze([
  ...["world", "packedWorld", "sprite"].flatMap((kind) =>
    [false, true].flatMap((far) => [false, true].map((tint) => [kind, Object.freeze({ far, tint })]))),
  ["sky", Object.freeze({ far: false, tint: false })],
  ["sky", Object.freeze({ far: false, tint: true })],
  ...["composite", "compositeTint", "bloomDown", "bloomUp"].map((kind) => [kind, Object.freeze({ far: false, tint: false })]),
]);

// ---------------------------------------------------------------- linking

function same(a, b) {
  if (a === b) return true;
  if (!a || !b || typeof a !== "object" || a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// A linked program with its uniform locations; writes are cached per
// location, so setting an unchanged value costs nothing.
export class Program {
  constructor(gl, program, kind) {
    this.gl = gl;
    this.program = program;
    this.kind = kind;
    this.uniforms = new Map();
    this.cameraStamp = -1;
    this.tintStamp = -1;
    const count = gl.getProgramParameter(program, gl.ACTIVE_UNIFORMS);
    for (let i = 0; i < count; i++) {
      const info = gl.getActiveUniform(program, i);
      if (!info) continue;
      const name = info.name.replace(/\[0\]$/, "");
      this.uniforms.set(name, { loc: gl.getUniformLocation(program, info.name), type: info.type, value: undefined });
    }
  }

  has(name) {
    return this.uniforms.has(name);
  }

  set(name, value) {
    const u = this.uniforms.get(name);
    if (!u || same(u.value, value)) return;
    u.value = typeof value === "object" ? Array.from(value) : value;
    const gl = this.gl;
    const v = value;
    switch (u.type) {
      case gl.FLOAT: gl.uniform1f(u.loc, v); break;
      case gl.FLOAT_VEC2: gl.uniform2fv(u.loc, v); break;
      case gl.FLOAT_VEC3: gl.uniform3fv(u.loc, v); break;
      case gl.FLOAT_VEC4: gl.uniform4fv(u.loc, v); break;
      case gl.FLOAT_MAT3: gl.uniformMatrix3fv(u.loc, true, v); break;
      case gl.FLOAT_MAT4: gl.uniformMatrix4fv(u.loc, false, v); break;
      case gl.BOOL: gl.uniform1i(u.loc, v ? 1 : 0); break;
      default: gl.uniform1i(u.loc, v); break;
    }
  }
}

function compile(gl, type, text) {
  const shader = gl.createShader(type);
  gl.shaderSource(shader, text);
  gl.compileShader(shader);
  if (!gl.getShaderParameter(shader, gl.COMPILE_STATUS) && !gl.isContextLost()) {
    const log = gl.getShaderInfoLog(shader);
    gl.deleteShader(shader);
    throw new Error(`shader: ${log}`);
  }
  return shader;
}

// Programs linked on demand and kept until the context goes.
export class ShaderPrograms {
  #cache = new Map();

  constructor(gl) {
    this.gl = gl;
  }

  get count() {
    return this.#cache.size;
  }

  get(kind, flags = {}) {
    const far = !!flags.far && (kind === "world" || kind === "packedWorld" || kind === "sprite");
    const tint = !!flags.tint && kind !== "composite" && kind !== "compositeTint" && kind !== "bloomDown" && kind !== "bloomUp";
    const key = `${kind}:${far ? 1 : 0}${tint ? 1 : 0}`;
    const hit = this.#cache.get(key);
    if (hit) return hit;
    const gl = this.gl;
    const { vertex, fragment } = programSources(kind, { far, tint });
    const vs = compile(gl, gl.VERTEX_SHADER, vertex);
    const fs = compile(gl, gl.FRAGMENT_SHADER, fragment);
    const program = gl.createProgram();
    gl.attachShader(program, vs);
    gl.attachShader(program, fs);
    gl.linkProgram(program);
    gl.deleteShader(vs);
    gl.deleteShader(fs);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost()) {
      const log = gl.getProgramInfoLog(program);
      gl.deleteProgram(program);
      throw new Error(`link: ${log}`);
    }
    const linked = new Program(gl, program, kind);
    this.#cache.set(key, linked);
    return linked;
  }

  // Forgets every program (after a lost context, whose objects are gone).
  reset() {
    this.#cache.clear();
  }
}
