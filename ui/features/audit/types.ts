export type AuditSeverity = 'info' | 'warning' | 'critical';

/** One field of a record as it was before and after the change. Values are as the service sent. */
export interface AuditChange {
  field: string;
  before: unknown;
  after: unknown;
}

/** One entry of the organization's audit trail: who did what to which record. */
export interface AuditEvent {
  id: string;
  /** The acting user; empty for the service's own doings. */
  actorId: string;
  actorDisplayName: string;
  /** Dotted, lower case: `broadcast.created`. */
  action: string;
  /** Snake case: `team_member`. */
  entityType: string;
  entityId: string;
  entityLabel: string;
  /** One sentence. */
  summary: string;
  changes: AuditChange[];
  /** Key order as received. */
  metadata: Record<string, unknown>;
  severity: AuditSeverity;
  createdAt: string;
}

export interface AuditFilters {
  search: string;
  /** An actor id, matched exactly, or `all`. */
  actorId: string;
  entityType: string;
  severity: string;
  /** `YYYY-MM-DD` or empty. */
  dateFrom: string;
  /** `YYYY-MM-DD` or empty; takes in the whole day. */
  dateTo: string;
}
