import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { freshStores } from '../../test/fresh';
import { storedRecords } from '../../test/records';
import { agentList } from '../agents/agents';

const info = { name: 'app', path: '/home/u/app', is_git: true, branch: 'main' };

afterEach(() => {
  vi.restoreAllMocks();
});

describe('reading storage', () => {
  it('starts empty and writes nothing until the first change', async () => {
    const s = await freshStores();
    expect(s.getSessions()).toEqual([]);
    expect(s.getProjects()).toEqual([]);
    expect(s.getPrefs()).toEqual(s.defaultPrefs);
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ['not JSON', '{oops'],
    ['JSON of the wrong kind', '{"id":"x"}'],
    ['null', 'null'],
  ])('reads a list key holding %s as empty, leaving the text until the next write', async (_, text) => {
    const s = await freshStores({ 'vorn.sessions.v1': text, 'vorn.projects.v1': text });
    expect(s.getSessions()).toEqual([]);
    expect(s.getProjects()).toEqual([]);
    expect(localStorage.getItem('vorn.sessions.v1')).toBe(text);
  });

  it('keeps the first of stored records that share a session id, a project id or a project folder', async () => {
    const s = await freshStores(
      storedRecords({
        sessions: [
          { id: 's1', projectId: 'p1', goal: 'first' },
          { id: 's1', projectId: 'p1', goal: 'again' },
          { id: 's2', projectId: 'p1', goal: 'other' },
        ],
        projects: [
          { id: 'p1', path: '/a' },
          { id: 'p1', path: '/b' },
          { id: 'p2', path: '/a' },
          { id: 'p3', path: '/c' },
        ],
      }),
    );
    expect(s.getSessions().map((x) => [x.id, x.goal])).toEqual([
      ['s1', 'first'],
      ['s2', 'other'],
    ]);
    expect(s.getProjects().map((p) => [p.id, p.path])).toEqual([
      ['p1', '/a'],
      ['p3', '/c'],
    ]);
  });

  it.each([['[1,2]'], ['"light"'], ['null'], ['{bad']])('reads prefs %s as the defaults', async (text) => {
    const s = await freshStores({ 'vorn.prefs.v1': text });
    expect(s.getPrefs()).toEqual(s.defaultPrefs);
  });

  it.each<[string, Record<string, unknown>]>([
    ['an agent this version cannot run', { agent: 'gemini' }],
    ['a theme that no longer exists', { theme: 'solarized' }],
    ['a sessions view that no longer exists', { sessionsLayout: 'grid' }],
    ['numbers and text where switches belong', { worktree: 0, wrapLines: 1, lineNumbers: 'yes', onboarded: 1 }],
    ['a project id that is not text', { lastProjectId: 7, sessionsProject: { id: 'p' } }],
    ['null for a switch or a choice', { autoStart: null, agent: null }],
  ])('reads %s as the default of that key alone, writing nothing', async (_, strange) => {
    const text = JSON.stringify({ ...strange, background: true, legacy: 'kept' });
    const s = await freshStores({ 'vorn.prefs.v1': text });
    expect(s.getPrefs()).toEqual({ ...s.defaultPrefs, background: true, legacy: 'kept' });
    expect(localStorage.getItem('vorn.prefs.v1')).toBe(text);
  });

  // Every agent the app runs is kept as stored; a name an object only inherits is no agent.
  it.each<[string, boolean]>([
    ...agentList.map(({ kind }): [string, boolean] => [kind, true]),
    ['gemini', false],
    ['constructor', false],
    ['toString', false],
  ])('reads a stored agent %s as itself: %s', async (agent, kept) => {
    const s = await freshStores(storedRecords({ prefs: { agent }, sessions: [{ id: 's1', projectId: 'p1', agent }] }));
    const read = kept ? agent : s.defaultPrefs.agent;
    expect(s.getPrefs().agent).toBe(read);
    expect(s.getSessions()[0]!.agent).toBe(read);
  });

  it('lays a partial prefs object over the defaults and writes all keys, unknown ones kept', async () => {
    const s = await freshStores({ 'vorn.prefs.v1': '{"theme":"light","legacy":7}' });
    expect(s.getPrefs()).toEqual({ ...s.defaultPrefs, theme: 'light', legacy: 7 });
    s.setPref('agent', 'codex');
    const written = JSON.parse(localStorage.getItem('vorn.prefs.v1')!);
    expect(Object.keys(written)).toHaveLength(13);
    expect(written).toMatchObject({ theme: 'light', agent: 'codex', legacy: 7, lineNumbers: true });
  });
});

