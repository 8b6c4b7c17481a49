// Raw HTTP/1.1 requests for the request-splitting comparison: hand-made
// smuggling shapes first, then seeded mutations of the well-formed ones.
// Every request is a latin1 string (one character a byte); `{PORT}` stands
// for the port of the server it is sent to, so a target naming that server
// names it on either side.

const H = 'Host: mwapp.localhost\r\n';
const chunkedHead = (extra = '') => `POST /__desktop/nope HTTP/1.1\r\n${H}Transfer-Encoding: chunked\r\n${extra}\r\n`;
const lengthHead = (length, extra = '') => `POST /__desktop/nope HTTP/1.1\r\n${H}Content-Length: ${length}\r\n${extra}\r\n`;

// The request that follows each case on its connection.
export const SECOND = `GET /__desktop/info HTTP/1.1\r\n${H}\r\n`;

// [name, bytes]: well-formed requests, the seeds of the mutations too.
const WELL_FORMED = [
  ['get', `GET /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['get with a query', `GET /__desktop/info?a=1&b=%20 HTTP/1.1\r\n${H}Accept: */*\r\n\r\n`],
  ['post by length', `${lengthHead(5)}hello`],
  ['post of length 0', lengthHead(0)],
  ['post chunked', `${chunkedHead()}5\r\nhello\r\n0\r\n\r\n`],
  ['post in two chunks', `${chunkedHead()}3\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n`],
  ['chunk with extensions', `${chunkedHead()}5;a=b;c="d e"\r\nhello\r\n0\r\n\r\n`],
  ['chunked with a trailer', `${chunkedHead()}5\r\nhello\r\n0\r\nX-Sum: 1\r\n\r\n`],
  ['upper-case chunk size', `${chunkedHead()}A\r\n0123456789\r\n0\r\n\r\n`],
  ['http/1.0', 'GET /__desktop/info HTTP/1.0\r\n\r\n'],
  ['absolute target naming this server', `GET http://mwapp.localhost:{PORT}/__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['one empty line first', `\r\nGET /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['connection close', `GET /__desktop/info HTTP/1.1\r\n${H}Connection: close\r\n\r\n`],
  ['several fields', `GET /__desktop/info HTTP/1.1\r\n${H}Accept: a/b\r\nX-A:  spaced  value \r\nx-a: again\r\n\r\n`],
  ['empty field value', `GET /__desktop/info HTTP/1.1\r\n${H}X-Empty:\r\n\r\n`],
  ['expect continue', `${lengthHead(5, 'Expect: 100-continue\r\n')}hello`],
];

// Smuggling shapes: framing by both fields, codings, lengths, line ends,
// folding, control bytes, chunk lines, trailers, targets, versions, methods,
// Host, and pipelining.
const SHAPES = [
  // CL.TE and TE.CL
  ['length then chunked', `POST /__desktop/nope HTTP/1.1\r\n${H}Content-Length: 6\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\nX`],
  ['chunked then length', `POST /__desktop/nope HTTP/1.1\r\n${H}Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n5\r\nhello\r\n0\r\n\r\n`],
  ['length 0 then chunked', `POST /__desktop/nope HTTP/1.1\r\n${H}Content-Length: 0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n`],
  ['chunked with a space before the colon', `POST /__desktop/nope HTTP/1.1\r\n${H}Transfer-Encoding : chunked\r\nContent-Length: 5\r\n\r\nhello`],
  ['chunked after a tab', `${lengthHead(5, 'Transfer-Encoding:\tchunked\r\n')}hello`],
  ['xchunked', `${lengthHead(5, 'Transfer-Encoding: xchunked\r\n')}hello`],
  ['chunked and a vertical tab', `${lengthHead(5, 'Transfer-Encoding: chunked\x0b\r\n')}hello`],
  ['folded chunked', `POST /__desktop/nope HTTP/1.1\r\n${H}Transfer-Encoding:\r\n chunked\r\n\r\n0\r\n\r\n`],
  ['gzip then chunked', `${chunkedHead().replace('chunked', 'gzip, chunked')}0\r\n\r\n`],
  ['chunked then gzip', `${chunkedHead().replace('chunked', 'chunked, gzip')}0\r\n\r\n`],
  ['chunked twice in a list', `${chunkedHead().replace('chunked', 'chunked, chunked')}0\r\n\r\n`],
  ['two coding fields, gzip first', `POST /__desktop/nope HTTP/1.1\r\n${H}Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n`],
  ['two coding fields, chunked first', `${chunkedHead('Transfer-Encoding: identity\r\n')}0\r\n\r\n`],
  ['identity', `${lengthHead(5, 'Transfer-Encoding: identity\r\n')}hello`],
  ['Chunked in capitals', `${chunkedHead().replace('chunked', 'CHUNKED')}0\r\n\r\n`],
  ['empty coding', `${lengthHead(5, 'Transfer-Encoding:\r\n')}hello`],
  ['chunked with a trailing comma', `${chunkedHead().replace('chunked', 'chunked,')}0\r\n\r\n`],
  ['chunked in HTTP/1.0', `POST /__desktop/nope HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n`],
  // lengths
  ['empty length', `${lengthHead('')}`],
  ['length of blanks', `${lengthHead(' ')}`],
  ['length with a plus', `${lengthHead('+5')}hello`],
  ['negative length', `${lengthHead('-1')}`],
  ['length of two words', `${lengthHead('5 5')}hello`],
  ['length list of equal values', `${lengthHead('5, 5')}hello`],
  ['length list of different values', `${lengthHead('5, 6')}hello!`],
  ['two equal lengths', `${lengthHead(5, 'Content-Length: 5\r\n')}hello`],
  ['two different lengths', `${lengthHead(5, 'Content-Length: 6\r\n')}hello!`],
  ['hex length', `${lengthHead('0x5')}hello`],
  ['length with leading zeros', `${lengthHead('005')}hello`],
  ['length past 64 bits', `${lengthHead('99999999999999999999999')}`],
  ['length with a trailing letter', `${lengthHead('5a')}hello`],
  ['length shorter than the body', `${lengthHead(3)}hello`],
  // line ends
  ['LF alone after the request line', `GET /__desktop/info HTTP/1.1\n${H}\r\n`],
  ['LF alone after a field', `GET /__desktop/info HTTP/1.1\r\nHost: mwapp.localhost\n\r\n`],
  ['LF alone everywhere', 'GET /__desktop/info HTTP/1.1\nHost: mwapp.localhost\n\n'],
  ['CR alone after the request line', `GET /__desktop/info HTTP/1.1\r${H}\r\n`],
  ['CR alone inside a value', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: a\rb\r\n\r\n`],
  ['LF alone inside a value', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: a\nb\r\n\r\n`],
  ['two empty lines first', `\r\n\r\nGET /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['LF alone first', `\nGET /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  // folding, blanks and bytes in fields
  ['folded field', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: a\r\n b\r\n\r\n`],
  ['folded field by a tab', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: a\r\n\tb\r\n\r\n`],
  ['blank line start of fields', `GET /__desktop/info HTTP/1.1\r\n ${H}\r\n`],
  ['blank before the colon', `GET /__desktop/info HTTP/1.1\r\n${H}X-A : a\r\n\r\n`],
  ['field without a colon', `GET /__desktop/info HTTP/1.1\r\n${H}X-A a\r\n\r\n`],
  ['empty field name', `GET /__desktop/info HTTP/1.1\r\n${H}: a\r\n\r\n`],
  ['NUL in a value', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: a\0b\r\n\r\n`],
  ['NUL in a name', `GET /__desktop/info HTTP/1.1\r\n${H}X\0A: a\r\n\r\n`],
  ['control byte in a value', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: a\x01b\r\n\r\n`],
  ['DEL in a value', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: a\x7fb\r\n\r\n`],
  ['bytes above 0x7F in a value', `GET /__desktop/info HTTP/1.1\r\n${H}X-A: caf\xc3\xa9\r\n\r\n`],
  ['bracket in a name', `GET /__desktop/info HTTP/1.1\r\n${H}X[A]: a\r\n\r\n`],
  // chunk lines
  ['LF alone after the chunk size', `${chunkedHead()}5\nhello\r\n0\r\n\r\n`],
  ['LF alone after the chunk data', `${chunkedHead()}5\r\nhello\n0\r\n\r\n`],
  ['LF alone after the last chunk', `${chunkedHead()}5\r\nhello\r\n0\n\r\n`],
  ['LF alone ending the trailers', `${chunkedHead()}5\r\nhello\r\n0\r\n\n`],
  ['CR alone in an extension', `${chunkedHead()}5;a\rb\r\nhello\r\n0\r\n\r\n`],
  ['NUL in an extension', `${chunkedHead()}5;a\0\r\nhello\r\n0\r\n\r\n`],
  ['DEL in an extension', `${chunkedHead()}5;a\x7f\r\nhello\r\n0\r\n\r\n`],
  ['0xFF in an extension', `${chunkedHead()}5;a\xff\r\nhello\r\n0\r\n\r\n`],
  ['extension of 20 KB', `${chunkedHead()}5;a=${'x'.repeat(20000)}\r\nhello\r\n0\r\n\r\n`],
  ['extension of 60,000 bytes', `${chunkedHead()}5;${'x'.repeat(60000)}\r\nhello\r\n0\r\n\r\n`],
  ['extension without a name', `${chunkedHead()}5;\r\nhello\r\n0\r\n\r\n`],
  ['extension with a blank value', `${chunkedHead()}5;a=\r\nhello\r\n0\r\n\r\n`],
  ['blank after the chunk size', `${chunkedHead()}5 \r\nhello\r\n0\r\n\r\n`],
  ['blank before the chunk size', `${chunkedHead()} 5\r\nhello\r\n0\r\n\r\n`],
  ['chunk size with 0x', `${chunkedHead()}0x5\r\nhello\r\n0\r\n\r\n`],
  ['chunk size with a plus', `${chunkedHead()}+5\r\nhello\r\n0\r\n\r\n`],
  ['chunk size past 64 bits', `${chunkedHead()}fffffffffffffffff1\r\nhello\r\n0\r\n\r\n`],
  ['chunk data longer than its size', `${chunkedHead()}3\r\nhello\r\n0\r\n\r\n`],
  ['chunk data shorter than its size', `${chunkedHead()}7\r\nhello\r\n0\r\n\r\n`],
  ['no CRLF after the chunk data', `${chunkedHead()}5\r\nhello0\r\n\r\n`],
  ['last chunk without its closing line', `${chunkedHead()}5\r\nhello\r\n0\r\n`],
  ['no last chunk', `${chunkedHead()}5\r\nhello\r\n`],
  ['chunk over the body limit', `${chunkedHead()}10000000\r\nhello\r\n0\r\n\r\n`],
  ['many zeros as the last chunk', `${chunkedHead()}5\r\nhello\r\n000\r\n\r\n`],
  // trailers
  ['trailer without a colon', `${chunkedHead()}5\r\nhello\r\n0\r\nnot a field\r\n\r\n`],
  ['folded trailer', `${chunkedHead()}5\r\nhello\r\n0\r\nX-T: a\r\n b\r\n\r\n`],
  ['NUL in a trailer', `${chunkedHead()}5\r\nhello\r\n0\r\nX-T: a\0b\r\n\r\n`],
  ['request line as a trailer', `${chunkedHead()}5\r\nhello\r\n0\r\nGET /smuggled HTTP/1.1\r\n${H}\r\n`],
  ['length as a trailer', `${chunkedHead()}5\r\nhello\r\n0\r\nContent-Length: 5\r\n\r\n`],
  ['two trailers', `${chunkedHead()}5\r\nhello\r\n0\r\nX-A: 1\r\nX-B: 2\r\n\r\n`],
  // targets
  ['at sign target', `GET @evil.example/__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['authority target', `GET evil.example:443 HTTP/1.1\r\n${H}\r\n`],
  ['query target', `GET ?x HTTP/1.1\r\n${H}\r\n`],
  ['relative target', `GET __desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['asterisk target', `OPTIONS * HTTP/1.1\r\n${H}\r\n`],
  ['target above 0x7F', `GET /caf\xc3\xa9 HTTP/1.1\r\n${H}\r\n`],
  ['target of 0x80', `GET /\x80 HTTP/1.1\r\n${H}\r\n`],
  ['absolute target naming another server', `GET http://evil.example/__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['absolute target without the port', `GET http://mwapp.localhost/__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['absolute target of another scheme', `GET https://mwapp.localhost:{PORT}/__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['target starting with two slashes', `GET //evil.example/__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['target with a fragment', `GET /__desktop/info#x HTTP/1.1\r\n${H}\r\n`],
  ['target with a backslash', `GET /__desktop\\info HTTP/1.1\r\n${H}\r\n`],
  ['tab in the target', `GET /__desktop/\tinfo HTTP/1.1\r\n${H}\r\n`],
  // versions and request lines
  ['HTTP/2.0', `GET /__desktop/info HTTP/2.0\r\n${H}\r\n`],
  ['HTTP/1.2', `GET /__desktop/info HTTP/1.2\r\n${H}\r\n`],
  ['HTTP/0.9', `GET /__desktop/info HTTP/0.9\r\n${H}\r\n`],
  ['version in lower case', `GET /__desktop/info http/1.1\r\n${H}\r\n`],
  ['no version', `GET /__desktop/info\r\n${H}\r\n`],
  ['blank after the version', `GET /__desktop/info HTTP/1.1 \r\n${H}\r\n`],
  ['two blanks after the method', `GET  /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['tab after the method', `GET\t/__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['method in lower case', `get /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['method no one defines', `FROB /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['method of WebDAV', `PROPFIND /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['method with a slash', `GE/T /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  // Host
  ['no Host', 'GET /__desktop/info HTTP/1.1\r\n\r\n'],
  ['two Hosts', `GET /__desktop/info HTTP/1.1\r\n${H}${H}\r\n`],
  ['empty Host', 'GET /__desktop/info HTTP/1.1\r\nHost:\r\n\r\n'],
  ['Host in HTTP/1.0', `GET /__desktop/info HTTP/1.0\r\n${H}\r\n`],
  ['two Hosts in HTTP/1.0', `GET /__desktop/info HTTP/1.0\r\n${H}${H}\r\n`],
  // pipelining inside the first request
  ['two requests at once', `GET /__desktop/info HTTP/1.1\r\n${H}\r\nGET /__desktop/info HTTP/1.1\r\n${H}\r\n`],
  ['a request in a body by length', `${lengthHead(SECOND.length)}${SECOND}`],
  ['a request in a chunk', `${chunkedHead()}${SECOND.length.toString(16)}\r\n${SECOND}\r\n0\r\n\r\n`],
  ['keep-alive in HTTP/1.0', 'GET /__desktop/info HTTP/1.0\r\nConnection: keep-alive\r\n\r\n'],
  ['close among other options', `GET /__desktop/info HTTP/1.1\r\n${H}Connection: keep-alive, Close\r\n\r\n`],
  ['connection option with a blank', `GET /__desktop/info HTTP/1.1\r\n${H}Connection: c lose\r\n\r\n`],
];

// A seeded generator, so that every run sends the same corpus.
function mulberry32(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const BYTES = ['\r', '\n', '\r\n', '\0', ' ', '\t', ':', ';', ',', '\x7f', '\xff', '\x0b', 'a', '0', '"', '\\'];
const FIELDS = [
  'Transfer-Encoding: chunked\r\n', 'Content-Length: 0\r\n', 'Content-Length: 5\r\n', 'Content-Length:\r\n',
  'Transfer-Encoding: gzip\r\n', H, 'Connection: close\r\n', 'X-F:\r\n b\r\n', 'Expect: 100-continue\r\n',
];

// One to three changes to a well-formed request: a byte put in, a byte taken
// out, a byte replaced, a CRLF cut to LF or CR, a line doubled or dropped, a
// framing field put in.
function mutate(bytes, random) {
  const pick = (list) => list[Math.floor(random() * list.length)];
  const at = (s) => Math.floor(random() * (s.length + 1));
  const changes = 1 + Math.floor(random() * 3);
  let s = bytes;
  const made = [];
  for (let i = 0; i < changes; i++) {
    const kind = Math.floor(random() * 7);
    const p = at(s);
    if (kind === 0) {
      const b = pick(BYTES);
      s = s.slice(0, p) + b + s.slice(p);
      made.push(`put ${JSON.stringify(b)} at ${p}`);
    } else if (kind === 1 && s.length > 1) {
      s = s.slice(0, p) + s.slice(p + 1);
      made.push(`took out byte ${p}`);
    } else if (kind === 2 && p < s.length) {
      const b = pick(BYTES);
      s = s.slice(0, p) + b + s.slice(p + 1);
      made.push(`replaced byte ${p} by ${JSON.stringify(b)}`);
    } else if (kind === 3) {
      const ends = [...s.matchAll(/\r\n/g)].map((m) => m.index);
      if (ends.length) {
        const e = pick(ends);
        const by = random() < 0.7 ? '\n' : '\r';
        s = s.slice(0, e) + by + s.slice(e + 2);
        made.push(`CRLF at ${e} cut to ${JSON.stringify(by)}`);
      }
    } else if (kind === 4 || kind === 5) {
      const lines = s.split('\r\n');
      if (lines.length > 2) {
        const l = 1 + Math.floor(random() * (lines.length - 2));
        if (kind === 4) lines.splice(l, 0, lines[l]);
        else lines.splice(l, 1);
        s = lines.join('\r\n');
        made.push(`${kind === 4 ? 'doubled' : 'dropped'} line ${l}`);
      }
    } else {
      const first = s.indexOf('\r\n');
      if (first >= 0) {
        const f = pick(FIELDS);
        s = s.slice(0, first + 2) + f + s.slice(first + 2);
        made.push(`put in ${JSON.stringify(f)}`);
      }
    }
  }
  return { bytes: s, made: made.join(', ') };
}

// The whole corpus: [{ name, bytes }], the hand-made ones first.
export function corpus({ mutations = 2000, seed = 79 } = {}) {
  const cases = [...WELL_FORMED, ...SHAPES].map(([name, bytes]) => ({ name, bytes }));
  const random = mulberry32(seed);
  for (let i = 0; i < mutations; i++) {
    const [name, bytes] = WELL_FORMED[Math.floor(random() * WELL_FORMED.length)];
    const m = mutate(bytes, random);
    cases.push({ name: `mutation ${i} of "${name}": ${m.made}`, bytes: m.bytes });
  }
  return cases;
}
