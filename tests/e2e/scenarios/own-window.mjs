// The window stays the program's own: what is dropped on it is typed into a terminal or ignored,
// nothing takes the page to another address, a frame inside the page gets no answer from the
// bridge, and the pages work under their content policy.
import { chmodSync, mkdirSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { dragUris } from '../lib/drag.mjs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';
import { xwininfo } from '../lib/app.mjs';
import { storedProject, storedSession, storeRecords } from '../lib/records.mjs';
import { HOST, terminalText, waitForTerminal } from '../lib/terminal.mjs';

// One project folder with one stored session on it, the page loaded again on that session.
async function openSession(app, sandbox, files = {}) {
  const folder = path.join(sandbox.home, 'work', 'shop');
  mkdirSync(folder, { recursive: true });
  for (const [name, text] of Object.entries(files)) writeFileSync(path.join(folder, name), text);
  await storeRecords(app, {
    projects: [storedProject({ name: 'shop', path: folder, is_git: false, branch: null }, 'p1', 1)],
    sessions: [storedSession('s1', 'p1', 'shop', 'read the dropped paths')],
  });
  await app.open('/session/s1');
  await waitForTerminal(app, /stand-in claude ready/, 'the agent starts in its terminal');
  return folder;
}

// Where the page's point (x, y) is on the X screen.
async function screenPoint(app, point) {
  const frame = xwininfo(app.sandbox, await app.windowId());
  return { x: frame.x + point.x, y: frame.y + point.y };
}

const centreOf = (app, selector) =>
  app.execute((s) => {
    const r = document.querySelector(s).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);

const address = (app) => app.execute(() => ({ href: location.href, bridge: typeof window.__DESK__?.invoke }));

// The mode of `dir` and of everything below it, by path relative to `dir`.
function modesBelow(dir, at = '.') {
  const modes = { [at]: (statSync(path.join(dir, at)).mode & 0o777).toString(8) };
  for (const entry of readdirSync(path.join(dir, at), { withFileTypes: true })) {
    const rel = path.join(at, entry.name);
    if (entry.isDirectory()) Object.assign(modes, modesBelow(dir, rel));
    else if (entry.isFile()) modes[rel] = (statSync(path.join(dir, rel)).mode & 0o777).toString(8);
  }
  return modes;
}

export const tests = [
  {
    name: 'files and a link dragged through X onto the terminal are typed quoted; elsewhere a drop does nothing',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      const folder = await openSession(app, sandbox, {
        "notes it's.md": '# notes\n',
        'page.html': '<script>document.title = "dropped page ran"</script>',
      });
      const before = await address(app);
      const notes = pathToFileURL(path.join(folder, "notes it's.md")).href;
      const page = pathToFileURL(path.join(folder, 'page.html')).href;
      const link = 'https://example.com/a?b=1&c=2';

      // Dropped on the title bar first: nothing opens, nothing is typed.
      await dragUris(sandbox, [page], await screenPoint(app, await centreOf(app, 'header.titlebar')));
      await dragUris(sandbox, [notes, link, page], await screenPoint(app, await centreOf(app, HOST)));
      const typed = `'${folder}/notes it'\\''s.md' 'https://example.com/a?b=1&c=2' ${folder}/page.html `;
      // Echoed by the terminal, perhaps wrapped over two rows.
      await waitFor(async () => (await terminalText(app))?.replaceAll('\n', '') ?? '', {
        accept: (text) => text.includes(`${folder}/page.html`),
        what: 'the dropped paths are echoed by the terminal',
        expected: 'the last dropped path',
      });
      await app.invoke('pty_write', { id: 's1-agent', data: '\r' });
      await waitForTerminal(app, /read: \[/, 'the agent reads the line');
      const read = await app.execute((host) => {
        const buffer = document.querySelector(host).terminal.buffer.active;
        // A long line wraps: its rows are joined back whole, spaces at a row's end included.
        let text = '';
        for (let i = 0; i < buffer.length; i++) {
          const wrapsOn = buffer.getLine(i + 1)?.isWrapped ?? false;
          text += buffer.getLine(i).translateToString(!wrapsOn) + (wrapsOn ? '' : '\n');
        }
        return text.match(/read: \[.*?\]/)?.[0] ?? null;
      }, HOST);
      expectEqual(read, `read: [${typed}]`, 'the one line the drops typed, as the agent read it');
      expectEqual(await address(app), before, 'the page after both drops');
      expectTrue(
        (await app.execute(() => document.title)) === 'Vorn',
        'the dropped HTML file never ran',
        'the title "Vorn"',
        await app.execute(() => document.title),
      );
      await app.capture('after-drops');
    },
  },
  {
    name: 'a script, a form, a link and a new window cannot take the window to another address',
    async run(sandbox) {
      const app = await sandbox.launch({ env: { VORN_LOG: 'desk=warn' } });
      await app.passOnboarding();
      const before = await address(app);
      // WebKit itself keeps a page from opening a local file: that one never reaches the window,
      // and the page must still be there after it.
      await app.execute(() => {
        location.href = 'file:///etc/hostname';
      });
      // The others are refused where the window decides, which says so in its log.
      const log = () => app.driver.record.stdout + app.driver.record.stderr;
      const refused = (target) =>
        waitFor(() => log().includes(`refused to open ${target}`), {
          what: `the window refuses ${target}`,
          expected: `"refused to open ${target}" in the log`,
        });
      const away = 'http://example.invalid';
      await app.execute((t) => {
        location.href = t;
      }, `${away}/script`);
      await refused(`${away}/script`);
      await app.execute(() => {
        location.href = 'data:text/html,<p>away</p>';
      });
      await refused('data:text/html,<p>away</p>');
      await app.execute((t) => {
        const form = document.createElement('form');
        form.action = t;
        form.method = 'post';
        document.body.append(form);
        form.submit();
      }, `${away}/form`);
      await refused(`${away}/form`);
      for (const [name, blank] of [
        ['link', false],
        ['new-window', true],
      ]) {
        await app.execute(
          (t, b) => {
            const link = document.createElement('a');
            link.href = t;
            link.id = 'e2e-away';
            link.textContent = 'away';
            link.style.cssText = 'position:fixed;left:300px;top:300px;z-index:99999;background:#fff';
            if (b) link.target = '_blank';
            document.getElementById('e2e-away')?.remove();
            document.body.append(link);
          },
          `${away}/${name}`,
          blank,
        );
        await app.click('#e2e-away'); // a real click, as a user's
        await refused(`${away}/${name}`);
      }
      expectEqual(
        await app.execute(() => window.open('http://example.invalid/open')),
        null,
        'window.open from a script',
      );
      expectEqual(await address(app), before, 'the page after every attempt');
      expectEqual(await app.invoke('pty_running'), [], 'the bridge still answers the page');
    },
  },
  {
    name: 'a frame added to the page gets no bridge and no answer from the native side',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      const seen = await app.executeAsync(function (done) {
        // Without an address: its empty document is there as soon as it is in the page.
        const frame = document.createElement('iframe');
        document.body.append(frame);
        (async () => {
          const w = frame.contentWindow;
          const handler = w.webkit?.messageHandlers?.desk;
          const ask = async (message) => {
            try {
              return JSON.parse(await handler.postMessage(message));
            } catch (e) {
              return { thrown: String(e) };
            }
          };
          done({
            bridge: typeof w.__DESK__,
            handler: handler !== undefined,
            call: await ask({ cmd: 'pty_running', args: '{}' }),
            guessed: await ask({ cmd: 'pty_running', args: '{}', key: '0'.repeat(32) }),
            pull: await ask({ cmd: '__desk__|channels', ack: '', closed: '' }),
          });
        })();
      });
      const refused = { ok: false, error: "commands are served only to the main frame of the application's own pages" };
      expectEqual(
        seen,
        { bridge: 'undefined', handler: true, call: refused, guessed: refused, pull: [] },
        'what a frame inside the page can reach',
      );
      expectEqual(await app.invoke('pty_running'), [], 'the main frame is still answered');
    },
  },
  {
    name: 'under the content policy the board, a terminal and an SVG preview work',
    async run(sandbox) {
      const app = await sandbox.launch();
      await app.passOnboarding();
      const svg =
        '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20" fill="#e55"/></svg>';
      await openSession(app, sandbox, { 'mark.svg': svg });
      expectEqual(await app.violations(), [], 'what the policy refused the session page');

      await app.navigate('/sessions');
      await app.waitForSelector('[data-testid="tile-goal"]');
      await app.navigate('/project/p1');
      await app.click('button.tab=Files');
      await app.click('button.treerow[title="mark.svg"]');
      const image = await waitFor(
        () =>
          app.execute(() => {
            const img = document.querySelector('img[src^="data:image/svg+xml"]');
            return img && img.complete ? { width: img.naturalWidth, height: img.naturalHeight } : null;
          }),
        { what: 'the SVG preview loads', expected: 'a loaded data: image' },
      );
      expectEqual(image, { width: 40, height: 20 }, 'the previewed SVG');
      await app.capture('svg-preview');
      expectEqual(await app.violations(), [], 'what the policy refused the board and the project page');

      // The policy holds: a script written into the page does not run, and is reported.
      const ran = await app.execute(() => {
        const script = document.createElement('script');
        script.textContent = 'window.__e2eInlineRan = true;';
        document.body.append(script);
        return window.__e2eInlineRan === true;
      });
      expectEqual(ran, false, 'an inline script added to the page ran');
      await waitFor(() => app.violations(), {
        accept: (v) => v.length === 1 && v[0].startsWith('script-src'),
        what: 'the refused inline script is reported',
        expected: 'one script-src violation',
      });
    },
  },
  {
    name: "the data and cache folders and every file in them are the user's alone",
    async run(sandbox) {
      const data = path.join(sandbox.home, '.local/share/dev.vornlabs.app.vorn');
      const cache = path.join(sandbox.home, '.cache/dev.vornlabs.app.vorn');
      // What an earlier run left readable to others is closed too.
      mkdirSync(path.join(data, 'old'), { recursive: true, mode: 0o755 });
      writeFileSync(path.join(data, 'old', 'left.db'), 'x', { mode: 0o644 });
      chmodSync(data, 0o755);
      const app = await sandbox.launch();
      await app.passOnboarding();
      await app.execute(() => localStorage.setItem('vorn.prefs.v1', JSON.stringify({ theme: 'light' })));
      expectEqual(await app.quit(), 0, 'the exit status');
      for (const dir of [data, cache]) {
        const modes = modesBelow(dir);
        const open = Object.entries(modes).filter(([, mode]) => mode !== '700' && mode !== '600');
        expectEqual(open, [], `what of ${path.basename(path.dirname(dir))}/dev.vornlabs.app.vorn others may read`);
        expectTrue(Object.keys(modes).length > 1 || dir === cache, `files in ${dir}`, 'some', modes);
      }
    },
  },
];
