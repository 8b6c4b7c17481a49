// The program a desktop entry's Exec value starts, unquoted by the entry
// format's rules: first the string escapes of the value, then the quoting of
// one argument (inside double quotes, \ escapes " ` $ and \), and %% for %.
// Refuses a value that holds more than the program.
export function execProgram(value) {
  let v = value.replace(/\\(.)/g, (m, c) => ({ s: ' ', n: '\n', t: '\t', r: '\r', '\\': '\\' })[c] ?? m);
  const quoted = /^"((?:[^"\\]|\\.)*)"$/.exec(v);
  if (quoted) v = quoted[1].replace(/\\([\\"`$])/g, '$1');
  else if (/\s/.test(v)) throw new Error(`Exec=${value} has more than the program`);
  return v.replace(/%%/g, '%');
}
