// Terminals driven from the page through the bridge: the output stream on a channel, input, size,
// the recent output, the kill, and quitting with terminals still running.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { commandLine, markedPids, waitUntil } from '../lib/processes.mjs';

const exits = (messages) => messages.filter((m) => m.type === 'Exit');

// Live stand-in agent processes of the sandbox.
function agentPids(sandbox) {
  return markedPids(sandbox.tag).filter((pid) => /\/bin\/(claude|codex)\b/.test(commandLine(pid)));
}

function projectFolder(sandbox) {
  const folder = path.join(sandbox.home, 'work', 'shop');
  mkdirSync(folder, { recursive: true });
  return folder;
}

export const tests = [
  {
    name: 'a terminal streams its output, takes input and a new size, tails and is killed',
    async run(sandbox) {
      const folder = projectFolder(sandbox);
      const app = await sandbox.launch();
      const id = 's1-agent';
      const spawned = await app.spawnTerminal({
        id,
        cwd: folder,
        program: 'claude',
        args: ['fix the login bug'],
        cols: 100,
        rows: 30,
      });
      expectEqual(spawned, { ok: true, value: null }, 'pty_spawn of the stand-in claude');
      await app.capture('start');

      const start = await app.waitForOutput(id, new RegExp(`terminal: ${id}`));
      const lines = start.split(/\r?\n/);
      expectEqual(
        lines.filter((l) => l.startsWith('arg: ')),
        ['arg: [fix the login bug]'],
        'the arguments the agent got',
      );
      expectTrue(lines.includes(`cwd: ${folder}`), 'the folder the agent runs in', `cwd: ${folder}`, lines);
      expectEqual(await app.invoke('pty_running'), [id], 'pty_running while it runs');
      expectEqual(await app.invoke('pty_alive', { id }), true, 'pty_alive while it runs');

      expectEqual(await app.invoke('pty_write', { id, data: 'hello there\r' }), null, 'pty_write');
      await app.waitForOutput(id, /read: \[hello there\]/);
      await app.invoke('pty_write', { id, data: 'size\r' });
      await app.waitForOutput(id, /size: 30 100/);
      expectEqual(await app.invoke('pty_resize', { id, cols: 120, rows: 40 }), null, 'pty_resize');
      await app.invoke('pty_write', { id, data: 'size\r' });
      const output = await app.waitForOutput(id, /size: 40 120/);

      const tail = Buffer.from(await app.invoke('pty_tail', { id }), 'base64').toString();
      expectTrue(tail.length > 0 && output.endsWith(tail), 'pty_tail', 'a suffix of the streamed output', tail);
      expectTrue(tail.includes('size: 40 120'), 'pty_tail holds the latest output', 'size: 40 120', tail);
      expectEqual(exits(await app.messages(id)), [], 'Exit messages while it runs');

      const pids = agentPids(sandbox);
      expectEqual(pids.length, 1, 'stand-in processes running');
      expectEqual(await app.invoke('pty_kill', { id }), null, 'pty_kill');
      const after = await waitFor(() => app.messages(id), {
        accept: (m) => exits(m).length > 0,
        what: 'the channel after the kill',
        expected: 'an Exit message',
      });
      expectEqual(after.at(-1), { type: 'Exit', code: null }, 'the last message on the channel');
      expectEqual(exits(after).length, 1, 'Exit messages after the kill');
      expectTrue(
        await waitUntil(() => agentPids(sandbox).length === 0, 30000),
        'the stand-in after the kill',
        'gone',
        pids,
      );
      const gone = {
        alive: await app.invoke('pty_alive', { id }),
        tail: await app.invoke('pty_tail', { id }),
        running: await app.invoke('pty_running'),
        write: await app.settle('pty_write', { id, data: 'x' }),
        resize: await app.settle('pty_resize', { id, cols: 80, rows: 24 }),
      };
      expectEqual(
        gone,
        {
          alive: false,
          tail: null,
          running: [],
          write: { ok: false, rejection: 'no such pty' },
          resize: { ok: false, rejection: 'no such pty' },
        },
        'the terminal commands after the kill',
      );
    },
  },
  {
    name: 'a terminal whose program ends stays readable and counts as stopped',
    async run(sandbox) {
      const folder = projectFolder(sandbox);
      const app = await sandbox.launch();
      const id = 's2-agent';
      await app.spawnTerminal({ id, cwd: folder, program: 'codex', args: [] });
      const start = await app.waitForOutput(id, /terminal: s2-agent/);
      expectEqual(
        start.split(/\r?\n/).filter((l) => l.startsWith('arg: ')),
        [],
        'arguments of a bare start',
      );
      await app.invoke('pty_write', { id, data: 'exit\r' });
      const messages = await waitFor(() => app.messages(id), {
        accept: (m) => exits(m).length > 0,
        what: 'the channel after the program ends',
        expected: 'an Exit message',
      });
      expectEqual(exits(messages), [{ type: 'Exit', code: null }], 'Exit messages');
      expectEqual(await app.invoke('pty_alive', { id }), false, 'pty_alive after the end');
      expectEqual(await app.invoke('pty_running'), [], 'pty_running after the end');
      const tail = Buffer.from((await app.invoke('pty_tail', { id })) ?? '', 'base64').toString();
      expectTrue(tail.includes('stand-in codex bye'), 'pty_tail after the end', 'the last output', tail);
      const spawn = await app.spawnTerminal({ id: 's3-agent', cwd: folder, program: 'no-such-agent', args: [] });
      expectTrue(
        !spawn.ok && typeof spawn.rejection === 'string' && spawn.rejection.startsWith('spawn no-such-agent: '),
        'pty_spawn of a program that does not exist',
        '"spawn no-such-agent: …"',
        spawn,
      );
    },
  },
  {
    name: 'app_quit with three live terminals ends the process with 0 and leaves no child behind',
    async run(sandbox) {
      const folder = projectFolder(sandbox);
      const app = await sandbox.launch();
      const terminals = [
        { id: 'q1-agent', program: 'claude', args: ['one'] },
        { id: 'q2-agent', program: 'codex', args: ['two'] },
        { id: 'q1-shell', program: 'claude', args: [] },
      ];
      for (const t of terminals) {
        expectEqual(await app.spawnTerminal({ ...t, cwd: folder }), { ok: true, value: null }, `pty_spawn ${t.id}`);
      }
      for (const t of terminals) await app.waitForOutput(t.id, new RegExp(`terminal: ${t.id}`));
      expectEqual((await app.invoke('pty_running')).sort(), terminals.map((t) => t.id).sort(), 'pty_running');
      const children = agentPids(sandbox);
      expectEqual(children.length, 3, 'stand-in processes before the quit');
      const code = await app.quit();
      expectEqual(code, 0, 'the exit status after app_quit');
      const left = agentPids(sandbox);
      expectEqual(
        left.map((pid) => commandLine(pid)),
        [],
        'terminal children left after the quit',
      );
    },
  },
];
