// Below each limit the age is counted in that unit.
const units = [
  { below: 60_000, unit: 1_000, suffix: 's' },
  { below: 3_600_000, unit: 60_000, suffix: 'm' },
  { below: 86_400_000, unit: 3_600_000, suffix: 'h' },
  { below: Infinity, unit: 86_400_000, suffix: 'd' },
] as const;

const unitOf = (d: number) => units.find((u) => d < u.below) ?? units[units.length - 1];

// Relative age such as "42s ago"; quotients round half up, and nothing shows below one second.
export function timeAgo(time: number): string {
  const d = Date.now() - time;
  const { unit, suffix } = unitOf(d);
  const count = Math.floor(d / unit + 0.5);
  return `${unit === 1_000 ? Math.max(1, count) : count}${suffix} ago`;
}

// Milliseconds until timeAgo of `time` may read differently: the next half unit, or the next unit.
export function ageChangesIn(time: number): number {
  const d = Date.now() - time;
  const { below, unit } = unitOf(d);
  const nextHalf = unit * Math.floor((d + unit / 2) / unit) + unit / 2;
  return Math.min(nextHalf, below) - d;
}
