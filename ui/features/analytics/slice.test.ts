import { useAppStore } from '@/app/store';
import { resetToSignedOut } from '@/core/store-kit';
import { fakeFetch, json } from '@/test/fetch-fake';
import { routes, unreachable } from '@/test/routes-fake';

const store = useAppStore.getState;

describe('the analytics slice', () => {
  it('keeps the figures through a failed load, and only the chosen period through sign-out', async () => {
    let fail = false;
    fakeFetch(
      routes({
        'GET /api/v1/analytics/overview': () =>
          fail
            ? unreachable()
            : json({
                metrics: [{ label: 'Orders', value: 3 }],
                ticket_status_distribution: { open: 1 },
                demo: true,
              }),
      }),
    );
    await store().setAnalyticsDatePreset('last_7_days');
    expect(store()).toMatchObject({
      analyticsState: 'success',
      analyticsOverview: [{ label: 'Orders', value: '3' }],
      analyticsTicketStatus: { open: 1 },
      analyticsDemo: true,
    });

    fail = true;
    await store().loadAnalytics();
    expect(store().analyticsState).toBe('error');
    expect(store().analyticsOverview).toHaveLength(1);

    resetToSignedOut();
    expect(store()).toMatchObject({
      analyticsState: 'idle',
      analyticsOverview: [],
      analyticsTicketStatus: {},
      analyticsDemo: false,
      analyticsFilters: { preset: 'last_7_days' },
    });
  });
});
