// Pure functions for the automation screen: the vocabularies, the list query, the dry-run
// answer with its absent parts filled, and the display values of rows and executions.
import type {
  AutomationListState,
  AutomationStatus,
  DryRunResult,
} from '@/features/automations/types';

interface Choice<T extends string> {
  value: T;
  label: string;
}

export const AUTOMATION_STATUSES: readonly Choice<AutomationStatus>[] = [
  { value: 'draft', label: 'Draft' },
  { value: 'enabled', label: 'Enabled' },
  { value: 'disabled', label: 'Disabled' },
  { value: 'error', label: 'Error' },
];

export const AUTOMATION_TRIGGERS: readonly Choice<string>[] = [
  { value: 'customer_created', label: 'Customer created' },
  { value: 'customer_updated', label: 'Customer updated' },
  { value: 'conversation_opened', label: 'Conversation opened' },
  { value: 'task_created', label: 'Task created' },
  { value: 'task_overdue', label: 'Task overdue' },
  { value: 'task_completed', label: 'Task completed' },
  { value: 'order_created', label: 'Order created' },
  { value: 'order_status_changed', label: 'Order status changed' },
  { value: 'ticket_created', label: 'Ticket created' },
  { value: 'ticket_priority_changed', label: 'Ticket priority changed' },
  { value: 'ticket_resolved', label: 'Ticket resolved' },
  { value: 'broadcast_completed', label: 'Broadcast completed' },
  { value: 'broadcast_failed', label: 'Broadcast failed' },
];

/** A trigger the list does not know is shown as its raw value. */
export function triggerLabel(trigger: string): string {
  return AUTOMATION_TRIGGERS.find((choice) => choice.value === trigger)?.label ?? trigger;
}

/** The list request's query: search, filters, then the page from 1 and its size. No sort. */
export function automationListQuery(state: AutomationListState): string {
  const query = new URLSearchParams();
  const search = state.search.trim();
  if (search !== '') query.set('q', search);
  if (state.status !== '') query.set('status', state.status);
  if (state.trigger !== '') query.set('trigger_type', state.trigger);
  query.set('page', String(state.pageIndex + 1));
  query.set('page_size', String(state.pageSize));
  return query.toString();
}

export interface DryRunWire {
  matched?: boolean | null;
  actions_would_execute?: string[] | null;
  validation_errors?: string[] | null;
}

/** Absent parts read as "not matched" and empty lists. */
export function dryRunFromWire(wire: DryRunWire | null | undefined): DryRunResult {
  return {
    matched: wire?.matched === true,
    actions_would_execute: wire?.actions_would_execute ?? [],
    validation_errors: wire?.validation_errors ?? [],
  };
}

/** What a new draft is created with: its one action writes an audit event when it runs. */
export function automationCreateBody(values: {
  name: string;
  description: string;
  trigger: string;
}) {
  return {
    name: values.name.trim(),
    description: values.description.trim(),
    trigger_type: values.trigger,
    actions: [{ type: 'write_audit_event', params: {} }],
  };
}

/** "12s" for a finished run; null while it runs or when a time cannot be read. */
export function executionDuration(startedAt: string, finishedAt?: string | null): string | null {
  if (!finishedAt) return null;
  const started = Date.parse(startedAt);
  const finished = Date.parse(finishedAt);
  if (Number.isNaN(started) || Number.isNaN(finished)) return null;
  return `${Math.round((finished - started) / 1000)}s`;
}
