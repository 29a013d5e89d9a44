import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import type { ConversationWire, MessagingStatusWire } from '@/features/inbox/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { customerWire } from '@/test/wire/customers';
import { conversationWire, messageWire } from '@/test/wire/inbox';
import { orderPageWire, orderRowWire } from '@/test/wire/orders';
import { memberWire } from '@/test/wire/team';
import { ticketWire } from '@/test/wire/tickets';
// Loaded up front, so the routes' lazy screens resolve at once in every test.
import '@/features/inbox/inbox-screen';
import '@/features/tickets/ticket-detail-screen';

const AGENT = [
  'orders.view',
  'inbox.view',
  'inbox.reply',
  'inbox.assign',
  'inbox.resolve',
  'inbox.create_ticket',
  'customers.view',
  'customers.edit',
  'tickets.view',
  'copilot.use',
];

// jsdom lays nothing out, so the virtual lists would see a window of no height and draw no row:
// here every scroll pane is 800 px tall and every row 80 px.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(80);
});
afterEach(() => {
  vi.restoreAllMocks();
});

const NOW = new Date('2026-02-02T12:00:00Z');
const OPEN_UNTIL = '2026-02-02T15:12:00Z';

// c1's customer is on the held page; c2's is not, but the conversation names her; c3 names
// nobody the workspace could show.
const conversations = (): ConversationWire[] => [
  {
    ...conversationWire('c1', 2),
    customer_id: 'cus-amina',
    customer_display_name: 'Amina Wanjiku',
    customer_phone: '+254700000001',
    last_inbound_at: '2026-02-01T15:12:00Z',
    window_expires_at: OPEN_UNTIL,
  },
  {
    ...conversationWire('c2'),
    customer_id: 'cus-baraka',
    customer_display_name: 'Baraka Otieno',
    customer_phone: '+254700000002',
    status: 'pending',
    window_expires_at: '2026-02-02T09:00:00Z',
  },
  { ...conversationWire('c3'), customer_id: 'cus-none' },
];

const status = (send_mode: string, extra: Partial<MessagingStatusWire> = {}) =>
  json({
    send_mode,
    whatsapp_provider_transport: send_mode === 'simulated' ? 'fake' : 'cloud',
    meta_live_mode: false,
    meta_allow_live_send: false,
    ...extra,
  });

const readiness = (configured: boolean, enabled = true) =>
  json({
    configured,
    enabled,
    provider_type: configured ? 'openai_compatible' : null,
    model_name: null,
    status: configured ? 'connected' : 'not_configured',
    message: '',
    last_error_summary: null,
    pii_redaction_enabled: true,
    retention_days: null,
    last_checked_at: null,
    automatic_send_enabled: false,
  });

function service(extra: Record<string, RouteAnswer> = {}) {
  let list = conversations();
  const fake = fakeFetch(
    routes({
      'GET /api/v1/conversations': () => json({ items: list, total: list.length }),
      'GET /api/v1/conversations/c1/messages': () =>
        json({
          items: [
            messageWire('m1', 'c1', { body: 'Is the sofa in stock?' }),
            messageWire('m2', 'c1', {
              direction: 'outbound',
              status: 'failed',
              failure_reason: 'Recipient phone not on WhatsApp',
              body: 'Yes, in grey',
              created_at: '2026-02-02T10:05:00Z',
            }),
          ],
          has_more: true,
          next_cursor: 'm1',
        }),
      'GET /api/v1/conversations/c2/messages': () =>
        json({ items: [messageWire('m3', 'c2', { body: 'Where is my order?' })] }),
      'GET /api/v1/conversations/c3/messages': () => json({ items: [] }),
      'POST /api/v1/conversations/c1/read': () => json({}),
      'POST /api/v1/conversations/c1/messages': (request) =>
        json(
          messageWire('m9', 'c1', {
            direction: 'outbound',
            status: 'queued',
            body: (bodyOf(request) as { body: string }).body,
            created_at: '2026-02-02T11:00:00Z',
          }),
          201,
        ),
      'POST /api/v1/conversations/c1/status': () => {
        list = list.map((c) => (c.id === 'c1' ? { ...c, status: 'resolved' } : c));
        return json(list[0]);
      },
      'GET /api/v1/customers': () =>
        json({
          items: [
            customerWire('cus-amina', {
              display_name: 'Amina Wanjiku',
              primary_email: 'amina@example.co.ke',
            }),
          ],
          total: 1,
        }),
      'GET /api/v1/customers/cus-baraka': () =>
        json(customerWire('cus-baraka', { display_name: 'Baraka Otieno' })),
      'GET /api/v1/tags': () => json([]),
      'GET /api/v1/team': () => json([memberWire('m-kiprono', 'Kiprono Kibet')]),
      'GET /api/v1/messaging/status': () => status('simulated'),
      'GET /api/v1/copilot/readiness': () => readiness(false),
      ...extra,
    }),
  );
  return fake;
}

