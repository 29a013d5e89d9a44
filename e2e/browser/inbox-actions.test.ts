// What an agent does from an open conversation, against the real local service with its demo
// tools and a chat-completions stub on loopback as the AI provider: a suggested reply is sent
// without the customer's phone number or e-mail ever reaching the provider, a ticket raised
// from the customer context opens on its own page, and a failed message is retried.
import { createServer, type IncomingMessage } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from '@playwright/test';
import { conversations, customerWrites, messages, read } from '../support/conversations';
import { issueToken } from '../support/tokens';
import { expect, test as base } from './fixtures';
import { signIn } from './sign-in';

/** A model server that always suggests the same reply and keeps every request it was sent. */
interface StubProvider {
  /** What CORVEL_AI_BASE_URL names: the server's address with `/v1`. */
  baseURL: string;
  /** The request bodies, as sent. */
  received: string[];
  close(): Promise<void>;
}

const SUGGESTION =
  'Thank you for writing! We will deliver on Saturday morning; does that suit you?';

function bodyOf(request: IncomingMessage): Promise<string> {
  return new Promise((done, fail) => {
    let text = '';
    request.setEncoding('utf8');
    request.on('data', (chunk: string) => (text += chunk));
    request.on('end', () => done(text));
    request.on('error', fail);
  });
}

