/// <reference types="vite/client" />

// The program's version, set at build time from its built-in identity.
declare const __VORN_VERSION__: string;
