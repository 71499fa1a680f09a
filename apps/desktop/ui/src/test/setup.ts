import '@testing-library/jest-dom/vitest';
import { cleanup, configure } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { fakeDesk } from './fakeDesk';

// findBy* and waitFor give up after this: a bound against a hang, far past what a loaded machine takes.
configure({ asyncUtilTimeout: 30_000 });

// Installed before any module under test loads, so isDesktop reads true.
window.__DESK__ = fakeDesk;

beforeEach(() => {
  fakeDesk.reset();
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
});

afterEach(() => {
  cleanup();
});