function atFixedTime() {
  // Only the clock: timers stay real, so the screen's waits still run.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
}

const composerText = () => screen.getByRole('textbox', { name: /Write a/ });
const sendButton = () => screen.getByRole('button', { name: 'Send reply' });
const posts = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.startsWith('POST /api/v1/conversations/c1/messages'));

describe('inbox', () => {
  it('opens the first conversation and shows every card, its thread and its customer', async () => {
    atFixedTime();
    signInAs(AGENT);
    service();
    const router = renderAt('/app/inbox');
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/inbox/c1'));

    const list = await screen.findByRole('list', { name: 'Conversations' });
    expect(
      within(list).getByRole('link', { name: 'Amina Wanjiku, open, 2 unread' }),
    ).toHaveAttribute('aria-current', 'true');
    expect(within(list).getByLabelText('2 unread')).toHaveTextContent('2');
    // Not on the held customer page: named from the conversation itself.
    expect(within(list).getByRole('link', { name: 'Baraka Otieno, pending' })).toBeVisible();
    const unknown = within(list).getByRole('link', { name: 'Unknown customer, open' });
    expect(within(unknown).getByText('?')).toBeVisible();

    const thread = screen.getByRole('log', { name: 'Message timeline' });
    expect(await within(thread).findByText('Is the sofa in stock?')).toBeVisible();
    const failed = within(thread).getByRole('article', { name: 'Outbound message' });
    expect(within(failed).getByLabelText('Status: failed')).toBeVisible();
    expect(within(failed).getByRole('alert')).toHaveTextContent('Recipient error');
    expect(
      within(failed).getByRole('button', { name: 'Retry sending this message' }),
    ).toBeVisible();
    expect(
      within(within(thread).getByRole('article', { name: 'Inbound message' })).getByLabelText(
        'Status: received',
      ),
    ).toBeVisible();
    expect(screen.getByText('Window open — closes in 3 h 12 min')).toBeVisible();

    const context = screen.getByRole('complementary', { name: 'Customer context' });
    expect(await within(context).findByText('amina@example.co.ke')).toBeVisible();
    expect(
      within(context).getByRole('link', { name: "Open Amina Wanjiku's profile" }),
    ).toHaveAttribute('href', '/app/customers/cus-amina');
    expect(within(context).getByText('No orders yet.')).toBeVisible();
    expect(within(context).getByText('No notes saved.')).toBeVisible();
  });

  it('opens a conversation whose customer is not held, with the window closed', async () => {
    atFixedTime();
    signInAs(AGENT);
    const { sent } = service();
    renderAt('/app/inbox/c2');
    expect(await screen.findByText('Where is my order?')).toBeVisible();
    const conversation = screen.getByRole('region', { name: 'Conversation' });
    expect(within(conversation).getByRole('heading', { name: 'Baraka Otieno' })).toBeVisible();
    expect(screen.getByText('Window closed — reply with a template')).toBeVisible();
    // The cards show once the list's own read of the open thread is done: by then every read
    // of the entry has been asked for, and the thread was read once.
    await screen.findByRole('link', { name: 'Baraka Otieno, pending' });
    expect(calls(sent).filter((call) => call.includes('/conversations/c2/messages'))).toEqual([
      'GET /api/v1/conversations/c2/messages',
    ]);
  });

  it.each([
    [
      'sending disabled',
      () => status('disabled'),
      'c1',
      'Live WhatsApp sending is disabled. META_LIVE_MODE=false — no messages will be sent to real recipients.',
      'Write a WhatsApp reply (sending disabled)',
    ],
    [
      'live sending not allowed',
      () => status('disabled', { meta_live_mode: true }),
      'c1',
      'Live WhatsApp sending is disabled. META_ALLOW_LIVE_SEND=false — no messages will be sent to real recipients.',
      'Write a WhatsApp reply (sending disabled)',
    ],
    [
      'the sending mode unknown',
      () => json({ detail: 'Service Unavailable' }, 503, 'Unavailable'),
      'c1',
      'Replies are unavailable: Corvel CRM could not check how the service sends them. Refresh to try again.',
      'Write a WhatsApp reply',
    ],
    [
      'the reply window closed',
      () => status('simulated'),
      'c2',
      'The 24-hour reply window is closed. Reply with an approved template.',
      'Write a WhatsApp reply',
    ],
  ])(
    'with %s a reply is never submitted, and a note still is',
    async (_, mode, id, notice, name) => {
      atFixedTime();
      signInAs(AGENT);
      const { sent } = service({
        'GET /api/v1/messaging/status': mode,
        [`POST /api/v1/conversations/${id}/messages`]: () =>
          json(
            messageWire('n1', id, { direction: 'internal', message_type: 'internal_note' }),
            201,
          ),
      });
      renderAt(`/app/inbox/${id}`);
      const user = userEvent.setup();
      // The notice names the switch in bold, so it is matched across its parts.
      expect(
        await screen.findByText(
          (_, element) =>
            element?.tagName === 'P' && element.textContent?.replace(/\s+/g, ' ') === notice,
        ),
      ).toBeVisible();
      const text = screen.getByRole('textbox', { name });
      await user.type(text, 'We can deliver on Saturday');
      expect(sendButton()).toBeDisabled();
      await user.keyboard('{Control>}{Enter}{/Control}');

      await user.click(screen.getByRole('button', { name: 'Internal note' }));
      await user.click(composerText());
      await user.keyboard('{Control>}{Enter}{/Control}');
      await waitFor(() =>
        expect(calls(sent).filter((c) => c.startsWith('POST') && c.includes('/messages'))).toEqual([
          `POST /api/v1/conversations/${id}/messages`,
        ]),
      );
      const note = sent.find((r) => r.method === 'POST' && r.url.endsWith('/messages'));
      expect(bodyOf(note)).toEqual({
        body: 'We can deliver on Saturday',
        message_type: 'internal_note',
      });
    },
  );

  it('sends a reply in simulated mode with Ctrl+Enter, and ignores a whitespace note', async () => {
    atFixedTime();
    signInAs(AGENT);
    const { sent } = service();
    renderAt('/app/inbox/c1');
    const user = userEvent.setup();
    expect(
      await screen.findByText(
        'Simulated sending — replies go to the test provider (WHATSAPP_PROVIDER_TRANSPORT=fake); no messages reach real recipients.',
      ),
    ).toBeVisible();

    await user.click(screen.getByRole('button', { name: 'Internal note' }));
    await user.type(composerText(), '   ');
    await user.keyboard('{Control>}{Enter}{/Control}');
    expect(screen.getByRole('button', { name: 'Save note' })).toBeDisabled();

    await user.click(screen.getByRole('button', { name: 'Reply' }));
    await user.clear(composerText());
    await user.type(composerText(), 'It is in stock');
    await user.keyboard('{Meta>}{Enter}{/Meta}');
    await waitFor(() => expect(posts(sent)).toEqual(['POST /api/v1/conversations/c1/messages']));
    expect(bodyOf(sent.find((r) => r.method === 'POST' && r.url.endsWith('/messages')))).toEqual({
      body: 'It is in stock',
      message_type: 'text',
    });
    await waitFor(() => expect(composerText()).toHaveValue(''));
  });

  it.each([
    [
      'a click on its card',
      (user: ReturnType<typeof userEvent.setup>) =>
        user.click(screen.getByRole('link', { name: 'Baraka Otieno, pending' })),
    ],
    [
      'the next-conversation key',
      async (user: ReturnType<typeof userEvent.setup>) => {
        await user.click(document.body);
        await user.keyboard('j');
      },
    ],
  ])('asks for a thread at %s, before the new address is drawn, and only once', async (_, open) => {
    signInAs(AGENT);
    const asked: string[] = [];
    const { sent } = service({
      'GET /api/v1/conversations/c2/messages': () => {
        asked.push(router.state.location.pathname);
        return json({ items: [messageWire('m3', 'c2', { body: 'Where is my order?' })] });
      },
    });
    const router = renderAt('/app/inbox/c1');
    const user = userEvent.setup();
    await screen.findByText('Is the sofa in stock?');
    await screen.findByRole('link', { name: 'Baraka Otieno, pending' });

    await open(user);

    expect(await screen.findByText('Where is my order?')).toBeVisible();
    expect(router.state.location.pathname).toBe('/app/inbox/c2');
    expect(asked).toEqual(['/app/inbox/c1']);
    expect(calls(sent).filter((call) => call.includes('/conversations/c2/messages'))).toHaveLength(
      1,
    );
    expect(screen.getByRole('link', { name: 'Baraka Otieno, pending' })).toHaveAttribute(
      'aria-current',
      'true',
    );
  });

  it('moves between conversations and works the open one from the keyboard', async () => {
    atFixedTime();
    signInAs(AGENT);
    const { sent } = service();
    const router = renderAt('/app/inbox/c1');
    const user = userEvent.setup();
    await screen.findByText('Is the sofa in stock?');
    const at = () => router.state.location.pathname;

    // Keys typed into a field are text, not commands.
    await user.type(screen.getByRole('searchbox', { name: 'Search conversations' }), 'j');
    expect(at()).toBe('/app/inbox/c1');
    await user.click(document.body);

    for (const [key, path] of [
      ['j', '/app/inbox/c2'],
      ['{ArrowDown}', '/app/inbox/c3'],
      ['j', '/app/inbox/c3'],
      ['k', '/app/inbox/c2'],
      ['{ArrowUp}', '/app/inbox/c1'],
    ] as const) {
      await user.keyboard(key);
      await waitFor(() => expect(at()).toBe(path));
    }

    await user.keyboard('n');
    expect(
      screen.getByRole('textbox', { name: 'Write an internal note (not sent to customer)' }),
    ).toHaveFocus();
    await user.click(document.body);
    await user.keyboard('r');
    expect(composerText()).toHaveFocus();
    expect(screen.getByRole('button', { name: 'Reply' })).toHaveAttribute('aria-pressed', 'true');

    await user.click(document.body);
    await user.keyboard('e');
    await waitFor(() => expect(calls(sent)).toContain('POST /api/v1/conversations/c1/status'));
    expect(screen.getByText('Keyboard shortcuts')).toBeVisible();
  });

  it('goes on from the last move when a key repeats before the screen has drawn it', async () => {
    signInAs(AGENT);
    service();
    const router = renderAt('/app/inbox/c1');
    await screen.findByText('Is the sofa in stock?');
    // Two keys as a held key's repeats come, straight from the browser and outside any test
    // batching: the first move's address has not been drawn when the second key arrives.
    const react = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    const actEnvironment = react.IS_REACT_ACT_ENVIRONMENT;
    react.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      for (let i = 0; i < 2; i++) {
        document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 'j', bubbles: true }));
      }
    } finally {
      react.IS_REACT_ACT_ENVIRONMENT = actEnvironment;
    }
    expect(await screen.findByText('No messages in this conversation yet.')).toBeVisible();
    expect(router.state.location.pathname).toBe('/app/inbox/c3');
  });

  it('creates a ticket from the conversation and opens it', async () => {
    signInAs(AGENT);
    const { sent } = service({
      'POST /api/v1/tickets': () =>
        json(ticketWire('t-new', { title: 'Support: Amina Wanjiku' }), 201),
      'GET /api/v1/tickets/t-new': () =>
        json(ticketWire('t-new', { title: 'Support: Amina Wanjiku' })),
    });
    const router = renderAt('/app/inbox/c1');
    const user = userEvent.setup();
    await user.click(
      await screen.findByRole('button', { name: 'Create a support ticket from this conversation' }),
    );
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/tickets/t-new'));
    expect(bodyOf(sent.find((r) => r.method === 'POST' && r.url.endsWith('/tickets')))).toEqual({
      title: 'Support: Amina Wanjiku',
      description: 'Ticket from conversation c1',
      customer_id: 'cus-amina',
      conversation_id: 'c1',
      source: 'inbox',
      priority: 'normal',
      category: 'general',
    });
  });

  it('fills the composer with an AI draft for review and names the draft when sent', async () => {
    atFixedTime();
    signInAs(AGENT);
    const { sent } = service({
      'GET /api/v1/copilot/readiness': () => readiness(true),
      'POST /api/v1/copilot/conversations/c1/draft': () =>
        json(
          {
            id: 'd1',
            conversation_id: 'c1',
            body: 'Yes, the grey sofa is in stock.',
            status: 'pending',
            created_at: '2026-02-02T11:59:00Z',
          },
          201,
        ),
    });
    renderAt('/app/inbox/c1');
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Suggest a reply with AI' }));

    await waitFor(() => expect(composerText()).toHaveValue('Yes, the grey sofa is in stock.'));
    expect(screen.getByText('AI-suggested draft')).toBeVisible();
    // Nothing goes to the customer until the person sends it.
    expect(posts(sent)).toEqual([]);

    await user.click(sendButton());
    await waitFor(() => expect(posts(sent)).toHaveLength(1));
    expect(bodyOf(sent.find((r) => r.method === 'POST' && r.url.endsWith('/messages')))).toEqual({
      body: 'Yes, the grey sofa is in stock.',
      message_type: 'text',
      ai_draft_id: 'd1',
    });
  });

  it.each([
    ['not configured', () => readiness(false)],
    ['switched off', () => readiness(true, false)],
    ['unreachable', () => json({ detail: 'down' }, 503, 'Unavailable')],
  ])('offers no suggestion when the copilot is %s', async (_, answer) => {
    signInAs(AGENT);
    const { sent } = service({ 'GET /api/v1/copilot/readiness': answer });
    renderAt('/app/inbox/c1');
    await screen.findByText('Is the sofa in stock?');
    await waitFor(() => expect(calls(sent)).toContain('GET /api/v1/copilot/readiness'));
    expect(screen.queryByRole('button', { name: 'Suggest a reply with AI' })).toBeNull();
  });

  it('shows a viewer the thread without a composer or Retry', async () => {
    signInAs(['inbox.view']);
    service();
    renderAt('/app/inbox/c1');
    expect(
      await screen.findByText('You do not have permission to reply to conversations.'),
    ).toBeVisible();
    expect(screen.queryByRole('textbox', { name: /Write a/ })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Retry sending this message' })).toBeNull();
    expect(screen.getByText('Agent: Unassigned')).toBeVisible();
  });

  it("shows the customer's facts, tags and newest order beside the thread", async () => {
    signInAs(AGENT);
    const { sent } = service({
      'GET /api/v1/customers': () =>
        json({
          items: [
            customerWire('cus-amina', {
              display_name: 'Amina Wanjiku',
              lifecycle_status: 'vip',
              tag_ids: ['t-vip', 't-gone'],
            }),
          ],
          total: 1,
        }),
      'GET /api/v1/tags': () => json([{ id: 't-vip', name: 'Big spender', color: '#7d3c98' }]),
      'GET /api/v1/orders': (_, query) =>
        json(
          query.get('customer_id') === 'cus-amina'
            ? orderPageWire([
                orderRowWire('o7', {
                  order_number: 'ORD-7',
                  status: 'shipped',
                  grand_total: '4200.00',
                }),
              ])
            : orderPageWire([]),
        ),
    });
    renderAt('/app/inbox/c1');
    await screen.findByText('Is the sofa in stock?');
    const context = screen.getByRole('complementary', { name: 'Customer context' });
    expect(await within(context).findByText('ORD-7')).toBeVisible();
    expect(within(context).getByText('Big spender')).toBeVisible();
    expect(within(context).getByText('vip')).toBeVisible();
    expect(within(context).getByText('Unassigned')).toBeVisible();
    expect(calls(sent).filter((call) => call.startsWith('GET /api/v1/orders'))).toHaveLength(1);
  });

  it('asks the service once the person stops typing a search, not on each key', async () => {
    signInAs(AGENT);
    const { sent } = service();
    renderAt('/app/inbox/c1');
    const user = userEvent.setup();
    await screen.findByText('Is the sofa in stock?');
    await user.type(screen.getByRole('searchbox', { name: 'Search conversations' }), 'sofa');
    await waitFor(() =>
      expect(calls(sent)).toContain('GET /api/v1/conversations?search=sofa&limit=40&offset=0'),
    );
    expect(calls(sent).filter((call) => call.includes('search='))).toHaveLength(1);
  });

  it('tells a thread still on its way from an empty one and from one that could not be read', async () => {
    signInAs(AGENT);
    let answer: (response: Response) => void = () => undefined;
    service({
      'GET /api/v1/conversations/c2/messages': () => json({ detail: 'Unavailable' }, 503),
      'GET /api/v1/conversations/c3/messages': () =>
        new Promise<Response>((resolve) => (answer = resolve)),
    });
    const router = renderAt('/app/inbox/c1');
    const user = userEvent.setup();
    await screen.findByText('Is the sofa in stock?');
    const timeline = () => screen.getByRole('log', { name: 'Message timeline' });

    // A thread that does not come is opened after a short wait, still on its way.
    await user.keyboard('jj');
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/inbox/c3'));
    await waitFor(() =>
      expect(within(timeline()).getByRole('status')).toHaveTextContent('Loading messages…'),
    );
    expect(timeline()).toHaveAttribute('aria-busy', 'true');
    answer(json({ items: [] }));
    await waitFor(() =>
      expect(within(timeline()).getByRole('status')).toHaveTextContent(
        'No messages in this conversation yet.',
      ),
    );

    await user.keyboard('k');
    await waitFor(() =>
      expect(within(timeline()).getByRole('status')).toHaveTextContent(
        'The messages could not be loaded.',
      ),
    );
  });

  it('reads older messages as the person scrolls to the top of the thread', async () => {
    signInAs(AGENT);
    const { sent } = service();
    renderAt('/app/inbox/c1');
    await screen.findByText('Is the sofa in stock?');
    fireEvent.scroll(screen.getByRole('log', { name: 'Message timeline' }));
    await waitFor(() =>
      expect(calls(sent)).toContain('GET /api/v1/conversations/c1/messages?before_id=m1&limit=50'),
    );
  });

  it('opens a long thread at its newest messages without reading older ones until scrolled up', async () => {
    signInAs(AGENT);
    const page = Array.from({ length: 50 }, (_, i) =>
      messageWire(`p${i}`, 'c1', {
        body: `Message ${i}`,
        created_at: `2026-02-01T10:${String(i).padStart(2, '0')}:00Z`,
      }),
    );
    const { sent } = service({
      'GET /api/v1/conversations/c1/messages': (_, query) =>
        query.has('before_id')
          ? json({ items: [], has_more: false })
          : json({ items: page, has_more: true, next_cursor: 'p0' }),
    });
    renderAt('/app/inbox/c1');
    expect(await screen.findByText('Message 49')).toBeVisible();
    const context = screen.getByRole('complementary', { name: 'Customer context' });
    await within(context).findByText('No orders yet.');
    const older = 'GET /api/v1/conversations/c1/messages?before_id=p0&limit=50';
    expect(calls(sent)).not.toContain(older);

    const pane = screen.getByRole('log', { name: 'Message timeline' });
    pane.scrollTop = 0;
    fireEvent.scroll(pane);
    await waitFor(() => expect(calls(sent)).toContain(older));
  });

  it('reads the next page of conversations as the person nears the end of the list', async () => {
    signInAs(AGENT);
    const many = Array.from({ length: 130 }, (_, i) => conversationWire(`x${i}`));
    const { sent } = service({
      'GET /api/v1/conversations': (_, query) => {
        const offset = Number(query.get('offset'));
        return json({
          items: many.slice(offset, offset + Number(query.get('limit'))),
          total: many.length,
        });
      },
      'GET /api/v1/conversations/x0/messages': () => json({ items: [] }),
    });
    const router = renderAt('/app/inbox');
    await waitFor(() => expect(router.state.location.pathname).toBe('/app/inbox/x0'));
    const list = await screen.findByRole('list', { name: 'Conversations' });
    expect(calls(sent)).not.toContain('GET /api/v1/conversations?limit=100&offset=40');

    const pane = list.parentElement!;
    pane.scrollTop = 40 * 84 - 800;
    fireEvent.scroll(pane);
    await waitFor(() =>
      expect(calls(sent)).toContain('GET /api/v1/conversations?limit=100&offset=40'),
    );
  });
});
