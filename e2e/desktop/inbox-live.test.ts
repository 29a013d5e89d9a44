// The inbox in the real desktop window, against the local service on the address the host's
// build talks to: customers write in (the demo tools, as the provider's webhook would) and the
// window shows it over the live event stream, without a reload.
import { afterEach, expect, it } from 'vitest';
import { conversations, customerWrites } from '../support/conversations';
import { desktopServiceUrl, startService, type RunningService } from '../support/service';
import { issueToken } from '../support/tokens';
import { DesktopHost } from './driver';
import { signIn, until } from './workspace';

let host: DesktopHost | undefined;
let service: RunningService | undefined;

afterEach(async () => {
  await host?.dispose();
  await service?.stop();
  host = service = undefined;
});

interface InboxView {
  hash: string;
  /** The open thread's text; null while no thread shows. */
  thread: string | null;
  /** The cards' accessible names, top to bottom as drawn. */
  cards: string[];
  stillHere: boolean;
}

function readInbox(h: DesktopHost): Promise<InboxView> {
  return h.execute<InboxView>(
    `const log = document.querySelector('[role="log"][aria-label="Message timeline"]');
     const cards = [...document.querySelectorAll('ul[aria-label="Conversations"] a[aria-label]')]
       .map((card) => [card.getBoundingClientRect().top, card.getAttribute('aria-label')])
       .sort((a, b) => a[0] - b[0])
       .map(([, label]) => label);
     return {
       hash: location.hash,
       thread: log ? log.textContent : null,
       cards,
       stillHere: window.stillHere === true,
     };`,
  );
}

it('shows a customer message that arrives while the inbox is open', async () => {
  service = await startService({
    bind: desktopServiceUrl.hostname,
    port: Number(desktopServiceUrl.port),
    args: ['--demo-tools'],
  });
  const { baseURL } = service;
  const token = await issueToken(baseURL);
  const all = await conversations(baseURL, token);
  const open = all[0];
  const quiet = all[all.length - 1];
  expect(open && quiet && open.id !== quiet.id).toBe(true);
  if (!open || !quiet) return;

  host = await DesktopHost.start();
  const h = host;
  await signIn(h);
  await h.execute(`location.hash = '#/app/inbox/${encodeURIComponent(open.id)}';`);
  await until(
    'the open thread',
    () => readInbox(h),
    (view) => view.hash.startsWith('#/app/inbox/') && !!view.thread && view.cards.length > 0,
  );
  // Everything from here on must happen in this page: a reload would show it without the stream.
  await h.execute('window.stillHere = true;');

  // The open conversation's customer writes: the message joins the thread on screen.
  const inThread = 'Habari! Could the delivery come before noon?';
  await customerWrites(baseURL, token, open.customer_id, inThread);
  await until(
    'the message in the open thread',
    () => readInbox(h),
    (view) => view.thread?.includes(inThread) === true,
  );

  // Someone far down the list (beyond the cards drawn) writes: their card comes to the top
  // with a badge.
  await customerWrites(baseURL, token, quiet.customer_id, 'Is the teak bench still available?');
  const after = await until(
    'the card at the top with its unread badge',
    () => readInbox(h),
    (view) => view.cards[0]?.startsWith(`${quiet.customer_display_name},`) === true,
  );
  expect(after.cards[0]).toMatch(/, 1 unread$/);
  expect(after.hash).toBe(`#/app/inbox/${encodeURIComponent(open.id)}`);
  expect(after.stillHere).toBe(true);
});
