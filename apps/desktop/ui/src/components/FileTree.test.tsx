import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { TreeEntry } from '../lib/bridge/types';
import { fakeDesk } from '../test/fakeDesk';
import { boxOf, scrollBox } from '../test/scroll';
import { FileTree } from './FileTree';

const dir = (path: string): TreeEntry => ({ name: path.split('/').pop()!, path, is_dir: true, size: 0 });
const file = (path: string): TreeEntry => ({ name: path.split('/').pop()!, path, is_dir: false, size: 1 });

// A small project: src/ with main.ts and util/helper.ts, docs/ with guide.md, and readme.md.
const listing: Record<string, TreeEntry[]> = {
  '': [dir('src'), dir('docs'), file('readme.md')],
  src: [dir('src/util'), file('src/main.ts')],
  'src/util': [file('src/util/helper.ts')],
  docs: [file('docs/guide.md')],
};

function serve() {
  fakeDesk.respond('list_dir', (args) => {
    const rel = (args as { rel?: string }).rel ?? '';
    const entries = listing[rel];
    if (!entries) throw `no such path: ${rel}`;
    return entries;
  });
}

const row = (name: string) => screen.queryByRole('button', { name: new RegExp(`^(\\S+ )?${name}$`) });

describe('FileTree', () => {
  it('lists lazily, one level per opened directory, and selects files', async () => {
    serve();
    const onSelect = vi.fn();
    render(<FileTree root="/p" selected="readme.md" onSelect={onSelect} />);
    expect(screen.getByText('Reading…')).toBeInTheDocument();
    await screen.findByText('readme.md');
    expect(fakeDesk.callsOf('list_dir').map((c) => c.args)).toEqual([{ path: '/p' }]);
    expect(row('readme.md')).toHaveAttribute('data-sel');

    const user = userEvent.setup();
    await user.click(row('src')!);
    await screen.findByText('main.ts');
    expect(row('src')).toHaveAttribute('aria-expanded', 'true');
    expect(row('util')).toHaveStyle({ paddingLeft: '19px' });

    // Closing and opening again does not list again.
    await user.click(row('src')!);
    expect(screen.queryByText('main.ts')).toBeNull();
    await user.click(row('src')!);
    await screen.findByText('main.ts');
    expect(fakeDesk.callsOf('list_dir')).toHaveLength(2);

    await user.click(row('main.ts')!);
    expect(onSelect).toHaveBeenCalledWith('src/main.ts');
  });

  it('filters files at every depth but keeps directories', async () => {
    serve();
    const user = userEvent.setup();
    render(<FileTree root="/p" selected={null} onSelect={() => {}} />);
    await screen.findByText('readme.md');
    await user.click(row('src')!);
    await user.click(await screen.findByText('util'));
    await screen.findByText('helper.ts');

    await user.type(screen.getByPlaceholderText('Find file…'), 'HELP');
    expect(screen.getByText('helper.ts')).toBeInTheDocument();
    expect(screen.queryByText('main.ts')).toBeNull();
    expect(screen.queryByText('readme.md')).toBeNull();
    expect(screen.getByText('docs')).toBeInTheDocument();
    expect(screen.queryByText(/Nothing matches/)).toBeNull();

    await user.click(screen.getByTitle('Clear'));
    expect(screen.getByText('main.ts')).toBeInTheDocument();
  });

  it('says nothing matches only when no top-level row is left', async () => {
    fakeDesk.respond('list_dir', () => [file('a.ts'), file('b.ts')]);
    const user = userEvent.setup();
    render(<FileTree root="/p" selected={null} onSelect={() => {}} />);
    await screen.findByText('a.ts');
    await user.type(screen.getByPlaceholderText('Find file…'), 'zz');
    expect(screen.getByText('Nothing matches “zz”.')).toBeInTheDocument();
  });

  it('opens top-level directories of a listing that arrives while a filter is set', async () => {
    serve();
    let answer: (entries: TreeEntry[]) => void = () => {};
    fakeDesk.respond('list_dir', (args) =>
      (args as { rel?: string }).rel === undefined
        ? new Promise<TreeEntry[]>((resolve) => (answer = resolve))
        : listing[(args as { rel: string }).rel],
    );
    const user = userEvent.setup();
    render(<FileTree root="/p" selected={null} onSelect={() => {}} />);
    await user.type(screen.getByPlaceholderText('Find file…'), 'guide');
    await waitFor(() => expect(fakeDesk.callsOf('list_dir')).toHaveLength(1));
    await act(async () => answer(listing['']!));
    expect(await screen.findByText('guide.md')).toBeInTheDocument();
    expect(row('docs')).toHaveAttribute('aria-expanded', 'true');
  });

  it('shows a failed listing, and a failed subdirectory as empty', async () => {
    fakeDesk.respond('list_dir', (args) => {
      if ((args as { rel?: string }).rel === undefined) return [dir('locked'), file('x.ts')];
      throw 'permission denied (os error 13)';
    });
    const user = userEvent.setup();
    const { unmount } = render(<FileTree root="/p" selected={null} onSelect={() => {}} />);
    await user.click(await screen.findByText('locked'));
    await waitFor(() => expect(fakeDesk.callsOf('list_dir')).toHaveLength(2));
    expect(screen.getAllByRole('button', { name: /locked|x\.ts/ })).toHaveLength(2);
    unmount();

    fakeDesk.respond('list_dir', () => {
      throw 'bad project root: No such file or directory (os error 2)';
    });
    render(<FileTree root="/gone" selected={null} onSelect={() => {}} />);
    expect(await screen.findByText('bad project root: No such file or directory (os error 2)')).toBeInTheDocument();
    expect(screen.queryByText('Reading…')).toBeNull();
  });
});

