// The Analytics screen at /app/analytics: the service's reporting for a period — headline
// figures, daily trends, ticket distributions, broadcast delivery and agent workload. The
// figures live in the store; every opening reloads them.
import {
  ChartColumn,
  MessageCircle,
  Radio,
  RefreshCw,
  Ticket,
  TrendingDown,
  TrendingUp,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, type ReactNode } from 'react';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { cn } from '@/components/lib/cn';
import { PageContent, PageHeader, PageLayout, PageToolbar } from '@/components/page';
import { TableSkeleton } from '@/components/data-table-states';
import { AccessRestrictedState, ErrorState } from '@/components/states';
import { usePermissions } from '@/core/use-permissions';
import { ANALYTICS_PRESETS } from '@/features/analytics/mappers';
import {
  distributionRows,
  rateText,
  rateTone,
  sparklinePoints,
  SPARK_HEIGHT,
  SPARK_WIDTH,
  type RateTone,
} from '@/features/analytics/rules';
import { useAnalyticsStore } from '@/features/analytics/slice';
import type { Distribution, Kpi, SeriesPoint } from '@/features/analytics/types';

const grouping = new Intl.NumberFormat();

// Coloured text keeps its hue but is held dark (light scheme) or light (dark scheme) enough to
// read against the surface.
const TONE_TEXT: Record<RateTone | 'info' | 'accent' | 'secondary', string> = {
  success:
    'text-[color:lch(from_var(--status-success)_min(l,43)_c_h)] dark:text-[color:lch(from_var(--status-success)_max(l,62)_c_h)]',
  warning:
    'text-[color:lch(from_var(--status-warning)_min(l,44)_c_h)] dark:text-[color:lch(from_var(--status-warning)_max(l,63)_c_h)]',
  error: 'text-status-error dark:text-[color:lch(from_var(--status-error)_max(l,60)_c_h)]',
  info: 'text-[color:lch(from_var(--status-info)_min(l,42)_c_h)] dark:text-[color:lch(from_var(--status-info)_max(l,61)_c_h)]',
  accent: 'text-accent-strong dark:text-accent',
  secondary: 'text-fg-secondary',
};

const BAR_COLOURS = [
  'bg-accent',
  'bg-status-info',
  'bg-status-success',
  'bg-status-warning',
  'bg-status-error',
];

export default function AnalyticsScreen() {
  const { can } = usePermissions();
  if (!can('analytics.view')) {
    return (
      <PageLayout label="Analytics">
        <AccessRestrictedState permissionKey="analytics.view" />
      </PageLayout>
    );
  }
  return <Analytics />;
}

function Analytics() {
  const state = useAnalyticsStore((s) => s.analyticsState);
  const preset = useAnalyticsStore((s) => s.analyticsFilters.preset);
  const loading = state === 'loading';
  useEffect(() => {
    void useAnalyticsStore.getState().loadAnalytics();
  }, []);
  const reload = () => void useAnalyticsStore.getState().loadAnalytics();

  return (
    <PageLayout label="Analytics">
      <PageHeader
        title="Analytics"
        description="CRM metrics across conversations, tickets, broadcasts, and revenue."
        actions={
          <Button aria-label="Refresh analytics" disabled={loading} onClick={reload}>
            <RefreshCw aria-hidden className={cn(loading && 'animate-spin')} />
            Refresh
          </Button>
        }
      />
      <PageToolbar>
        <nav aria-label="Date range" className="flex rounded-md border border-line bg-subtle p-0.5">
          {ANALYTICS_PRESETS.map((option) => (
            <button
              key={option.value}
              type="button"
              aria-pressed={preset === option.value}
              onClick={() => void useAnalyticsStore.getState().setAnalyticsDatePreset(option.value)}
              className={cn(
                'focus-ring rounded px-3 py-1 text-sm font-medium text-fg-secondary transition-colors',
                preset === option.value
                  ? 'bg-accent-strong text-accent-contrast'
                  : 'hover:bg-soft hover:text-fg-primary',
              )}
            >
              {option.label}
            </button>
          ))}
        </nav>
      </PageToolbar>
      <PageContent>
        {state === 'error' ? (
          <ErrorState
            title="Analytics unavailable"
            description="Could not load analytics data. Check API connectivity."
            action={<Button onClick={reload}>Retry</Button>}
          />
        ) : loading ? (
          <TableSkeleton columns={4} />
        ) : (
          <Figures />
        )}
      </PageContent>
    </PageLayout>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex flex-col gap-3">
      <h2 className="text-xs font-semibold uppercase tracking-wide text-fg-secondary">{title}</h2>
      {children}
    </section>
  );
}

