// What the GPU view's parts share: the texture units of the samplers the
// world and billboard programs both read, the uniforms of the frame they both
// set, and the making of a plain 2-D texture.

export const UNIT = Object.freeze({ tex: 0, ids: 1, col: 2, light: 3, scene: 4, tra: 5, tint: 6, glass: 7, sky: 8 });

// The tables' units, the light and the draw limit around the eye (0: none)
// on a world or billboard program in use; `c` is the frame's camera.
export function frameUniforms(p, c, preset, hasLight, limit) {
  p.set("uCol", UNIT.col);
  p.set("uLight", UNIT.light);
  p.set("uScene", UNIT.scene);
  p.set("uTra", UNIT.tra);
  p.set("uTintTab", UNIT.tint);
  p.set("uGlass", UNIT.glass);
  p.set("uHasLight", hasLight);
  p.set("uSmooth", !!preset.smoothLight);
  p.set("uFar", [c.eye[0], c.eye[1], limit]);
}

// A 2-D texture clamped at its edges, bound on the active unit: nearest
// texels, or linear filtering (with mips made from `data` when asked).
export function makeTexture(gl, { internal, width, height, format, type = gl.UNSIGNED_BYTE, data = null, linear = false, mips = false }) {
  const tex = gl.createTexture();
  gl.bindTexture(gl.TEXTURE_2D, tex);
  gl.texImage2D(gl.TEXTURE_2D, 0, internal, width, height, 0, format, type, data);
  if (mips) gl.generateMipmap(gl.TEXTURE_2D);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, linear ? (mips ? gl.LINEAR_MIPMAP_LINEAR : gl.LINEAR) : gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, linear ? gl.LINEAR : gl.NEAREST);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
  gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
  return tex;
}
