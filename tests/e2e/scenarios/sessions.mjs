// A session from the composer to its deletion: the agent runs in the project folder with the goal,
// keys reach it, Stop and Restart, the shell beside it, the board's live preview, and Delete.
import { deleteOpenSession, GOAL_BOX, startFromComposer } from '../lib/composer.mjs';
import { expectEqual, expectMatch, expectTrue, waitFor } from '../lib/expect.mjs';
import { addProject } from '../lib/records.mjs';
import { gitFolder } from '../lib/repos.mjs';
import { typeLine, waitForTerminal } from '../lib/terminal.mjs';

const running = (app) => app.invoke('pty_running');

export const tests = [
  {
    name: 'a session runs the agent with its goal, restarts bare, opens a shell and is deleted',
    timeout: 180000,
    async run(sandbox) {
      const folder = gitFolder(sandbox, 'shop');

      const app = await sandbox.launch();
      await app.passOnboarding();
      const project = await addProject(app, folder);
      await app.reload();
      expectEqual(project.path, folder, 'the inspected project path');

      await app.waitForSelector(GOAL_BOX);
      await app.capture('home');
      const id = await startFromComposer(app, '  tidy the cart code  ');

      const first = await waitForTerminal(app, /terminal: \S+-agent/, 'the agent starts');
      expectEqual(
        first.split('\n').filter((line) => line.startsWith('arg: ')),
        ['arg: [tidy the cart code]'],
        'the agent gets the trimmed goal as its one argument',
      );
      expectMatch(first, new RegExp(`cwd: ${folder}\\n`), 'the agent runs in the project folder');
      expectMatch(first, new RegExp(`terminal: ${id}-agent`), 'the agent terminal id');

      await typeLine(app, 'ship it');
      await waitForTerminal(app, /read: \[ship it\]/, 'typed keys reach the agent');
      await app.capture('session');

      await app.click('button[title="Stop the agent"]');
      await waitFor(() => app.text('main'), {
        accept: (text) => /Process exited · /.test(text ?? ''),
        what: 'the exited panel after Stop',
        expected: 'Process exited · <age>',
      });
      expectTrue(
        !(await running(app)).includes(`${id}-agent`),
        'Stop ends the agent',
        'not running',
        await running(app),
      );

      await app.click('button*=Restart claude');
      const again = await waitForTerminal(app, /terminal: \S+-agent/, 'the agent starts again');
      expectEqual(
        again.split('\n').filter((line) => line.startsWith('arg: ')),
        [],
        'a restart passes no goal',
      );

      await app.click('button=Shell');
      const shell = await app.invoke('default_shell');
      await waitFor(() => running(app), {
        accept: (ids) => ids.includes(`${id}-shell`),
        what: 'the shell terminal runs',
        expected: `${id}-shell among the running ids`,
      });
      await typeLine(app, 'echo "shel:$0"');
      await waitForTerminal(app, new RegExp(`\\nshel:${shell}`), 'the shell is the default shell');
      expectTrue(
        (await running(app)).includes(`${id}-agent`),
        'the agent keeps running beside the shell',
        'running',
        await running(app),
      );

      await app.click('header.titlebar a[href="/sessions"]');
      await app.waitForPath('/sessions');
      const preview = await waitFor(() => app.text('[data-testid="tile-preview"]'), {
        accept: (text) => /stand-in claude ready/.test(text ?? ''),
        timeout: 8000,
        what: 'the tile previews the agent output',
        expected: 'text with "stand-in claude ready"',
      });
      expectMatch(preview, /terminal: .*-agent/, 'the preview shows the agent, not the shell');
      await app.capture('sessions');

      await app.click(`[role="button"].tile`);
      await app.waitForPath(`/session/${id}`);
      await deleteOpenSession(app);
      const left = await running(app);
      expectTrue(
        !left.includes(`${id}-agent`) && !left.includes(`${id}-shell`),
        'Delete session stops both terminals',
        'neither terminal running',
        left,
      );
      expectEqual(JSON.parse(await app.localStorage('vorn.sessions.v1')), [], 'the session is gone from the store');
    },
  },
];
