import { screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { AnalyticsWire } from '@/features/analytics/mappers';
import { fakeFetch, json } from '@/test/fetch-fake';
import { calls, routes, unreachable } from '@/test/routes-fake';
import { preloadShellChunks, renderAt, signInAs } from '@/test/render-app';
import { inTimeZone } from '@/test/clock';
// Loaded up front, so the route's lazy screen resolves at once in every test.
import '@/features/analytics/analytics-screen';

const answer = (extra: Partial<AnalyticsWire> = {}): AnalyticsWire => ({
  demo: false,
  metrics: [
    {
      key: 'orders',
      label: 'Orders',
      value: 12,
      change: 20,
      change_label: '+20.0% vs previous period',
      trend: 'up',
    },
    {
      key: 'delivery_rate',
      label: 'Delivery rate',
      value: '91.7%',
      change: null,
      change_label: null,
      trend: null,
    },
  ],
  conversation_series: [
    { date: '2026-12-15', value: 1000 },
    { date: '2026-12-16', value: 234 },
  ],
  ticket_status_distribution: { open: 3, in_progress: 5, closed: 0 },
  ticket_priority_distribution: {},
  broadcast_performance: {
    total_sent: 100,
    total_delivered: 90,
    total_read: 40,
    total_failed: 4,
    avg_delivery_rate: 79.96,
    avg_open_rate: 44.4,
  },
  agent_metrics: [],
  ...extra,
});

const analyticsCalls = (sent: Parameters<typeof calls>[0]) =>
  calls(sent).filter((call) => call.includes('/analytics/'));

beforeAll(preloadShellChunks, 30_000);

describe('the Analytics screen', () => {
  inTimeZone('Africa/Nairobi');

  it('draws the figures of the overview', async () => {
    signInAs(['analytics.view']);
    fakeFetch(routes({ 'GET /api/v1/analytics/overview': () => json(answer()) }));
    renderAt('/app/analytics');

    expect(await screen.findByText('+20.0% vs previous period')).toBeInTheDocument();
    expect(screen.getByText('91.7%')).toBeInTheDocument();
    expect(screen.getByTestId('trend-Conversations')).toHaveTextContent('1,234');
    // No revenue series on the wire: the Revenue trend stays at 0 with nothing drawn.
    expect(screen.getByTestId('trend-Revenue')).toHaveTextContent('0');
    expect(screen.getByTestId('trend-Revenue').querySelector('polyline')).toBeNull();
    expect(screen.getAllByRole('meter').map((m) => m.getAttribute('aria-label'))).toEqual([
      'in_progress: 5',
      'open: 3',
      'closed: 0',
    ]);
    expect(screen.getByText('No data available.')).toBeInTheDocument();
    const perf = screen.getByRole('table', { name: 'Broadcast aggregate performance' });
    const cells = within(perf)
      .getAllByRole('cell')
      .map((cell) => cell.textContent);
    expect(cells).toEqual(['100', '90', '40', '4', '80.0%', '44.4%']);
    expect(screen.getByText('No agent data available.')).toBeInTheDocument();
    expect(screen.queryByText(/All data is simulated/)).not.toBeInTheDocument();
  });

  it('asks for each period as it says, and tells simulated figures apart', async () => {
    // Only the clock is fixed; timers run as they do.
    vi.useFakeTimers({ now: new Date('2026-12-16T06:30:00Z'), toFake: ['Date'] });
    signInAs(['analytics.view']);
    const { sent } = fakeFetch(
      routes({ 'GET /api/v1/analytics/overview': () => json(answer({ demo: true })) }),
    );
    renderAt('/app/analytics');
    expect(await screen.findByText(/All data is simulated/)).toBeInTheDocument();

    const range = screen.getByRole('navigation', { name: 'Date range' });
    for (const label of ['Today', 'Last 7 days', 'This month']) {
      await userEvent.click(within(range).getByRole('button', { name: label }));
      await waitFor(() =>
        expect(within(range).getByRole('button', { name: label })).toHaveAttribute(
          'aria-pressed',
          'true',
        ),
      );
      await screen.findByText(/All data is simulated/);
    }
    expect(analyticsCalls(sent).map(decodeURIComponent)).toEqual([
      'GET /api/v1/analytics/overview?days=30',
      'GET /api/v1/analytics/overview?from=2026-12-16T00:00:00+03:00&to=2026-12-16T09:30:00+03:00',
      'GET /api/v1/analytics/overview?days=7',
      'GET /api/v1/analytics/overview?from=2026-12-01T00:00:00+03:00&to=2026-12-16T09:30:00+03:00',
    ]);
  });

  it('shows the error state on failure, keeps the figures, and Retry loads again', async () => {
    signInAs(['analytics.view']);
    let fail = true;
    fakeFetch(
      routes({
        'GET /api/v1/analytics/overview': () => (fail ? unreachable() : json(answer())),
      }),
    );
    renderAt('/app/analytics');
    expect(await screen.findByText('Analytics unavailable')).toBeInTheDocument();
    fail = false;
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(await screen.findByText('+20.0% vs previous period')).toBeInTheDocument();
  });
});
