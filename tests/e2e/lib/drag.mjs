// A real drag through X, as a file manager makes one: a small GTK window drags URIs, and XTEST
// pointer input (xdotool) presses on it, carries the drag to a point and lets go there.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, statSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { waitFor } from './expect.mjs';
import { xdotool } from './app.mjs';
import { sleep } from './processes.mjs';

const SOURCE = fileURLToPath(new URL('../tools/drag-source.c', import.meta.url));

// Built beside the program under test, again whenever the source is newer.
function dragSourceProgram(sandbox) {
  const dir = path.join(path.dirname(path.dirname(sandbox.binary)), 'e2e-tools');
  const program = path.join(dir, 'drag-source');
  if (!existsSync(program) || statSync(program).mtimeMs < statSync(SOURCE).mtimeMs) {
    mkdirSync(dir, { recursive: true });
    const flags = execFileSync('pkg-config', ['--cflags', '--libs', 'gtk+-3.0'], { encoding: 'utf8' })
      .trim()
      .split(/\s+/);
    execFileSync('cc', ['-O1', '-o', program, SOURCE, ...flags], { stdio: ['ignore', 'ignore', 'pipe'] });
  }
  return program;
}

// Drags `uris` from a source window at (sourceX, sourceY) on the screen to the screen point `to`
// and drops them there.
export async function dragUris(sandbox, uris, to, { sourceX = 1700, sourceY = 40 } = {}) {
  const source = sandbox.processes.start(dragSourceProgram(sandbox), [String(sourceX), String(sourceY), ...uris], {
    env: sandbox.env(),
  });
  await waitFor(() => source.stdout.includes('ready'), { what: 'the drag source window', expected: 'shown' });
  const from = { x: sourceX + 60, y: sourceY + 60 };
  const move = (p) => xdotool(sandbox, ['mousemove', '--sync', String(Math.round(p.x)), String(Math.round(p.y))]);
  move(from);
  xdotool(sandbox, ['mousedown', '1']);
  // Past GTK's drag threshold, then across in steps, as a hand moves: each step is an XDND position.
  for (let i = 1; i <= 12; i++) {
    move({ x: from.x + ((to.x - from.x) * i) / 12, y: from.y + ((to.y - from.y) * i) / 12 });
    await sleep(40);
  }
  move(to);
  await sleep(100);
  xdotool(sandbox, ['mouseup', '1']);
  await waitFor(() => source.stdout.includes('ended'), { what: 'the drag ends', expected: 'the source says ended' });
}