function Figures() {
  const overview = useAnalyticsStore((s) => s.analyticsOverview);
  const conversations = useAnalyticsStore((s) => s.analyticsConversationSeries);
  const tickets = useAnalyticsStore((s) => s.analyticsTicketSeries);
  const broadcasts = useAnalyticsStore((s) => s.analyticsBroadcastSeries);
  const revenue = useAnalyticsStore((s) => s.analyticsRevenueSeries);
  const status = useAnalyticsStore((s) => s.analyticsTicketStatus);
  const priority = useAnalyticsStore((s) => s.analyticsTicketPriority);
  const demo = useAnalyticsStore((s) => s.analyticsDemo);
  return (
    <>
      <Section title="Overview">
        {overview.length === 0 ? (
          <p className="text-sm text-fg-secondary">
            No overview metrics available for this period.
          </p>
        ) : (
          <div className="grid grid-cols-[repeat(auto-fill,minmax(180px,1fr))] gap-3">
            {overview.map((kpi, i) => (
              <KpiCard key={`${kpi.label}-${i}`} kpi={kpi} />
            ))}
          </div>
        )}
      </Section>
      <Section title="Trends">
        <div className="grid grid-cols-[repeat(auto-fill,minmax(260px,1fr))] gap-3">
          <TrendCard
            title="Conversations"
            icon={MessageCircle}
            tone="accent"
            series={conversations}
          />
          <TrendCard title="Tickets" icon={Ticket} tone="info" series={tickets} />
          <TrendCard title="Broadcasts" icon={Radio} tone="warning" series={broadcasts} />
          <TrendCard title="Revenue" icon={ChartColumn} tone="success" series={revenue} />
        </div>
      </Section>
      <Section title="Ticket distribution">
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
          <DistributionCard title="By status" distribution={status} />
          <DistributionCard title="By priority" distribution={priority} />
        </div>
      </Section>
      <Section title="Broadcast performance">
        <BroadcastTable />
      </Section>
      <Section title="Agent metrics">
        <AgentTable />
      </Section>
      {demo ? (
        <p className="flex items-center gap-2 text-xs text-fg-secondary">
          <Users aria-hidden className="size-4" />
          All data is simulated. Backend integration required for live reporting.
        </p>
      ) : null}
    </>
  );
}

function KpiCard({ kpi }: { kpi: Kpi }) {
  const Icon = kpi.trend === 'up' ? TrendingUp : kpi.trend === 'down' ? TrendingDown : null;
  const showChange = Boolean(kpi.changeLabel) || Icon !== null;
  const tone = kpi.trend === 'up' ? 'success' : kpi.trend === 'down' ? 'error' : 'secondary';
  return (
    <Card className="flex flex-col gap-1 p-4">
      <span className="text-xs font-semibold uppercase tracking-wide text-fg-secondary">
        {kpi.label}
      </span>
      <span className="text-2xl font-bold tabular-nums text-heading">{kpi.value}</span>
      {showChange ? (
        <span className={cn('flex items-center gap-1 text-xs', TONE_TEXT[tone])}>
          {Icon ? <Icon aria-hidden className="size-3.5" /> : null}
          {kpi.changeLabel}
        </span>
      ) : null}
    </Card>
  );
}

const STROKE: Record<string, string> = {
  accent: 'stroke-accent',
  info: 'stroke-status-info',
  warning: 'stroke-status-warning',
  success: 'stroke-status-success',
};

function TrendCard({
  title,
  icon: Icon,
  tone,
  series,
}: {
  title: string;
  icon: LucideIcon;
  tone: 'accent' | 'info' | 'warning' | 'success';
  series: SeriesPoint[];
}) {
  const total = series.reduce((sum, point) => sum + point.value, 0);
  const points = sparklinePoints(series.map((point) => point.value));
  return (
    <Card className="flex flex-col gap-2 p-4" data-testid={`trend-${title}`}>
      <span className="flex items-center gap-2 text-sm font-medium text-fg-primary">
        <Icon aria-hidden className={cn('size-4', TONE_TEXT[tone])} />
        {title}
      </span>
      <span className="text-xl font-semibold tabular-nums text-heading">
        {grouping.format(total)}
      </span>
      <svg
        aria-hidden
        viewBox={`0 0 ${SPARK_WIDTH} ${SPARK_HEIGHT}`}
        width={SPARK_WIDTH}
        height={SPARK_HEIGHT}
        className="h-[60px] w-full"
        preserveAspectRatio="none"
      >
        {points ? (
          <polyline
            points={points}
            fill="none"
            strokeWidth={2}
            strokeLinejoin="round"
            strokeLinecap="round"
            className={STROKE[tone]}
          />
        ) : null}
      </svg>
    </Card>
  );
}

