import { api } from '../bridge/commands';
import { errorText } from '../bridge/errorText';

// Removes a deleted session's worktree when it holds no uncommitted work; answers what the project
// page should tell the user, or null when there is nothing to say.
export async function worktreeRemovalNote(projectPath: string, branch: string): Promise<string | null> {
  try {
    const removal = await api.gitWorktreeRemove(projectPath, branch);
    if (removal.outcome !== 'kept') return null;
    return `The session's worktree has uncommitted changes, so it was kept: ${removal.folder} (branch ${branch}).`;
  } catch (error) {
    return `The session's worktree was not removed: ${errorText(error)}`;
  }
}
