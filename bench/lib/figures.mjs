// Runs of the native benchmark programs, each answering one JSON object per line.
import { execFileSync } from 'node:child_process';

export function runJson(program, args, options = {}) {
  const out = execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'], ...options });
  return out
    .split('\n')
    .filter((l) => l.startsWith('{'))
    .map((l) => JSON.parse(l));
}

export const mib = (bytes) => bytes / (1024 * 1024);
export const rate = (bytes, ms) => mib(bytes) / (ms / 1000);

export function median(values) {
  const v = [...values].sort((a, b) => a - b);
  const n = v.length;
  return n % 2 ? v[(n - 1) / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
