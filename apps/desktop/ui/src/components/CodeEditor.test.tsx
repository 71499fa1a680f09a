import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { describe, expect, it, onTestFinished } from 'vitest';
import { setPref } from '../lib/stores/prefs';
import { fakeDesk } from '../test/fakeDesk';
import { scrollBox } from '../test/scroll';
import { CodeEditor, gutterWidth, type CodeEditorProps } from './CodeEditor';

// Hands the saved text back as the new text, as the project page does.
function Host(props: Omit<CodeEditorProps, 'onSaved'>) {
  const [text, setText] = useState(props.text);
  return <CodeEditor {...props} text={text} onSaved={setText} />;
}

const area = () => screen.getByRole('textbox') as HTMLTextAreaElement;
// The box that scrolls the text: the text area itself, or the box around a long text's lines.
const scroller = () => area().closest<HTMLElement>('.code-input')!;
const saveButton = () => screen.queryByRole('button', { name: /Save Ctrl S|Saving…/ });

function holdWrites() {
  const pending: { text: string; resolve: () => void; reject: (e: string) => void }[] = [];
  fakeDesk.respond(
    'write_file',
    (args) =>
      new Promise<null>((resolve, reject) =>
        pending.push({ text: (args as { text: string }).text, resolve: () => resolve(null), reject }),
      ),
  );
  return pending;
}

describe('CodeEditor saving', () => {
  it('saves the buffer under the root and becomes clean', async () => {
    fakeDesk.respond('write_file', () => null);
    const user = userEvent.setup();
    render(<Host root="/p" path="src/a.ts" text={'one\ntwo'} language="typescript" truncated={false} />);
    expect(screen.getByText('editable')).toBeInTheDocument();
    await user.type(area(), '\nthree');
    expect(screen.getByTitle('Unsaved changes')).toBeInTheDocument();
    expect(screen.getByText('3 lines')).toBeInTheDocument();
    await user.click(saveButton()!);
    await waitFor(() => expect(screen.queryByTitle('Unsaved changes')).toBeNull());
    expect(fakeDesk.callsOf('write_file').map((c) => c.args)).toEqual([
      { path: '/p', rel: 'src/a.ts', text: 'one\ntwo\nthree' },
    ]);
    expect(saveButton()).toBeNull();
    expect(screen.getByText('3 lines')).toBeInTheDocument();
  });

  it('saves with Ctrl+S and keeps edits typed while the write is in flight', async () => {
    const pending = holdWrites();
    const user = userEvent.setup();
    render(<Host root="/p" path="a.md" text="draft" language="markdown" truncated={false} />);
    await user.type(area(), ' one');
    fireEvent.keyDown(area(), { key: 's', ctrlKey: true });
    expect(await screen.findByText('Saving…')).toBeInTheDocument();
    await user.type(area(), ' two');
    await act(async () => pending[0]!.resolve());
    expect(pending.map((p) => p.text)).toEqual(['draft one']);
    expect(area().value).toBe('draft one two');
    expect(screen.getByTitle('Unsaved changes')).toBeInTheDocument();
    expect(screen.getByText(/Save Ctrl S/)).toBeInTheDocument();
  });

  it('shows a failed write and stays dirty', async () => {
    const pending = holdWrites();
    const user = userEvent.setup();
    render(<Host root="/p" path="locked.txt" text="x" language="text" truncated={false} />);
    await user.type(area(), 'y');
    await user.click(saveButton()!);
    await act(async () => pending[0]!.reject('Permission denied (os error 13)'));
    expect(screen.getByText('Permission denied (os error 13)')).toBeInTheDocument();
    expect(area().value).toBe('xy');
    expect(screen.getByTitle('Unsaved changes')).toBeInTheDocument();
  });

  it('reverts to the loaded text', async () => {
    const user = userEvent.setup();
    render(<Host root="/p" path="a.ts" text="const a = 1" language="typescript" truncated={false} />);
    await user.type(area(), '23');
    await user.click(screen.getByTitle('Discard changes'));
    expect(area().value).toBe('const a = 1');
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
    expect(saveButton()).toBeNull();
  });

  it('replaces unsaved edits when another file is loaded', async () => {
    const user = userEvent.setup();
    const { rerender } = render(<CodeEditor root="/p" path="a.ts" text="a" language="typescript" truncated={false} />);
    await user.type(area(), 'bc');
    rerender(<CodeEditor root="/p" path="b.ts" text="other" language="typescript" truncated={false} />);
    expect(area().value).toBe('other');
  });

  it('indents with two spaces on Tab', async () => {
    render(<Host root="/p" path="a.py" text="ab" language="python" truncated={false} />);
    area().setSelectionRange(1, 2);
    fireEvent.keyDown(area(), { key: 'Tab' });
    expect(area().value).toBe('a  ');
  });
});

