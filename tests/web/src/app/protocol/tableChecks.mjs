// The checks every message table must pass, run over each of its entries by
// clientMessages.test.mjs and serverMessages.test.mjs.

import { it } from 'node:test';
import assert from 'node:assert/strict';

import { minimumPayload, recordSize } from '../../../../../web/src/app/protocol/codec.js';
import { fieldLists, isVariable, sampleMessage, seededRandom } from './fixtures.mjs';

// statedSizes: type -> payload size in bytes, or '≥ N' for a message whose
// last field is variable and whose shortest accepted payload is N.
// roundTrip: message -> the message decoded from its encoding.
export function checkTable(table, statedSizes, roundTrip) {
  const types = Object.keys(table);

  it('holds exactly the stated message types', () => {
    assert.deepEqual(types, Object.keys(statedSizes));
  });

  it('gives every entry a function code and a display name', () => {
    for (const [type, entry] of Object.entries(table)) {
      assert.ok(Number.isInteger(entry.op) && entry.op >= 0 && entry.op <= 255, type);
      assert.equal(typeof entry.name, 'string', type);
      assert.ok(entry.name.length > 0, type);
    }
  });

  it('gives each entry the size stated for it', () => {
    for (const type of types) {
      const { fields } = table[type];
      const stated = statedSizes[type];
      if (typeof stated === 'number') {
        assert.equal(recordSize(fields), stated, `${type} size`);
        assert.equal(minimumPayload(fields), stated, `${type} minimum`);
      } else {
        assert.equal(recordSize(fields), null, `${type} is variable`);
        assert.equal(`≥ ${minimumPayload(fields)}`, stated, `${type} minimum`);
      }
    }
  });

  it('keeps variable fields last, records of fixed size and field names distinct', () => {
    for (const type of types) {
      const entry = table[type];
      for (const fields of fieldLists(entry.fields)) {
        fields.forEach(([name, kind], i) => {
          if (isVariable(kind)) assert.equal(i, fields.length - 1, `${type}.${name} stands last`);
          if (kind.array !== undefined) assert.notEqual(recordSize(kind.array), null, `${type}.${name} records`);
        });
        const names = fields.map(([name]) => name).filter((name) => !name.startsWith('_p'));
        if (fields === entry.fields && entry.head !== undefined) names.push(entry.head);
        assert.equal(new Set(names).size, names.length, `${type} names are distinct`);
      }
    }
  });

  it('decodes every entry to the message it encoded', () => {
    const rng = seededRandom(0x5eed);
    for (const type of types) {
      for (let round = 0; round < 3; round++) {
        const message = sampleMessage(type, table[type], rng);
        assert.deepEqual(roundTrip(message), message, type);
      }
    }
  });
}
