// How long a test waits on a page, an app or the fake server before it
// fails. The limits are set for eight processors; a test given fewer (a run
// pinned to two shares them among its lanes) does the same work more slowly,
// so its limits grow in proportion, as the test command's limit on a whole
// file does. A limit only decides how soon a real fault is reported.
import { availableParallelism } from 'node:os';

export function waitLimit(ms, processors = availableParallelism()) {
  return processors >= 8 ? ms : Math.round((ms * 8) / Math.max(1, processors));
}
