import { changedSpan } from './changedSpan';

// One edit of a text: at offset `at`, `removed` gave way to `inserted`.
export interface Change {
  at: number;
  removed: string;
  inserted: string;
  time: number;
}

// Keys typed within this long of each other undo together, as a text field's own history does.
const TYPING_RUN = 1000;

// The edit that turns `before` into `after`; offsets start at `base`.
export function changeBetween(before: string, after: string, base: number, time: number): Change | null {
  if (before === after) return null;
  const { start, end } = changedSpan(before, after);
  return {
    at: base + start,
    removed: before.slice(start, before.length - end),
    inserted: after.slice(start, after.length - end),
    time,
  };
}

// What a step of the history leaves: the whole text and the selection to show.
export interface Restored {
  text: string;
  selection: [number, number];
}

// Undo and redo over the whole text, for an editing surface that holds only part of it.
export class EditHistory {
  #done: Change[] = [];
  #undone: Change[] = [];

  record(change: Change): void {
    this.#undone = [];
    const last = this.#done.at(-1);
    if (last && change.time - last.time < TYPING_RUN && !change.inserted.includes('\n')) {
      // A run of typed characters, or of characters deleted backwards.
      if (last.removed === '' && change.removed === '' && change.at === last.at + last.inserted.length) {
        last.inserted += change.inserted;
        last.time = change.time;
        return;
      }
      if (last.inserted === '' && change.inserted === '' && change.at + change.removed.length === last.at) {
        last.at = change.at;
        last.removed = change.removed + last.removed;
        last.time = change.time;
        return;
      }
    }
    this.#done.push({ ...change });
  }

  undo(text: string): Restored | null {
    const change = this.#done.pop();
    if (!change) return null;
    this.#undone.push(change);
    const { at, removed, inserted } = change;
    return {
      text: text.slice(0, at) + removed + text.slice(at + inserted.length),
      selection: [at, at + removed.length],
    };
  }

  redo(text: string): Restored | null {
    const change = this.#undone.pop();
    if (!change) return null;
    this.#done.push(change);
    const { at, removed, inserted } = change;
    const caret = at + inserted.length;
    return { text: text.slice(0, at) + inserted + text.slice(at + removed.length), selection: [caret, caret] };
  }

  clear(): void {
    this.#done = [];
    this.#undone = [];
  }
}