describe('CodeEditor line breaks', () => {
  const written = () => fakeDesk.callsOf('write_file').map((c) => (c.args as { text: string }).text);

  // A new line typed after the first word; lines not touched keep their breaks, a new one takes the
  // file's most frequent break.
  it.each([
    ['LF', 'one\ntwo\n', 'onex\nnew\ntwo\n'],
    ['CR LF', 'one\r\ntwo\r\n', 'onex\r\nnew\r\ntwo\r\n'],
    ['lone CR', 'one\rtwo\r', 'onex\rnew\rtwo\r'],
    ['mixed, mostly CR LF', 'one\r\ntwo\nthree\r\n', 'onex\r\nnew\r\ntwo\nthree\r\n'],
  ])('a %s file is saved with its own breaks', async (_, text, saved) => {
    fakeDesk.respond('write_file', () => null);
    const user = userEvent.setup();
    render(<Host root="/p" path="a.txt" text={text} language="text" truncated={false} />);
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
    expect(screen.getByText(`${text.split(/\r\n|\r|\n/).length} lines`)).toBeInTheDocument();
    await user.type(area(), 'x{Enter}new', { initialSelectionStart: 3, initialSelectionEnd: 3 });
    await user.click(saveButton()!);
    await waitFor(() => expect(screen.queryByTitle('Unsaved changes')).toBeNull());
    expect(written()).toEqual([saved]);
  });

  it.each([
    ['CR LF', 'one\r\ntwo\r\n'],
    ['mixed', 'one\r\ntwo\nthree\r\n'],
  ])('undoing every edit of a %s file makes the editor clean, holding the text as read', async (_, text) => {
    fakeDesk.respond('write_file', () => null);
    const user = userEvent.setup();
    render(<Host root="/p" path="a.txt" text={text} language="text" truncated={false} />);
    const asRead = area().value;
    // The break after "two" deleted, then typed again as the undo stack would restore it.
    await user.type(area(), '{Delete}', { initialSelectionStart: 7, initialSelectionEnd: 7 });
    expect(screen.getByTitle('Unsaved changes')).toBeInTheDocument();
    fireEvent.change(area(), { target: { value: asRead } });
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
    expect(saveButton()).toBeNull();
    // Clean: Ctrl+S writes nothing. An edit at the start then shows the breaks were kept as read.
    fireEvent.keyDown(area(), { key: 's', ctrlKey: true });
    await act(async () => {});
    expect(written()).toEqual([]);
    fireEvent.change(area(), { target: { value: 'x' + asRead } });
    await user.click(saveButton()!);
    await waitFor(() => expect(written()).toEqual(['x' + text]));
  });
});

// A key does the same in a text held whole by its text area and in one held a window at a time.
const LONG_TEXT = Array.from({ length: 30_000 }, (_, i) => `const v${i + 1} = ${i + 1};`).join('\n');
const TEXT_SIZES = [
  ['a short text', 'const v1 = 1;\nconst v2 = 2;'],
  ['a long text', LONG_TEXT],
] as const;

// Types before the first line's text, as the text area would after a key.
const typeAtStart = (typed: string) => fireEvent.input(area(), { target: { value: typed + area().value } });
const firstLine = () => area().value.slice(0, area().value.indexOf('\n'));

