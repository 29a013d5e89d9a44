import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { DashboardOverview } from '@/features/dashboard/types';
import { fakeFetch, json } from '@/test/fetch-fake';
import { calls, routes, unreachable } from '@/test/routes-fake';
import { preloadShellChunks, renderAt, signInAs } from '@/test/render-app';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/dashboard/dashboard-screen';

const overview = (extra: Partial<DashboardOverview> = {}): DashboardOverview => ({
  summary: {
    customers: { new_in_range: 6, archived: 2, total_active: 1234 },
    orders: { total_in_range: 9, gross_order_value: '48200.00', revenue: '30100.00' },
  },
  partial_failures: ['broadcasts'],
  integration_health: { whatsapp: { status: 'connected' }, ai_copilot: {} },
  action_centre: [
    {
      type: 'urgent_tickets',
      severity: 'critical',
      title: '1 urgent ticket open',
      description: 'Urgent tickets are waiting for an answer.',
      recommended_route: '/app/tickets',
    },
    {
      type: 'elsewhere',
      severity: 'info',
      title: 'Somewhere else',
      description: 'A link outside the workspace.',
      recommended_route: 'https://example.com/app',
    },
  ],
  onboarding: {
    items: [
      {
        key: 'a',
        status: 'complete',
        title: 'Profile',
        description: 'd',
        destination_route: '/app/settings',
      },
      { key: 'b', status: 'pending', title: 'Connect WhatsApp', description: 'd' },
      {
        key: 'c',
        status: 'pending',
        title: 'Invite',
        description: 'd',
        destination_route: '/app/team',
      },
      {
        key: 'd',
        status: 'pending',
        title: 'Order',
        description: 'd',
        destination_route: '/app/orders',
      },
    ],
  },
  recent_activity: [
    {
      id: 'e1',
      action: 'order.status_changed',
      actor_display_name: 'Wanjiku Kamau',
      entity_label: 'ORD-2026-000012',
      timestamp: new Date().toISOString(),
    },
  ],
  ...extra,
});

beforeAll(preloadShellChunks, 30_000);

const dashboardCalls = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.includes('/dashboard/'));

describe('the Dashboard screen', () => {
  it('shows the chosen cards, integrations, alerts, checklist and activity of the overview', async () => {
    signInAs(['dashboard.view']);
    const { sent } = fakeFetch(
      routes({ 'GET /api/v1/dashboard/overview': () => json(overview()) }),
    );
    const router = renderAt('/app/dashboard');

    expect(await screen.findByTestId('metric-customers-total_active')).toHaveTextContent('1,234');
    const cards = screen.getAllByTestId(/^metric-/).map((card) => card.dataset.testid);
    expect(cards).toEqual([
      'metric-customers-total_active',
      'metric-customers-new_in_range',
      'metric-orders-total_in_range',
      'metric-orders-gross_order_value',
    ]);
    expect(screen.getByText(/Some metrics are partially unavailable/)).toBeInTheDocument();
    expect(screen.getByText('Welcome back — Savanna Home & Living')).toBeInTheDocument();
    expect(within(screen.getByRole('main')).getByText('Live')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /^WhatsApp/ })).toHaveTextContent('connected');
    expect(screen.getByRole('button', { name: /^AI Copilot/ })).toHaveTextContent('Not configured');
    expect(screen.getByText('1/4')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Connect WhatsApp/ })).toBeDisabled();
    // A link that leaves the workspace is never followed.
    expect(screen.getByRole('button', { name: /Somewhere else/ })).toBeDisabled();
    const activity = screen.getByRole('list', { name: 'Recent audit activity' });
    expect(within(activity).getByText('order status_changed')).toBeInTheDocument();
    expect(within(activity).getByText('Wanjiku Kamau · ORD-2026-000012')).toBeInTheDocument();
    expect(dashboardCalls(sent)).toEqual(['GET /api/v1/dashboard/overview?range=30d']);

    await userEvent.click(screen.getByRole('button', { name: /1 urgent ticket open/ }));
    expect(router.state.location.pathname).toBe('/app/tickets');
  });

  it('reloads for another period and on refresh; a failure shows its message and Retry', async () => {
    signInAs(['dashboard.view']);
    let fail = false;
    const { sent } = fakeFetch(
      routes({
        'GET /api/v1/dashboard/overview': () =>
          fail ? unreachable() : json(overview({ summary: {}, partial_failures: [] })),
      }),
    );
    renderAt('/app/dashboard');
    expect(await screen.findByText('No metrics yet')).toBeInTheDocument();
    expect(screen.queryByText(/partially unavailable/)).not.toBeInTheDocument();

    const range = screen.getByRole('group', { name: 'Date range' });
    await userEvent.click(within(range).getByRole('button', { name: 'Last 7 days' }));
    await waitFor(() =>
      expect(within(range).getByRole('button', { name: 'Last 7 days' })).toHaveAttribute(
        'aria-pressed',
        'true',
      ),
    );
    const refresh = screen.getByRole('button', { name: 'Refresh dashboard' });
    await waitFor(() => expect(refresh).toBeEnabled());
    fail = true;
    await userEvent.click(refresh);
    expect(await screen.findByText('Dashboard unavailable')).toBeInTheDocument();
    expect(within(screen.getByRole('main')).getByText('API error')).toBeInTheDocument();
    expect(screen.queryByText('No metrics yet')).not.toBeInTheDocument();

    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('No metrics yet')).toBeInTheDocument();
    expect(dashboardCalls(sent)).toEqual([
      'GET /api/v1/dashboard/overview?range=30d',
      'GET /api/v1/dashboard/overview?range=7d',
      'GET /api/v1/dashboard/overview?range=7d',
      'GET /api/v1/dashboard/overview?range=7d',
    ]);
  });

  it('names the permission it needs and asks nothing without it', async () => {
    signInAs(['orders.view']);
    const { sent } = fakeFetch(routes({}));
    renderAt('/app/dashboard');
    expect(await screen.findByText(/"dashboard.view" permission/)).toBeInTheDocument();
    expect(dashboardCalls(sent)).toEqual([]);
  });
});
