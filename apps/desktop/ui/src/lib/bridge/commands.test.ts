import { describe, expect, it, vi } from 'vitest';
import { fakeDesk } from '../../test/fakeDesk';
import * as c from './commands';
import { spawnPty } from './native';

const { api } = c;

describe('wrappers send the command name and keys in order, leaving out undefined ones', () => {
  it.each<[string, () => Promise<unknown>, string, Record<string, unknown>]>([
    ['ptyWrite', () => c.ptyWrite('s-agent', 'ls\r'), 'pty_write', { id: 's-agent', data: 'ls\r' }],
    ['ptyResize', () => c.ptyResize('s-agent', 80, 24), 'pty_resize', { id: 's-agent', cols: 80, rows: 24 }],
    ['ptyKill', () => c.ptyKill('s-shell'), 'pty_kill', { id: 's-shell' }],
    ['ptyAlive', () => c.ptyAlive('s-shell'), 'pty_alive', { id: 's-shell' }],
    ['ptyTail', () => c.ptyTail('s-shell'), 'pty_tail', { id: 's-shell' }],
    ['ptyRunning', () => c.ptyRunning(), 'pty_running', {}],
    ['trayRefresh of nothing', () => c.trayRefresh([]), 'tray_refresh', { sessions: [] }],
    ['trayOpen with a route', () => c.trayOpen('/sessions'), 'tray_open', { route: '/sessions' }],
    ['trayOpen without a route', () => c.trayOpen(), 'tray_open', {}],
    ['appQuit', () => c.appQuit(), 'app_quit', {}],
    ['defaultShell', () => api.defaultShell(), 'default_shell', {}],
    ['writeFile', () => api.writeFile('/p', 'a.ts', 'x'), 'write_file', { path: '/p', rel: 'a.ts', text: 'x' }],
    ['pickFolder', () => api.pickFolder(), 'pick_folder', {}],
    ['inspectProject', () => api.inspectProject('~/p'), 'inspect_project', { path: '~/p' }],
    ['gitStatus', () => api.gitStatus('/p'), 'git_status', { path: '/p' }],
    ['gitLog with a limit', () => api.gitLog('/p', 20), 'git_log', { path: '/p', limit: 20 }],
    ['gitLog alone', () => api.gitLog('/p'), 'git_log', { path: '/p' }],
    ['gitDiff alone', () => api.gitDiff('/p'), 'git_diff', { path: '/p' }],
    ['gitDiff with a file', () => api.gitDiff('/p', 'a.ts', undefined), 'git_diff', { path: '/p', file: 'a.ts' }],
    ['gitDiff staged', () => api.gitDiff('/p', 'a.ts', true), 'git_diff', { path: '/p', file: 'a.ts', staged: true }],
    [
      'gitDiff within a limit',
      () => api.gitDiff('/p', 'a.ts', false, 1024),
      'git_diff',
      { path: '/p', file: 'a.ts', staged: false, limit: 1024 },
    ],
    ['gitShow', () => api.gitShow('/p', 'abc'), 'git_show', { path: '/p', sha: 'abc' }],
    ['gitWorktrees', () => api.gitWorktrees('/p'), 'git_worktrees', { path: '/p' }],
    [
      'gitWorktreeAdd',
      () => api.gitWorktreeAdd('/p', 'session/a-b-1'),
      'git_worktree_add',
      { path: '/p', branch: 'session/a-b-1' },
    ],
    [
      'gitWorktreeRemove',
      () => api.gitWorktreeRemove('/p', 'session/a-b-1'),
      'git_worktree_remove',
      { path: '/p', branch: 'session/a-b-1' },
    ],
    ['gitBranches', () => api.gitBranches('/p'), 'git_branches', { path: '/p' }],
    ['gitStage', () => api.gitStage('/p', ['a', 'b']), 'git_stage', { path: '/p', files: ['a', 'b'] }],
    ['gitUnstage', () => api.gitUnstage('/p', ['a']), 'git_unstage', { path: '/p', files: ['a'] }],
    ['gitCommit', () => api.gitCommit('/p', 'msg'), 'git_commit', { path: '/p', message: 'msg' }],
    ['gitCheckout', () => api.gitCheckout('/p', 'dev'), 'git_checkout', { path: '/p', branch: 'dev' }],
    ['gitStop', () => api.gitStop('/p'), 'git_stop', { path: '/p' }],
    ['missingFolders', () => api.missingFolders(['/p', '/q']), 'missing_folders', { paths: ['/p', '/q'] }],
    ['listDir at the root', () => api.listDir('/p'), 'list_dir', { path: '/p' }],
    ['listDir below', () => api.listDir('/p', 'src'), 'list_dir', { path: '/p', rel: 'src' }],
    ['readFile', () => api.readFile('/p', 'a.ts'), 'read_file', { path: '/p', rel: 'a.ts' }],
    ['detectAgents', () => api.detectAgents(), 'detect_agents', {}],
    ['detectTools', () => api.detectTools(), 'detect_tools', {}],
  ])('%s', async (_, call, cmd, args) => {
    await call();
    expect(fakeDesk.calls).toHaveLength(1);
    expect(fakeDesk.calls[0]!.cmd).toBe(cmd);
    expect(Object.entries(fakeDesk.calls[0]!.args)).toEqual(Object.entries(args));
  });

  it('api has one member per command', () => {
    expect(Object.keys(api)).toHaveLength(22);
  });
});

