// mw-test-origin (the loopback server every browser test loads the front end
// from) and Node's own HTTP server (llhttp) are sent the same raw requests,
// each followed by a second request on the same connection and the end of the
// client's stream. Each side's answers tell how it split the stream: a
// request read and answered ("ok"), or refused by the parser ("refused", an
// answer without a Content-Type, which both servers' routes always send).
// The two must split every case alike, unless the difference is listed in
// fixtures/http-split-allowed.json with the reason the standard gives; a
// listed difference no case shows any more fails as stale.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { readFileSync } from 'node:fs';
import { startOrigin } from './harness.mjs';
import { corpus, SECOND } from './httpSplitCorpus.mjs';

const allowed = JSON.parse(readFileSync(new URL('./fixtures/http-split-allowed.json', import.meta.url), 'utf8'));
// Connections open at once on each side.
const PARALLEL = 16;
// A case whose server neither answers nor closes this long after the client's
// end counts as "silent"; neither server waits on a client that has ended.
const GIVE_UP_MS = 20000;

let origin;
let node;
let nodePort;

before(async () => {
  origin = await startOrigin();
  node = http.createServer((req, res) => {
    let length = 0;
    req.on('data', (d) => { length += d.length; });
    req.on('end', () => {
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify({ method: req.method, url: req.url, length }));
    });
  });
  await new Promise((resolve) => node.listen(0, '127.0.0.1', resolve));
  nodePort = node.address().port;
});

after(async () => {
  await new Promise((resolve) => node.close(resolve));
  node.closeAllConnections();
  await origin?.stop();
});

// The answers in `bytes`, as "ok" and "refused"; 1xx answers are skipped.
function splitOf(bytes) {
  const out = [];
  let at = 0;
  while (at < bytes.length) {
    const end = bytes.indexOf('\r\n\r\n', at, 'latin1');
    if (end < 0) {
      out.push('partial');
      break;
    }
    const lines = bytes.subarray(at, end).toString('latin1').split('\r\n');
    const status = Number(lines[0].split(' ')[1]);
    const fields = new Map(lines.slice(1).map((l) => {
      const colon = l.indexOf(':');
      return [l.slice(0, colon).trim().toLowerCase(), l.slice(colon + 1).trim()];
    }));
    at = end + 4 + (status >= 200 ? Number(fields.get('content-length') ?? 0) : 0);
    if (status < 200) continue;
    out.push(fields.has('content-type') ? 'ok' : 'refused');
  }
  return out.join(' ') || 'none';
}

function exchange(port, bytes) {
  return new Promise((resolve) => {
    const chunks = [];
    const socket = net.connect(port, '127.0.0.1');
    const timer = setTimeout(() => {
      socket.destroy();
      resolve(`${splitOf(Buffer.concat(chunks))} silent`);
    }, GIVE_UP_MS);
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      resolve(splitOf(Buffer.concat(chunks)));
    });
    socket.end(Buffer.from(bytes.replaceAll('{PORT}', String(port)) + SECOND, 'latin1'));
  });
}

// Whether a listed difference covers this case.
function coveredBy(rule, c, ours, theirs) {
  return new RegExp(rule.request, 's').test(c.bytes) && new RegExp(`^(?:${rule.ours})$`).test(ours) &&
    new RegExp(`^(?:${rule.llhttp})$`).test(theirs);
}

test('mw-test-origin splits raw requests as llhttp does, or as listed with the standard\'s reason', async () => {
  const cases = corpus();
  assert.ok(cases.length >= 2000);
  const results = new Array(cases.length);
  let next = 0;
  async function worker() {
    while (next < cases.length) {
      const i = next++;
      const [ours, theirs] = await Promise.all([exchange(origin.port, cases[i].bytes), exchange(nodePort, cases[i].bytes)]);
      results[i] = { ours, theirs };
    }
  }
  await Promise.all(Array.from({ length: PARALLEL }, worker));

  const used = new Set();
  const unlisted = [];
  let alike = 0;
  for (const [i, c] of cases.entries()) {
    const { ours, theirs } = results[i];
    if (ours === theirs) {
      alike++;
      continue;
    }
    const rule = allowed.find((r) => coveredBy(r, c, ours, theirs));
    if (rule) {
      used.add(rule);
    } else {
      unlisted.push(`${c.name}: ours "${ours}", llhttp "${theirs}"\n    ${JSON.stringify(c.bytes).slice(0, 300)}`);
    }
  }
  const stale = allowed.filter((r) => !used.has(r)).map((r) => r.reason);
  console.log(`${cases.length} requests: ${alike} split alike, ${cases.length - alike - unlisted.length} listed differences, ` +
    `${unlisted.length} unlisted`);
  assert.deepEqual(unlisted, [], `split differently:\n${unlisted.slice(0, 40).join('\n')}`);
  assert.deepEqual(stale, [], 'listed differences that no case shows');
  // Nothing either server could not finish reading on its own.
  assert.equal(results.filter((r) => /silent|partial/.test(r.ours)).length, 0);
});
