// The number of lines of a text, counted without splitting it.
export function lineCountOf(text: string): number {
  let count = 1;
  for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n', i + 1)) count++;
  return count;
}

// The line (from 0) that an offset of a text falls on.
export const lineAt = (text: string, offset: number): number => lineCountOf(text.slice(0, offset)) - 1;
