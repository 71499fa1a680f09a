// Relative age such as "42s ago"; quotients round half up, and nothing shows below one second.
export function timeAgo(time: number): string {
  const d = Date.now() - time;
  const round = (x: number) => Math.floor(x + 0.5);
  if (d < 60_000) return `${Math.max(1, round(d / 1_000))}s ago`;
  if (d < 3_600_000) return `${round(d / 60_000)}m ago`;
  if (d < 86_400_000) return `${round(d / 3_600_000)}h ago`;
  return `${round(d / 86_400_000)}d ago`;
}
