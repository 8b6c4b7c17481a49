// The post-effect chain of the GPU view: the frame is drawn into an
// off-screen buffer (multisampled when asked and possible), blended spell
// art writes a second "glow" target, and `finish` resolves it, blurs the
// glow at half to an eighth of the size, and composites the frame onto the
// screen with FXAA, the screened bloom and the view tint.
//
// Buffers are made for a size, a sample count and the bloom and soft
// switches, and made again only when one of these changes. Any failure is
// final for the chain: its buffers are freed and the renderer draws
// straight to the screen from then on.

import { makeTexture } from './glCommon.js';

const LEVEL_DIVISORS = Object.freeze([2, 4, 8, 4, 2]);

const ZERO4 = new Float32Array(4);

const hex = (status) => `0x${(status >>> 0).toString(16)}`;

// The label's text for the settings and the sample count in force.
export function postLabel(cfg, samples) {
  const parts = [];
  if (cfg.aa === 'msaa' && samples > 0) parts.push(`msaa${samples}`);
  else if (cfg.aa === 'fxaa' || cfg.aa === 'msaa') parts.push('fxaa');
  else parts.push('no-aa');
  if (cfg.bloom > 0) parts.push('bloom');
  if (cfg.soft > 0) parts.push('soft');
  parts.push('additive');
  return parts.join('+');
}

// The sample count for the settings and the device's maximum.
export function sampleCount(cfg, maxSamples) {
  return cfg.aa === 'msaa' && maxSamples >= 2 ? Math.min(4, maxSamples) : 0;
}

// The sizes of the five bloom levels.
export function bloomSizes(width, height) {
  return LEVEL_DIVISORS.map((d) => [Math.max(1, Math.floor(width / d)), Math.max(1, Math.floor(height / d))]);
}

export class PostFxChain {
  failed = '';
  active = false;
  glowDrawn = false;
  cfg = null;
  label = '';
  samples = 0;

  #gl;
  #programs;
  #linked = false;
  #maxSamples = -1;
  #key = '';
  #width = 0;
  #height = 0;
  #tintBroken = false;
  #glowClear = false;
  // The draw-buffer lists, made once.
  #buffers;
  // GL objects.
  #frameFbo = null;
  #frameTex = null;
  #glowTex = null;
  #depthRb = null;
  #msFbo = null;
  #msColour = null;
  #msGlow = null;
  #msDepth = null;
  #depthFbo = null;
  #depthTex = null;
  #levels = [];
  #vao = null;

