// The texts of the guide's "Controls" section. Text between double
// asterisks shows in bold.

export const helpTexts = Object.freeze({
  id: 'controls',
  title: 'Controls',
  keyboard: (casts) => `**Keyboard and mouse.** Click the view to look with the mouse; ${casts}, the wheel picks a spell. Change any key or mouse button (left, middle, right, back, forward) in **Config -> Controls** (kept in this browser).`,
  casts: (keys) => `**${keys}** casts`,
  noCast: 'nothing casts yet (give Cast a key or a mouse button)',
  twoLayouts: 'Prefer the old arena keys (the arrows, right click to walk, Space to use)? **Settings -> Key layout -> Classic** (Modern: **Config -> Controls -> Layout**).',
  twoLayoutsHead: '**Two key layouts: Standard (WASD) and Classic.** ',
  layouts: (k) => `**Key layouts.** **Settings -> Key layout** (or **Config -> Controls**) switches between **Standard (WASD)** and **Classic**, the old arena layout: the arrows move and turn (${k.forward} walks forward), ${k.strafeLeft} / ${k.strafeRight} step left and right, ${k.jump} jumps, ${k.crouch} crouches, ${k.lookUp} / ${k.lookDown} look up and down, ${k.lookCenter} looks straight ahead, ${k.cast} casts, ${k.use} uses, ${k.ultimate} fires the ultimate and ${k.chat} chats. Any key can still be changed afterwards, and Reset goes back to the layout you picked. **Look up**, **Look down** and **Look ahead** work in either layout (with or without the mouse); give them keys in Standard if you like. A tap glides the view one small **Key look step** (3 degrees in Standard, 2 in Classic, or 1, 2, 3 or 5 as you pick; Smooth has no step); held a quarter second, it goes on at the **Key look speed** (15 to 120 degrees a second). Set both in **Config -> Controls** (right under the look keys) or the Config menu.`,
  layoutKeys: Object.freeze(['forward', 'strafeLeft', 'strafeRight', 'jump', 'crouch', 'lookUp', 'lookDown', 'lookCenter', 'cast', 'use', 'ultimate', 'chat']),
  pitchLock: (change) => `**Mouse turns only (keys aim up/down).** With it on, moving the mouse only turns you: its up and down (and Invert mouse Y) is ignored, and the view stays where **Look up**, **Look down** and **Look ahead** leave it. Classic turns it on, Standard leaves it off; ${change} in **Config -> Controls** or the settings' **Mouse up/down** (Keys only). The gamepad and touch still look up and down.`,
  pitchToggles: (keys) => `**${keys}** toggles it in the arena, or change it`,
  pitchChange: 'change it',
  steep: '**Steep look** (experimental, off by default): you look up and down 30 degrees. Tick **Config -> Steep look** to look up and down up to 65 degrees (less where an admin set the arena lower) - past 30 the view becomes a true 3D perspective: walls stay straight and lean towards the sky or the ground, as a real camera tilting up or down shows them.',
  fullscreen: 'Some browsers use Ctrl+Tab to switch tabs; play in fullscreen to keep those keys in the game. **Fullscreen** keeps Ctrl+Tab, Ctrl+W, Tab, Esc and the game\'s other keys in the game on Chrome and Edge (desktop); press and hold **Esc** to leave fullscreen. Elsewhere the browser asks before closing the tab mid-match (**Config -> Confirm before closing the tab while playing**).',
  matchInfo: (keys) => `**The arena's menu and the match info.** The small **⚙** at the top right (beside the Shrines panel) opens **Config**, **Fullscreen** and **Leave arena** (**F1** and **L** still work). ${keys} cycles the match info at the top - **Full** (the match status, the objective bar and the Shrines panel), **Compact** (one line with the clock, the Shrines panel as three slim bars) and **Minimal** (only the clock and your order's score; alerts such as your shrine under attack still flash) - kept in this browser; phones start on Compact. **Config -> Match info position** puts it at the top centre or the top left.`,
  matchInfoKey: 'The Match info key',
  keyHead: Object.freeze(['Key', 'Does']),
  noKeys: 'none yet (Controls)',
  slotsRow: Object.freeze(['1 ... =', 'Ready spell 1 to 12 ([ and ] for 13 and 14)']),
  touch: '**Touch** (phones and tablets): your left thumb moves (push to the edge to run), drag on the right to look, tap a spell on the bar and press **CAST**. JUMP, DUCK and USE sit by CAST; B, CHAT, TAB and the menu (☰: Config, Fullscreen, Leave arena and Match info) along the top.',
  gamepad: '**Gamepad** (Xbox, PlayStation and most others): plug it in and press a button. Its buttons and its dead zones (how far a stick or trigger moves before it counts) can be changed in **Config -> Controls** too; the sticks stay, and in menus the d-pad, A and B always move, press and go back. A button can also ready a particular spell slot (**Spell slot 1** and on: none has a button until you give it one). Back buttons and paddles can be bound too if your pad reports them to the browser (they show as **Button 17** and up); many pads only do that through their own software - map them in Steam Input or the pad maker\'s app to another pad button or to a keyboard key, then bind that.',
  padHead: Object.freeze(['Button', 'Does']),
});
