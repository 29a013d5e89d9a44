// Automations and their executions as the service sends them, for tests: whole valid records,
// changed by what the test is about.
import type { Automation, AutomationExecution } from '@/features/automations/types';

export const automationWire = (id: string, extra: Partial<Automation> = {}): Automation => ({
  id,
  name: `Rule ${id}`,
  description: '',
  status: 'draft',
  trigger_type: 'customer_created',
  last_error_summary: null,
  last_run_at: null,
  updated_at: '2026-01-02T08:00:00Z',
  ...extra,
});

/** The paged list answer for these automations. */
export const automationPageWire = (items: Automation[], total = items.length) => ({
  items,
  total,
  page: 1,
  page_size: 20,
});

export const executionWire = (
  id: string,
  extra: Partial<AutomationExecution> = {},
): AutomationExecution => ({
  id,
  status: 'succeeded',
  safe_error_summary: null,
  started_at: '2026-01-02T08:00:00Z',
  finished_at: '2026-01-02T08:00:03Z',
  ...extra,
});
