// Memory of the program under test: its own process and the WebKit processes it started.
import { readFileSync, readdirSync } from 'node:fs';

function processes() {
  const map = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      map.set(Number(name), { ppid: Number(rest[1]), comm });
    } catch {
      // gone
    }
  }
  return map;
}

// Proportional set size, in KiB, of the program and its WebKit processes (not its terminals).
export function programPss(pid) {
  const procs = processes();
  const mine = [pid];
  for (let i = 0; i < mine.length; i++) {
    for (const [child, p] of procs) if (p.ppid === mine[i]) mine.push(child);
  }
  const parts = [];
  for (const p of mine) {
    const comm = procs.get(p)?.comm ?? '';
    if (p !== pid && !comm.startsWith('WebKit')) continue;
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'latin1');
      parts.push({ pid: p, comm, kib: Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) });
    } catch {
      // gone
    }
  }
  return { kib: parts.reduce((a, b) => a + b.kib, 0), parts };
}
