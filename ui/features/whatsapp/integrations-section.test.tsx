import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ConnectionWire } from '@/features/whatsapp/mappers';
import { fakeFetch, json, type SentRequest } from '@/test/fetch-fake';
import { renderAt, signInAs } from '@/test/render-app';
import { bodyOf, calls, routes, unreachable, type RouteAnswer } from '@/test/routes-fake';
import { preferencesWire, settingsWire } from '@/test/wire/settings';
import {
  activeWire,
  connectionWire,
  providerTemplateWire,
  verifiedWire,
} from '@/test/wire/whatsapp';
// Loaded up front, so the route's lazy screen and the section resolve at once in every test.
import '@/features/settings/settings-screen';
import '@/features/whatsapp/integrations-section';

const ADMIN = ['settings.view', 'settings.manage_whatsapp'];
const CONNECTIONS = '/api/v1/whatsapp/connections';

/**
 * The service's connections: reads answer what it holds, each change answers the connection as
 * the test's `answers` say (or as it was), and is remembered.
 */
function service(held: ConnectionWire[], answers: Record<string, RouteAnswer> = {}) {
  let connections = [...held];
  const keep = (connection: ConnectionWire) => {
    connections = connections.some((c) => c.id === connection.id)
      ? connections.map((c) => (c.id === connection.id ? connection : c))
      : [connection, ...connections];
    return connection;
  };
  const answering =
    (key: string, fallback: RouteAnswer): RouteAnswer =>
    async (request, query) => {
      const answer = await (answers[key] ?? fallback)(request, query);
      if (answer.ok) keep((await answer.clone().json()) as ConnectionWire);
      return answer;
    };
  const byId = (id: string) => connections.find((c) => c.id === id) ?? connectionWire({ id });
  return fakeFetch(
    routes({
      'GET /api/v1/organization/settings': () => json(settingsWire()),
      'GET /api/v1/preferences': () => json(preferencesWire()),
      [`GET ${CONNECTIONS}`]: () => json({ items: connections, total: connections.length }),
      [`GET ${CONNECTIONS}/wa-1`]: () => json(byId('wa-1')),
      [`GET ${CONNECTIONS}/wa-1/templates`]: () =>
        json({ items: ['a', 'b', 'c', 'd', 'e'].map((name) => providerTemplateWire(name)) }),
      [`POST ${CONNECTIONS}`]: answering(`POST ${CONNECTIONS}`, () =>
        json(connectionWire({ id: 'wa-new', display_name: 'Corvel CRM Test WABA' }), 201),
      ),
      [`PATCH ${CONNECTIONS}/wa-1`]: answering(`PATCH ${CONNECTIONS}/wa-1`, (request) =>
        json({ ...byId('wa-1'), ...(bodyOf(request) as object) }),
      ),
      [`POST ${CONNECTIONS}/wa-1/token`]: answering(`POST ${CONNECTIONS}/wa-1/token`, () =>
        json({ ...byId('wa-1'), status: 'configured', has_access_token: true }),
      ),
      [`POST ${CONNECTIONS}/wa-1/verify`]: answering(`POST ${CONNECTIONS}/wa-1/verify`, () =>
        json(verifiedWire()),
      ),
      [`POST ${CONNECTIONS}/wa-1/subscribe`]: answering(`POST ${CONNECTIONS}/wa-1/subscribe`, () =>
        json(activeWire()),
      ),
      [`POST ${CONNECTIONS}/wa-1/templates/sync`]: async () =>
        json({ connection: keep(activeWire()), items: [], total: 0 }),
      // A read the test answers itself.
      ...Object.fromEntries(Object.entries(answers).filter(([key]) => key.startsWith('GET '))),
    }),
  );
}

const writes = (sent: readonly SentRequest[]) =>
  calls(sent).filter((call) => !call.startsWith('GET'));
const card = (name: string) =>
  within(screen.getByRole('list', { name: 'WhatsApp connections' })).getByRole('article', {
    name,
  });
const open = async () => {
  renderAt('/app/settings/integrations');
  await screen.findByRole('heading', { name: 'Connection setup' });
  return userEvent.setup();
};

