// A Vitest reporter that records the errors raised outside any test (an unhandled rejection, a throw from a
// timer), which Vitest's JSON report leaves out. Writes {"unhandledErrors": [...]} to $VORN_WEB_ERRORS.
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

export default class UnhandledErrorsReporter {
  onTestRunEnd(_modules, errors) {
    const file = process.env.VORN_WEB_ERRORS;
    if (!file) return;
    const unhandledErrors = errors.map((e) => ({ name: e?.name ?? 'Error', message: String(e?.message ?? e) }));
    mkdirSync(path.dirname(file), { recursive: true });
    writeFileSync(file, JSON.stringify({ unhandledErrors }));
  }
}
