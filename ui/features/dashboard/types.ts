// The dashboard overview as the service sends it. The screen treats the summary generically:
// its sections and metrics are the service's to name.

export type DashboardRange = '7d' | '30d' | '90d';

export interface HealthWire {
  status?: unknown;
}

export interface AlertWire {
  type: string;
  severity: string;
  title: string;
  description: string;
  recommended_route?: string | null;
}

export interface OnboardingItemWire {
  key: string;
  status: string;
  title: string;
  description: string;
  blocking_reason?: string | null;
  destination_route?: string | null;
}

export interface ActivityWire {
  id: string;
  action: string;
  actor_display_name: string;
  entity_label: string;
  timestamp: string;
}

export interface DashboardOverview {
  summary?: Record<string, unknown>;
  partial_failures?: unknown[];
  integration_health?: { whatsapp?: HealthWire | null; ai_copilot?: HealthWire | null };
  action_centre?: AlertWire[];
  onboarding?: { items?: OnboardingItemWire[] };
  recent_activity?: ActivityWire[];
  demo?: boolean;
}

export interface MetricCard {
  id: string;
  label: string;
  section: string;
  value: string;
  /** The section's name, raw, from which the icon is chosen. */
  sectionKey: string;
}
