// A session as the page's store keeps it, for scenarios and benchmarks that seed local storage:
// a queued claude session on the main branch unless `extra` says otherwise.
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
