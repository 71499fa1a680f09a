// What the program costs the machine: CPU time and proportional set size of the program and its
// WebKit processes together (not its terminals), read from /proc.
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

function processes() {
  const map = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'latin1');
      const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      // utime and stime, the 14th and 15th fields, count every thread of the process
      map.set(Number(name), { ppid: Number(rest[1]), comm, ticks: Number(rest[11]) + Number(rest[12]) });
    } catch {
      // gone
    }
  }
  return map;
}

// The program and the WebKit processes below it.
function programProcesses(pid) {
  const all = processes();
  const mine = [pid];
  for (let i = 0; i < mine.length; i++) {
    for (const [child, p] of all) if (p.ppid === mine[i]) mine.push(child);
  }
  return mine
    .filter((p) => all.has(p) && (p === pid || all.get(p).comm.startsWith('WebKit')))
    .map((p) => ({ pid: p, ...all.get(p) }));
}

// Proportional set size, in KiB, of the program and its WebKit processes.
export function programPss(pid) {
  const parts = [];
  for (const p of programProcesses(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p.pid}/smaps_rollup`, 'latin1');
      parts.push({ pid: p.pid, comm: p.comm, kib: Number(/^Pss:\s+(\d+)/m.exec(rollup)[1]) });
    } catch {
      // gone
    }
  }
  return { kib: parts.reduce((a, b) => a + b.kib, 0), parts };
}

// Memory of the program and its WebKit processes as if nothing else mapped their files, in KiB: each
// process's private pages, pages shared between them once, and each mapped file's shared pages once.
// Unlike PSS it does not move when other programs load the same libraries (other WebKit programs on
// a shared machine move PSS by tens of MiB), so it shows what the program itself grows by.
export function programFootprint(pid) {
  let kib = 0;
  // A file mapped by several of the processes: the largest resident share counts once.
  const byFile = new Map();
  for (const p of programProcesses(pid)) {
    const files = new Map();
    let text;
    try {
      text = readFileSync(`/proc/${p.pid}/smaps`, 'latin1');
    } catch {
      continue; // gone
    }
    let file = null;
    for (const line of text.split('\n')) {
      const head = /^[0-9a-f]+-[0-9a-f]+ (\S+) ([0-9a-f]+) \S+ \d+\s*(.*)$/.exec(line);
      if (head) {
        file = head[3].startsWith('/') ? `${head[3]}@${head[2]}@${head[1]}` : null;
        continue;
      }
      const field = /^(Private|Shared)_(?:Clean|Dirty):\s+(\d+)/.exec(line);
      if (!field) continue;
      const size = Number(field[2]);
      if (field[1] === 'Private') kib += size;
      // Anonymous memory shared between two of the processes (rare): half in each.
      else if (!file) kib += size / 2;
      else files.set(file, (files.get(file) ?? 0) + size);
    }
    for (const [key, size] of files) byFile.set(key, Math.max(byFile.get(key) ?? 0, size));
  }
  return kib + [...byFile.values()].reduce((a, b) => a + b, 0);
}

// CPU used by the program and its WebKit processes over `ms`, as a percentage of one core.
export async function programCpu(pid, ms) {
  const before = new Map(programProcesses(pid).map((p) => [p.pid, p.ticks]));
  const started = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const after = programProcesses(pid);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const parts = after.map((p) => ({
    comm: p.comm,
    percent: ((p.ticks - (before.get(p.pid) ?? 0)) / TICKS_PER_SECOND / seconds) * 100,
  }));
  return { percent: parts.reduce((a, b) => a + b.percent, 0), parts, seconds };
}
