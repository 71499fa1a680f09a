// An agent's version line as the row shows it: "2.1.348 (Claude Code)" and "codex-cli 0.177.3"
// both carry the number somewhere among their words.
export function agentVersion(line: string): string {
  const words = line.split(/\s+/).filter((word) => word !== '');
  return words.find((word) => /^[0-9]/.test(word)) ?? words.at(-1) ?? line;
}
