// The "ui at scale" group: the program's pages on big inputs, each figure beside the same step on
// a tiny input in the same run, timed in the page from the user's action to the first frame painted
// after its result is on screen.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { sleep } from '../../tests/e2e/lib/processes.mjs';
import { storedSession } from '../../tests/e2e/lib/records.mjs';
import { programFootprint } from '../../tests/e2e/lib/usage.mjs';
import { median } from './figures.mjs';
import { inPage } from './inPage.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
// Waits only guard a hang: a loaded machine may take minutes where an idle one takes a second.
const HANG_MS = 600000;

// The page loaded again, with the timing helpers put back.
async function reload(app) {
  await app.browser.refresh();
  await app.ready(HANG_MS);
  await app.execute(readFileSync(path.join(here, 'uiTiming.js'), 'utf8'));
}

// Waits in the page until `selector` (optionally with that text) is there; only a hang ends it.
const waitIn = (app, selector, text = null) =>
  inPage(
    app,
    (ui, a) =>
      ui
        .when(() => (a.text === null ? document.querySelector(a.selector) : ui.byText(a.selector, a.text)))
        .then(() => true),
    { selector, text },
  );

// The project's page on `tab`, once that tab shows as chosen.
async function openProject(app, id, tab) {
  await app.navigate(`/project/${id}`);
  await inPage(
    app,
    async (ui, a) => {
      (await ui.when(() => ui.tab(a.tab))).click();
      await ui.when(() => ui.tab(a.tab)?.classList.contains('active'));
    },
    { tab },
  );
}

// Clicks a change row of the git panel by file name; answers ms until its diff card is painted.
const selectChange = (app, name) =>
  inPage(
    app,
    async (ui, a) => {
      const row = await ui.when(() =>
        [...document.querySelectorAll('[role="button"].srow')].find((r) => r.textContent.includes(a.name)),
      );
      return ui.time(
        () => row.click(),
        () =>
          [...document.querySelectorAll('.card > button[aria-expanded]')].some((b) => b.textContent.includes(a.name)),
      );
    },
    { name },
  );

// A wait that gives up names its step: every tree step's readiness reads the same in the page.
const clickTreeRow = (app, title, ready) =>
  inPage(
    app,
    async (ui, a) => {
      const row = await ui.when(() => document.querySelector(`button.treerow[title="${a.title}"]`));
      return ui
        .time(
          () => row.click(),
          () => document.querySelector(a.ready) !== null,
        )
        .catch((e) => Promise.reject(new Error(`${a.title} clicked, ${a.ready} never drawn: ${e.message}`)));
    },
    { title, ready },
  );

// The editor's text, whichever element draws it: a text area while it can be edited (windowed or
// not), a windowed text box when it is read-only and too long to colour.
const editorOf = (name) => `:is(textarea, [role="textbox"])[aria-label="${name}"]`;

// Opens the folder row `title`, to `ready` drawn. A folder already open (a listing that came while a
// find filter was set opens the top-level folders) is closed first, so the figure is an opening.
const expandTreeRow = (app, title, ready) =>
  inPage(
    app,
    async (ui, a) => {
      const row = () => document.querySelector(`button.treerow[title="${a.title}"]`);
      await ui.when(row);
      if (row().getAttribute('aria-expanded') === 'true') {
        row().click();
        await ui.when(() => row()?.getAttribute('aria-expanded') === 'false');
      }
      const closed = await ui.when(() => (row()?.getAttribute('aria-expanded') === 'false' ? row() : null));
      return ui
        .time(
          () => closed.click(),
          () => document.querySelector(a.ready) !== null,
        )
        .catch((e) => Promise.reject(new Error(`${a.title} opened, ${a.ready} never drawn: ${e.message}`)));
    },
    { title, ready },
  );

// One character typed into the field `selector` per round, from the start of its text, where a
// key costs the most; answers the ms of each.
const keys = (app, selector, chars) =>
  inPage(
    app,
    async (ui, a) => {
      const out = [];
      const first = await ui.when(() => document.querySelector(a.selector));
      first.focus();
      first.setSelectionRange(0, 0);
      for (const c of a.chars) {
        const field = document.querySelector(a.selector);
        out.push(
          await ui.time(
            () => ui.typeInto(field, c),
            () => true,
          ),
        );
      }
      return out;
    },
    { selector, chars },
  );

// The typed keys dropped again, so that opening the next file asks nothing.
const revert = (app) =>
  inPage(app, (ui) =>
    ui.time(
      () => document.querySelector('button[title="Discard changes"]')?.click(),
      () => document.querySelector('button[title="Discard changes"]') === null,
    ),
  );