// A key, pressed after typing or after an undo, and the first line it leaves.
type UndoKey = [name: string, modifiers: Record<string, boolean>, key: string, afterUndo: boolean, line: string];
const UNDO_KEYS: UndoKey[] = [
  ['Control+Z undoes', { ctrlKey: true }, 'z', false, 'const v1 = 1;'],
  ['Command+Z undoes', { metaKey: true }, 'z', false, 'const v1 = 1;'],
  ['Control+Shift+Z redoes', { ctrlKey: true, shiftKey: true }, 'Z', true, 'xconst v1 = 1;'],
  ['Control+Y redoes', { ctrlKey: true }, 'y', true, 'xconst v1 = 1;'],
  ['Command+Y redoes', { metaKey: true }, 'y', true, 'xconst v1 = 1;'],
  ['a plain z is typed', {}, 'z', false, 'xconst v1 = 1;'],
];

describe('CodeEditor undo keys', () => {
  it.each(
    TEXT_SIZES.flatMap(([size, text]) => UNDO_KEYS.map(([name, ...rest]) => [name, size, text, ...rest] as const)),
  )('%s in %s', (_, __, text, modifiers, key, afterUndo, line) => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    typeAtStart('x');
    if (afterUndo) fireEvent.keyDown(area(), { key: 'z', ctrlKey: true });
    const typed = fireEvent.keyDown(area(), { key, ...modifiers });
    expect(firstLine()).toBe(line);
    // A key the editor does not take is left to the text area to type.
    expect(typed).toBe(key === 'z' && Object.keys(modifiers).length === 0);
    expect(screen.queryByTitle('Unsaved changes') !== null).toBe(line !== 'const v1 = 1;');
  });

  it.each(TEXT_SIZES)('in %s, undo and redo from the text area menu step the same history', (_, text) => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    typeAtStart('x');
    const ask = (inputType: string) =>
      fireEvent(area(), new InputEvent('beforeinput', { inputType, bubbles: true, cancelable: true }));
    expect(ask('historyUndo')).toBe(false);
    expect(firstLine()).toBe('const v1 = 1;');
    expect(ask('historyRedo')).toBe(false);
    expect(firstLine()).toBe('xconst v1 = 1;');
  });

  it.each(TEXT_SIZES)('in %s, an indent is undone like typing', (_, text) => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    area().focus();
    area().setSelectionRange(0, 0);
    fireEvent.keyDown(area(), { key: 'Tab' });
    expect(firstLine()).toBe('  const v1 = 1;');
    expect([area().selectionStart, area().selectionEnd]).toEqual([2, 2]);
    fireEvent.keyDown(area(), { key: 'z', ctrlKey: true });
    expect(firstLine()).toBe('const v1 = 1;');
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
  });

  it('starts a new history for another file', () => {
    const { rerender } = render(<CodeEditor root="/p" path="a.ts" text="a" language="typescript" truncated={false} />);
    typeAtStart('x');
    rerender(<CodeEditor root="/p" path="b.ts" text="other" language="typescript" truncated={false} />);
    fireEvent.keyDown(area(), { key: 'z', ctrlKey: true });
    expect(area().value).toBe('other');
  });
});

describe('CodeEditor read-only cases', () => {
  it.each([
    ['a truncated file', { root: '/p', truncated: true }],
    ['a text without a root', { root: undefined, truncated: false }],
    // U+FFFD stands in for its bytes, so saving would rewrite them
    ['a file that is not UTF-8', { root: '/p', truncated: false, utf8: false }],
    // the ends of its long lines were never read
    ['a file with lines cut', { root: '/p', truncated: false, cutLines: 2 }],
  ])('%s cannot be changed or saved', (_, props) => {
    render(<CodeEditor path="big.log" text="abc" language="text" {...props} />);
    expect(area()).toHaveAttribute('readonly');
    fireEvent.keyDown(area(), { key: 's', ctrlKey: true });
    fireEvent.keyDown(area(), { key: 'Tab' });
    expect(area().value).toBe('abc');
    expect(saveButton()).toBeNull();
    expect(screen.queryByText('editable')).toBeNull();
    expect(fakeDesk.callsOf('write_file')).toHaveLength(0);
    expect(screen.queryByText('truncated') !== null).toBe(props.truncated);
    expect(screen.queryByText(/not valid UTF-8/) !== null).toBe('utf8' in props);
    expect(screen.queryByText(/2 lines are longer than 10,000 characters and shown cut/) !== null).toBe(
      'cutLines' in props,
    );
  });
});