describe('FileTree with a large folder', () => {
  // 20,000 files in big/ beside one small file; rows are 28 px until measured.
  const big = Array.from({ length: 20000 }, (_, i) => file(`big/f${String(i).padStart(5, '0')}.txt`));
  function serveBig() {
    fakeDesk.respond('list_dir', (args) =>
      (args as { rel?: string }).rel === 'big' ? big : [dir('big'), file('z.md')],
    );
  }

  it('draws the rows in view after scrolling, keeps the selection and moves with Tab', async () => {
    serveBig();
    const onSelect = vi.fn();
    const user = userEvent.setup();
    render(<FileTree root="/p" selected="big/f10003.txt" onSelect={onSelect} />);
    await user.click(await screen.findByText('big'));
    await screen.findByText('f00000.txt');
    expect(screen.queryByText('f10003.txt')).toBeNull();
    expect(screen.getAllByRole('button').length).toBeLessThan(100);

    scrollBox(boxOf(row('big')!), 28 * 10000);
    expect(await screen.findByText('f10003.txt')).toBeInTheDocument();
    expect(screen.queryByText('f00000.txt')).toBeNull();
    expect(row('f10003.txt')).toHaveAttribute('data-sel');
    expect(row('f10003.txt')).toHaveStyle({ paddingLeft: '19px' });

    row('f10003.txt')!.focus();
    await user.tab();
    expect(document.activeElement).toBe(row('f10004.txt'));
    await user.keyboard('{Enter}');
    expect(onSelect).toHaveBeenCalledWith('big/f10004.txt');
  });

  it('filters the whole listing, not only the rows in view', async () => {
    serveBig();
    const user = userEvent.setup();
    render(<FileTree root="/p" selected={null} onSelect={() => {}} />);
    await user.click(await screen.findByText('big'));
    await screen.findByText('f00000.txt');
    await user.type(screen.getByPlaceholderText('Find file…'), '19999');
    expect(screen.getByText('f19999.txt')).toBeInTheDocument();
    expect(screen.getAllByRole('button', { name: /\.txt$/ })).toHaveLength(1);
    await user.clear(screen.getByPlaceholderText('Find file…'));
    await user.type(screen.getByPlaceholderText('Find file…'), 'none');
    expect(screen.queryByText(/Nothing matches/)).toBeNull();
    expect(row('big')).toBeInTheDocument();
  });
});
