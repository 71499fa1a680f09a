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
  // git's "\ No newline at end of file" follows this line: without it "-beta +beta" looks unchanged.
  noEol?: boolean;
}

export interface DiffFile {
  path: string;
  oldPath?: string;
  status: DiffStatus;
  adds: number;
  dels: number;
  rows: DiffRow[];
  // Set when the file's mode changed (an executable bit, say), which has no rows of its own.
  oldMode?: string;
  newMode?: string;
  // A combined diff against several parents (a file in conflict, a merge): how many. Its rows are
  // numbered in the result and in the first parent.
  parents?: number;
}

export interface ParsedDiff {
  commit?: CommitHeader;
  files: DiffFile[];
}

const GIT_PATHS = /^diff --git a\/(.+?) b\/(.+)$/s;
const cEscapes: Record<string, number> = { a: 7, b: 8, t: 9, n: 10, v: 11, f: 12, r: 13, '"': 34, '\\': 92 };
const encoder = new TextEncoder();
const decoder = new TextDecoder();

// git writes a name with control characters, quotes or backslashes in C quotes, other bytes as
// octal escapes; anything else as it is.
export function unquoteName(name: string): string {
  if (!name.startsWith('"') || !name.endsWith('"') || name.length < 2) return name;
  const bytes: number[] = [];
  const body = name.slice(1, -1);
  for (let i = 0; i < body.length; i++) {
    const ch = body[i]!;
    if (ch !== '\\') {
      bytes.push(...encoder.encode(ch));
      continue;
    }
    const next = body[i + 1];
    if (next === undefined) break;
    const octal = /^[0-7]{3}/.exec(body.slice(i + 1));
    if (octal) {
      bytes.push(parseInt(octal[0], 8));
      i += 3;
    } else {
      bytes.push(cEscapes[next] ?? next.charCodeAt(0));
      i += 1;
    }
  }
  return decoder.decode(new Uint8Array(bytes));
}

// A side of a "---"/"+++" line: git ends a name holding a space with a tab.
function headerName(rest: string): string | null {
  const name = unquoteName(rest.endsWith('\t') ? rest.slice(0, -1) : rest);
  if (name === '/dev/null') return null;
  return name.replace(/^[ab]\//, '');
}

// The new path of a "diff --git" line. Quoted sides are read as such; plain ones are split in the
// middle when both halves name one path (a folder named "x b" must not cut it), else at the first " b/".
function gitLinePath(line: string): string {
  const rest = line.slice('diff --git '.length);
  const quoted = /^(?:"(?:[^"\\]|\\.)*"|\S+) ("(?:[^"\\]|\\.)*")$/.exec(rest);
  if (quoted) return unquoteName(quoted[1]!).replace(/^b\//, '');
  if (rest.startsWith('"')) {
    const first = /^"(?:[^"\\]|\\.)*" (.*)$/.exec(rest);
    if (first) return first[1]!.replace(/^b\//, '');
  }
  const half = (rest.length - 5) / 2;
  if (Number.isInteger(half) && rest === `a/${rest.slice(2, 2 + half)} b/${rest.slice(2, 2 + half)}`) {
    return rest.slice(2, 2 + half);
  }
  const paths = GIT_PATHS.exec(line);
  return paths ? paths[2]! : rest;
}
const HUNK_RANGE = /@@ -(\d+)(?:,\d+)? \+(\d+)(?:,\d+)? @@/;
// "@@@ -a,b -c,d +e,f @@@": one "@" more than the file has parents.
const COMBINED_RANGE = /^(@{3,}) -(\d+)(?:,\d+)? (?:-\d+(?:,\d+)? )*\+(\d+)(?:,\d+)? @{3,}/;
const skipped = ['similarity index ', 'copy from ', 'copy to ', 'index '];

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

// One line of a combined hunk: a marker column per parent, "-" for a line the result lost from that
// parent, "+" for one the result has and that parent lacks. Answers the counters after it.
function combinedRow(file: DiffFile, line: string, oldNo: number, newNo: number): [number, number] {
  if (line.startsWith('\\ No newline')) {
    const last = file.rows[file.rows.length - 1];
    if (last && last.kind !== 'hunk') last.noEol = true;
    return [oldNo, newNo];
  }
  const marks = line.slice(0, file.parents ?? 2);
  const text = line.slice(marks.length);
  const inFirst = marks[0] !== '+';
  if (marks.includes('-')) {
    const fromFirst = marks[0] === '-';
    file.rows.push(fromFirst ? { kind: 'del', text, oldNo } : { kind: 'del', text });
    file.dels++;
    return [oldNo + (fromFirst ? 1 : 0), newNo];
  }
  if (marks.includes('+')) {
    file.rows.push({ kind: 'add', text, newNo });
    file.adds++;
    return [oldNo + (inFirst ? 1 : 0), newNo + 1];
  }
  if (line === '' || /^ +$/.test(marks)) {
    file.rows.push({ kind: 'ctx', text, oldNo, newNo });
    return [oldNo + 1, newNo + 1];
  }
  return [oldNo, newNo];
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
      file = {
        path: gitLinePath(line),
        status: 'modified',
        adds: 0,
        dels: 0,
        rows: [],
      };
      inHunk = false;
      continue;
    }
    if (line.startsWith('diff --cc ') || line.startsWith('diff --combined ')) {
      if (file) result.files.push(file);
      const name = line.slice(line.indexOf(' ', 'diff --'.length) + 1);
      file = { path: unquoteName(name), status: 'modified', adds: 0, dels: 0, rows: [], parents: 2 };
      inHunk = false;
      continue;
    }
    if (!file) continue;
    if (file.parents !== undefined && inHunk && !line.startsWith('@@')) {
      [oldNo, newNo] = combinedRow(file, line, oldNo, newNo);
      continue;
    }
    if (file.parents !== undefined && line.startsWith('@@@')) {
      const range = COMBINED_RANGE.exec(line);
      if (range) {
        file.parents = range[1]!.length - 1;
        oldNo = Number(range[2]);
        newNo = Number(range[3]);
      }
      inHunk = true;
      file.rows.push({ kind: 'hunk', text: line });
      continue;
    }
    if (line.startsWith('new file mode')) file.status = 'added';
    else if (line.startsWith('deleted file mode')) file.status = 'deleted';
    else if (line.startsWith('rename from ')) {
      file.oldPath = unquoteName(line.slice('rename from '.length));
      file.status = 'renamed';
    } else if (line.startsWith('rename to ')) file.path = unquoteName(line.slice('rename to '.length));
    else if (line.startsWith('old mode ')) file.oldMode = line.slice('old mode '.length);
    else if (line.startsWith('new mode ')) file.newMode = line.slice('new mode '.length);
    else if (skipped.some((p) => line.startsWith(p))) continue;
    else if (!inHunk && (line.startsWith('--- ') || line.startsWith('+++ '))) {
      // The header lines hold the names whole, where the "diff --git" line can be ambiguous.
      const name = headerName(line.slice(4));
      if (name !== null && (line.startsWith('+++ ') || file.status === 'deleted')) file.path = name;
    } else if (line.startsWith('Binary files')) file.status = 'binary';
    else if (line.startsWith('@@')) {
      const range = HUNK_RANGE.exec(line);
      if (range) {
        oldNo = Number(range[1]);
        newNo = Number(range[2]);
      }
      inHunk = true;
      file.rows.push({ kind: 'hunk', text: line });
    } else if (line.startsWith('\\ No newline')) {
      const last = file.rows[file.rows.length - 1];
      if (last && last.kind !== 'hunk') last.noEol = true;
    } else if (line.startsWith('+')) {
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
