// Code run in the program's page goes to the WebDriver as script text, which the driver evaluates:
// the page's content policy (`script-src 'self'`) refuses the page any evaluation of text of its
// own, so nothing here may build code in the page with `new Function` or eval.
import { sleep } from '../../tests/e2e/lib/processes.mjs';

// Runs `body` (a function of the page, or the text of one, given window.benchUi and `args`,
// answering a promise) in the page; started, then its answer fetched every `pollMs`, so that no
// driver call waits long.
export async function inPage(app, body, args = {}, { pollMs = 100 } = {}) {
  await app.execute(
    `window.__benchStep = null;
    Promise.resolve((${body.toString()})(window.benchUi, ${JSON.stringify(args)})).then(
      (value) => (window.__benchStep = { ok: true, value }),
      (e) => (window.__benchStep = { ok: false, message: String(e) }),
    );`,
  );
  for (;;) {
    const r = await app.execute(() => window.__benchStep);
    if (r) {
      if (!r.ok) throw new Error(`in the page: ${r.message}`);
      return r.value;
    }
    await sleep(pollMs);
  }
}

// A UMD bundle's text run at the page's top level with no module system in sight, its exports put
// on window[name].
export const umdScript = (name, text) =>
  `window[${JSON.stringify(name)}] = (() => {
    const module = { exports: {} };
    (function (exports, module, define) {
${text}
    }).call(window, module.exports, module, undefined);
    return module.exports;
  })();`;
