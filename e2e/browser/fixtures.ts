// A real local CRM service per test file: fresh SQLite file, demo seed, the browser build of
// the UI on the same origin, an OS-chosen port on loopback.
import { test as base } from '@playwright/test';
import { startService, type RunningService, type ServiceOptions } from '../support/service';

interface ServiceFixtures {
  /** How a file wants its service started (`test.use({ serviceOptions })`). */
  serviceOptions: ServiceOptions;
  service: RunningService;
}

/** `service` is shared by the tests of one file; `baseURL` points the page at it. */
export const test = base.extend<object, ServiceFixtures>({
  serviceOptions: [{}, { scope: 'worker', option: true }],
  service: [
    async ({ serviceOptions }, use) => {
      const service = await startService({ ...serviceOptions, serveUi: true });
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
