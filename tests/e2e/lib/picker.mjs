// The desktop's folder picker driven with real X input. No portal runs in the sandbox, so the picker is
// GTK's own file chooser dialog, a top-level window of the program.
//
// Why each step is as it is:
// - No window manager: the dialog gets keyboard focus only from the pointer (PointerRoot focus), so the
//   pointer is moved into it and clicked there. Events aimed with `xdotool key --window` are synthetic
//   and GTK drops them.
// - The dialog opens on "Recent", where a typed folder does not make "Open" sensitive and Return does
//   nothing; Alt+Home switches it to the home folder first.
// - Typing the path lets the location entry's inline completion insert a shared prefix that the next
//   typed key does not replace ("/tmp/v" becomes "/tmp/vorn-orn-…"), so the path is pasted whole
//   from a clipboard owned by xclip.
// - After the paste the entry may hold a completed "/" (selected). Return moves the cursor past it, which
//   completes the folder's only child (".git/") before the dialog answers; the "_Open" button's mnemonic
//   (Alt+O, the sandbox runs in the C locale) accepts the entry as it stands.
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { waitFor, Failure } from './expect.mjs';
import { waitUntil } from './processes.mjs';
import { xdotool } from './app.mjs';

function xdo(sandbox, args) {
  execFileSync('xdotool', args, { env: sandbox.env(), stdio: ['ignore', 'ignore', 'pipe'] });
}

function viewable(sandbox, windowId) {
  try {
    const out = execFileSync('xwininfo', ['-id', String(windowId)], {
      env: sandbox.env(),
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    return /Map State:\s+IsViewable/.test(out);
  } catch {
    return false; // destroyed
  }
}

function geometry(sandbox, windowId) {
  const out = execFileSync('xwininfo', ['-id', String(windowId)], { env: sandbox.env(), encoding: 'utf8' });
  const field = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)?.[1]);
  return { width: field('Width'), height: field('Height') };
}

// The program's visible top-level windows.
export function visibleWindows(app) {
  return xdotool(app.sandbox, ['search', '--onlyvisible', '--pid', String(app.pid()), '--name', '.'])
    .split('\n')
    .filter(Boolean)
    .map(Number);
}

// Starts `pick_folder` from the page without waiting for it; its outcome is kept in the page under `key`.
// (An undefined answer is marked, as WebDriver would hand it back as null.)
export async function startPick(app, key) {
  await app.execute((name) => {
    const picks = ((window.__e2e ??= { logs: {} }).picks ??= {});
    picks[name] = null;
    window.__DESK__.invoke('pick_folder', {}).then(
      (value) => (picks[name] = { ok: true, value: value === undefined ? '(undefined)' : value }),
      (error) => (picks[name] = { ok: false, rejection: String(error) }),
    );
  }, key);
}

export function pickOutcome(app, key) {
  return app.execute((name) => window.__e2e?.picks?.[name] ?? null, key);
}

export function waitForPickOutcome(app, key, timeout = 10000) {
  return waitFor(() => pickOutcome(app, key), {
    timeout,
    what: `the answer of pick_folder "${key}"`,
    expected: '{ ok, value } or { ok: false, rejection }',
  });
}

// Waits for a picker window that is not among `known` (the program's windows before it was asked for).
export async function waitForPicker(app, known, timeout = 10000) {
  const found = await waitFor(() => visibleWindows(app).filter((id) => !known.includes(id)), {
    accept: (ids) => ids.length > 0,
    timeout,
    what: 'a new top-level window of the program (the folder picker)',
    expected: 'one window id',
  });
  return found[0];
}

// Moves the dialog; without a window manager the request is granted as asked.
export function movePicker(app, windowId, x, y) {
  xdo(app.sandbox, ['windowmove', String(windowId), String(x), String(y)]);
}

// Pointer into the dialog's bottom bar, beside the buttons, and a click there: focus, nothing else.
function focus(app, windowId) {
  const { height } = geometry(app.sandbox, windowId);
  xdo(app.sandbox, ['mousemove', '--window', String(windowId), '40', String(height - 20), 'click', '1']);
}

async function waitClosed(app, windowId) {
  const closed = await waitUntil(() => !viewable(app.sandbox, windowId), 10000);
  if (!closed) throw new Failure('the folder picker closes', 'the dialog gone', `window ${windowId} still shown`);
}

// Chooses `folder` in the picker window `windowId`: home view, location entry, the path pasted, Open.
export async function chooseFolder(app, windowId, folder) {
  const { sandbox } = app;
  const clip = sandbox.processes.start('xclip', ['-selection', 'clipboard', '-verbose', '-loops', '1', '-i'], {
    env: sandbox.env(),
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  clip.child.stdin.end(folder);
  // xclip owns the selection once it says it waits for requests; a paste before that would find nothing.
  const owns = await waitUntil(() => /Waiting for/.test(clip.stdout + clip.stderr), 5000);
  if (!owns) throw new Failure('xclip owns the clipboard', 'its "Waiting for" line', clip.stdout + clip.stderr);
  focus(app, windowId);
  xdo(sandbox, ['key', 'alt+Home', 'ctrl+l']);
  // The location entry takes focus a moment after Ctrl+L; a paste before that is lost, so it is repeated
  // until xclip has served it (with one loop it ends then, and later pastes find no clipboard). Keys sent
  // after that reach GTK after the text.
  let served = false;
  for (let attempt = 0; attempt < 10 && !served; attempt++) {
    xdo(sandbox, ['key', 'ctrl+v']);
    served = await waitUntil(() => clip.child.exitCode !== null, 500);
  }
  if (!served) throw new Failure('the picker pastes the path', 'xclip asked for the clipboard once', 'never asked');
  xdo(sandbox, ['key', 'alt+o']);
  await waitClosed(app, windowId);
}

// Closes the picker window `windowId` with Escape.
export async function cancelPicker(app, windowId) {
  focus(app, windowId);
  xdo(app.sandbox, ['key', 'Escape']);
  await waitClosed(app, windowId);
}

// The whole user path: `trigger` makes the page ask for a folder (a button click), then `folder` is chosen
// in the picker that opens. `folder` may be relative to the sandbox's HOME.
export async function pickThroughDialog(app, trigger, folder) {
  const known = visibleWindows(app);
  await trigger();
  const windowId = await waitForPicker(app, known);
  await chooseFolder(app, windowId, path.resolve(app.sandbox.home, folder));
}
