import type { StateCreator } from 'zustand';
import type { AppStore, LoadState } from '@/core/store';
import type {
  AgentMetric,
  AnalyticsFilters,
  AnalyticsKpi,
  BroadcastPerformance,
  Distribution,
  SeriesPoint,
} from '@/features/analytics/types';

/** Everything of the organization's figures; sign-out puts it back to these values. */
export interface AnalyticsData {
  analyticsOverview: AnalyticsKpi[];
  analyticsConversationSeries: SeriesPoint[];
  analyticsTicketSeries: SeriesPoint[];
  analyticsBroadcastSeries: SeriesPoint[];
  analyticsRevenueSeries: SeriesPoint[];
  analyticsTicketStatus: Distribution;
  analyticsTicketPriority: Distribution;
  analyticsBroadcastPerf: BroadcastPerformance;
  analyticsAgentMetrics: AgentMetric[];
  analyticsState: LoadState;
}

export interface AnalyticsSlice extends AnalyticsData {
  analyticsFilters: AnalyticsFilters;
}

export const initialAnalyticsFilters = (): AnalyticsFilters => ({
  dateRange: { preset: 'last_30_days' },
});

export const initialAnalyticsData = (): AnalyticsData => ({
  analyticsOverview: [],
  analyticsConversationSeries: [],
  analyticsTicketSeries: [],
  analyticsBroadcastSeries: [],
  analyticsRevenueSeries: [],
  analyticsTicketStatus: {},
  analyticsTicketPriority: {},
  analyticsBroadcastPerf: {
    sent: 0,
    delivered: 0,
    read: 0,
    failed: 0,
    deliveryRate: 0,
    readRate: 0,
  },
  analyticsAgentMetrics: [],
  analyticsState: 'idle',
});

export const createAnalyticsSlice: StateCreator<AppStore, [], [], AnalyticsSlice> = () => ({
  ...initialAnalyticsData(),
  analyticsFilters: initialAnalyticsFilters(),
});
