import { onMac } from './platform';

// The one place a shortcut becomes the text of its key cap: "⌘K" on macOS, "Ctrl K" elsewhere. The
// main modifier is Command on macOS and Control elsewhere (WebKitGTK reports Super without metaKey).
export interface KeyCapOptions {
  shift?: boolean;
  mac?: boolean;
}

const MAC_KEYS: Record<string, string> = { Enter: '⏎' };

export function keyCap(key: string, { shift = false, mac = onMac() }: KeyCapOptions = {}): string {
  if (mac) return `${shift ? '⇧' : ''}⌘${MAC_KEYS[key] ?? key}`;
  return ['Ctrl', ...(shift ? ['Shift'] : []), key].join(' ');
}
