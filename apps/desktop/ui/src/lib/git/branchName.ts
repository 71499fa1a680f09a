export const branchAdjectives = ['swift', 'amber', 'quiet', 'clever', 'bright', 'keen', 'lucid', 'brisk'] as const;
export const branchAnimals = ['hawk', 'otter', 'finch', 'lynx', 'heron', 'ibex', 'crane', 'vole'] as const;

const pick = <T>(list: readonly T[]): T => list[Math.floor(Math.random() * list.length)] as T;

// For example session/keen-otter-4f1z.
export function sessionBranchName(): string {
  const suffix = Math.random().toString(36).slice(2, 6);
  return `session/${pick(branchAdjectives)}-${pick(branchAnimals)}-${suffix}`;
}
