export interface AnalyticsKpi {
  label: string;
  value: string | number;
  change?: number;
  changeLabel?: string;
  trend?: string;
}

export interface SeriesPoint {
  date: string;
  value: number;
}

export type Distribution = Record<string, number>;

export interface BroadcastPerformance {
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

/** `today`, `last_7_days`, `last_30_days` or `this_month`; anything else reads as 30 days. */
export type AnalyticsDatePreset = string;

export interface AnalyticsFilters {
  dateRange: { preset: AnalyticsDatePreset };
}