describe('the WhatsApp connections panel', () => {
  it('creates a connection with its token in one request, and a retry after a lost answer makes no second', async () => {
    signInAs(ADMIN);
    let attempts = 0;
    const { sent } = service([], {
      [`POST ${CONNECTIONS}`]: () => {
        attempts += 1;
        if (attempts === 1) unreachable();
        return json(connectionWire({ id: 'wa-new', display_name: 'Corvel CRM Test WABA' }), 201);
      },
    });
    const user = await open();
    expect(await screen.findByText('No WhatsApp connections configured.')).toBeVisible();
    // Nothing to choose from yet.
    expect(screen.queryByRole('button', { name: 'New connection' })).toBeNull();
    const token = screen.getByLabelText('Access token');
    expect(token).toHaveAttribute('type', 'password');
    expect(token).toHaveAttribute('placeholder', 'Enter token');

    await user.type(token, '  EAAG-secret  ');
    await user.click(screen.getByRole('button', { name: 'Create connection' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Connection save failed. Check the fields and server configuration. Could not reach the service.',
    );
    await user.click(screen.getByRole('button', { name: 'Create connection' }));
    await screen.findByRole('article', { name: 'Corvel CRM Test WABA' });

    const creates = sent.filter((request) => request.method === 'POST');
    expect(writes(sent)).toEqual([`POST ${CONNECTIONS}`, `POST ${CONNECTIONS}`]);
    expect(bodyOf(creates[0])).toEqual({
      display_name: 'Corvel CRM Test WABA',
      environment: 'test',
      waba_id: 'WABA_CORVEL_FAKE',
      phone_number_id: 'PNID_CORVEL_FAKE',
      phone_number: '+1 555 010 4000',
      access_token: 'EAAG-secret',
    });
    const key = creates[0]?.headers['Idempotency-Key'];
    expect(key).toMatch(/\S{8,}/);
    expect(creates[1]?.headers['Idempotency-Key']).toBe(key);

    expect(within(card('Corvel CRM Test WABA')).getByText('Stored server-side')).toBeVisible();
    expect(screen.getByLabelText('Access token')).toHaveValue('');
    expect(screen.getByLabelText('Access token')).toHaveAttribute(
      'placeholder',
      'Stored; enter to replace',
    );
    expect(screen.getByRole('button', { name: 'Update connection' })).toBeVisible();
    expect(screen.getByLabelText('Environment')).toBeDisabled();
    expect(screen.queryByText('No WhatsApp connections configured.')).toBeNull();
  });

  it('checks the required fields before sending, and a new connection starts from the test values', async () => {
    signInAs(ADMIN);
    const { sent } = service([connectionWire()]);
    const user = await open();
    expect(await screen.findByLabelText(/^Connection name/)).toHaveValue('Duka WhatsApp (test)');

    await user.click(screen.getByRole('button', { name: 'New connection' }));
    expect(screen.getByLabelText(/^Connection name/)).toHaveValue('Corvel CRM Test WABA');
    expect(screen.getByLabelText('Environment')).toBeEnabled();
    await user.clear(screen.getByLabelText(/^WABA ID/));
    await user.click(screen.getByRole('button', { name: 'Create connection' }));
    expect(screen.getByText('Enter the WABA ID.')).toBeVisible();
    expect(writes(sent)).toEqual([]);

    await user.click(screen.getByRole('button', { name: 'Discard' }));
    expect(screen.getByLabelText(/^WABA ID/)).toHaveValue('WABA_CORVEL_FAKE');
  });

  it('updates only what changed, then replaces the token', async () => {
    signInAs(ADMIN);
    const { sent } = service([activeWire()]);
    const user = await open();
    const name = await screen.findByLabelText(/^Connection name/);
    await waitFor(() => expect(name).toHaveValue('Duka WhatsApp (test)'));
    expect(screen.getByLabelText('Environment')).toBeDisabled();

    // Nothing changed and no token: nothing to send.
    await user.click(screen.getByRole('button', { name: 'Update connection' }));
    expect(writes(sent)).toEqual([]);

    await user.clear(name);
    await user.type(name, 'Duka main line');
    await user.type(screen.getByLabelText('Access token'), 'EAAG-new');
    await user.click(screen.getByRole('button', { name: 'Update connection' }));
    await screen.findByRole('article', { name: 'Duka main line' });
    expect(writes(sent)).toEqual([`PATCH ${CONNECTIONS}/wa-1`, `POST ${CONNECTIONS}/wa-1/token`]);
    const [patch, token] = sent.filter((request) => request.method !== 'GET');
    expect(bodyOf(patch)).toEqual({ display_name: 'Duka main line' });
    expect(bodyOf(token)).toEqual({ access_token: 'EAAG-new' });
    // The new token asks for verification again, as the service says.
    expect(within(card('Duka main line')).getByText('Configured')).toBeVisible();
    expect(screen.getByLabelText('Access token')).toHaveValue('');
  });

  it('walks a connection from configured to active and syncs its templates', async () => {
    signInAs(ADMIN);
    const { sent } = service([connectionWire()]);
    const user = await open();
    const duka = await screen.findByRole('article', { name: 'Duka WhatsApp (test)' });
    expect(within(duka).getByText('Configured')).toBeVisible();
    expect(within(duka).getAllByText('Not recorded')).toHaveLength(2);

    await user.click(screen.getByRole('button', { name: 'Verify Duka WhatsApp (test)' }));
    await user.click(
      await screen.findByRole('button', { name: 'Subscribe Duka WhatsApp (test) to webhooks' }),
    );
    await user.click(
      await screen.findByRole('button', { name: 'Sync templates for Duka WhatsApp (test)' }),
    );
    expect(await within(duka).findByText('5 synced text templates')).toBeVisible();
    // Four of them are shown.
    expect(within(duka).getAllByRole('listitem')).toHaveLength(4);
    expect(within(duka).getAllByText('en - UTILITY')).toHaveLength(4);
    expect(within(duka).getByText('subscribed')).toBeVisible();
    expect(calls(sent).slice(-4)).toEqual([
      `POST ${CONNECTIONS}/wa-1/verify`,
      `POST ${CONNECTIONS}/wa-1/subscribe`,
      `POST ${CONNECTIONS}/wa-1/templates/sync`,
      `GET ${CONNECTIONS}/wa-1/templates?supported_only=true`,
    ]);
  });

  it('shows the provider’s refusal on the card and offers verification again', async () => {
    signInAs(ADMIN);
    const refused = connectionWire({
      status: 'error',
      last_error_code: '190',
      last_error_detail: 'Invalid OAuth access token - Cannot parse access token',
    });
    let stored = connectionWire();
    service([stored], {
      [`POST ${CONNECTIONS}/wa-1/verify`]: () => {
        stored = refused;
        return json(
          {
            detail:
              'WhatsApp Cloud API error 190: Invalid OAuth access token - Cannot parse access token',
            provider_error: { code: 190, type: 'OAuthException' },
            connection: refused,
          },
          422,
          'Unprocessable Entity',
        );
      },
      [`GET ${CONNECTIONS}/wa-1`]: () => json(stored),
    });
    const user = await open();
    await user.click(await screen.findByRole('button', { name: 'Verify Duka WhatsApp (test)' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Verification failed. Check the WABA ID and access token. WhatsApp Cloud API error 190: Invalid OAuth access token - Cannot parse access token',
    );
    const duka = card('Duka WhatsApp (test)');
    expect(
      await within(duka).findByText('190: Invalid OAuth access token - Cannot parse access token'),
    ).toBeVisible();
    expect(within(duka).getByText('Error')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Verify Duka WhatsApp (test)' })).toBeEnabled();
  });

  it.each([
    ['draft', []],
    ['disabled', []],
    ['verified', ['Verify Duka WhatsApp (test)', 'Subscribe Duka WhatsApp (test) to webhooks']],
  ])('a %s connection offers %j', async (status, buttons) => {
    signInAs(ADMIN);
    service([connectionWire({ status })]);
    await open();
    const duka = await screen.findByRole('article', { name: 'Duka WhatsApp (test)' });
    expect(
      within(duka)
        .queryAllByRole('button')
        .map((button) => button.getAttribute('aria-label')),
    ).toEqual(buttons);
  });

  it('says so when the connections cannot be loaded', async () => {
    signInAs(ADMIN);
    service([], { [`GET ${CONNECTIONS}`]: unreachable });
    await open();
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Failed to load connections. Check that the backend is reachable.',
    );
    expect(screen.queryByText('No WhatsApp connections configured.')).toBeNull();
  });
});