describe('preferences', () => {
  it('setPref of an equal value neither writes nor re-renders', async () => {
    const s = await freshStores();
    let renders = 0;
    function Agent() {
      renders++;
      return <span>{s.usePrefs().agent}</span>;
    }
    const view = render(<Agent />);
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    act(() => s.setPref('agent', 'claude'));
    expect(setItem).not.toHaveBeenCalled();
    expect(renders).toBe(1);
    act(() => s.setPref('agent', 'codex'));
    expect(view.container.textContent).toBe('codex');
    expect(renders).toBe(2);
  });

  it('resetPrefs restores the defaults but keeps onboarded', async () => {
    const s = await freshStores(
      storedRecords({ prefs: { onboarded: true, theme: 'light', agent: 'codex', wrapLines: true } }),
    );
    s.resetPrefs();
    expect(s.getPrefs()).toEqual({ ...s.defaultPrefs, onboarded: true });
    expect(JSON.parse(localStorage.getItem('vorn.prefs.v1')!)).toEqual({ ...s.defaultPrefs, onboarded: true });
  });

  it('applyTheme removes the attribute for system and sets it otherwise, defaulting to the stored theme', async () => {
    const s = await freshStores({ 'vorn.prefs.v1': '{"theme":"light"}' });
    const root = document.documentElement;
    s.applyTheme();
    expect(root.getAttribute('data-theme')).toBe('light');
    s.applyTheme('dark');
    expect(root.getAttribute('data-theme')).toBe('dark');
    s.applyTheme('system');
    expect(root.hasAttribute('data-theme')).toBe(false);
  });
});

describe('projects', () => {
  it('addProject of a stored path returns the stored record and changes nothing', async () => {
    const s = await freshStores();
    const first = s.addProject(info);
    const listener = vi.fn();
    s.subscribeProjects(listener);
    const stored = localStorage.getItem('vorn.projects.v1');
    const again = s.addProject({ ...info, name: 'renamed', branch: 'dev' });
    expect(again).toBe(first);
    expect(again.name).toBe('app');
    expect(localStorage.getItem('vorn.projects.v1')).toBe(stored);
    expect(listener).not.toHaveBeenCalled();
  });

  it('treats a trailing slash as a different project and appends in order', async () => {
    const s = await freshStores();
    const a = s.addProject(info);
    const b = s.addProject({ ...info, path: `${info.path}/` });
    expect(b.id).not.toBe(a.id);
    expect(s.getProjects().map((p) => p.path)).toEqual([info.path, `${info.path}/`]);
    expect(Object.keys(a)).toEqual(['name', 'path', 'is_git', 'branch', 'id', 'addedAt']);
    expect(s.findProject(b.id)).toBe(b);
    s.removeProject(a.id);
    expect(s.getProjects()).toEqual([b]);
  });
});

describe('sessions', () => {
  const input = { projectId: 'p1', projectName: 'app', goal: 'fix it', agent: 'claude' as const };

  it('createSession puts the newest first, with a branch only when a worktree is asked for', async () => {
    const s = await freshStores();
    const plain = s.createSession({ ...input, worktree: false });
    const isolated = s.createSession({ ...input, worktree: true });
    expect(plain.branch).toBe('main');
    expect(isolated.branch).toMatch(/^session\/[a-z]+-[a-z]+-[0-9a-z]{0,4}$/);
    expect(plain).toMatchObject({ state: 'queued', goal: 'fix it' });
    expect(Object.keys(plain)).toEqual([
      'id',
      'projectId',
      'projectName',
      'goal',
      'agent',
      'worktree',
      'branch',
      'state',
      'createdAt',
    ]);
    expect(s.loadSessions().map((x) => x.id)).toEqual([isolated.id, plain.id]);
    expect(s.sessionsOfProject('p1')).toHaveLength(2);
    expect(s.sessionsOfProject('p2')).toEqual([]);
  });

  it('deleteSession of an unknown id still rewrites and notifies', async () => {
    const s = await freshStores();
    s.createSession({ ...input, worktree: false });
    const listener = vi.fn();
    s.subscribeSessions(listener);
    const before = s.getSessions();
    s.deleteSession('nope');
    expect(listener).toHaveBeenCalledTimes(1);
    expect(s.getSessions()).not.toBe(before);
    expect(s.getSessions()).toEqual(before);
  });

  it('a write that storage refuses keeps the store and its listeners in agreement', async () => {
    const s = await freshStores();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    const seen: number[] = [];
    s.subscribeSessions(() => seen.push(s.getSessions().length));
    expect(() => s.createSession({ ...input, worktree: false })).not.toThrow();
    expect(seen).toEqual([1]);
    expect(s.getSessions()).toHaveLength(1);
  });
});
