// The Dashboard at /app/dashboard, the first screen after sign-in: the service's overview for
// a period as metric cards, integrations, alerts, the setup checklist and recent activity. The
// overview is this visit's own; every visit starts from the 30-day period.
import {
  Activity,
  ArrowRight,
  Bot,
  CircleCheck,
  Circle,
  MessageSquare,
  RefreshCw,
  Settings,
  ShoppingCart,
  Tag,
  Ticket,
  TrendingUp,
  TriangleAlert,
  Users,
  Wifi,
  Zap,
  type LucideIcon,
} from 'lucide-react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { Button } from '@/components/button';
import { Card } from '@/components/card';
import { cn } from '@/components/lib/cn';
import { PageContent, PageHeader, PageLayout } from '@/components/page';
import { Skeleton } from '@/components/skeleton';
import { AccessRestrictedState, EmptyState, ErrorState } from '@/components/states';
import { StatusBadge } from '@/components/status-badge';
import { RelativeTime } from '@/components/time';
import { useCoreStore } from '@/core/core-store';
import { usePermissions } from '@/core/use-permissions';
import {
  activityText,
  alertTone,
  DASHBOARD_RANGES,
  inAppRoute,
  integrationHealth,
  metricCards,
  sectionIconName,
  type SectionIconName,
} from '@/features/dashboard/rules';
import { dashboardService } from '@/features/dashboard/service';
import type {
  DashboardOverview,
  DashboardRange,
  HealthWire,
  MetricCard,
} from '@/features/dashboard/types';

type Status = 'idle' | 'loading' | 'success' | 'error';

const SECTION_ICONS: Record<SectionIconName, LucideIcon> = {
  'message-square': MessageSquare,
  users: Users,
  'shopping-cart': ShoppingCart,
  ticket: Ticket,
  zap: Zap,
  'trending-up': TrendingUp,
  tag: Tag,
  activity: Activity,
};

export default function DashboardScreen() {
  const { can } = usePermissions();
  if (!can('dashboard.view')) {
    return (
      <PageLayout label="Dashboard">
        <AccessRestrictedState permissionKey="dashboard.view" />
      </PageLayout>
    );
  }
  return <Dashboard />;
}

function Dashboard() {
  const organizationName = useCoreStore((state) => state.session?.organization.name);
  const [range, setRange] = useState<DashboardRange>('30d');
  const [overview, setOverview] = useState<DashboardOverview | null>(null);
  const [status, setStatus] = useState<Status>('idle');
  const [errorMessage, setErrorMessage] = useState<string | null>(null);

  // Loads are not cancelled: answers apply in the order they arrive.
  const load = useCallback((chosen: DashboardRange) => {
    setStatus('loading');
    setErrorMessage(null);
    dashboardService.getOverview(chosen).then(
      (answer) => {
        setOverview(answer);
        setStatus('success');
      },
      (error: unknown) => {
        setOverview(null);
        setStatus('error');
        setErrorMessage(error instanceof Error ? error.message : 'Dashboard API unavailable.');
      },
    );
  }, []);
  useEffect(() => load(range), [load, range]);

  const loading = status === 'loading';
  return (
    <PageLayout label="Dashboard">
      <PageHeader
        title="Dashboard"
        actions={
          <>
            <div
              role="group"
              aria-label="Date range"
              className="flex rounded-md border border-line bg-subtle p-0.5"
            >
              {DASHBOARD_RANGES.map((option) => (
                <button
                  key={option.value}
                  type="button"
                  aria-pressed={range === option.value}
                  onClick={() => setRange(option.value)}
                  className={cn(
                    'focus-ring rounded px-3 py-1 text-sm font-medium text-fg-secondary transition-colors',
                    range === option.value
                      ? 'bg-accent-strong text-accent-contrast'
                      : 'hover:bg-soft hover:text-fg-primary',
                  )}
                >
                  {option.label}
                </button>
              ))}
            </div>
            <Button
              size="icon"
              aria-label="Refresh dashboard"
              disabled={loading}
              onClick={() => load(range)}
            >
              <RefreshCw aria-hidden className={cn(loading && 'animate-spin')} />
            </Button>
          </>
        }
      />
      <PageContent>
        <Welcome organizationName={organizationName} status={status} />
        {status === 'error' ? (
          <ErrorState
            title="Dashboard unavailable"
            description={errorMessage}
            action={<Button onClick={() => load(range)}>Retry</Button>}
          />
        ) : overview ? (
          <OverviewBody overview={overview} />
        ) : loading ? (
          <MetricGrid>
            {Array.from({ length: 8 }, (_, i) => (
              <Skeleton key={i} className="h-24 rounded-lg" />
            ))}
          </MetricGrid>
        ) : null}
      </PageContent>
    </PageLayout>
  );
}

