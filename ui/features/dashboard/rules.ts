// How the dashboard turns the service's overview into what it shows: which metrics become
// cards, how a value reads, which icon a section gets, where a service-supplied link may go.
import type { DashboardRange, HealthWire, MetricCard } from '@/features/dashboard/types';

export const DASHBOARD_RANGES: readonly { value: DashboardRange; label: string }[] = [
  { value: '7d', label: 'Last 7 days' },
  { value: '30d', label: 'Last 30 days' },
  { value: '90d', label: 'Last 90 days' },
];

export const PREFERRED_METRICS: Readonly<Record<string, readonly string[]>> = {
  conversations: ['total_in_range', 'open'],
  customers: ['total_active', 'new_in_range'],
  orders: ['total_in_range', 'gross_order_value'],
  tickets: ['open', 'resolved_in_range'],
  broadcasts: ['completed_broadcasts', 'recipients_queued'],
  tasks: ['open', 'overdue'],
  team: ['active_team_members', 'assigned_workload'],
};

const PER_SECTION = 2;
export const MAX_CARDS = 12;
const MISSING = '—';

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function grouped(value: number, locale?: string): string {
  return Number.isFinite(value) ? value.toLocaleString(locale) : MISSING;
}

/** One metric value as the card writes it; anything it cannot read honestly shows "—". */
export function dashboardValueText(value: unknown, locale?: string): string {
  if (value === null || value === undefined) return MISSING;
  if (typeof value === 'number') return grouped(value, locale);
  if (typeof value === 'string') return value === '' ? MISSING : value;
  if (isObject(value) && 'current' in value) {
    const current = value.current;
    if (isObject(current)) {
      const parts = Object.entries(current).map(
        ([key, each]) =>
          `${key} ${typeof each === 'number' ? grouped(each, locale) : String(each)}`,
      );
      return parts.length > 0 ? parts.join(', ') : MISSING;
    }
    return dashboardValueText(current, locale);
  }
  return MISSING;
}

function chosenKeys(section: string, metrics: Record<string, unknown>): string[] {
  const keys = Object.keys(metrics);
  const preferred = Object.hasOwn(PREFERRED_METRICS, section)
    ? PREFERRED_METRICS[section]
    : undefined;
  if (!preferred) return keys.slice(0, PER_SECTION);
  const chosen = preferred.filter((key) => Object.hasOwn(metrics, key)).slice(0, PER_SECTION);
  for (const key of keys) {
    if (chosen.length >= PER_SECTION) break;
    if (!preferred.includes(key)) chosen.push(key);
  }
  return chosen;
}

const blanks = (name: string) => name.replace(/_/g, ' ');

/** The cards, in the summary's section order: two per section at most, twelve in all. */
export function metricCards(summary: unknown, locale?: string): MetricCard[] {
  const cards: MetricCard[] = [];
  if (!isObject(summary)) return cards;
  for (const [section, metrics] of Object.entries(summary)) {
    if (!isObject(metrics)) continue;
    for (const key of chosenKeys(section, metrics)) {
      if (cards.length >= MAX_CARDS) return cards;
      cards.push({
        id: `${section}-${key}`,
        label: blanks(key),
        section: blanks(section),
        sectionKey: section,
        value: dashboardValueText(metrics[key], locale),
      });
    }
  }
  return cards;
}

export type SectionIconName =
  | 'message-square'
  | 'users'
  | 'shopping-cart'
  | 'ticket'
  | 'zap'
  | 'trending-up'
  | 'tag'
  | 'activity';

const ICON_WORDS: readonly [string, SectionIconName][] = [
  ['conversations', 'message-square'],
  ['customers', 'users'],
  ['orders', 'shopping-cart'],
  ['tickets', 'ticket'],
  ['broadcasts', 'zap'],
  ['revenue', 'trending-up'],
  ['tags', 'tag'],
];

export function sectionIconName(section: string): SectionIconName {
  const name = section.toLowerCase();
  return ICON_WORDS.find(([word]) => name.includes(word))?.[1] ?? 'activity';
}

const HEALTHY = new Set(['active', 'ok', 'connected']);

export function integrationHealth(entry: HealthWire | null | undefined): {
  label: string;
  healthy: boolean;
} {
  const status = entry?.status;
  if (typeof status !== 'string') return { label: 'Not configured', healthy: false };
  return { label: status, healthy: HEALTHY.has(status) };
}

export function alertTone(severity: string): 'error' | 'waiting' | 'neutral' {
  if (severity === 'critical') return 'error';
  if (severity === 'warning') return 'waiting';
  return 'neutral';
}

/** "order.status_changed" → "order status_changed"; the words are capitalised by style. */
export function activityText(action: string): string {
  return action.replace(/\./g, ' ');
}

/**
 * A link from the service, when it names a screen of this workspace; anything else (another
 * origin, a scheme, a path outside the workspace) is not followed.
 */
export function inAppRoute(route: unknown): string | null {
  if (typeof route !== 'string') return null;
  if (!/^\/app(\/|$|\?|#)/.test(route)) return null;
  // "/app/../x" or a backslash would leave the workspace once the router resolves it.
  if (route.includes('..') || route.includes('\\')) return null;
  return route;
}
