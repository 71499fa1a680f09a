// Stand-ins for xterm.js and its addons: jsdom cannot render a terminal, so tests read what the
// view wrote and type through the emitted key events.
// Kept on the global object: tests reset the module registry, and every copy must share one list.
const shared = globalThis as { __fakeTerminals?: FakeTerminal[] };
export const fakeTerminals: FakeTerminal[] = (shared.__fakeTerminals ??= []);

export class FakeTerminal {
  options: Record<string, unknown>;
  cols = 80;
  rows = 24;
  writes: Array<string | Uint8Array> = [];
  disposed = false;
  focused = false;
  // The width tables in use; the Unicode 11 addon registers its own and the view switches to it.
  unicode = { activeVersion: '6', register: (_provider: unknown) => {} };
  // Completion callbacks of writes xterm.js has not parsed yet; completeWrites() parses them.
  pendingWrites: Array<() => void> = [];
  #keyListeners = new Set<(data: string) => void>();

  constructor(options: Record<string, unknown> = {}) {
    this.options = options;
    fakeTerminals.push(this);
  }

  loadAddon(addon: { activate?: (t: FakeTerminal) => void }): void {
    addon.activate?.(this);
  }

  open(_host: HTMLElement): void {}

  write(data: string | Uint8Array, callback?: () => void): void {
    this.writes.push(data);
    if (callback) this.pendingWrites.push(callback);
  }

  completeWrites(count = this.pendingWrites.length): void {
    for (const callback of this.pendingWrites.splice(0, count)) callback();
  }

  // What the view decided about keys before the emulator sees them (false: not the terminal's).
  keyHandler?: (event: KeyboardEvent) => boolean;

  attachCustomKeyEventHandler(handler: (event: KeyboardEvent) => boolean): void {
    this.keyHandler = handler;
  }

  onData(listener: (data: string) => void) {
    this.#keyListeners.add(listener);
    return { dispose: () => this.#keyListeners.delete(listener) };
  }

  focus(): void {
    this.focused = true;
  }

  // A mouse selection, as a test makes it.
  selection = '';
  #selectionListeners = new Set<() => void>();
  select(text: string): void {
    this.selection = text;
    for (const listener of this.#selectionListeners) listener();
  }
  hasSelection(): boolean {
    return this.selection !== '';
  }
  getSelection(): string {
    return this.selection;
  }
  onSelectionChange(listener: () => void) {
    this.#selectionListeners.add(listener);
    return { dispose: () => this.#selectionListeners.delete(listener) };
  }
  pasted: string[] = [];
  paste(text: string): void {
    this.pasted.push(text);
  }
  refresh(_start: number, _end: number): void {}

  dispose(): void {
    this.disposed = true;
  }

  type(data: string): void {
    for (const listener of this.#keyListeners) listener(data);
  }

  // A key pressed in the emulator, as xterm.js takes it: the view's handler decides first, and only a
  // key it leaves to the terminal becomes input (Ctrl with a letter its control character). Answers
  // whether the terminal took it.
  press(init: KeyboardEventInit & { key: string }): boolean {
    const event = new KeyboardEvent('keydown', init);
    if (this.keyHandler && !this.keyHandler(event)) return false;
    const letter = /^[a-z]$/i.test(init.key);
    if (init.ctrlKey && letter) this.type(String.fromCharCode(init.key.toUpperCase().charCodeAt(0) - 64));
    else if (init.key.length === 1) this.type(init.key);
    return true;
  }
}

export class FakeFitAddon {
  #term: FakeTerminal | undefined;
  activate(term: FakeTerminal): void {
    this.#term = term;
  }
  fit(): void {
    if (this.#term) {
      this.#term.cols = 100;
      this.#term.rows = 30;
    }
  }
  dispose(): void {}
}

// jsdom has no WebGL: loading this addon throws, as it does on a machine without it.
export class FakeWebglAddon {
  onContextLoss(_listener: () => void) {
    return { dispose() {} };
  }
  activate(): void {
    throw new Error('WebGL2 not supported');
  }
  dispose(): void {}
}
