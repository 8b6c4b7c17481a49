// The one game-configuration cell of the page. The configuration module
// (config.js) fills it when it is imported; every entry point imports that
// module first, so a read before then is a wiring mistake and says so.

let stored;

export function setGameConfig(config) {
  if (config === null || typeof config !== 'object') {
    throw new TypeError('setGameConfig: the configuration must be an object');
  }
  if (stored === undefined) {
    stored = config;
    return;
  }
  // Two entry points may each import their own copy of the configuration
  // (for instance a worker bundle); an equal copy is harmless.
  if (config !== stored && JSON.stringify(config) !== JSON.stringify(stored)) {
    throw new Error("setGameConfig: the game's configuration is already set, with other values");
  }
}

export function gameConfig() {
  if (stored === undefined) {
    throw new Error("gameConfig: the game's configuration is not set - this entry must import the game's configuration file first (engine/src/config)");
  }
  return stored;
}
