// The projection of the steep view. A column renderer can only show vertical
// world lines as vertical screen columns, so when the eye looks steeply up or
// down the world is drawn into a cylindrical panorama (columns are fixed
// azimuths, rows fixed elevation slopes) and re-projected into the output.
// The columns are spaced unevenly, denser where the output needs them, so
// every output pixel is sampled about once.
//
// Screen coordinates are in units of D from the output centre, x to the right
// and y up: the output pixel of (x, y) is (oW/2 + x·D, oH/2 − y·D).

export const BINS = 1024;
const BIN = Math.PI / BINS;
export const SLOPE_LIMIT = Math.tan((89.5 * Math.PI) / 180);
const ROW_CLAMP = 1e9;
const TINY = 1e-12;
export const DEFAULT_BUDGET = 0.8;
const MAX_WIDTHS = 3;

// The steepest pitch, in degrees, the steep view draws. The menus' look
// settings read it from here, apart from the column renderer's code.
export const STEEP_LOOK_MAX = 65;

const ORDINARY = (30 * Math.PI) / 180;
const FULL = (45 * Math.PI) / 180;

// The steepness of a pitch: 0 up to 30°, 1 from 45°, a smooth step between.
export function steepnessOf(pitch) {
  const e = (Math.abs(pitch) - ORDINARY) / (FULL - ORDINARY);
  if (!(e > 0)) return 0;
  if (e >= 1) return 1;
  return e * e * (3 - 2 * e);
}

export class SteepView {
  pitch = 0;
  s = 0;
  retail = false;
  D = 1;
  oW = 0;
  oH = 0;
  budget = DEFAULT_BUDGET;
  cosP = 1;
  sinP = 0;
  tau = 0;
  W = 16;
  H = 8;
  c0 = 0;
  Dr = 1;
  q = 1;
  phiMax = Math.PI;
  corner = 0;
  colPhi = new Float64Array(0);
  density = new Float64Array(BINS + 1);
  sum = new Float64Array(BINS + 2);
  bins = BINS;
  half = 8;
  colK = 1;
  #key = "";
  #ray = { f: 0, l: 0, u: 0 };

  // Lays out the projection; true when anything changed.
  set(pitch, s, retail, D, oW, oH, budget = DEFAULT_BUDGET) {
    const key = `${pitch},${s},${retail ? 1 : 0},${D},${oW},${oH},${budget}`;
    if (key === this.#key) return false;
    this.#key = key;
    this.pitch = pitch;
    this.s = s;
    this.retail = Boolean(retail);
    this.D = D;
    this.oW = oW;
    this.oH = oH;
    this.budget = budget;
    this.cosP = Math.cos(pitch);
    this.sinP = Math.sin(pitch);
    this.tau = this.retail ? 1 : s;
    this.#layout();
    return true;
  }

  // The steep ray of screen point (x, y): forward, lateral, up.
  ray(x, y, out = this.#ray) {
    const { cosP, sinP, s, tau } = this;
    const a = cosP - tau * y * sinP;
    const r = this.retail ? Math.max(0.001, (1 - s) * a + s) : cosP + s * (1 - cosP);
    out.f = a;
    out.l = x * r;
    out.u = sinP + y * cosP;
    return out;
  }

  // The elevation slope of a ray.
  slopeOf(f, l, u) {
    const h = Math.sqrt(f * f + l * l);
    const slope = u / Math.max(0.2 * h, (1 - this.s) * f + this.s * h);
    return Math.min(SLOPE_LIMIT, Math.max(-SLOPE_LIMIT, slope));
  }

  G(slope) {
    const { cosP, sinP, tau } = this;
    return (slope * cosP - sinP) / (cosP + tau * slope * sinP);
  }

  rowOf(slope) {
    if (Number.isNaN(slope)) return NaN;
    const { cosP, sinP, tau, c0, Dr } = this;
    const pole = () => c0 - (Dr * cosP) / (tau * sinP);
    if (slope === Infinity) return tau * sinP > 0 ? pole() : -ROW_CLAMP;
    if (slope === -Infinity) return tau * sinP < 0 ? pole() : ROW_CLAMP;
    const den = cosP + tau * slope * sinP;
    if (den <= 0) return sinP > 0 ? ROW_CLAMP : -ROW_CLAMP;
    const row = c0 - Dr * ((slope * cosP - sinP) / den);
    return Math.min(ROW_CLAMP, Math.max(-ROW_CLAMP, row));
  }

  slopeOfRow(row) {
    const { cosP, sinP, tau } = this;
    const g = (this.c0 - row) / this.Dr;
    const o = cosP - tau * g * sinP;
    const slope = o > TINY ? (g * cosP + sinP) / o : Math.sign(g) * SLOPE_LIMIT;
    return Math.min(SLOPE_LIMIT, Math.max(-SLOPE_LIMIT, slope));
  }

  // The running sum at azimuth a ≥ 0 (linear inside a bin; beyond the bins
  // in use the last bin's density continues).
  #sumAt(a) {
    const n = this.bins;
    const pos = a / BIN;
    if (pos >= n) return this.sum[n] + (a - n * BIN) * this.density[n - 1];
    const i = Math.floor(pos);
    return this.sum[i] + (pos - i) * BIN * this.density[i];
  }

