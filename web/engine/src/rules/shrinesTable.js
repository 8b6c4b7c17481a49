// Shrine reach and the lines shown for shrines and bias events.

// The default reach, in world units, when the arena's rules name none.
export const SHRINE_RANGE = 56;
// A body's radius (the walker's): reach is measured from the body's edge.
export const BODY_RADIUS = 28;
// A cell counts only while its floor is within this height of the body's feet.
export const FLOOR_REACH = 64;
// How far in front of a cell's nearest point, towards the body, the eye aims.
export const SIGHT_INSET = 2;
// The low sight line ends this far above the higher of floor and feet.
export const SIGHT_RISE = 24;

// The states of an order's orb (capture the flag) as the server sends them.
export const OrbState = Object.freeze({ Home: 0, Carried: 1, Ground: 2, None: 255 });

// The server's amount byte for every destruction: -100 as a byte.
export const DESTROYED_AMOUNT = 156;

export const shrineStatusTexts = Object.freeze({
  destroyed: (order) => `The ${order} shrine has been destroyed.`,
  full: (order) => `The ${order} shrine is fully powered.`,
  partial: (order) => `The ${order} shrine is partially powered.`,
});

// By bias event: the line for the acting player and the line for everyone
// else, where "%s" stands for the actor's name. `order` is the shrine's order,
// `actor` the acting player's order.
export const shrineEventTexts = Object.freeze({
  damaged: Object.freeze({
    mine: (order) => `You damage the ${order} Shrine.`,
    theirs: (order) => `%s damages the ${order} Shrine.`,
  }),
  destroyed: Object.freeze({
    mine: (order) => `You destroy the ${order} Shrine.`,
    theirs: (order) => `%s destroys the ${order} Shrine.`,
  }),
  restored: Object.freeze({
    mine: (order) => `You restore the ${order} Shrine.`,
    theirs: (order) => `%s restores the ${order} Shrine.`,
  }),
  full: Object.freeze({
    mine: (order, actor) => `You fully restore the Shrine towards ${actor}.`,
    theirs: (order, actor) => `%s fully restores a Shrine to ${actor}.`,
  }),
});
