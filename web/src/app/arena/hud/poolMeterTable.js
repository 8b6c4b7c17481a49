// The words of the pool meter and of the pool's state.

export const poolStateTexts = Object.freeze({
  neutral: 'The pool is neutrally biased.',
  full: (order) => `The pool is fully biased to ${order}.`,
  partial: (order) => `The pool is partially biased to ${order}.`,
});

export const POOL_FULL = 100;
