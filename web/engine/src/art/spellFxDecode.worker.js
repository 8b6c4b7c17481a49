// The "fx-decode" worker: decodes spell-effect atlases and cuts their frames
// off the page thread. Messages are {id, req: {atlas, mask?, jobs}}; answers
// {id, frames} (buffers transferred), {id, error} or {id, lost: true} when
// this worker cannot decode images at all.

import { decodeImage, decodeRequest, frameBuffers } from './fxDecode.js';

self.onmessage = async (event) => {
  const { id, req } = event.data ?? {};
  if (typeof self.createImageBitmap !== 'function' || typeof self.OffscreenCanvas !== 'function') {
    self.postMessage({ id, lost: true });
    return;
  }
  try {
    const frames = await decodeRequest(req, decodeImage);
    self.postMessage({ id, frames }, frameBuffers(frames));
  } catch (error) {
    self.postMessage({ id, error: String(error?.message ?? error) });
  }
};