async function startStubProvider(): Promise<StubProvider> {
  const received: string[] = [];
  const server = createServer((request, response) => {
    void bodyOf(request).then((text) => {
      if (request.method !== 'POST' || request.url !== '/v1/chat/completions') {
        response.writeHead(404, { 'Content-Type': 'application/json' });
        response.end(JSON.stringify({ error: { message: 'not found' } }));
        return;
      }
      received.push(text);
      response.writeHead(200, { 'Content-Type': 'application/json' });
      response.end(
        JSON.stringify({
          id: `chatcmpl-${received.length}`,
          object: 'chat.completion',
          created: Math.floor(Date.now() / 1000),
          model: 'stub-model',
          choices: [
            {
              index: 0,
              message: { role: 'assistant', content: SUGGESTION },
              finish_reason: 'stop',
            },
          ],
          usage: { prompt_tokens: 42, completion_tokens: 17, total_tokens: 59 },
        }),
      );
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  return {
    baseURL: `http://127.0.0.1:${port}/v1`,
    received,
    close: () => new Promise<void>((done) => server.close(() => done())),
  };
}

const test = base.extend<object, { provider: StubProvider }>({
  provider: [
    // eslint-disable-next-line no-empty-pattern -- the fixture needs no other
    async ({}, use) => {
      const provider = await startStubProvider();
      await use(provider);
      await provider.close();
    },
    { scope: 'worker' },
  ],
  serviceOptions: [
    async ({ provider }, use) => {
      await use({
        args: ['--demo-tools'],
        env: {
          CORVEL_AI_BASE_URL: provider.baseURL,
          CORVEL_AI_MODEL: 'stub-model',
          // Sends and retries go on to "read" rather than failing now and then at random.
          CORVEL_SIMULATED_FAILURE_RATE: '0',
        },
      });
    },
    { scope: 'worker' },
  ],
});

const timeline = (page: Page) => page.getByRole('log', { name: 'Message timeline' });
const bubble = (page: Page, text: string) =>
  timeline(page).getByRole('article').filter({ hasText: text });

interface CustomerRow {
  id: string;
  display_name: string;
  primary_email: string | null;
  primary_phone: string | null;
}

test('a suggested reply is sent, and the provider never sees the phone number or e-mail', async ({
  page,
  service,
  provider,
}) => {
  const token = await issueToken(service.baseURL);
  // A customer of the inbox with both an e-mail address and a phone number.
  let customer: CustomerRow | undefined;
  let conversationId = '';
  for (const row of await conversations(service.baseURL, token)) {
    const held = await read<CustomerRow>(
      service.baseURL,
      token,
      `/api/v1/customers/${encodeURIComponent(row.customer_id)}`,
    );
    if (held.primary_email && held.primary_phone) {
      customer = held;
      conversationId = row.id;
      break;
    }
  }
  expect(customer, 'a demo conversation whose customer has an e-mail and a phone').toBeDefined();
  const email = customer?.primary_email ?? '';
  const phone = customer?.primary_phone ?? '';
  // The number without its country code matches it however it is written out.
  const nationalDigits = phone.replace(/\D/g, '').slice(-9);
  expect(nationalDigits).toHaveLength(9);
  const question = `Can the bench come on Saturday? Call me on ${phone} or write to ${email}.`;
  await customerWrites(service.baseURL, token, customer?.id ?? '', question);

  await signIn(page);
  await page.goto(`/#/app/inbox/${conversationId}`);
  await expect(bubble(page, question)).toBeVisible();
  const asked = provider.received.length;
  await page.getByRole('button', { name: 'Suggest a reply with AI' }).click();
  const composer = page.getByRole('textbox', { name: /^Write a WhatsApp reply/ });
  await expect(composer).toHaveValue(SUGGESTION);
  await expect(page.getByText('AI-suggested draft')).toBeVisible();

  // The provider was asked once, with the customer's words but not their contact details.
  expect(provider.received).toHaveLength(asked + 1);
  const sent = provider.received.at(-1) ?? '';
  expect(sent).toContain('Can the bench come on Saturday?');
  expect(sent).toContain('[phone]');
  expect(sent).toContain('[email]');
  expect(sent).not.toContain(phone);
  expect(sent).not.toContain(nationalDigits);
  expect(sent.toLowerCase()).not.toContain(email.toLowerCase());

  // A person sends it; the message names the draft it came from, which is now used.
  await page.getByRole('button', { name: 'Send reply' }).click();
  await expect(bubble(page, SUGGESTION)).toBeVisible();
  await expect(composer).toHaveValue('');
  const reply = (await messages(service.baseURL, token, conversationId)).find(
    (m) => m.body === SUGGESTION,
  );
  expect(reply?.direction).toBe('outbound');
  expect(reply?.ai_draft_id).toEqual(expect.any(String));
  const used = await read<{ items: { id: string }[] }>(
    service.baseURL,
    token,
    '/api/v1/copilot/drafts?status=used',
  );
  expect(used.items.map((d) => d.id)).toContain(reply?.ai_draft_id);
});

test("a ticket raised from the customer context opens on the new ticket's page", async ({
  page,
  service,
}) => {
  const token = await issueToken(service.baseURL);
  const [conversation] = await conversations(service.baseURL, token);
  expect(conversation).toBeDefined();
  const id = conversation?.id ?? '';
  await signIn(page);
  await page.goto(`/#/app/inbox/${id}`);
  const context = page.getByRole('complementary', { name: 'Customer context' });
  await context
    .getByRole('button', { name: 'Create a support ticket from this conversation' })
    .click();

  await expect(page).toHaveURL(/#\/app\/tickets\/[^/]+$/);
  const ticketId = decodeURIComponent(/#\/app\/tickets\/([^/]+)$/.exec(page.url())?.[1] ?? '');
  const name = conversation?.customer_display_name ?? '';
  await expect(page.getByText(`Support: ${name}`, { exact: true }).first()).toBeVisible();
  const ticket = await read<Record<string, unknown>>(
    service.baseURL,
    token,
    `/api/v1/tickets/${encodeURIComponent(ticketId)}`,
  );
  expect(ticket).toMatchObject({
    title: `Support: ${name}`,
    description: `Ticket from conversation ${id}`,
    customer_id: conversation?.customer_id,
    conversation_id: id,
    source: 'inbox',
    status: 'open',
    priority: 'normal',
    category: 'general',
  });
});

test('a failed message is retried once the customer has written again, and is read', async ({
  page,
  service,
}) => {
  const token = await issueToken(service.baseURL);
  // James's pickup notice failed: it went out after his reply window had closed.
  const james = (await conversations(service.baseURL, token)).find(
    (c) => c.customer_display_name === 'James Mwangi',
  );
  expect(james).toBeDefined();
  const failed = (await messages(service.baseURL, token, james?.id ?? '')).find(
    (m) => m.status === 'failed',
  );
  expect(failed).toBeDefined();
  const notice = failed?.body ?? '';
  // His message opens the window again; a retry outside it would be refused.
  await customerWrites(service.baseURL, token, james?.customer_id ?? '', 'Is my sofa ready?');

  await signIn(page);
  await page.goto(`/#/app/inbox/${james?.id ?? ''}`);
  const message = bubble(page, notice);
  await expect(message.getByLabel(/^Status: /)).toHaveAccessibleName('Status: failed');
  await expect(message.getByRole('alert')).toBeVisible();

  await message.getByRole('button', { name: 'Retry sending this message' }).click();
  // The failure goes at once; the simulated provider then moves it on, live.
  await expect(message.getByRole('alert')).toHaveCount(0);
  await expect(message.getByRole('button', { name: 'Retry sending this message' })).toHaveCount(0);
  await expect(message.getByLabel(/^Status: /)).toHaveAccessibleName('Status: read', {
    timeout: 20_000,
  });
  const retried = (await messages(service.baseURL, token, james?.id ?? '')).find(
    (m) => m.id === failed?.id,
  );
  expect(retried?.status).toBe('read');
});
