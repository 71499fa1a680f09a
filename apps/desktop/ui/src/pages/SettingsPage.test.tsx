import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import type { AgentInfo, ToolInfo } from '../lib/bridge/types';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedProject, storedRecords } from '../test/records';

const agent = (kind: string, extra: Partial<AgentInfo> = {}): AgentInfo => ({
  kind,
  display_name: kind,
  path: `/usr/bin/${kind}`,
  version: null,
  installed: true,
  ...extra,
});
// One stored project, a plain folder.
const folderProject = storedProject('p', 'a', { path: '/a', is_git: false, branch: null });
const tool = (name: string, extra: Partial<ToolInfo> = {}): ToolInfo => ({
  name,
  path: `/usr/bin/${name}`,
  version: null,
  required: true,
  ...extra,
});

async function openSettings({
  agents = [],
  tools = [],
  storage = {},
}: { agents?: AgentInfo[]; tools?: ToolInfo[]; storage?: Record<string, string> } = {}) {
  fakeDesk.respond('detect_agents', () => agents);
  fakeDesk.respond('detect_tools', () => tools);
  const stores = await freshStores(storage);
  const { SettingsPage } = await import('./SettingsPage');
  await import('../lib/bridge/core');
  render(<SettingsPage />);
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
  return { ...stores, user: userEvent.setup() };
}

const row = (title: string) => screen.getByRole('group', { name: title });

describe('settings rows for detected agents and tools', () => {
  it.each<[string, AgentInfo, string, string]>([
    [
      'a version followed by a name shows the number',
      agent('claude', { version: '2.1.348 (Claude Code)' }),
      '/usr/bin/claude',
      '2.1.348',
    ],
    [
      'a name followed by a version shows the number',
      agent('codex', { version: 'codex-cli 0.177.3' }),
      '/usr/bin/codex',
      '0.177.3',
    ],
    [
      'a version without a digit shows its last word',
      agent('codex', { version: 'codex nightly' }),
      '/usr/bin/codex',
      'nightly',
    ],
    [
      'a version without a space shows whole',
      agent('codex', { version: 'codex-cli-0.46' }),
      '/usr/bin/codex',
      'codex-cli-0.46',
    ],
    ['no version shows installed', agent('gemini'), '/usr/bin/gemini', 'installed'],
    ['not installed', agent('codex', { path: null, installed: false }), 'not on PATH', 'missing'],
  ])('agent: %s', async (_, info, description, tag) => {
    await openSettings({ agents: [info] });
    const r = within(row(info.display_name));
    expect(r.getByText(description)).toBeInTheDocument();
    expect(r.getByText(tag, { exact: false }).textContent?.trim()).toBe(tag);
  });

  it.each<[string, ToolInfo, string, string, string]>([
    ['found with a version', tool('git', { version: 'git version 2.39.5' }), 'git version 2.39.5', 'ok', 'tone-live'],
    ['found without a version', tool('tmux'), 'found', 'ok', 'tone-live'],
    ['required and missing', tool('tmux', { path: null }), 'not installed — required', 'missing', 'tone-err'],
    [
      'optional and missing',
      tool('gh', { path: null, required: false }),
      'not installed — optional',
      'optional',
      'tone-none',
    ],
  ])('tool: %s', async (_, info, description, tag, tone) => {
    await openSettings({ tools: [info] });
    const r = within(row(info.name));
    expect(r.getByText(description)).toBeInTheDocument();
    expect(r.getByText(tag)).toHaveClass(tone);
  });

  it('lists a tool the program can do without apart from the required ones', async () => {
    await openSettings({ tools: [tool('git'), tool('gh', { path: null, required: false })] });
    const names = (region: string) =>
      within(screen.getByRole('region', { name: region }))
        .queryAllByRole('group')
        .map((g) => g.getAttribute('aria-label'));
    expect(names('Required tools')).toEqual(['git']);
    expect(names('Optional tools')).toEqual(['gh']);
  });

  it('shows Detecting… until the lists arrive, and a failed call as an empty section', async () => {
    fakeDesk.respond('detect_agents', () => new Promise(() => {}));
    const { SettingsPage } = await import('./SettingsPage');
    await import('../lib/bridge/core');
    fakeDesk.respond('detect_tools', () => {
      throw 'probe failed';
    });
    render(<SettingsPage />);
    await act(async () => {
      for (let i = 0; i < 10; i++) await Promise.resolve();
    });
    expect(within(screen.getByRole('region', { name: 'Coding agents' })).getByText('Detecting…')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Required tools' })).queryByText('Detecting…')).toBeNull();
    expect(within(screen.getByRole('region', { name: 'Required tools' })).queryAllByRole('group')).toEqual([]);
  });
});

describe('settings preferences and data', () => {
  it('counts the stored data, plural whatever the number', async () => {
    await openSettings({
      storage: storedRecords({ projects: [folderProject] }),
    });
    expect(within(row('Sessions')).getByText('0 recorded')).toBeInTheDocument();
    expect(within(row('Sessions')).getByText('1 projects')).toBeInTheDocument();
  });

  it('shows the version the program itself reports', async () => {
    const identity = readFileSync(join(__dirname, '../../../native/config/identity.h'), 'utf8');
    const version = /kVersion = "([^"]+)"/.exec(identity)?.[1];
    await openSettings();
    expect(within(row('Version')).getByText(`Vorn ${version}`)).toBeInTheDocument();
  });

  it('stores each switch and choice at once', async () => {
    const { user, getPrefs } = await openSettings();
    for (const label of ['Worktree', 'Background', 'Auto start', 'Line numbers', 'Wrap', 'Keep running']) {
      await user.click(screen.getByRole('switch', { name: label }));
    }
    await user.click(within(row('Default agent')).getByRole('button', { name: 'Codex' }));
    await user.click(within(row('Theme')).getByRole('button', { name: 'Light' }));
    expect(getPrefs()).toMatchObject({
      worktree: false,
      background: true,
      autoStart: false,
      lineNumbers: false,
      wrapLines: true,
      keepRunningOnClose: false,
      agent: 'codex',
      theme: 'light',
    });
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(screen.getByRole('switch', { name: 'Background' })).toHaveAttribute('aria-checked', 'true');
  });

  it('Reset restores the defaults at once but keeps onboarding done and the stored data', async () => {
    const { user, getPrefs, getProjects } = await openSettings({
      storage: storedRecords({
        prefs: { theme: 'light', onboarded: true, agent: 'codex', sessionsLayout: 'list', lastProjectId: 'p' },
        projects: [folderProject],
      }),
    });
    document.documentElement.dataset.theme = 'light';
    await user.click(screen.getByRole('button', { name: 'Reset' }));
    expect(document.documentElement).not.toHaveAttribute('data-theme');
    expect(getPrefs()).toMatchObject({
      theme: 'system',
      onboarded: true,
      agent: 'claude',
      sessionsLayout: 'board',
      lastProjectId: null,
    });
    expect(getProjects()).toHaveLength(1);
    expect(within(row('Theme')).getByRole('button', { name: 'System' })).toHaveClass('active');
  });
});
