// Typed wrappers: each fixes a command's name and argument keys. An argument left undefined is
// not sent, and the native side reads it as absent.
import type { Theme } from '../stores/prefs';
import { invokeCommand } from './native';
import type {
  AgentInfo,
  BoundedDiff,
  BranchEntry,
  FileContent,
  GitStatus,
  LogEntry,
  ProjectInfo,
  ToolInfo,
  TraySession,
  TreeEntry,
  WorktreeEntry,
  WorktreeRemoval,
} from './types';

// With a limit in bytes a larger diff comes back as its headers and counts only.
function gitDiff(path: string, file?: string, staged?: boolean): Promise<string>;
function gitDiff(
  path: string,
  file: string | undefined,
  staged: boolean | undefined,
  limit: number,
): Promise<BoundedDiff>;
function gitDiff(path: string, file?: string, staged?: boolean, limit?: number) {
  return invokeCommand<string | BoundedDiff>('git_diff', { path, file, staged, limit });
}

export const api = {
  ptyWrite: (id: string, data: string) => invokeCommand<null>('pty_write', { id, data }),
  ptyResize: (id: string, cols: number, rows: number) => invokeCommand<null>('pty_resize', { id, cols, rows }),
  ptyKill: (id: string) => invokeCommand<null>('pty_kill', { id }),
  ptyAlive: (id: string) => invokeCommand<boolean>('pty_alive', { id }),
  ptyTail: (id: string) => invokeCommand<string | null>('pty_tail', { id }),
  // Whether a view shows the terminal: one nobody watches is read slowly.
  ptyWatch: (id: string, watched: boolean) => invokeCommand<null>('pty_watch', { id, watched }),
  clipboardWrite: (text: string, primary: boolean) => invokeCommand<null>('clipboard_write', { text, primary }),
  clipboardRead: (primary: boolean) => invokeCommand<string | null>('clipboard_read', { primary }),
  ptyRunning: () => invokeCommand<string[]>('pty_running', {}),
  trayRefresh: (sessions: TraySession[]) => invokeCommand<null>('tray_refresh', { sessions }),
  trayOpen: (route?: string) => invokeCommand<null>('tray_open', { route }),
  appQuit: () => invokeCommand<null>('app_quit', {}),
  // The theme applied, so that the windows paint its background under the page, at the next start too.
  windowTheme: (theme: Theme) => invokeCommand<null>('window_theme', { theme }),
  defaultShell: () => invokeCommand<string>('default_shell', {}),
  // `create` makes the file anew where it was deleted while open ("Save again").
  writeFile: (path: string, rel: string, text: string, create = false) =>
    invokeCommand<null>('write_file', create ? { path, rel, text, create } : { path, rel, text }),
  pickFolder: () => invokeCommand<string | null>('pick_folder', {}),
  inspectProject: (path: string) => invokeCommand<ProjectInfo>('inspect_project', { path }),
  gitStatus: (path: string) => invokeCommand<GitStatus>('git_status', { path }),
  gitLog: (path: string, limit?: number) => invokeCommand<LogEntry[]>('git_log', { path, limit }),
  gitDiff,
  gitShow: (path: string, sha: string) => invokeCommand<string>('git_show', { path, sha }),
  gitWorktrees: (path: string) => invokeCommand<WorktreeEntry[]>('git_worktrees', { path }),
  // The session's worktree folder, made on first use; null when the branch name is taken.
  gitWorktreeAdd: (path: string, branch: string) => invokeCommand<string | null>('git_worktree_add', { path, branch }),
  gitWorktreeRemove: (path: string, branch: string) =>
    invokeCommand<WorktreeRemoval>('git_worktree_remove', { path, branch }),
  gitBranches: (path: string) => invokeCommand<BranchEntry[]>('git_branches', { path }),
  gitStage: (path: string, files: string[]) => invokeCommand<null>('git_stage', { path, files }),
  gitUnstage: (path: string, files: string[]) => invokeCommand<null>('git_unstage', { path, files }),
  gitCommit: (path: string, message: string) => invokeCommand<string>('git_commit', { path, message }),
  gitCheckout: (path: string, branch: string) => invokeCommand<string>('git_checkout', { path, branch }),
  // Ends the git call running on the repository; true when one was running.
  gitStop: (path: string) => invokeCommand<boolean>('git_stop', { path }),
  // The paths of the given folders that are no longer there.
  missingFolders: (paths: string[]) => invokeCommand<string[]>('missing_folders', { paths }),
  listDir: (path: string, rel?: string) => invokeCommand<TreeEntry[]>('list_dir', { path, rel }),
  readFile: (path: string, rel: string) => invokeCommand<FileContent>('read_file', { path, rel }),
  detectAgents: () => invokeCommand<AgentInfo[]>('detect_agents', {}),
  detectTools: () => invokeCommand<ToolInfo[]>('detect_tools', {}),
};