describe('CodeEditor checks the file on disk before it writes', () => {
  const onDisk = (text: string | (() => never)) =>
    fakeDesk.respond('read_file', () => ({
      path: 'a.md',
      text: typeof text === 'string' ? text : text(),
      lines: 1,
      truncated: false,
      language: 'markdown',
      utf8: true,
      cut_lines: 0,
    }));
  const written = () => fakeDesk.callsOf('write_file').map((c) => (c.args as { text: string }).text);

  async function editAndSave() {
    fakeDesk.respond('write_file', () => null);
    const user = userEvent.setup();
    render(<Host root="/p" path="a.md" text="mine" language="markdown" truncated={false} />);
    await user.type(area(), ' edit');
    await user.click(saveButton()!);
    return user;
  }

  it('writes when the file is still what it read', async () => {
    onDisk('mine');
    await editAndSave();
    await waitFor(() => expect(written()).toEqual(['mine edit']));
    expect(fakeDesk.calls.map((c) => c.cmd)).toEqual(['read_file', 'write_file']);
  });

  it('asks when an agent changed it: Reload takes the new text, Overwrite writes the edit', async () => {
    onDisk('agent was here');
    const user = await editAndSave();
    expect(await screen.findByRole('alert')).toHaveTextContent('a.md changed on disk since it was opened');
    expect(written()).toEqual([]);
    expect(screen.getByTitle('Unsaved changes')).toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Overwrite' }));
    await waitFor(() => expect(written()).toEqual(['mine edit']));
    expect(screen.queryByRole('alert')).toBeNull();

    // After its own save the editor expects its own text on disk, not the text it first read.
    onDisk('mine edit');
    await user.type(area(), '!');
    await user.click(saveButton()!);
    await waitFor(() => expect(written()).toEqual(['mine edit', 'mine edit!']));

    onDisk('changed again');
    await user.type(area(), '?');
    await user.click(saveButton()!);
    await user.click(await screen.findByRole('button', { name: 'Reload' }));
    expect(area().value).toBe('changed again');
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
    expect(written()).toEqual(['mine edit', 'mine edit!']);
  });

  it('offers only Overwrite when the file can no longer be read', async () => {
    onDisk(() => {
      throw 'binary file';
    });
    await editAndSave();
    expect(await screen.findByRole('alert')).toHaveTextContent('a.md can no longer be read (binary file)');
    expect(screen.queryByRole('button', { name: 'Reload' })).toBeNull();
    expect(written()).toEqual([]);
  });
});

describe('CodeEditor and a file deleted while open', () => {
  const gone = () => {
    throw 'no such path: a.md';
  };
  const writes = () => fakeDesk.callsOf('write_file').map((c) => c.args);

  it('says it was deleted and Save again creates it with the edit', async () => {
    fakeDesk.respond('read_file', gone);
    fakeDesk.respond('write_file', () => null);
    const user = userEvent.setup();
    render(<Host root="/p" path="a.md" text="mine" language="markdown" truncated={false} />);
    await user.type(area(), ' edit');
    await user.click(saveButton()!);
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'a.md was deleted since it was opened. Saving again creates it with this text.',
    );
    expect(screen.queryByRole('button', { name: 'Overwrite' })).toBeNull();
    expect(writes()).toEqual([]);
    await user.click(screen.getByRole('button', { name: 'Save again' }));
    await waitFor(() => expect(writes()).toEqual([{ path: '/p', rel: 'a.md', text: 'mine edit', create: true }]));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
  });

  it('offers Save again when the file goes between the check and the write', async () => {
    fakeDesk.respond('read_file', () => ({
      path: 'a.md',
      text: 'mine',
      lines: 1,
      truncated: false,
      language: 'markdown',
      utf8: true,
      cut_lines: 0,
    }));
    fakeDesk.respond('write_file', (args) => {
      if (!(args as { create?: boolean }).create) throw 'no such path: a.md';
      return null;
    });
    const user = userEvent.setup();
    render(<Host root="/p" path="a.md" text="mine" language="markdown" truncated={false} />);
    await user.type(area(), '!');
    await user.click(saveButton()!);
    await user.click(await screen.findByRole('button', { name: 'Save again' }));
    await waitFor(() => expect(writes()).toHaveLength(2));
    expect(writes()[1]).toEqual({ path: '/p', rel: 'a.md', text: 'mine!', create: true });
    expect(screen.queryByText(/no such path/)).toBeNull();
  });
});

