// The analytics overview from the wire, with a fallback for every value, and the query each
// period asks with.
import { formatISO, startOfDay, startOfMonth } from 'date-fns';
import type {
  AgentMetric,
  AnalyticsOverview,
  BroadcastPerf,
  Distribution,
  Kpi,
  SeriesPoint,
} from '@/features/analytics/types';

export interface AnalyticsWire {
  metrics?: unknown;
  conversation_series?: unknown;
  ticket_series?: unknown;
  broadcast_series?: unknown;
  revenue_series?: unknown;
  ticket_status_distribution?: unknown;
  ticket_priority_distribution?: unknown;
  broadcast_performance?: unknown;
  agent_metrics?: unknown;
  demo?: unknown;
}

type Loose = Record<string, unknown>;

const isObject = (value: unknown): value is Loose =>
  typeof value === 'object' && value !== null && !Array.isArray(value);
const objects = (value: unknown): Loose[] => (Array.isArray(value) ? value.filter(isObject) : []);
const num = (value: unknown): number => {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isFinite(n) ? n : 0;
};
const text = (value: unknown): string =>
  typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
const optionalText = (value: unknown): string | undefined =>
  typeof value === 'string' ? value : undefined;

function kpiFromWire(wire: Loose): Kpi {
  const kpi: Kpi = { label: text(wire.label), value: text(wire.value) };
  if (typeof wire.change === 'number') kpi.change = wire.change;
  const changeLabel = optionalText(wire.change_label);
  if (changeLabel !== undefined) kpi.changeLabel = changeLabel;
  const trend = optionalText(wire.trend);
  if (trend !== undefined) kpi.trend = trend;
  return kpi;
}

function seriesFromWire(value: unknown): SeriesPoint[] {
  return objects(value).map((point) => ({ date: text(point.date), value: num(point.value) }));
}

function distributionFromWire(value: unknown): Distribution {
  if (!isObject(value)) return {};
  return Object.fromEntries(Object.entries(value).map(([key, count]) => [key, num(count)]));
}

export const emptyBroadcastPerf = (): BroadcastPerf => ({
  sent: 0,
  delivered: 0,
  read: 0,
  failed: 0,
  deliveryRate: 0,
  readRate: 0,
});

function broadcastPerfFromWire(value: unknown): BroadcastPerf {
  if (!isObject(value)) return emptyBroadcastPerf();
  return {
    sent: num(value.total_sent),
    delivered: num(value.total_delivered),
    read: num(value.total_read),
    // Messages that failed, as the service counts them; sent − delivered would also count
    // messages still on their way.
    failed: num(value.total_failed),
    deliveryRate: num(value.avg_delivery_rate),
    readRate: num(value.avg_open_rate),
  };
}

function agentFromWire(wire: Loose): AgentMetric {
  const resolved = num(wire.tickets_resolved);
  return {
    agentId: text(wire.membership_id),
    name: text(wire.display_name),
    openTickets: Math.max(0, num(wire.tickets_assigned) - resolved),
    resolvedTickets: resolved,
    openConversations: num(wire.conversations_handled),
  };
}

export function analyticsFromWire(wire: AnalyticsWire): AnalyticsOverview {
  return {
    overview: objects(wire.metrics).map(kpiFromWire),
    conversationSeries: seriesFromWire(wire.conversation_series),
    ticketSeries: seriesFromWire(wire.ticket_series),
    broadcastSeries: seriesFromWire(wire.broadcast_series),
    revenueSeries: seriesFromWire(wire.revenue_series),
    ticketStatusDistribution: distributionFromWire(wire.ticket_status_distribution),
    ticketPriorityDistribution: distributionFromWire(wire.ticket_priority_distribution),
    broadcastPerf: broadcastPerfFromWire(wire.broadcast_performance),
    agentMetrics: objects(wire.agent_metrics).map(agentFromWire),
    demo: wire.demo === true,
  };
}

export const ANALYTICS_PRESETS: readonly { value: string; label: string }[] = [
  { value: 'today', label: 'Today' },
  { value: 'last_7_days', label: 'Last 7 days' },
  { value: 'last_30_days', label: 'Last 30 days' },
  { value: 'this_month', label: 'This month' },
];

export type AnalyticsQuery = { days: number } | { from: string; to: string };

/**
 * What a preset asks the service for. "Today" and "This month" ask for exactly that span, from
 * local midnight (or the first of the month) until now, with the zone written into each instant.
 */
export function analyticsQuery(preset: string, now: Date): AnalyticsQuery {
  switch (preset) {
    case 'today':
      return { from: formatISO(startOfDay(now)), to: formatISO(now) };
    case 'this_month':
      return { from: formatISO(startOfMonth(now)), to: formatISO(now) };
    case 'last_7_days':
      return { days: 7 };
    default:
      return { days: 30 };
  }
}

export function analyticsSearch(query: AnalyticsQuery): string {
  const params = new URLSearchParams(
    'days' in query ? { days: String(query.days) } : { from: query.from, to: query.to },
  );
  return params.toString();
}