describe('results and failures', () => {
  it('resolves with the result and rejects with the native text unchanged', async () => {
    fakeDesk.respond('pty_running', () => ['a-agent']);
    await expect(c.ptyRunning()).resolves.toEqual(['a-agent']);
    fakeDesk.respond('pty_write', () => {
      throw 'no such pty';
    });
    await expect(c.ptyWrite('x', 'y')).rejects.toBe('no such pty');
  });

  it('spawnPty adds a channel per terminal; each handler gets only its own messages', async () => {
    const a = vi.fn();
    const b = vi.fn();
    const args = { id: 's-agent', cwd: '/p', program: 'claude', args: ['go'], cols: 80, rows: 24 };
    await spawnPty(args, a);
    await spawnPty({ ...args, id: 's-shell', program: 'bash', args: [] }, b);
    const [first, second] = fakeDesk.callsOf('pty_spawn').map((x) => x.args as Record<string, unknown>);
    expect(Object.keys(first!)).toEqual(['id', 'cwd', 'program', 'args', 'cols', 'rows', 'onEvent']);
    expect(args).not.toHaveProperty('onEvent');
    fakeDesk.emit(second!.onEvent as string, { type: 'Data', b64: 'aGk=' });
    fakeDesk.emit(first!.onEvent as string, { type: 'Exit', code: null });
    expect(a.mock.calls).toEqual([[{ type: 'Exit', code: null }]]);
    expect(b.mock.calls).toEqual([[{ type: 'Data', b64: 'aGk=' }]]);
  });

  it('outside the desktop app every call rejects with NotDesktop before loading anything', async () => {
    const saved = window.__DESK__;
    delete window.__DESK__;
    vi.resetModules();
    try {
      const native = await import('./native');
      const commands = await import('./commands');
      expect(native.isDesktop).toBe(false);
      for (const call of [
        () => native.invokeCommand('pty_running'),
        () => commands.api.gitStatus('/p'),
        () => native.spawnPty({ id: 'x', cwd: '/', program: 'sh', args: [], cols: 1, rows: 1 }, () => {}),
      ]) {
        const error = await call().catch((e: unknown) => e);
        expect(error).toBeInstanceOf(native.NotDesktop);
        expect(error).toMatchObject({ name: 'NotDesktop', message: 'Not running inside the desktop app' });
      }
      expect(fakeDesk.calls).toEqual([]);
    } finally {
      window.__DESK__ = saved;
    }
  });
});
