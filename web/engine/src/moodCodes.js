// The arena moods by the codes the server's arena effects send.

const moodNames = Object.freeze(['normal', 'night', 'halloween']);

export function lightName(code) {
  return moodNames[code] ?? 'normal';
}
