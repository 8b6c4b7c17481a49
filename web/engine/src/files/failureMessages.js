// What the player is told when the game's files cannot be had, by failure kind.
// These three texts are the page's whole vocabulary for download errors.
export const FILE_FAILURE_MESSAGES = Object.freeze({
  missing: "The server is missing part of the game's files. Reload the page; if it happens again, please tell us on Discord.",
  connection: "A connection problem stopped the game's files from downloading. Please try again.",
  "signed-out": "Your sign-in has ended. Please sign in again.",
});
