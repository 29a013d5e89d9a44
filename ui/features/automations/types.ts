// Automations as the service sends them: the screen uses the service's records in their wire
// form, with absent parts filled in by mappers.ts.

export type AutomationStatus = 'draft' | 'enabled' | 'disabled' | 'error';

export interface Automation {
  id: string;
  name: string;
  /** May be empty. */
  description: string;
  /** Usually an `AutomationStatus`; shown by its key whatever the service sends. */
  status: string;
  /** One of the triggers, or a newer one shown as its raw value. */
  trigger_type: string;
  last_error_summary?: string | null;
  last_run_at?: string | null;
  updated_at: string;
}

export interface AutomationExecution {
  id: string;
  /** `running`, `succeeded`, `failed` or `skipped`. */
  status: string;
  safe_error_summary?: string | null;
  started_at: string;
  finished_at?: string | null;
}

export interface DryRunResult {
  matched: boolean;
  actions_would_execute: string[];
  validation_errors: string[];
}

/** The list's narrowing and page, as the address holds it. */
export interface AutomationListState {
  search: string;
  /** A status, or empty for all. */
  status: string;
  /** A trigger, or empty for all. */
  trigger: string;
  /** From 0. */
  pageIndex: number;
  pageSize: number;
}