  colX(phi) {
    const v = this.#sumAt(Math.abs(phi)) * this.colK;
    return phi < 0 ? this.half - v : this.half + v;
  }

  colSlope(phi) {
    const i = Math.min(this.bins - 1, Math.floor(Math.abs(phi) / BIN));
    return this.density[i] * this.colK;
  }

  length(phi) {
    return 1 / Math.max(0.2, (1 - this.s) * Math.cos(phi) + this.s);
  }

  // The panorama point (u, v) of output screen point (x, y).
  mapOut(x, y, out = { u: 0, v: 0 }) {
    const r = this.ray(x, y);
    const phi = Math.atan2(r.l, r.f);
    out.u = this.colX(phi);
    out.v = this.rowOf(this.slopeOf(r.f, r.l, r.u));
    return out;
  }

  // The screen point of a camera-relative direction, or none behind the camera.
  outOf(h, l, v) {
    const { cosP, sinP, s, tau } = this;
    const w = h * cosP + tau * v * sinP;
    if (w <= TINY) return undefined;
    const y = (v * cosP - h * sinP) / w;
    const k = w / (cosP * cosP + tau * sinP * sinP);
    const d = cosP - tau * y * sinP;
    const f = this.retail ? Math.max(0.001, (1 - s) * d + s) : cosP + s * (1 - cosP);
    return { x: l / (k * f), y };
  }

  #layout() {
    const { oW, oH, D, cosP, sinP } = this;
    const ray = { f: 0, l: 0, u: 0 };
    const screenX = (px) => (px - oW / 2) / D;
    const screenY = (py) => (oH / 2 - py) / D;

    // 1. The corner angle.
    let corner = 0;
    for (const sy of [1, -1]) {
      this.ray(oW / 2 / D, (sy * oH) / 2 / D, ray);
      const len = Math.hypot(ray.f, ray.l, ray.u);
      const cos = (ray.f * cosP + ray.u * sinP) / len;
      corner = Math.max(corner, Math.acos(Math.min(1, Math.max(-1, cos))));
    }
    this.corner = corner;

    // 2. Sampling the right half.
    const need = new Float64Array(BINS);
    let rowNeed = 0;
    let gMin = Infinity;
    let gMax = -Infinity;
    let phiAbsMax = 0;
    const step = Math.max(4, Math.round(Math.min(oW, oH) / 36));
    const xs = [];
    for (let px = Math.floor(oW / 2); px < oW; px += step) xs.push(px);
    if (xs.at(-1) !== oW - 1) xs.push(oW - 1);
    const ys = [];
    for (let py = 0; py < oH; py += step) ys.push(py);
    if (ys.at(-1) !== oH - 1) ys.push(oH - 1);
    const at = (px, py) => {
      this.ray(screenX(px), screenY(py), ray);
      return [Math.atan2(ray.l, ray.f), this.G(this.slopeOf(ray.f, ray.l, ray.u))];
    };
    for (const px of xs) {
      for (const py of ys) {
        const [phi, g] = at(px, py);
        const [phiX, gX] = at(px + 0.5, py);
        const [phiY, gY] = at(px, py + 0.5);
        if (g < gMin) gMin = g;
        if (g > gMax) gMax = g;
        if (Math.abs(phi) > phiAbsMax) phiAbsMax = Math.abs(phi);
        const dPhiX = 2 * (phiX - phi);
        const dPhiY = 2 * (phiY - phi);
        const dGX = 2 * (gX - g);
        const dGY = 2 * (gY - g);
        if (Math.abs(dPhiX) > 1 || Math.abs(dPhiY) > 1) continue;
        const J = Math.abs(dPhiX * dGY - dPhiY * dGX);
        if (J <= TINY) continue;
        const rx = (px - oW / 2) / (oW / 2);
        const ry = (py - oH / 2) / (oH / 2);
        const rho = Math.hypot(rx, ry);
        const w = rho <= 0.5 ? 1 : Math.max(0.5, 1.5 - rho);
        const cols = (w * Math.hypot(dGX, dGY)) / J;
        const bin = Math.min(BINS - 1, Math.floor(Math.abs(phi) / BIN));
        if (cols > need[bin]) need[bin] = cols;
        const rows = (w * Math.hypot(dPhiX, dPhiY)) / J;
        if (rows > rowNeed) rowNeed = rows;
      }
    }

