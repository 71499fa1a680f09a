// What the diff pane shows: a changed file from one of the two lists, or a commit.
export type GitSelection = { file: string; staged: boolean } | { sha: string };

export const isSelectedFile = (selection: GitSelection | null, file: string, staged: boolean) =>
  selection !== null && 'file' in selection && selection.file === file && selection.staged === staged;

export const isSelectedCommit = (selection: GitSelection | null, sha: string) =>
  selection !== null && 'sha' in selection && selection.sha === sha;