function Welcome({ organizationName, status }: { organizationName?: string; status: Status }) {
  const badge =
    status === 'loading'
      ? { key: 'waiting', label: 'Syncing…' }
      : status === 'error'
        ? { key: 'error', label: 'API error' }
        : { key: 'success', label: 'Live' };
  return (
    <Card className="flex flex-wrap items-center justify-between gap-3 p-5">
      <div className="min-w-0">
        <h2 className="text-lg font-semibold text-heading">
          {organizationName ? `Welcome back — ${organizationName}` : 'Your workspace'}
        </h2>
        <p className="mt-1 text-sm text-fg-secondary">
          Here&apos;s what&apos;s happening across your workspace.
        </p>
      </div>
      <StatusBadge status={badge.key} label={badge.label} dot keepCase />
    </Card>
  );
}

function MetricGrid({ children }: { children: ReactNode }) {
  return <div className="grid grid-cols-2 gap-3 min-[900px]:grid-cols-4">{children}</div>;
}

function MetricCardView({ card }: { card: MetricCard }) {
  const Icon = SECTION_ICONS[sectionIconName(card.sectionKey)];
  return (
    <Card className="flex flex-col gap-1.5 p-4" data-testid={`metric-${card.id}`}>
      <span className="flex items-center gap-1.5 text-xs font-semibold uppercase tracking-wide text-fg-secondary">
        <Icon aria-hidden className="size-4" />
        {card.section}
      </span>
      <span className="text-sm capitalize text-fg-secondary">{card.label}</span>
      <span className="text-2xl font-semibold tabular-nums text-heading">{card.value}</span>
    </Card>
  );
}

function OverviewBody({ overview }: { overview: DashboardOverview }) {
  const cards = metricCards(overview.summary);
  const partial = Array.isArray(overview.partial_failures) && overview.partial_failures.length > 0;
  return (
    <>
      {partial ? (
        <p
          role="status"
          className="flex items-center gap-2 rounded-md border border-status-warning/40 bg-status-warning/10 px-3 py-2 text-sm text-fg-primary"
        >
          <TriangleAlert aria-hidden className="size-4 shrink-0 text-status-warning" />
          Some metrics are partially unavailable. Data shown may be incomplete.
        </p>
      ) : null}
      {cards.length === 0 ? (
        <Card>
          <EmptyState
            compact
            title="No metrics yet"
            description="The API returned a successful response with no authorized metric fields."
          />
        </Card>
      ) : (
        <MetricGrid>
          {cards.map((card) => (
            <MetricCardView key={card.id} card={card} />
          ))}
        </MetricGrid>
      )}
      <div className="grid grid-cols-1 gap-3 min-[860px]:grid-cols-2">
        <IntegrationsCard overview={overview} />
        <AlertsCard overview={overview} />
        <ChecklistCard overview={overview} />
        <ActivityCard overview={overview} />
      </div>
    </>
  );
}

function PanelCard({
  title,
  aside,
  children,
}: {
  title: string;
  aside?: ReactNode;
  children: ReactNode;
}) {
  return (
    <Card className="flex min-w-0 flex-col">
      <div className="flex items-center justify-between gap-2 border-b border-line px-4 py-3">
        <h2 className="text-sm font-semibold text-heading">{title}</h2>
        {aside}
      </div>
      <div className="flex flex-col p-2">{children}</div>
    </Card>
  );
}

/** A row that opens a screen of the workspace; a route from elsewhere leaves it inert. */
function RouteRow({
  route,
  label,
  children,
}: {
  route: unknown;
  label?: string;
  children: ReactNode;
}) {
  const navigate = useNavigate();
  const target = inAppRoute(route);
  return (
    <button
      type="button"
      aria-label={label}
      disabled={target === null}
      onClick={() => {
        if (target !== null) navigate(target);
      }}
      className="focus-ring flex w-full min-w-0 items-center gap-3 rounded-md px-2 py-2 text-left text-sm hover:bg-soft disabled:cursor-default disabled:hover:bg-transparent"
    >
      {children}
    </button>
  );
}

function IntegrationRow({
  name,
  icon: Icon,
  entry,
  route,
}: {
  name: string;
  icon: LucideIcon;
  entry: HealthWire | null | undefined;
  route: string;
}) {
  const health = integrationHealth(entry);
  return (
    <RouteRow route={route}>
      <span
        aria-hidden
        data-healthy={health.healthy}
        className={cn(
          'size-2 shrink-0 rounded-full',
          health.healthy ? 'bg-status-success' : 'bg-status-neutral',
        )}
      />
      <Icon aria-hidden className="size-4 shrink-0 text-fg-secondary" />
      <span className="flex-1 font-medium text-fg-primary">{name}</span>
      <span className="text-fg-secondary">{health.label}</span>
      <Settings aria-hidden className="size-4 shrink-0 text-muted" />
    </RouteRow>
  );
}