  // `programs` is the renderer's program cache (its `get(kind)`).
  constructor(gl, programs) {
    this.#gl = gl;
    this.#programs = programs;
    this.#buffers = {
      single: [gl.COLOR_ATTACHMENT0],
      colourOnly: [gl.COLOR_ATTACHMENT0, gl.NONE],
      both: [gl.COLOR_ATTACHMENT0, gl.COLOR_ATTACHMENT1],
      glowOnly: [gl.NONE, gl.COLOR_ATTACHMENT1],
    };
  }

  get msaa() {
    return this.samples > 0;
  }

  get drawFbo() {
    return this.#msFbo ?? this.#frameFbo;
  }

  get depthTexture() {
    return this.active ? this.#depthTex : null;
  }

  get hasGlow() {
    return Boolean(this.#glowTex);
  }

  begin(width, height, cfg) {
    if (this.failed || !cfg?.on) return false;
    const gl = this.#gl;
    if (!this.#linked) {
      try {
        for (const kind of ['composite', 'bloomDown', 'bloomUp']) this.#programs.get(kind);
        this.#linked = true;
      } catch (error) {
        this.#fail(`shaders: ${error?.message ?? error}`);
        return false;
      }
    }
    if (this.#maxSamples < 0) this.#maxSamples = Number(gl.getParameter(gl.MAX_SAMPLES)) || 0;
    const samples = sampleCount(cfg, this.#maxSamples);
    const bloom = cfg.bloom > 0;
    const soft = cfg.soft > 0;
    const key = `${width}x${height}/${samples}/${bloom ? 1 : 0}/${soft ? 1 : 0}`;
    this.cfg = cfg;
    if (key !== this.#key) {
      this.#free();
      this.samples = samples;
      const problem = this.#allocate(width, height, samples, bloom, soft);
      if (problem) {
        this.#fail(problem);
        return false;
      }
      this.#key = key;
      this.#width = width;
      this.#height = height;
    }
    this.label = postLabel(cfg, samples);
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.drawFbo);
    // The glow attachment is cleared to zero when the frame first writes
    // glow (`drawGlow`): most frames write none, and the composite reads the
    // glow only after a frame wrote some, so a full-size clear per frame
    // would be spent for nothing.
    gl.drawBuffers(this.#glowTex ? this.#buffers.colourOnly : this.#buffers.single);
    this.#glowClear = Boolean(this.#glowTex);
    this.active = true;
    this.glowDrawn = false;
    return true;
  }

  drawGlow(on) {
    if (!this.active || !this.#glowTex) return;
    const gl = this.#gl;
    gl.drawBuffers(on ? this.#buffers.both : this.#buffers.colourOnly);
    if (on && this.#glowClear) {
      this.#glowClear = false;
      // A clear obeys the colour write mask and the scissor: the whole
      // attachment is cleared whatever the caller has set.
      const mask = gl.getParameter(gl.COLOR_WRITEMASK);
      const scissor = gl.isEnabled(gl.SCISSOR_TEST);
      gl.colorMask(true, true, true, true);
      if (scissor) gl.disable(gl.SCISSOR_TEST);
      gl.clearBufferfv(gl.COLOR, 1, ZERO4);
      if (scissor) gl.enable(gl.SCISSOR_TEST);
      if (mask) gl.colorMask(mask[0], mask[1], mask[2], mask[3]);
    }
  }

  copyDepth() {
    if (!this.active || !this.#depthFbo) return false;
    const gl = this.#gl;
    const w = this.#width;
    const h = this.#height;
    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.drawFbo);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, this.#depthFbo);
    gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, gl.DEPTH_BUFFER_BIT | gl.STENCIL_BUFFER_BIT, gl.NEAREST);
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.drawFbo);
    return true;
  }

  // Copies a box of the frame drawn so far into `texture` (the scene copy
  // under a see-through surface); a multisampled frame is resolved for the
  // box first.
  copyBox(texture, x0, y0, x1, y1) {
    if (!this.active || x1 <= x0 || y1 <= y0) return;
    const gl = this.#gl;
    let read = this.drawFbo;
    if (this.#msFbo) {
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.#msFbo);
      gl.readBuffer(gl.COLOR_ATTACHMENT0);
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, this.#frameFbo);
      gl.drawBuffers(this.#buffers.colourOnly);
      gl.blitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, gl.COLOR_BUFFER_BIT, gl.NEAREST);
      read = this.#frameFbo;
    }
    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, read);
    gl.readBuffer(gl.COLOR_ATTACHMENT0);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, x0, y0, x0, y0, x1 - x0, y1 - y0);
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.drawFbo);
  }

  // Composites the frame onto the screen; `viewTint` is the ghost's tint
  // or nothing. Answers the bloom strength used.
  finish(viewTint) {
    if (!this.active) return 0;
    const gl = this.#gl;
    const w = this.#width;
    const h = this.#height;
    this.active = false;
    gl.disable(gl.DEPTH_TEST);
    gl.disable(gl.STENCIL_TEST);
    gl.disable(gl.BLEND);
    gl.depthMask(true);
    const glowThere = Boolean(this.#glowTex) && this.glowDrawn;
    if (this.#msFbo) {
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.#msFbo);
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, this.#frameFbo);
      gl.readBuffer(gl.COLOR_ATTACHMENT0);
      gl.drawBuffers(this.#buffers.colourOnly);
      gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, gl.COLOR_BUFFER_BIT, gl.NEAREST);
      if (glowThere) {
        gl.readBuffer(gl.COLOR_ATTACHMENT1);
        gl.drawBuffers(this.#buffers.glowOnly);
        gl.blitFramebuffer(0, 0, w, h, 0, 0, w, h, gl.COLOR_BUFFER_BIT, gl.NEAREST);
      }
    }
    this.#vao ??= gl.createVertexArray();
    gl.bindVertexArray(this.#vao);
    const strength = glowThere ? this.cfg.bloom : 0;
    if (strength > 0) this.#bloom();
    // The composite.
    let program = null;
    if (viewTint && !this.#tintBroken) {
      try {
        program = this.#programs.get('compositeTint');
      } catch {
        this.#tintBroken = true;
      }
    }
    const tinted = Boolean(program);
    program ??= this.#programs.get('composite');
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.viewport(0, 0, w, h);
    gl.useProgram(program.program);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, this.#frameTex);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, strength > 0 ? this.#levels[4].tex : this.#frameTex);
    program.set('uFrame', 0);
    program.set('uBloom', 1);
    program.set('uTexel', [1 / w, 1 / h]);
    program.set('uFxaa', this.cfg.aa === 'fxaa' || (this.cfg.aa === 'msaa' && this.samples === 0));
    program.set('uBloomK', strength);
    if (tinted) {
      program.set('uVt1', viewTint.m1);
      program.set('uVt2', viewTint.m2);
      program.set('uVt3', viewTint.m3);
    }
    gl.drawArrays(gl.TRIANGLES, 0, 3);
    gl.bindVertexArray(null);
    return strength;
  }

  #bloom() {
    const gl = this.#gl;
    const down = this.#programs.get('bloomDown');
    const up = this.#programs.get('bloomUp');
    const pass = (program, source, sw, sh, target) => {
      gl.bindFramebuffer(gl.FRAMEBUFFER, target.fbo);
      gl.viewport(0, 0, target.w, target.h);
      gl.useProgram(program.program);
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, source);
      program.set('uSrc', 0);
      program.set('uHalf', [1 / sw, 1 / sh]);
      gl.drawArrays(gl.TRIANGLES, 0, 3);
    };
    const [l1, l2, l3, l4, l5] = this.#levels;
    pass(down, this.#glowTex, this.#width, this.#height, l1);
    pass(down, l1.tex, l1.w, l1.h, l2);
    pass(down, l2.tex, l2.w, l2.h, l3);
    pass(up, l3.tex, l3.w, l3.h, l4);
    pass(up, l4.tex, l4.w, l4.h, l5);
  }

  #texture(internal, width, height, format, type, filter) {
    const gl = this.#gl;
    return makeTexture(gl, { internal, width, height, format, type, linear: filter === gl.LINEAR });
  }

  #renderbuffer(samples, internal, w, h) {
    const gl = this.#gl;
    const rb = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, rb);
    if (samples > 0) gl.renderbufferStorageMultisample(gl.RENDERBUFFER, samples, internal, w, h);
    else gl.renderbufferStorage(gl.RENDERBUFFER, internal, w, h);
    return rb;
  }

  #complete(what) {
    const gl = this.#gl;
    const status = gl.checkFramebufferStatus(gl.FRAMEBUFFER);
    return status === gl.FRAMEBUFFER_COMPLETE ? '' : `${what} incomplete (${hex(status)})`;
  }

  // Makes every buffer; answers a failure text, or nothing.
  #allocate(w, h, samples, bloom, soft) {
    const gl = this.#gl;
    const linear = gl.LINEAR;
    this.#frameFbo = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.#frameFbo);
    this.#frameTex = this.#texture(gl.RGBA8, w, h, gl.RGBA, gl.UNSIGNED_BYTE, linear);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, this.#frameTex, 0);
    if (bloom) {
      this.#glowTex = this.#texture(gl.RGBA8, w, h, gl.RGBA, gl.UNSIGNED_BYTE, linear);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT1, gl.TEXTURE_2D, this.#glowTex, 0);
    }
    if (samples === 0) {
      this.#depthRb = this.#renderbuffer(0, gl.DEPTH24_STENCIL8, w, h);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_STENCIL_ATTACHMENT, gl.RENDERBUFFER, this.#depthRb);
    }
    let problem = this.#complete('the frame');
    if (problem) return problem;
    if (samples > 0) {
      this.#msFbo = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, this.#msFbo);
      this.#msColour = this.#renderbuffer(samples, gl.RGBA8, w, h);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, this.#msColour);
      if (bloom) {
        this.#msGlow = this.#renderbuffer(samples, gl.RGBA8, w, h);
        gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT1, gl.RENDERBUFFER, this.#msGlow);
      }
      this.#msDepth = this.#renderbuffer(samples, gl.DEPTH24_STENCIL8, w, h);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_STENCIL_ATTACHMENT, gl.RENDERBUFFER, this.#msDepth);
      problem = this.#complete(`the ${samples}x multisampled frame`);
      if (problem) return problem;
    }
    if (soft) {
      this.#depthFbo = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, this.#depthFbo);
      this.#depthTex = this.#texture(gl.DEPTH24_STENCIL8, w, h, gl.DEPTH_STENCIL, gl.UNSIGNED_INT_24_8, gl.NEAREST);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.DEPTH_STENCIL_ATTACHMENT, gl.TEXTURE_2D, this.#depthTex, 0);
      gl.drawBuffers([gl.NONE]);
      gl.readBuffer(gl.NONE);
      problem = this.#complete('the depth copy');
      if (problem) return problem;
    }
    if (bloom) {
      for (const [lw, lh] of bloomSizes(w, h)) {
        const fbo = gl.createFramebuffer();
        gl.bindFramebuffer(gl.FRAMEBUFFER, fbo);
        const tex = this.#texture(gl.RGBA8, lw, lh, gl.RGBA, gl.UNSIGNED_BYTE, linear);
        gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, tex, 0);
        this.#levels.push({ fbo, tex, w: lw, h: lh });
        problem = this.#complete('a bloom level');
        if (problem) return problem;
      }
    }
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return '';
  }

  #free() {
    const gl = this.#gl;
    for (const fbo of [this.#frameFbo, this.#msFbo, this.#depthFbo, ...this.#levels.map((l) => l.fbo)]) if (fbo) gl.deleteFramebuffer(fbo);
    for (const tex of [this.#frameTex, this.#glowTex, this.#depthTex, ...this.#levels.map((l) => l.tex)]) if (tex) gl.deleteTexture(tex);
    for (const rb of [this.#depthRb, this.#msColour, this.#msGlow, this.#msDepth]) if (rb) gl.deleteRenderbuffer(rb);
    this.#frameFbo = this.#frameTex = this.#glowTex = this.#depthRb = null;
    this.#msFbo = this.#msColour = this.#msGlow = this.#msDepth = null;
    this.#depthFbo = this.#depthTex = null;
    this.#levels = [];
    this.#key = '';
  }

  #fail(text) {
    this.#free();
    this.#gl.bindFramebuffer(this.#gl.FRAMEBUFFER, null);
    this.failed = text;
    this.label = `direct: ${text}`;
    this.active = false;
  }

  // Frees every buffer (the renderer's end); the chain stays usable.
  dispose() {
    this.#free();
    this.active = false;
  }
}
