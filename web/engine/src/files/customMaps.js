// Player-made maps: grid numbers 101 to 170 are the custom maps 1 to 70 and
// 181 to 250 their test versions 1 to 70. Every other grid number is one of
// the legacy arenas.

const CUSTOM_FIRST = 101;
const TEST_FIRST = 181;
const CUSTOM_COUNT = 70;

// {map, test} for a custom map's grid number, else nothing.
export function customMapOf(gridId) {
  const n = Number(gridId);
  if (!Number.isInteger(n)) return undefined;
  if (n >= CUSTOM_FIRST && n < CUSTOM_FIRST + CUSTOM_COUNT) return { map: n - CUSTOM_FIRST + 1, test: false };
  if (n >= TEST_FIRST && n < TEST_FIRST + CUSTOM_COUNT) return { map: n - TEST_FIRST + 1, test: true };
  return undefined;
}
