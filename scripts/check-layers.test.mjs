// The include order of the native side: the check on a small clean tree, on that tree with one include
// against the order added, and on the real tree.
import { strict as assert } from 'node:assert';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';

import { LAYERS, checkLayers, reachable } from './check-layers.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..');
const clean = path.join(here, 'fixtures/layers');
const check = path.join(here, 'check-layers.mjs');

// The clean tree again in a folder of its own, with `file` added holding `text`.
const made = [];
function treeWith(file, text) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'layers-'));
  made.push(dir);
  fs.cpSync(clean, dir, { recursive: true });
  fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
  fs.writeFileSync(path.join(dir, file), text);
  return dir;
}
after(() => {
  for (const dir of made) fs.rmSync(dir, { recursive: true, force: true });
});

const includes = (...targets) => targets.map((target) => `#include "${target}"\n`).join('');

describe('check-layers', () => {
  it('passes a tree whose includes all go down, desk through its public headers', () => {
    assert.deepEqual(checkLayers(clean), []);
  });

  it('names each include against the order with its file and line', () => {
    const cases = [
      {
        what: 'a subsystem including the call layer',
        file: 'src/git/lane.cpp',
        text: includes('git/run.h', 'calls/router.h'),
        problem: 'src/git/lane.cpp:2: git includes "calls/router.h", which is not below it',
      },
      {
        what: 'a subsystem including one above it',
        file: 'src/processes/reap.cpp',
        text: includes('git/run.h'),
        problem: 'src/processes/reap.cpp:1: processes includes "git/run.h", which is not below it',
      },
      {
        what: 'the call layer including start-up',
        file: 'src/calls/tray.cpp',
        text: includes('app/lifecycle.h'),
        problem: 'src/calls/tray.cpp:1: calls includes "app/lifecycle.h", which is not below it',
      },
      {
        what: 'the built-in configuration read below start-up',
        file: 'src/calls/window.cpp',
        text: includes('config/identity.h'),
        problem: 'src/calls/window.cpp:1: calls includes "config/identity.h", which is not below it',
      },
      {
        what: 'a test including a layer above the one it tests',
        file: 'tests/processes/spawn_test.cpp',
        text: includes('processes/spawn.h', 'terminals/pty.h'),
        problem: 'tests/processes/spawn_test.cpp:2: processes includes "terminals/pty.h", which is not below it',
      },
      {
        what: 'a path climbing out of its folder',
        file: 'src/text/case.cpp',
        text: includes('../git/run.h'),
        problem: 'src/text/case.cpp:1: "../git/run.h" climbs out of its folder; name the layer instead',
      },
      {
        what: "desk's insides from the application",
        file: 'src/app/window.cpp',
        text: includes('desk/window_impl.h'),
        problem: 'src/app/window.cpp:1: "desk/window_impl.h" is not desk\'s public API (desk/include/desk)',
      },
      {
        what: "desk's seams from the program rather than its tests",
        file: 'src/calls/answer.cpp',
        text: includes('desk/seams.h'),
        problem: 'src/calls/answer.cpp:1: "desk/seams.h" is not desk\'s public API (desk/include/desk)',
      },
      {
        what: "a folder of desk's sources from the application",
        file: 'src/calls/state.cpp',
        text: includes('runtime/state.h'),
        problem: 'src/calls/state.cpp:1: "runtime/state.h" is in no layer of the include order',
      },
      {
        what: "the tests' support from the program",
        file: 'src/git/fixture.cpp',
        text: includes('support/repo.h'),
        problem: 'src/git/fixture.cpp:1: "support/repo.h" is the tests\' support, not the program\'s',
      },
      {
        what: 'a folder of src/ missing from the table',
        file: 'src/widgets/button.cpp',
        text: includes('text/text.h'),
        problem: 'src/widgets/button.cpp:1: widgets/ is no layer of the include order',
      },
      {
        what: 'desk including a header of no folder that is not its own (a generated text is let through)',
        file: 'desk/src/runtime/route.cpp',
        text: includes('runtime/state.h', 'page_texts.inc', 'router.h'),
        problem: 'desk/src/runtime/route.cpp:3: desk includes "router.h", which is not desk\'s own',
      },
      {
        what: 'desk including the application',
        file: 'desk/src/runtime/route.cpp',
        text: includes('runtime/state.h', 'calls/router.h'),
        problem: 'desk/src/runtime/route.cpp:2: desk includes "calls/router.h", which is not desk\'s own',
      },
    ];
    for (const { what, file, text, problem } of cases) {
      assert.deepEqual(checkLayers(treeWith(file, text)), [problem], what);
    }
  });

  it('fails from the command line on an include against the order, and passes the clean tree', () => {
    const upward = treeWith('src/git/lane.cpp', includes('calls/router.h'));
    const failed = spawnSync(process.execPath, [check, upward], { encoding: 'utf8' });
    assert.equal(failed.status, 1);
    assert.match(failed.stderr, /src\/git\/lane\.cpp:1: git includes "calls\/router\.h"/);
    const passed = spawnSync(process.execPath, [check, clean], { encoding: 'utf8' });
    assert.equal(passed.status, 0, passed.stderr);
  });

  it('orders the layers without a cycle', () => {
    for (const [layer, uses] of Object.entries(LAYERS)) {
      for (const used of uses) {
        assert.ok(used in LAYERS, `${layer} uses ${used}, which the table lacks`);
        assert.ok(!reachable(used).has(layer), `${layer} and ${used} include each other`);
      }
    }
    assert.ok(reachable('main').has('text'));
    assert.ok(!reachable('text').has('processes'));
  });

  it("finds the program's own includes all in order", () => {
    assert.deepEqual(checkLayers(path.join(root, 'apps/desktop/native')), []);
  });
});
