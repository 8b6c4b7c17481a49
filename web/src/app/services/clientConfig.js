// The game server's client configuration ("/api/client-config"): the GPU
// roll-out policy, the remote-motion settings and the post-effect settings.
// A valid answer replaces all of them together; any failure (time-out,
// network, a bad status, a policy outside the three) keeps what was held, so
// loading never throws.

const PATH = '/api/client-config';
const TIMEOUT_MS = 4000;
export const GPU_POLICIES = Object.freeze(['off', 'admins', 'everyone']);

const held = {
  policy: 'everyone',
  remoteMotion: { enabled: false, minDelayMs: undefined, maxDelayMs: undefined },
  postFx: undefined,
};

const number = (v) => (typeof v === 'number' && Number.isFinite(v) ? v : undefined);

// Adopts an answer's record when its policy is one of the three; answers
// whether it did.
export function adoptClientConfig(record) {
  if (!record || typeof record !== 'object' || !GPU_POLICIES.includes(record.gpuDefault)) return false;
  held.policy = record.gpuDefault;
  held.remoteMotion = {
    enabled: record.remoteInterp === true,
    minDelayMs: number(record.remoteInterpMinMs),
    maxDelayMs: number(record.remoteInterpMaxMs),
  };
  held.postFx = record.postFx;
  return true;
}

// Asks for the configuration; resolves with whether an answer was adopted.
export async function askClientConfig(fetchFn = globalThis.fetch) {
  const abort = typeof AbortController === 'function' ? new AbortController() : undefined;
  const timer = setTimeout(() => abort?.abort(), TIMEOUT_MS);
  try {
    const answer = await fetchFn(PATH, { cache: 'no-store', signal: abort?.signal, credentials: 'same-origin' });
    return answer?.ok ? adoptClientConfig(await answer.json()) : false;
  } catch {
    return false; // the values held so far stay
  } finally {
    clearTimeout(timer);
  }
}

export const gpuPolicy = () => held.policy;

// {enabled, minDelayMs, maxDelayMs} for `RemoteMotion.configure`.
export const remoteMotionSettings = () => ({ ...held.remoteMotion });

// The server's post-effect record as it came, for the renderer to read.
export const postFxSource = () => held.postFx;
