// The object-type table of an arena (Objects.dat): what the object slots of the
// grid stand for.

import { fixedText } from "../files/latin1.js";

export const OBJECT_SLOTS = 139;
const RECORD = 116;
const RECORDS_BYTES = OBJECT_SLOTS * RECORD;
const PADDED_BYTES = 16150;
// Slots from here up are loaded but never lit nor drawn with their own image.
export const FIRST_UNLIT_SLOT = 99;

function isEmptyRecord(bytes, at) {
  for (let i = 0; i < 96; i++) if (bytes[at + i] !== 0) return false;
  for (let i = 96; i < RECORD; i++) {
    const b = bytes[at + i];
    if (b !== 0 && b !== 0x20) return false;
  }
  return true;
}

function objectDef(view, bytes, slot, at) {
  const i32 = (offset) => view.getInt32(at + offset, true);
  return {
    slot,
    type: slot + 1,
    imagenum: i32(4),
    thingClass: i32(12),
    frameMs: i32(16),
    radius: i32(20),
    height: i32(24),
    soundFrame: i32(32),
    effectSound: i32(40),
    lightPattern: i32(52),
    maxFlicker: i32(56),
    lightRadius: i32(60),
    effectPeriodMs: i32(64),
    ambientSound: i32(68),
    soundRange: i32(72),
    flickerRate: i32(88),
    flickerAmount: i32(92),
    name: fixedText(bytes, at + 96, 20),
  };
}

export class ObjectList {
  #byType = new Map();

  constructor(bytes) {
    if (bytes.length !== PADDED_BYTES && bytes.length !== RECORDS_BYTES) {
      throw new Error(`OBJECTS.DAT is ${bytes.length} bytes, expected ${PADDED_BYTES} or ${RECORDS_BYTES}`);
    }
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    this.defs = [];
    for (let slot = 0; slot < OBJECT_SLOTS; slot++) {
      const at = slot * RECORD;
      if (isEmptyRecord(bytes, at)) continue;
      const id = view.getInt32(at, true);
      if (id !== slot + 1) {
        if (slot >= FIRST_UNLIT_SLOT) continue;
        throw new Error(`olist slot ${slot} has id ${id}`);
      }
      const def = objectDef(view, bytes, slot, at);
      this.defs.push(def);
      this.#byType.set(def.type, def);
    }
    for (let i = RECORDS_BYTES; i < bytes.length; i++) {
      if (bytes[i] !== 0) throw new Error("non-zero trailing bytes in OBJECTS.DAT");
    }
  }

  byType(type) {
    return this.#byType.get(type);
  }
}
