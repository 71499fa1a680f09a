// The git panel as the scenarios see it, and git's own view to hold it against.
import { expectEqual, waitFor } from './expect.mjs';
import { git } from './repos.mjs';

export { git };

// git's status as the panel's two lists: "code path", the code without its dots, in git's order.
// Read NUL-separated, so names stay as they are; a rename's source record is skipped; unmerged
// entries go with the changes.
export function gitLists(repo) {
  const lists = { staged: [], changes: [] };
  const records = git(repo, 'status', '--porcelain=v2', '--untracked-files=all', '-z').split('\0');
  for (let i = 0; i < records.length; i++) {
    const record = records[i];
    if (record.startsWith('? ')) {
      lists.changes.push(`?? ${record.slice(2)}`);
      continue;
    }
    const kind = record[0];
    if (kind !== '1' && kind !== '2' && kind !== 'u') continue;
    const fields = record.split(' ');
    const xy = fields[1];
    const at = { 1: 8, 2: 9, u: 10 }[kind];
    if (kind === '2') i++;
    const staged = kind !== 'u' && xy[0] !== '.';
    lists[staged ? 'staged' : 'changes'].push(`${xy.replaceAll('.', '')} ${fields.slice(at).join(' ')}`);
  }
  return lists;
}

// The panel's Status lists as shown: each row under the header it follows.
export function panelLists(app) {
  return app.execute(() => {
    const lists = { staged: [], changes: [] };
    const first = document.querySelector('section.pane [role="button"].srow');
    if (!first) return lists;
    // The rows sit in windowed lists after their headers; headers and rows are read in page order.
    const box = first.closest('[style*="overflow-y"]');
    let side = null;
    for (const child of box.querySelectorAll('.label, [role="button"].srow')) {
      const header = child.matches('.label') ? child.textContent : null;
      if (header === 'Staged') side = 'staged';
      else if (header === 'Changes') side = 'changes';
      else if (child.matches('[role="button"].srow')) {
        const [, file, code] = child.children;
        lists[side ?? 'outside'] ??= [];
        lists[side ?? 'outside'].push(`${code.textContent} ${file.textContent}`);
      }
    }
    return lists;
  });
}

export async function expectLists(app, repo, expected, what) {
  await waitFor(() => panelLists(app), {
    accept: (seen) => JSON.stringify(seen) === JSON.stringify(expected),
    what,
    expected: JSON.stringify(expected),
  });
  expectEqual(gitLists(repo), expected, `git status ${what}`);
}

// The stage or unstage button of one row, clicked for real.
export const rowButton = (file, title) =>
  `//div[@role="button" and contains(@class, "srow") and .//span[text()="${file}"]]//button[@title="${title}"]`;

// A button of the git panel by its text; `within` names a class of the element holding it (the
// mode switch, the branch chips) or of the button itself.
export const button = (text, within) =>
  within
    ? `//section[contains(@class, "pane")]//*[contains(@class, "${within}")]/descendant-or-self::button[normalize-space()="${text}"]`
    : `//section[contains(@class, "pane")]//button[normalize-space()="${text}"]`;

// The diff pane: the commit card's subject and hash, the summary line, and each file card with its
// path, counts and rows ("kind old new text").
export function diffPane(app) {
  return app.execute(() => {
    // the Wrap switch sits in the summary row, a child of the view
    const pane = document.querySelector('section.pane button[title="Toggle line wrapping"]')?.parentElement
      .parentElement;
    if (!pane) return null;
    const commitCard =
      pane.firstElementChild.matches('.card') && !pane.firstElementChild.querySelector('button[aria-expanded]')
        ? pane.firstElementChild
        : null;
    const summary = [...pane.querySelectorAll(':scope > div:not(.card) > span.meta')]
      .map((s) => s.textContent)
      .join(' ');
    const files = [...pane.querySelectorAll(':scope > .card > button[aria-expanded]')].map((head) => {
      const spans = [...head.querySelectorAll(':scope > span.mono')];
      const rows = [...head.parentElement.querySelectorAll('[data-kind]')].map((row) => {
        const cells = row.querySelectorAll(':scope > span');
        return `${row.dataset.kind} ${cells[0].textContent} ${cells[1].textContent} ${cells[4].textContent}`;
      });
      return {
        path: spans[1].textContent,
        counts: spans
          .slice(2)
          .map((s) => s.textContent)
          .join(' '),
        rows,
      };
    });
    return {
      commit: commitCard
        ? `${commitCard.querySelector('div > div > div').textContent} ${commitCard.querySelector('.tag').textContent}`
        : null,
      summary,
      files,
    };
  });
}

// The toolbar's count of loaded commits, and the words it uses for n of them.
export const commitsLabel = (n) => (n === 1 ? '1 commit' : `${n} commits`);

export const commitCount = (app) =>
  app.execute(
    () =>
      [...document.querySelectorAll('section.pane span.meta')]
        .map((s) => s.textContent)
        .find((t) => / commits?$/.test(t)) ?? null,
  );

// Checks `branch` out through the branch chip's list; answers once the chip and git's HEAD name it.
export async function checkoutFromChip(app, repo, branch) {
  const chip = 'section.pane button.chip[aria-expanded]';
  await app.click(chip);
  await app.click(button(branch, 'chip'));
  await waitFor(() => app.text(chip), {
    accept: (t) => t?.includes(branch),
    what: `the branch chip after checking out ${branch}`,
    expected: branch,
  });
  expectEqual(git(repo, 'branch', '--show-current').trim(), branch, "git's HEAD after the checkout");
}

// Types a commit message into the panel's box, then commits with `press` (a click on Commit, or
// Ctrl+Enter) and waits for the box to empty, as it does once git has committed.
export async function commitFromPanel(app, message, press) {
  const box = 'textarea[placeholder="Commit message…"]';
  const value = () => app.execute((s) => document.querySelector(s).value, box);
  await app.click(box);
  for (const key of message) await app.typeKeys(key); // one per call: the driver drops keys of a sequence
  await waitFor(value, { accept: (v) => v === message, what: 'the typed message', expected: message });
  await press();
  await waitFor(value, { accept: (v) => v === '', what: 'the message box after the commit', expected: '""' });
}
