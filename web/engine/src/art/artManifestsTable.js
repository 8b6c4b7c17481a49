// The art manifests under /art/: where each lives, the list it holds, the
// largest pack it may name and the texts of its failures.

export const MIB = 1048576;

// Strict `packs` manifests: one bad entry spoils the whole list.
export const strictManifests = Object.freeze({
  textures: Object.freeze({ path: '/art/textures.json', limit: 64 * MIB }),
  skies: Object.freeze({ path: '/art/skies.json', limit: 24 * MIB }),
  props: Object.freeze({ path: '/art/props.json', limit: 48 * MIB }),
  hudIcons: Object.freeze({ path: '/art/hudicons.json', limit: 4 * MIB }),
});

export const STRICT_MAX_ENTRIES = 64;

// The character manifest is strict too, keyed by model number.
export const characterManifest = Object.freeze({
  path: '/art/chars.json',
  list: 'models',
  limit: 8 * MIB,
  unavailable: 'Character artwork unavailable',
  invalid: 'Character artwork manifest invalid',
});

// Lenient manifests: bad entries are skipped. `keys` names the rule a key
// must pass (see packs.js).
const lenient = (path, list, limit, keys, unavailable, invalid) => Object.freeze({ path, list, limit, keys, unavailable, invalid });

export const lenientManifests = Object.freeze({
  bodies: lenient('/art/bodies.json', 'bodies', 4 * MIB, 'mage', 'no body packs', 'body manifest invalid'),
  hdBodies: lenient('/art/bodies-arena.json', 'packs', 6 * MIB, 'mage-density', 'no HD arena packs', 'HD arena manifest invalid'),
  hdObjects: lenient('/art/objects-hd.json', 'packs', 32 * MIB, 'object-density', 'no HD object packs', 'HD object manifest invalid'),
  skins: lenient('/art/skins.json', 'skins', 4 * MIB, 'art', 'Spell skins unavailable', 'Spell skin manifest invalid'),
  looks: lenient('/art/looks.json', 'looks', 8 * MIB, 'art', 'Look art unavailable', 'Look art manifest invalid'),
  looksRgba: lenient('/art/looks-rgba.json', 'looks', 12 * MIB, 'art', 'Look art unavailable', 'Look art manifest invalid'),
  hdFigures: lenient('/art/bodies-hd.json', 'packs', 4 * MIB, 'art', 'no HD figures', 'HD manifest invalid'),
});

// Manifests of one entry, read again with every attempt.
const single = (path, limit, unavailable, invalid) => Object.freeze({ path, limit, unavailable, invalid });

export const singleManifests = Object.freeze({
  shrine: single('/art/shrine.json', 4 * MIB, 'no shrine pack', 'shrine manifest invalid'),
  waystone: single('/art/waystone.json', 8 * MIB, 'no waystone pack', 'waystone manifest invalid'),
  escort: single('/art/escort.json', 4 * MIB, 'no escort pack', 'escort manifest invalid'),
});

// The objects that have HD object packs.
export const hdObjectNames = Object.freeze(['cradle', 'shrine', 'waystone']);

// The retry scheduler's waits after each try, in milliseconds.
export const RETRY_BACKOFF_MS = Object.freeze([2000, 5000, 15000, 30000, 60000]);
export const STALL_LIMIT_MS = 15000;
export const RETRY_PAUSE_MS = 1500;

// The local-storage switch that lets placeholder packs through.
export const PLACEHOLDER_SWITCH = 'vq.art.texPlaceholder';
