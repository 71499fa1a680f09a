import { useState } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import { useCommand } from '../bridge/useCommand';
import type { Project } from '../stores/projects';

// Whether sessions of a project can have worktrees: only a repository with a commit to start from.
export type WorktreeSupport = { available: true } | { available: false; why: string };

export const NOT_GIT_TEXT = 'Not a git repository: sessions run in the project folder';
export const NO_COMMIT_TEXT = 'The repository has no commit yet: sessions run in the project folder';

export function useWorktreeSupport(project: Project | undefined): WorktreeSupport {
  const path = project?.is_git ? project.path : null;
  // The folder last found without a commit; a failure to ask leaves the chip as it is.
  const [unborn, setUnborn] = useState<string | null>(null);
  useCommand(
    () => (path !== null && isDesktop ? api.gitLog(path, 1) : undefined),
    [path],
    (log) => setUnborn(Array.isArray(log) && log.length === 0 ? path : null),
  );
  if (!project) return { available: true };
  if (!project.is_git) return { available: false, why: NOT_GIT_TEXT };
  if (unborn === project.path) return { available: false, why: NO_COMMIT_TEXT };
  return { available: true };
}
