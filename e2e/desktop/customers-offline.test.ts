// The customer list in the real desktop window, with the local service going away and coming
// back: the last list stays readable from cache.db, and the offline banner says so.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { connect } from 'node:net';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import {
  desktopServiceUrl as serviceUrl,
  startService,
  type RunningService,
} from '../support/service';
import { DesktopHost } from './driver';
import { readList, reopenList, signIn, until } from './workspace';

/** Starts the service on the desktop build's address, on the given database file. */
const startDesktopService = (database: string, seed: boolean) =>
  startService({ bind: serviceUrl.hostname, port: Number(serviceUrl.port), database, seed });

/** Whether anything accepts connections at the service's address. */
function somethingListens(): Promise<boolean> {
  return new Promise((answer) => {
    const socket = connect(Number(serviceUrl.port), serviceUrl.hostname);
    socket.once('connect', () => {
      socket.destroy();
      answer(true);
    });
    socket.once('error', () => answer(false));
  });
}

let host: DesktopHost | undefined;
let service: RunningService | undefined;
let dir: string | undefined;

afterEach(async () => {
  await host?.dispose();
  await service?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
  host = service = dir = undefined;
});

it('shows the cached customer list with the offline banner while the service is away', async () => {
  dir = mkdtempSync(join(tmpdir(), 'corvel-desktop-customers-'));
  const database = join(dir, 'crm.db');
  service = await startDesktopService(database, true);
  host = await DesktopHost.start();

  await signIn(host);
  await host.execute(`location.hash = '#/app/customers';`);
  const live = await until(
    'the live list',
    () => readList(host as DesktopHost),
    (view) => view.rows.length === 8 && view.total !== '',
  );
  expect(live.offline).toBe(false);
  expect(live.rows.every((row) => /\S+ .*\d{6}/.test(row))).toBe(true);

  // The service goes away; the list loads again from cache.db, with the banner.
  await service.stop();
  // The address is fixed by the desktop build, so another service there would answer instead.
  expect(await somethingListens(), `something else listens on ${serviceUrl.host}`).toBe(false);
  await reopenList(host);
  const cached = await until(
    'the cached list',
    () => readList(host as DesktopHost),
    (view) => view.hash === '#/app/customers' && view.offline && view.rows.length === 8,
  );
  expect(cached.rows).toEqual(live.rows);
  expect(cached.total).toBe(live.total);

  // Back again: the next load is live and the banner goes.
  service = await startDesktopService(database, false);
  await reopenList(host);
  const again = await until(
    'the live list again',
    () => readList(host as DesktopHost),
    (view) => view.hash === '#/app/customers' && !view.offline && view.rows.length === 8,
  );
  expect(again.rows).toEqual(live.rows);
});
