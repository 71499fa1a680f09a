// The hooks' rules over the web application: hooks called in the same order on every render, and
// effects, memos and callbacks listing every value they read. Formatting is Prettier's.
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

export default [
  { ignores: ['node_modules/', 'dist/'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { parser: tseslint.parser },
    plugins: { 'react-hooks': reactHooks },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      // useCommand takes its question and the list of its inputs as an effect does.
      'react-hooks/exhaustive-deps': ['error', { additionalHooks: '^useCommand$' }],
    },
  },
];
