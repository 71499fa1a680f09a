import type { Session } from '../lib/stores/sessions';

// Records as the stores keep them, for tests that seed local storage.
export const storedProject = (id: string, name: string) => ({
  name,
  path: `/work/${name}`,
  is_git: true,
  branch: 'main',
  id,
  addedAt: 1,
});

export const storedSession = (
  id: string,
  state: Session['state'],
  createdAt: number,
  extra: Partial<Session> = {},
): Session => ({
  id,
  projectId: 'p1',
  projectName: 'app',
  goal: `goal ${id}`,
  agent: 'claude',
  worktree: false,
  branch: 'main',
  state,
  createdAt,
  ...extra,
});
