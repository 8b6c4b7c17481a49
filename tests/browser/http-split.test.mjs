// mw-test-origin (the loopback server every browser test loads the front end
// from) and Node's own HTTP server (llhttp) are sent the same raw requests,
// each followed by a second request on the same connection and the end of the
// client's stream. How each side split the stream: a request read whole
// ("ok"), or the parser giving up ("refused": for ours, an answer without
// the Content-Type every route answer has; for Node, its parser's error).
// The two must split every case alike, unless the difference is listed in
// fixtures/http-split-allowed.json with the reason the standard gives and
// the hand-made cases that show it; a listed difference no case shows any
// more, or not its own cases, fails as stale.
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
// What Node's server made of each connection, by the client's port: the
// requests its parser began, in order, and the parser's error if any.
const seen = new Map();

before(async () => {
  origin = await startOrigin();
  // The Host rule is the server's, not the parser's: left out, so that the
  // comparison is with llhttp's reading alone.
  const answer = (req, res) => {
    seen.get(req.socket.remotePort)?.requests.push(req);
    req.resume();
    req.on('end', () => {
      res.setHeader('Content-Type', 'application/json');
      res.end('{}');
    });
  };
  node = http.createServer({ requireHostHeader: false }, answer);
  // An Expect it does not know the server would answer with 417 and hide
  // the request from us; the parser read it all the same.
  node.on('checkExpectation', answer);
  node.on('connection', (socket) => {
    const record = { requests: [], error: null };
    record.closed = new Promise((resolve) => socket.on('close', resolve));
    seen.set(socket.remotePort, record);
  });
  node.on('clientError', (err, socket) => {
    const record = seen.get(socket.remotePort);
    if (record && !record.error) record.error = err.code;
    socket.destroy();
  });
  await new Promise((resolve) => node.listen(0, '127.0.0.1', resolve));
});

after(async () => {
  node.closeAllConnections();
  await new Promise((resolve) => node.close(resolve));
  await origin?.stop();
});

// How a side split the stream: "ok" for each request read whole, then
// "refused" where its parser gave up; nothing after a refusal counts.
function outcome(list) {
  const cut = list.indexOf('refused');
  return (cut < 0 ? list : list.slice(0, cut + 1)).join(' ') || 'none';
}

// Our answers in `bytes`: a refusal is an answer without a Content-Type
// (every route answer has one); 1xx answers are skipped.
function oursOf(bytes) {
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
  return outcome(out);
}

// llhttp's reading: each request it began is "ok" once whole, "refused" if
// its parser failed inside it; a failure after the last whole one is a
// refusal of the next. Data after a request that ends the connection is
// not a refusal, nor is a stream ending inside a request: neither side reads
// the one, and both drop the other without a word of ours.
const NOT_REFUSALS = new Set(['HPE_CLOSED_CONNECTION', 'HPE_INVALID_EOF_STATE']);
function llhttpOf(record) {
  const ended = record.error === 'HPE_INVALID_EOF_STATE';
  const out = record.requests.filter((r) => r.complete || !ended).map((r) => (r.complete ? 'ok' : 'refused'));
  if (record.error && !NOT_REFUSALS.has(record.error) && !out.includes('refused')) out.push('refused');
  return outcome(out);
}

function exchange(port, bytes, onConnect = () => {}) {
  return new Promise((resolve) => {
    const chunks = [];
    const socket = net.connect(port, '127.0.0.1', () => onConnect(socket.localPort));
    const timer = setTimeout(() => {
      socket.destroy();
      resolve({ bytes: Buffer.concat(chunks), silent: true });
    }, GIVE_UP_MS);
    socket.on('data', (d) => chunks.push(d));
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      resolve({ bytes: Buffer.concat(chunks), silent: false });
    });
    socket.end(Buffer.from(bytes.replaceAll('{PORT}', String(port)) + SECOND, 'latin1'));
  });
}

async function ours(bytes) {
  const got = await exchange(origin.port, bytes);
  return got.silent ? 'silent' : oursOf(got.bytes);
}

async function llhttp(bytes) {
  let port;
  const got = await exchange(node.address().port, bytes, (p) => { port = p; });
  const record = seen.get(port);
  if (got.silent || !record) return 'silent';
  await record.closed;
  seen.delete(port);
  return llhttpOf(record);
}

// Whether a listed difference covers this case.
function coveredBy(rule, c, ours, theirs) {
  return new RegExp(rule.request, rule.flags ?? '').test(c.bytes) && new RegExp(`^(?:${rule.ours})$`).test(ours) &&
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
      const [a, b] = await Promise.all([ours(cases[i].bytes), llhttp(cases[i].bytes)]);
      results[i] = { ours: a, theirs: b };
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
  // Each listed difference is shown by the hand-made cases it names, and by
  // that listing: a check that went missing cannot hide behind another's.
  const unshown = allowed.flatMap((r) => r.shownBy.filter((name) => {
    const i = cases.findIndex((c) => c.name === name);
    return i < 0 || results[i].ours === results[i].theirs ||
      allowed.find((a) => coveredBy(a, cases[i], results[i].ours, results[i].theirs)) !== r;
  }).map((name) => `${name}: ${r.reason}`));
  console.log(`${cases.length} requests: ${alike} split alike, ${cases.length - alike - unlisted.length} listed differences, ` +
    `${unlisted.length} unlisted`);
  assert.deepEqual(unlisted, [], `split differently:\n${unlisted.slice(0, 40).join('\n')}`);
  assert.deepEqual(stale, [], 'listed differences that no case shows');
  assert.deepEqual(unshown, [], 'listed differences their own cases do not show');
  // Nothing either server could not finish reading on its own.
  assert.deepEqual(results.filter((r) => /silent|partial/.test(r.ours + r.theirs)), []);
});
