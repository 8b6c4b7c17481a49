// The measuring and reporting half of the engine benches that hold their
// workloads against GridMap.surfaceAt as the yardstick. A workload is
// {name, calls (a number, or a function giving it once the rounds have run),
// run, times: []}. Uses nothing but console.log and performance.now, so that
// a bench built on it runs in either engine (see jsc.mjs).

export const YARDSTICK = 'GridMap.surfaceAt';

// The yardstick: the grid's surface at `count` points taken in turn from
// `points` ({x, y}). Its `sink` keeps the engines from dropping the work.
export function surfaceAtWorkload(grid, points, count) {
  const scratch = {};
  let sink = 0;
  return {
    name: YARDSTICK,
    calls: count,
    times: [],
    get sink() {
      return sink;
    },
    run() {
      const n = points.length;
      for (let i = 0; i < count; i++) {
        const p = points[i % n];
        sink += grid.surfaceAt(p.x, p.y, scratch).floorH;
      }
    },
  };
}

// Runs every workload once a round for `rounds` rounds, each round starting
// one further along the list so that none always follows the same one.
// Warms up first, long enough for the engines' optimising tiers, which
// compile in the background and lag on a busy machine.
export function measureInterleaved(workloads, rounds) {
  for (let i = 0; i < 10; i++) for (const w of workloads) w.run();
  for (let r = 0; r < rounds; r++) {
    for (let k = 0; k < workloads.length; k++) {
      const w = workloads[(r + k) % workloads.length];
      const t0 = performance.now();
      w.run();
      w.times.push(performance.now() - t0);
    }
  }
}

// Calls per second in the fastest round: other work on the machine only
// ever slows a round down.
export function rate(w) {
  const calls = typeof w.calls === 'function' ? w.calls() : w.calls;
  return (calls * 1000) / Math.min(...w.times);
}

const pad = (text, n) => text + ' '.repeat(Math.max(0, n - text.length));

export function printRates(workloads) {
  for (const w of workloads) console.log(`${pad(w.name, 20)} ${Math.round(rate(w)).toLocaleString('en-US')} per second`);
}

// The bench's last line: each goal [name, n] as the share of the
// yardstick's rate its workload reaches, against 1/n.
export function printShares(workloads, goals) {
  const yardstick = rate(workloads.find((w) => w.name === YARDSTICK));
  const shares = goals.map(([name, goal]) => {
    const share = yardstick / rate(workloads.find((w) => w.name === name));
    return `${name} 1/${share.toFixed(1)} (goal 1/${goal}${share <= goal ? '' : ', MISSED'})`;
  });
  console.log(`ratio to surfaceAt: ${shares.join(', ')}`);
}
