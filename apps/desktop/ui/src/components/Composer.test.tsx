import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { fakeDesk } from '../test/fakeDesk';
import { freshStores } from '../test/fresh';
import { storedRecords } from '../test/records';

const info = (name: string) => ({ name, path: `/work/${name}`, is_git: true, branch: 'main' });

async function setup(storage: Record<string, string> = {}) {
  const stores = await freshStores(storage);
  const { Composer } = await import('./Composer');
  return { ...stores, Composer };
}

const goalBox = () => screen.getByLabelText('Session goal');
const startButton = () => screen.getByRole('button', { name: /Start in/ });

describe('starting a session', () => {
  it.each([
    ['a blank goal', '   \n\t ', true],
    ['no project', 'fix the build', false],
  ])('stays disabled with %s, and Ctrl+Enter creates nothing', async (_, text, withProject) => {
    const s = await setup();
    const project = withProject ? s.addProject(info('app')) : undefined;
    const onCreated = vi.fn();
    render(<s.Composer project={project} onCreated={onCreated} />);
    await userEvent.setup().type(goalBox(), text);
    expect(startButton()).toBeDisabled();
    fireEvent.keyDown(goalBox(), { key: 'Enter', ctrlKey: true });
    fireEvent.click(startButton());
    expect(s.getSessions()).toEqual([]);
    expect(onCreated).not.toHaveBeenCalled();
  });

  it('stores the trimmed goal with the chosen agent and worktree, clears the box and reports the id', async () => {
    const s = await setup();
    const project = s.addProject(info('app'));
    const onCreated = vi.fn();
    render(<s.Composer project={project} onCreated={onCreated} />);
    const user = userEvent.setup();
    await user.click(screen.getByRole('radio', { name: 'Codex' }));
    await user.click(screen.getByTitle('Run in an isolated git worktree'));
    expect(startButton()).toHaveTextContent('Start in main');
    await user.type(goalBox(), '  fix the build  ');
    expect(startButton()).toBeEnabled();
    await user.click(startButton());
    const [created] = s.getSessions();
    expect(created).toMatchObject({
      projectId: project.id,
      projectName: 'app',
      goal: 'fix the build',
      agent: 'codex',
      worktree: false,
      branch: 'main',
    });
    expect(onCreated).toHaveBeenCalledWith(created!.id);
    expect(goalBox()).toHaveValue('');
    expect(s.getPrefs()).toMatchObject({ agent: 'codex', worktree: false });
  });

  it('Command+Enter starts and suppresses the newline', async () => {
    const s = await setup();
    const project = s.addProject(info('app'));
    render(<s.Composer project={project} />);
    fireEvent.change(goalBox(), { target: { value: 'go' } });
    const event = new KeyboardEvent('keydown', { key: 'Enter', metaKey: true, bubbles: true, cancelable: true });
    act(() => {
      goalBox().dispatchEvent(event);
    });
    expect(event.defaultPrevented).toBe(true);
    expect(s.getSessions().map((x) => x.goal)).toEqual(['go']);
    expect(startButton()).toHaveTextContent('Start in worktree');
  });
});

describe('the chosen agent', () => {
  it.each([
    ['not installed: says so', false, 'Codex is not installed: no codex program was found.'],
    ['installed: says nothing', true, null],
  ])('%s', async (_, installed, note) => {
    fakeDesk.respond('detect_agents', () => [
      { kind: 'codex', display_name: 'Codex', path: installed ? '/bin/codex' : null, version: null, installed },
    ]);
    const s = await setup(storedRecords({ prefs: { agent: 'codex' } }));
    render(<s.Composer project={s.addProject(info('app'))} />);
    if (note) expect(await screen.findByRole('note')).toHaveTextContent(note);
    else {
      await vi.waitFor(() => expect(fakeDesk.callsOf('detect_agents')).toHaveLength(1));
      expect(screen.queryByRole('note')).toBeNull();
    }
  });
});

