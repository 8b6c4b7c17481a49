// A run shifted in time (tools/test-at) gives the test's own process a
// clock moved by a fixed offset, and a time zone. The hosts a test starts
// with an environment of its own carry both on, so that the page, the host
// and the fake server read one clock and one zone. Nothing outside such a
// run.
export function shiftedClockEnv(env = process.env) {
  if (!env.FAKETIME) return {};
  const out = { FAKETIME: env.FAKETIME };
  if (env.LD_PRELOAD) out.LD_PRELOAD = env.LD_PRELOAD;
  if (env.TZ) out.TZ = env.TZ;
  return out;
}
