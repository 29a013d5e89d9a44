// The customer, ticket and order lists in the real desktop window, with the local service going away
// and coming back: the last list stays readable from cache.db, and the offline banner says so.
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
import {
  customerList,
  orderList,
  productList,
  readList,
  reopenList,
  signIn,
  ticketList,
  until,
  type ListSpec,
} from './workspace';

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

const lists: { list: ListSpec; pageRows: number; row: RegExp }[] = [
  // Eight customers a page, each a name and a phone number.
  { list: customerList, pageRows: 8, row: /\S+ .*\d{6}/ },
  // Twenty tickets a page, each a number and a subject.
  { list: ticketList, pageRows: 20, row: /^TKT-\d{6,} \S/ },
  // Eight orders a page, each its number.
  { list: orderList, pageRows: 8, row: /^ORD-\d{4}-\d{6}$/ },
  // Eight products a page, each its name.
  { list: productList, pageRows: 8, row: /^\S.*\S$/ },
];

it.each(lists)(
  'shows the cached $list.table list with the offline banner while the service is away',
  async ({ list, pageRows, row }) => {
    dir = mkdtempSync(join(tmpdir(), 'corvel-desktop-lists-'));
    const database = join(dir, 'crm.db');
    service = await startDesktopService(database, true);
    host = await DesktopHost.start();

    await signIn(host);
    await host.execute(`location.hash = '${list.hash}';`);
    const live = await until(
      'the live list',
      () => readList(host as DesktopHost, list),
      (view) => view.rows.length === pageRows && view.total !== '',
    );
    expect(live.offline).toBe(false);
    expect(live.rows.every((text) => row.test(text))).toBe(true);

    // The service goes away; the list loads again from cache.db, with the banner.
    await service.stop();
    // The address is fixed by the desktop build, so another service there would answer instead.
    expect(await somethingListens(), `something else listens on ${serviceUrl.host}`).toBe(false);
    await reopenList(host, list);
    const cached = await until(
      'the cached list',
      () => readList(host as DesktopHost, list),
      (view) => view.hash === list.hash && view.offline && view.rows.length === pageRows,
    );
    expect(cached.rows).toEqual(live.rows);
    expect(cached.total).toBe(live.total);

    // Back again: the next load is live and the banner goes.
    service = await startDesktopService(database, false);
    await reopenList(host, list);
    const again = await until(
      'the live list again',
      () => readList(host as DesktopHost, list),
      (view) => view.hash === list.hash && !view.offline && view.rows.length === pageRows,
    );
    expect(again.rows).toEqual(live.rows);
  },
);
