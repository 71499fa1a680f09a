// What the framework gives the pages: asset serving under the content-security policy, and the
// permission check of its built-in commands.
import { CONTENT_POLICY } from '../lib/app.mjs';
import { expectEqual, expectTrue, waitFor } from '../lib/expect.mjs';

export const tests = [
  {
    name: 'an unknown path is served as index.html, and every page and asset carries the content policy',
    async run(sandbox) {
      const app = await sandbox.launch();
      const served = await app.executeAsync(function (done) {
        const get = (p) =>
          fetch(p).then(async (r) => ({
            status: r.status,
            csp: r.headers.get('content-security-policy'),
            text: await r.text(),
          }));
        const script = document.querySelector('script[src]').getAttribute('src');
        const style = document.querySelector('link[rel="stylesheet"]').getAttribute('href');
        Promise.all([get('/index.html'), get('/sessions'), get('/settings'), get(script), get(style)]).then(
          ([index, sessions, settings, js, css]) =>
            done({
              indexStatus: index.status,
              sessionsStatus: sessions.status,
              sessionsIsIndex: sessions.text === index.text,
              settingsIsIndex: settings.text === index.text,
              headers: [index.csp, sessions.csp, settings.csp, js.csp, css.csp],
              meta: document.querySelector('meta[http-equiv="Content-Security-Policy" i]') !== null,
            }),
          (error) => done({ error: String(error) }),
        );
      });
      expectEqual(
        served,
        {
          indexStatus: 200,
          sessionsStatus: 200,
          sessionsIsIndex: true,
          settingsIsIndex: true,
          headers: Array(5).fill(CONTENT_POLICY),
          meta: false,
        },
        'what /index.html, /sessions and /settings are answered with',
      );
      // the page opened straight on a route renders that route
      await app.passOnboarding();
      await app.open('/sessions');
      expectEqual(await app.path(), '/sessions', 'the route of a page opened on /sessions');
      await waitFor(() => app.exists('header.titlebar a[href="/sessions"].active'), {
        what: 'the Sessions link is the active one',
        expected: true,
      });
      await app.capture('sessions-opened-directly');
    },
  },
  {
    name: 'built-in commands: queries are answered, window changes and dialogs are refused by name',
    async run(sandbox) {
      const app = await sandbox.launch();
      expectEqual(await app.settle('plugin:window|title'), { ok: true, value: 'Vorn' }, 'the title query');
      expectEqual(await app.settle('pty_running'), { ok: true, value: [] }, 'pty_running on a fresh start');
      const refused = [
        ['plugin:window|show', {}],
        ['plugin:window|set_size', { value: { Logical: { width: 400, height: 300 } } }],
        ['plugin:window|start_dragging', {}],
        ['plugin:dialog|message', { message: 'hello' }],
        ['plugin:dialog|save', {}],
      ];
      for (const [command, args] of refused) {
        const outcome = await app.settle(command, args);
        expectTrue(
          !outcome.ok && typeof outcome.rejection === 'string' && outcome.rejection.includes(command),
          `${command} from the main window`,
          'refused with a text naming the command',
          outcome,
        );
      }
      const size = await app.invoke('plugin:window|inner_size');
      expectEqual(size, { width: 1360, height: 860 }, 'the window size after the refused set_size');
    },
  },
];
