// What a key does in the editor, the same in a text held whole and in one held a window at a time.

// The parts of a key event the editor reads.
export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

export type EditorCommand =
  | { kind: 'save' }
  | { kind: 'undo' }
  | { kind: 'redo' }
  // Two spaces in place of the selection.
  | { kind: 'indent' }
  | { kind: 'selectAll' }
  // To the start or the end of the whole text; `extend` keeps the selection's anchor.
  | { kind: 'toStart'; extend: boolean }
  | { kind: 'toEnd'; extend: boolean }
  // A page of rows up or down.
  | { kind: 'page'; down: boolean; extend: boolean };

// What Tab puts in place of the selection.
export const INDENT = '  ';

const MODIFIER_KEYS: ReadonlySet<string> = new Set(['Shift', 'Control', 'Alt', 'Meta']);

export const isModifierKey = (key: string): boolean => MODIFIER_KEYS.has(key);

// The editor's command for a key, or null for a key the field handles itself.
export function editorCommandOf({ key, ctrlKey, metaKey, shiftKey, altKey }: KeyPress): EditorCommand | null {
  const command = ctrlKey || metaKey;
  const letter = key.toLowerCase();
  if (command && letter === 's') return { kind: 'save' };
  if (command && letter === 'z') return { kind: shiftKey ? 'redo' : 'undo' };
  if (command && letter === 'y') return { kind: 'redo' };
  if (command && letter === 'a' && !shiftKey) return { kind: 'selectAll' };
  if (command && key === 'Home') return { kind: 'toStart', extend: shiftKey };
  if (command && key === 'End') return { kind: 'toEnd', extend: shiftKey };
  if (!command && !altKey && (key === 'PageDown' || key === 'PageUp')) {
    return { kind: 'page', down: key === 'PageDown', extend: shiftKey };
  }
  if (key === 'Tab') return { kind: 'indent' };
  return null;
}

// What a surface does for the commands it runs itself.
export type CommandHandlers = {
  [K in EditorCommand['kind']]?: (command: Extract<EditorCommand, { kind: K }>) => void;
};

// Runs the surface's handler for a key's command; true when there is one, and the key is then taken
// from the field and the page.
export function runKey(event: KeyPress & { preventDefault: () => void }, handlers: CommandHandlers): boolean {
  const command = editorCommandOf(event);
  const handler = command && (handlers[command.kind] as ((command: EditorCommand) => void) | undefined);
  if (!handler) return false;
  event.preventDefault();
  handler(command);
  return true;
}

// A selection's replacement by `inserted`: the whole text after it and the caret after the insert.
export function replaceSelection(
  text: string,
  [start, end]: readonly [number, number],
  inserted: string,
): { text: string; selection: [number, number] } {
  const caret = start + inserted.length;
  return { text: text.slice(0, start) + inserted + text.slice(end), selection: [caret, caret] };
}
