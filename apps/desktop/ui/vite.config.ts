/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// The program's version, from its built-in identity, so that the page shows the one the program reports.
const identity = readFileSync(new URL('../native/config/identity.h', import.meta.url), 'utf8');
const version = /kVersion = "([^"]+)"/.exec(identity)?.[1];
if (!version) throw new Error('no kVersion in native/config/identity.h');

export default defineConfig({
  plugins: [react()],
  define: { __VORN_VERSION__: JSON.stringify(version) },
  resolve: {
    // The package's "module" entry names a file it does not ship; its ES build is here.
    alias: [
      {
        find: /^@xterm\/headless$/,
        replacement: fileURLToPath(
          new URL('./node_modules/@xterm/headless/lib-headless/xterm-headless.mjs', import.meta.url),
        ),
      },
    ],
  },
  base: '/',
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // The logo must stay a file of its own: the title bar, onboarding and tray panel share it.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: 'jsdom',
    globals: true,
    setupFiles: ['src/test/setup.ts'],
    css: false,
    // Rendering thousands of editor lines under jsdom is slow on a loaded machine.
    testTimeout: 30000,
  },
});
