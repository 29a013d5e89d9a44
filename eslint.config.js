import { readdirSync } from 'node:fs';
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

// The layers of the UI: app → shell and features → components and core. Each zone lists what
// its files may not import; tests and the test kit may reach anything.
const notTests = ['ui/**/*.test.{ts,tsx}', 'ui/test/**'];
const layer = (area, message) => ({ group: [`@/${area}/*`], message });
const zone = (files, patterns) => ({
  files,
  ignores: notTests,
  rules: { 'no-restricted-imports': ['error', { patterns }] },
});
const features = readdirSync(new URL('./ui/features', import.meta.url), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const featureZones = features.map((feature) =>
  zone(
    [`ui/features/${feature}/**/*.{ts,tsx}`],
    [
      layer('app', 'Features do not import the composition in ui/app.'),
      layer(
        'shell',
        'Features do not import the shell; shared pieces belong in components or core.',
      ),
      {
        regex: `^@/features/(?!${feature}/)[^/]+/(?!public$)`,
        message: 'Another feature is reached only through its public.ts.',
      },
    ],
  ),
);

export default tseslint.config(
  {
    ignores: [
      'node_modules',
      'dist',
      'build',
      'test-results',
      'playwright-report',
      'host',
      'service',
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  { files: ['*.js', '*.cjs'], languageOptions: { globals: globals.node } },
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser, ...globals.node } },
    rules: {
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_' },
      ],
    },
  },
  // Hook rules for the React code only: Playwright fixtures also call a function named `use`.
  {
    files: ['ui/**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: reactHooks.configs.recommended.rules,
  },
  zone(
    ['ui/core/**/*.{ts,tsx}'],
    [
      layer('app', 'Core does not import the composition in ui/app.'),
      layer('shell', 'Core does not import the shell.'),
      layer('features', 'Core does not import features; they import core.'),
    ],
  ),
  zone(
    ['ui/shell/**/*.{ts,tsx}'],
    [
      layer('app', 'The shell does not import the composition in ui/app.'),
      layer('features', 'The shell does not import features; ui/app hands it what they declare.'),
    ],
  ),
  zone(
    ['ui/components/**/*.{ts,tsx}'],
    ['app', 'shell', 'features', 'core', 'dev'].map((area) =>
      layer(area, 'Shared components import nothing outside ui/components.'),
    ),
  ),
  zone(
    ['ui/dev/**/*.{ts,tsx}'],
    ['app', 'shell', 'features'].map((area) =>
      layer(area, 'The component gallery shows ui/components with ui/core only.'),
    ),
  ),
  ...featureZones,
);
