// A real local CRM service per test file: fresh SQLite file, demo seed, the browser build of
// the UI on the same origin, an OS-chosen port on loopback.
import { test as base } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

// The package is an ES module: no __dirname here.
const root = fileURLToPath(new URL('../..', import.meta.url));
export const serviceBinary = join(root, 'build/service/corvel-crm-service');
export const webBuild = join(root, 'build/web');

export const demo = {
  password: process.env.CORVEL_DEMO_PASSWORD ?? 'karibu-demo-2026',
  owner: 'wanjiru@savannahome.co.ke',
  administrator: 'otieno@savannahome.co.ke',
  manager: 'achieng@savannahome.co.ke',
  agent: 'kiprono@savannahome.co.ke',
  viewer: 'njeri@savannahome.co.ke',
  slug: 'savanna-home',
};

export interface RunningService {
  baseURL: string;
  stop(): Promise<void>;
}

/** Starts the service and resolves once it prints the address it listens on. */
export async function startService(extraArgs: string[] = []): Promise<RunningService> {
  const dir = mkdtempSync(join(tmpdir(), 'corvel-e2e-'));
  const child: ChildProcess = spawn(
    serviceBinary,
    ['--port', '0', '--db', join(dir, 'crm.db'), '--seed', 'demo', '--ui', webBuild, ...extraArgs],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const baseURL = await new Promise<string>((ok, fail) => {
    let seen = '';
    const timer = setTimeout(() => fail(new Error(`service did not start:\n${seen}`)), 30_000);
    child.stdout?.on('data', (chunk: Buffer) => {
      seen += chunk.toString();
      const match = /listening on (http:\/\/[\d.]+:\d+)/.exec(seen);
      if (match?.[1]) {
        clearTimeout(timer);
        ok(match[1]);
      }
    });
    child.stderr?.on('data', (chunk: Buffer) => (seen += chunk.toString()));
    child.on('exit', (code) => {
      clearTimeout(timer);
      fail(new Error(`service exited with ${code}:\n${seen}`));
    });
  });
  return {
    baseURL,
    stop: () =>
      new Promise<void>((done) => {
        child.once('exit', () => {
          rmSync(dir, { recursive: true, force: true });
          done();
        });
        child.kill('SIGTERM');
      }),
  };
}

/** `service` is shared by the tests of one file; `baseURL` points the page at it. */
export const test = base.extend<object, { service: RunningService }>({
  service: [
    // eslint-disable-next-line no-empty-pattern
    async ({}, use) => {
      const service = await startService();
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
