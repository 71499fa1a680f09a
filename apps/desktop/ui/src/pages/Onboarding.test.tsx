import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AgentInfo, ToolInfo } from '../lib/bridge/types';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';

const claude: AgentInfo = {
  kind: 'claude',
  display_name: 'Claude Code',
  path: '/bin/claude',
  version: '2.0 (Claude Code)',
  installed: true,
};
const codexMissing: AgentInfo = { kind: 'codex', display_name: 'Codex', path: null, version: null, installed: false };
const git: ToolInfo = { name: 'git', path: '/usr/bin/git', version: 'git version 2.39.5', required: true };
const gh: ToolInfo = { name: 'gh', path: null, version: null, required: false };

beforeEach(() => {
  // jsdom draws no canvas; the backdrop then stays blank.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});

async function startFlow({
  agents = [claude, codexMissing],
  tools = [git, gh],
}: { agents?: AgentInfo[]; tools?: ToolInfo[] } = {}) {
  fakeDesk.respond('detect_agents', () => agents);
  fakeDesk.respond('detect_tools', () => tools);
  const stores = await freshStores();
  const { Onboarding } = await import('./Onboarding');
  await import('../lib/bridge/core');
  const onDone = vi.fn();
  const router = createMemoryRouter(
    [
      { path: '/', element: <div>home page</div> },
      { path: '/start', element: <Onboarding onDone={onDone} /> },
    ],
    { initialEntries: ['/start'] },
  );
  render(<RouterProvider router={router} />);
  await act(async () => {
    for (let i = 0; i < 10; i++) await Promise.resolve();
  });
  return { ...stores, router, onDone, user: userEvent.setup() };
}

const currentStep = () => screen.getByRole('button', { current: 'step' }).textContent;
const heading = () => screen.getByRole('heading').textContent;

describe('onboarding', () => {
  it('Enter walks the steps and does nothing on the last; Escape finishes and opens "/"', async () => {
    const { user, router, onDone, getPrefs } = await startFlow();
    expect(heading()).toBe('Welcome to Vorn');
    await user.keyboard('{Enter}');
    expect(currentStep()).toBe('2Your machine');
    await user.keyboard('{Enter}{Enter}');
    expect(heading()).toBe('How should sessions start?');
    await user.keyboard('{Enter}');
    expect(heading()).toBe('How should sessions start?');
    expect(onDone).not.toHaveBeenCalled();
    await user.keyboard('{Escape}');
    expect(getPrefs().onboarded).toBe(true);
    expect(onDone).toHaveBeenCalledOnce();
    expect(router.state.location.pathname).toBe('/');
  });

  it('Enter on a focused Continue moves one step, not two', async () => {
    const { user } = await startFlow();
    screen.getByRole('button', { name: /Continue/ }).focus();
    await user.keyboard('{Enter}');
    expect(currentStep()).toBe('2Your machine');
  });

  // Each control is reached by pressing Continue `steps` times, then focused and pressed with Enter.
  it.each<[string, number, RegExp, () => void]>([
    ['Skip setup finishes', 1, /Skip setup/, () => expect(screen.getByText('home page')).toBeInTheDocument()],
    ['Back goes back one step', 2, /Back/, () => expect(currentStep()).toBe('2Your machine')],
    ['a done rail step opens it', 2, /Welcome/, () => expect(currentStep()).toBe('1Welcome')],
    [
      'Check again looks again and stays',
      1,
      /Check again/,
      () => {
        expect(fakeDesk.callsOf('detect_agents')).toHaveLength(2);
        expect(currentStep()).toBe('2Your machine');
      },
    ],
    [
      'Choose a folder opens the picker and stays',
      2,
      /Choose a folder/,
      () => {
        expect(fakeDesk.callsOf('pick_folder')).toHaveLength(1);
        expect(currentStep()).toBe('3First project');
      },
    ],
  ])('Enter on a focused control presses that control: %s', async (_, steps, name, pressed) => {
    fakeDesk.respond('pick_folder', () => null);
    const { user } = await startFlow();
    for (let i = 0; i < steps; i++) await user.click(screen.getByRole('button', { name: /Continue/ }));
    screen.getByRole('button', { name }).focus();
    await user.keyboard('{Enter}');
    await waitFor(pressed);
  });

  it('the rail goes back to done steps only; later steps are disabled', async () => {
    const { user } = await startFlow();
    for (let i = 0; i < 3; i++) await user.click(screen.getByRole('button', { name: /Continue/ }));
    const rail = screen.getByRole('navigation');
    expect(within(rail).getByRole('button', { name: /Your machine/ })).toHaveClass('onb-step', 'done');
    await user.click(within(rail).getByRole('button', { name: /Your machine/ }));
    expect(heading()).toBe("What's on this machine");
    expect(within(rail).getByRole('button', { name: /Defaults/ })).toBeDisabled();
    expect(within(rail).getByRole('button', { name: /First project/ })).toBeDisabled();
  });

  it('shows ready and missing agents, and the defaults step says which kinds were found', async () => {
    const { user } = await startFlow();
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    const ready = screen.getByText('Claude Code').closest('.onb-row')!;
    const missing = screen.getByText('Codex').closest('.onb-row')!;
    expect(ready).toHaveTextContent(/ready$/);
    expect(missing).toHaveTextContent(/not on PATH missing$/);
    expect(screen.queryByText(/No agent CLI found yet/)).toBeNull();
    expect(screen.queryByText(/git isn't on your PATH/)).toBeNull();
    expect(screen.queryByText('gh')).toBeNull();
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    expect(screen.getByRole('button', { name: /Claude/ })).toHaveTextContent('found on this machine');
    expect(screen.getByRole('button', { name: /^Codex/ })).toHaveTextContent('not installed yet');
  });

  it('a git without a path shows the red note and a required tag; no agent shows the install note', async () => {
    const { user } = await startFlow({ agents: [codexMissing], tools: [{ ...git, path: null, version: null }, gh] });
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    expect(screen.getByText(/git isn't on your PATH/)).toHaveClass('onb-note', 'err');
    expect(screen.getByText(/No agent CLI found yet/)).not.toHaveClass('err');
    expect(screen.getByText('git').closest('.onb-row')).toHaveTextContent(/not installed required$/);
  });

  it('Check again looks again, showing Looking… meanwhile', async () => {
    const { user } = await startFlow();
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    let answer: (list: AgentInfo[]) => void = () => {};
    fakeDesk.respond('detect_agents', () => new Promise((resolve) => (answer = resolve)));
    await user.click(screen.getByRole('button', { name: /Check again/ }));
    expect(screen.getByText(/Looking…/)).toBeInTheDocument();
    await act(async () => answer([{ ...codexMissing, path: '/bin/codex', installed: true }]));
    expect(screen.queryByText(/Looking…/)).toBeNull();
    expect(screen.getByText('/bin/codex')).toBeInTheDocument();
    expect(fakeDesk.callsOf('detect_tools')).toHaveLength(fakeDesk.callsOf('detect_agents').length);
  });

  it('choosing the same folder twice adds one project and remembers it', async () => {
    fakeDesk.respond('pick_folder', () => '/work/app');
    fakeDesk.respond('inspect_project', () => ({ name: 'app', path: '/work/app', is_git: true, branch: null }));
    const { user, getProjects, getPrefs } = await startFlow();
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    await user.click(screen.getByRole('button', { name: /Choose a folder/ }));
    const add = await screen.findByRole('button', { name: /Add another/ });
    expect(screen.getByText('no branch')).toBeInTheDocument();
    await waitFor(() => expect(add).toBeEnabled());
    await user.click(add);
    await waitFor(() => expect(fakeDesk.callsOf('inspect_project')).toHaveLength(2));
    await waitFor(() => expect(add).toBeEnabled());
    expect(getProjects()).toHaveLength(1);
    expect(getPrefs().lastProjectId).toBe(getProjects()[0]!.id);
  });

  it('a failing picker adds nothing and gives the button back', async () => {
    fakeDesk.respond('pick_folder', () => {
      throw 'no dialog';
    });
    const { user, getProjects } = await startFlow();
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    await user.click(screen.getByRole('button', { name: /Continue/ }));
    await user.click(screen.getByRole('button', { name: /Choose a folder/ }));
    await waitFor(() => expect(screen.getByRole('button', { name: /Choose a folder/ })).toBeEnabled());
    expect(getProjects()).toEqual([]);
  });

  it('the defaults step stores each choice at once', async () => {
    const { user, getPrefs } = await startFlow();
    for (let i = 0; i < 3; i++) await user.click(screen.getByRole('button', { name: /Continue/ }));
    await user.click(screen.getByRole('button', { name: /^Codex/ }));
    await user.click(screen.getByRole('button', { name: 'Light' }));
    await user.click(screen.getByRole('switch', { name: /Isolate in a worktree/ }));
    await user.click(screen.getByRole('switch', { name: /Run the agent on open/ }));
    expect(getPrefs()).toMatchObject({
      agent: 'codex',
      theme: 'light',
      worktree: false,
      autoStart: false,
      onboarded: false,
    });
    expect(document.documentElement.dataset.theme).toBe('light');
    await user.click(screen.getByRole('button', { name: /Start working/ }));
    expect(getPrefs().onboarded).toBe(true);
  });
});
