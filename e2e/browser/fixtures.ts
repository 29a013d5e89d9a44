// A real local CRM service per test file: fresh SQLite file, demo seed, the browser build of
// the UI on the same origin, an OS-chosen port on loopback.
import { test as base } from '@playwright/test';
import { startService, type RunningService } from '../support/service';

/** `service` is shared by the tests of one file; `baseURL` points the page at it. */
export const test = base.extend<object, { service: RunningService }>({
  service: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const service = await startService({ serveUi: true });
      await use(service);
      await service.stop();
    },
    { scope: 'worker' },
  ],
  baseURL: async ({ service }, use) => {
    await use(service.baseURL);
  },
});

export { expect } from '@playwright/test';
