// Debian's Chromium, as every browser test and benchmark starts it: never a downloaded browser.
import type { LaunchOptions } from 'playwright-core';

export const chromiumLaunch: LaunchOptions = {
  executablePath: '/usr/bin/chromium',
  args: [
    '--headless',
    '--no-sandbox',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
  ],
};
