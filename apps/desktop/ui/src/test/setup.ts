import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach, beforeEach } from 'vitest';
import { fakeDesk } from './fakeDesk';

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
