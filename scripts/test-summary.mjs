// Adds up the suites' result files into one closing line.
import fs from 'node:fs';
import path from 'node:path';

const dir = process.argv[2];
let passed = 0;
let failed = 0;

const native = path.join(dir, 'native.xml');
if (fs.existsSync(native)) {
  const xml = fs.readFileSync(native, 'utf8');
  for (const m of xml.matchAll(/<testcase\b[^>]*?(\/>|>([\s\S]*?)<\/testcase>)/g)) {
    const body = m[2] ?? '';
    if (/status="(fail|notrun)"/.test(m[0]) || /<failure|<error/.test(body)) failed++;
    else if (!/status="disabled"|<skipped/.test(m[0])) passed++;
  }
}

const web = path.join(dir, 'web.json');
if (fs.existsSync(web)) {
  const r = JSON.parse(fs.readFileSync(web, 'utf8'));
  passed += r.numPassedTests ?? 0;
  failed += (r.numFailedTests ?? 0) + (r.numRuntimeErrorTestSuites ?? 0);
}

const e2e = path.join(dir, 'e2e.json');
if (fs.existsSync(e2e)) {
  const r = JSON.parse(fs.readFileSync(e2e, 'utf8'));
  passed += r.passed ?? 0;
  failed += r.failed ?? 0;
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed > 0 ? 1 : 0);