// Emptied through the editing path the keys took, so the tree's filter is empty too whether or not
// its clear button is drawn.
const clearFind = (app) =>
  inPage(app, (ui) => {
    const field = document.querySelector('input[placeholder="Find file…"]');
    return ui.time(
      () => {
        field.focus();
        field.select();
        document.execCommand('delete');
      },
      () => field.value === '',
    );
  });

function git(dir, args, input) {
  return execFileSync('git', args, { cwd: dir, encoding: 'utf8', input, maxBuffer: 1 << 28 });
}

// Paths that "Stage all" will stage (the Changes list: not staged, untracked included).
function unstagedPaths(repo) {
  return git(repo, ['status', '--porcelain=v2', '--untracked-files=all', '-z'])
    .split('\0')
    .filter((l) => l.startsWith('? ') || ((l.startsWith('1 ') || l.startsWith('2 ')) && l[2] === '.'))
    .map((l) => (l.startsWith('? ') ? l.slice(2) : l.split(' ').slice(8).join(' ')));
}

async function stageAll(app, repo) {
  const paths = unstagedPaths(repo);
  try {
    return await inPage(app, async (ui) => {
      const button = await ui.when(() => ui.byText('button.btn.sm.ghost', 'Stage all'));
      return ui.time(
        () => button.click(),
        () => ui.byText('section.pane .label', 'Changes') === null,
      );
    });
  } finally {
    // The inputs are kept between runs: what was staged is unstaged again.
    git(repo, ['reset', '-q', '--pathspec-from-file=-', '--pathspec-file-nul'], paths.join('\0'));
  }
}

// From the project's Overview: the Git tab to its Changes list, then the first change row to its diff card.
// Each step waits for what it acts on, however long a loaded machine takes; the pauses between them
// only let the page's own loads end before the next figure.
async function gitTabAndRow(app, id) {
  await openProject(app, id, 'Overview');
  await sleep(1000);
  const tab = await inPage(app, async (ui) => {
    const git = await ui.when(() => ui.tab('Git'));
    return ui.time(
      () => git.click(),
      () => ui.firstChange() !== null,
    );
  });
  await sleep(1000);
  const clicked = await inPage(app, async (ui) => {
    const first = await ui.when(() => ui.firstChange());
    return ui.time(
      () => first.click(),
      () => document.querySelector('.card > button[aria-expanded]') !== null,
    );
  });
  return { tab, row: clicked };
}

async function railClicks(app, rounds) {
  await waitIn(app, 'aside.rail button.srow');
  const times = [];
  for (let i = 0; i < rounds; i++) {
    times.push(
      await inPage(app, async (ui) => {
        const row = await ui.when(() => document.querySelector('aside.rail button.srow'));
        return ui.time(
          () => row.click(),
          () => ui.tab('Git')?.classList.contains('active'),
        );
      }),
    );
    // The git panel's own load ends (its Changes list or its clean note shows) before the next round.
    await inPage(app, async (ui) => {
      await ui.when(() => ui.firstChange() ?? document.querySelector('.git-clean'));
      ui.tab('Overview').click();
      await ui.when(() => ui.tab('Overview')?.classList.contains('active'));
    });
    await sleep(300);
  }
  return median(times);
}

// Keys typed into the board's filter, each keeping every session shown.
const BOARD_KEYS = 11;

// The sessions board with `count` stored sessions: navigating to it from the settings page, to its
// tiles painted, and BOARD_KEYS keys in its filter that keep every session shown (median).
async function board(app, projectId, count) {
  const goal = (i) => `${'a'.repeat(BOARD_KEYS)} board session ${i}`;
  const sessions = Array.from({ length: count }, (_, i) =>
    storedSession(`board-${i}`, projectId, projectId, goal(i), { createdAt: Date.now() - i * 1000 }),
  );
  await app.execute((list) => localStorage.setItem('vorn.sessions.v1', JSON.stringify(list)), sessions);
  await reload(app);
  await app.navigate('/settings');
  await waitIn(app, 'h1', 'Settings');
  await sleep(500);
  const open = await inPage(app, (ui) =>
    ui.time(
      () => window.dispatchEvent(new CustomEvent('vorn:navigate', { detail: '/sessions' })),
      () => document.querySelector('.tile') !== null,
    ),
  );
  await sleep(500);
  const key = median(await keys(app, 'input[placeholder="Filter…"]', Array(BOARD_KEYS).fill('a')));
  return { open, key };
}

