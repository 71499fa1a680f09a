import { changedSpan } from './changedSpan';

// A text area holds every line break as LF (it turns CR LF and a lone CR into LF), so the editor
// keeps the file's own breaks beside its buffer and puts them back when it saves.

export interface LineBreaks {
  // The break of lines the user adds: the file's most frequent one (the first seen of equals),
  // LF when it has none.
  dominant: string;
  // The file's break for each LF of the buffer, in order; null when every break is `dominant`.
  each: readonly string[] | null;
}

export interface BrokenText {
  buffer: string;
  breaks: LineBreaks;
}

const BREAK = /\r\n|\r|\n/g;

export function splitBreaks(text: string): BrokenText {
  const found = text.match(BREAK) ?? [];
  const counts = new Map<string, number>();
  for (const kind of found) counts.set(kind, (counts.get(kind) ?? 0) + 1);
  let dominant = '\n';
  let most = 0;
  for (const [kind, count] of counts) {
    if (count > most) {
      dominant = kind;
      most = count;
    }
  }
  const uniform = counts.size <= 1;
  return {
    buffer: uniform && dominant === '\n' ? text : text.replace(BREAK, '\n'),
    breaks: { dominant, each: uniform ? null : found },
  };
}

export function joinBreaks({ buffer, breaks }: BrokenText): string {
  const { dominant, each } = breaks;
  if (each === null) return dominant === '\n' ? buffer : buffer.replaceAll('\n', dominant);
  let index = 0;
  return buffer.replace(/\n/g, () => each[index++] ?? dominant);
}

function countLf(text: string, from: number, to: number): number {
  let count = 0;
  for (let i = from; i < to; i++) if (text.charCodeAt(i) === 10) count++;
  return count;
}

// One edit of the buffer: breaks outside the changed span keep the ending they had, breaks typed
// inside it take the dominant one.
export function editBreaks(before: BrokenText, after: string): BrokenText {
  const { buffer, breaks } = before;
  if (breaks.each === null) return { buffer: after, breaks };
  const { start, end } = changedSpan(buffer, after);
  const kept = countLf(buffer, 0, start);
  const removed = countLf(buffer, start, buffer.length - end);
  const added = countLf(after, start, after.length - end);
  const each = [
    ...breaks.each.slice(0, kept),
    ...Array<string>(added).fill(breaks.dominant),
    ...breaks.each.slice(kept + removed),
  ];
  return { buffer: after, breaks: { dominant: breaks.dominant, each } };
}