function IntegrationsCard({ overview }: { overview: DashboardOverview }) {
  const health = overview.integration_health;
  return (
    <PanelCard title="Integrations">
      <IntegrationRow
        name="WhatsApp"
        icon={Wifi}
        entry={health?.whatsapp}
        route="/app/settings/integrations"
      />
      <IntegrationRow
        name="AI Copilot"
        icon={Bot}
        entry={health?.ai_copilot}
        route="/app/copilot"
      />
    </PanelCard>
  );
}

const SEVERITY_ICON: Record<string, string> = {
  error: 'text-status-error',
  waiting: 'text-status-warning',
  neutral: 'text-muted',
};

function AlertsCard({ overview }: { overview: DashboardOverview }) {
  const alerts = Array.isArray(overview.action_centre) ? overview.action_centre : [];
  return (
    <PanelCard
      title="Alerts"
      aside={
        alerts.length > 0 ? (
          <span className="rounded-full bg-subtle px-2 py-0.5 text-xs font-semibold text-fg-primary">
            {alerts.length}
          </span>
        ) : null
      }
    >
      {alerts.length === 0 ? (
        <EmptyState
          compact
          icon={CircleCheck}
          title="All clear"
          description="No operational alerts right now."
        />
      ) : (
        alerts.map((alert) => {
          const tone = alertTone(alert.severity);
          return (
            <RouteRow key={alert.type} route={alert.recommended_route}>
              <TriangleAlert aria-hidden className={cn('size-4 shrink-0', SEVERITY_ICON[tone])} />
              <span className="flex min-w-0 flex-1 flex-col">
                <span className="font-medium text-fg-primary">{alert.title}</span>
                <span className="truncate text-xs text-fg-secondary">{alert.description}</span>
              </span>
              <StatusBadge status={tone} label={alert.severity} size="sm" keepCase />
              <ArrowRight aria-hidden className="size-4 shrink-0 text-muted" />
            </RouteRow>
          );
        })
      )}
    </PanelCard>
  );
}

function ChecklistCard({ overview }: { overview: DashboardOverview }) {
  const items = Array.isArray(overview.onboarding?.items) ? overview.onboarding.items : [];
  const done = items.filter((item) => item.status === 'complete').length;
  return (
    <PanelCard
      title="Setup checklist"
      aside={
        <span className="text-xs font-semibold text-fg-secondary">{`${done}/${items.length}`}</span>
      }
    >
      {items.map((item) => {
        const complete = item.status === 'complete';
        const Icon = complete ? CircleCheck : Circle;
        return (
          <RouteRow key={item.key} route={item.destination_route}>
            <Icon
              aria-hidden
              className={cn('size-4 shrink-0', complete ? 'text-status-success' : 'text-muted')}
            />
            <span className="flex min-w-0 flex-1 flex-col">
              <span className="font-medium text-fg-primary">{item.title}</span>
              <span className="truncate text-xs text-fg-secondary">
                {item.blocking_reason || item.description}
              </span>
            </span>
            {inAppRoute(item.destination_route) ? (
              <ArrowRight aria-hidden className="size-4 shrink-0 text-muted" />
            ) : null}
          </RouteRow>
        );
      })}
    </PanelCard>
  );
}

function ActivityCard({ overview }: { overview: DashboardOverview }) {
  const entries = Array.isArray(overview.recent_activity) ? overview.recent_activity : [];
  return (
    <PanelCard title="Recent activity">
      {entries.length === 0 ? (
        <EmptyState
          compact
          icon={Activity}
          title="No activity yet"
          description="Activity will appear after records change."
        />
      ) : (
        <ul aria-label="Recent audit activity" className="flex flex-col">
          {entries.map((entry) => (
            <li key={entry.id} className="flex items-start gap-3 px-2 py-2 text-sm">
              <span aria-hidden className="mt-1.5 size-1.5 shrink-0 rounded-full bg-accent" />
              <span className="flex min-w-0 flex-1 flex-col">
                <span className="font-medium capitalize text-fg-primary">
                  {activityText(entry.action)}
                </span>
                <span className="truncate text-xs text-fg-secondary">
                  {`${entry.actor_display_name} · ${entry.entity_label}`}
                </span>
              </span>
              <RelativeTime value={entry.timestamp} className="text-xs text-fg-secondary" />
            </li>
          ))}
        </ul>
      )}
    </PanelCard>
  );
}
