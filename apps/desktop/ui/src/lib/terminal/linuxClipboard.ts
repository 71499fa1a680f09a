// Copy and paste as Linux terminals do them: Ctrl+Shift+C copies the selection, a mouse selection is
// the primary selection and a middle click pastes it; Ctrl+C without Shift still goes to the program.
import { api } from '../bridge/commands';

interface SelectionSource {
  hasSelection(): boolean;
  getSelection(): string;
}

// The emulator's key handler: false when the key was taken here and must not reach the program.
export function linuxClipboardKey(
  event: KeyboardEvent,
  term: SelectionSource,
  refused: (text: string) => void = () => {},
): boolean {
  const copy = event.ctrlKey && event.shiftKey && !event.altKey && !event.metaKey && event.code === 'KeyC';
  if (!copy) return true;
  if (event.type === 'keydown' && term.hasSelection()) {
    api.clipboardWrite(term.getSelection(), false).catch((failure: unknown) => refused(String(failure)));
  }
  event.preventDefault();
  return false;
}

export function setPrimary(text: string): void {
  api.clipboardWrite(text, true).catch(() => {});
}

export async function pastePrimary(): Promise<string | null> {
  try {
    return await api.clipboardRead(true);
  } catch {
    return null;
  }
}
