import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import type { MessageWire } from '@/features/inbox/mappers';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, calls, routes, type RouteAnswer } from '@/test/routes-fake';
import { conversationWire, messageWire } from '@/test/wire/inbox';
import { templateListWire, templateWire } from '@/test/wire/templates';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/inbox/inbox-screen';

const AGENT = ['inbox.view', 'inbox.reply', 'templates.view'];

// jsdom lays nothing out: every scroll pane is 800 px tall and every row 80 px, so the
// virtual lists draw their rows.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(800);
  vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockReturnValue(80);
});
afterEach(() => {
  vi.restoreAllMocks();
});

const ORDER_READY = 'Hi {{1}}, order {{order_number}} is ready.\nThanks, {{1}}!';

/** Baraka's window closed this morning; Amina's is open until the year 2999. */
function service(extra: Record<string, RouteAnswer> = {}) {
  const thread: Record<string, MessageWire[]> = {
    closed: [messageWire('m1', 'closed', { body: 'Where is my order?' })],
    open: [messageWire('m2', 'open', { body: 'Hello' })],
  };
  return fakeFetch(
    routes({
      'GET /api/v1/conversations': () =>
        json({
          items: [
            {
              ...conversationWire('closed'),
              customer_display_name: 'Baraka Otieno',
              window_expires_at: '2026-02-02T09:00:00Z',
            },
            {
              ...conversationWire('open'),
              customer_display_name: 'Amina Wanjiku',
              window_expires_at: '2999-01-01T00:00:00Z',
            },
          ],
          total: 2,
        }),
      'GET /api/v1/conversations/closed/messages': () => json({ items: thread.closed }),
      'GET /api/v1/conversations/open/messages': () => json({ items: thread.open }),
      'GET /api/v1/customers': () => json({ items: [], total: 0 }),
      'GET /api/v1/tags': () => json([]),
      'GET /api/v1/team': () => json([]),
      'GET /api/v1/messaging/status': () =>
        json({
          send_mode: 'simulated',
          whatsapp_provider_transport: 'fake',
          meta_live_mode: false,
          meta_allow_live_send: false,
        }),
      'GET /api/v1/templates': () =>
        json(
          templateListWire([
            templateWire('t-ready', { name: 'Order ready', body: ORDER_READY, language: 'en' }),
            templateWire('t-asante', { name: 'Asante', body: 'Asante sana!', language: 'sw' }),
            templateWire('t-draft', { name: 'Unfinished', status: 'draft' }),
            templateWire('t-old', { name: 'Old promo', is_archived: true }),
          ]),
        ),
      'POST /api/v1/conversations/closed/messages': (request) => {
        const sent = bodyOf(request) as { variables: Record<string, string> };
        const message = messageWire('m9', 'closed', {
          direction: 'outbound',
          status: 'queued',
          message_type: 'template',
          template_id: 't-ready',
          body: `Hi ${sent.variables['1']}, order ${sent.variables.order_number} is ready.`,
          created_at: '2026-02-02T11:00:00Z',
        });
        thread.closed = [...(thread.closed ?? []), message];
        return json(message, 201);
      },
      ...extra,
    }),
  );
}

describe('a reply from a template', () => {
  it('offers the active templates, needs every placeholder, previews and sends the values', async () => {
    signInAs(AGENT);
    const { sent } = service();
    renderAt('/app/inbox/closed');
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Reply with a template' }));
    const panel = screen.getByRole('group', { name: 'Reply with a template' });
    const chooser = within(panel).getByLabelText(/^Template/);
    expect(chooser).toHaveFocus();
    await waitFor(() =>
      expect(Array.from((chooser as HTMLSelectElement).options, (o) => o.text)).toEqual([
        'Choose a template',
        'Order ready (EN)',
        'Asante (SW)',
      ]),
    );
    expect(within(panel).getByRole('button', { name: 'Send template' })).toBeDisabled();

    await user.selectOptions(chooser, 't-ready');
    const preview = within(panel).getByRole('region', { name: 'Template reply preview' });
    expect(preview.querySelector('p')?.textContent).toBe(ORDER_READY);
    const one = within(panel).getByLabelText(/^\{\{1\}\}/);
    const order = within(panel).getByLabelText(/^\{\{order_number\}\}/);

    await user.type(order, 'A-7');
    await user.click(within(panel).getByRole('button', { name: 'Send template' }));
    expect(within(panel).getByRole('alert')).toHaveTextContent('Fill in {{1}}.');
    expect(one).toHaveFocus();

    // A value that looks like markup or a placeholder is put in as typed.
    await user.type(one, '<b>Baraka</b> {{{{order_number}}');
    expect(preview.querySelector('p')?.textContent).toBe(
      'Hi <b>Baraka</b> {{order_number}}, order A-7 is ready.\nThanks, <b>Baraka</b> {{order_number}}!',
    );
    expect(preview.querySelector('b')).toBeNull();

    await user.keyboard('{Enter}');
    await waitFor(() =>
      expect(screen.queryByRole('group', { name: 'Reply with a template' })).toBeNull(),
    );
    const posted = sent.filter((request) => request.method === 'POST');
    expect(posted.map(bodyOf)).toEqual([
      {
        message_type: 'template',
        template_id: 't-ready',
        variables: { 1: '<b>Baraka</b> {{order_number}}', order_number: 'A-7' },
      },
    ]);
    const timeline = screen.getByRole('log', { name: 'Message timeline' });
    expect(
      await within(timeline).findByText('Hi <b>Baraka</b> {{order_number}}, order A-7 is ready.'),
    ).toBeVisible();
    expect(screen.getByRole('button', { name: 'Reply with a template' })).toHaveFocus();
  });

  it("shows the service's refusal beside the values and keeps them", async () => {
    signInAs(AGENT);
    service({
      'POST /api/v1/conversations/closed/messages': () =>
        json({ detail: 'Only active templates can be sent.' }, 422, 'Unprocessable Entity'),
    });
    renderAt('/app/inbox/closed');
    const user = userEvent.setup();
    await user.click(await screen.findByRole('button', { name: 'Reply with a template' }));
    const panel = screen.getByRole('group', { name: 'Reply with a template' });
    const chooser = within(panel).getByLabelText(/^Template/);
    await within(chooser).findByText('Asante (SW)');
    await user.selectOptions(chooser, 't-asante');
    await user.click(within(panel).getByRole('button', { name: 'Send template' }));
    expect(await within(panel).findByRole('alert')).toHaveTextContent(
      'Only active templates can be sent.',
    );
    expect(chooser).toHaveValue('t-asante');
  });

  it.each([
    ['the window open', 'open', 'simulated', /^Simulated sending/],
    ['sending disabled', 'closed', 'disabled', /^Live WhatsApp sending is disabled/],
  ])('is not offered with %s', async (_, id, mode, notice) => {
    signInAs(AGENT);
    const { sent } = service({
      'GET /api/v1/messaging/status': () =>
        json({
          send_mode: mode,
          whatsapp_provider_transport: mode === 'simulated' ? 'fake' : 'cloud',
          meta_live_mode: false,
          meta_allow_live_send: false,
        }),
    });
    renderAt(`/app/inbox/${id}`);
    // Once the composer says how the service sends, it has decided what to offer.
    expect(await screen.findByText(notice)).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Reply with a template' })).toBeNull();
    expect(calls(sent).filter((call) => call.includes('/templates'))).toEqual([]);
  });
});
