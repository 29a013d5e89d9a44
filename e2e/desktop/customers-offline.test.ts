// The customer list in the real desktop window, with the local service going away and coming
// back: the last list stays readable from cache.db, and the offline banner says so.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { connect } from 'node:net';
import { join } from 'node:path';
import { afterEach, expect, it } from 'vitest';
import { demo } from '../support/demo';
import {
  desktopServiceUrl as serviceUrl,
  startService,
  type RunningService,
} from '../support/service';
import { DesktopHost } from './driver';

const OFFLINE = "You're offline — showing cached data";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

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

async function until<T>(
  what: string,
  probe: () => Promise<T>,
  accept: (value: T) => boolean,
  timeoutMs = 20_000,
): Promise<T> {
  const end = Date.now() + timeoutMs;
  let last: T | undefined;
  for (;;) {
    last = await probe().catch(() => undefined as T);
    if (last !== undefined && accept(last)) return last;
    if (Date.now() > end) {
      throw new Error(`timed out waiting for ${what}; last seen ${JSON.stringify(last)}`);
    }
    await sleep(150);
  }
}

interface ListView {
  hash: string;
  rows: string[];
  total: string;
  offline: boolean;
}

function readList(h: DesktopHost): Promise<ListView> {
  return h.execute<ListView>(
    `const table = document.querySelector('table[aria-label="Customers"]');
     // Names and phones only: relative times may move on between two reads.
     const rows = table
       ? [...table.querySelectorAll('tbody tr')].map((row) =>
           [...row.querySelectorAll('td:nth-child(2) button span.block')]
             .map((cell) => cell.textContent).join(' '))
       : [];
     const total = [...document.querySelectorAll('p')].map((p) => p.textContent)
       .find((text) => /^\\d+ customers?$/.test(text)) ?? '';
     return {
       hash: location.hash,
       rows,
       total,
       offline: [...document.querySelectorAll('[role="status"]')]
         .some((el) => el.textContent.includes(${JSON.stringify(OFFLINE)})),
     };`,
  );
}

/** Types into the inputs by their label text, as React sees typing, and signs in. */
async function signIn(h: DesktopHost): Promise<void> {
  await h.navigate('corvel://localhost/index.html#/login');
  await until(
    'the sign-in form',
    () => h.execute<boolean>(`return !!document.querySelector('input[type="password"]');`),
    Boolean,
  );
  await h.execute(
    `const values = arguments[0];
     const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
     for (const label of document.querySelectorAll('label')) {
       const input = label.querySelector('input') ??
         (label.htmlFor ? document.getElementById(label.htmlFor) : null);
       const text = label.textContent.trim().toLowerCase();
       const entry = Object.entries(values).find(([name]) => text.startsWith(name));
       if (!input || !entry) continue;
       setter.call(input, entry[1]);
       input.dispatchEvent(new Event('input', { bubbles: true }));
     }
     [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Sign in').click();`,
    { 'work email': demo.owner, email: demo.owner, password: demo.password, workspace: demo.slug },
  );
  await until(
    'the workspace',
    () => h.execute<string>('return location.hash;'),
    (hash) => hash.startsWith('#/app'),
  );
}

/** Leaves the list and comes back: the screen loads the list again on entry. */
async function reopenList(h: DesktopHost): Promise<void> {
  await h.execute(`location.hash = '#/app/dashboard';`);
  await until(
    'the dashboard',
    () => readList(h),
    // The list must really leave the screen: a route change waits for the next screen's code,
    // and switching back before that would keep the old list mounted without reloading it.
    (view) => view.hash === '#/app/dashboard' && view.rows.length === 0,
  );
  await h.execute(`location.hash = '#/app/customers';`);
}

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
