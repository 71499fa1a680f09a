// The home page's composer as a user starts a session from it, and the session page's Delete.
import { waitFor } from './expect.mjs';

export const GOAL_BOX = 'textarea[aria-label="Session goal"]';

// Types `goal` into the composer and presses `start`; answers the new session's id once its page opens.
export async function startFromComposer(app, goal, start = 'button*=Start in') {
  await app.waitForSelector(GOAL_BOX);
  await (await app.browser.$(GOAL_BOX)).setValue(goal);
  await app.click(start);
  const route = await waitFor(() => app.path(), {
    accept: (p) => p.startsWith('/session/'),
    what: 'the new session opens',
    expected: '/session/<id>',
  });
  return route.slice('/session/'.length);
}

// Deletes the session whose page is open through its More menu; Delete lands on its project's page.
export async function deleteOpenSession(app) {
  await app.click('button[title="More"]');
  await app.click('button*=Delete session');
  await waitFor(() => app.path(), {
    accept: (p) => p.startsWith('/project/'),
    what: 'Delete lands on the project page',
    expected: '/project/<id>',
  });
}
