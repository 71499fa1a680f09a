// Files and links dropped on a terminal are typed into it as a Linux terminal types them: each one
// shell-quoted, a space after each. The native side hands every drop to the page as a `desk:drop`
// event; a drop that lands outside a terminal means nothing.

export const DROP_EVENT = 'desk:drop';

export interface DropDetail {
  x: number;
  y: number;
  uris: string[];
  // The local path of each URI that names a file, else null.
  paths: Array<string | null>;
}

const PLAIN = /^[A-Za-z0-9_@%+=:,./-]+$/;

// One word for a POSIX shell: left bare when nothing in it is special, else in single quotes with
// each quote of its own written as '\''.
export function shellQuote(text: string): string {
  if (PLAIN.test(text)) return text;
  return `'${text.replaceAll("'", `'\\''`)}'`;
}

function isDropDetail(value: unknown): value is DropDetail {
  const d = value as Partial<DropDetail> | null;
  return (
    typeof d?.x === 'number' &&
    typeof d.y === 'number' &&
    Array.isArray(d.uris) &&
    Array.isArray(d.paths) &&
    d.uris.length === d.paths.length
  );
}

// What a drop types: local files by their paths, anything else by its URI.
export function dropText(drop: DropDetail): string {
  return drop.uris.map((uri, i) => `${shellQuote(drop.paths[i] ?? uri)} `).join('');
}

// Calls `type` with the text of each drop that lands on `host` or inside it; returns the remover.
export function listenForDrops(host: HTMLElement, type: (text: string) => void): () => void {
  const onDrop = (event: Event) => {
    const detail = (event as CustomEvent<unknown>).detail;
    if (!isDropDetail(detail) || detail.uris.length === 0) return;
    const target = document.elementFromPoint(detail.x, detail.y);
    if (target && host.contains(target)) type(dropText(detail));
  };
  window.addEventListener(DROP_EVENT, onDrop);
  return () => window.removeEventListener(DROP_EVENT, onDrop);
}
