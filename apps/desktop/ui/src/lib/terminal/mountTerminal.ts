// What a terminal view does outside React: shows the kept emulator of its terminal in the view's
// element, connects it when nothing is connected yet, keeps the process's size to the element's, types
// what is dropped on it, and undoes all of it when the view goes.
import type { Terminal } from '@xterm/xterm';
import { api } from '../bridge/commands';
import { listenForDrops } from './drops';
import type { TerminalStart } from './terminalConnection';
import { terminalForView } from './terminalPool';

// How long a refused write or resize stays on the page.
export const REFUSED_SHOWN_MS = 6_000;

// What the view is told.
export interface TerminalViewEvents {
  // The text shown over the view: null at once for a terminal without a failed start.
  error(text: string | null): void;
  // The program could not be started.
  spawnError(text: string): void;
  exit(): void;
  // A refused write or resize, and null once it has been shown long enough.
  refused(text: string | null): void;
}

export type TerminalHost = HTMLElement & { terminal?: Terminal };

// Answers the undoing.
export function mountTerminal(
  host: HTMLElement,
  ptyId: string,
  start: TerminalStart,
  events: TerminalViewEvents,
): () => void {
  const pooled = terminalForView(ptyId);
  events.error(pooled.error);
  let refusedTimer: ReturnType<typeof setTimeout> | undefined;
  const showRefused = (text: string) => {
    events.refused(text);
    clearTimeout(refusedTimer);
    refusedTimer = setTimeout(() => events.refused(null), REFUSED_SHOWN_MS);
  };
  const unsubscribe = pooled.subscribe((notice) => {
    if (notice.type === 'exit') events.exit();
    else if (notice.type === 'error') {
      events.error(notice.text);
      events.spawnError(notice.text);
    } else showRefused(notice.text);
  });
  // Automation reads the terminal's buffer through its host: a WebGL canvas shows no text.
  (host as TerminalHost).terminal = pooled.term;
  pooled.show(host);
  if (!pooled.connected) void pooled.connect(start);
  // Dropped files are typed as pasted text: through onData, as the program asked for pastes.
  const stopDrops = listenForDrops(host, (text) => pooled.term.paste(text));

  const observer =
    typeof ResizeObserver === 'undefined'
      ? undefined
      : new ResizeObserver(() => {
          if (!pooled.fitToHost()) return;
          // Before the spawn has answered there is no terminal to size yet; the next change corrects it.
          api.ptyResize(ptyId, pooled.term.cols, pooled.term.rows).catch((failure: unknown) => {
            if (String(failure) !== 'no such pty') pooled.refused(String(failure));
          });
        });
  observer?.observe(host);
  pooled.focus();

  return () => {
    clearTimeout(refusedTimer);
    observer?.disconnect();
    unsubscribe();
    stopDrops();
    delete (host as TerminalHost).terminal;
    pooled.hide();
  };
}
