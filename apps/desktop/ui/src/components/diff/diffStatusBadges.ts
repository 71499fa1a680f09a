import type { DiffStatus } from '../../lib/git/parseDiff';

export const diffStatusBadges: Readonly<Record<DiffStatus, { letter: string; color: string }>> = {
  modified: { letter: 'M', color: 'var(--wait)' },
  added: { letter: 'A', color: 'var(--live)' },
  deleted: { letter: 'D', color: 'var(--err)' },
  renamed: { letter: 'R', color: 'var(--git)' },
  binary: { letter: 'B', color: 'var(--fg-3)' },
};
