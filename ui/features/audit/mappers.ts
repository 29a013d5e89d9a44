// The audit trail as the UI reads it: the wire mapping, the list filter, and the display
// boundary that every before/after and metadata value passes on its way to the screen.
import type { AuditFilters } from '@/features/audit/types';
import type { AuditChange, AuditEvent, AuditSeverity } from '@/features/audit/types';

/** One element of `GET /api/v1/audit`. */
export interface AuditEventWire {
  id: string;
  actor_id?: string | null;
  actor_display_name?: string | null;
  action?: string | null;
  entity_type?: string | null;
  entity_id?: string | null;
  entity_label?: string | null;
  summary?: string | null;
  changes?: unknown;
  metadata?: unknown;
  severity?: string | null;
  created_at?: string | null;
}

export interface SeverityOption {
  value: AuditSeverity;
  label: string;
  /** The status-badge key that gives the tone; the badge shows the raw severity. */
  badgeKey: string;
}

export const AUDIT_SEVERITIES: readonly SeverityOption[] = [
  { value: 'info', label: 'Info', badgeKey: 'neutral' },
  { value: 'warning', label: 'Warning', badgeKey: 'waiting' },
  { value: 'critical', label: 'Critical', badgeKey: 'error' },
];

export function severityBadgeKey(severity: AuditSeverity): string {
  return AUDIT_SEVERITIES.find((option) => option.value === severity)?.badgeKey ?? 'neutral';
}

/** The record kinds the entity filter offers, in the order shown. */
export const AUDIT_ENTITY_TYPES: readonly { value: string; label: string }[] = [
  { value: 'team_member', label: 'Team Member' },
  { value: 'role', label: 'Role' },
  { value: 'invitation', label: 'Invitation' },
  { value: 'organization_settings', label: 'Org Settings' },
  { value: 'workflow_settings', label: 'Workflow Settings' },
  { value: 'user_preferences', label: 'User Preferences' },
  { value: 'customer', label: 'Customer' },
  { value: 'order', label: 'Order' },
  { value: 'product', label: 'Product' },
  { value: 'catalogue', label: 'Catalogue' },
  { value: 'broadcast', label: 'Broadcast' },
  { value: 'ticket', label: 'Ticket' },
  { value: 'template', label: 'Template' },
  { value: 'segment', label: 'Segment' },
];

/** `team_member` → "Team Member". */
export function entityTypeLabel(entityType: string): string {
  return entityType
    .split('_')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

const text = (value: unknown): string => (typeof value === 'string' ? value : '');

function severity(value: unknown): AuditSeverity {
  return value === 'critical' || value === 'warning' ? value : 'info';
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function changes(value: unknown): AuditChange[] {
  if (!Array.isArray(value)) return [];
  return value.filter(isPlainObject).map((change) => ({
    field: text(change.field),
    before: change.before,
    after: change.after,
  }));
}

export function mapAuditEvent(wire: AuditEventWire): AuditEvent {
  return {
    id: wire.id,
    actorId: text(wire.actor_id),
    actorDisplayName: text(wire.actor_display_name),
    action: text(wire.action),
    entityType: text(wire.entity_type),
    entityId: text(wire.entity_id),
    entityLabel: text(wire.entity_label),
    summary: text(wire.summary),
    changes: changes(wire.changes),
    metadata: isPlainObject(wire.metadata) ? { ...wire.metadata } : {},
    severity: severity(wire.severity),
    createdAt: text(wire.created_at),
  };
}

/**
 * The events that pass every filter, newest first. Times and the `YYYY-MM-DD` dates compare
 * as text, which orders ISO-8601 UTC times correctly. `dateTo` takes in its whole day by
 * comparing the event's day: against a `T23:59:59.999Z` bound, a time written without a
 * fraction in the day's last second ("…T23:59:59Z") would sort after it and drop out.
 */
export function filterAuditEvents(
  events: readonly AuditEvent[],
  filters: AuditFilters,
): AuditEvent[] {
  const search = filters.search.trim().toLowerCase();
  return events
    .filter((event) => {
      if (search) {
        const haystack = [event.actorDisplayName, event.action, event.entityLabel, event.summary]
          .join(' ')
          .toLowerCase();
        if (!haystack.includes(search)) return false;
      }
      return (
        (filters.actorId === 'all' || event.actorId === filters.actorId) &&
        (filters.entityType === 'all' || event.entityType === filters.entityType) &&
        (filters.severity === 'all' || event.severity === filters.severity) &&
        (!filters.dateFrom || filters.dateFrom <= event.createdAt) &&
        (!filters.dateTo || event.createdAt.slice(0, 10) <= filters.dateTo)
      );
    })
    .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0));
}

/**
 * Keys whose values never reach the screen. Matched anywhere in the key, in any letter case,
 * so `api_key`, `Monkey` and `stacktrace` are caught too: better a harmless key masked than a
 * secret shown. The service keeps secrets out of events in the first place; this is the
 * second line.
 */
export const SENSITIVE_KEY_PATTERN =
  /(token|secret|password|credential|authorization|cookie|jwt|key|payload|stack|trace)/i;

export function isSensitiveKey(key: string): boolean {
  return SENSITIVE_KEY_PATTERN.test(key);
}

export const MASKED = 'Masked';
const MISSING = '—';
const MAX_DISPLAY_LENGTH = 160;
const CUT_LENGTH = 157;

function valueText(value: unknown): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  if (typeof value === 'number' || typeof value === 'boolean' || typeof value === 'bigint') {
    return String(value);
  }
  if (Array.isArray(value)) return value.map(valueText).join(', ');
  // Objects are not unfolded: a nested structure is where raw payloads and secrets hide.
  return '[object Object]';
}

/**
 * The one way an audited value is shown: masked under a sensitive key, "—" when there is
 * nothing, otherwise its text cut to 160 characters.
 */
export function displayAuditValue(key: string, value: unknown): string {
  if (isSensitiveKey(key)) return MASKED;
  const shown = valueText(value);
  if (shown === '') return MISSING;
  return shown.length > MAX_DISPLAY_LENGTH ? `${shown.slice(0, CUT_LENGTH)}…` : shown;
}

export const MAX_METADATA_ROWS = 20;

/** The metadata rows a screen may show: sensitive keys left out, in key order, at most 20. */
export function safeMetadataEntries(
  metadata: Readonly<Record<string, unknown>>,
): { key: string; value: string }[] {
  return Object.keys(metadata)
    .filter((key) => !isSensitiveKey(key))
    .sort((a, b) => (a < b ? -1 : a > b ? 1 : 0))
    .slice(0, MAX_METADATA_ROWS)
    .map((key) => ({ key, value: displayAuditValue(key, metadata[key]) }));
}
