// The three interface styles the player can choose between.
export const INTERFACE_STYLES = Object.freeze([
  Object.freeze({ id: 'classic', label: 'Classic', tip: 'The painted screens everywhere, and the painted arena HUD' }),
  Object.freeze({ id: 'modern', label: 'Modern', tip: 'The plain Modern screens everywhere' }),
  Object.freeze({ id: 'hybrid', label: 'Hybrid', tip: 'The painted screens out of the arena, the Modern HUD in it' }),
]);
