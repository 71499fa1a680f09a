/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { availableParallelism } from 'node:os';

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
    // Bounds that only catch a hang: on a machine whose every core is busy, rendering thousands of
    // editor lines under jsdom takes many times its idle time, and lateness is no fault.
    testTimeout: 180_000,
    hookTimeout: 180_000,
    teardownTimeout: 60_000,
    // Fewer workers than cores: each file's worker calls back into this process, whose answers a
    // loaded machine would otherwise delay past the workers' fixed one-minute wait.
    maxWorkers: Math.max(1, Math.floor(availableParallelism() / 2)),
    minWorkers: 1,
  },
});
