// The signed-in workspace in the desktop window as the tests drive it: waiting on what the page
// shows, signing in as a person does, and reading the customer list.
import { demo } from '../support/demo';
import type { DesktopHost } from './driver';

const OFFLINE = "You're offline — showing cached data";

const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** Polls until `accept` takes what `probe` returns, and returns that. */
export async function until<T>(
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

export interface ListView {
  hash: string;
  rows: string[];
  total: string;
  offline: boolean;
}

/** Which list the helpers read: its table, the cells that name a row, and the count's noun. */
export interface ListSpec {
  hash: string;
  table: string;
  cells: string;
  noun: string;
}

export const customerList: ListSpec = {
  hash: '#/app/customers',
  table: 'Customers',
  // Names and phones only: relative times may move on between two reads.
  cells: 'td:nth-child(2) button span.block',
  noun: 'customer',
};

export const ticketList: ListSpec = {
  hash: '#/app/tickets',
  table: 'Tickets',
  cells: 'td:nth-child(1) button, td:nth-child(2)',
  noun: 'ticket',
};

export const orderList: ListSpec = {
  hash: '#/app/orders',
  table: 'Orders table',
  // After the selection box: the order number.
  cells: 'td:nth-child(2) button',
  noun: 'order',
};

export const productList: ListSpec = {
  hash: '#/app/products',
  table: 'Products table',
  // After the selection box: the product's name.
  cells: 'td:nth-child(2) button span.font-medium',
  noun: 'product',
};

export function readList(h: DesktopHost, list: ListSpec = customerList): Promise<ListView> {
  return h.execute<ListView>(
    `const list = arguments[0];
     const table = document.querySelector(\`table[aria-label="\${list.table}"]\`);
     const rows = table
       ? [...table.querySelectorAll('tbody tr')].map((row) =>
           [...row.querySelectorAll(list.cells)].map((cell) => cell.textContent).join(' '))
       : [];
     const counted = new RegExp(\`^[\\\\d,]+ \${list.noun}s?$\`);
     const total = [...document.querySelectorAll('p')].map((p) => p.textContent)
       .find((text) => counted.test(text)) ?? '';
     return {
       hash: location.hash,
       rows,
       total,
       offline: [...document.querySelectorAll('[role="status"]')]
         .some((el) => el.textContent.includes(${JSON.stringify(OFFLINE)})),
     };`,
    list,
  );
}

/**
 * Types into the inputs by their label text, as React sees typing, and signs in. `page` is the
 * address of the UI: the host's own, or another build of it such as a benchmark's.
 */
export async function signIn(
  h: Pick<DesktopHost, 'navigate' | 'execute'>,
  page = 'corvel://localhost/index.html',
): Promise<void> {
  await h.navigate(`${page}#/login`);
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
export async function reopenList(h: DesktopHost, list: ListSpec = customerList): Promise<void> {
  await h.execute(`location.hash = '#/app/dashboard';`);
  await until(
    'the dashboard',
    () => readList(h, list),
    // The list must really leave the screen: a route change waits for the next screen's code,
    // and switching back before that would keep the old list mounted without reloading it.
    (view) => view.hash === '#/app/dashboard' && view.rows.length === 0,
  );
  await h.execute(`location.hash = '${list.hash}';`);
}
