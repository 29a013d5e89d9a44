import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { CopilotReadiness } from '@/features/copilot/types';
import { renderAt, signInAs } from '@/test/render-app';
import { fakeFetch, json } from '@/test/fetch-fake';
import { bodyOf, routes, type RouteAnswer } from '@/test/routes-fake';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/copilot/copilot-screen';

const ready: CopilotReadiness = {
  configured: true,
  enabled: true,
  provider_type: 'openai_compatible',
  model_name: 'llama-3.1-8b',
  status: 'ready',
  message: 'The AI gateway answered.',
  last_error_summary: null,
  pii_redaction_enabled: true,
  retention_days: 30,
  last_checked_at: '2026-01-01T00:00:00Z',
  automatic_send_enabled: false,
};

const notConfigured: CopilotReadiness = {
  ...ready,
  configured: false,
  provider_type: null,
  model_name: null,
  status: 'not_configured',
  message: 'Set CORVEL_AI_BASE_URL and CORVEL_AI_MODEL on the CRM service to connect a provider.',
  last_checked_at: null,
};

function service(
  readiness: CopilotReadiness | RouteAnswer,
  extra: Record<string, RouteAnswer> = {},
) {
  return fakeFetch(
    routes({
      'GET /api/v1/copilot/readiness':
        typeof readiness === 'function' ? readiness : () => json(readiness),
      ...extra,
    }),
  );
}

const provider = () => screen.getByRole('region', { name: /^(openai_compatible|Configured)$/ });
const chatBox = () => screen.getByRole('textbox', { name: 'Ask the AI Copilot a question' });

describe('copilot readiness', () => {
  it.each([
    {
      name: 'ready and enabled: provider card with every fact, and the chat',
      readiness: ready,
      badge: ['ready', 'success'],
      facts: ['PII redaction', 'Enabled', 'Retention', '30 days', 'Last verified'],
      absent: [] as string[],
      chat: true,
    },
    {
      name: 'configured but switched off: no chat card',
      readiness: { ...ready, enabled: false, status: 'disabled' },
      badge: ['disabled', 'neutral'],
      facts: ['PII redaction'],
      absent: [] as string[],
      chat: false,
    },
    {
      name: 'rate limited, retention and last check unknown, redaction off',
      readiness: {
        ...ready,
        provider_type: null,
        status: 'rate_limited',
        retention_days: null,
        last_checked_at: null,
        pii_redaction_enabled: false,
        last_error_summary: 'Provider answered 429',
      },
      badge: ['rate limited', 'neutral'],
      facts: ['Disabled'],
      absent: ['Retention', 'Last verified'],
      chat: true,
    },
    {
      name: 'configured, but not yet verified',
      readiness: { ...ready, status: 'configured' },
      badge: ['configured', 'info'],
      facts: [],
      absent: [] as string[],
      chat: true,
    },
  ])('$name', async ({ readiness, badge, facts, absent, chat }) => {
    signInAs(['copilot.use']);
    service(readiness);
    renderAt('/app/copilot');

    const card = await screen.findByRole('region', { name: /^(openai_compatible|Configured)$/ });
    expect(within(card).getByText('AI Provider')).toBeVisible();
    const [text, tone] = badge;
    expect(
      within(card)
        .getByText(text as string)
        .closest('[data-tone]'),
    ).toHaveAttribute('data-tone', tone);
    for (const fact of facts) expect(within(card).getAllByText(fact)[0]).toBeVisible();
    for (const fact of absent) expect(within(card).queryByText(fact)).toBeNull();
    if (readiness.last_error_summary) {
      expect(within(card).getByText(readiness.last_error_summary)).toBeVisible();
    }
    expect(screen.queryByRole('log', { name: 'Copilot conversation' }) !== null).toBe(chat);
    expect(
      screen.getByText(
        'Automatic sending is disabled server-side and cannot be changed from the UI.',
      ),
    ).toBeVisible();
  });

  it('not connected: the service says what is missing, and a manager connects', async () => {
    signInAs(['copilot.use', 'copilot.manage']);
    let answerConnect!: (response: Response) => void;
    const { sent } = service(notConfigured, {
      'POST /api/v1/copilot/connect': () =>
        new Promise<Response>((resolve) => {
          answerConnect = resolve;
        }),
    });
    renderAt('/app/copilot');

    expect(await screen.findByText('AI Copilot is not connected')).toBeVisible();
    expect(screen.getByText(notConfigured.message)).toBeVisible();
    expect(screen.queryByRole('region', { name: 'No provider configured' })).toBeNull();

    await userEvent.click(screen.getByRole('button', { name: 'Connect AI gateway' }));
    expect(screen.getByRole('button', { name: 'Connecting…' })).toBeDisabled();
    expect(bodyOf(sent.find((r) => r.url.endsWith('/connect')))).toEqual({});
    answerConnect(json(ready));

    expect(await screen.findByRole('log', { name: 'Copilot conversation' })).toBeVisible();
    expect(screen.queryByText('AI Copilot is not connected')).toBeNull();
    expect(provider()).toBeVisible();
  });

  it('not connected without copilot.manage offers no connect button', async () => {
    signInAs(['copilot.use']);
    service(notConfigured);
    renderAt('/app/copilot');
    expect(await screen.findByText('AI Copilot is not connected')).toBeVisible();
    expect(screen.queryByRole('button', { name: /Connect/ })).toBeNull();
  });

  it('a failed connect says why with the service’s words', async () => {
    signInAs(['copilot.use', 'copilot.manage']);
    service(notConfigured, {
      'POST /api/v1/copilot/connect': () => json({ detail: 'Gateway refused' }, 502),
    });
    renderAt('/app/copilot');
    await userEvent.click(await screen.findByRole('button', { name: 'Connect AI gateway' }));
    const alert = await screen.findByRole('alert');
    expect(within(alert).getByText('Could not connect the AI gateway')).toBeVisible();
    expect(within(alert).getByText('Gateway refused')).toBeVisible();
  });

  it('a failed load shows the error with Retry, and Retry loads again', async () => {
    signInAs(['copilot.use']);
    let failing = true;
    service(() => (failing ? json({ detail: 'down' }, 503) : json(ready)));
    renderAt('/app/copilot');

    const alert = await screen.findByRole('alert');
    expect(within(alert).getByText('Provider status unavailable')).toBeVisible();
    expect(within(alert).getByText('API error 503: down')).toBeVisible();
    expect(
      screen.getByText(
        'Automatic sending status is unavailable until the AI gateway is reachable.',
      ),
    ).toBeVisible();

    failing = false;
    await userEvent.click(within(alert).getByRole('button', { name: 'Retry' }));
    expect(await screen.findByRole('log', { name: 'Copilot conversation' })).toBeVisible();
    expect(screen.getByRole('button', { name: 'Refresh AI Copilot status' })).toBeEnabled();
  });
});

