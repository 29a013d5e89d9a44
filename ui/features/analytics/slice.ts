// The analytics slice: the figures of the last overview, held until sign-out, and the chosen
// period, which outlives it. Loads are not ordered: the answer that arrives last decides.
import { defineSlice, storeView, type LoadState } from '@/core/store-kit';
import { analyticsQuery, emptyBroadcastPerf } from '@/features/analytics/mappers';
import { analyticsService } from '@/features/analytics/service';
import type {
  AgentMetric,
  AnalyticsFilters,
  BroadcastPerf,
  Distribution,
  Kpi,
  SeriesPoint,
} from '@/features/analytics/types';

export interface AnalyticsData {
  analyticsOverview: Kpi[];
  analyticsConversationSeries: SeriesPoint[];
  analyticsTicketSeries: SeriesPoint[];
  analyticsBroadcastSeries: SeriesPoint[];
  analyticsRevenueSeries: SeriesPoint[];
  analyticsTicketStatus: Distribution;
  analyticsTicketPriority: Distribution;
  analyticsBroadcastPerf: BroadcastPerf;
  analyticsAgentMetrics: AgentMetric[];
  /** Whether the figures are the demo organization's simulated ones. */
  analyticsDemo: boolean;
  analyticsState: LoadState;
}

export interface AnalyticsSliceState extends AnalyticsData {
  analyticsFilters: AnalyticsFilters;
}

export interface AnalyticsActions {
  setAnalyticsDatePreset(preset: string): Promise<void>;
  /** Never rejects: a failure shows as `analyticsState` `error`, the figures kept. */
  loadAnalytics(): Promise<void>;
}

export type AnalyticsSlice = AnalyticsSliceState & AnalyticsActions;

export const initialAnalyticsData = (): AnalyticsData => ({
  analyticsOverview: [],
  analyticsConversationSeries: [],
  analyticsTicketSeries: [],
  analyticsBroadcastSeries: [],
  analyticsRevenueSeries: [],
  analyticsTicketStatus: {},
  analyticsTicketPriority: {},
  analyticsBroadcastPerf: emptyBroadcastPerf(),
  analyticsAgentMetrics: [],
  analyticsDemo: false,
  analyticsState: 'idle',
});

export type AnalyticsStore = AnalyticsSlice;
export const useAnalyticsStore = storeView<AnalyticsStore>();

export const analyticsSlice = defineSlice<AnalyticsSlice>({
  name: 'analytics',
  signedOut: initialAnalyticsData,
  create: (set, get) => ({
    ...initialAnalyticsData(),
    analyticsFilters: { preset: 'last_30_days' },

    setAnalyticsDatePreset: async (preset) => {
      set({ analyticsFilters: { ...get().analyticsFilters, preset } });
      await get().loadAnalytics();
    },

    loadAnalytics: async () => {
      set({ analyticsState: 'loading' });
      try {
        const answer = await analyticsService.getOverview(
          analyticsQuery(get().analyticsFilters.preset, new Date()),
        );
        set({
          analyticsOverview: answer.overview,
          analyticsConversationSeries: answer.conversationSeries,
          analyticsTicketSeries: answer.ticketSeries,
          analyticsBroadcastSeries: answer.broadcastSeries,
          analyticsRevenueSeries: answer.revenueSeries,
          analyticsTicketStatus: answer.ticketStatusDistribution,
          analyticsTicketPriority: answer.ticketPriorityDistribution,
          analyticsBroadcastPerf: answer.broadcastPerf,
          analyticsAgentMetrics: answer.agentMetrics,
          analyticsDemo: answer.demo,
          analyticsState: 'success',
        });
      } catch {
        set({ analyticsState: 'error' });
      }
    },
  }),
});
