import type { Project } from '../lib/stores/projects';
import type { Session } from '../lib/stores/sessions';

// Records as the stores keep them, for tests that seed local storage.
export const storedProject = (id: string, name: string, fields: Partial<Project> = {}): Project => ({
  name,
  path: `/work/${name}`,
  is_git: true,
  branch: 'main',
  id,
  addedAt: 1,
  ...fields,
});

// A queued claude session of project p1 ("app") on the main branch unless `fields` say otherwise.
export const storedSession = (id: string, fields: Partial<Session> = {}): Session => ({
  id,
  projectId: 'p1',
  projectName: 'app',
  goal: `goal ${id}`,
  agent: 'claude',
  worktree: false,
  branch: 'main',
  state: 'queued',
  createdAt: 1,
  ...fields,
});

// The local storage the stores read: only the lists and preferences given are written. The lists
// take anything, so a test may store records the stores must refuse.
export function storedRecords({
  sessions,
  projects,
  prefs,
}: {
  sessions?: readonly unknown[];
  projects?: readonly unknown[];
  prefs?: object;
}): Record<string, string> {
  const storage: Record<string, string> = {};
  if (prefs !== undefined) storage['vorn.prefs.v1'] = JSON.stringify(prefs);
  if (sessions !== undefined) storage['vorn.sessions.v1'] = JSON.stringify(sessions);
  if (projects !== undefined) storage['vorn.projects.v1'] = JSON.stringify(projects);
  return storage;
}