describe('copilot chat', () => {
  it('sends the history with Ctrl+Enter, shows the answer, and keeps a failed question', async () => {
    signInAs(['copilot.use']);
    const replies: Array<() => Response> = [
      () => json({ reply: 'Three orders\nare pending.' }),
      () => json({ detail: 'The AI provider did not answer in time.' }, 504),
    ];
    const { sent } = service(ready, {
      'POST /api/v1/copilot/chat': () => (replies.shift() as () => Response)(),
    });
    renderAt('/app/copilot');
    const log = await screen.findByRole('log', { name: 'Copilot conversation' });
    expect(
      within(log).getByText(
        'Ask about your customers, conversations, orders, or day-to-day workflow.',
      ),
    ).toBeVisible();
    expect(screen.getByRole('button', { name: 'Send' })).toBeDisabled();

    await userEvent.type(chatBox(), '  How many orders are pending?  ');
    await userEvent.keyboard('{Control>}{Enter}{/Control}');
    const answer = await within(log).findByText(/Three orders/);
    // Line breaks stay as written.
    expect(answer.textContent).toBe('Three orders\nare pending.');
    expect(chatBox()).toHaveValue('');

    await userEvent.type(chatBox(), 'And yesterday?');
    await userEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'The AI provider did not answer in time.',
    );
    expect(within(log).getByText('And yesterday?')).toBeVisible();
    expect(within(log).getAllByText('You')).toHaveLength(2);
    expect(within(log).getAllByText('Copilot')).toHaveLength(1);

    const chats = sent.filter((r) => r.url.endsWith('/chat'));
    expect(chats.map(bodyOf)).toEqual([
      { messages: [{ role: 'user', content: 'How many orders are pending?' }] },
      {
        messages: [
          { role: 'user', content: 'How many orders are pending?' },
          { role: 'assistant', content: 'Three orders\nare pending.' },
          { role: 'user', content: 'And yesterday?' },
        ],
      },
    ]);
  });

  it('shows the thinking line while busy and sends nothing twice', async () => {
    signInAs(['copilot.use']);
    let answer!: (response: Response) => void;
    const { sent } = service(ready, {
      'POST /api/v1/copilot/chat': () =>
        new Promise<Response>((resolve) => {
          answer = resolve;
        }),
    });
    renderAt('/app/copilot');
    await userEvent.type(await screen.findByRole('textbox'), 'Hello');
    await userEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(await screen.findByText('Copilot is thinking…')).toBeVisible();
    await userEvent.type(chatBox(), 'Again');
    expect(screen.getByRole('button', { name: 'Send' })).toBeDisabled();
    await userEvent.keyboard('{Meta>}{Enter}{/Meta}');
    answer(json({ reply: 'Hi' }));
    await waitFor(() => expect(screen.queryByText('Copilot is thinking…')).toBeNull());
    expect(sent.filter((r) => r.url.endsWith('/chat'))).toHaveLength(1);
  });
});