export async function uiAtScale(sandbox, { data, scale, env, log, row }) {
  const app = await sandbox.launch({ env, readyTimeout: HANG_MS });
  try {
    await app.browser.setTimeout({ script: 300000 });
    await app.passOnboarding();
    const folders = {
      diff: scale.diffRepo,
      wide: scale.wideRepo,
      tiny: scale.tinyRepo,
      folder: scale.folder,
      stage: data.repo,
    };
    const projects = [];
    for (const [id, folder] of Object.entries(folders)) {
      projects.push({ ...(await app.invoke('inspect_project', { path: folder })), id, addedAt: Date.now() });
    }
    await app.execute((list) => localStorage.setItem('vorn.projects.v1', JSON.stringify(list)), projects);
    await reload(app);
    const pid = app.pid();
    const g = '9 ui at scale';

    log('ui at scale: the sessions board');
    const fewTiles = await board(app, 'tiny', 2);
    const screenTiles = await board(app, 'tiny', 20);
    const manyTiles = await board(app, 'tiny', 200);
    log(
      `board: 200 sessions ${JSON.stringify(manyTiles)}, 20 ${JSON.stringify(screenTiles)}, 2 ${JSON.stringify(fewTiles)}`,
    );
    // The other steps' pages list no sessions.
    await app.execute(() => localStorage.setItem('vorn.sessions.v1', '[]'));
    await reload(app);
    row(
      g,
      'the sessions board with 200 sessions: opened, to its tiles painted',
      `${manyTiles.open.toFixed(0)} ms`,
      'the same with 2 sessions',
      `${fewTiles.open.toFixed(0)} ms`,
      manyTiles.open / fewTiles.open,
      '—',
      null,
    );
    row(
      g,
      `a key in the board's filter with 200 sessions shown (median of ${BOARD_KEYS})`,
      `${manyTiles.key.toFixed(1)} ms`,
      'the same with 2 sessions',
      `${fewTiles.key.toFixed(1)} ms`,
      manyTiles.key / fewTiles.key,
      '≤ 33 ms',
      manyTiles.key <= 33,
    );
    // 20 sessions already fill the window: what 200 add beyond a screenful of tiles.
    row(
      g,
      `a key in the board's filter with 200 sessions shown (median of ${BOARD_KEYS})`,
      `${manyTiles.key.toFixed(1)} ms`,
      'the same with 20 sessions',
      `${screenTiles.key.toFixed(1)} ms`,
      manyTiles.key / screenTiles.key,
      '≤ 1.25×',
      manyTiles.key <= 1.25 * screenTiles.key,
    );

    log('ui at scale: the 4.3 MB diff');
    await openProject(app, 'diff', 'Git');
    await waitIn(app, '[role="button"].srow');
    const tinyDiff = await selectChange(app, 'tiny.txt');
    await sleep(1000);
    const before = programFootprint(pid);
    const bigDiff = await selectChange(app, 'dump.sql');
    await sleep(1500);
    const growth = (programFootprint(pid) - before) / 1024;
    row(
      g,
      'select dump.sql (4.3 MB change, 200,000 rows): first paint',
      `${bigDiff.toFixed(0)} ms`,
      'select tiny.txt (one changed line)',
      `${tinyDiff.toFixed(0)} ms`,
      bigDiff / tinyDiff,
      '≤ 500 ms',
      bigDiff <= 500,
    );
    row(
      g,
      'web and program processes grown by that selection (as if alone)',
      `${growth.toFixed(0)} MiB`,
      '—',
      '—',
      null,
      '≤ 200 MiB',
      growth <= 200,
    );
    const shown = await inPage(app, (ui) =>
      ui.time(
        () => ui.byText('button', 'Show anyway').click(),
        () => document.querySelector('[data-kind]') !== null,
      ),
    );
    row(g, 'then "Show anyway": its first rows painted', `${shown.toFixed(0)} ms`, '—', '—', null, '—', null);

    log('ui at scale: files');
    await openProject(app, 'folder', 'Files');
    await waitIn(app, 'button.treerow[title="many"]');
    const findTiny = median(await keys(app, 'input[placeholder="Find file…"]', ['1', '2', '3', '4', '5']));
    await clearFind(app);
    const expandFew = await expandTreeRow(app, 'few', 'button.treerow[title="few/a.txt"]');
    const expandMany = await expandTreeRow(app, 'many', 'button.treerow[title^="many/"]');
    row(
      g,
      'expand a folder of 20,000 entries',
      `${expandMany.toFixed(0)} ms`,
      'expand a folder of 3',
      `${expandFew.toFixed(0)} ms`,
      expandMany / expandFew,
      '≤ 300 ms',
      expandMany <= 300,
    );
    const findMany = median(await keys(app, 'input[placeholder="Find file…"]', ['1', '2', '3', '4', '5']));
    await clearFind(app);
    row(
      g,
      'a key in "Find file…" with those 20,000 shown (median of 5)',
      `${findMany.toFixed(1)} ms`,
      'the same keys before it was expanded',
      `${findTiny.toFixed(1)} ms`,
      findMany / findTiny,
      '≤ 100 ms',
      findMany <= 100,
    );

    // Closed again, so that the top-level files below it are drawn.
    await clickTreeRow(app, 'many', 'button.treerow[title="tiny.ts"]');
    const openTiny = await clickTreeRow(app, 'tiny.ts', 'textarea[aria-label="tiny.ts"]');
    const tinyKeys = median(await keys(app, 'textarea', Array(50).fill('x')));
    await revert(app);
    for (const [name, label] of [
      ['lines1k.ts', '1,000'],
      ['lines10k.ts', '10,000'],
    ]) {
      await clickTreeRow(app, name, `textarea[aria-label="${name}"]`);
      await sleep(500);
      const mid = median(await keys(app, 'textarea', Array(50).fill('x')));
      await revert(app);
      row(
        g,
        `a key in a ${label}-line file, to its paint (median of 50)`,
        `${mid.toFixed(1)} ms`,
        'the same in a 10-line file',
        `${tinyKeys.toFixed(1)} ms`,
        mid / tinyKeys,
        '—',
        null,
      );
    }
    const openLong = await clickTreeRow(app, 'lines30k.ts', 'textarea[aria-label="lines30k.ts"]');
    await sleep(500);
    const longKeys = median(await keys(app, 'textarea', Array(50).fill('x')));
    await revert(app);
    row(
      g,
      'a key in a 30,000-line file, to its paint (median of 50)',
      `${longKeys.toFixed(1)} ms`,
      'the same in a 10-line file',
      `${tinyKeys.toFixed(1)} ms`,
      longKeys / tinyKeys,
      '≤ 16 ms',
      longKeys <= 16,
    );
    const openHuge = await clickTreeRow(app, 'huge.log', editorOf('huge.log'));
    row(
      g,
      'open huge.log (5.8 MB, shown cut at 2 MiB)',
      `${openHuge.toFixed(0)} ms`,
      'open tiny.ts',
      `${openTiny.toFixed(0)} ms`,
      openHuge / openTiny,
      '≤ 1000 ms',
      openHuge <= 1000,
    );
    // A line is laid out and coloured whole: one of 2 MB is cut, so it opens like short lines.
    const openShort = await clickTreeRow(app, 'shortlines.js', editorOf('shortlines.js'));
    const openOneLine = await clickTreeRow(app, 'oneline.min.js', editorOf('oneline.min.js'));
    row(
      g,
      'open oneline.min.js (2 MB in one line, shown cut)',
      `${openOneLine.toFixed(0)} ms`,
      'the same 2 MB in 26,000 lines',
      `${openShort.toFixed(0)} ms`,
      openOneLine / openShort,
      '≤ 2×',
      openOneLine <= 2 * openShort,
    );
    void openLong;

    log('ui at scale: the rail of 27,000 changes');
    await openProject(app, 'tiny', 'Overview');
    const railTiny = await railClicks(app, 3);
    await openProject(app, 'wide', 'Overview');
    const railWide = await railClicks(app, 3);
    row(
      g,
      'a click in the rail of 27,000 change rows (median of 3)',
      `${railWide.toFixed(0)} ms`,
      'the same in a rail of one',
      `${railTiny.toFixed(0)} ms`,
      railWide / railTiny,
      '≤ 100 ms',
      railWide <= 100,
    );

    log('ui at scale: 5,000 changes');
    const tinyPage = await gitTabAndRow(app, 'tiny');
    const bigPage = await gitTabAndRow(app, 'stage');
    for (const [what, key] of [
      ['the Git tab opened, to its Changes list painted', 'tab'],
      ['a click on a change row, to its diff painted', 'row'],
    ]) {
      row(
        g,
        `with 5,000 changes: ${what}`,
        `${bigPage[key].toFixed(0)} ms`,
        'the same with one change',
        `${tinyPage[key].toFixed(0)} ms`,
        bigPage[key] / tinyPage[key],
        '—',
        null,
      );
    }

    log('ui at scale: "Stage all"');
    await openProject(app, 'tiny', 'Git');
    const stageTiny = await stageAll(app, scale.tinyRepo);
    await openProject(app, 'stage', 'Git');
    const stageBig = await stageAll(app, data.repo);
    row(
      g,
      '"Stage all" of 4,000 of 5,000 changes, to the lists painted again',
      `${stageBig.toFixed(0)} ms`,
      '"Stage all" of one change',
      `${stageTiny.toFixed(0)} ms`,
      stageBig / stageTiny,
      '≤ 2000 ms',
      stageBig <= 2000,
    );
  } finally {
    await app.close();
  }
}