describe('CodeEditor display', () => {
  it.each([
    [9, 28],
    [9_999, 52],
    [10_000, 60],
  ])('%i lines get a gutter of %i px', (lines, width) => {
    expect(gutterWidth(lines)).toBe(width);
  });

  it.each([
    [4000, true],
    [4001, false],
  ])('a text of %i lines is coloured: %s', (count, coloured) => {
    setPref('lineNumbers', false);
    onTestFinished(() => setPref('lineNumbers', true));
    const text = Array.from({ length: count }, (_, i) => String(i)).join('\n');
    render(<CodeEditor root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    // Coloured lines are drawn over the text area; plain text is the text area's own.
    const layer = screen.queryByTestId('colouring');
    expect(layer?.querySelector('span')?.textContent).toBe(coloured ? '0' : undefined);
    // A long text is held by the text area only around the lines in view.
    expect(text.startsWith(area().value) && area().value.length < text.length).toBe(true);
    expect(scroller().style.color).toBe(coloured ? 'transparent' : 'var(--sx-txt)');
  });

  it('shows a note instead of a broken picture for a raster image', () => {
    render(<CodeEditor path="shot.png" text="binary file" language="text" truncated={false} />);
    expect(screen.queryByRole('img')).toBeNull();
    expect(screen.getByText('No preview: only SVG images can be shown here.')).toBeInTheDocument();
    expect(screen.queryByText(/\d+ lines?$/)).toBeNull();
  });

  it('previews an SVG file and toggles back to its text', async () => {
    const svg = '<svg xmlns="http://www.w3.org/2000/svg"/>';
    const user = userEvent.setup();
    render(<CodeEditor root="/p" path="icons/logo.svg" text={svg} language="text" truncated={false} />);
    const img = screen.getByRole('img', { name: 'logo.svg' });
    expect(img).toHaveAttribute('src', `data:image/svg+xml;utf8,${encodeURIComponent(svg)}`);
    expect(screen.queryByTitle('Line numbers')).toBeNull();
    await user.click(screen.getByRole('button', { name: /Preview/ }));
    expect(screen.queryByRole('img')).toBeNull();
    expect(area().value).toBe(svg);
  });
});

describe('CodeEditor on long texts', () => {
  const numbered = (count: number) => Array.from({ length: count }, (_, i) => `const v${i + 1} = ${i + 1};`).join('\n');
  const gutterNumbers = () => [...screen.getByTestId('gutter').firstElementChild!.children].map((d) => d.textContent);

  it.each([
    ['a coloured text', 3000, false],
    ['a plain text', 30_000, false],
    ['a long text cut at its end', 30_000, true],
  ])('%s numbers and draws the lines in view after scrolling', async (_, count, truncated) => {
    render(<CodeEditor root="/p" path="a.ts" text={numbered(count)} language="typescript" truncated={truncated} />);
    expect(screen.getByText(`${count.toLocaleString()} lines`)).toBeInTheDocument();
    expect(gutterNumbers().slice(0, 2)).toEqual(['1', '2']);
    expect(gutterNumbers().length).toBeLessThan(100);

    scrollBox(scroller(), 20 * 2500);
    await waitFor(() => expect(gutterNumbers()).toContain('2501'));
    expect(gutterNumbers()).not.toContain('1');
    const layer = screen.queryByTestId('colouring');
    if (count <= 4000) expect(layer).toHaveTextContent('const v2501 = 2501;');
    else expect(layer).toBeNull();
    // A text that cannot be changed draws only its lines in view, and no text area holds it all.
    if (truncated) {
      expect(area().tagName).toBe('DIV');
      expect(area()).toHaveTextContent('const v2501 = 2501;');
      expect(area()).not.toHaveTextContent('const v1 = 1;');
    } else {
      expect(area().value).toContain('const v2501 = 2501;');
      expect(area().value).not.toContain('const v1 = 1;');
    }
  });
});

describe('CodeEditor on a long text cut at its end', () => {
  // Line 3 is blank, which drawn rows alone would drop from a copy.
  const text = Array.from({ length: 6000 }, (_, i) => (i === 2 ? '' : `line ${i + 1}`)).join('\n');
  const copied = (box: HTMLElement) => {
    let data: string | null = null;
    fireEvent.copy(box, { clipboardData: { setData: (_: string, value: string) => (data = value) } });
    return data;
  };
  const rowText = (box: HTMLElement, line: number) => box.querySelector(`[data-index="${line - 1}"]`)!.firstChild!;

  it('cannot be changed or saved, and says it is cut', () => {
    render(<CodeEditor root="/p" path="big.log" text={text} language="text" truncated={true} />);
    const box = area();
    expect(box).toHaveAttribute('aria-readonly', 'true');
    expect(box).toHaveAccessibleName('big.log');
    fireEvent.keyDown(box, { key: 's', ctrlKey: true });
    fireEvent.keyDown(box, { key: 'Tab' });
    expect(fakeDesk.callsOf('write_file')).toHaveLength(0);
    expect(saveButton()).toBeNull();
    expect(screen.getByText('truncated')).toBeInTheDocument();
    expect(screen.getByText('6,000 lines')).toBeInTheDocument();
  });

  it('copies a selection across lines from the text, blank lines included', () => {
    render(<CodeEditor root="/p" path="big.log" text={text} language="text" truncated={true} />);
    const box = area();
    const range = document.createRange();
    range.setStart(rowText(box, 2), 2);
    range.setEnd(rowText(box, 4), 4);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    expect(copied(box)).toBe('ne 2\n\nline');
  });

  it('selects and copies the whole text, not only the lines drawn', async () => {
    render(<CodeEditor root="/p" path="big.log" text={text} language="text" truncated={true} />);
    const box = area();
    fireEvent.keyDown(box, { key: 'a', ctrlKey: true });
    expect(document.getSelection()!.toString()).toContain('line 1');
    expect(copied(box)).toBe(text);
    // A click in the text ends the select-all.
    const range = document.createRange();
    range.setStart(rowText(box, 1), 0);
    range.setEnd(rowText(box, 1), 4);
    document.getSelection()!.removeAllRanges();
    document.getSelection()!.addRange(range);
    await waitFor(() => expect(copied(box)).toBe('line'));
  });
});

describe('CodeEditor editing a long text a window at a time', () => {
  const count = 30_000;
  const text = Array.from({ length: count }, (_, i) => `const v${i + 1} = ${i + 1};`).join('\n');
  const typeInto = (at: string, typed: string) => {
    const value = area().value;
    const i = value.indexOf(at);
    expect(i).toBeGreaterThanOrEqual(0);
    fireEvent.input(area(), { target: { value: value.slice(0, i) + typed + value.slice(i) } });
  };
  const scrollToLine = async (line: number) => {
    scrollBox(scroller(), 20 * (line - 1));
    await waitFor(() => expect(area().value).toContain(`const v${line} = ${line};`));
  };

  it('puts an edit far down at its place in the whole text, and saves the whole text', async () => {
    fakeDesk.respond('write_file', () => null);
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    expect(area().value.split('\n').length).toBeLessThan(500);
    await scrollToLine(20_001);
    expect(area().value).not.toContain('const v1 = 1;');
    typeInto('const v20001 ', '\n');
    expect(screen.getByText('30,001 lines')).toBeInTheDocument();
    fireEvent.keyDown(area(), { key: 's', ctrlKey: true });
    await waitFor(() => expect(fakeDesk.callsOf('write_file')).toHaveLength(1));
    const written = (fakeDesk.callsOf('write_file')[0]!.args as { text: string }).text;
    expect(written).toBe(text.replace('const v20001 ', '\nconst v20001 '));
    await waitFor(() => expect(screen.queryByTitle('Unsaved changes')).toBeNull());
  });

  it('undoes and redoes over the whole text, also after the view moved away', async () => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    typeInto('const v1 ', 'x');
    typeInto('const v1 ', 'y');
    expect(screen.getByTitle('Unsaved changes')).toBeInTheDocument();
    await scrollToLine(20_001);
    fireEvent.keyDown(area(), { key: 'z', ctrlKey: true });
    expect(area().value).toContain('const v1 = 1;');
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
    fireEvent.keyDown(area(), { key: 'z', ctrlKey: true, shiftKey: true });
    expect(area().value).toContain('xyconst v1 = 1;');
    expect(screen.getByTitle('Unsaved changes')).toBeInTheDocument();
  });

  it('takes the text as read back on "Discard changes", with nothing left to undo', () => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    typeInto('const v1 ', 'x');
    fireEvent.click(screen.getByTitle('Discard changes'));
    expect(area().value.startsWith('const v1 = 1;\nconst v2 = 2;')).toBe(true);
    fireEvent.keyDown(area(), { key: 'z', ctrlKey: true });
    expect(area().value.startsWith('const v1 = 1;')).toBe(true);
    expect(screen.queryByTitle('Unsaved changes')).toBeNull();
  });

  it('puts a selection scrolled out of the text area back at the next key', async () => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    area().focus();
    const at = area().value.indexOf('const v5 ');
    area().setSelectionRange(at, at + 5);
    await scrollToLine(20_001);
    expect(area().value).not.toContain('const v5 = 5;');
    fireEvent.keyDown(area(), { key: 'ArrowLeft' });
    const value = area().value;
    expect(value.slice(area().selectionStart, area().selectionEnd)).toBe('const');
    expect(value.slice(area().selectionStart)).toMatch(/^const v5 = 5;/);
  });

  it('moves a page at a time beyond the lines held, keeping the column, and extends with Shift', () => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    area().focus();
    const at = area().value.indexOf('v11 ');
    area().setSelectionRange(at, at);
    // An unmeasured box stands for a window of 768 px: 37 lines to a page.
    for (let i = 0; i < 3; i++) fireEvent.keyDown(area(), { key: 'PageDown' });
    expect(area().value.slice(area().selectionStart)).toMatch(/^v122 = 122;/);
    expect(area().value).not.toContain('const v11 ');
    fireEvent.keyDown(area(), { key: 'PageUp', shiftKey: true });
    const selected = area().value.slice(area().selectionStart, area().selectionEnd);
    expect(selected).toMatch(/^v85 = 85;\n[^]*\nconst $/);
    expect(area().selectionDirection).toBe('backward');
  });

  it('goes to either end of the whole text with Ctrl+End and Ctrl+Home, and selects to it with Shift', () => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    area().focus();
    const at = area().value.indexOf('v11 ');
    area().setSelectionRange(at, at);
    const caret = () => [area().selectionStart, area().selectionEnd];

    fireEvent.keyDown(area(), { key: 'End', ctrlKey: true });
    expect(area().value.endsWith('\nconst v30000 = 30000;')).toBe(true);
    expect(area().value).not.toContain('const v11 ');
    expect(caret()).toEqual([area().value.length, area().value.length]);

    fireEvent.keyDown(area(), { key: 'Home', ctrlKey: true });
    expect(area().value.startsWith('const v1 = 1;\n')).toBe(true);
    expect(area().value).not.toContain('const v30000 ');
    expect(caret()).toEqual([0, 0]);

    const from = area().value.indexOf('const v3 ');
    area().setSelectionRange(from, from);
    fireEvent.keyDown(area(), { key: 'End', ctrlKey: true, shiftKey: true });
    expect(area().value.slice(area().selectionStart, area().selectionEnd)).toBe(text.slice(text.indexOf('const v3 ')));
    expect(area().selectionDirection).toBe('forward');
  });

  it('takes every line into the text area for select-all', () => {
    render(<Host root="/p" path="a.ts" text={text} language="typescript" truncated={false} />);
    area().focus();
    fireEvent.keyDown(area(), { key: 'a', ctrlKey: true });
    expect(area().value).toBe(text);
    expect([area().selectionStart, area().selectionEnd]).toEqual([0, text.length]);
  });
});
