import { fileURLToPath, URL } from 'node:url';
import { defineConfig } from 'vitest/config';

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The real host under a display, driven through WebKitWebDriver: one file at a time, one
// test at a time, generous time-outs (each test starts the host afresh).
export default defineConfig({
  test: {
    root: here('../..'),
    include: ['e2e/desktop/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    pool: 'forks',
    poolOptions: { forks: { singleFork: true } },
    testTimeout: 90_000,
    hookTimeout: 60_000,
    retry: 0,
  },
});
