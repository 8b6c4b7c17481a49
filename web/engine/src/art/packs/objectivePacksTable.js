// Fixed facts of the objective packs (the Keystone shrine, the waystone and
// the Keystone Cradle), of their HD refinements and of the trackers that
// turn the server's state into what to draw.

import { MIB } from '../artManifestsTable.js';

export const SHRINE_LIMITS = Object.freeze({ compressed: 4 * MIB, inflated: 16 * MIB });
export const WAYSTONE_LIMITS = Object.freeze({ compressed: 8 * MIB, inflated: 32 * MIB });
export const CRADLE_LIMITS = Object.freeze({ compressed: 4 * MIB, inflated: 32 * MIB });
// The HD packs inflate into a buffer sized by their gzip trailer.
export const HD_OBJECT_LIMITS = Object.freeze({ compressed: 32 * MIB, inflated: 96 * MIB });

// Every shrine and waystone frame is one cell of this size.
export const STONE_CELL = Object.freeze([192, 288]);
export const ORDER_RANGE = Object.freeze([224, 239]);
// The waystone's dimmed neutral band, where not-yet-captured order pixels go.
export const FILL_RANGE = Object.freeze([240, 255]);
export const FILL_RAMP_SHARE = 0.6;

// The shrine's world size: 112 high, as wide as the cell's shape.
export const SHRINE_WORLD = Object.freeze({ w: (112 * 192) / 288, h: 112 });
export const SHRINE_STATES = Object.freeze(['100', '66', '33', 'broken', 'break', 'restore']);
export const SHRINE_FRAMES = 8;
export const SHRINE_ICONS = Object.freeze(['minimap-24', 'minimap-48', 'stonebreaker-64', 'desecrator-64']);
export const SHRINE_ICON_MAX = 256;

// The waystone contract: every set exactly so.
const set = (kind, frames, frameMs, loop, next, w, h) => Object.freeze({ kind, frames, frameMs, loop, next, world: Object.freeze([w, h]) });
export const WAYSTONE_SETS = Object.freeze({
  'neutral-idle': set('stone', 12, 120, true, null, 64, 96),
  'owned-idle': set('stone', 12, 120, true, null, 64, 96),
  capturing: set('stone', 12, 120, true, null, 64, 96),
  contested: set('stone', 12, 120, true, null, 64, 96),
  captured: set('stone', 8, 80, false, 'owned-idle', 64, 96),
  neutralised: set('stone', 8, 80, false, 'neutral-idle', 64, 96),
  banner: set('banner', 12, 160, true, null, 48, 72),
});
export const WAYSTONE_ANCHOR = Object.freeze([96, 288]);
export const FILL_TOP_MIN = 200;
export const FILL_LEVELS = 40;
export const FILL_CACHE = 4;

export const RING = Object.freeze({ size: 512, segments: 20, events: Object.freeze(['captured', 'neutralised']), frames: 8, frameMs: 80 });
export const RING_CACHE = 16;
export const RING_FLASH = Object.freeze([236, 242, 250]);
// Lit sectors take the order ramp at a little more than their own brightness.
export const RING_LIFT = 1.3;
export const RING_UNLIT_GLOW = 0.45;
export const GLYPH_KEY = /^[a-z][a-z0-9-]{0,23}$/;
export const GLYPH_SIZES = Object.freeze([32, 64, 128]);
export const GLYPH_LIFT = 1.15;

export const CRADLE_STATES = Object.freeze(['idle', 'moving', 'contested']);
export const CRADLE_EFFECTS = Object.freeze(['checkpoint', 'arrival']);
export const CRADLE_FRAMES = 16;
export const CRADLE_VIEWS = 8;
export const CRADLE_SIZES = Object.freeze({ cell: [16, 512], fxCell: [16, 768], world: [8, 1024], fxWorld: [8, 1536] });

// The HD packs' objects, and the texts of their warnings by object.
export const HD_OBJECTS = Object.freeze({
  cradle: Object.freeze({ area: 'escort', drawn: 'the 1x Keystone Cradle is drawn', doc: 'docs/ESCORT.md' }),
  shrine: Object.freeze({ area: 'shrine', drawn: 'the 1x Keystone shrine is drawn', doc: 'docs/SHRINE.md' }),
  waystone: Object.freeze({ area: 'waystone', drawn: 'the 1x waystone is drawn', doc: 'docs/WARFRONT.md' }),
});
export const HD_CELL_MAX = 4096;
export const HD_WORLD_SLACK = 1e-6;

// What each pack source says once when its pack does not load.
export const PACK_WARNINGS = Object.freeze({
  shrine: (reason) => `[shrine] the Keystone shrine pack did not load (${reason}): the legacy pillars are drawn instead; docs/SHRINE.md "Fallback"`,
  waystone: (reason) => `[waystone] the waystone pack did not load (${reason}): simple markers are drawn instead; docs/WARFRONT.md "Art"`,
  escort: (reason) => `[escort] the Keystone Cradle pack did not load (${reason}): a plain marker is drawn; docs/ESCORT.md "Fallback"`,
});

// ------------------------------------------------------------------ trackers

export const SHRINE_SHOT_MS = 90;
export const SHRINE_LOOP_MS = 120;
export const SHRINE_PHASE_MS = 377;

// The Cradle's phases as the server reports them.
export const CradlePhase = Object.freeze({ Pushing: 1, Contested: 2, RollingBack: 3, Arrived: 4 });
export const CRADLE_PERIODS = Object.freeze({ idle: 150, moving: 80, contested: 110, checkpoint: 70, arrival: 90 });