function DistributionCard({ title, distribution }: { title: string; distribution: Distribution }) {
  const rows = distributionRows(distribution);
  return (
    <Card className="flex flex-col gap-3 p-4">
      <h3 className="text-sm font-semibold text-heading">{title}</h3>
      {rows.length === 0 ? (
        <p className="text-sm text-fg-secondary">No data available.</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {rows.map((row, i) => (
            <li key={row.key} className="flex flex-col gap-1">
              <span className="flex justify-between text-sm">
                <span className="capitalize text-fg-primary">{row.label}</span>
                <span className="tabular-nums text-fg-secondary">{grouping.format(row.count)}</span>
              </span>
              <div
                role="meter"
                aria-label={`${row.key}: ${row.count}`}
                aria-valuenow={row.count}
                aria-valuemin={0}
                aria-valuemax={row.max}
                className="h-1.5 overflow-hidden rounded-full bg-subtle"
              >
                <div
                  className={cn('h-full rounded-full', BAR_COLOURS[i % BAR_COLOURS.length])}
                  style={{ width: `${row.width}%` }}
                />
              </div>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}

const th = 'px-3 py-2 text-left text-xs font-semibold text-fg-secondary';
const td = 'px-3 py-2 tabular-nums';

function BroadcastTable() {
  const perf = useAnalyticsStore((s) => s.analyticsBroadcastPerf);
  return (
    <Card className="overflow-x-auto">
      <table aria-label="Broadcast aggregate performance" className="w-full text-sm">
        <thead className="border-b border-line">
          <tr>
            {['Sent', 'Delivered', 'Read', 'Failed', 'Delivery rate', 'Read rate'].map((name) => (
              <th key={name} scope="col" className={th}>
                {name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          <tr>
            <td className={td}>{grouping.format(perf.sent)}</td>
            <td className={td}>{grouping.format(perf.delivered)}</td>
            <td className={td}>{grouping.format(perf.read)}</td>
            <td className={cn(td, perf.failed > 0 && TONE_TEXT.error)}>
              {grouping.format(perf.failed)}
            </td>
            <td className={cn(td, TONE_TEXT[rateTone(perf.deliveryRate)])}>
              {rateText(perf.deliveryRate)}
            </td>
            <td className={cn(td, TONE_TEXT[rateTone(perf.readRate)])}>
              {rateText(perf.readRate)}
            </td>
          </tr>
        </tbody>
      </table>
    </Card>
  );
}

function Count({ value, tone }: { value: number; tone: 'warning' | 'success' | 'accent' }) {
  return (
    <td className={cn(td, value > 0 ? TONE_TEXT[tone] : TONE_TEXT.secondary)}>
      {grouping.format(value)}
    </td>
  );
}

function AgentTable() {
  const agents = useAnalyticsStore((s) => s.analyticsAgentMetrics);
  return (
    <Card className="overflow-x-auto">
      <table aria-label="Agent performance metrics" className="w-full text-sm">
        <thead className="border-b border-line">
          <tr>
            {['Agent', 'Open tickets', 'Resolved tickets', 'Open conversations'].map((name) => (
              <th key={name} scope="col" className={th}>
                {name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {agents.length === 0 ? (
            <tr>
              <td colSpan={4} className="px-3 py-4 text-center text-fg-secondary">
                No agent data available.
              </td>
            </tr>
          ) : (
            agents.map((agent) => (
              <tr key={agent.agentId} className="border-b border-line last:border-0">
                <td className="px-3 py-2">
                  <span className="flex items-center gap-2">
                    <span
                      aria-hidden
                      className="grid size-7 place-items-center rounded-full bg-accent-soft text-xs font-semibold text-accent-strong"
                    >
                      {agent.name.charAt(0).toUpperCase()}
                    </span>
                    <span className="text-fg-primary">{agent.name}</span>
                  </span>
                </td>
                <Count value={agent.openTickets} tone="warning" />
                <Count value={agent.resolvedTickets} tone="success" />
                <Count value={agent.openConversations} tone="accent" />
              </tr>
            ))
          )}
        </tbody>
      </table>
    </Card>
  );
}
