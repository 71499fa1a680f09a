// Records the native side answers with, as its commands write them.

export interface ProjectInfo {
  name: string;
  path: string;
  is_git: boolean;
  branch: string | null;
}

export interface FileChange {
  path: string;
  status: string;
  staged: boolean;
  unstaged: boolean;
}

export interface GitStatus {
  branch: string;
  upstream: string | null;
  ahead: number;
  behind: number;
  // The upstream is named but no longer exists.
  gone: boolean;
  changes: FileChange[];
}

// A diff's counts for one file whose rows were held back for their size.
export interface HeldFile {
  adds: number;
  dels: number;
  rows: number;
}

// git_diff's answer when given a limit: the whole text, or (held set) only each file's header lines.
export interface BoundedDiff {
  text: string;
  held: HeldFile[] | null;
}

export interface LogEntry {
  sha: string;
  short: string;
  subject: string;
  author: string;
  timestamp: number;
  refs: string[];
}

export interface BranchEntry {
  name: string;
  current: boolean;
  remote: boolean;
  upstream: string | null;
  subject: string;
  gone: boolean;
}

export interface WorktreeEntry {
  path: string;
  branch: string | null;
  head: string | null;
  is_main: boolean;
  // Its folder is gone; git keeps the entry until it is pruned.
  prunable: boolean;
}

// What deleting a session did to its worktree: removed, kept for its uncommitted changes, or none there.
export interface WorktreeRemoval {
  folder: string;
  outcome: 'removed' | 'kept' | 'absent';
}

export interface TreeEntry {
  name: string;
  path: string;
  is_dir: boolean;
  size: number;
}

export interface FileContent {
  path: string;
  text: string;
  lines: number;
  truncated: boolean;
  language: string;
  // False when the bytes are not UTF-8: the text then holds U+FFFD in their place.
  utf8: boolean;
  // How many lines longer than MAX_LINE_CHARS were cut to that length.
  cut_lines: number;
}

export interface ToolInfo {
  name: string;
  path: string | null;
  version: string | null;
  required: boolean;
}

export interface AgentInfo {
  kind: string;
  display_name: string;
  path: string | null;
  version: string | null;
  installed: boolean;
}

export type PtyEvent = { type: 'Data'; b64: string } | { type: 'Exit'; code: number | null };

// What the main window tells the tray about each stored session.
export interface TraySession {
  id: string;
  goal: string;
  project: string;
  agent: string;
  branch: string;
  live: boolean;
}
