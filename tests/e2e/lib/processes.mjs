// Processes a scenario starts: each in its own process group, all carrying a marker variable so that
// descendants which leave the group (terminal children get their own session) are still found.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

// Not a VORN_ name: the program keeps its own variables from its children, and this one must reach them.
export const MARKER = 'E2E_SANDBOX_TAG';

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// Pids of live (not zombie) processes whose environment holds MARKER=tag.
export function markedPids(tag) {
  const needle = `${MARKER}=${tag}`;
  const found = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const pid = Number(name);
    if (pid === process.pid) continue;
    try {
      if (processState(pid) === 'Z') continue;
      const env = readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0');
      if (env.includes(needle)) found.push(pid);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

export function processState(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
    return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3);
  } catch {
    return null;
  }
}

export function isAlive(pid) {
  const state = processState(pid);
  return state !== null && state !== 'Z';
}

export function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0').filter(Boolean).join(' ');
  } catch {
    return '';
  }
}

export function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'latin1');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0;
  }
}

// Every live process of the sandbox running `file` (matched against argv[0]'s last component).
export function markedProcessesNamed(tag, file) {
  return markedPids(tag).filter((pid) => {
    const argv0 = commandLine(pid).split(' ')[0] ?? '';
    return argv0.split('/').pop() === file;
  });
}

function signalGroup(pid, signal) {
  try {
    process.kill(-pid, signal);
  } catch {
    // the group is already gone
  }
}

function signalPid(pid, signal) {
  try {
    process.kill(pid, signal);
  } catch {
    // already gone
  }
}

// Owns the processes of one scenario.
export class ProcessSet {
  constructor(tag) {
    this.tag = tag;
    this.children = [];
  }

  // Starts `cmd` in a new process group. `output` collects stdout and stderr as text.
  start(cmd, args, { env, cwd, stdio } = {}) {
    const child = spawn(cmd, args, {
      env,
      cwd,
      detached: true,
      stdio: stdio ?? ['ignore', 'pipe', 'pipe'],
    });
    const record = { cmd, child, stdout: '', stderr: '', exited: null };
    child.stdout?.on('data', (chunk) => (record.stdout += chunk));
    child.stderr?.on('data', (chunk) => (record.stderr += chunk));
    record.exited = new Promise((resolve) => {
      child.on('exit', (code, signal) => resolve({ code, signal }));
      child.on('error', (error) => resolve({ code: null, signal: null, error }));
    });
    this.children.push(record);
    return record;
  }

  // Ends every group started here, then every marked straggler. Resolves with the stragglers that
  // had to be killed after their groups were gone (processes that escaped their group).
  async stopAll() {
    for (const record of this.children) {
      if (record.child.pid) signalGroup(record.child.pid, 'SIGTERM');
    }
    await waitUntil(() => this.children.every((r) => r.child.exitCode !== null || r.child.signalCode !== null), 3000);
    for (const record of this.children) {
      if (record.child.pid) signalGroup(record.child.pid, 'SIGKILL');
    }
    // What they started ends on its own once they are gone (a service the bus activated, say), late on
    // a busy machine: only what is still there after the hang guard is left behind.
    await waitUntil(() => markedPids(this.tag).length === 0, 30000, 100);
    const stragglers = [];
    for (let round = 0; round < 20; round++) {
      const left = markedPids(this.tag);
      if (left.length === 0) break;
      for (const pid of left) {
        if (round === 0) stragglers.push(`${pid} ${commandLine(pid)}`);
        signalPid(pid, 'SIGKILL');
      }
      await sleep(100);
    }
    const survivors = markedPids(this.tag);
    if (survivors.length > 0) {
      throw new Error(`processes survived SIGKILL: ${survivors.map((p) => `${p} ${commandLine(p)}`).join(', ')}`);
    }
    return stragglers;
  }
}

// Resolves true once the text `stream` gave so far passes `test`, false when the process ends first or
// `timeoutMs` (a hang guard) passes; it wakes on each piece of output, not on a clock.
export function outputPasses(record, stream, test, timeoutMs) {
  return new Promise((resolve) => {
    let text = '';
    const done = (ok) => {
      clearTimeout(timer);
      stream.off('data', onData);
      resolve(ok);
    };
    const onData = (chunk) => {
      text += chunk;
      if (test(text)) done(true);
    };
    const timer = setTimeout(() => done(false), timeoutMs);
    stream.on('data', onData);
    record.exited.then(() => done(test(text)));
  });
}

export async function waitUntil(predicate, timeoutMs, intervalMs = 50) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await predicate()) return true;
    if (Date.now() >= deadline) return false;
    await sleep(intervalMs);
  }
}
