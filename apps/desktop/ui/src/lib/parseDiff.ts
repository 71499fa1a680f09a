// Turns the text of `git diff` or `git show` into an optional commit header and numbered file rows.

export interface CommitHeader {
  sha: string;
  author: string;
  date: string;
  message: string;
}

export type DiffStatus = 'modified' | 'added' | 'deleted' | 'renamed' | 'binary';

export interface DiffRow {
  kind: 'hunk' | 'add' | 'del' | 'ctx';
  text: string;
  oldNo?: number;
  newNo?: number;
}

export interface DiffFile {
  path: string;
  oldPath?: string;
  status: DiffStatus;
  adds: number;
  dels: number;
  rows: DiffRow[];
}

export interface ParsedDiff {
  commit?: CommitHeader;
  files: DiffFile[];
}

const gitPaths = /^diff --git a\/(.+?) b\/(.+)$/s;
const hunkRange = /@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/;
const skipped = ['rename to ', 'similarity index ', 'index ', 'old mode', 'new mode'];

function splitLines(text: string): string[] {
  const lines = text.split('\n');
  if (text.endsWith('\n')) lines.pop();
  return lines;
}

// Message lines are indented by four spaces, so no line of the message starts with "diff ". Stopping
// there (not only at "diff --git ") keeps a merge's combined diff ("diff --cc ") out of its message.
function readCommit(lines: string[]): { commit: CommitHeader; next: number } {
  const commit: CommitHeader = { sha: lines[0].slice('commit '.length).trim(), author: '', date: '', message: '' };
  const message: string[] = [];
  let i = 1;
  for (; i < lines.length; i++) {
    const line = lines[i];
    if (line.startsWith('diff ')) break;
    if (line.startsWith('Author:')) commit.author = line.slice('Author:'.length).trim();
    else if (line.startsWith('Date:')) commit.date = line.slice('Date:'.length).trim();
    else if (line.startsWith('Merge:')) continue;
    else if (line.startsWith('    ')) message.push(line.slice(4));
    else if (line.trim() === '') message.push('');
  }
  commit.message = message.join('\n').trim();
  return { commit, next: i };
}

export function parseDiff(text: string): ParsedDiff {
  const lines = splitLines(text);
  const result: ParsedDiff = { files: [] };
  let start = 0;
  if (lines[0]?.startsWith('commit ')) {
    const { commit, next } = readCommit(lines);
    result.commit = commit;
    start = next;
  }

  let file: DiffFile | undefined;
  let inHunk = false;
  let oldNo = 0;
  let newNo = 0;
  for (let i = start; i < lines.length; i++) {
    const line = lines[i];
    if (line.startsWith('diff --git ')) {
      if (file) result.files.push(file);
      const paths = gitPaths.exec(line);
      file = {
        path: paths ? paths[2] : line.slice('diff --git '.length),
        status: 'modified',
        adds: 0,
        dels: 0,
        rows: [],
      };
      inHunk = false;
      continue;
    }
    if (!file) continue;
    if (line.startsWith('new file mode')) file.status = 'added';
    else if (line.startsWith('deleted file mode')) file.status = 'deleted';
    else if (line.startsWith('rename from ')) {
      file.oldPath = line.slice('rename from '.length);
      file.status = 'renamed';
    } else if (skipped.some((p) => line.startsWith(p))) continue;
    else if (!inHunk && (line.startsWith('--- ') || line.startsWith('+++ '))) continue;
    else if (line.startsWith('Binary files')) file.status = 'binary';
    else if (line.startsWith('@@')) {
      const range = hunkRange.exec(line);
      if (range) {
        oldNo = Number(range[1]);
        newNo = Number(range[2]);
      }
      inHunk = true;
      file.rows.push({ kind: 'hunk', text: line });
    } else if (line.startsWith('\\ No newline')) continue;
    else if (line.startsWith('+')) {
      file.rows.push({ kind: 'add', text: line.slice(1), newNo: newNo++ });
      file.adds++;
    } else if (line.startsWith('-')) {
      file.rows.push({ kind: 'del', text: line.slice(1), oldNo: oldNo++ });
      file.dels++;
    } else if (line === '' || line.startsWith(' ')) {
      file.rows.push({ kind: 'ctx', text: line.slice(1), oldNo: oldNo++, newNo: newNo++ });
    }
  }
  if (file) result.files.push(file);
  return result;
}
