import { useRef, useState } from 'react';
import { api } from '../bridge/commands';
import { errorText } from '../bridge/errorText';
import { isDesktop } from '../bridge/native';
import { useCommand } from '../bridge/useCommand';
import { sessionBranchName } from '../git/branchName';
import type { Project } from '../stores/projects';
import { setSessionBranch, type Session } from '../stores/sessions';

// Where a session's terminals run: the project folder for a main-checkout session, else its own
// worktree, made when it first starts. Never the project folder for a worktree session.
export type SessionFolder =
  { kind: 'ready'; folder: string } | { kind: 'preparing' } | { kind: 'failed'; error: string; retry: () => void };

// Names tried when the session's branch exists already; each new one is random, so a second clash is rare.
const BRANCH_TRIES = 8;

// Folders already made in this window, so that a return to a session shows its terminal at once
// while the folder is asked for again.
const knownFolders = new Map<string, string>();

export const TAKEN_TEXT = 'Every branch name tried for this session is taken in the repository.';

async function worktreeFolder(session: Session, projectPath: string): Promise<string> {
  let branch = session.branch;
  for (let i = 0; i < BRANCH_TRIES; i += 1) {
    const folder = await api.gitWorktreeAdd(projectPath, branch);
    if (folder !== null) {
      // The record takes the branch the worktree got, once, before the agent starts in it.
      setSessionBranch(session.id, branch);
      return folder;
    }
    branch = sessionBranchName();
  }
  throw TAKEN_TEXT;
}

// A session stored with its worktree flag on a folder that is no repository (made before the composer
// knew) cannot have one: it runs in the folder, and its page says "main checkout".
export function runsInWorktree(session: Session, project: Project): boolean {
  return session.worktree && project.is_git;
}

// `wanted`: whether the session is starting (a held session makes nothing until its Start).
export function useSessionFolder(session: Session, project: Project, wanted: boolean): SessionFolder {
  const isolated = runsInWorktree(session, project) && isDesktop;
  const [folder, setFolder] = useState<SessionFolder>(() => {
    const known = knownFolders.get(session.id);
    return known === undefined ? { kind: 'preparing' } : { kind: 'ready', folder: known };
  });
  const [tries, setTries] = useState(0);
  // The branch read when asking, not an input: renaming it must not ask again.
  const latest = useRef(session);
  latest.current = session;
  useCommand(
    () => {
      if (!isolated || !wanted) return undefined;
      if (!knownFolders.has(latest.current.id)) setFolder({ kind: 'preparing' });
      return worktreeFolder(latest.current, project.path);
    },
    // Another session, or Retry, asks again though the asking reads neither.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [isolated, wanted, session.id, project.path, tries],
    (made) => {
      knownFolders.set(session.id, made);
      setFolder((shown) => (shown.kind === 'ready' && shown.folder === made ? shown : { kind: 'ready', folder: made }));
    },
    (error) => {
      knownFolders.delete(session.id);
      setFolder({ kind: 'failed', error: errorText(error), retry: () => setTries((n) => n + 1) });
    },
  );
  if (!isolated) return { kind: 'ready', folder: project.path };
  return folder;
}
