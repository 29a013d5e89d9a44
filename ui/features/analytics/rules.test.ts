import { describe, expect, it } from 'vitest';
import { inTimeZone } from '@/test/clock';
import { analyticsFromWire, analyticsQuery, analyticsSearch } from '@/features/analytics/mappers';
import { distributionRows, rateText, rateTone, sparklinePoints } from '@/features/analytics/rules';

describe('rates', () => {
  it.each([
    [79.96, '80.0%', 'warning'],
    [80, '80.0%', 'success'],
    [100, '100.0%', 'success'],
    [50, '50.0%', 'warning'],
    [49.9, '49.9%', 'error'],
    [0, '0.0%', 'error'],
  ])('%d → %s in %s', (rate, label, tone) => {
    expect(rateText(rate)).toBe(label);
    expect(rateTone(rate)).toBe(tone);
  });
});

describe('sparkline points', () => {
  it.each([
    ['no points draws nothing', [], ''],
    ['one point sits at the bottom left', [7], '4.0,56.0'],
    ['a flat series is a line at the bottom', [3, 3, 3], '4.0,56.0 100.0,56.0 196.0,56.0'],
    ['highest at 4, lowest at 56', [0, 10], '4.0,56.0 196.0,4.0'],
    ['steps of 192 ÷ (n − 1)', [0, 5, 10, 5], '4.0,56.0 68.0,30.0 132.0,4.0 196.0,30.0'],
    ['values off the grid keep one decimal', [0, 1, 3], '4.0,56.0 100.0,38.7 196.0,4.0'],
  ])('%s', (_name, values, points) => {
    expect(sparklinePoints(values)).toBe(points);
  });
});

describe('distribution rows', () => {
  it('sorts by count, largest first, with bars against the largest', () => {
    const rows = distributionRows({ open: 3, in_progress: 5, closed: 0 });
    expect(rows.map((row) => [row.label, row.width])).toEqual([
      ['in progress', 100],
      ['open', 60],
      ['closed', 0],
    ]);
  });

  it('keeps the answer order for ties and draws all-zero counts as empty bars', () => {
    const rows = distributionRows({ low: 0, high: 0 });
    expect(rows.map((row) => [row.key, row.width, row.max])).toEqual([
      ['low', 0, 1],
      ['high', 0, 1],
    ]);
  });
});

describe('period → query', () => {
  inTimeZone('Africa/Nairobi');
  // 09:30 in Nairobi on 16 December 2026.
  const now = new Date('2026-12-16T06:30:00Z');

  it.each([
    ['today', 'from=2026-12-16T00%3A00%3A00%2B03%3A00&to=2026-12-16T09%3A30%3A00%2B03%3A00'],
    ['this_month', 'from=2026-12-01T00%3A00%3A00%2B03%3A00&to=2026-12-16T09%3A30%3A00%2B03%3A00'],
    ['last_7_days', 'days=7'],
    ['last_30_days', 'days=30'],
    ['something_else', 'days=30'],
  ])('%s asks %s', (preset, search) => {
    expect(analyticsSearch(analyticsQuery(preset, now))).toBe(search);
  });

  it('counts the local day, not the UTC one, just after local midnight', () => {
    // 00:10 in Nairobi is still the previous day in UTC.
    expect(analyticsQuery('today', new Date('2026-12-15T21:10:00Z'))).toEqual({
      from: '2026-12-16T00:00:00+03:00',
      to: '2026-12-16T00:10:00+03:00',
    });
  });
});

describe('overview from the wire', () => {
  it('counts failures as sent, open tickets as assigned − resolved, demo only when said', () => {
    const overview = analyticsFromWire({
      metrics: [
        { label: 'Revenue', value: '1200.00', change: null, change_label: null, trend: 'up' },
      ],
      broadcast_performance: {
        total_sent: 100,
        total_delivered: 90,
        total_read: 40,
        total_failed: 4,
        avg_delivery_rate: 90,
        avg_open_rate: 44.4,
      },
      agent_metrics: [
        {
          membership_id: 'm1',
          display_name: 'Wanjiru',
          tickets_assigned: 5,
          tickets_resolved: 3,
          conversations_handled: 7,
        },
      ],
      ticket_status_distribution: { open: 2 },
      revenue_series: [{ date: '2026-12-16', value: '1200.00' }],
    });
    expect(overview.overview).toEqual([{ label: 'Revenue', value: '1200.00', trend: 'up' }]);
    expect(overview.broadcastPerf).toEqual({
      sent: 100,
      delivered: 90,
      read: 40,
      failed: 4,
      deliveryRate: 90,
      readRate: 44.4,
    });
    expect(overview.agentMetrics).toEqual([
      { agentId: 'm1', name: 'Wanjiru', openTickets: 2, resolvedTickets: 3, openConversations: 7 },
    ]);
    expect(overview.revenueSeries).toEqual([{ date: '2026-12-16', value: 1200 }]);
    expect(overview.demo).toBe(false);
    expect(analyticsFromWire({ demo: true }).demo).toBe(true);
  });

  it('falls back to empty figures for a malformed answer', () => {
    const overview = analyticsFromWire({
      metrics: 'x',
      conversation_series: [null, { date: null, value: 'n/a' }],
      broadcast_performance: [],
      ticket_priority_distribution: null,
    });
    expect(overview.overview).toEqual([]);
    expect(overview.conversationSeries).toEqual([{ date: '', value: 0 }]);
    expect(overview.broadcastPerf.failed).toBe(0);
    expect(overview.ticketPriorityDistribution).toEqual({});
  });
});