describe('project menu', () => {
  it('opens at the chip, never closer than 300 px to the right edge, and picks a project', async () => {
    const s = await setup();
    const a = s.addProject(info('alpha'));
    const b = s.addProject(info('beta'));
    const onChange = vi.fn();
    render(<s.Composer project={a} onProjectChange={onChange} />);
    const chip = screen.getByRole('button', { name: 'alpha' });
    vi.spyOn(chip, 'getBoundingClientRect').mockReturnValue(new DOMRect(900, 100, 80, 26));
    window.innerWidth = 1024;
    await userEvent.setup().click(chip);
    expect(chip).toHaveAttribute('aria-expanded', 'true');
    const list = screen.getByRole('listbox');
    expect(list.style.left).toBe('724px');
    expect(list.style.top).toBe('132px');
    expect(screen.getByRole('option', { name: /alpha/ })).toHaveAttribute('aria-selected', 'true');
    await userEvent.setup().click(screen.getByRole('option', { name: /beta/ }));
    expect(onChange).toHaveBeenCalledWith(b);
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('closes on Escape, on a page scroll or a click beside it, but not on scrolling its own list', async () => {
    const s = await setup();
    const project = s.addProject(info('alpha'));
    render(<s.Composer project={project} onProjectChange={() => {}} />);
    const chip = screen.getByRole('button', { name: 'alpha' });
    const user = userEvent.setup();

    await user.click(chip);
    fireEvent.scroll(screen.getByRole('listbox'));
    expect(screen.getByRole('listbox')).toBeInTheDocument();
    fireEvent.scroll(document);
    expect(screen.queryByRole('listbox')).toBeNull();

    await user.click(chip);
    fireEvent.keyDown(window, { key: 'Escape' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(chip).toHaveAttribute('aria-expanded', 'false');

    await user.click(chip);
    await user.click(screen.getByTestId('composer-menu-layer'));
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('by keyboard: opens on the chosen project, the arrows reach every project, Enter picks, Escape goes back', async () => {
    const s = await setup();
    const projects = ['alpha', 'beta', 'gamma', 'delta', 'epsilon', 'zeta', 'eta', 'theta'].map((n) =>
      s.addProject(info(n)),
    );
    const onChange = vi.fn();
    render(<s.Composer project={projects[1]} onProjectChange={onChange} />);
    const user = userEvent.setup();
    const chip = screen.getByRole('button', { name: 'beta' });
    act(() => chip.focus());
    await user.keyboard('{Enter}');
    expect(screen.getByRole('option', { name: /beta/ })).toHaveFocus();
    await user.keyboard('{ArrowUp}{ArrowUp}');
    expect(screen.getByRole('option', { name: /theta/ })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    await waitFor(() => expect(chip).toHaveFocus());
    await user.keyboard('{Enter}{End}{ArrowUp}{Enter}');
    expect(onChange).toHaveBeenCalledWith(projects[6]);
    expect(goalBox()).toHaveFocus();
  });

  it('without onProjectChange the chip opens nothing', async () => {
    const s = await setup();
    const project = s.addProject(info('alpha'));
    render(<s.Composer project={project} size="inline" />);
    const chip = screen.getByRole('button', { name: 'alpha' });
    expect(chip).not.toHaveAttribute('aria-haspopup');
    await userEvent.setup().click(chip);
    expect(screen.queryByRole('listbox')).toBeNull();
  });
});

describe('the Background chip', () => {
  // The composer on a routed page, as the home page hosts it: onCreated opens the session.
  async function startOnPage(background: boolean) {
    const s = await setup(storedRecords({ prefs: { background } }));
    const project = s.addProject(info('app'));
    const onCreated = vi.fn();
    const router = createMemoryRouter(
      [
        { path: '/', element: <s.Composer project={project} onCreated={onCreated} /> },
        { path: '/session/:id', element: <div>session page</div> },
      ],
      { initialEntries: ['/'] },
    );
    render(<RouterProvider router={router} />);
    const user = userEvent.setup();
    await user.type(goalBox(), 'tidy the logs');
    await user.click(startButton());
    const [created] = s.getSessions();
    return { created: created!, onCreated, router, user };
  }
  const confirmation = () => screen.queryByTitle('Open the session');

  it('off: the host is told and no confirmation shows', async () => {
    const { created, onCreated } = await startOnPage(false);
    expect(onCreated).toHaveBeenCalledWith(created.id);
    expect(confirmation()).toBeNull();
  });

  it('on: creates the session, stays, and names it in a confirmation that opens it', async () => {
    const { created, onCreated, router, user } = await startOnPage(true);
    expect(created.goal).toBe('tidy the logs');
    expect(onCreated).not.toHaveBeenCalled();
    expect(router.state.location.pathname).toBe('/');
    expect(goalBox()).toHaveValue('');
    expect(confirmation()).toHaveTextContent('tidy the logs');
    await user.click(confirmation()!);
    expect(router.state.location.pathname).toBe(`/session/${created.id}`);
  });

  it('on: a second start names the newer session', async () => {
    const { router, user } = await startOnPage(true);
    await user.type(goalBox(), 'then the docs');
    await user.click(startButton());
    expect(confirmation()).toHaveTextContent('then the docs');
    expect(confirmation()).not.toHaveTextContent('tidy the logs');
    expect(router.state.location.pathname).toBe('/');
  });
});

describe('the Worktree chip where no worktree can be made', () => {
  it.each([
    ['a folder that is not a repository', { is_git: false }, undefined, 'Not a git repository'],
    ['a repository without a commit', {}, [], 'no commit yet'],
  ])('%s: the chip is off and says why, and sessions start in main', async (_, fields, log, why) => {
    const s = await setup();
    fakeDesk.respond('git_log', () => log);
    const project = s.addProject({ ...info('app'), ...fields });
    render(<s.Composer project={project} />);
    const chip = screen.getByRole('button', { name: /Worktree/ });
    await waitFor(() => expect(chip).toHaveAttribute('aria-disabled', 'true'));
    expect(chip).toHaveAttribute('aria-pressed', 'false');
    expect(chip.title).toContain(why);
    const user = userEvent.setup();
    await user.click(chip);
    expect(s.getPrefs().worktree).toBe(true);
    await user.type(goalBox(), 'tidy');
    expect(startButton()).toHaveTextContent('Start in main');
    await user.click(startButton());
    expect(s.getSessions()[0]).toMatchObject({ worktree: false, branch: 'main' });
  });

  it('a repository with a commit keeps the chip as the preference says', async () => {
    const s = await setup();
    fakeDesk.respond('git_log', () => [{ sha: 'a', short: 'a', subject: 's', author: 'x', timestamp: 1, refs: [] }]);
    const project = s.addProject(info('app'));
    render(<s.Composer project={project} />);
    await waitFor(() =>
      expect(fakeDesk.callsOf('git_log')).toEqual([{ cmd: 'git_log', args: { path: '/work/app', limit: 1 } }]),
    );
    const chip = screen.getByRole('button', { name: /Worktree/ });
    expect(chip).toHaveAttribute('aria-disabled', 'false');
    expect(chip).toHaveAttribute('aria-pressed', 'true');
    await userEvent.setup().type(goalBox(), 'tidy');
    fireEvent.click(startButton());
    expect(s.getSessions()[0]!.branch).toMatch(/^session\//);
  });
});
