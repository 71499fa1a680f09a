// The frame's shortcuts and where they apply. In a terminal Ctrl+letter belongs to the program in it
// (readline, the agents), so there only the Shift form reaches the frame, as in Linux terminals.

export type FrameAction = 'palette' | 'home' | 'settings';

const byKey: Readonly<Record<string, FrameAction>> = { k: 'palette', n: 'home', ',': 'settings' };
// With Shift held `key` is the shifted character ("<" for the comma), so the key's place decides.
const byCode: Readonly<Record<string, FrameAction>> = { KeyK: 'palette', KeyN: 'home', Comma: 'settings' };

export const isInTerminal = (target: EventTarget | null): boolean =>
  target instanceof Element && target.closest('.xterm') !== null;

type KeyPress = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'type'>;

export function frameShortcut(event: KeyPress, inTerminal: boolean): FrameAction | undefined {
  if (event.type !== 'keydown' || (!event.ctrlKey && !event.metaKey)) return undefined;
  if (inTerminal && !event.shiftKey) return undefined;
  return byKey[event.key.toLowerCase()] ?? (event.shiftKey ? byCode[event.code] : undefined);
}
