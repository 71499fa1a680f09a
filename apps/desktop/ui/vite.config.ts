/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';

export default defineConfig({
  plugins: [react()],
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
