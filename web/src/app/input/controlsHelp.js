// The guide's "Controls" section, built from the bindings given so that the
// keys and buttons it names are the ones that work. Blocks are paragraphs
// ({p}) and tables ({table, head}); the guide renders them.
import { bindingText, keyLabel, layoutDefaultKeys } from './keyBindings.js';
import { fixedKeys, keyActions } from './keyBindingsTable.js';
import { padHelpRows } from './gamepad.js';
import { defaultPadBinds } from './gamepadTable.js';
import { helpTexts as H } from './controlsHelpTable.js';

const bold = (text) => `**${text}**`;
const upperFirst = (text) => text.charAt(0).toUpperCase() + text.slice(1);

function keyRows(keys) {
  const rows = (group) => keyActions
    .filter((a) => a.group === group)
    .map((a) => [keys?.[a.id]?.length ? bindingText(keys, a.id) : H.noKeys, a.label]);
  return [
    ...rows('Move'),
    ...rows('Act'),
    [...H.slotsRow],
    ...rows('Other'),
    ...Object.entries(fixedKeys).map(([code, what]) => [keyLabel(code), upperFirst(what)]),
  ];
}

export function controlsHelpPage(keys = layoutDefaultKeys('standard'), pad = defaultPadBinds, family = 'neutral') {
  const has = (id) => Boolean(keys?.[id]?.length);
  const classic = layoutDefaultKeys('classic');
  const classicKeys = Object.fromEntries(H.layoutKeys.map((id) => [id, bold(bindingText(classic, id))]));
  return {
    id: H.id,
    title: H.title,
    blocks: [
      { p: H.keyboard(has('cast') ? H.casts(bindingText(keys, 'cast')) : H.noCast) },
      { p: H.twoLayoutsHead + H.twoLayouts },
      { p: H.layouts(classicKeys) },
      { p: H.pitchLock(has('pitchLock') ? H.pitchToggles(bindingText(keys, 'pitchLock')) : H.pitchChange) },
      { p: H.steep },
      { p: H.fullscreen },
      { p: H.matchInfo(has('matchInfo') ? bold(bindingText(keys, 'matchInfo')) : H.matchInfoKey) },
      { table: keyRows(keys), head: [...H.keyHead] },
      { p: H.touch },
      { p: H.gamepad },
      { table: padHelpRows(pad, family), head: [...H.padHead] },
    ],
  };
}