    // 3. The azimuth range.
    const poleUp = this.pitch > 0;
    const pole = this.outOf(0, 0, poleUp ? 1 : -1);
    const poleOn = pole && Math.abs(pole.x * D) <= oW / 2 + 1 && Math.abs(pole.y * D) <= oH / 2 + 1;
    const range = poleOn ? Math.PI : Math.min(Math.PI, phiAbsMax + 3 * BIN);
    const bins = Math.max(1, Math.min(BINS, Math.ceil(range / BIN - 1e-9)));
    this.bins = bins;
    this.phiMax = bins * BIN >= Math.PI - 1e-12 ? Math.PI : bins * BIN;

    // 4. Empty bins take their filled neighbours' values.
    const filled = [];
    for (let i = 0; i < bins; i++) if (need[i] > 0) filled.push(i);
    const density = this.density;
    density.fill(0);
    if (filled.length === 0) {
      density.fill(D, 0, bins);
    } else {
      for (let i = 0; i < bins; i++) density[i] = need[i];
      for (let i = 0; i < filled[0]; i++) density[i] = need[filled[0]];
      for (let k = 0; k + 1 < filled.length; k++) {
        const a = filled[k];
        const b = filled[k + 1];
        for (let i = a + 1; i < b; i++) density[i] = need[a] + ((need[b] - need[a]) * (i - a)) / (b - a);
      }
      for (let i = filled.at(-1) + 1; i < bins; i++) density[i] = need[filled.at(-1)];
    }

    // 5. Smoothing: the maximum over ±2, then the mean of those over ±4.
    const maxed = new Float64Array(bins);
    for (let i = 0; i < bins; i++) {
      let m = 0;
      for (let j = Math.max(0, i - 2); j <= Math.min(bins - 1, i + 2); j++) m = Math.max(m, density[j]);
      maxed[i] = m;
    }
    for (let i = 0; i < bins; i++) {
      let total = 0;
      let n = 0;
      for (let j = Math.max(0, i - 4); j <= Math.min(bins - 1, i + 4); j++) {
        total += maxed[j];
        n++;
      }
      density[i] = Math.max(0.02 * D, total / n);
    }
    density[bins] = density[bins - 1];

    // 6. The running sum.
    const sum = this.sum;
    sum[0] = 0;
    for (let i = 0; i < bins; i++) sum[i + 1] = sum[i] + density[i] * BIN;
    const total = sum[bins];
    const S = 2 * total;

    // 7. The row range.
    const rowDensity = rowNeed > 0 ? rowNeed : D;
    let top = gMax + 2 / rowDensity;
    let bottom = gMin - 2 / rowDensity;
    let topCapped = false;
    let bottomCapped = false;
    if (this.tau > 0 && sinP > 0) {
      const cap = this.G(SLOPE_LIMIT);
      if (top > cap) {
        top = cap;
        topCapped = true;
      }
    } else if (this.tau > 0 && sinP < 0) {
      const cap = this.G(-SLOPE_LIMIT);
      if (bottom < cap) {
        bottom = cap;
        bottomCapped = true;
      }
    }
    const L = (top - bottom) * rowDensity;

    // 8. The budget and the quality.
    const b = this.budget >= 1 ? this.budget : 1 + (this.budget - 1) * this.s;
    this.q = Math.min(1, Math.sqrt((b * oW * oH) / (S * L)));

    // 9. The panorama size.
    this.W = Math.max(16, Math.min(MAX_WIDTHS * oW, Math.ceil((this.q * S) / 16) * 16));
    let Dr = this.q * rowDensity;
    if ((top - bottom) * Dr > MAX_WIDTHS * oH) Dr = (MAX_WIDTHS * oH) / (top - bottom);
    this.Dr = Dr;
    this.c0 = topCapped ? Math.floor(top * Dr) : Math.ceil(top * Dr);
    const below = bottomCapped ? Math.floor(-bottom * Dr) : Math.ceil(-bottom * Dr);
    this.H = Math.max(8, this.c0 + below + 1);
    this.half = this.W / 2;
    this.colK = this.half / total;

    // 10. The column azimuths.
    const colPhi = this.colPhi.length === this.W ? this.colPhi : new Float64Array(this.W);
    for (let c = this.half; c < this.W; c++) {
      const phi = this.#phiAt((c - this.half) / this.colK);
      colPhi[c] = phi;
      if (c > this.half) {
        const mirror = 2 * this.half - c;
        if (mirror >= 0) colPhi[mirror] = -phi;
      }
    }
    colPhi[0] = -this.#phiAt(this.half / this.colK);
    this.colPhi = colPhi;
  }

  // The azimuth at running-sum position p.
  #phiAt(p) {
    const { sum, density, bins } = this;
    if (p >= sum[bins]) return Math.min(Math.PI, this.phiMax + (p - sum[bins]) / density[bins - 1]);
    let lo = 0;
    let hi = bins;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (sum[mid] <= p) lo = mid;
      else hi = mid;
    }
    return Math.min(Math.PI, (lo + (p - sum[lo]) / (density[lo] * BIN)) * BIN);
  }
}
