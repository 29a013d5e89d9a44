import { defineConfig } from '@playwright/test';
import { chromiumLaunch } from '../support/chromium';

// Debian's Chromium, never a browser download of the test tool's own.
export default defineConfig({
  testDir: '.',
  testMatch: '**/*.test.ts',
  outputDir: '../../build/test-results/browser',
  fullyParallel: false,
  // Two files at a time, each worker with its own service: the machine's two cores stay busy
  // while one file waits on its service or its browser.
  workers: 2,
  retries: 0,
  timeout: 60_000,
  expect: { timeout: 10_000 },
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    viewport: { width: 1440, height: 900 },
    launchOptions: chromiumLaunch,
    trace: 'off',
    screenshot: 'only-on-failure',
  },
});
