// The analytics figures in the workspace's own shape.

export type AnalyticsPreset = 'today' | 'last_7_days' | 'last_30_days' | 'this_month';

export interface AnalyticsFilters {
  preset: string;
}

export interface Kpi {
  label: string;
  value: string;
  change?: number;
  changeLabel?: string;
  trend?: string;
}

export interface SeriesPoint {
  date: string;
  value: number;
}

export type Distribution = Record<string, number>;

export interface BroadcastPerf {
  sent: number;
  delivered: number;
  read: number;
  failed: number;
  /** Percentages. */
  deliveryRate: number;
  readRate: number;
}

export interface AgentMetric {
  agentId: string;
  name: string;
  openTickets: number;
  resolvedTickets: number;
  openConversations: number;
}

export interface AnalyticsOverview {
  overview: Kpi[];
  conversationSeries: SeriesPoint[];
  ticketSeries: SeriesPoint[];
  broadcastSeries: SeriesPoint[];
  revenueSeries: SeriesPoint[];
  ticketStatusDistribution: Distribution;
  ticketPriorityDistribution: Distribution;
  broadcastPerf: BroadcastPerf;
  agentMetrics: AgentMetric[];
  /** The service says so for the demo organization only. */
  demo: boolean;
}
