// Records as the page's stores keep them, and their seeding into the page's local storage, for
// scenarios and benchmarks.
import { randomUUID } from 'node:crypto';

// A queued claude session on the main branch unless `extra` says otherwise.
export const storedSession = (id, projectId, projectName, goal, extra = {}) => ({
  id,
  projectId,
  projectName,
  goal,
  agent: 'claude',
  worktree: false,
  branch: 'main',
  state: 'queued',
  createdAt: Date.now(),
  ...extra,
});

// A project from what inspect_project answered for its folder, as the folder picker stores it.
export const storedProject = (info, id = randomUUID(), addedAt = Date.now()) => ({ ...info, id, addedAt });

// Writes the lists given over the stored ones; the page reads them when it loads again.
export async function storeRecords(app, { projects, sessions }) {
  await app.execute(
    (p, s) => {
      if (p !== null) localStorage.setItem('vorn.projects.v1', JSON.stringify(p));
      if (s !== null) localStorage.setItem('vorn.sessions.v1', JSON.stringify(s));
    },
    projects ?? null,
    sessions ?? null,
  );
}

// Adds the folder the way the picker path ends: inspect_project, then the stored project list with
// the new project last. Answers the stored project; the page shows it once it loads again.
export async function addProject(app, folder) {
  const project = storedProject(await app.invoke('inspect_project', { path: folder }));
  const stored = JSON.parse((await app.localStorage('vorn.projects.v1')) ?? '[]');
  await storeRecords(app, { projects: [...stored, project] });
  return project;
}
